// SPDX-License-Identifier: GPL-3.0-or-later
// Showing, removing, loading, releasing and locking the images of a machine.
#include "display/autbild.h"

#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/bild.h"
#include "display/hret.h"
#include "display/klang.h"
#include "graphics/vga.h"
#include "base/fehler.h"

// Slots of these storage modes hold their image only while it is being drawn.
bool aut_bild_freigabe(int bsp) { return bsp == 0 || bsp == 3 || bsp == 10 || bsp == 13; }

namespace {

const char* const kRoutine = "aut_bild_anz";

bool wird_freigegeben(int bsp) { return aut_bild_freigabe(bsp); }

// The background save of this slot in h_ret_dat, or -1.
int such_h_ret(int autnum, int bildnum) {
  for (int i = 0; i < H_RET_MAX; ++i)
    if (h_ret_dat[i].handle != -1 && h_ret_dat[i].autnum == autnum &&
        h_ret_dat[i].bildnum == bildnum)
      return i;
  return -1;
}

int16_t begrenz(int v, int lo, int hi) { return int16_t(v < lo ? lo : (v > hi ? hi : v)); }

int anzeigen(int autnum, int bildnum, int x_off, int y_off, int mode);

}  // namespace

int aut_bild_anz(int autnum, int bildnum, int x_off, int y_off, int mode) {
  // The common cases: locking, a locked slot, and showing, removing or drawing the
  // picture a slot of storage mode 1 or 2 holds (no fetch, no background, no release).
  if (autnum >= 0 && autnum < AUT_MAX && bildnum >= 0 && bildnum < BILD_MAX &&
      autsa.autosatz[autnum] != nullptr) {
    T_BIAUT* satz = autsa.autosatz[autnum];
    T_BISA* bs = &satz->bildsatz[bildnum];
    if (mode == ABA_SPERR || mode == ABA_ENTSP) {
      bs->anz_sperr = int16_t(mode);
      return 0;
    }
    if (bs->anz_sperr == ABA_SPERR) return 0;
    T_BILD* bz = bs->bilddaten;
    if ((mode == ABA_EIN || mode == ABA_AUS || mode == ABA_ZEICH) &&
        (bs->bsp == 1 || bs->bsp == 2) && bz != nullptr &&
        !(autnum == 0 && bildnum < H_RET_MAX && h_ret_dat[bildnum].handle != -1) &&
        !(mode == ABA_AUS && bz->pl_anz > 1)) {
      if (mode != ABA_AUS && pc_sound_on) klang_bild(autnum, bildnum);
      s_bild_schreib(bz, x_off + satz->x_off + bs->x_off, y_off + satz->y_off + bs->y_off,
                     mode + bs->mode);
      return 0;
    }
  }
  return anzeigen(autnum, bildnum, x_off, y_off, mode);
}

namespace {

// Every display kind: what aut_bild_anz does, in the order of its steps.
[[gnu::noinline]] int anzeigen(int autnum, int bildnum, int x_off, int y_off, int mode) {
  if (autnum < 0 || autnum >= AUT_MAX || autsa.autosatz[autnum] == nullptr || bildnum < 0 ||
      bildnum >= BILD_MAX) {
    s_fehl(2,
           "Fehler in Routine %s|3|Das Bild Automat=%d Bildnummer=%d|liegt außerhalb des|"
           "Bildsatzes (BILD_MAX=%d) !|1|Abbruch"_cp437,
           kRoutine, autnum, bildnum, BILD_MAX);
    return 1;
  }
  T_BIAUT* satz = autsa.autosatz[autnum];
  T_BISA* bs = &satz->bildsatz[bildnum];

  // 1. Lock and unlock.
  if (mode == ABA_SPERR || mode == ABA_ENTSP) {
    bs->anz_sperr = int16_t(mode);
    return 0;
  }
  // 2. A locked slot ignores everything else.
  if (bs->anz_sperr == ABA_SPERR) return 0;
  // Slots 0-9 of machine 0 hold the background saves while these are in use.
  if (autnum == 0 && bildnum < H_RET_MAX && h_ret_dat[bildnum].handle != -1) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|3|Das Bild %d (Automat 0)|hält gerade einen|"
           "geretteten Bildhintergrund !|1|Abbruch"_cp437,
           kRoutine, bildnum);
    return 1;
  }
  // 3. Not to be shown.
  if (bs->bsp < 0) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|3|Ein Bild mit dem Speichermodus (bsp=-1)|"
           "soll angezeigt werden!|Automat=%d Bildnummer=%d |1|Abbruch",
           kRoutine, autnum, bildnum);
    return 1;
  }
  // 4. Release.
  if (mode == ABA_FREI) {
    if (bs->bilddaten != nullptr && wird_freigegeben(bs->bsp)) {
      s_bild_loesch(bs->bilddaten);
      bs->bilddaten = nullptr;
    }
    return 0;
  }
  // 5. Fetch on demand.
  if ((mode == ABA_EIN || mode == ABA_LADEN) && bs->bilddaten == nullptr) {
    if (bs->bsp == 2) {
      s_fehl(1,
             "Fehler in Routine %s|4|Das Bild hat den Speichermodus (bsp=2)|Der Zeiger auf "
             "die Bilddaten|sind aber NULL !|Automat=%d Bildnummer=%d|1|Abruch",
             kRoutine, autnum, bildnum);
      return 1;
    }
    char name[BILD_NAM_LEN];
    std::memcpy(name, bs->name, BILD_NAM_LEN);
    name[BILD_NAM_LEN - 1] = '\0';
    bs->bilddaten = s_bild_lad(name, autnum);
    if (bs->bilddaten == nullptr) {
      s_fehl(0,
             "Fehler in Routine %s|3|Das Bild %s|kann nicht geladen werden !|Automat=%d "
             "Bildnummer=%d |1|Abbruch",
             kRoutine, name, autnum, bildnum);
      return 1;
    }
  }
  // 6. Preload only.
  if (mode == ABA_LADEN) return 0;

  const int x = x_off + satz->x_off + bs->x_off;
  const int y = y_off + satz->y_off + bs->y_off;

  // 7. Save the background before showing.
  if (mode == ABA_EIN && bs->bsp >= 10) {
    if (such_h_ret(autnum, bildnum) < 0) {
      const T_BILD* bz = bs->bilddaten;
      // The rectangle of the image's columns and lines plus the line below, kept on the
      // screen; the call's offsets move it with the image.
      const int x1 = (int16_t)((bz->x + x) * 8);
      const int y1 = (int16_t)(bz->y + y);
      const int x2 = (int16_t)(x1 + bz->b * 8);
      const int y2 = (int16_t)(y1 + bz->h);
      const int handle =
          s_h_ret(-1, uint16_t(begrenz(x1, 0, b_breite * 8)), uint16_t(begrenz(y1, 0, b_hoehe - 1)),
                  uint16_t(begrenz(x2, 0, b_breite * 8)), uint16_t(begrenz(y2, 0, b_hoehe - 1)));
      if (handle >= 0 && handle < H_RET_MAX) {
        h_ret_dat[handle].autnum = int16_t(autnum);
        h_ret_dat[handle].bildnum = int16_t(bildnum);
      } else {
        s_fehl(1,
               "Fehler in Routine %s|3|Der Bildhintergrund für Automat %d|Bild %d konnte "
               "nicht gerettet|werden !|1|Abbruch"_cp437,
               kRoutine, autnum, bildnum);
      }
    } else {
      s_fehl(2,
             "Fehler in Routine %s|5|Der Bildhintergrund für das Bild %d|(Automat %d) soll "
             "nun schon das|zweite mal gerettet werden,|obwohl der Bildhintergrund noch|nicht "
             "restauriert wurde !|1|Abbruch"_cp437,
             kRoutine, bildnum, autnum);
    }
  }
  // 8. Removal of a background-saving slot restores the background.
  if (mode == ABA_AUS && bs->bsp >= 10) {
    const int i = such_h_ret(autnum, bildnum);
    if (i >= 0) s_h_ret(h_ret_dat[i].handle, 0, 0, 0, 0);
    return 0;
  }
  // 9. Clearing a multi-plane image is no faithful removal.
  if (mode == ABA_AUS && bs->bilddaten != nullptr && bs->bilddaten->pl_anz > 1) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|5|Das Bild %d (Automat %d)|soll mit der "
           "Kennung ABA_AUS|angezeigt werden, obwohl es|mehr als eine Bildplane hat|(evtl. "
           "bsp=13 verwenden) |1|Abbruch",
           kRoutine, bildnum, autnum);
  }
  // 10. Draw.
  if ((mode == ABA_EIN || mode == ABA_ZEICH) && pc_sound_on) klang_bild(autnum, bildnum);
  s_bild_schreib(bs->bilddaten, x, y, mode + bs->mode);
  // 11. Release after drawing.
  if (wird_freigegeben(bs->bsp) && bs->bilddaten != nullptr) {
    s_bild_loesch(bs->bilddaten);
    bs->bilddaten = nullptr;
  }
  return 0;
}

}  // namespace
