// SPDX-License-Identifier: GPL-3.0-or-later
// The game mechanics alone. BM_MechanicsPass is the ceiling of the game loop's speed:
// the passes of the simulation on the default machine with only their mechanics, which
// play exactly the simulation's games. The others take one part each on the built-in
// machine: a whole reel run, a whole payout light sequence, a risk game gambled by the
// machine, and a counter counting a win. There every image slot is locked, so only the
// mechanics and the cycle copy list are measured; each cycle ends by emptying the list as
// the end of a game-loop pass does.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/spiel.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/zykl.h"
#include "mechanics/m_vm.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "simulate.h"
#include "bench_dir.h"

namespace {

constexpr int A = 1;

T_PRJAUT* g_prj;
T_DYNAUT* g_dyn;
T_DYNUSER* g_usr;

// The game directory of the run (the log would go there), removed at the end.
std::filesystem::path g_root;
void root_remove() {
  std::error_code ec;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
}

void build_up() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  char pattern[] = "/tmp/mirda-bench-mech-XXXXXX";
  const char* d = ::mkdtemp(pattern);
  std::filesystem::path root = d ? d : std::filesystem::temp_directory_path();
  if (d) {
    g_root = root;
    std::atexit(root_remove);
  }
  pc_host_reset();
  pc_host_set_root(root.string());
  std::strcpy(fehl_dat, "FEHLER.TXT");
  g_prj = static_cast<T_PRJAUT*>(pc_farcalloc(1, sizeof(T_PRJAUT)));
  g_dyn = static_cast<T_DYNAUT*>(pc_farcalloc(1, sizeof(T_DYNAUT)));
  g_usr = static_cast<T_DYNUSER*>(pc_farcalloc(1, sizeof(T_DYNUSER)));
  auto* satz = static_cast<T_BIAUT*>(pc_farcalloc(1, sizeof(T_BIAUT)));
  *g_prj = prjaut;
  *g_dyn = dynaut;
  *g_usr = autouser;
  satz->max = BILD_MAX;
  for (T_BISA& s : satz->bildsatz) {
    s.bsp = 1;
    s.verw = -1;
    s.anz_sperr = 5;
  }
  autsa.autoprj[A] = g_prj;
  autsa.autodyn[A] = g_dyn;
  autsa.autouser[A] = g_usr;
  autsa.autosatz[A] = satz;
  autsa.akt = autsa.angez = autsa.bearb = A;
  for (int r = 0; r < g_prj->walz_anz_akt; ++r) {
    g_dyn->walz_start[r] = g_dyn->walz_end[r] = g_dyn->walz_akt[r] = g_prj->walz_bereich[r][0];
  }
}

void pass_end() { zykopl.bi_akt = 0; }

// One reel run from the start call to the call that returns 0.
void BM_WalzLauf(benchmark::State& state) {
  build_up();
  int64_t cycles = 0;
  for (auto _ : state) {
    int c = 0;
    int r;
    do {
      g_dyn->phasen_zyk = uint16_t(c++);
      g_dyn->ereig = -1;
      r = walz_lauf(A);
      pass_end();
    } while (r == 1);
    cycles += c;
  }
  state.counters["cycles/s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalzLauf);

// A payout of block 0 drawn and played to the end of its sequence.
void BM_Ausspielung(benchmark::State& state) {
  build_up();
  int64_t cycles = 0;
  for (auto _ : state) {
    aussp_set(A, 0, -1);
    int c = 0;
    g_dyn->ereig = -1;
    while (paus_spiel(A) == 1) {
      pass_end();
      ++c;
    }
    pass_end();
    cycles += c + 1;
  }
  state.counters["cycles/s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Ausspielung);

// A risk game on ladder 0 from step 1, gambled by the machine until it ends.
void BM_Risiko(benchmark::State& state) {
  build_up();
  g_usr->risiko_auto = 1;
  g_usr->risiko_links = 100;
  g_usr->sondersp_akt = 0;
  int64_t cycles = 0;
  for (auto _ : state) {
    g_dyn->risiko_phase = 1;
    g_dyn->risiko_art = 0;
    g_dyn->risiko_start = 1;
    g_dyn->ereig = -1;
    int c = 0;
    while (risiko_bearb(A) != 4 && c < 100000) {
      zaehl_bearb(A);
      pass_end();
      ++c;
    }
    pass_end();
    g_usr->sondersp_akt = 0;
    g_usr->sondersp_art = 0;
    cycles += c + 1;
  }
  state.counters["cycles/s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Risiko);

// The credit counter counting a win of 300 units onto the credit.
void BM_Zaehler(benchmark::State& state) {
  build_up();
  int64_t cycles = 0;
  for (auto _ : state) {
    g_usr->muenzsp_akt = 0;
    zaehl_set(A, 1, 0, 0);
    zaehl_bearb(A);
    pass_end();
    zaehl_set(A, 1, 2, 300);
    int c = 0;
    while (g_dyn->zahl_phase[1] != 0) {
      zaehl_bearb(A);
      pass_end();
      ++c;
    }
    cycles += c;
  }
  state.counters["cycles/s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Zaehler);

// ---------------------------------------------------------------------------------------
// The mechanics of the simulation's passes.

// A pass of the game loop with its mechanics only, as the simulation's pass runs them
// with drawing and sound off and no key pressed: the event that pass finds (the clock's
// next tick, which it waits for), the event's handling (the automatic coin), the
// inserted waits, the phase's routines (reels, payout lights, risk game, win evaluation,
// with the picture calls they make), the counters, and the pass's bookkeeping. Left
// out: the keyboard and mouse polls, the sound hooks, the file watch, the picture's
// rebuild, the special-game lamps and drawing the cycle list, which is emptied as the
// end of a pass does.
void mechanics_pass(int a, T_SPIEL_ZUST* zs) {
  pc_host_advance_ticks(1);
  T_DYNAUT* dyn = autsa.autodyn[a];
  const T_PRJAUT* prj = autsa.autoprj[a];
  dyn->ereig = EREIG_TAKT;
  dyn->raus_akt = 0;
  if (dyn->spiel_zyk < prj->anz_zyk_raus &&
      static_cast<uint16_t>(zs->leerlast_mess) < prj->anz_zyk_raus) {
    ++zs->leerlast_mess;
    dyn->raus_leer = static_cast<uint16_t>(dyn->raus_leer + dyn->raus_akt);
  }
  spiel_ereig_bearb(a, zs);
  dyn = autsa.autodyn[a];
  dyn->spiel_zyk = static_cast<uint16_t>(dyn->spiel_zyk + 1);
  if (dyn->phase == static_cast<uint16_t>(zs->phasen_merk))
    dyn->phasen_zyk = static_cast<uint16_t>(dyn->phasen_zyk + 1);
  zs->phasen_merk = static_cast<int16_t>(dyn->phase);
  if (dyn->phase == PHASE_WARTEN && dyn->phasen_zyk >= static_cast<uint16_t>(dyn->zzl_phase)) {
    dyn->phase = static_cast<uint16_t>(dyn->apn_phase);
    dyn->phasen_zyk = 0;
    zs->phasen_merk = static_cast<int16_t>(dyn->phase);
  }
  spiel_phase(a, zs);
  spiel_phasen_wart(a);
  zaehl_bearb(a);
  zykopl.bi_akt = 0;
}

constexpr uint64_t kPassGames = 4000;  // games of one measured run

// Plays kPassGames games of the default machine with `pass` (nullptr: the system's own)
// in a child process (the system's globals are per process); false when it did not run.
bool play(void (*pass)(int, T_SPIEL_ZUST*), SimStats* stats) {
  int p[2];
  if (bench_game_dir().empty() || ::pipe(p) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    SimRun l;
    l.dir = bench_game_dir();
    l.games = kPassGames;
    l.start_state = sim_start_state(1, 0);
    l.batch = sim_batch_size(kPassGames);
    l.pass = pass;
    SimStats s;
    SimMachine m;
    std::string error;
    const std::string b = sim_run(l, &s, &m, &error) == 0 ? sim_stats_pack(s) : std::string();
    size_t o = 0;
    while (o < b.size()) {
      const ssize_t n = ::write(p[1], b.data() + o, b.size() - o);
      if (n <= 0) break;
      o += size_t(n);
    }
    _exit(b.empty() ? 1 : 0);
  }
  ::close(p[1]);
  std::string b;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(p[0], buf, sizeof buf)) > 0) b.append(buf, size_t(n));
  ::close(p[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  return pid > 0 && WIFEXITED(st) && WEXITSTATUS(st) == 0 && sim_stats_unpack(b, stats);
}

// The games' figures without the host's: what two runs of the same games share.
std::string games_of(SimStats s) {
  s.wall_seconds = s.wall_max = 0;
  s.system_call_count = s.system_call_worker_count = 0;
  return sim_stats_pack(s);
}

// The ceiling: nanoseconds a pass of the simulation would take if its polls, sound and
// drawing cost nothing. Each run first proves that the mechanics alone play the very
// games the simulation plays (every count the report is made of is the same).
void BM_MechanicsPass(benchmark::State& state) {
  SimStats full;
  if (!play(nullptr, &full)) {
    state.SkipWithError("the simulation of the default machine did not run (build it, or set MIRDA_BENCH_VERZ)");
    return;
  }
  if (full.reports != 0) {
    state.SkipWithError("the system logged reports during the games");
    return;
  }
  uint64_t cycles = 0, ticks = 0;
  double seconds = 0, full_seconds = 0;
  for (auto _ : state) {
    SimStats mech;
    if (!play(mechanics_pass, &mech)) {
      state.SkipWithError("the mechanics' run did not run");
      return;
    }
    if (games_of(mech) != games_of(full)) {
      state.SkipWithError("the mechanics alone no longer play the simulation's games");
      return;
    }
    state.SetIterationTime(mech.wall_seconds);
    cycles += mech.cycles;
    ticks += mech.ticks;
    seconds += mech.wall_seconds;
    SimStats again;
    if (play(nullptr, &again)) full_seconds += again.wall_seconds;
  }
  state.counters["cycles/s"] = seconds > 0 ? double(cycles) / seconds : 0;
  state.counters["ns_per_pass"] = cycles > 0 ? seconds * 1e9 / double(cycles) : 0;
  // The simulation's own passes in the same runs, for the gap.
  state.counters["sim_ns_per_pass"] = cycles > 0 ? full_seconds * 1e9 / double(cycles) : 0;
  state.counters["passes_per_game"] = double(full.cycles) / double(full.games);
  // The ceiling in the simulation's own figure: game time over host time.
  state.counters["x_real_time"] =
      seconds > 0 ? double(ticks) * double(PC_TICK_CLOCKS) / double(PC_CLOCK_HZ) / seconds : 0;
}
BENCHMARK(BM_MechanicsPass)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
