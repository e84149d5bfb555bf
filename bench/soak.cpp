// SPDX-License-Identifier: GPL-3.0-or-later
// Soak run: the whole program played headless, on a copy of the default game directory, in virtual time for a million cycles (clock
// ticks of the game loop; MIRDA_SOAK_ZYKLEN changes the figure) with random input: coins,
// game keys, the settings, help, information and manual dialogs, the end question
// answered "Nein", and in every dialog and message box random keys and clicks. Reports
// the far-heap memory in use (its peak; in the game loop after the warm-up, at the end, and
// the peaks of the first and the second half, whose difference is the growth), the host's
// peak resident memory, and the background saves held while the game loop runs (peaks of
// both halves and at the end: a leaked handle shows as a count that grows or stays).
//
// One iteration: the run is a single long measurement, not a timing loop.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/m_main.h"
#include "app/spiel.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/musterverz.h"

namespace {

constexpr uint32_t kFree = 600000;        // free memory of the stand-in PC
constexpr uint32_t kWarmUp = 20000;       // cycles before the measurement starts

bool build_dir(const std::string& dir) {
  pc_host_reset();
  pc_host_set_root(dir);
  return musterverz::write(dir, prjaut, musterverz::GROSS);
}

// ---------------------------------------------------------------------------------------
// The random player.

uint64_t g_random = 0x9E3779B97F4A7C15ull;
uint32_t random(uint32_t n) {
  g_random ^= g_random << 13;
  g_random ^= g_random >> 7;
  g_random ^= g_random << 17;
  return uint32_t(g_random % n);
}

// Keys while no modal screen shows the pointer: the game loop, and the text input of the
// file dialog (which Enter ends).
const char* const kGameKeys[] = {"1", "2", "5", "0", "Space", "Space", "Space", "<", "-",
                                    "a", "e", "h", "p", "?", "F1", "F2", "F3", "Enter"};
const char* const kDialogKeys[] = {
    "Enter", "Enter", "Esc", "Esc", "Tab", "Up", "Down", "Left", "Right", "PgUp", "PgDn",
    "Home", "End", "Backspace", "Delete", "Space", "b", "B", "d", "u", "o", "l", "L", "r",
    "R", "k", "g", "s", "S", "m", "M", "p", "j", "n", "a", "x", "7"};

uint32_t g_cycles = 1000000;
int g_end_step = 0;           // 0 playing; 1.. the end sequence
bool g_end_question = false;  // 'q' sent: the next modal screen is the end question
int g_button_release = 0;     // pump calls until the held button is released
uint32_t g_end_wait = 0;      // pump calls of the end sequence
uint32_t g_last_tick = 0, g_game_cycles = 0;  // cycles of the game loop so far

struct Measure {
  uint32_t peak = 0;             // far-heap bytes in use, peak
  uint32_t after_warm_up = 0;    // in the game loop after the warm-up
  uint32_t at_end = 0;           // in the game loop at the last cycle
  uint32_t peak_game = 0;        // peak in the game loop after the warm-up
  uint32_t peak_h1 = 0;          // peak in the game loop in the first half after the warm-up
  uint32_t peak_h2 = 0;          // ... in the second half
  int hret_peak = 0;             // background saves held in the game loop, peak
  int hret_foreign_peak = 0;     // ... held there by anything but a machine image
  int hret_h1 = 0, hret_h2 = 0;  // peak held in the first and the second half
  int hret_end = 0;
  uint64_t dialog_keys = 0, game_keys = 0, clicks = 0;
  uint32_t games = 0;
  bool warmed_up = false;
} g_m;

bool modal() {
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  return m.show_count >= 0;
}

void key(const char* name) {
  uint8_t sc = 0, ch = 0;
  if (pc_host_key_by_name(name, &sc, &ch)) pc_host_push_key(sc, ch);
}

uint32_t in_use() { return kFree - pc_farcoreleft(); }

void measure(bool in_game) {
  const uint32_t b = in_use();
  g_m.peak = std::max(g_m.peak, b);
  if (!in_game) return;
  int h = 0, foreign = 0;
  for (const T_H_RET& r : h_ret_dat) {
    if (r.handle == -1) continue;
    ++h;
    if (r.autnum < 0) ++foreign;
  }
  if (g_m.warmed_up) {
    g_m.peak_game = std::max(g_m.peak_game, b);
    const bool second_half = g_game_cycles >= kWarmUp + (g_cycles - kWarmUp) / 2;
    (second_half ? g_m.peak_h2 : g_m.peak_h1) = std::max(second_half ? g_m.peak_h2 : g_m.peak_h1, b);
    (second_half ? g_m.hret_h2 : g_m.hret_h1) = std::max(second_half ? g_m.hret_h2 : g_m.hret_h1, h);
    g_m.hret_peak = std::max(g_m.hret_peak, h);
    g_m.hret_foreign_peak = std::max(g_m.hret_foreign_peak, foreign);
    g_m.at_end = b;
    g_m.hret_end = h;
  } else if (g_game_cycles >= kWarmUp) {
    g_m.warmed_up = true;
    g_m.after_warm_up = b;
  }
}

void pump(int64_t, bool) {
  const T_DYNAUT* dyn = autsa.autodyn[1];
  const T_DYNUSER* usr = autsa.autouser[1];
  const bool is_modal = modal();
  const bool in_game = dyn && usr && !is_modal;
  measure(in_game);
  if (g_button_release > 0 && --g_button_release == 0) {
    pc_host_mouse_button(0, false);
    pc_host_mouse_button(1, false);
  }
  if (pc_host_keys_waiting() > 0 || g_button_release > 0) return;

  if (g_end_step > 0) {  // the end: "Ja", file dialog cancelled, "(N)ein"
    // A text input in the way (no pointer shown) is ended with Enter.
    if (++g_end_wait % 200 == 0) key("Enter");
    if (g_end_step == 1 && in_game) {
      key("q");
      g_end_step = 2;
    } else if (g_end_step == 2 && in_game && g_end_wait > 2000) {
      g_end_step = 1;  // the end key was not taken (disabled in this phase): again
      g_end_wait = 0;
    } else if (g_end_step >= 2 && g_end_step <= 4 && is_modal) {
      key(g_end_step == 2 ? "Enter" : g_end_step == 3 ? "a" : "n");
      ++g_end_step;
      g_end_wait = 0;
    }
    return;
  }
  if (in_game && pc_ticks() != g_last_tick) {
    g_last_tick = pc_ticks();
    ++g_game_cycles;
    if (std::getenv("MIRDA_SOAK_LOG") && g_game_cycles % 10000 == 0)
      std::fprintf(stderr, "cycle %u tick %u phase %d games %u heap %u\n", g_game_cycles,
                   pc_ticks(), int(dyn->phase), usr->spiel_anz, in_use());
  }
  if (in_game && g_game_cycles >= g_cycles) {
    g_m.games = usr->spiel_anz;
    g_end_step = 1;
    return;
  }
  if (is_modal) {
    if (g_end_question) {
      key("n");
      g_end_question = false;
      return;
    }
    if (random(6) == 0) {
      pc_host_mouse_move(int(random(640)), int(random(480)));
      pc_host_mouse_button(random(4) == 0 ? 1 : 0, true);
      g_button_release = 2;
      ++g_m.clicks;
    } else {
      key(kDialogKeys[random(sizeof kDialogKeys / sizeof kDialogKeys[0])]);
      ++g_m.dialog_keys;
    }
    return;
  }
  if (in_game && random(60) == 0) {
    const char* t = kGameKeys[random(sizeof kGameKeys / sizeof kGameKeys[0])];
    if (std::strcmp(t, "q") == 0) g_end_question = true;
    key(t);
    ++g_m.game_keys;
  }
}

// The game directory played (a copy of it): MIRDA_SOAK_VERZ, else the default game
// directory of the build beside this program (<build>/game), else one made here.
std::string template_dir() {
  if (const char* v = std::getenv("MIRDA_SOAK_VERZ")) return v;
  std::error_code err;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", err);
  if (!err) {
    const auto game = exe.parent_path() / "game";
    if (std::filesystem::exists(game / "MIRDA" / "MIRDA.PDA", err)) return game.string();
  }
  return std::string();
}

long rss_peak_kb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

void BM_Dauerlauf(benchmark::State& state) {
  if (const char* z = std::getenv("MIRDA_SOAK_ZYKLEN")) g_cycles = uint32_t(std::strtoul(z, nullptr, 10));
  char pattern[] = "/tmp/mirda-soak-XXXXXX";
  const char* d = ::mkdtemp(pattern);
  const std::string templ = template_dir();
  bool ok = d != nullptr;
  if (ok && !templ.empty()) {
    std::error_code err;
    std::filesystem::copy(templ, d, std::filesystem::copy_options::recursive, err);
    ok = !err;
  } else if (ok) {
    ok = build_dir(d);
  }
  if (!ok) {
    state.SkipWithError("cannot set up the game directory");
    return;
  }
  const std::string dir = d;
  for (auto _ : state) {
    pc_host_reset();
    pc_host_set_root(dir);
    pc_host_set_free_memory(kFree);
    pc_host_set_pump(pump);
    pc_host_set_drawing(false);
    g_m = Measure{};
    g_end_step = 0;
    g_end_wait = 0;
    g_last_tick = 0;
    g_game_cycles = 0;
    char a0[] = "mirda";
    char* argv[] = {a0, nullptr};
    mirda_main(1, argv);
  }
  state.SetLabel(templ.empty() ? "built-in machine" : templ);
  state.counters["cycles"] = double(g_game_cycles);
  state.counters["ticks"] = double(pc_ticks());
  state.counters["games"] = double(g_m.games);
  state.counters["dialog_keys"] = double(g_m.dialog_keys);
  state.counters["dialog_clicks"] = double(g_m.clicks);
  state.counters["game_keys"] = double(g_m.game_keys);
  state.counters["heap_peak_bytes"] = double(g_m.peak);
  state.counters["heap_loop_after_warmup"] = double(g_m.after_warm_up);
  state.counters["heap_loop_peak"] = double(g_m.peak_game);
  state.counters["heap_loop_at_end"] = double(g_m.at_end);
  state.counters["heap_loop_peak_half1"] = double(g_m.peak_h1);
  state.counters["heap_loop_peak_half2"] = double(g_m.peak_h2);
  state.counters["heap_growth"] = double(int64_t(g_m.peak_h2) - int64_t(g_m.peak_h1));
  state.counters["hret_loop_peak"] = double(g_m.hret_peak);
  state.counters["hret_loop_peak_half1"] = double(g_m.hret_h1);
  state.counters["hret_loop_peak_half2"] = double(g_m.hret_h2);
  state.counters["hret_other_peak"] = double(g_m.hret_foreign_peak);
  state.counters["hret_at_end"] = double(g_m.hret_end);
  state.counters["host_rss_peak_kb"] = double(rss_peak_kb());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Dauerlauf)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
