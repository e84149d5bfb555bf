// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing primitive speed: the filled rectangle of a message box body (400 x 150 pixels
// from an unaligned column), its two-pixel frame, a line of 70 manual characters, a line
// of 40 text characters at an unaligned pixel column, and the 8 x 16 pixels a text cursor
// saves and puts back one by one.
#include <benchmark/benchmark.h>

#include "data/globals.h"
#include "display/bild.h"
#include "display/font.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "ui/anleit.h"
#include "base/fehler.h"

namespace {

void prepare() {
  s_fehl_empfaenger([](int, const char*) {});  // nothing is reported on the way
  pc_host_reset();
  pc_host_set_free_memory(4000000);
  setgraphik(1);
  txt_anz = 1;
  if (font_z == nullptr) {
    // A font image as the game's: 16 characters a line, 16 lines of them.
    font_z = bild_neu(0, 1, 0, 0, 16, 256);
    uint8_t* d = bild_pl_zeig(font_z, 0);
    for (int i = 0; i < 16 * 256; ++i) d[i] = uint8_t(i * 73 + 5);
  }
}

void BM_RechteckGefuellt(benchmark::State& st) {
  prepare();
  unsigned char f = 0;
  for (auto _ : st) s_rechteck(117, 163, 516, 312, f++ & 15, 0);
  st.SetItemsProcessed(int64_t(st.iterations()) * 400 * 150);  // pixels
}
BENCHMARK(BM_RechteckGefuellt)->Unit(benchmark::kMicrosecond);

void BM_RechteckRahmen(benchmark::State& st) {
  prepare();
  unsigned char f = 0;
  for (auto _ : st) s_rechteck(117, 163, 516, 312, f++ & 15, 2);
}
BENCHMARK(BM_RechteckRahmen)->Unit(benchmark::kMicrosecond);

void BM_AnleitZeile(benchmark::State& st) {
  prepare();
  const char* text = "Die Risikoleiter steigt mit jedem Gewinn, solange die Taste gedrueckt";
  for (auto _ : st) benchmark::DoNotOptimize(zeil_len_aus(1, 0, 5, 200, 0x0E, 1, text, 70));
}
BENCHMARK(BM_AnleitZeile)->Unit(benchmark::kMicrosecond);

void BM_TextZeile(benchmark::State& st) {
  prepare();
  for (auto _ : st) GrafPrintf(13, 240, 15, 1, "Guthaben: %6d  Gewinn: %6d", 12345, 678);
}
BENCHMARK(BM_TextZeile)->Unit(benchmark::kMicrosecond);

void BM_ZelleEinzeln(benchmark::State& st) {
  prepare();
  unsigned char pix[16][8];
  for (auto _ : st) {
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 8; ++i) pix[j][i] = getpix(203 + i, 99 + j);
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 8; ++i) setpix(203 + i, 99 + j, uint8_t(pix[j][i] ^ 5));
  }
}
BENCHMARK(BM_ZelleEinzeln)->Unit(benchmark::kMicrosecond);

}  // namespace
