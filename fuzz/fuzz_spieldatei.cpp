// SPDX-License-Identifier: GPL-3.0-or-later
// Game files: the built-in machine plays its start-up show and loads any bytes as the
// game file DEMO (a record of the right length gets its checksum set), then plays on
// with the loaded settings, credit and statistics.
#include <cstdint>
#include <vector>

#include "fuzz_env.h"

namespace {

void spieldatei(void*) {
  if (fz::maschine(1, true)) fz::spielen(1, 1500);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  std::vector<uint8_t> satz(d, d + n);
  if (n == 3193) fz::pruefsumme_setzen(satz.data(), n);
  fz::neustart(nullptr, 0, 1800);
  fz::datei("MIRDA/SPIELDAT/DEMO.USD", satz.data(), satz.size());
  fz::lauf(spieldatei, nullptr);
  return 0;
}
