// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the simulation on the default machine (the build's default game directory):
// games per second per worker and the factor over real time (game time simulated / host
// time), with drawing off and on, and the scaling with the number of worker processes.
// Every worker is a process of its own (the system's globals are per process) playing in
// its own copy of the directory. A run in which the system logs a report fails: it would
// time the error reports instead of the play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/pc_probe.h"
#include "simulate.h"

namespace {

// The default game directory of the build beside this program (<build>/game), or
// MIRDA_BENCH_VERZ.
const std::string& bench_dir() {
  static std::string dir;
  if (dir.empty()) {
    if (const char* v = std::getenv("MIRDA_BENCH_VERZ")) {
      dir = v;
    } else {
      std::error_code error;
      const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
      const auto game = exe.parent_path() / "game";
      if (!error && std::filesystem::exists(game / "MIRDA" / "MIRDA.PDA", error))
        dir = game.string();
    }
  }
  return dir;
}

// The workers' copies, beside each other in a temporary directory removed at the end.
std::string g_kopien;
void kopien_weg() {
  std::error_code ec;
  if (!g_kopien.empty()) std::filesystem::remove_all(g_kopien, ec);
}
const std::string& kopien_verz() {
  if (g_kopien.empty()) {
    char muster[] = "/tmp/mirda-bench-sim-XXXXXX";
    if (const char* d = ::mkdtemp(muster)) {
      g_kopien = d;
      std::atexit(kopien_weg);
    }
  }
  return g_kopien;
}

// Runs `worker` processes of `games` games each; the merged statistics.
bool bench_lauf(int worker, uint64_t games, bool draw, SimStats* gesamt, double* wand) {
  const std::string& dir = bench_dir();
  if (dir.empty() || kopien_verz().empty()) return false;
  std::vector<pid_t> pids;
  std::vector<int> fds;
  const auto t0 = std::chrono::steady_clock::now();
  for (int w = 0; w < worker; ++w) {
    const std::string kopie = kopien_verz() + "/w" + std::to_string(w);
    std::error_code ec;
    std::filesystem::remove_all(kopie, ec);
    std::filesystem::copy(dir, kopie, std::filesystem::copy_options::recursive, ec);
    int p[2];
    if (ec || ::pipe(p) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      SimRun l;
      l.dir = kopie;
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
    sim_stats_merge(gesamt, s);
    std::error_code ec;
    std::filesystem::remove_all(kopien_verz() + "/w" + std::to_string(w), ec);
  }
  *wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return ok;
}

void BM_Simulation(benchmark::State& state) {
  const int worker = int(state.range(0));
  const bool draw = state.range(1) != 0;
  const uint64_t games = uint64_t(state.range(2));
  for (auto _ : state) {
    SimStats s;
    double wand = 0;
    if (bench_dir().empty()) {
      state.SkipWithError("no default game directory (build it, or set MIRDA_BENCH_VERZ)");
      return;
    }
    if (!bench_lauf(worker, games, draw, &s, &wand)) {
      state.SkipWithError("the simulation did not run");
      return;
    }
    if (s.reports != 0) {
      state.SkipWithError("the system logged reports during the games");
      return;
    }
    state.SetIterationTime(wand);
    const double spielzeit = double(s.ticks) * 65536.0 / 1193182.0;
    state.counters["games"] = double(s.games);
    state.counters["games_per_s_per_worker"] = s.wall_seconds > 0 ? double(s.games) / s.wall_seconds : 0;
    state.counters["games_per_s_total"] = double(s.games) / wand;
    state.counters["x_real_time_per_worker"] = s.wall_seconds > 0 ? spielzeit / s.wall_seconds : 0;
    state.counters["cycles_per_s_per_worker"] = s.wall_seconds > 0 ? double(s.cycles) / s.wall_seconds : 0;
    state.counters["x_real_time_total"] = spielzeit / wand;
    state.counters["reports_logged"] = double(s.reports);
  }
}
// Arguments: workers, drawing (0 off, 1 on), games per worker.
BENCHMARK(BM_Simulation)
    ->Args({1, 0, 20000})
    ->Args({1, 1, 5000})
    ->Args({2, 0, 20000})
    ->Args({4, 0, 20000})
    ->Args({8, 0, 20000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
