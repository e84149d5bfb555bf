// SPDX-License-Identifier: GPL-3.0-or-later
// Showing every image of a machine once, and playing out a full cycle copy list.
//
// The machine has the image list of the built-in project (its slots, storage modes and
// shared pictures) with pictures made here: full-screen four-plane base pictures in the
// slots of storage mode 3 (189, 190), one-plane 2-column by 16-line lamps in slots 1-40,
// four-plane 6-column by 40-line pictures in the others. Slots of the
// on-demand modes read their file at every showing, as in play; background-saving slots
// are taken off again right after their showing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/bilali.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/autbild.h"
#include "display/bild.h"
#include "display/zykl.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

std::filesystem::path g_root;
bool g_ready = false;

T_BIAUT* picture_set_new() {
  auto* sa = static_cast<T_BIAUT*>(pc_farcalloc(1, sizeof(T_BIAUT)));
  sa->max = BILD_MAX;
  for (T_BISA& s : sa->bildsatz) {
    s.bsp = -1;
    s.anz_sperr = 6;
  }
  return sa;
}

void picture_file(const char* name, unsigned pl_m, int x, int y, int b, int h, int seed) {
  T_BILD* bz = bild_neu(0, pl_m, x, y, b, h);
  if (!bz) return;
  const size_t plane = size_t(b) * h;
  for (int p = 0; p < 4; ++p) {
    // sp_mode 0: one block of all planes; sp_mode 1: a block per plane.
    uint8_t* d = bild_pl_zeig(bz, bz->sp_mode == 1 ? p : 0);
    if (!d || (bz->sp_mode == 0 && p > 0)) continue;
    const size_t n = bz->sp_mode == 1 ? plane : plane * bz->pl_anz;
    for (size_t i = 0; i < n; ++i) d[i] = uint8_t(i * 37 + seed * 11 + p);
  }
  s_bild_speich(bz, name, 1);
  s_bild_loesch(bz);
}

// The game directory and both machines, once per program.
void build_up() {
  if (g_ready) return;
  g_ready = true;
  g_root = std::filesystem::temp_directory_path() /
           ("mirda_bench_bilder_" + std::to_string(::getpid()));
  std::filesystem::create_directories(g_root / "MIRDA" / "BILDER");
  std::filesystem::create_directories(g_root / "RAVEDE" / "BILDER");
  pc_host_reset();
  pc_host_set_root(g_root.string());
  pc_host_set_free_memory(4000000);
  setgraphik(1);
  std::strcpy(fehl_dat, "FEHLER.TXT");
  for (int a = 0; a < 2; ++a) {
    auto* prj = static_cast<T_PRJAUT*>(pc_farmalloc(sizeof(T_PRJAUT)));
    std::memcpy(prj, &prjaut, sizeof(T_PRJAUT));
    if (a == 0) std::strcpy(prj->bild_pfad, "RAVEDE\\BILDER\\");
    autsa.autoprj[a] = prj;
    autsa.autosatz[a] = picture_set_new();
  }
  for (int i = 0; i < H_RET_MAX; ++i)
    std::snprintf(autsa.autosatz[0]->bildsatz[i].name, BILD_NAM_LEN, "HRET%d", i);
  autsa.akt = autsa.angez = autsa.bearb = 1;
  autsa.projek = 0;

  // Pictures for every own file of the list.
  const T_PRJAUT* prj = autsa.autoprj[1];
  for (int a = 0; a < BILD_MAX; ++a) {
    const T_BILALI& e = prj->bilali[a];
    if (e.num == -2) break;
    if (e.num < 0 || e.verw != -1 || e.name[0] == 0) continue;
    char name[BILD_NAM_LEN];
    std::memcpy(name, e.name, BILD_NAM_LEN);
    name[BILD_NAM_LEN - 1] = 0;
    if (std::filesystem::exists(g_root / "MIRDA" / "BILDER" / (std::string(name) + ".SHB")))
      continue;
    if (e.bsp == 3)
      picture_file(name, 15, 0, 0, 80, 480, a);
    else if (a <= 40)
      picture_file(name, 1, (a * 2) % 78, (a / 39) * 16, 2, 16, a);
    else
      picture_file(name, 15, (a * 6) % 74, (a / 12) * 40 % 440, 6, 40, a);
  }
  init_bilali(1);
}

void tear_down() {
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

void BM_AlleBilderZeigen(benchmark::State& state) {
  build_up();
  T_BIAUT* sa = autsa.autosatz[1];
  int64_t pictures = 0;
  for (auto _ : state) {
    for (int n = 0; n < BILD_MAX; ++n) {
      const T_BISA& s = sa->bildsatz[n];
      if (s.bsp < 0) continue;
      aut_bild_anz(1, n, 0, 0, ABA_EIN);
      // A background-saving slot gives its save back at once (ten saves at the most).
      if (s.bsp >= 10) aut_bild_anz(1, n, 0, 0, ABA_AUS);
      ++pictures;
    }
  }
  state.SetItemsProcessed(pictures);
  state.counters["bilder"] = double(pictures) / double(state.iterations());
}
BENCHMARK(BM_AlleBilderZeigen)->Unit(benchmark::kMillisecond);

// The kept slots only (what reels, counters and lamps redraw every cycle).
void BM_BehalteneBilderZeigen(benchmark::State& state) {
  build_up();
  T_BIAUT* sa = autsa.autosatz[1];
  int64_t pictures = 0;
  for (auto _ : state) {
    for (int n = 1; n < BILD_MAX; ++n) {
      const T_BISA& s = sa->bildsatz[n];
      if ((s.bsp == 1 || s.bsp == 2) && s.bilddaten) {
        aut_bild_anz(1, n, 0, 0, ABA_EIN);
        ++pictures;
      }
    }
  }
  state.SetItemsProcessed(pictures);
}
BENCHMARK(BM_BehalteneBilderZeigen)->Unit(benchmark::kMicrosecond);

// One pass of the cycle copy list with 50 one-shot entries of kept images and 30 blink
// entries of lamps.
void BM_ZyklBearbVoll(benchmark::State& state) {
  build_up();
  T_BIAUT* sa = autsa.autosatz[1];
  int kept[BILD_MAX];
  int count = 0;
  for (int n = 1; n < BILD_MAX; ++n)
    if ((sa->bildsatz[n].bsp == 1 || sa->bildsatz[n].bsp == 2) && sa->bildsatz[n].bilddaten)
      kept[count++] = n;
  if (count == 0) {
    state.SkipWithError("no kept images");
    return;
  }
  zykopl.blk_akt = 0;
  for (int i = 0; i < ZYKOPL_BLK_MAX; ++i) zykl_eintr(1, 1 + i, 0, 0, 2, 1 + i % 3);
  for (auto _ : state) {
    for (int i = 0; i < ZYKOPL_BI_MAX; ++i) zykl_eintr(1, kept[i % count], 0, 0, ABA_EIN, 0);
    zykl_bearb(1);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (ZYKOPL_BI_MAX + ZYKOPL_BLK_MAX));
}
BENCHMARK(BM_ZyklBearbVoll)->Unit(benchmark::kMicrosecond);

struct Cleanup {
  ~Cleanup() { tear_down(); }
} g_cleanup;

}  // namespace
