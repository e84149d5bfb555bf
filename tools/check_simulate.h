// SPDX-License-Identifier: GPL-3.0-or-later
// The short simulation of mirda-tool check.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "simulate.h"

// Games of the check's simulation and its worker processes (fixed, so that every
// machine gives the same figures).
inline constexpr uint64_t CHECK_SIM_SPIELE = 20000;
inline constexpr int CHECK_SIM_WORKER = 4;

struct CheckSim {
  struct Worker {
    pid_t pid;
    int fd;
  };
  std::vector<Worker> worker;
  uint64_t spiele = 0;
  std::string fehler;  // why the simulation gave no result (one line)
};

// Starts the workers on `dir`, read in place (seed 1, strategy auto). False with the reason
// in sim->fehler; check_sim_ende must still be called.
bool check_sim_start(const std::string& dir, uint64_t spiele, CheckSim* sim);
// Waits for the workers and gives the payout ratio of all their
// games. False with the reason in sim->fehler (a game that hung, a failed start).
bool check_sim_ende(CheckSim* sim, SimQuote* q);
