// SPDX-License-Identifier: GPL-3.0-or-later
// Image files: load any bytes as an image file, draw what loads in every mode at the
// screen edges and beyond, write it back and load the written file again.
#include <cstdint>
#include <cstring>

#include "display/bild.h"
#include "fuzz_env.h"

namespace {

struct Lauf {
  const uint8_t* d;
  size_t n;
};

void bild(void* arg) {
  const Lauf& l = *static_cast<Lauf*>(arg);
  fz::datei("MIRDA/BILDER/F.SHB", l.d, l.n);
  if (!fz::grafik()) return;
  T_BILD* bz = s_bild_lad("MIRDA\\BILDER\\F.SHB", -1);
  if (!bz) return;
  static const int kOffs[][2] = {{0, 0}, {-3, -5}, {75, 470}, {-200, 10}, {40, -400}};
  int mode = 0;
  for (const auto& o : kOffs) s_bild_schreib(bz, o[0], o[1], mode++ % 4);
  for (int p = 0; p < 4; ++p) bild_pl_zeig(bz, p);
  if (s_bild_speich(bz, "MIRDA\\BILDER\\G.SHB", -1) == 0) {
    T_BILD* wieder = s_bild_lad("MIRDA\\BILDER\\G.SHB", -1);
    s_bild_loesch(wieder);
  }
  s_bild_loesch(bz);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  fz::neustart(nullptr, 0);
  Lauf l{d, n};
  fz::lauf(bild, &l);
  return 0;
}
