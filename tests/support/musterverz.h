// SPDX-License-Identifier: GPL-3.0-or-later
// The one builder of game directories for runs that need the whole program but not the
// default machine's art: the built-in project as hall and machine, the system
// configuration, a patterned system font and a picture for every image of the machine's
// list, either of its own size (full-screen base pictures, reel-sized symbols, small
// lamps) or one small block each. Used by the tests, the benchmarks and the fuzz
// targets; header only, so a benchmark or a fuzz target needs no test library.
//
// The platform must be set up with `dir` as its game directory before the call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "app/m_main.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "files/m_ls.h"

namespace musterverz {

// A four-plane picture at (x columns, y lines) of b x h with a pattern from `seed`.
inline void write_picture(const char* path, int x, int y, int b, int h, int seed) {
  T_BILD* bz = bild_neu(0, 0xF, x, y, b, h);
  if (!bz) return;
  const size_t plane = size_t(b) * h;
  for (int p = 0; p < 4; ++p) {
    uint8_t* d = bild_pl_zeig(bz, bz->sp_mode == 1 ? p : 0);
    if (!d || (bz->sp_mode == 0 && p > 0)) continue;
    const size_t n = bz->sp_mode == 1 ? plane : plane * 4;
    for (size_t i = 0; i < n; ++i) d[i] = uint8_t(i * 37 + seed * 11 + p);
  }
  s_bild_speich(bz, path, -1);
  s_bild_loesch(bz);
}

// The pictures of the machine's image list.
enum Bilder {
  KEINE,   // none
  GROSS,   // of their own size, patterned plane by plane
  KLEIN,   // one block of 4 planes x 2 columns x 12 lines each, placed down the screen
};

// A small picture for image k (KLEIN).
inline bool write_block(const char* path, int k) {
  T_BILD* b = bild_neu(0, 0xF, k % 78, (k / 78) * 100, 2, 12);
  if (!b) return false;
  uint8_t* data = bild_pl_zeig(b, 0);
  for (int i = 0; i < 4 * 2 * 12; ++i) data[i] = uint8_t((k + i) * 29);
  const bool ok = s_bild_speich(b, path, -1) == 0;
  s_bild_loesch(b);
  return ok;
}

// Writes the directory tree and files; `machine` is the machine's project (machine 1),
// the hall is the built-in project. The machine set's project pointers are cleared again.
inline bool write(const std::string& dir, const T_PRJAUT& machine, Bilder pictures) {
  for (const char* sub : {"/RAVEDE", "/MIRDA", "/MIRDA/BILDER", "/MIRDA/SPIELDAT", "/ANLEIT.SAV"})
    ::mkdir((dir + sub).c_str(), 0755);
  ini_inidp();
  autsa.autoprj[0] = &prjaut;
  autsa.autoprj[1] = const_cast<T_PRJAUT*>(&machine);
  bool ok = false;
  if (T_BILD* font = bild_neu(0, 1, 0, 0, 32, 128)) {
    for (int i = 0; i < 32 * 128; ++i) bild_pl_zeig(font, 0)[i] = uint8_t(i * 37);
    ok = s_bild_speich(font, "RAVEDE\\FONT.SHB", -1) == 0;
    s_bild_loesch(font);
  }
  ok = ok && s_pconf_speich() == 0 && s_autoprj_speich(0) == 0 && s_autoprj_speich(1) == 0;
  for (int k = 0; pictures != KEINE && ok && k < BILD_MAX; ++k) {
    const T_BILALI& e = machine.bilali[k];
    if (e.num != k || e.name[0] == 0) continue;
    char path[PFAD_LEN];
    std::snprintf(path, sizeof path, "%s%.8s%s", machine.bild_pfad, e.name, machine.bild_ext);
    if (pictures == KLEIN)
      ok = write_block(path, k);
    else if (k == 189 || k == 190)
      write_picture(path, 0, 0, 80, 480, k);
    else if (k >= 101 && k < 189)
      write_picture(path, 20 + (k % 3) * 10, 200, 8, 64, k);
    else
      write_picture(path, (k * 2) % 78, (k / 39) * 40, 2, 16, k);
  }
  autsa.autoprj[0] = nullptr;
  autsa.autoprj[1] = nullptr;
  return ok;
}

}  // namespace musterverz
