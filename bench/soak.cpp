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

constexpr uint32_t kFrei = 600000;        // free memory of the stand-in PC
constexpr uint32_t kAufwaermen = 20000;   // cycles before the measurement starts

bool verz_bauen(const std::string& dir) {
  pc_host_reset();
  pc_host_set_root(dir);
  return musterverz::schreiben(dir, prjaut, musterverz::GROSS);
}

// ---------------------------------------------------------------------------------------
// The random player.

uint64_t g_zufall = 0x9E3779B97F4A7C15ull;
uint32_t zufall(uint32_t n) {
  g_zufall ^= g_zufall << 13;
  g_zufall ^= g_zufall >> 7;
  g_zufall ^= g_zufall << 17;
  return uint32_t(g_zufall % n);
}

// Keys while no modal screen shows the pointer: the game loop, and the text input of the
// file dialog (which Enter ends).
const char* const kSpielTasten[] = {"1", "2", "5", "0", "Space", "Space", "Space", "<", "-",
                                    "a", "e", "h", "p", "?", "F1", "F2", "F3", "Enter"};
const char* const kDialogTasten[] = {
    "Enter", "Enter", "Esc", "Esc", "Tab", "Up", "Down", "Left", "Right", "PgUp", "PgDn",
    "Home", "End", "Backspace", "Delete", "Space", "b", "B", "d", "u", "o", "l", "L", "r",
    "R", "k", "g", "s", "S", "m", "M", "p", "j", "n", "a", "x", "7"};

uint32_t g_zyklen = 1000000;
int g_ende_schritt = 0;     // 0 playing; 1.. the end sequence
bool g_ende_frage = false;  // 'q' sent: the next modal screen is the end question
int g_knopf_los = 0;        // pump calls until the held button is released
uint32_t g_ende_warten = 0; // pump calls of the end sequence
uint32_t g_letzter_tick = 0, g_spiel_zyklen = 0;  // cycles of the game loop so far

struct Messung {
  uint32_t spitze = 0;          // far-heap bytes in use, peak
  uint32_t nach_aufwaermen = 0; // in the game loop after the warm-up
  uint32_t am_ende = 0;         // in the game loop at the last cycle
  uint32_t spitze_spiel = 0;    // peak in the game loop after the warm-up
  uint32_t spitze_h1 = 0;       // peak in the game loop in the first half after the warm-up
  uint32_t spitze_h2 = 0;       // ... in the second half
  int hret_spitze = 0;          // background saves held in the game loop, peak
  int hret_fremd_spitze = 0;    // ... held there by anything but a machine image
  int hret_h1 = 0, hret_h2 = 0; // peak held in the first and the second half
  int hret_ende = 0;
  uint64_t dialog_tasten = 0, spiel_tasten = 0, klicks = 0;
  uint32_t spiele = 0;
  bool aufgewaermt = false;
} g_m;

bool modal() {
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  return m.show_count >= 0;
}

void taste(const char* name) {
  uint8_t sc = 0, ch = 0;
  if (pc_host_key_by_name(name, &sc, &ch)) pc_host_push_key(sc, ch);
}

uint32_t in_gebrauch() { return kFrei - pc_farcoreleft(); }

void messen(bool im_spiel) {
  const uint32_t b = in_gebrauch();
  g_m.spitze = std::max(g_m.spitze, b);
  if (!im_spiel) return;
  int h = 0, fremd = 0;
  for (const T_H_RET& r : h_ret_dat) {
    if (r.handle == -1) continue;
    ++h;
    if (r.autnum < 0) ++fremd;
  }
  if (g_m.aufgewaermt) {
    g_m.spitze_spiel = std::max(g_m.spitze_spiel, b);
    const bool zweite = g_spiel_zyklen >= kAufwaermen + (g_zyklen - kAufwaermen) / 2;
    (zweite ? g_m.spitze_h2 : g_m.spitze_h1) = std::max(zweite ? g_m.spitze_h2 : g_m.spitze_h1, b);
    (zweite ? g_m.hret_h2 : g_m.hret_h1) = std::max(zweite ? g_m.hret_h2 : g_m.hret_h1, h);
    g_m.hret_spitze = std::max(g_m.hret_spitze, h);
    g_m.hret_fremd_spitze = std::max(g_m.hret_fremd_spitze, fremd);
    g_m.am_ende = b;
    g_m.hret_ende = h;
  } else if (g_spiel_zyklen >= kAufwaermen) {
    g_m.aufgewaermt = true;
    g_m.nach_aufwaermen = b;
  }
}

void pumpe(int64_t, bool) {
  const T_DYNAUT* dyn = autsa.autodyn[1];
  const T_DYNUSER* usr = autsa.autouser[1];
  const bool ist_modal = modal();
  const bool im_spiel = dyn && usr && !ist_modal;
  messen(im_spiel);
  if (g_knopf_los > 0 && --g_knopf_los == 0) {
    pc_host_mouse_button(0, false);
    pc_host_mouse_button(1, false);
  }
  if (pc_host_keys_waiting() > 0 || g_knopf_los > 0) return;

  if (g_ende_schritt > 0) {  // the end: "Ja", file dialog cancelled, "(N)ein"
    // A text input in the way (no pointer shown) is ended with Enter.
    if (++g_ende_warten % 200 == 0) taste("Enter");
    if (g_ende_schritt == 1 && im_spiel) {
      taste("q");
      g_ende_schritt = 2;
    } else if (g_ende_schritt == 2 && im_spiel && g_ende_warten > 2000) {
      g_ende_schritt = 1;  // the end key was not taken (disabled in this phase): again
      g_ende_warten = 0;
    } else if (g_ende_schritt >= 2 && g_ende_schritt <= 4 && ist_modal) {
      taste(g_ende_schritt == 2 ? "Enter" : g_ende_schritt == 3 ? "a" : "n");
      ++g_ende_schritt;
      g_ende_warten = 0;
    }
    return;
  }
  if (im_spiel && pc_ticks() != g_letzter_tick) {
    g_letzter_tick = pc_ticks();
    ++g_spiel_zyklen;
    if (std::getenv("MIRDA_SOAK_LOG") && g_spiel_zyklen % 10000 == 0)
      std::fprintf(stderr, "cycle %u tick %u phase %d games %u heap %u\n", g_spiel_zyklen,
                   pc_ticks(), int(dyn->phase), usr->spiel_anz, in_gebrauch());
  }
  if (im_spiel && g_spiel_zyklen >= g_zyklen) {
    g_m.spiele = usr->spiel_anz;
    g_ende_schritt = 1;
    return;
  }
  if (ist_modal) {
    if (g_ende_frage) {
      taste("n");
      g_ende_frage = false;
      return;
    }
    if (zufall(6) == 0) {
      pc_host_mouse_move(int(zufall(640)), int(zufall(480)));
      pc_host_mouse_button(zufall(4) == 0 ? 1 : 0, true);
      g_knopf_los = 2;
      ++g_m.klicks;
    } else {
      taste(kDialogTasten[zufall(sizeof kDialogTasten / sizeof kDialogTasten[0])]);
      ++g_m.dialog_tasten;
    }
    return;
  }
  if (im_spiel && zufall(60) == 0) {
    const char* t = kSpielTasten[zufall(sizeof kSpielTasten / sizeof kSpielTasten[0])];
    if (std::strcmp(t, "q") == 0) g_ende_frage = true;
    taste(t);
    ++g_m.spiel_tasten;
  }
}

// The game directory played (a copy of it): MIRDA_SOAK_VERZ, else the default game
// directory of the build beside this program (<build>/game), else one made here.
std::string vorlage_verz() {
  if (const char* v = std::getenv("MIRDA_SOAK_VERZ")) return v;
  std::error_code fehler;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", fehler);
  if (!fehler) {
    const auto game = exe.parent_path() / "game";
    if (std::filesystem::exists(game / "MIRDA" / "MIRDA.PDA", fehler)) return game.string();
  }
  return std::string();
}

long rss_spitze_kb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

void BM_Dauerlauf(benchmark::State& state) {
  if (const char* z = std::getenv("MIRDA_SOAK_ZYKLEN")) g_zyklen = uint32_t(std::strtoul(z, nullptr, 10));
  char muster[] = "/tmp/mirda-soak-XXXXXX";
  const char* d = ::mkdtemp(muster);
  const std::string vorlage = vorlage_verz();
  bool ok = d != nullptr;
  if (ok && !vorlage.empty()) {
    std::error_code fehler;
    std::filesystem::copy(vorlage, d, std::filesystem::copy_options::recursive, fehler);
    ok = !fehler;
  } else if (ok) {
    ok = verz_bauen(d);
  }
  if (!ok) {
    state.SkipWithError("cannot set up the game directory");
    return;
  }
  const std::string dir = d;
  for (auto _ : state) {
    pc_host_reset();
    pc_host_set_root(dir);
    pc_host_set_free_memory(kFrei);
    pc_host_set_pump(pumpe);
    pc_host_set_drawing(false);
    g_m = Messung{};
    g_ende_schritt = 0;
    g_ende_warten = 0;
    g_letzter_tick = 0;
    g_spiel_zyklen = 0;
    char a0[] = "mirda";
    char* argv[] = {a0, nullptr};
    mirda_main(1, argv);
  }
  state.SetLabel(vorlage.empty() ? "built-in machine" : vorlage);
  state.counters["cycles"] = double(g_spiel_zyklen);
  state.counters["ticks"] = double(pc_ticks());
  state.counters["games"] = double(g_m.spiele);
  state.counters["dialog_keys"] = double(g_m.dialog_tasten);
  state.counters["dialog_clicks"] = double(g_m.klicks);
  state.counters["game_keys"] = double(g_m.spiel_tasten);
  state.counters["heap_peak_bytes"] = double(g_m.spitze);
  state.counters["heap_loop_after_warmup"] = double(g_m.nach_aufwaermen);
  state.counters["heap_loop_peak"] = double(g_m.spitze_spiel);
  state.counters["heap_loop_at_end"] = double(g_m.am_ende);
  state.counters["heap_loop_peak_half1"] = double(g_m.spitze_h1);
  state.counters["heap_loop_peak_half2"] = double(g_m.spitze_h2);
  state.counters["heap_growth"] = double(int64_t(g_m.spitze_h2) - int64_t(g_m.spitze_h1));
  state.counters["hret_loop_peak"] = double(g_m.hret_spitze);
  state.counters["hret_loop_peak_half1"] = double(g_m.hret_h1);
  state.counters["hret_loop_peak_half2"] = double(g_m.hret_h2);
  state.counters["hret_other_peak"] = double(g_m.hret_fremd_spitze);
  state.counters["hret_at_end"] = double(g_m.hret_ende);
  state.counters["host_rss_peak_kb"] = double(rss_spitze_kb());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Dauerlauf)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
