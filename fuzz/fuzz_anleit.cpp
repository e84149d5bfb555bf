// SPDX-License-Identifier: GPL-3.0-or-later
// Manual files: any bytes as the manual, shown in the manual's text area, scrolled, references followed and ranges
// marked at rows the input gives, printed to a file, released.
#include <cstdint>
#include <vector>

#include "data/globals.h"
#include "fuzz_env.h"
#include "ui/anleit.h"

namespace {

struct Lauf {
  const uint8_t* aktionen;
  size_t n;
};

void anleit(void* p) {
  const Lauf& l = *static_cast<Lauf*>(p);
  if (!fz::maschine(1, true)) return;
  if (anleit_ausg(1, 0, 16, 48, 623, 431) != 0) return;
  for (size_t i = 0; i + 1 < l.n && i < 64; i += 2) {
    m_ypos = int16_t(l.aktionen[i + 1] * 480 / 256);
    anleit_aktion(1, 20 + l.aktionen[i] % 6);
    anleit_ausg(1, 0, 16, 48, 623, 431);
  }
  anleit_ausg(1, 2, 0, 0, 0, 0);
  anleit_frei(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  // The input: two bytes giving the manual's length, the manual, then the actions.
  size_t len = n >= 2 ? size_t(d[0]) | size_t(d[1]) << 8 : 0;
  if (len > n - (n >= 2 ? 2 : n)) len = n >= 2 ? n - 2 : 0;
  std::vector<uint8_t> anl(d + (n >= 2 ? 2 : n), d + (n >= 2 ? 2 : n) + len);
  fz::neustart(nullptr, 0, 3000);
  fz::datei("MIRDA/MIRDA.ANL", anl.data(), anl.size());
  Lauf l{d + (n >= 2 ? 2 : n) + len, n - (n >= 2 ? 2 : n) - len};
  fz::lauf(anleit, &l);
  return 0;
}
