// SPDX-License-Identifier: GPL-3.0-or-later
// The online manual's text area, redrawn as on every event of the manual dialog (33 lines
// of 69 characters, two passes each), the printing of a range into a print file, and the
// random draws every game takes many of.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/globals.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "base/zufall.h"
#include "mechanics/m_vm.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "ui/anleit.h"

namespace {

std::filesystem::path g_root;

// A manual of n lines of 69 characters, every tenth one a statistics line.
std::string manual_file(int n) {
  // The line table counts as part of the header: kopflen covers the fixed part plus 4 bytes per
  // line, so the line texts begin exactly kopflen bytes into the file. For 600 lines that is
  // ANL_ZEIL_OFFSET + 2400.
  ANLEIT_KOPF k{};
  k.kopflen = ANL_ZEIL_OFFSET + 4 * uint32_t(n);
  // Index of the last line, not the count: the print loop below runs up to and including it.
  k.zeil_anz = n - 1;
  k.zeil_len = 69;
  k.mark_anf = k.mark_end = ANL_KEIN_MARK;
  k.dru_mark_anf[1] = 0;
  k.dru_mark_end[1] = n - 1;
  std::string tab, text;
  for (int i = 0; i < n; ++i) {
    const uint32_t off = uint32_t(text.size());
    tab.append(reinterpret_cast<const char*>(&off), 4);
    std::string t = i % 10 == 0 ? "$Gespielte Spiele $01,00,00,00" : std::string(69, char('A' + i % 26));
    ANLEIT_ZEIL z{uint16_t(i % 7 == 0 ? 2 : 0), 0xFFFF, uint16_t(t.size())};
    text.append(reinterpret_cast<const char*>(&z), sizeof z);
    text += t;
    text += '\0';
  }
  // The table is found at ANL_ZEIL_OFFSET by its readers, so that constant must equal
  // sizeof(ANLEIT_KOPF) for this layout to hold.
  return std::string(reinterpret_cast<const char*>(&k), sizeof k) + tab + text;
}

// Runs once per process, since the benchmarks share the globals set here and the library may call
// each benchmark function several times.
void build_up() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  g_root = std::filesystem::temp_directory_path() / ("mirda_bench_anl_" + std::to_string(::getpid()));
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  });
  std::filesystem::create_directories(g_root / "MIRDA");
  std::filesystem::create_directories(g_root / "ANLEIT.SAV");
  std::filesystem::create_directories(g_root / "RAVEDE");
  {
    std::ofstream f(g_root / "MIRDA" / "MIRDA.ANL", std::ios::binary);
    const std::string d = manual_file(600);
    f.write(d.data(), std::streamsize(d.size()));
  }
  pc_host_reset();
  pc_host_set_root(g_root.string());
  std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
  setgraphik(1);
  font_z = bild_neu(0, 0x01, 0, 0, 16, 256);
  uint8_t* f = bild_pl_zeig(font_z, 0);
  for (int i = 0; i < 16 * 256; ++i) f[i] = uint8_t(i * 37);
  // These point at the global records themselves, so a write to dynaut is seen through
  // autsa.autodyn[1] too.
  autsa.autoprj[1] = &prjaut;
  autsa.autodyn[1] = &dynaut;
  autsa.autouser[1] = &autouser;
}

void BM_AnleitZeigen(benchmark::State& state) {
  build_up();
  // An untimed first showing, which has to leave anleit_kopf_rt[1] set, as the loop dereferences
  // it. The area is 69 characters of 8 pixels by 33 lines of 16.
  anleit_ausg(1, 0, 40 + 16, 74 + 40, 40 + 16 + 8 * 69, 74 + 40 + 16 * 33);
  int32_t oben = 0;
  for (auto _ : state) {
    anleit_kopf_rt[1]->zeil_angez = oben;
    // Scrolls one line per redraw. The top line stays at 499 or less, so 33 lines always fit
    // within the 600.
    oben = (oben + 1) % 500;
    benchmark::DoNotOptimize(anleit_ausg(1, 0, 40 + 16, 74 + 40, 40 + 16 + 8 * 69, 74 + 40 + 16 * 33));
  }
  state.SetItemsProcessed(state.iterations() * 33);
  state.SetLabel("lines");
}
BENCHMARK(BM_AnleitZeigen);

void BM_AnleitDruckDatei(benchmark::State& state) {
  build_up();
  anleit_ausg(1, 0, 40 + 16, 74 + 40, 40 + 16 + 8 * 69, 74 + 40 + 16 * 33);
  dynaut.anleit_dru_def = 1;
  int lines = 0;
  for (auto _ : state) {
    // Opening with "wb" empties the file, so it does not grow over the iterations; opening and
    // closing are part of the measured time.
    anleit_fp_rt = pc_fopen("ANLEIT.SAV\\BENCH.TXT", "wb");
    ANLEIT_KOPF* k = anleit_kopf_rt[1];
    for (int32_t n = 0; n <= k->zeil_anz; ++n) {
      const auto* block = reinterpret_cast<const uint8_t*>(k);
      uint32_t off;
      std::memcpy(&off, block + ANL_ZEIL_OFFSET + 4 * n, 4);
      zeil_len_aus(1, 2, 0, 0, 0, 0,
                   reinterpret_cast<const char*>(block + k->kopflen + off + sizeof(ANLEIT_ZEIL)),
                   k->zeil_len_akt);
      ++lines;
    }
    pc_fclose(anleit_fp_rt);
    anleit_fp_rt = nullptr;
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_AnleitDruckDatei);

void BM_ZufallWert(benchmark::State& state) {
  uint32_t sum = 0;
  for (auto _ : state) sum += zufall_wert(0, 999);
  // Using the sum keeps the compiler from dropping the draws.
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ZufallWert);

void BM_ZufGewErm(benchmark::State& state) {
  build_up();
  int sum = 0;
  for (auto _ : state) sum += zuf_gew_erm(1, 0);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ZufGewErm);

}  // namespace
