// SPDX-License-Identifier: GPL-3.0-or-later
// The cycle copy list: one-shot entries, blink entries and random image choices.
#include "display/zykl.h"

#include "base/cp437.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/autbild.h"
#include "base/zufall.h"
#include "base/fehler.h"

namespace {

const char* const kRoutine = "zykl_eintr";

// Returns 1 so that zykl_eintr can pass the refusal straight on; it serves both a bad image number
// and a bad range end.
int bereich_fehler(int bildnum) {
  s_fehl(1,
         "Projektierungsfehler in Routine %s|3|Die Bildnummer die in die Zyklus-|kopierliste "
         "eingetragen werden sollte|liegt außerhalb des Listenbereiches (%d) !|1|Abbruch"_cp437,
         kRoutine, bildnum);
  return 1;
}

}  // namespace

namespace {

int eintr(int autnum, int bildnum, int x_off, int y_off, int mode, int zyk_blk);

// Appends an entry to the copy list; the caller has checked that there is room.
inline int anhaengen(int bild, int mode, int x_off, int y_off) {
  const unsigned n = zykopl.bi_akt;
  zykopl.bi_num[n] = uint16_t(bild);
  zykopl.bi_kop[n] = uint16_t(mode);
  zykopl.bi_x_off[n] = uint16_t(x_off);
  zykopl.bi_y_off[n] = uint16_t(y_off);
  zykopl.bi_akt = uint16_t(n + 1);
  return 0;
}

}  // namespace

int zykl_eintr(int autnum, int bildnum, int x_off, int y_off, int mode, int zyk_blk) {
  // The common case: a one-shot entry of one image of the set, with room in the list (7.).
  if (bildnum >= 0 && bildnum < BILD_MAX && mode != 2 &&
      !((mode == 0 || mode == 1) && zyk_blk > bildnum) && zykopl.bi_akt < ZYKOPL_BI_MAX) {
    return anhaengen(bildnum, mode, x_off, y_off);
  }
  return eintr(autnum, bildnum, x_off, y_off, mode, zyk_blk);
}

namespace {

// Every entry: what zykl_eintr does, in the order of its steps.
[[gnu::noinline]] int eintr(int autnum, int bildnum, int x_off, int y_off, int mode,
                            int zyk_blk) {
  // 1. Image number of the image set.
  if (bildnum < 0 || bildnum >= BILD_MAX) return bereich_fehler(bildnum);

  if (mode == 2) {
    if (zyk_blk > 0) {
      // 2. Start blinking (an image already blinking keeps its entry).
      if (zykopl.blk_akt >= ZYKOPL_BLK_MAX) {
        s_fehl(1,
               "Fehler in Routine %s|3|Die Zykluskopierliste (blk_..)|ist leider voll !|"
               "ZYK_BLK_MAX in m_def erhöhen !|1|Abbruch"_cp437,
               kRoutine);
        return 1;
      }
      for (unsigned i = 0; i < zykopl.blk_akt; ++i)
        if (zykopl.blk_num[i] == unsigned(bildnum)) return 0;
      const unsigned n = zykopl.blk_akt;
      zykopl.blk_num[n] = uint16_t(bildnum);
      zykopl.blk_ein[n] = uint16_t(zyk_blk);
      zykopl.blk_dyn[n] = 0;
      zykopl.blk_sta[n] = 1;
      zykopl.blk_x_off[n] = uint16_t(x_off);
      zykopl.blk_y_off[n] = uint16_t(y_off);
      zykopl.blk_akt = uint16_t(n + 1);
      return 0;
    }
    // 3. Stop every blink entry of the image and take the image off.
    unsigned n = zykopl.blk_akt < ZYKOPL_BLK_MAX ? zykopl.blk_akt : ZYKOPL_BLK_MAX;
    unsigned i = 0;
    while (i < n) {
      if (zykopl.blk_num[i] != unsigned(bildnum)) {
        ++i;
        continue;
      }
      aut_bild_anz(autnum, bildnum, int16_t(zykopl.blk_x_off[i]), int16_t(zykopl.blk_y_off[i]),
                   ABA_AUS);
      for (unsigned k = i; k + 1 < n; ++k) {
        zykopl.blk_num[k] = zykopl.blk_num[k + 1];
        zykopl.blk_ein[k] = zykopl.blk_ein[k + 1];
        zykopl.blk_dyn[k] = zykopl.blk_dyn[k + 1];
        zykopl.blk_sta[k] = zykopl.blk_sta[k + 1];
        zykopl.blk_x_off[k] = zykopl.blk_x_off[k + 1];
        zykopl.blk_y_off[k] = zykopl.blk_y_off[k + 1];
      }
      --n;
      zykopl.blk_akt = uint16_t(n);
    }
    return 0;
  }

  // 4. One-shot entry.
  if (zykopl.bi_akt >= ZYKOPL_BI_MAX) {
    s_fehl(1,
           "Fehler in Routine %s|3|Die Zykluskopierliste (bi_..)|ist leider voll !|"
           "ZYK_BI_MAX in m_def erhöhen !|1|Abbruch"_cp437,
           kRoutine);
    return 1;
  }
  int bild = bildnum;
  if ((mode == 0 || mode == 1) && zyk_blk > bildnum) {
    // A range reaching past the image set could draw a number that indexes nothing.
    if (zyk_blk >= BILD_MAX) return bereich_fehler(zyk_blk);
    if (mode == 0) {
      // 5. Show an image drawn at random from the range.
      int slot = -1;
      for (int s = 0; s < BZU_MAX; ++s)
        if (bzu_anz[s].anf_bild == -1) {
          slot = s;
          break;
        }
      if (slot < 0) {
        s_fehl(1,
               "Fehler in Routine %s|3|Die Liste der Zufallsbilder (bzu_anz)|ist leider voll !|"
               "Es wird das Bild %d angezeigt.|1|Abbruch",
               kRoutine, bildnum);
      } else {
        bzu_anz[slot].anf_bild = int16_t(bildnum);
        bzu_anz[slot].end_bild = int16_t(zyk_blk);
        bzu_anz[slot].zuf_bild = int16_t(zufall_wert(uint16_t(bildnum), uint16_t(zyk_blk)));
        bild = bzu_anz[slot].zuf_bild;
      }
    } else {
      // 6. Take off the image that was drawn for the range.
      int slot = -1;
      for (int s = 0; s < BZU_MAX; ++s)
        if (bzu_anz[s].anf_bild == bildnum && bzu_anz[s].end_bild == zyk_blk) {
          slot = s;
          break;
        }
      if (slot < 0) return 0;
      bild = bzu_anz[slot].zuf_bild;
      bzu_anz[slot].anf_bild = -1;
      bzu_anz[slot].end_bild = -1;
      bzu_anz[slot].zuf_bild = -1;
    }
  }
  // 7. Append.
  return anhaengen(bild, mode, x_off, y_off);
}

}  // namespace

int zykl_bearb(int autnum) {
  // 1. Blink switches.
  const unsigned nb = zykopl.blk_akt < ZYKOPL_BLK_MAX ? zykopl.blk_akt : ZYKOPL_BLK_MAX;
  for (unsigned i = 0; i < nb; ++i) {
    // With blk_ein 3, a switch reloads the counter to 3, three passes count it down to 0, and the
    // fourth switches again.
    if (zykopl.blk_dyn[i] == 0) {
      zykopl.blk_sta[i] = zykopl.blk_sta[i] == 1 ? 0 : 1;
      aut_bild_anz(autnum, zykopl.blk_num[i], int16_t(zykopl.blk_x_off[i]),
                   int16_t(zykopl.blk_y_off[i]), zykopl.blk_sta[i]);
      zykopl.blk_dyn[i] = zykopl.blk_ein[i];
    } else {
      zykopl.blk_dyn[i] = uint16_t(zykopl.blk_dyn[i] - 1);
    }
  }
  // 2. One-shot entries in the order entered.
  const unsigned n = zykopl.bi_akt < ZYKOPL_BI_MAX ? zykopl.bi_akt : ZYKOPL_BI_MAX;
  for (unsigned i = 0; i < n; ++i)
    aut_bild_anz(autnum, zykopl.bi_num[i], int16_t(zykopl.bi_x_off[i]),
                 int16_t(zykopl.bi_y_off[i]), int16_t(zykopl.bi_kop[i]));
  // 3. Empty the one-shot part.
  zykopl.bi_akt = 0;
  return 0;
}
