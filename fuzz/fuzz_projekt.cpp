// SPDX-License-Identifier: GPL-3.0-or-later
// Project files: machine 1 set up from any bytes as its project file (a record of the
// right length gets its checksum set, so that its contents are read): image list,
// colour table, images, dynamic data.
#include <cstdint>
#include <vector>

#include "fuzz_env.h"
#include "projekt_mutator.h"

namespace {

void projekt(void*) { fz::maschine(1, false); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  std::vector<uint8_t> satz(d, d + n);
  if (n == 30507) fz::pruefsumme_setzen(satz.data(), n);
  fz::neustart(nullptr, 0);
  fz::datei("MIRDA/MIRDA.PDA", satz.data(), satz.size());
  fz::lauf(projekt, nullptr);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* d, size_t n, size_t max, unsigned int seed) {
  return fz::projekt_mutieren(d, n, max, seed, false);
}
