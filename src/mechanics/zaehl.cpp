// SPDX-License-Identifier: GPL-3.0-or-later
// Counter displays: the special-game counter (0) and the credit counter (1).
//
// zaehl_set changes the stored value at once and starts the display counting towards it;
// zaehl_bearb moves the shown value one step on at the rhythm of the last request and
// enters changed digit images into the cycle copy list.

#include <cstdint>

#include "data/globals.h"
#include "display/klang.h"
#include "display/zykl.h"
#include "mechanics/m_vm.h"

namespace {

// "Start counting": the display steps towards the new target.
void zaehl_start(T_DYNAUT* dyn, int z) {
  dyn->zahl_phase[z] = 1;
  dyn->zahl_mode[z] = 1;
  dyn->zahl_akt_start[z] = dyn->zahl_zyk_start[z];
}

// Special-game counter. Returns false when the request returns at once (the timing
// values are then left as they are).
bool zaehl_set_sonder(T_DYNAUT* dyn, T_DYNUSER* usr, int mode, uint16_t wert) {
  switch (mode) {
    case 0:
      for (int a = 0; a < ZAHL_STELL_MAX; ++a) dyn->zahl_akt_bnr[0][a] = 0;
      dyn->zahl_phase[0] = 1;
      dyn->zahl_mode[0] = 0;
      dyn->zahl_soll[0] = usr->sondersp_akt;
      return true;
    case 1:
    case 2: {
      if (usr->sondersp_akt == 0) {
        dyn->sond_erst = 1;
        dyn->sond_gew1 = 0;
      }
      uint16_t n = wert;
      if (usr->sondersp_akt >= usr->sondersp_bis) {
        // Already at (or, after the limit was lowered, above) the limit: nothing more
        // fits. Cutting to the difference would wrap and take special games away.
        n = 0;
      } else if (uint16_t(usr->sondersp_akt + n) > usr->sondersp_bis) {
        n = uint16_t(usr->sondersp_bis - usr->sondersp_akt);
      }
      zaehl_start(dyn, 0);
      dyn->zahl_soll[0] = uint16_t(dyn->zahl_soll[0] + n);
      usr->sondersp_akt = dyn->zahl_soll[0];
      if (mode == 1) {
        usr->sondersp_art = 1;
        usr->sondersp_norm_gew = uint16_t(usr->sondersp_norm_gew + n);
        usr->g_sondersp_norm_gew = uint16_t(usr->g_sondersp_norm_gew + n);
        dyn->g_sondersp_norm_gew = uint16_t(dyn->g_sondersp_norm_gew + n);
      } else {
        usr->sondersp_art = 2;
        usr->sondersp_mult_gew = uint16_t(usr->sondersp_mult_gew + n);
        usr->g_sondersp_mult_gew = uint16_t(usr->g_sondersp_mult_gew + n);
        dyn->g_sondersp_mult_gew = uint16_t(dyn->g_sondersp_mult_gew + n);
      }
      return true;
    }
    case 3:
      if (usr->sondersp_akt == 0) return false;
      zaehl_start(dyn, 0);
      dyn->zahl_soll[0] = uint16_t(dyn->zahl_soll[0] - 1);
      usr->sondersp_akt = dyn->zahl_soll[0];
      if (usr->sondersp_akt == 0) {
        usr->sondersp_art = 0;
        dyn->sond_gew1 = 0;
      }
      return true;
    default:
      return true;
  }
}

}  // namespace

uint64_t zaehl_geld_aus = 0;

namespace {

// Credit counter. Returns false when the request returns at once.
bool zaehl_set_geld(const T_PRJAUT* prj, T_DYNAUT* dyn, T_DYNUSER* usr, int mode,
                    uint16_t wert) {
  switch (mode) {
    case 0:
      for (int a = 0; a < ZAHL_STELL_MAX; ++a) dyn->zahl_akt_bnr[1][a] = 0;
      dyn->zahl_phase[1] = 1;
      dyn->zahl_mode[1] = 0;
      dyn->zahl_soll[1] = usr->muenzsp_akt;
      return true;
    case 1:  // pay one game; the amount is the project's price
      if (usr->muenzsp_akt < prj->spiel_kosten) return false;
      zaehl_start(dyn, 1);
      dyn->zahl_soll[1] = uint16_t(dyn->zahl_soll[1] - prj->spiel_kosten);
      usr->muenzsp_akt = dyn->zahl_soll[1];
      return true;
    case 2:  // money won
      zaehl_start(dyn, 1);
      dyn->zahl_soll[1] = uint16_t(dyn->zahl_soll[1] + wert);
      usr->muenzsp_akt = dyn->zahl_soll[1];
      usr->geld_gew = uint16_t(usr->geld_gew + wert);
      usr->g_geld_gew = uint16_t(usr->g_geld_gew + wert);
      dyn->g_geld_gew = uint16_t(dyn->g_geld_gew + wert);
      return true;
    case 3:  // a coin; the limit is tested before the coin
      if (usr->muenzsp_akt >= prj->geld_einw_bis) return false;
      zaehl_start(dyn, 1);
      dyn->zahl_soll[1] = uint16_t(dyn->zahl_soll[1] + wert);
      usr->muenzsp_akt = dyn->zahl_soll[1];
      usr->geld_eingew = uint16_t(usr->geld_eingew + wert);
      usr->g_geld_eingew = uint16_t(usr->g_geld_eingew + wert);
      dyn->g_geld_eingew = uint16_t(dyn->g_geld_eingew + wert);
      return true;
    case 4: {  // take out `wert` units, never more than the credit
      uint16_t n = wert;
      if (n > dyn->zahl_soll[1]) n = dyn->zahl_soll[1];
      zaehl_geld_aus += n;
      zaehl_start(dyn, 1);
      dyn->zahl_soll[1] = uint16_t(dyn->zahl_soll[1] - n);
      usr->muenzsp_akt = dyn->zahl_soll[1];
      return true;
    }
    case 5:  // take out everything
      zaehl_geld_aus += dyn->zahl_soll[1];
      zaehl_start(dyn, 1);
      dyn->zahl_soll[1] = 0;
      usr->muenzsp_akt = 0;
      return true;
    default:
      return true;
  }
}

}  // namespace

void zaehl_set(int autnum, int zaehler, int mode, int wert) {
  // Counter and mode index the project's timing table; anything outside it is no request.
  if (zaehler < 0 || zaehler >= ZAHL_MAX || mode < 0 || mode >= ZAHL_MODE_MAX) return;
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  T_DYNUSER* usr = autsa.autouser[autnum];

  bool weiter = true;
  if (zaehler == 0) {
    weiter = zaehl_set_sonder(dyn, usr, mode, uint16_t(wert));
  } else if (zaehler == 1) {
    weiter = zaehl_set_geld(prj, dyn, usr, mode, uint16_t(wert));
  }
  if (!weiter) return;
  if (pc_sound_on) klang_zaehl_set(autnum, zaehler, mode);

  // Timing values of the mode; the step countdown goes on from where it stands.
  dyn->zahl_schritt[zaehler] = uint16_t(prj->zahl_zyk_werte[zaehler][mode][0]);
  dyn->zahl_zyk_start[zaehler] = uint16_t(prj->zahl_zyk_werte[zaehler][mode][1]);
  // A negative interval would wait 65535 cycles per step: it counts as 0.
  int16_t intervall = prj->zahl_zyk_werte[zaehler][mode][2];
  dyn->zahl_zyk_diff[zaehler] = uint16_t(intervall < 0 ? 0 : intervall);
}

namespace {

int zaehl_schritt(int autnum);

}  // namespace

int zaehl_bearb(int autnum) {
  // No counter is counting (most passes): nothing would change.
  const T_DYNAUT* dyn = autsa.autodyn[autnum];
  uint16_t zaehlen = 0;
  for (int z = 0; z < ZAHL_MAX; ++z) zaehlen |= dyn->zahl_phase[z];
  return zaehlen == 0 ? 0 : zaehl_schritt(autnum);
}

namespace {

// The step of the counters that count.
[[gnu::noinline]] int zaehl_schritt(int autnum) {
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  T_DYNAUT* dyn = autsa.autodyn[autnum];

  int anz = prj->zahl_anz_akt;
  if (anz > ZAHL_MAX) anz = ZAHL_MAX;

  // A counter the project does not show has nothing to count on screen: it reaches its
  // target at once, so that nobody waits for it.
  for (int z = anz; z < ZAHL_MAX; ++z) {
    if (dyn->zahl_phase[z] != 0) {
      dyn->zahl_ist[z] = dyn->zahl_soll[z];
      dyn->zahl_phase[z] = 0;
    }
  }

  for (int z = 0; z < anz; ++z) {
    if (dyn->zahl_phase[z] == 0) continue;
    bool zal = false;
    if (dyn->zahl_mode[z] != 1) {
      // Mode 0 (and any stored value other than 1): show the target at once.
      zal = true;
      dyn->zahl_ist[z] = dyn->zahl_soll[z];
      dyn->zahl_phase[z] = 0;
    } else {
      if (dyn->zahl_akt_diff[z] == 0) {
        zal = true;
        dyn->zahl_akt_diff[z] = dyn->zahl_zyk_diff[z];
      } else {
        dyn->zahl_akt_diff[z] = uint16_t(dyn->zahl_akt_diff[z] - 1);
      }
      if (zal) {
        uint32_t ist = dyn->zahl_ist[z];
        uint32_t soll = dyn->zahl_soll[z];
        // A step of 0 would never arrive; it counts as 1.
        uint32_t schritt = dyn->zahl_schritt[z] ? dyn->zahl_schritt[z] : 1;
        if (ist < soll) {
          ist = (ist + schritt > soll) ? ist + 1 : ist + schritt;
        } else if (ist > soll) {
          ist = (int32_t(ist) - int32_t(schritt) < int32_t(soll)) ? ist - 1 : ist - schritt;
        }
        if (ist != dyn->zahl_ist[z] && pc_sound_on) klang_zaehl(autnum, z);
        dyn->zahl_ist[z] = uint16_t(ist);
        if (dyn->zahl_ist[z] == dyn->zahl_soll[z]) dyn->zahl_phase[z] = 0;
      }
    }
    if (!zal) continue;

    // Exactly zahl_anz_zahl digits, leading zeros kept, higher digits dropped; each
    // position shows image zahl_erst_bnr + digit, entered only when it changes.
    int stellen = prj->zahl_anz_zahl[z];
    if (stellen > ZAHL_STELL_MAX) stellen = ZAHL_STELL_MAX;
    int ziffer[ZAHL_STELL_MAX] = {};
    uint32_t rest = dyn->zahl_ist[z];
    for (int a = stellen - 1; a >= 0; --a) {
      ziffer[a] = int(rest % 10);
      rest /= 10;
    }
    for (int a = 0; a < stellen; ++a) {
      uint16_t bild = uint16_t(prj->zahl_erst_bnr[z][a] + ziffer[a]);
      if (bild != dyn->zahl_akt_bnr[z][a]) {
        dyn->zahl_akt_bnr[z][a] = bild;
        zykl_eintr(autnum, bild, prj->zahl_x_pos[z][a], prj->zahl_y_pos[z][a], 0, 0);
      }
    }
  }
  return 0;
}

}  // namespace
