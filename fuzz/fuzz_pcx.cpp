// SPDX-License-Identifier: GPL-3.0-or-later
// PCX pictures: import any bytes as a PCX picture onto the screen. An input that does
// not begin with a PCX's first byte (10) gives the hall's source path fields first: a
// byte, then qbid_pfad and qbid_ext in their full widths, taken as they are (no
// terminator needed), then the picture.
#include <cstdint>
#include <cstring>

#include "data/globals.h"
#include "display/pcx.h"
#include "fuzz_env.h"
#include "platform/pc.h"

namespace {

struct Lauf {
  const uint8_t* d;
  size_t n;
};

void pcx(void* p) {
  Lauf l = *static_cast<Lauf*>(p);
  // The hall of changed path fields is a project record of the far heap, as a loaded
  // project is (the next input's set-up releases it).
  T_PRJAUT* halle = &prjaut;
  constexpr size_t kFelder = sizeof prjaut.qbid_pfad + sizeof prjaut.qbid_ext;
  if (l.n > 0 && l.d[0] != 10) {
    if (l.n < 1 + kFelder) return;
    halle = static_cast<T_PRJAUT*>(pc_farmalloc(sizeof(T_PRJAUT)));
    if (halle == nullptr) return;
    *halle = prjaut;
    std::memcpy(halle->qbid_pfad, l.d + 1, sizeof halle->qbid_pfad);
    std::memcpy(halle->qbid_ext, l.d + 1 + sizeof halle->qbid_pfad, sizeof halle->qbid_ext);
    l.d += 1 + kFelder;
    l.n -= 1 + kFelder;
  }
  autsa.autoprj[0] = halle;
  fz::datei("BILDER/F.PCX", l.d, l.n);
  if (!fz::grafik()) return;
  s_pcx_cop("F");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  fz::neustart(nullptr, 0);
  Lauf l{d, n};
  fz::lauf(pcx, &l);
  return 0;
}
