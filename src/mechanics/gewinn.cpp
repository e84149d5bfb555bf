// SPDX-License-Identifier: GPL-3.0-or-later
// Win evaluation: turns a win index (a row of the win table) into a display sequence,
// money, special games and at most one follow-up game, one crediting per call.

#include <cstdint>

#include "data/globals.h"
#include "display/basaus.h"
#include "mechanics/m_vm.h"

namespace {

// Evaluation steps (phasen_stat).
constexpr uint16_t GA_ANZEIGE = 0;
constexpr uint16_t GA_GELD = 1;
constexpr uint16_t GA_SONDER = 2;
constexpr uint16_t GA_FOLGE = 3;
constexpr uint16_t GA_ENDE = 4;

// Game-loop phases set here.
constexpr uint16_t PH_AUSW_ENDE = 2;
constexpr uint16_t PH_GELD = 3;
constexpr uint16_t PH_SONDER = 4;
constexpr uint16_t PH_AUSSP = 5;
constexpr uint16_t PH_RISIKO = 6;

void phase_setzen(T_DYNAUT* dyn, uint16_t phase) {
  dyn->phase = phase;
  dyn->phasen_zyk = 0;
}

}  // namespace

int gewinn_spalte(int autnum) {
  const T_DYNUSER* usr = autsa.autouser[autnum];
  if (usr->sondersp_akt == 0) return 0;
  if (usr->sondersp_art == 1) return usr->sondersp_akt < 10 ? 1 : 2;
  return 3;
}

int gewinn_ausw(int autnum, int ind_arg) {
  T_PRJAUT* prj = autsa.autoprj[autnum];
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  const T_DYNUSER* usr = autsa.autouser[autnum];

  int ind = int16_t(ind_arg);
  if (ind != -1) {
    dyn->gew_ind = int16_t(ind);
    dyn->phasen_stat = GA_ANZEIGE;
  } else {
    ind = dyn->gew_ind;
  }
  // A win index outside the table (from the project's reel, payout or ladder data) pays
  // nothing: the evaluation ends as if there were no win.
  if (ind < 0 || ind >= GWERM_MAX) {
    dyn->gew_ind = -1;
    phase_setzen(dyn, PH_AUSW_ENDE);
    return 0;
  }

  const T_GWERM& w = prj->gwerm[ind][gewinn_spalte(autnum)];

  if (dyn->phasen_stat == GA_ANZEIGE) {
    dyn->phasen_stat = GA_GELD;
    if (w.bearb_art & GW_BAS_AUS) bas_aus(autnum, w.bearb_art & 0xDFFF, w.bearb_para);
  }
  if (dyn->phasen_stat == GA_GELD) {
    dyn->phasen_stat = GA_SONDER;
    if (w.geld_anz != 0) {
      zaehl_set(autnum, 1, 2, w.geld_anz);
      dyn->zahl_phase[1] = 0;
      phase_setzen(dyn, PH_GELD);
      dyn->gew_erz = 1;
      dyn->sond_gew1 = 1;
      return 0;
    }
  }
  if (dyn->phasen_stat == GA_SONDER) {
    dyn->phasen_stat = GA_FOLGE;
    if (w.sond_anz != 0) {
      dyn->sond_gew1 = 1;
      int m = (w.sond_art == 1 && usr->sondersp_art != 2) ? 1 : 2;
      zaehl_set(autnum, 0, m, w.sond_anz);
      dyn->zahl_phase[0] = 0;
      phase_setzen(dyn, PH_SONDER);
      dyn->gew_erz = 1;
      return 0;
    }
  }
  if (dyn->phasen_stat == GA_FOLGE) {
    dyn->phasen_stat = GA_ENDE;
    if (w.bearb_art & GW_AUSSP) {
      phase_setzen(dyn, PH_AUSSP);
      prj->ergli[20].sperr = 0;
      aussp_set(autnum, w.bearb_art & 0x7FFF, -1);
      dyn->gew_erz = 1;
      dyn->sond_gew1 = 1;
      return 0;
    }
    if (w.bearb_art & GW_RISIKO) {
      phase_setzen(dyn, PH_RISIKO);
      dyn->risiko_phase = 1;
      dyn->risiko_art = int16_t(w.bearb_art & 0xBFFF);
      dyn->risiko_start = w.bearb_para;
      dyn->gew_erz = 1;
      dyn->sond_gew1 = 1;
      return 0;
    }
  }
  // Step 4, and any step value that is not one of the above.
  phase_setzen(dyn, PH_AUSW_ENDE);
  return 0;
}
