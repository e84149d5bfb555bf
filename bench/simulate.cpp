// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the simulation on the default machine (the build's default game directory):
// games per second per worker and the factor over real time (game time simulated / host
// time), with drawing off and on, and the scaling with the number of worker processes.
// Every worker is a process of its own (the system's globals are per process) and reads
// the directory in place, as the tool's workers do. Beside the host time, the CPU time
// the workers got: a worker's CPU time per game that stays the same for more workers
// says the workers do not slow each other down, and CPU time below host time says the
// machine gave them less than a whole core each. A run in which the system logs a report
// fails: it would time the error reports instead of the play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/pc_probe.h"
#include "simulate.h"
#include "bench_dir.h"

namespace {

double children_cpu_seconds() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs `workers` processes of `games` games each; the merged statistics, the wall time
// from the first start to the last end and the CPU time of the workers.
bool bench_run(int workers, uint64_t games, bool draw, SimStats* total, double* wall,
               double* cpu) {
  const std::string& dir = bench_game_dir();
  if (dir.empty()) return false;
  std::vector<pid_t> pids;
  std::vector<int> fds;
  const double cpu0 = children_cpu_seconds();
  const auto t0 = std::chrono::steady_clock::now();
  for (int w = 0; w < workers; ++w) {
    int p[2];
    if (::pipe(p) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      SimRun l;
      l.dir = dir;
      l.games = games;
      l.start_state = sim_start_state(1, w);
      l.batch = sim_batch_size(games);
      l.draw = draw;
      SimStats s;
      SimMachine m;
      std::string f;
      const int r = sim_run(l, &s, &m, &f);
      const std::string b = r == 0 ? sim_stats_pack(s) : std::string();
      size_t o = 0;
      while (o < b.size()) {
        const ssize_t n = ::write(p[1], b.data() + o, b.size() - o);
        if (n <= 0) break;
        o += size_t(n);
      }
      _exit(r);
    }
    ::close(p[1]);
    pids.push_back(pid);
    fds.push_back(p[0]);
  }
  bool ok = true;
  for (size_t w = 0; w < pids.size(); ++w) {
    std::string b;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fds[w], buf, sizeof buf)) > 0) b.append(buf, size_t(n));
    ::close(fds[w]);
    int st = 0;
    ::waitpid(pids[w], &st, 0);
    SimStats s;
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0 || !sim_stats_unpack(b, &s)) {
      ok = false;
      continue;
    }
    sim_stats_merge(total, s);
  }
  *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  *cpu = children_cpu_seconds() - cpu0;
  return ok;
}

void BM_Simulation(benchmark::State& state) {
  const int workers = int(state.range(0));
  const bool draw = state.range(1) != 0;
  const uint64_t games = uint64_t(state.range(2));
  for (auto _ : state) {
    SimStats s;
    double wall = 0, cpu = 0;
    if (bench_game_dir().empty()) {
      state.SkipWithError("no default game directory (build it, or set MIRDA_BENCH_VERZ)");
      return;
    }
    if (!bench_run(workers, games, draw, &s, &wall, &cpu)) {
      state.SkipWithError("the simulation did not run");
      return;
    }
    if (s.reports != 0) {
      state.SkipWithError("the system logged reports during the games");
      return;
    }
    state.SetIterationTime(wall);
    const double game_time = double(s.ticks) * 65536.0 / 1193182.0;
    state.counters["games"] = double(s.games);
    state.counters["games_per_s_per_worker"] = s.wall_seconds > 0 ? double(s.games) / s.wall_seconds : 0;
    state.counters["games_per_s_total"] = double(s.games) / wall;
    state.counters["x_real_time_per_worker"] = s.wall_seconds > 0 ? game_time / s.wall_seconds : 0;
    state.counters["cycles_per_s_per_worker"] = s.wall_seconds > 0 ? double(s.cycles) / s.wall_seconds : 0;
    state.counters["x_real_time_total"] = game_time / wall;
    // CPU time of the workers (start-up included) per game, and the share of a core each
    // worker got while it ran.
    state.counters["cpu_us_per_game"] = s.games > 0 ? cpu * 1e6 / double(s.games) : 0;
    state.counters["core_share"] = wall > 0 ? cpu / (wall * workers) : 0;
  }
}
// Arguments: workers, drawing (0 off, 1 on), games per worker.
BENCHMARK(BM_Simulation)
    ->Args({1, 0, 20000})
    ->Args({1, 1, 5000})
    ->Args({2, 0, 20000})
    ->Args({4, 0, 20000})
    ->Args({8, 0, 20000})
    ->Args({15, 0, 20000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
