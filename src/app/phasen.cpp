// SPDX-License-Identifier: GPL-3.0-or-later
// The phases of a game: start-up show, game start, reels, end of the evaluation, money and
// special games counted, payout, risk game, no-win show, cash-out, speech bubble, waiting
// for credit and end of game. One step per pass of the game loop.
#include <cstdint>
#include <cstdio>

#include "app/spiel.h"
#include "app/tastgr.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/autbild.h"
#include "display/basaus.h"
#include "display/zykl.h"
#include "files/userdat.h"
#include "mechanics/m_vm.h"
#include "base/zufall.h"
#include "platform/pc.h"
#include "base/fehler.h"

namespace {

// Enables (1) or disables (0) the start and stop keys 10, 11 and 12.
void start_tasten(T_PRJAUT* prj, int16_t sperr) {
  prj->ergli[EREIG_STOP_L].sperr = sperr;
  prj->ergli[EREIG_STOP_R].sperr = sperr;
  prj->ergli[EREIG_START].sperr = sperr;
}

// The amount a cash-out pays (units of 10 Pfennig), for the person at the machine.
void auszahlung_melden(uint16_t betrag) {
  if (betrag == 0) return;
  char text[40];
  std::snprintf(text, sizeof text, "Ausgezahlt: %u,%02u DM", unsigned(betrag / 10), unsigned(betrag % 10 * 10));
  pc_notify(text);
}

// a - b in 32-bit arithmetic that wraps (times read from a file may be anything).
int32_t zeit_diff(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void phase_setzen(T_DYNAUT* dyn, uint16_t phase) {
  dyn->phase = phase;
  dyn->phasen_zyk = 0;
}

// ---------------------------------------------------------------------------------------

void phase_vorspiel(int autnum) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  switch (dyn->phasen_stat) {
    case 0:
      aussp_set(autnum, 5, 6);
      bas_aus(autnum, 12, 1);
      dyn->phasen_stat = 1;
      break;
    case 1:
    case 2:
    case 3:
      if (paus_spiel(autnum) == 0) {
        const int stufe = dyn->phasen_stat + 1;  // stages 2..4, sequences 7..9
        aussp_set(autnum, 5, stufe + 5);
        bas_aus(autnum, 12, stufe);
        dyn->phasen_stat = static_cast<uint16_t>(stufe);
      }
      break;
    case 4:
      if (paus_spiel(autnum) == 0) {
        bas_aus(autnum, 12, 0);
        const T_PRJAUT* prj = autsa.autoprj[autnum];
        for (int r = 0; r < prj->walz_anz_akt && r < WALZ_MAX; ++r)
          zykl_eintr(autnum, dyn->walz_end[r], 0, 0, 0, 0);
        phase_setzen(dyn, PHASE_START);
        tast_gr_bearb(autnum, 1, 1);
        // What the file dialog of the start is for, where the player looks (the title).
        pc_notify("Gespeichertes Spiel laden? Esc spielt ohne Spieldatei");
        if (s_userdat_lad(autnum) == 0)
          spiel_datei_merk(autnum);
        else
          stat_reset(autnum);
        // Both lamps show the loaded settings: the start-up show may have left them lit
        // while the game file has the mode off.
        const T_DYNUSER* usr = autsa.autouser[autnum];
        bas_aus(autnum, 3, usr->risiko_auto == 1 ? 1 : 0);
        bas_aus(autnum, 2, usr->start_auto == 1 ? 1 : 0);
        zaehl_set(autnum, 0, 0, 0);
        zaehl_set(autnum, 1, 0, 0);
      }
      break;
    default:
      break;
  }
}

// Automatic save interval in seconds by the user's setting; -1 = no automatic save
// (code 0, and codes the settings do not offer).
int32_t speich_intervall(uint16_t datei_speich) {
  switch (datei_speich) {
    case 1: return 0;
    case 2: return 60;
    case 3: return 120;
    case 4: return 300;
    case 5: return 600;
    case 6: return 1200;
    case 7: return 3600;
    default: return -1;
  }
}

void phase_start(int autnum, T_SPIEL_ZUST* zs) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  T_PRJAUT* prj = autsa.autoprj[autnum];
  T_DYNUSER* usr = autsa.autouser[autnum];
  dyn->gew_ind = -1;

  if (zs->gaus_merk == 1) {
    phase_setzen(dyn, PHASE_AUSZAHL);
    return;
  }

  if (dyn->phasen_zyk == 0) {
    zs->sondersp_schalt_akt = 1;
    dyn->gew_erz = 0;
    bas_aus(autnum, 10, usr->muenzsp_akt <= prj->geld_einw_bis ? 1 : 0);
    dyn->gwm_phase = 0;

    // Statistics of the game start.
    zs->sek2 = pc_time();
    dyn->spieldauer = static_cast<int16_t>(zeit_diff(zs->sek2, zs->sek1));
    dyn->spiel_zeit_akt = zeit_diff(zs->sek2, dyn->spiel_zeit_start);
    usr->spiel_anz += 1;
    usr->g_spiel_anz += 1;
    dyn->g_spiel_anz += 1;

    // Automatic save.
    const int32_t intervall = speich_intervall(usr->datei_speich);
    if (intervall < 0) {
      dyn->spiel_zeit_speich = zs->sek2;
      zs->sek_diff = 0;
    } else if (usr->datei_speich == 1) {
      dyn->spiel_zeit_speich = zeit_diff(zs->sek2, 1);
      zs->sek_diff = 0;
    } else {
      zs->sek_diff = intervall;
    }
    if (zeit_diff(zs->sek2, dyn->spiel_zeit_speich) > zs->sek_diff) {
      dyn->spiel_zeit_speich = zs->sek2;
      spiel_datei_sicher(autnum);
    }

    zs->sek1 = zs->sek2;

    // Records are reached afresh after the save (no pointers are kept across calls).
    dyn = autsa.autodyn[autnum];
    usr = autsa.autouser[autnum];
    if (usr->muenzsp_akt < prj->spiel_kosten) {
      bas_aus(autnum, 11, 1);
      phase_setzen(dyn, PHASE_GUTHABEN);
    } else {
      start_tasten(prj, 1);
      dyn->spiel_zyk = 0;
    }
    return;
  }

  if (dyn->phasen_zyk >= prj->zyk_werte[1]) {
    start_tasten(prj, 0);
    dyn->phasen_zyk = 0;
    dyn->phasen_stat = 0;
    dyn->phase = PHASE_WALZEN;
    zaehl_set(autnum, 1, 1, 3);
  }
}

void phase_walzen(int autnum, T_SPIEL_ZUST* zs) {
  if (walz_lauf(autnum) != 0) return;
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  T_DYNUSER* usr = autsa.autouser[autnum];
  zs->sondersp_schalt_akt = 0;
  dyn->gwm_phase = 1;
  const uint16_t g = dyn->walz_gewinn;
  // The statistics have a place for the win indices 0..23 only; higher ones are
  // evaluated but not counted.
  if (g != 0xFFFF && g < WALZ_USL_MAX) {
    usr->walz_gew[g] = static_cast<uint16_t>(usr->walz_gew[g] + 1);
    usr->g_walz_gew[g] = static_cast<uint16_t>(usr->g_walz_gew[g] + 1);
    dyn->g_walz_gew[g] = static_cast<uint16_t>(dyn->g_walz_gew[g] + 1);
  }
  gewinn_ausw(autnum, static_cast<int16_t>(g));
}

void phase_ausw_ende(int autnum, T_SPIEL_ZUST* zs) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  zs->sondersp_schalt_akt = 0;
  dyn->gwm_phase = 0;
  bas_aus(autnum, 7, 0);
  bas_aus(autnum, 6, autsa.autouser[autnum]->risiko_auto == 0 ? 0 : 2);
  if (dyn->gew_erz == 0) {
    aussp_set(autnum, 5, 4);
    dyn->phase = PHASE_NIETE;
  } else {
    dyn->phase = PHASE_BLASE;
  }
  dyn->phasen_zyk = 0;
}

// Phases 3 and 4: the counter z takes the credit; the evaluation goes on when it is idle.
void phase_zaehlen(int autnum, int z) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  if (dyn->phasen_zyk == 0)
    dyn->zahl_phase[z] = 1;
  else if (dyn->zahl_phase[z] == 0)
    gewinn_ausw(autnum, -1);
}

void phase_aussp(int autnum, T_SPIEL_ZUST* zs) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  zs->sondersp_schalt_akt = 0;
  dyn->gwm_phase = 3;
  if (paus_spiel(autnum) == 0) {
    autsa.autoprj[autnum]->ergli[20].sperr = 1;
    gewinn_ausw(autnum, static_cast<int16_t>(autsa.autodyn[autnum]->aussp_gewinn));
  }
}

void phase_risiko(int autnum, T_SPIEL_ZUST* zs) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  zs->sondersp_schalt_akt = 0;
  dyn->gwm_phase = 2;
  risiko_bearb(autnum);
  dyn = autsa.autodyn[autnum];
  if (dyn->risiko_phase == 4)
    gewinn_ausw(autnum, dyn->risiko_gewinn);
  else if (dyn->risiko_phase == 0)
    // A request the ladder refused (no step above the start): nothing runs that could
    // ever finish, so the evaluation goes on without a risk result.
    gewinn_ausw(autnum, -1);
}

void phase_niete(int autnum) {
  if (paus_spiel(autnum) == 0) phase_setzen(autsa.autodyn[autnum], PHASE_BLASE);
}

void phase_auszahl(int autnum, T_SPIEL_ZUST* zs) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  if (dyn->phasen_zyk == 0) {
    auszahlung_melden(autsa.autouser[autnum]->muenzsp_akt);
    zaehl_set(autnum, 1, 5, 0);
    autsa.autouser[autnum]->auto_geldeinw = 0;
    tast_gr_bearb(autnum, 2, 0);
  } else if (dyn->zahl_phase[1] == 0) {
    phase_setzen(dyn, PHASE_START);
    zs->gaus_merk = 0;
    tast_gr_bearb(autnum, 2, 1);
  }
}

// A lamp of the project's list burns out (speech bubble 5).
void lampe_durch(int autnum) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  int n = prj->lamp_durch[0][0];
  if (n < 1) return;  // no lamp that can burn out
  if (n > LAMP_MAX - 1) n = LAMP_MAX - 1;
  const int b = zufall_wert(1, n);
  if (b < 1 || b > n) return;
  const int16_t l = prj->lamp_durch[0][b];
  int c = 0;
  for (; c < LAMP_MAX && dyn->lamp_durch[c] != -1; ++c)
    if (dyn->lamp_durch[c] == l) return;  // already out
  if (c < LAMP_MAX - 1) {
    dyn->lamp_durch[c] = l;
    dyn->lamp_durch[c + 1] = -1;
    aut_bild_anz(autnum, l, 0, 0, ABA_SPERR);
    if (prj->lamp_durch[1][b] != -1) aut_bild_anz(autnum, prj->lamp_durch[1][b], 0, 0, ABA_SPERR);
  } else {
    s_fehl(1, "Projektierungsfehler in Routine %s|1|Die Liste lamp_durch[..] ist voll !|1|Weiter",
           "s_men_spiel");
  }
}

void phase_blase(int autnum) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  const T_DYNUSER* usr = autsa.autouser[autnum];
  if (usr->sprechblasen == 1 && dyn->phasen_zyk == 0) {
    dyn->phasen_zyk = 1;
    if (dyn->sprech_mode == 0) dyn->sprech_mode = static_cast<int16_t>(zufall_wert(5, 7));
    if (dyn->sprech_mode == 5) lampe_durch(autnum);
    dyn = autsa.autodyn[autnum];
    bas_aus(autnum, 13, dyn->sprech_mode);
    tast_gr_bearb(autnum, 1, 0);
    // The main keys are off while the bubble shows, all but the one that closes it: it
    // belongs to the same group, and with it off the bubble could never be closed.
    autsa.autoprj[autnum]->ergli[EREIG_BLASE_ZU].sperr = 1;
    aussp_set(autnum, 5, 10);
    return;
  }
  // The bubble also ends for the keys of the end, manual, settings and cash-out events,
  // which the loop has carried out in this pass already.
  const int16_t e = autsa.autodyn[autnum]->ereig;
  if (usr->sprechblasen == 0 || paus_spiel(autnum) == 0 || e == EREIG_BLASE_ZU ||
      spiel_blasen_taste(e)) {
    bas_aus(autnum, 13, 0);
    phase_setzen(autsa.autodyn[autnum], PHASE_SPIELENDE);
    tast_gr_bearb(autnum, 1, 1);
  }
}

void phase_guthaben(int autnum, T_SPIEL_ZUST* zs) {
  // A cash-out asked for while the credit is below the price: phase 0 takes it up.
  if (zs->gaus_merk == 1) {
    bas_aus(autnum, 11, 0);
    phase_setzen(autsa.autodyn[autnum], PHASE_START);
    return;
  }
  if (autsa.autouser[autnum]->sondersp_akt == 0 && paus_spiel(autnum) == 0)
    aussp_set(autnum, 5, zufall_wert(5, 9));
  if (autsa.autouser[autnum]->muenzsp_akt >= autsa.autoprj[autnum]->spiel_kosten) {
    bas_aus(autnum, 11, 0);
    phase_setzen(autsa.autodyn[autnum], PHASE_START);
  }
}

void phase_spielende(int autnum, T_SPIEL_ZUST* zs) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  if (dyn->phasen_zyk != 0) {
    if (dyn->zahl_phase[1] == 0) phase_setzen(dyn, PHASE_START);
    return;
  }
  zs->sondersp_schalt_akt = 1;
  if (dyn->sond_erst == 0) {
    const T_DYNUSER* usr = autsa.autouser[autnum];
    if (usr->sondersp_akt == 1 && dyn->sond_gew1 == 0) {
      bas_aus(autnum, 8, 1);  // the last special game of a series without a win is kept
    } else {
      bas_aus(autnum, 8, 0);
      zaehl_set(autnum, 0, 3, 0);
    }
  } else {
    dyn->sond_erst = 0;
  }
  const T_DYNUSER* usr = autsa.autouser[autnum];
  if (usr->muenzsp_akt >= usr->muenzsp_bis) {
    bas_aus(autnum, 10, 2);
    // The credit limit takes money out as a cash-out pays it: the player is told so.
    const uint16_t vorher = usr->muenzsp_akt;
    zaehl_set(autnum, 1, 4, 100);
    const uint16_t nachher = autsa.autouser[autnum]->muenzsp_akt;
    if (nachher < vorher) auszahlung_melden(uint16_t(vorher - nachher));
  }
}

}  // namespace

void spiel_phase(int autnum, T_SPIEL_ZUST* zs) {
  switch (autsa.autodyn[autnum]->phase) {
    case PHASE_VORSPIEL: phase_vorspiel(autnum); break;
    case PHASE_START: phase_start(autnum, zs); break;
    case PHASE_WALZEN: phase_walzen(autnum, zs); break;
    case PHASE_AUSW_ENDE: phase_ausw_ende(autnum, zs); break;
    case PHASE_GELD: phase_zaehlen(autnum, 1); break;
    case PHASE_SONDER: phase_zaehlen(autnum, 0); break;
    case PHASE_AUSSP: phase_aussp(autnum, zs); break;
    case PHASE_RISIKO: phase_risiko(autnum, zs); break;
    case PHASE_NIETE: phase_niete(autnum); break;
    case PHASE_AUSZAHL: phase_auszahl(autnum, zs); break;
    case PHASE_BLASE: phase_blase(autnum); break;
    case PHASE_GUTHABEN: phase_guthaben(autnum, zs); break;
    case PHASE_SPIELENDE: phase_spielende(autnum, zs); break;
    default: break;  // phase 99 and unknown phases have no step
  }
}
