// SPDX-License-Identifier: GPL-3.0-or-later
// The reel run: every reel goes through its timed phases, showing its start symbol,
// spinning images, its intermediate stop symbol or its end symbol. Positions and phase
// durations are drawn when the run begins; two key groups cut phases short.

#include <cstdint>

#include "data/globals.h"
#include "display/autbild.h"
#include "display/basaus.h"
#include "display/klang.h"
#include "display/zykl.h"
#include "mechanics/m_vm.h"
#include "base/zufall.h"

namespace {

// Phase flags.
constexpr uint16_t WF_START = 0x0001;     // show the start image
constexpr uint16_t WF_LAUF = 0x0002;      // spin
constexpr uint16_t WF_STOP = 0x0004;      // show the stop image
constexpr uint16_t WF_END = 0x0008;       // show the end image
constexpr uint16_t WF_G1_AUF = 0x0010;    // open the window of key group 1
constexpr uint16_t WF_G0_AUF = 0x0020;    // open the window of key group 0
constexpr uint16_t WF_G1_ZU = 0x0040;     // close the window of key group 1
constexpr uint16_t WF_G0_ZU = 0x0080;     // close the window of key group 0
constexpr uint16_t WF_FERTIG = 0x8000;    // end entry

// Identifier bits.
constexpr uint32_t BK_AUTO_WEITER = 1u << 7;  // automatic start goes on to the end position
constexpr uint32_t BK_NACHLAUF = 1u << 6;     // a group-1 key leaves the reel spinning
constexpr uint32_t BK_SPRECH1 = 1u << 9;
constexpr uint32_t BK_SPRECH2 = 1u << 8;
constexpr int BK_LINIEN = 22;  // bits 31..10 stand for walz_usl[0..21]

constexpr uint16_t KEINE_TASTE = 0xFFFF;  // ends a key group's event list

int walz_anzahl(const T_PRJAUT* prj) {
  return prj->walz_anz_akt > WALZ_MAX ? WALZ_MAX : prj->walz_anz_akt;
}

// Identifier bits of image `bild` on reel r; an image outside the reel's symbols has none.
uint32_t walz_kennung(const T_PRJAUT* prj, int r, uint16_t bild) {
  uint16_t ind = uint16_t(bild - prj->walz_bereich[r][0]);
  return ind < WALZ_POS_MAX ? prj->walz_bkenn[r][ind] : 0;
}

// Identifier bits common to the end symbols of all reels.
uint32_t walz_end_kennung(const T_PRJAUT* prj, const T_DYNAUT* dyn) {
  if (walz_anzahl(prj) == 0) return 0;  // no reels, no symbols in common
  uint32_t m = 0xFFFFFFFFu;
  for (int r = 0; r < walz_anzahl(prj); ++r) m &= walz_kennung(prj, r, dyn->walz_end[r]);
  return m;
}

bool in_gruppe(const T_PRJAUT* prj, int gruppe, int ereig) {
  if (ereig < 0) return false;
  for (int k = 0; k < WALZ_MAX && prj->walz_ereig_num[gruppe][k] != KEINE_TASTE; ++k) {
    if (prj->walz_ereig_num[gruppe][k] == ereig) return true;
  }
  return false;
}

// Enables or disables the events of a key group (events outside the list are skipped).
void gruppe_schalten(T_PRJAUT* prj, int gruppe, int16_t sperr) {
  for (int k = 0; k < WALZ_MAX && prj->walz_ereig_num[gruppe][k] != KEINE_TASTE; ++k) {
    uint16_t e = prj->walz_ereig_num[gruppe][k];
    if (e < ERGLI_MAX) prj->ergli[e].sperr = sperr;
  }
}

// Key lamps of a group: sequence 1 on / 0 off, 3 / 2 while automatic start is on.
void tasten_lampe(int autnum, const T_DYNUSER* usr, int gruppe, bool ein) {
  int seq = ein ? 1 : 0;
  if (usr->start_auto != 0) seq += 2;
  bas_aus(autnum, gruppe, seq);
}

// Start of the run: durations, positions, preloads.
void walz_beginn(int autnum, const T_PRJAUT* prj, T_DYNAUT* dyn) {
  for (int r = 0; r < walz_anzahl(prj); ++r) {
    for (int p = 0; p < WALZ_PHASE_MAX; ++p) {
      if (p > 0 && (prj->walz_zyk_prj[r][p][2] & WF_FERTIG)) break;
      uint16_t lo = prj->walz_zyk_prj[r][p][0];
      uint16_t hi = prj->walz_zyk_prj[r][p][1];
      dyn->walz_zyk_werte[r][p] = lo == hi ? lo : zufall_wert(lo, hi);
    }
    uint16_t erst = prj->walz_bereich[r][0];
    uint16_t letzt = prj->walz_bereich[r][1];
    if (prj->walz_art[r] == 1) {
      dyn->walz_stop[r] = zufall_wert(erst, letzt);
      // A reel with a single symbol cannot end elsewhere: it accepts equal positions.
      do {
        dyn->walz_end[r] = zufall_wert(erst, letzt);
      } while (dyn->walz_end[r] == dyn->walz_stop[r] && letzt > erst);
    } else {
      dyn->walz_stop[r] = 0;
      dyn->walz_end[r] = zufall_wert(erst, letzt);
    }
    if (prj->walz_art[r] == 1) aut_bild_anz(autnum, dyn->walz_stop[r], 0, 0, ABA_LADEN);
    aut_bild_anz(autnum, dyn->walz_end[r], 0, 0, ABA_LADEN);
    dyn->walz_phase[r] = 0;
    dyn->walz_zyk_z[r] = 0;
    dyn->walz_akt[r] = dyn->walz_start[r];
  }
}

void zeigen(int autnum, uint16_t bild) { zykl_eintr(autnum, bild, 0, 0, 0, 0); }

}  // namespace

int walz_gew_ind(int autnum, uint32_t bkenn) {
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  for (int k = 0; k < BK_LINIEN; ++k) {
    if ((bkenn & (1u << (31 - k))) && prj->walz_usl[k] != -1) return prj->walz_usl[k];
  }
  return -1;
}

int walz_sprech_mode(uint32_t bkenn) {
  if (bkenn & BK_SPRECH2) return 2;
  if (bkenn & BK_SPRECH1) return 1;
  return 0;
}

int walz_lauf(int autnum) {
  T_PRJAUT* prj = autsa.autoprj[autnum];
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  const T_DYNUSER* usr = autsa.autouser[autnum];

  if (dyn->phasen_zyk == 0) walz_beginn(autnum, prj, dyn);

  bool laeuft = false;
  const int walzen = walz_anzahl(prj);
  for (int r = 0; r < walzen; ++r) {
    uint16_t p = dyn->walz_phase[r];
    // A phase list without its end entry ends after its tenth entry.
    if (p >= WALZ_PHASE_MAX) continue;
    uint16_t flags = prj->walz_zyk_prj[r][p][2];
    if (flags & WF_FERTIG) continue;
    uint16_t d = dyn->walz_zyk_werte[r][p];
    laeuft = true;
    if (dyn->walz_zyk_z[r] >= d) {
      dyn->walz_phase[r] = uint16_t(p + 1);
      dyn->walz_zyk_z[r] = 0;
      continue;
    }

    bool baus = true;
    // The key groups' windows.
    if (flags & (WF_G0_AUF | WF_G0_ZU | WF_G1_AUF | WF_G1_ZU)) {
      // Key group 0 opens: the window decides between stop and end position.
      if (flags & WF_G0_AUF) {
        if (dyn->walz_tast_akt[0] == 0) {
          dyn->walz_tast_akt[0] = 1;
          tasten_lampe(autnum, usr, 0, true);
          gruppe_schalten(prj, 0, 1);
        } else if (in_gruppe(prj, 0, dyn->ereig)) {
          dyn->walz_zyk_z[r] = uint16_t(d - 1);
          dyn->walz_tast_akt[0] = 2;
        }
      }
      // Key group 0 closes: without the key the reel ends on its stop position.
      if ((flags & WF_G0_ZU) && dyn->walz_tast_akt[0] != 0) {
        tasten_lampe(autnum, usr, 0, false);
        gruppe_schalten(prj, 0, 0);
        bool weiter = dyn->walz_tast_akt[0] == 2 ||
                      (usr->start_auto == 1 &&
                       (walz_kennung(prj, r, dyn->walz_stop[r]) & BK_AUTO_WEITER));
        if (!weiter) {
          aut_bild_anz(autnum, dyn->walz_end[r], 0, 0, ABA_FREI);
          dyn->walz_end[r] = dyn->walz_stop[r];
          dyn->walz_zyk_z[r] = uint16_t(d - 1);
          baus = false;
        }
        dyn->walz_tast_akt[0] = 0;
      }
      // Key group 1 opens: a key stops the spinning reel early.
      if (flags & WF_G1_AUF) {
        if (dyn->walz_tast_akt[1] == 0) {
          dyn->walz_tast_akt[1] = 1;
          tasten_lampe(autnum, usr, 1, true);
          gruppe_schalten(prj, 1, 1);
        } else if (dyn->walz_tast_akt[1] == 1 && in_gruppe(prj, 1, dyn->ereig)) {
          dyn->walz_tast_akt[1] = 2;
          if (walz_end_kennung(prj, dyn) & BK_NACHLAUF) {
            dyn->walz_zyk_z[r] = uint16_t(d - 1 - prj->walz_zyk_tast[r]);
          } else {
            dyn->walz_zyk_z[r] = uint16_t(d - 1);
          }
          tasten_lampe(autnum, usr, 1, false);
          gruppe_schalten(prj, 1, 0);
        }
      }
      // Key group 1 closes.
      if ((flags & WF_G1_ZU) && dyn->walz_tast_akt[1] != 0) {
        dyn->walz_tast_akt[1] = 0;
        tasten_lampe(autnum, usr, 1, false);
        gruppe_schalten(prj, 1, 0);
      }
    }

    if (baus) {
      if (flags & WF_START) {
        if (dyn->walz_akt[r] != dyn->walz_start[r]) {
          dyn->walz_akt[r] = dyn->walz_start[r];
          zeigen(autnum, dyn->walz_akt[r]);
        }
      } else if (flags & WF_LAUF) {
        uint16_t anz = prj->walz_lauf_akt[r];
        if (anz < 1) anz = 1;
        if (anz > WALZ_LAUF_MAX) anz = WALZ_LAUF_MAX;
        dyn->walz_lauf_z[r] = uint16_t(dyn->walz_lauf_z[r] + 1);
        if (dyn->walz_lauf_z[r] >= anz) dyn->walz_lauf_z[r] = 0;
        dyn->walz_akt[r] = prj->walz_lauf_num[r][dyn->walz_lauf_z[r]];
        zeigen(autnum, dyn->walz_akt[r]);
      } else if (flags & WF_STOP) {
        if (dyn->walz_akt[r] != dyn->walz_stop[r]) {
          dyn->walz_akt[r] = dyn->walz_stop[r];
          zeigen(autnum, dyn->walz_akt[r]);
        }
      } else if (flags & WF_END) {
        // The end image becomes the next run's start image, also when it is shown
        // already (a reel that stayed on its stop position).
        dyn->walz_start[r] = dyn->walz_end[r];
        if (dyn->walz_akt[r] != dyn->walz_end[r]) {
          dyn->walz_akt[r] = dyn->walz_end[r];
          zeigen(autnum, dyn->walz_akt[r]);
        }
      }
      if (pc_sound_on) klang_walze(autnum, r, (flags & (WF_START | WF_LAUF)) == WF_LAUF);
    }
    dyn->walz_zyk_z[r] = uint16_t(dyn->walz_zyk_z[r] + 1);
  }
  if (laeuft) return 1;

  // Every reel sits on its end entry: the result.
  uint32_t m = walz_end_kennung(prj, dyn);
  dyn->walz_gewinn = uint16_t(walz_gew_ind(autnum, m));
  dyn->sprech_mode = int16_t(walz_sprech_mode(m));
  return 0;
}
