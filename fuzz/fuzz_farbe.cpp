// SPDX-License-Identifier: GPL-3.0-or-later
// Colour tables: the built-in machine with any bytes as its colour table, then its entry
// into play (the picture built dark and faded in) and a few passes.
#include <cstdint>

#include "fuzz_env.h"

namespace {

void farbe(void*) {
  if (fz::maschine(1, true)) fz::spielen(1, 60);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  fz::neustart(nullptr, 0, 800);
  fz::datei("MIRDA/MIRDA.SHF", d, n);
  fz::lauf(farbe, nullptr);
  return 0;
}
