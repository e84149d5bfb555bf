// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program played headless in virtual time on the default machine (a copy of the
// build's default game directory): automatic coins on, the game loop as in play, every
// picture drawn into video memory (or, for comparison, video memory writes dropped).
// Reports the clock ticks of machine time (the program's own clock; a pass of the game loop
// takes about one) and the games per second of host time.
//
// Each benchmark is one whole run of the program, so it makes a single iteration; the
// time counted is the play from the first game to the kGames-th, without start-up,
// start-up show and end. A run whose log grows in that part fails: it would time the
// error reports instead of the play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "app/m_main.h"
#include "app/spiel.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "bench_dir.h"

namespace {

constexpr uint32_t kGames = 400;  // games played in the measured part

// Length of the system's log in the played directory.
std::string g_log;
uintmax_t log_size() {
  std::error_code err;
  const uintmax_t n = std::filesystem::file_size(g_log, err);
  return err ? 0 : n;
}

// The player: answers the start-up's dialogs, measures from the first game to the
// kGames-th, then ends through the end question without saving.
int g_step = 0;
std::chrono::steady_clock::time_point g_t0, g_t1;
uint32_t g_ticks0 = 0, g_ticks1 = 0, g_games0 = 0, g_games1 = 0;
uintmax_t g_log0 = 0, g_log1 = 0;

bool modal() {
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  return m.show_count >= 0;
}

void key(const char* name) {
  uint8_t sc = 0, ch = 0;
  if (pc_host_key_by_name(name, &sc, &ch)) pc_host_push_key(sc, ch);
}

// Machine time the whole run may take: many times the start-up, the measured games and
// the end. A run beyond it waits in a box or dialog the player does not answer; it
// ends the program instead of polling for ever.
constexpr uint32_t kTickLimit = 2000000;

void pump(int64_t, bool) {
  if (pc_ticks() > kTickLimit) {
    std::fprintf(stderr, "bench_game: the run waits in a box or dialog at step %d that the "
                 "player does not answer\n", g_step);
    std::_Exit(1);
  }
  if (pc_host_keys_waiting() > 0) return;
  const T_DYNAUT* dyn = autsa.autodyn[1];
  const T_DYNUSER* usr = autsa.autouser[1];
  const bool in_game = dyn && usr && !modal();
  switch (g_step) {
    case 0:  // program information
    case 1:  // game file: cancelled, the built-in record with automatic coins plays
      if (modal()) {
        key(g_step == 0 ? "Enter" : "Esc");
        ++g_step;
      }
      break;
    case 2:
      if (in_game && dyn->phase == PHASE_START) {
        g_t0 = std::chrono::steady_clock::now();
        g_ticks0 = pc_ticks();
        g_games0 = usr->spiel_anz;
        g_log0 = log_size();
        ++g_step;
      }
      break;
    case 3:
      if (in_game && dyn->phase == PHASE_START && usr->spiel_anz - g_games0 >= kGames) {
        g_t1 = std::chrono::steady_clock::now();
        g_ticks1 = pc_ticks();
        g_games1 = usr->spiel_anz;
        g_log1 = log_size();
        key("q");
        ++g_step;
      }
      break;
    case 4:  // "Ja"
    case 5:  // file dialog cancelled (its name field takes letters: Esc)
    case 6:  // "(N)ein": end without saving
      if (modal()) {
        key(g_step == 4 ? "Enter" : g_step == 5 ? "Esc" : "n");
        ++g_step;
      }
      break;
    default:
      break;
  }
}

// state.range(0): 1 = drawing on (the measure asked for), 0 = video memory writes dropped,
// for comparison: what the game logic costs without the blitter.
void BM_SpielKopflos(benchmark::State& state) {
  const std::string templ = bench_game_dir();
  if (templ.empty()) {
    state.SkipWithError("no default game directory (build it, or set MIRDA_BENCH_VERZ)");
    return;
  }
  char pattern[] = "/tmp/mirda-bench-XXXXXX";
  const char* d = ::mkdtemp(pattern);
  if (!d) {
    state.SkipWithError("cannot make a temporary directory");
    return;
  }
  const std::string dir = std::string(d) + "/game";
  std::error_code ec;
  std::filesystem::copy(templ, dir, std::filesystem::copy_options::recursive, ec);
  if (ec) {
    std::filesystem::remove_all(d, ec);
    state.SkipWithError("cannot copy the default game directory");
    return;
  }
  g_log = dir + "/RAVEDE/FEHLER.TXT";
  for (auto _ : state) {
    pc_host_reset();
    pc_host_set_root(dir);
    pc_host_set_pump(pump);
    pc_host_set_drawing(state.range(0) != 0);
    g_step = 0;
    g_t0 = g_t1 = {};
    autouser.auto_geldeinw = 1;  // the built-in record the run plays on
    char a0[] = "mirda";
    char* argv[] = {a0, nullptr};
    mirda_main(1, argv);
    if (g_step < 4) {
      state.SkipWithError("the run did not reach the end of its measured games");
      break;
    }
    if (g_log1 != g_log0) {
      state.SkipWithError("the system logged reports during the measured games");
      break;
    }
    const double s = std::chrono::duration<double>(g_t1 - g_t0).count();
    state.SetIterationTime(s > 0 ? s : 1e-9);
    state.counters["ticks_per_s"] =
        benchmark::Counter(double(g_ticks1 - g_ticks0), benchmark::Counter::kIsRate);
    state.counters["games_per_s"] =
        benchmark::Counter(double(g_games1 - g_games0), benchmark::Counter::kIsRate);
    state.counters["ticks_per_game"] =
        double(g_ticks1 - g_ticks0) / double(g_games1 > g_games0 ? g_games1 - g_games0 : 1);
  }
  std::filesystem::remove_all(d, ec);
}
BENCHMARK(BM_SpielKopflos)
    ->ArgName("drawing")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
