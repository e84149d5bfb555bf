// The whole program played headless in virtual time: automatic start, automatic coins and
// automatic gamble on, every picture drawn into video memory as in play. Reports the
// cycles (passes of the game loop) and the games per second of host time.
//
// The game directory is made here: the built-in project as hall and machine, the system
// font, and pictures for every image of the list: full-screen four-plane base pictures
// (189, 190), reel symbols and spinning images of 8 columns by 64 lines, lamps and the
// rest of 2 columns by 16 lines.
//
// Each benchmark is one whole run of the program, so it makes a single iteration; the
// time counted is the play from the first game to the end question, without start-up,
// start-up show and end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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
#include "platform/pc_host.h"

namespace {

constexpr uint32_t kSpiele = 400;  // games played in the measured part

void bild_datei(const char* pfad, int x, int y, int b, int h, int saat) {
  T_BILD* bz = bild_neu(0, 0xF, x, y, b, h);
  if (!bz) return;
  const size_t ebene = size_t(b) * h;
  for (int p = 0; p < 4; ++p) {
    uint8_t* d = bild_pl_zeig(bz, bz->sp_mode == 1 ? p : 0);
    if (!d || (bz->sp_mode == 0 && p > 0)) continue;
    const size_t n = bz->sp_mode == 1 ? ebene : ebene * 4;
    for (size_t i = 0; i < n; ++i) d[i] = uint8_t(i * 37 + saat * 11 + p);
  }
  s_bild_speich(bz, pfad, -1);
  s_bild_loesch(bz);
}

bool verz_bauen(const std::string& dir) {
  for (const char* sub : {"/RAVEDE", "/MIRDA", "/MIRDA/BILDER", "/MIRDA/SPIELDAT", "/ANLEIT.SAV"})
    ::mkdir((dir + sub).c_str(), 0755);
  pc_host_reset();
  pc_host_set_root(dir);
  ini_inidp();
  autsa.autoprj[0] = &prjaut;
  autsa.autoprj[1] = &prjaut;
  T_BILD* font = bild_neu(0, 1, 0, 0, 32, 128);
  if (!font) return false;
  for (int i = 0; i < 32 * 128; ++i) bild_pl_zeig(font, 0)[i] = uint8_t(i * 37);
  bool ok = s_bild_speich(font, "RAVEDE\\FONT.SHB", -1) == 0;
  s_bild_loesch(font);
  ok = ok && s_pconf_speich() == 0 && s_autoprj_speich(0) == 0 && s_autoprj_speich(1) == 0;
  for (int k = 0; ok && k < BILD_MAX; ++k) {
    const T_BILALI& e = prjaut.bilali[k];
    if (e.num != k || e.name[0] == 0) continue;
    char pfad[PFAD_LEN];
    std::snprintf(pfad, sizeof pfad, "%s%.8s%s", prjaut.bild_pfad, e.name, prjaut.bild_ext);
    if (k == 189 || k == 190)
      bild_datei(pfad, 0, 0, 80, 480, k);
    else if (k >= 101 && k < 189)
      bild_datei(pfad, 20 + (k % 3) * 10, 200, 8, 64, k);
    else
      bild_datei(pfad, (k * 2) % 78, (k / 39) * 40, 2, 16, k);
  }
  autsa.autoprj[0] = nullptr;
  autsa.autoprj[1] = nullptr;
  return ok;
}

// The player: answers the start-up's dialogs, measures from the first game to the
// kSpiele-th, then ends through the end question without saving.
int g_schritt = 0;
std::chrono::steady_clock::time_point g_t0, g_t1;
uint32_t g_ticks0 = 0, g_ticks1 = 0, g_spiele0 = 0, g_spiele1 = 0;

bool modal() {
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  return m.show_count >= 0;
}

void taste(const char* name) {
  uint8_t sc = 0, ch = 0;
  if (pc_host_key_by_name(name, &sc, &ch)) pc_host_push_key(sc, ch);
}

void pumpe(int64_t, bool) {
  if (pc_host_keys_waiting() > 0) return;
  const T_DYNAUT* dyn = autsa.autodyn[1];
  const T_DYNUSER* usr = autsa.autouser[1];
  const bool spiel = dyn && usr && !modal();
  switch (g_schritt) {
    case 0:  // program information
    case 1:  // game file: cancelled, the built-in record with automatic coins plays
      if (modal()) {
        taste(g_schritt == 0 ? "Enter" : "a");
        ++g_schritt;
      }
      break;
    case 2:
      if (spiel && dyn->phase == PHASE_START) {
        g_t0 = std::chrono::steady_clock::now();
        g_ticks0 = pc_ticks();
        g_spiele0 = usr->spiel_anz;
        ++g_schritt;
      }
      break;
    case 3:
      if (spiel && dyn->phase == PHASE_START && usr->spiel_anz - g_spiele0 >= kSpiele) {
        g_t1 = std::chrono::steady_clock::now();
        g_ticks1 = pc_ticks();
        g_spiele1 = usr->spiel_anz;
        taste("q");
        ++g_schritt;
      }
      break;
    case 4:  // "Ja"
    case 5:  // file dialog cancelled
    case 6:  // "(N)ein": end without saving
      if (modal()) {
        taste(g_schritt == 4 ? "Enter" : g_schritt == 5 ? "a" : "n");
        ++g_schritt;
      }
      break;
    default:
      break;
  }
}

// state.range(0): 1 = drawing on (the measure asked for), 0 = video memory writes dropped,
// for comparison: what the game logic costs without the blitter.
void BM_SpielKopflos(benchmark::State& state) {
  char muster[] = "/tmp/mirda-bench-XXXXXX";
  const char* d = ::mkdtemp(muster);
  if (!d || !verz_bauen(d)) {
    state.SkipWithError("cannot build the game directory");
    return;
  }
  const std::string dir = d;
  for (auto _ : state) {
    pc_host_reset();
    pc_host_set_root(dir);
    pc_host_set_pump(pumpe);
    pc_host_set_drawing(state.range(0) != 0);
    g_schritt = 0;
    autouser.auto_geldeinw = 1;  // the built-in record the run plays on
    char a0[] = "mirda";
    char* argv[] = {a0, nullptr};
    mirda_main(1, argv);
    const double s = std::chrono::duration<double>(g_t1 - g_t0).count();
    state.SetIterationTime(s > 0 ? s : 1e-9);
    state.counters["cycles_per_s"] =
        benchmark::Counter(double(g_ticks1 - g_ticks0), benchmark::Counter::kIsRate);
    state.counters["games_per_s"] =
        benchmark::Counter(double(g_spiele1 - g_spiele0), benchmark::Counter::kIsRate);
    state.counters["cycles_per_game"] =
        double(g_ticks1 - g_ticks0) / double(g_spiele1 > g_spiele0 ? g_spiele1 - g_spiele0 : 1);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SpielKopflos)
    ->ArgName("drawing")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
