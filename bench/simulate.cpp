// Speed of the simulation: games per second per worker and the factor over real time
// (game time simulated / host time), with drawing off and on, and the scaling with the
// number of worker processes.
//
// The game directory is made here: the built-in project as hall and machine, the system
// font, and a picture for every image of the list (full-screen base pictures 189 and 190,
// reel symbols of 8 columns by 64 lines, the rest 2 columns by 16 lines), so that nothing
// is missing and everything is drawn as in play. Every worker is a process of its own
// (the system's globals are per process) playing in its own copy of the directory.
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

#include "platform/pc_host.h"
#include "simulate.h"
#include "support/musterverz.h"

namespace {

// Built in a child process, so that the benchmark's own process keeps fresh globals.
bool bench_verz(const std::string& dir) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    pc_host_reset();
    pc_host_set_root(dir);
    const bool ok = musterverz::schreiben(dir, prjaut, true);
    _exit(ok ? 0 : 1);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

std::string g_bench_dir;
void bench_dir_weg() {
  std::error_code ec;
  if (!g_bench_dir.empty()) std::filesystem::remove_all(g_bench_dir, ec);
}

// Made once for all benchmarks of the run, removed at the end.
const std::string& bench_dir() {
  if (g_bench_dir.empty()) {
    char muster[] = "/tmp/mirda-bench-sim-XXXXXX";
    const char* d = ::mkdtemp(muster);
    if (d && bench_verz(d)) {
      g_bench_dir = d;
      std::atexit(bench_dir_weg);
    }
  }
  return g_bench_dir;
}

// Runs `worker` processes of `spiele` games each; the merged statistics.
bool bench_lauf(int worker, uint64_t spiele, bool zeichnen, SimStat* gesamt, double* wand) {
  const std::string& dir = bench_dir();
  if (dir.empty()) return false;
  std::vector<pid_t> pids;
  std::vector<int> fds;
  const auto t0 = std::chrono::steady_clock::now();
  for (int w = 0; w < worker; ++w) {
    const std::string kopie = dir + "-w" + std::to_string(w);
    std::error_code ec;
    std::filesystem::remove_all(kopie, ec);
    std::filesystem::copy(dir, kopie, std::filesystem::copy_options::recursive, ec);
    int p[2];
    if (ec || ::pipe(p) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      SimLauf l;
      l.dir = kopie;
      l.spiele = spiele;
      l.start_zustand = sim_start_zustand(1, w);
      l.batch = sim_batch_groesse(spiele);
      l.zeichnen = zeichnen;
      SimStat s;
      SimMaschine m;
      std::string f;
      const int r = sim_lauf(l, &s, &m, &f);
      const std::string b = r == 0 ? sim_stat_packen(s) : std::string();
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
    SimStat s;
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0 || !sim_stat_auspacken(b, &s)) {
      ok = false;
      continue;
    }
    sim_stat_merge(gesamt, s);
    std::error_code ec;
    std::filesystem::remove_all(dir + "-w" + std::to_string(w), ec);
  }
  *wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return ok;
}

void BM_Simulation(benchmark::State& state) {
  const int worker = int(state.range(0));
  const bool zeichnen = state.range(1) != 0;
  const uint64_t spiele = uint64_t(state.range(2));
  for (auto _ : state) {
    SimStat s;
    double wand = 0;
    if (!bench_lauf(worker, spiele, zeichnen, &s, &wand)) {
      state.SkipWithError("the simulation did not run");
      return;
    }
    state.SetIterationTime(wand);
    const double spielzeit = double(s.takte) * 65536.0 / 1193182.0;
    state.counters["games"] = double(s.spiele);
    state.counters["games_per_s_per_worker"] = s.wand_sekunden > 0 ? double(s.spiele) / s.wand_sekunden : 0;
    state.counters["games_per_s_total"] = double(s.spiele) / wand;
    state.counters["x_real_time_per_worker"] = s.wand_sekunden > 0 ? spielzeit / s.wand_sekunden : 0;
    state.counters["x_real_time_total"] = spielzeit / wand;
    state.counters["reports_logged"] = double(s.berichte);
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
