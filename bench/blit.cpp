// SPDX-License-Identifier: GPL-3.0-or-later
// Blitter speed: a full-screen four-plane image copied in mode 0 (both data orders), a
// 100 x 100 pixel image OR-ed on in mode 2, taking the full screen into an image, and the
// reel strip (12 columns by 120 lines, four planes), which makes nearly all the bytes
// drawn in a game: by the blitter, and line by line through the block call as a
// reference for the cost of the calls per line.
#include <benchmark/benchmark.h>

#include "display/bild.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "base/fehler.h"

namespace {

void prepare() {
  s_fehl_empfaenger([](int, const char*) {});  // nothing is reported on the way
  pc_host_reset();
  pc_host_set_free_memory(4000000);
  setgraphik(1);
}

T_BILD* filled(unsigned kop, unsigned maske, int b, int h) {
  T_BILD* bz = bild_neu(kop, maske, 0, 0, b, h);
  uint32_t z = 1;
  for (int p = 0; p < 4; ++p) {
    uint8_t* d = bild_pl_zeig(bz, p);
    if (d == nullptr) continue;
    const size_t n = bz->sp_mode == 0 ? size_t(b) * size_t(h) * bz->pl_anz : size_t(b) * size_t(h);
    for (size_t i = 0; i < n; ++i) {
      z = z * 1664525u + 1013904223u;
      d[i] = uint8_t(z >> 24);
    }
  }
  return bz;
}

void BM_VollbildKopie(benchmark::State& st) {
  prepare();
  T_BILD* bz = filled(unsigned(st.range(0)), 15, 80, 480);
  for (auto _ : st) benchmark::DoNotOptimize(s_bild_schreib(bz, 0, 0, 0));
  st.SetBytesProcessed(int64_t(st.iterations()) * 4 * 80 * 480);
  s_bild_loesch(bz);
}
BENCHMARK(BM_VollbildKopie)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Oder100x100(benchmark::State& st) {
  prepare();
  // 100 x 100 pixels: 13 columns (the last one partly used), 100 lines, four planes.
  T_BILD* bz = filled(0, 15, 13, 100);
  bz->x = 20;
  bz->y = 100;
  for (auto _ : st) benchmark::DoNotOptimize(s_bild_schreib(bz, 0, 0, 2));
  s_bild_loesch(bz);
}
BENCHMARK(BM_Oder100x100)->Unit(benchmark::kMicrosecond);

void BM_VollbildLesen(benchmark::State& st) {
  prepare();
  for (auto _ : st) {
    T_BILD* bz = s_bild_les(0, 15, 0, 0, 639, 479);
    benchmark::DoNotOptimize(bz);
    s_bild_loesch(bz);
  }
}
BENCHMARK(BM_VollbildLesen)->Unit(benchmark::kMicrosecond);

void BM_Walzenstreifen(benchmark::State& st) {
  prepare();
  T_BILD* bz = filled(unsigned(st.range(0)), 15, 12, 120);
  bz->x = 30;
  bz->y = 100;
  for (auto _ : st) benchmark::DoNotOptimize(s_bild_schreib(bz, 0, 0, 0));
  st.SetBytesProcessed(int64_t(st.iterations()) * 4 * 12 * 120);
  st.SetLabel(st.range(0) == 0 ? "lines interleaved" : "plane after plane");
  s_bild_loesch(bz);
}
BENCHMARK(BM_Walzenstreifen)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

void BM_WalzenstreifenZeilenweise(benchmark::State& st) {
  prepare();
  T_BILD* bz = filled(1, 15, 12, 120);
  for (auto _ : st) {
    for (int p = 0; p < 4; ++p) {
      vga_map_mask(uint8_t(1u << p));
      const uint8_t* q = bild_pl_zeig(bz, 0) + 12 * 120 * p;  // one block, plane after plane
      for (int l = 0; l < 120; ++l)
        pc_vram_write_block(uint16_t((100 + l) * 80 + 30), q + 12 * l, 12);
    }
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * 4 * 12 * 120);
  s_bild_loesch(bz);
}
BENCHMARK(BM_WalzenstreifenZeilenweise)->Unit(benchmark::kNanosecond);

}  // namespace
