// SPDX-License-Identifier: GPL-3.0-or-later
// The game mechanics alone, on the built-in machine: a whole reel run, a whole payout
// light sequence, a risk game gambled by the machine, and a counter counting a win.
// Every image slot is locked, so only the mechanics and the cycle copy list are
// measured; each cycle ends by emptying the list as the end of a game-loop pass does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "mechanics/m_vm.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

constexpr int A = 1;

T_PRJAUT* g_prj;
T_DYNAUT* g_dyn;
T_DYNUSER* g_usr;

// The game directory of the run (the log would go there), removed at the end.
std::filesystem::path g_root;
void root_weg() {
  std::error_code ec;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
}

void aufbauen() {
  static bool bereit = false;
  if (bereit) return;
  bereit = true;
  char muster[] = "/tmp/mirda-bench-mech-XXXXXX";
  const char* d = ::mkdtemp(muster);
  std::filesystem::path root = d ? d : std::filesystem::temp_directory_path();
  if (d) {
    g_root = root;
    std::atexit(root_weg);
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

void pass_ende() { zykopl.bi_akt = 0; }

// One reel run from the start call to the call that returns 0.
void BM_WalzLauf(benchmark::State& state) {
  aufbauen();
  int64_t zyklen = 0;
  for (auto _ : state) {
    int c = 0;
    int r;
    do {
      g_dyn->phasen_zyk = uint16_t(c++);
      g_dyn->ereig = -1;
      r = walz_lauf(A);
      pass_ende();
    } while (r == 1);
    zyklen += c;
  }
  state.counters["cycles/s"] = benchmark::Counter(double(zyklen), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalzLauf);

// A payout of block 0 drawn and played to the end of its sequence.
void BM_Ausspielung(benchmark::State& state) {
  aufbauen();
  int64_t zyklen = 0;
  for (auto _ : state) {
    aussp_set(A, 0, -1);
    int c = 0;
    g_dyn->ereig = -1;
    while (paus_spiel(A) == 1) {
      pass_ende();
      ++c;
    }
    pass_ende();
    zyklen += c + 1;
  }
  state.counters["cycles/s"] = benchmark::Counter(double(zyklen), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Ausspielung);

// A risk game on ladder 0 from step 1, gambled by the machine until it ends.
void BM_Risiko(benchmark::State& state) {
  aufbauen();
  g_usr->risiko_auto = 1;
  g_usr->risiko_links = 100;
  g_usr->sondersp_akt = 0;
  int64_t zyklen = 0;
  for (auto _ : state) {
    g_dyn->risiko_phase = 1;
    g_dyn->risiko_art = 0;
    g_dyn->risiko_start = 1;
    g_dyn->ereig = -1;
    int c = 0;
    while (risiko_bearb(A) != 4 && c < 100000) {
      zaehl_bearb(A);
      pass_ende();
      ++c;
    }
    pass_ende();
    g_usr->sondersp_akt = 0;
    g_usr->sondersp_art = 0;
    zyklen += c + 1;
  }
  state.counters["cycles/s"] = benchmark::Counter(double(zyklen), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Risiko);

// The credit counter counting a win of 300 units onto the credit.
void BM_Zaehler(benchmark::State& state) {
  aufbauen();
  int64_t zyklen = 0;
  for (auto _ : state) {
    g_usr->muenzsp_akt = 0;
    zaehl_set(A, 1, 0, 0);
    zaehl_bearb(A);
    pass_ende();
    zaehl_set(A, 1, 2, 300);
    int c = 0;
    while (g_dyn->zahl_phase[1] != 0) {
      zaehl_bearb(A);
      pass_ende();
      ++c;
    }
    zyklen += c;
  }
  state.counters["cycles/s"] = benchmark::Counter(double(zyklen), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Zaehler);

}  // namespace
