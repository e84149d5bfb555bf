// SPDX-License-Identifier: GPL-3.0-or-later
// Dynamic data files: the built-in machine with any bytes as its dynamic data, then a
// few hundred passes of the game from that state.
#include <cstdint>

#include "fuzz_env.h"

namespace {

void dyn(void*) {
  if (fz::maschine(1, true)) fz::spielen(1, 400);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  fz::neustart(nullptr, 0, 1500);
  fz::datei("MIRDA/MIRDA.SHD", d, n);
  fz::lauf(dyn, nullptr);
  return 0;
}
