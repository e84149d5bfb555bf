// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation of mirda-tool check: it plays on, on all cores, until the payout ratio's
// interval lies on one side of each bound or the time budget is used.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "simulate.h"

// Games of the check's first round and its workers (fixed, so that every machine gives
// the same figures).
inline constexpr uint64_t CHECK_SIM_GAMES = 20000;
inline constexpr int CHECK_SIM_WORKER = 4;
// Wall time the check may spend simulating, by default (seconds).
inline constexpr double CHECK_SIM_BUDGET = 10;

// The run is played in blocks of a quarter of the first round's games: block b is worker
// b of a run of that many workers (seed 1, strategy auto, the first round's batch size),
// so blocks 0-3 are the first round exactly and every later block adds batches of the
// same size. The blocks are merged in their order and the bounds tested after each one,
// whatever the number of cores: where the check decides does not depend on the machine.
struct CheckSim {
  struct Worker {
    pid_t pid;
    int fd;
    int block;
    std::string buffer;
  };
  std::vector<Worker> worker;
  std::string dir;
  uint64_t games = 0;  // games of the first round
  std::chrono::steady_clock::time_point start;
  std::string error;   // why the simulation gave no result (one line)
  int next_block = 0;    // the next block to start
};

// Bounds of the payout ratio in per cent (min < 0: none).
struct CheckSimBounds {
  double min = -1, max = 100;
  double budget = CHECK_SIM_BUDGET;  // seconds of wall time from check_sim_start
};

struct CheckSimResult {
  SimRatio q;
  uint64_t games = 0;     // games merged
  bool decided = false;  // the interval lies on one side of each bound
};

// Starts the first round on `dir`, read in place. False with the reason in sim->error;
// check_sim_finish must still be called.
bool check_sim_start(const std::string& dir, uint64_t games, CheckSim* sim);
// Waits for the first round, then plays on in blocks while the interval crosses a bound
// and time is left. False with the reason in sim->error (a game that hung, a failed
// start).
bool check_sim_finish(CheckSim* sim, const CheckSimBounds& g, CheckSimResult* e);

// Games that an interval of half width `half_width` around `centre` (ratios) found in
// `games` games would need for its edge to reach `limit`: the half width shrinks with
// the square root of the games. 0 when it lies on one side already.
uint64_t check_sim_games_needed(uint64_t games, double centre, double half_width, double limit);
