// SPDX-License-Identifier: GPL-3.0-or-later
// Background saves: screen rectangles kept in image slots 0-9 of machine 0, large ones on
// disk.
#include "display/hret.h"

#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "base/fehler.h"

namespace {

const char* const ROUTINE = "s_h_ret";

// The slot of entry i, or NULL while machine 0 has no image set.
T_BISA* h_ret_slot(int i) {
  T_BIAUT* ba = autsa.autosatz[0];
  return ba ? &ba->bildsatz[i] : nullptr;
}

// The slot's base name, terminated within its field.
void slot_name(const T_BISA* sl, char* name) {
  const size_t n = strnlen(sl->name, BILD_NAM_LEN);
  std::memcpy(name, sl->name, n);
  name[n] = '\0';
}

}  // namespace

T_BILD* const H_RET_PLATTE = reinterpret_cast<T_BILD*>(~uintptr_t(0));

namespace {

// 1 after a save to disk failed and was logged; the next failures are not logged again
// until a save to disk succeeds.
bool platte_gemeldet = false;

// Releases entry i.
void h_ret_frei(int i, T_BISA* sl) {
  if (sl) sl->bilddaten = nullptr;
  h_ret_dat[i].handle = -1;
  h_ret_dat[i].autnum = -1;
  h_ret_dat[i].bildnum = -1;
}

int h_ret_bearb(int handle, unsigned x1, unsigned y1, unsigned x2, unsigned y2) {
  if (handle == -1) {
    int i = 0;
    while (i < H_RET_MAX && h_ret_dat[i].handle != -1) ++i;
    if (i == H_RET_MAX) {
      bild_neuaufbau = 1;
      return -1;
    }
    h_ret_dat[i].handle = int16_t(i);
    T_BISA* sl = h_ret_slot(i);
    const bool auf_platte = prg_conf.h_ret_save == 1 && uint16_t(x2 - x1) >= prg_conf.h_ret_breite &&
                            uint16_t(y2 - y1) >= prg_conf.h_ret_hoehe;
    // The shortage is logged once, by this routine. A save kept in memory is only put back
    // where it was taken: while nothing is drawn its bytes need not be copied.
    s_fehl_leise = 2;
    const int a = int(x1 & 0xFFFF), b = int(y1 & 0xFFFF), c = int(x2 & 0xFFFF),
              d = int(y2 & 0xFFFF);
    T_BILD* bz = sl == nullptr  ? nullptr
                 : auf_platte   ? s_bild_les(0, 15, a, b, c, d)
                                : bild_les_ohne_zeichnen(0, 15, a, b, c, d);
    s_fehl_leise = 1;
    if (bz == nullptr) {
      // Drawn without a save: the picture is built again afterwards.
      s_fehl(1, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch"_cp437,
             ROUTINE);
      h_ret_dat[i].handle = -1;
      bild_neuaufbau = 1;
      return -1;
    }
    sl->bilddaten = bz;
    if (auf_platte) {
      char name[BILD_NAM_LEN + 1];
      slot_name(sl, name);
      // A save that cannot go to disk (full, read-only, gone) stays in memory.
      s_fehl_leise = platte_gemeldet ? 2 : 1;
      if (s_bild_speich(bz, name, 0) == 0) {
        s_bild_loesch(bz);
        sl->bilddaten = H_RET_PLATTE;
        platte_gemeldet = false;
      } else {
        platte_gemeldet = true;
      }
      s_fehl_leise = 1;
    }
    return i;
  }

  if (handle < 0 || handle >= H_RET_MAX) {
    s_fehl(1, "Fehler in Routine %s|1|Das Bildhandle=%d ist nicht zulässig !|1|Abbruch"_cp437,
           ROUTINE, handle);
    return -1;
  }
  T_BISA* sl = h_ret_slot(handle);
  if (sl == nullptr || sl->bilddaten == nullptr) {
    s_fehl(1,
           "Fehler in Routine %s|3|Der Bildhintergrund kann nicht|zurückgelesen werden, da|"
           "Zeiger auf Bilddaten=NULL !|1|Abbruch"_cp437,
           ROUTINE);
    return -1;
  }
  T_BILD* bz = sl->bilddaten;
  if (bz == H_RET_PLATTE) {
    char name[BILD_NAM_LEN + 1];
    slot_name(sl, name);
    bz = s_bild_lad(name, 0);
    if (bz == nullptr) {
      s_fehl(1,
             "Fehler in Routine %s|5|Der Bildhintergrund|%s|kann nicht von der Platte "
             "zurückgelesen|werden, ggf. die Option Bildhintergrund|auf Platte speichern "
             "ausschalten !|1|Abbruch"_cp437,
             ROUTINE, name);
      // The picture is built anew instead.
      bild_neuaufbau = 1;
      return -1;
    }
  }
  s_bild_schreib(bz, 0, 0, 0);
  s_bild_loesch(bz);
  h_ret_frei(handle, sl);
  return -1;
}

}  // namespace

int s_h_ret(int handle, unsigned x1, unsigned y1, unsigned x2, unsigned y2) {
  // A background save is part of what a report or a box draws: its own failures are
  // handled here (the save stays in memory, or the picture is built again later) and go
  // to the log only, so they never nest inside the report that is being shown.
  const int leise_vorher = s_fehl_leise;
  if (s_fehl_leise < 1) s_fehl_leise = 1;
  const int r = h_ret_bearb(handle, x1, y1, x2, y2);
  s_fehl_leise = leise_vorher;
  return r;
}

void s_h_ret_anfang() { platte_gemeldet = false; }
