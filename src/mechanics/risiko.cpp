// SPDX-License-Identifier: GPL-3.0-or-later
// The risk ladder: the next-step lamp and the zero lamp flash in turn; a gamble key moves
// the win one step up or loses it, the split key credits the last step's special games
// and goes one step down, or collects; timers let the machine gamble or collect by itself.

#include <cstdint>

#include "data/globals.h"
#include "display/basaus.h"
#include "display/klang.h"
#include "display/zykl.h"
#include "mechanics/m_vm.h"
#include "base/zufall.h"

namespace {

// Ladder phases.
constexpr int16_t RP_RUHE = 0;
constexpr int16_t RP_START = 1;
constexpr int16_t RP_SPIEL = 2;
constexpr int16_t RP_TEILEN = 3;
constexpr int16_t RP_ENDE = 4;

// Timers.
constexpr int T_AUTO = 0;     // delay before the machine may gamble by itself
constexpr int T_AUS = 1;      // time-out: the win is collected
constexpr int T_NULL = 2;     // zero lamp lit in the alternation
constexpr int T_NAECHST = 3;  // next-step lamp lit in the alternation
constexpr int T_SPERRE = 4;   // keys ignored until it has run down
constexpr int T_ANZEIGE = 5;  // display time of the finished ladder
constexpr int T_TEIL = 6;     // wait before a split is credited
constexpr int T_TEIL_AB = 7;  // wait after the split before the ladder steps down

enum Entscheid { KEINE, RISIKO, NEHMEN };

struct Leiter {
  T_PRJAUT* prj;
  T_DYNAUT* dyn;
  T_DYNUSER* usr;
  int autnum;
  int l;        // the ladder
  int eintr;    // its number of entries
};

// The running timers (read and written by value: the record is packed).
int16_t timer(const Leiter& L, int k) { return L.dyn->risiko_akt_zyk_werte[k]; }
void timer_setzen(const Leiter& L, int k, int16_t wert) { L.dyn->risiko_akt_zyk_werte[k] = wert; }

// Counts a timer down by one; true when it has just reached 0.
bool timer_ab(const Leiter& L, int k) {
  timer_setzen(L, k, int16_t(timer(L, k) - 1));
  return timer(L, k) == 0;
}

// A timer gets a draw between the ladder's bounds. A negative draw counts as 0; the two
// split timers are at least 1 cycle, since they act only when they run down to 0.
void timer_ziehen(const Leiter& L, int k) {
  uint16_t lo = uint16_t(L.prj->risiko_zyk_werte[L.l][k][0]);
  uint16_t hi = uint16_t(L.prj->risiko_zyk_werte[L.l][k][1]);
  int16_t t = int16_t(zufall_wert(lo, hi));
  if (t < 0) t = 0;
  if ((k == T_TEIL || k == T_TEIL_AB) && t < 1) t = 1;
  timer_setzen(L, k, t);
}

const T_ZULI_BG& eintrag(const Leiter& L, int g) { return L.prj->risiko_zuli[L.l][g]; }

void ein(const Leiter& L, int16_t bild) { zykl_eintr(L.autnum, bild, 0, 0, 0, 0); }
void aus(const Leiter& L, int16_t bild) { zykl_eintr(L.autnum, bild, 0, 0, 1, 0); }

void naechst_ein(const Leiter& L) { ein(L, eintrag(L, L.dyn->risiko_gewinn + 1).bild_l); }
void naechst_aus(const Leiter& L) { aus(L, eintrag(L, L.dyn->risiko_gewinn + 1).bild_l); }
void null_ein(const Leiter& L) { ein(L, eintrag(L, 0).bild_l); }
void null_aus(const Leiter& L) { aus(L, eintrag(L, 0).bild_l); }

// Risk statistics [ladder][from step][to step], ladders 0-2 only.
void statistik(const Leiter& L, int von, int nach) {
  if (L.l >= RISIKO_STAT_LEIT || von < 0 || von >= RISIKO_STUF_MAX || nach < 0 ||
      nach >= RISIKO_STUF_MAX) {
    return;
  }
  L.usr->risiko_gew[L.l][von][nach] = uint16_t(L.usr->risiko_gew[L.l][von][nach] + 1);
  L.usr->g_risiko_gew[L.l][von][nach] = uint16_t(L.usr->g_risiko_gew[L.l][von][nach] + 1);
  L.dyn->g_risiko_gew[L.l][von][nach] = uint16_t(L.dyn->g_risiko_gew[L.l][von][nach] + 1);
}

// The game ends on the current step with that step's win.
int16_t gewonnen_ende(const Leiter& L) {
  T_DYNAUT* dyn = L.dyn;
  statistik(L, dyn->risiko_start, dyn->risiko_gewinn);
  dyn->risiko_gewinn = eintrag(L, dyn->risiko_gewinn).gew_ind;
  dyn->sprech_mode = 3;
  dyn->risiko_phase = RP_ENDE;
  return RP_ENDE;
}

int16_t phase_start(const Leiter& L) {
  T_DYNAUT* dyn = L.dyn;
  T_PRJAUT* prj = L.prj;
  int start = dyn->risiko_start;
  if (L.l < 0 || L.l >= RISIKO_MAX || start < 0 || L.eintr <= start + 1) {
    // No step above the start (or no such ladder): the start step is collected at once,
    // so the game goes on with its win; outside the ladder there is nothing to credit.
    bool im_leiter = L.l >= 0 && L.l < RISIKO_MAX && start >= 0 && start < L.eintr;
    dyn->risiko_gewinn = im_leiter ? prj->risiko_zuli[L.l][start].gew_ind : int16_t(-1);
    if (im_leiter) {
      statistik(L, start, start);
      if (dyn->risiko_gewinn != -1) dyn->sprech_mode = 3;
    }
    dyn->risiko_akt_zyk_werte[T_ANZEIGE] = 1;
    dyn->risiko_phase = RP_ENDE;
    return RP_ENDE;
  }

  prj->ergli[10].sperr = 1;
  prj->ergli[11].sperr = 1;
  prj->ergli[13].sperr = 1;
  bas_aus(L.autnum, 6, L.usr->risiko_auto != 0 ? 3 : 1);
  dyn->risiko_phase = RP_SPIEL;
  dyn->risiko_gewinn = int16_t(start);
  dyn->risiko_akt_teil = 0;
  dyn->risiko_akt_stuf = 0;
  dyn->risiko_akt_sond = 0;
  for (int k = T_AUTO; k <= T_TEIL_AB; ++k) timer_ziehen(L, k);
  timer_setzen(L, T_NULL, 0);
  ein(L, eintrag(L, dyn->risiko_gewinn).bild_sl);
  naechst_ein(L);
  return RP_SPIEL;
}

int16_t phase_spiel(const Leiter& L) {
  T_DYNAUT* dyn = L.dyn;
  T_PRJAUT* prj = L.prj;
  const T_DYNUSER* usr = L.usr;
  Entscheid d = KEINE;

  // 1.-3. Timers; while the input lock runs, nothing is decided.
  if (timer(L, T_AUS) >= 0 && timer_ab(L, T_AUS)) d = NEHMEN;
  if (timer(L, T_SPERRE) > 0) timer_ab(L, T_SPERRE);
  if (timer(L, T_AUTO) > 0) timer_ab(L, T_AUTO);

  if (timer(L, T_SPERRE) == 0) {
    // 4. Keys.
    int g = dyn->risiko_gewinn;
    if (dyn->ereig == 10 || dyn->ereig == 11) {
      d = RISIKO;
    } else if (dyn->ereig == 13) {
      const T_ZULI_BG& e = eintrag(L, g);
      // Splitting on the bottom step would step below the ladder: it collects.
      if (e.teil_bearb == 0 || (e.teil_bearb == 1 && prj->risiko_teil_anz[L.l] <= dyn->risiko_akt_teil) ||
          g == 0) {
        d = NEHMEN;
      } else {
        dyn->risiko_akt_teil = int16_t(dyn->risiko_akt_teil + 1);
        naechst_aus(L);
        null_aus(L);
        dyn->risiko_phase = RP_TEILEN;
        return RP_TEILEN;
      }
    }
    // 5. The machine gambles by itself.
    if (dyn->ereig == -1 && timer(L, T_AUTO) == 0 && usr->risiko_auto == 1 &&
        (usr->sondersp_akt == 0 || usr->risiko_sondersp == 1)) {
      const T_ZULI_BG& e = eintrag(L, g);
      if (e.autr_bearb == 1) {
        d = RISIKO;
      } else if (e.autr_bearb == 2) {
        if ((L.l == 0 && uint16_t(e.sond_gew) < usr->risiko_links) ||
            (L.l == 1 && uint16_t(e.sond_gew) < usr->risiko_rechts)) {
          d = RISIKO;
        }
      }
    }

    // 6. Act on the decision.
    if (d == RISIKO) {
      if (zufall_wert(0, 1) == 0) {
        // Lost.
        ein(L, eintrag(L, g).bild_nl);
        null_ein(L);
        statistik(L, g, 0);
        dyn->risiko_gewinn = eintrag(L, 0).gew_ind;
        dyn->sprech_mode = 4;
        dyn->risiko_phase = RP_ENDE;
        return RP_ENDE;
      }
      // Won: one step up.
      g = g + 1;
      dyn->risiko_gewinn = int16_t(g);
      dyn->risiko_akt_stuf = int16_t(dyn->risiko_akt_stuf + 1);
      dyn->risiko_akt_sond =
          int16_t(dyn->risiko_akt_sond + eintrag(L, g).sond_gew - eintrag(L, g - 1).sond_gew);
      timer_ziehen(L, T_AUTO);
      timer_ziehen(L, T_AUS);
      timer_ziehen(L, T_NAECHST);
      timer_ziehen(L, T_SPERRE);
      ein(L, eintrag(L, g).bild_sl);
      if (pc_sound_on) klang_risiko(L.autnum, L.l, g);
      bool ende = g + 1 >= L.eintr || dyn->risiko_akt_stuf >= prj->risiko_stuf_anz[L.l] ||
                  int16_t(dyn->risiko_akt_sond + (eintrag(L, g + 1).sond_gew -
                                                   eintrag(L, g).sond_gew)) >
                      prj->risiko_sond_anz[L.l];
      if (ende) {
        ein(L, eintrag(L, g).bild_l);
        gewonnen_ende(L);
      } else {
        naechst_ein(L);
      }
      null_aus(L);
      return dyn->risiko_phase;
    }
    if (d == NEHMEN) {
      naechst_aus(L);
      ein(L, eintrag(L, g).bild_l);
      null_aus(L);
      return gewonnen_ende(L);
    }
  }

  // 7. Alternation of the next-step lamp and the zero lamp.
  if (timer(L, T_NAECHST) > 0) {
    if (timer_ab(L, T_NAECHST)) {
      null_ein(L);
      naechst_aus(L);
      timer_ziehen(L, T_NULL);
    }
  } else if (timer(L, T_NULL) > 0) {
    if (timer_ab(L, T_NULL)) {
      naechst_ein(L);
      null_aus(L);
      timer_ziehen(L, T_NAECHST);
    }
  }
  return RP_SPIEL;
}

int16_t phase_teilen(const Leiter& L) {
  T_DYNAUT* dyn = L.dyn;
  int g = dyn->risiko_gewinn;
  if (timer(L, T_TEIL) >= 0) {
    if (timer_ab(L, T_TEIL)) {
      int n = int16_t(eintrag(L, g).sond_gew - eintrag(L, g - 1).sond_gew);
      zaehl_set(L.autnum, 0, L.usr->sondersp_art == 2 ? 2 : 1, n);
    }
    return RP_TEILEN;
  }
  if (dyn->zahl_phase[0] != 0) return RP_TEILEN;
  if (timer(L, T_TEIL_AB) >= 0) {
    if (timer_ab(L, T_TEIL_AB)) {
      dyn->risiko_gewinn = int16_t(g - 1);
      timer_ziehen(L, T_AUTO);
      timer_ziehen(L, T_AUS);
      timer_ziehen(L, T_NAECHST);
      timer_ziehen(L, T_SPERRE);
      timer_ziehen(L, T_TEIL);
      timer_ziehen(L, T_TEIL_AB);
      naechst_ein(L);
      dyn->risiko_phase = RP_SPIEL;
    }
  }
  return dyn->risiko_phase;
}

int16_t phase_ende(const Leiter& L) {
  T_DYNAUT* dyn = L.dyn;
  if (timer(L, T_ANZEIGE) >= 0) {
    if (timer_ab(L, T_ANZEIGE)) {
      L.prj->ergli[10].sperr = 0;
      L.prj->ergli[11].sperr = 0;
      L.prj->ergli[13].sperr = 0;
      dyn->risiko_phase = RP_RUHE;
    }
  }
  return dyn->risiko_phase;
}

}  // namespace

int risiko_bearb(int autnum) {
  Leiter L;
  L.prj = autsa.autoprj[autnum];
  L.dyn = autsa.autodyn[autnum];
  L.usr = autsa.autouser[autnum];
  L.autnum = autnum;
  L.l = L.dyn->risiko_art;
  L.eintr = 0;
  if (L.l >= 0 && L.l < RISIKO_MAX) {
    L.eintr = L.prj->risiko_zuli_eintr[L.l];
    if (L.eintr > RISIKO_STUF_MAX) L.eintr = RISIKO_STUF_MAX;
    if (L.eintr < 0) L.eintr = 0;
  }

  switch (L.dyn->risiko_phase) {
    case RP_START:
      return phase_start(L);
    case RP_SPIEL:
    case RP_TEILEN:
      // A ladder or step that does not fit the ladder (a state loaded from a file) is
      // collected as it stands.
      if (L.l < 0 || L.l >= RISIKO_MAX || L.dyn->risiko_gewinn < 0 ||
          L.dyn->risiko_gewinn + 1 >= L.eintr ||
          (L.dyn->risiko_phase == RP_TEILEN && L.dyn->risiko_gewinn == 0)) {
        L.dyn->risiko_start = L.dyn->risiko_gewinn;
        return phase_start(L);
      }
      return L.dyn->risiko_phase == RP_SPIEL ? phase_spiel(L) : phase_teilen(L);
    case RP_ENDE:
      return phase_ende(L);
    default:
      return L.dyn->risiko_phase;
  }
}
