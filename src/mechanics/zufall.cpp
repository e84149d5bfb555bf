// SPDX-License-Identifier: GPL-3.0-or-later
// Random values and the weighted draw of a payout entry.
#include "mechanics/zufall.h"

#include "data/globals.h"
#include "ui/fehler.h"

namespace {

uint32_t zuf_zustand = 1;

// One step of the generator: the next 15-bit output.
uint16_t zuf_schritt() {
  zuf_zustand = zuf_zustand * 22695477u + 1u;
  return static_cast<uint16_t>((zuf_zustand >> 16) & 0x7FFF);
}

}  // namespace

uint32_t zufall_zustand() { return zuf_zustand; }

void zufall_setze_zustand(uint32_t zustand) { zuf_zustand = zustand; }

uint16_t zufall_wert(uint16_t u_w, uint16_t o_w) {
  if (u_w == o_w) return o_w;
  const uint16_t n = o_w >= u_w ? static_cast<uint16_t>(o_w - u_w + 1)
                                : static_cast<uint16_t>(u_w - o_w + 1);
  const uint16_t r = zuf_schritt();
  // Width 65536 (bounds 0 and 65535) does not fit 16 bits: every output is in range.
  const uint16_t rest = n == 0 ? r : static_cast<uint16_t>(r % n);
  return static_cast<uint16_t>(u_w + rest);
}

int zuf_gew_erm(int autnum, int rili_num) {
  const int16_t z = static_cast<int16_t>(zufall_wert(0, 999));
  const T_PRJAUT* prj =
      autnum >= 0 && autnum < AUT_MAX ? autsa.autoprj[autnum] : nullptr;
  if (prj != nullptr && rili_num >= 0 && rili_num < AUSSP_MAX) {
    const T_AUSSP_ZL* block = prj->aussp_gew_wert[rili_num];
    int16_t t = block[0].gew_war;
    int i = 0;
    for (;;) {
      if (z < t) return i;
      ++i;
      if (i >= AUSSP_EINTR_MAX || block[i].bildnum == -1) break;
      t = static_cast<int16_t>(t + block[i].gew_war);
    }
  }
  s_fehl(2,
         "Projektierungsfehler in Routine %s|4|In der Liste aussp_gew_wert[..]|im "
         "Ausspielungsblock %d sind die|Gewinnwahrscheinlichkeiten in Promill|nicht richtig "
         "projektiert !|1|Weiter",
         "zuf_gew_erm", rili_num);
  return 0;
}
