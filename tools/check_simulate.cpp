// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation of mirda-tool check: worker processes play the machine of a game
// directory with the simulation's own worker (sim_run), which reads the directory in
// place and writes nothing into it. The first round runs while the files are checked;
// then blocks follow, as many at a time as there are cores, until the payout ratio's
// interval lies on one side of each bound or the time budget is used.
#include "check_simulate.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool write_all(int fd, const std::string& b) {
  size_t n = 0;
  while (n < b.size()) {
    const ssize_t w = ::write(fd, b.data() + n, b.size() - n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    n += size_t(w);
  }
  return true;
}

uint64_t block_games(uint64_t games, int b) {
  return b < CHECK_SIM_WORKER ? sim_games_share(games, CHECK_SIM_WORKER, b)
                              : games / uint64_t(CHECK_SIM_WORKER);
}

bool block_start(CheckSim* sim) {
  const int b = sim->next_block;
  const uint64_t n = block_games(sim->games, b);
  if (n == 0) return false;
  int p[2];
  if (::pipe(p) != 0) {
    sim->error = "cannot make a pipe for the simulation";
    return false;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(p[0]);
    ::close(p[1]);
    sim->error = "cannot start a simulation process";
    return false;
  }
  if (pid == 0) {
    ::close(p[0]);
    for (const CheckSim::Worker& v : sim->worker) ::close(v.fd);
    SimRun l;
    l.dir = sim->dir;
    l.games = n;
    l.start_state = sim_start_state(1, b);
    l.batch = sim_batch_size(sim->games);
    l.stretches = sim_stretch_size(sim->games, CHECK_SIM_WORKER);
    l.random_seed = sim_splitmix(1 ^ (0xA5A5A5A5ULL + uint64_t(b)));
    SimStats s;
    SimMachine m;
    std::string f;
    const int r = sim_run(l, &s, &m, &f);
    // 'E' and the message, or 'S' and the packed statistics.
    write_all(p[1], r != 0 ? "E" + f : "S" + sim_stats_pack(s));
    ::close(p[1]);
    _exit(0);
  }
  ::close(p[1]);
  sim->worker.push_back(CheckSim::Worker{pid, p[0], b, {}});
  ++sim->next_block;
  return true;
}

void end_all(CheckSim* sim) {
  for (const CheckSim::Worker& w : sim->worker) ::kill(w.pid, SIGTERM);
  for (const CheckSim::Worker& w : sim->worker) {
    ::close(w.fd);
    int st = 0;
    while (::waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
    }
  }
  sim->worker.clear();
}

int cores_online() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n < CHECK_SIM_WORKER ? CHECK_SIM_WORKER : n > 256 ? 256 : int(n);
}

// Whether the interval lies on one side of each bound (per cent).
bool decided(const SimRatio& q, const CheckSimBounds& g) {
  const double below = 100 * (q.batch_mean_ratio - q.half_width), upper = 100 * (q.batch_mean_ratio + q.half_width);
  for (double b : {g.max, g.min})
    if (b >= 0 && below <= b && upper >= b) return false;
  return q.batches >= 2;
}

}  // namespace

uint64_t check_sim_games_needed(uint64_t games, double centre, double half_width, double limit) {
  const double d = std::fabs(centre - limit);
  if (half_width < d) return 0;
  if (d <= 0) return UINT64_MAX;
  const double n = double(games) * (half_width / d) * (half_width / d);
  return n >= 1e18 ? UINT64_MAX : uint64_t(std::ceil(n));
}

bool check_sim_start(const std::string& dir, uint64_t games, CheckSim* sim) {
  *sim = CheckSim{};
  sim->dir = dir;
  sim->games = games;
  sim->start = std::chrono::steady_clock::now();
  for (int w = 0; w < CHECK_SIM_WORKER; ++w)
    if (!block_start(sim)) return false;
  return true;
}

bool check_sim_finish(CheckSim* sim, const CheckSimBounds& g, CheckSimResult* e) {
  *e = CheckSimResult{};
  std::map<int, SimStats> done;  // blocks done, not merged yet
  SimStats total;
  int merged = 0;  // blocks merged, in order
  const int parallel = cores_online();
  bool ok = sim->error.empty();
  bool enough = false;
  const auto deadline = sim->start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(g.budget));
  while (ok && !enough) {
    // Merge what is done, in block order; after the first round, test after each block.
    for (auto it = done.find(merged); it != done.end(); it = done.find(merged)) {
      sim_stats_merge(&total, it->second);
      done.erase(it);
      ++merged;
      if (merged >= CHECK_SIM_WORKER && decided(sim_ratio(total), g)) {
        enough = true;
        break;
      }
    }
    if (enough) break;
    const bool time_left = std::chrono::steady_clock::now() < deadline;
    if (merged >= CHECK_SIM_WORKER && !time_left) break;
    while (time_left && int(sim->worker.size()) < parallel && sim->next_block >= CHECK_SIM_WORKER &&
           block_start(sim)) {
    }
    if (sim->next_block < CHECK_SIM_WORKER || !sim->error.empty()) {
      ok = false;
      break;
    }
    // Nothing runs: every block started is merged, and time is up.
    if (sim->worker.empty()) break;
    std::vector<pollfd> pf;
    for (const CheckSim::Worker& w : sim->worker) pf.push_back(pollfd{w.fd, POLLIN, 0});
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The first round is waited for whatever the budget.
    const int wait_ms = merged < CHECK_SIM_WORKER
                          ? 200
                          : int(std::max<int64_t>(1, std::min<int64_t>(200, rest.count())));
    if (::poll(pf.data(), nfds_t(pf.size()), wait_ms) < 0 && errno != EINTR) {
      ok = false;
      sim->error = "cannot wait for the simulation";
      break;
    }
    for (size_t k = pf.size(); k-- > 0;) {
      if (!(pf[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      CheckSim::Worker& w = sim->worker[k];
      char b[65536];
      const ssize_t r = ::read(w.fd, b, sizeof b);
      if (r < 0 && errno == EINTR) continue;
      if (r > 0) {
        w.buffer.append(b, size_t(r));
        continue;
      }
      // The end of the block's result.
      ::close(w.fd);
      int st = 0;
      while (::waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
      }
      SimStats s;
      if (!w.buffer.empty() && w.buffer[0] == 'E') {
        sim->error = w.buffer.substr(1);
        ok = false;
      } else if (w.buffer.empty() || w.buffer[0] != 'S' || !sim_stats_unpack(w.buffer.substr(1), &s)) {
        sim->error = "a simulation process ended without its result";
        ok = false;
      } else {
        done[w.block] = std::move(s);
      }
      sim->worker.erase(sim->worker.begin() + long(k));
    }
  }
  end_all(sim);
  if (!ok) return false;
  e->q = sim_ratio(total);
  e->games = total.games;
  e->decided = decided(e->q, g);
  return true;
}
