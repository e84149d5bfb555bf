// SPDX-License-Identifier: GPL-3.0-or-later
// The game: machine 1 from a project record (the first 30,507 bytes of the input, its
// checksum set; a shorter input plays the built-in project), played with the rest of
// the input as keys and clicks for a bounded number of passes and clock ticks.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/globals.h"
#include "fuzz_env.h"
#include "projekt_mutator.h"

namespace {

void spiel(void*) {
  if (fz::maschine(1, false)) fz::spielen(1, 3000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  constexpr size_t kLen = sizeof(T_PRJAUT);
  fz::verz();
  std::vector<uint8_t> satz(kLen);
  const uint8_t* ein = d;
  size_t ein_n = n;
  if (n >= kLen) {
    std::memcpy(satz.data(), d, kLen);
    ein = d + kLen;
    ein_n = n - kLen;
  } else {
    std::memcpy(satz.data(), &prjaut, kLen);
  }
  fz::pruefsumme_setzen(satz.data(), kLen);
  fz::neustart(ein, ein_n, 3000);
  fz::datei("MIRDA/MIRDA.PDA", satz.data(), satz.size());
  fz::loesch("MIRDA/MIRDA.SHD");
  fz::loesch("MIRDA/SPIELDAT/DEMO.USD");
  fz::lauf(spiel, nullptr);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* d, size_t n, size_t max, unsigned int seed) {
  return fz::projekt_mutieren(d, n, max, seed, true);
}
