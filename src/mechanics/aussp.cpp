// SPDX-License-Identifier: GPL-3.0-or-later
// Payout selection: draws the prize of a payout block and sets up the sequencer so that
// its running light stops on it; also requests the machine's fixed display sequences.

#include <cstdint>

#include "base/fehler.h"
#include "base/zufall.h"
#include "data/globals.h"
#include "mechanics/m_vm.h"

namespace {

constexpr int AUSSP_FEST = 5;  // art: fixed display sequence

void stop_tasten(T_PRJAUT* prj, int16_t sperr) {
  prj->ergli[10].sperr = sperr;
  prj->ergli[11].sperr = sperr;
  prj->ergli[12].sperr = sperr;
}

// Speech-bubble show: the wait grows linearly from zyk_werte[2] to zyk_werte[3] over
// the first 100 games of the user.
uint16_t sprech_warte(const T_PRJAUT* prj, const T_DYNUSER* usr) {
  double z1 = prj->zyk_werte[2];
  double z2 = prj->zyk_werte[3];
  double z3 = usr->g_spiel_anz < 100 ? double(usr->g_spiel_anz) : 100.0;
  double w = z1 + ((z2 - z1) / 100.0) * z3;
  return uint16_t(int32_t(w));  // truncated toward zero
}

}  // namespace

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


void aussp_set(int autnum, int art, int gewinn) {
  T_PRJAUT* prj = autsa.autoprj[autnum];
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  T_DYNUSER* usr = autsa.autouser[autnum];

  if (art < 0 || art > AUSSP_FEST || (art == AUSSP_FEST && gewinn < 0)) {
    // No such payout block (a follow-up number of the win table asks for a draw from a
    // block that does not exist): nothing is drawn and nothing is requested, and no
    // earlier prize is left to be credited again; the evaluation goes on without one.
    dyn->aussp_gewinn = 0xFFFF;
    return;
  }

  // 1. Clear the request.
  dyn->ps_set_phase = 0x4000;
  dyn->ps_stop_tast_mode = 0;
  dyn->ps_set_s_stop_bild = 0;
  dyn->ps_set_s_stop_kop = 0;
  dyn->ps_set_a_stop_bild = 0;
  dyn->ps_set_a_stop_kop = 0;
  dyn->ps_set_e_stop_bild = 0;
  dyn->ps_set_e_stop_kop = 0;

  if (art == AUSSP_FEST) {
    // 7. Fixed display sequences: the sequence number is the block number.
    stop_tasten(prj, 0);
    dyn->ps_set_block = uint16_t(gewinn);
    switch (gewinn) {
      case 4:
        dyn->ps_set_schleife = 0;
        dyn->ps_set_var[1] = 2;
        dyn->ps_set_var[2] = 1;
        break;
      case 5:
        dyn->ps_set_schleife = 0;
        dyn->ps_set_var[1] = 2;
        dyn->ps_set_var[2] = 6;
        break;
      case 6:
        dyn->ps_set_schleife = 0;
        dyn->ps_set_var[1] = 3;
        break;
      case 7:
        dyn->ps_set_schleife = 5;
        dyn->ps_set_var[1] = 3;
        break;
      case 8:
        dyn->ps_set_schleife = 6;
        dyn->ps_set_var[1] = 3;
        break;
      case 9:
        dyn->ps_set_schleife = 8;
        dyn->ps_set_var[1] = 4;
        break;
      case 10:
        dyn->ps_set_schleife = 0;
        dyn->ps_set_var[1] = sprech_warte(prj, usr);
        dyn->ps_set_var[2] = 1;
        break;
      default:
        break;
    }
    return;
  }

  // 2. Draw the entry, or take the one named.
  if (gewinn == -1) gewinn = zuf_gew_erm(autnum, art);
  if (gewinn < 0 || gewinn >= AUSSP_EINTR_MAX) gewinn = 0;

  // 3. Win index and statistics.
  const T_AUSSP_ZL* block = prj->aussp_gew_wert[art];
  dyn->aussp_gewinn = uint16_t(block[gewinn].gew_ind);
  usr->aussp_gew[art][gewinn] = uint16_t(usr->aussp_gew[art][gewinn] + 1);
  usr->g_aussp_gew[art][gewinn] = uint16_t(usr->g_aussp_gew[art][gewinn] + 1);
  dyn->g_aussp_gew[art][gewinn] = uint16_t(dyn->g_aussp_gew[art][gewinn] + 1);

  // 4. The prize's image.
  uint16_t b = uint16_t(block[gewinn].bildnum);

  stop_tasten(prj, 1);
  if (art == 0) {
    // 5. The light stops on the prize in the loop phase's last lap; the end phase takes
    // off the four images behind it.
    dyn->ps_set_block = 0;
    dyn->ps_set_schleife = prj->aussp_uml[0];
    dyn->ps_stop_tast_mode = 1;
    dyn->ps_set_a_stop_bild = b;
    dyn->ps_set_a_stop_kop = 0;
    dyn->ps_set_var[0] = uint16_t(b - 1);
    dyn->ps_set_var[1] = uint16_t(b - 2);
    dyn->ps_set_var[2] = uint16_t(b - 3);
    dyn->ps_set_var[3] = uint16_t(b - 4);
    return;
  }

  // 6. The light circles, stops at random and climbs to the prize in the end phase.
  dyn->ps_set_block = uint16_t(art);
  if (art == 3) {
    dyn->ps_set_var[1] = 2;
  } else if (art == 4) {
    dyn->ps_set_block = 3;
    dyn->ps_set_var[1] = 0xFFFF;  // the block's entries waiting on variable 1 are skipped
  }
  dyn->ps_set_schleife = prj->aussp_uml[art];
  int n = 0;
  while (n < AUSSP_EINTR_MAX && block[n].bildnum != -1) ++n;
  int r = zufall_wert(0, uint16_t(n));
  dyn->ps_set_a_stop_bild = r < n ? uint16_t(block[r].bildnum) : 0xFFFF;
  dyn->ps_set_a_stop_kop = 0;
  if (gewinn == 0) {
    dyn->ps_set_e_stop_bild = b;
    dyn->ps_set_e_stop_kop = 0;
  } else {
    dyn->ps_set_e_stop_bild = uint16_t(b - 1);
    dyn->ps_set_e_stop_kop = 1;
  }
  dyn->ps_set_var[0] = b;
}
