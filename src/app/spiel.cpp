// SPDX-License-Identifier: GPL-3.0-or-later
// The game loop: events, cycle counts, phase waits, automatic-mode keys, special-game
// lamps, the end question, the game-file guard and the close request.
#include "app/spiel.h"

#include <cstring>

#include "app/bilali.h"
#include "app/m_main.h"
#include "app/tastgr.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/autbild.h"
#include "display/basaus.h"
#include "display/klang.h"
#include "display/zykl.h"
#include "files/userdat.h"
#include "graphics/mouse.h"
#include "graphics/palette.h"
#include "mechanics/m_vm.h"
#include "platform/pc.h"
#include "platform/pc_watch.h"
#include "base/zufall.h"
#include "ui/anleit.h"
#include "ui/dialoge.h"
#include "base/fehler.h"
#include "ui/warnfeld.h"

namespace {

// The game file that belongs to the record in use of each machine: the record and the
// path it was loaded from or saved to in this run.
const T_DYNUSER* datei_satz[AUT_MAX];
char datei_pfad[AUT_MAX][PFAD_LEN];

// 1 while the loop of a machine runs (its play-time clock is set).
int16_t schleife_laeuft[AUT_MAX];

// 1 once the user has ended the program through the end question: the answer to the
// save question stands, a close request during the rest of the end saves nothing more.
int16_t ende_beantwortet[AUT_MAX];

// 1 while the close request is being handled.
int schliessen_laeuft = 0;

bool aut_gueltig(int autnum) {
  return autnum >= 0 && autnum < AUT_MAX && autsa.autoprj[autnum] != nullptr &&
         autsa.autodyn[autnum] != nullptr;
}

// Number of event records to search: ergli_akt, at most the size of the list.
int ergli_anz(const T_PRJAUT* prj) {
  return prj->ergli_akt < ERGLI_MAX ? prj->ergli_akt : ERGLI_MAX;
}

// Appends at most `max` characters of the text field `feld` to `ziel` (buffer of
// PFAD_LEN bytes); fields read from a file need not be terminated.
void feld_anh(char* ziel, const char* feld, size_t max) {
  size_t l = std::strlen(ziel);
  size_t n = strnlen(feld, max);
  if (l + n >= PFAD_LEN) n = PFAD_LEN - 1 - l;
  std::memcpy(ziel + l, feld, n);
  ziel[l + n] = 0;
}

// Path of the current game file: user_pfad + user_dnam + user_ext.
void datei_pfad_bau(int autnum, char* pfad) {
  const T_DYNAUT* dyn = autsa.autodyn[autnum];
  pfad[0] = 0;
  feld_anh(pfad, dyn->user_pfad, VERZ_LEN);
  feld_anh(pfad, dyn->user_dnam, DNAM_LEN);
  feld_anh(pfad, dyn->user_ext, EXT_LEN);
}

bool gleich_ohne_gross(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Loop state and entry.

void spiel_zust_init(T_SPIEL_ZUST* zs) {
  std::memset(zs, 0, sizeof(*zs));
  zs->gaus_merk = 0;
  zs->m_butt_bet = 0;
  zs->ende = 0;
  zs->leerlast_mess = 0;
  zs->sondersp_art_merk = 0;
  zs->sondersp_schalt_akt = 1;
  zs->sondersp_schalt_merk = 1;
  zs->phasen_merk = PHASE_SPIELENDE;
}

void spiel_eintritt(int autnum, T_SPIEL_ZUST* zs, bool prg_info) {
  spiel_zust_init(zs);
  pc_set_close_handler(spiel_schliessen);
  // No game file belongs to the record in use before the start-up show has loaded one.
  spiel_datei_vergiss(autnum);

  tast_gr_bearb(autnum, 0, 0);
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  dyn->phase = PHASE_VORSPIEL;
  dyn->phasen_stat = 0;
  tast_gr_bearb(autnum, 1, 0);
  dyn->apn_phase = PHASE_VORSPIEL;

  dyn->spiel_zyk = 0;
  dyn->phasen_zyk = 0;
  dyn->raus_akt = 0;
  dyn->raus_leer = 0;
  dyn->anleit_zeig = 0;
  if (autnum >= 0 && autnum < AUT_MAX) anleit_kopf_rt[autnum] = nullptr;
  dyn->anleit_status = 0;
  dyn->spiel_zeit_akt = 0;
  // The sequencer is idle at the start, also when the dynamic data comes from a run that
  // ended in the middle of a sequence: the start-up show then begins with its first stage
  // (a block still in its start phase would not take the new request).
  dyn->ps_akt_phase = 0x8000;
  dyn->ps_set_phase = 0x8000;
  dyn->ps_akt_zyk = 0;
  // Likewise no reel key window is open: a run that ended inside one would otherwise
  // leave the first game with a dead window or a key taken before it was pressed.
  for (int g = 0; g < WALZ_GRUP_MAX; ++g) dyn->walz_tast_akt[g] = 0;

  s_m_ab();
  zs->mx = m_xpos;
  zs->my = m_ypos;
  zs->mb = m_butt;
  pc_gettime(&zs->t1);

  // The picture is built while the screen is dark, then faded in.
  s_farb_ein(1);
  aut_bild_anz(autnum, 189, 0, 0, ABA_EIN);
  aut_bild_anz(autnum, 190, 0, 0, ABA_EIN);
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  for (int r = 0; r < prj->walz_anz_akt && r < WALZ_MAX; ++r)
    aut_bild_anz(autnum, autsa.autodyn[autnum]->walz_end[r], 0, 0, ABA_EIN);
  s_farb_blend(1, 10, 0, 2);
  s_farb_ein(0);
  bild_neuaufbau = 0;  // the picture is new

  if (prg_info) pi_ein(autsa.akt);

  stat_reset(autnum);

  const T_DYNUSER* usr = autsa.autouser[autnum];
  if (usr->risiko_auto == 1) bas_aus(autnum, 3, 1);
  if (usr->start_auto == 1) bas_aus(autnum, 2, 1);
  zaehl_set(autnum, 0, 0, 0);
  zaehl_set(autnum, 1, 0, 0);

  zs->sek1 = pc_time();
  dyn = autsa.autodyn[autnum];
  dyn->spiel_zeit_start = zs->sek1;
  dyn->spiel_zeit_speich = zs->sek1;
  if (autnum >= 0 && autnum < AUT_MAX) {
    schleife_laeuft[autnum] = 1;
    ende_beantwortet[autnum] = 0;
  }
}

void spiel_bild_neu(int autnum, T_SPIEL_ZUST* zs) {
  bild_neuaufbau = 0;
  if (!aut_gueltig(autnum) || autsa.autouser[autnum] == nullptr) return;
  aut_bild_anz(autnum, 189, 0, 0, ABA_EIN);
  aut_bild_anz(autnum, 190, 0, 0, ABA_EIN);
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  for (int r = 0; r < prj->walz_anz_akt && r < WALZ_MAX; ++r)
    aut_bild_anz(autnum, autsa.autodyn[autnum]->walz_end[r], 0, 0, ABA_EIN);
  const T_DYNUSER* usr = autsa.autouser[autnum];
  if (usr->risiko_auto == 1) bas_aus(autnum, 3, 1);
  if (usr->start_auto == 1) bas_aus(autnum, 2, 1);
  zaehl_set(autnum, 0, 0, 0);
  zaehl_set(autnum, 1, 0, 0);
  // The special-game lamps are shown again by the pass.
  zs->sondersp_art_merk = -1;
  zs->sondersp_schalt_merk = -1;
}

// ---------------------------------------------------------------------------------------
// Event searches.

bool spiel_blasen_taste(int ereig) {
  return ereig == EREIG_ENDE || ereig == EREIG_ANLEIT || ereig == EREIG_EINST ||
         ereig == EREIG_AUSZAHL;
}

int spiel_taste_such(int autnum, int zeichen, int scan_code) {
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  // While the speech bubble shows, the keys of its end, manual, settings and cash-out
  // events are taken (they close the bubble, Phase 9); their clicks stay off, since the
  // bubble lies over their hot areas.
  const bool blase = autsa.autodyn[autnum]->phase == PHASE_BLASE;
  const unsigned char z = static_cast<unsigned char>(zeichen);
  const int16_t s = static_cast<int16_t>(scan_code);
  for (int a = 0; a < ergli_anz(prj); ++a) {
    const T_EREIGSA& e = prj->ergli[a];
    const unsigned char c0 = static_cast<unsigned char>(e.c_code[0]);
    const unsigned char c1 = static_cast<unsigned char>(e.c_code[1]);
    bool trifft = false;
    if ((e.art & ART_ZEICHEN) && z != 0 && (z == c0 || z == c1))
      trifft = true;
    else if ((e.art & ART_SCANCODE) && s != 0 && s == e.s_code)
      trifft = true;
    else if ((e.art & ART_ZEICHEN) && c0 == '?' && c1 == '?')
      trifft = true;
    if (trifft) return e.sperr == 1 || (blase && spiel_blasen_taste(a)) ? a : EREIG_KEINS;
  }
  return EREIG_KEINS;
}

int spiel_maus_such(int autnum, T_SPIEL_ZUST* zs) {
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  if (zs->m_butt_bet == 1 && m_butt == 0) zs->m_butt_bet = 0;
  if (zs->m_butt_bet != 0) return EREIG_KEINS;
  if (!(m_butt == 1 || m_butt == 2 || m_xpos != zs->mx || m_ypos != zs->my))
    return EREIG_KEINS;
  for (int a = 0; a < ergli_anz(prj); ++a) {
    const T_EREIGSA& e = prj->ergli[a];
    if (e.sperr != 1) continue;
    const bool knopf = ((e.art & ART_MAUS_LINKS) && m_butt == 1) ||
                       ((e.art & ART_MAUS_RECHTS) && m_butt == 2);
    if (knopf && e.x1 <= m_xpos && m_xpos <= e.x2 && e.y1 <= m_ypos && m_ypos <= e.y2) {
      zs->m_butt_bet = 1;
      return a;
    }
  }
  return EREIG_KEINS;
}

void spiel_ereig_warten(int autnum, T_SPIEL_ZUST* zs) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  dyn->ereig = EREIG_KEINS;
  dyn->raus_akt = 0;
  for (;;) {
    // Keyboard: one key per poll.
    PC_REGS r{};
    r.h.ah = 0x01;
    pc_int86(0x16, &r);
    if (!(r.x.flags & PC_FLAG_ZERO)) {
      r = PC_REGS{};
      r.h.ah = 0x00;
      pc_int86(0x16, &r);
      ascii = static_cast<char>(r.h.al);
      scan = r.h.ah;
      dyn->ereig = static_cast<int16_t>(
          spiel_taste_such(autnum, static_cast<unsigned char>(ascii), scan));
    }
    // Mouse.
    if (dyn->ereig == EREIG_KEINS) {
      s_m_ab();
      dyn->ereig = static_cast<int16_t>(spiel_maus_such(autnum, zs));
    }
    // Clock: one tick per change of the hundredths.
    if (dyn->schritt_mode == 0 && dyn->ereig == EREIG_KEINS) {
      PC_TIME t;
      pc_gettime(&t);
      if (t.hundredths != zs->t1.hundredths) {
        dyn->ereig = EREIG_TAKT;
        zs->t1.hundredths = t.hundredths;
      }
    }
    if (dyn->schritt_mode == 0 && dyn->ereig == EREIG_KEINS)
      dyn->raus_akt = static_cast<uint16_t>(dyn->raus_akt + 1);
    if (dyn->ereig != EREIG_KEINS) return;
  }
}

// ---------------------------------------------------------------------------------------
// Interface events of a pass.

void spiel_ereig_bearb(int autnum, T_SPIEL_ZUST* zs) {
  const int e = autsa.autodyn[autnum]->ereig;
  const T_DYNUSER* usr = autsa.autouser[autnum];
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  if (e == EREIG_TASTE) {
    const uint16_t ph = autsa.autodyn[autnum]->phase;
    if (ph != PHASE_VORSPIEL && ph != PHASE_BLASE && usr->tast_belegung == 1)
      dia_hlp(autnum);
  } else if (e == EREIG_ANLEIT) {
    dia_hlp(autnum);
  } else if (e == EREIG_EINST) {
    dia_ein(autnum);
  } else if (e == 3 || e == 4) {
    // no action
  } else if (e == EREIG_PRGINFO) {
    pi_ein(autnum);
  } else if (e == EREIG_AUSZAHL) {
    if (usr->muenzsp_akt > 0) {
      bas_aus(autnum, 10, 3);
      zs->gaus_merk = 1;
    }
  } else if (e == EREIG_MUENZ_1) {
    zaehl_set(autnum, 1, 3, 1);
  } else if (e == EREIG_MUENZ_10) {
    zaehl_set(autnum, 1, 3, 10);
  } else if (e == EREIG_MUENZ_20) {
    zaehl_set(autnum, 1, 3, 20);
  } else if (e == EREIG_MUENZ_50 ||
             (usr->muenzsp_akt < prj->spiel_kosten && usr->auto_geldeinw == 1)) {
    // Coin key, or the automatic coin while the credit is below the game price (which
    // drops in with the coin's sound).
    if (e != EREIG_MUENZ_50 && pc_sound_on) klang_ereig(autnum, EREIG_MUENZ_50);
    zaehl_set(autnum, 1, 3, 50);
  } else if (e == EREIG_ENDE) {
    spiel_ende_frage(autnum, zs);
  }
}

void spiel_ende_frage(int autnum, T_SPIEL_ZUST* zs) {
  if (s_warnfeld("?|1|Soll das Programm beendet werden ?|2|Ja|(N)ein") != 1) return;
  for (;;) {
    if (s_userdat_speich(autnum, 1) == 0) {
      spiel_datei_merk(autnum);
      zs->ende = 1;
      return;
    }
    zs->mode = static_cast<int16_t>(s_warnfeld(
        "Spieldaten speichern|2|Sollen die Spieldaten vor dem Beenden|des Programms "
        "abgespeichert werden ?|3|(J)a|(N)ein|Abbruch"));
    if (zs->mode == 1) continue;
    if (zs->mode == 2) zs->ende = 1;
    return;  // 2: end without saving; any other answer: play on
  }
}

// ---------------------------------------------------------------------------------------
// Phase waits.

void spiel_phasen_wart(int autnum) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  if (dyn->phase == static_cast<uint16_t>(dyn->apn_phase) || dyn->phasen_zyk != 0) return;
  int a = 0;
  for (;;) {
    const T_PHWZYK& w = prj->phw_zyk[a];
    if (static_cast<uint16_t>(w.sp_phase) == dyn->phase && w.gew_phase == dyn->gwm_phase) {
      dyn->apn_phase = static_cast<int16_t>(dyn->phase);
      dyn->zzl_phase = static_cast<int16_t>(zufall_wert(w.zyk_min, w.zyk_max));
      dyn->phase = PHASE_WARTEN;
      return;
    }
    ++a;
    if (a >= PHW_MAX || prj->phw_zyk[a].gew_phase == -1 || dyn->phasen_zyk != 0) return;
  }
}

// ---------------------------------------------------------------------------------------
// The rest of a pass.

void spiel_zyklus(int autnum, T_SPIEL_ZUST* zs) {
  T_DYNAUT* dyn = autsa.autodyn[autnum];
  const T_PRJAUT* prj = autsa.autoprj[autnum];

  // Idle measurement over the first passes.
  if (dyn->spiel_zyk < prj->anz_zyk_raus &&
      static_cast<uint16_t>(zs->leerlast_mess) < prj->anz_zyk_raus) {
    ++zs->leerlast_mess;
    dyn->raus_leer = static_cast<uint16_t>(dyn->raus_leer + dyn->raus_akt);
  }

  s_m_ab();
  zs->mx = m_xpos;
  zs->my = m_ypos;
  zs->mb = m_butt;

  if (pc_sound_on) klang_ereig(autnum, dyn->ereig);
  spiel_ereig_bearb(autnum, zs);

  // Records are reached afresh after the dialogs (no pointers are kept across calls).
  dyn = autsa.autodyn[autnum];
  prj = autsa.autoprj[autnum];

  // A preview that follows the files: what changed is read again and shown.
  if (pc_files_changed()) bilali_neu_lad(autnum);
  if (bild_neuaufbau) spiel_bild_neu(autnum, zs);

  dyn->spiel_zyk = static_cast<uint16_t>(dyn->spiel_zyk + 1);
  if (dyn->phase == static_cast<uint16_t>(zs->phasen_merk))
    dyn->phasen_zyk = static_cast<uint16_t>(dyn->phasen_zyk + 1);
  zs->phasen_merk = static_cast<int16_t>(dyn->phase);

  // End of an inserted wait. The phase's first step runs in this pass; the phase is
  // noted as the one of this pass so that the next pass is its second step and does not
  // take the first step again (a game counted twice, two special games used up).
  if (dyn->phase == PHASE_WARTEN && dyn->phasen_zyk >= static_cast<uint16_t>(dyn->zzl_phase)) {
    dyn->phase = static_cast<uint16_t>(dyn->apn_phase);
    dyn->phasen_zyk = 0;
    zs->phasen_merk = static_cast<int16_t>(dyn->phase);
  }

  // The start-up show and the attract shows of a machine waiting for money flash its
  // lamps by themselves: their images make no sound.
  if (pc_sound_on) {
    klang_schau(autnum, dyn->phase == PHASE_VORSPIEL || dyn->phase == PHASE_GUTHABEN);
    klang_phase(autnum);
  }
  spiel_phase(autnum, zs);

  spiel_phasen_wart(autnum);

  // Automatic-mode keys during the first passes after a game start.
  dyn = autsa.autodyn[autnum];
  T_DYNUSER* usr = autsa.autouser[autnum];
  if (dyn->spiel_zyk < prj->zyk_werte[0] && dyn->ereig != EREIG_TAKT) {
    // The lamps show the switch; the window title (or the terminal) says it in words.
    if (dyn->ereig == EREIG_STOP_L || dyn->ereig == EREIG_STOP_R) {
      if (usr->risiko_auto == 0) {
        usr->risiko_auto = 1;
        usr->start_auto = 1;
        bas_aus(autnum, 3, 1);
        bas_aus(autnum, 2, 1);
        pc_notify("Risikoautomatik an, Startautomatik an");
      } else {
        usr->risiko_auto = 0;
        bas_aus(autnum, 3, 0);
        pc_notify("Risikoautomatik aus");
      }
    } else if (dyn->ereig == EREIG_START) {
      if (usr->start_auto == 0) {
        usr->start_auto = 1;
        bas_aus(autnum, 2, 1);
        pc_notify("Startautomatik an");
      } else {
        usr->start_auto = 0;
        bas_aus(autnum, 2, 0);
        pc_notify("Startautomatik aus");
      }
    }
  }

  // Special-game lamps.
  const int16_t art = static_cast<int16_t>(usr->sondersp_art);
  if (art != zs->sondersp_art_merk) bas_aus(autnum, 5, art);
  if (art != zs->sondersp_art_merk || zs->sondersp_schalt_akt != zs->sondersp_schalt_merk) {
    bas_aus(autnum, 4, (art != 0 && zs->sondersp_schalt_akt == 1) ? 1 : 0);
    zs->sondersp_art_merk = art;
    zs->sondersp_schalt_merk = zs->sondersp_schalt_akt;
  }

  zaehl_bearb(autnum);
  zykl_bearb(autnum);
}

void spiel_durchlauf(int autnum, T_SPIEL_ZUST* zs) {
  spiel_ereig_warten(autnum, zs);
  spiel_zyklus(autnum, zs);
}

int s_men_spiel(int autnum) {
  T_SPIEL_ZUST zs;
  spiel_eintritt(autnum, &zs);
  do {
    spiel_durchlauf(autnum, &zs);
  } while (zs.ende == 0);
  if (autnum >= 0 && autnum < AUT_MAX) {
    schleife_laeuft[autnum] = 0;
    ende_beantwortet[autnum] = 1;
  }
  s_farb_blend(0, 10, 0, 2);
  return 0;
}

// ---------------------------------------------------------------------------------------
// The game file of the record in use.

void spiel_datei_vergiss(int autnum) {
  if (autnum >= 0 && autnum < AUT_MAX) datei_satz[autnum] = nullptr;
}

void spiel_datei_merk(int autnum) {
  if (!aut_gueltig(autnum) || autsa.autouser[autnum] == nullptr) return;
  datei_satz[autnum] = autsa.autouser[autnum];
  datei_pfad_bau(autnum, datei_pfad[autnum]);
}

int spiel_datei_eigen(int autnum) {
  if (!aut_gueltig(autnum) || autsa.autouser[autnum] == nullptr) return 0;
  if (datei_satz[autnum] != autsa.autouser[autnum]) return 0;
  char pfad[PFAD_LEN];
  datei_pfad_bau(autnum, pfad);
  return gleich_ohne_gross(pfad, datei_pfad[autnum]) ? 1 : 0;
}

int spiel_datei_frei(int autnum) {
  if (!aut_gueltig(autnum) || autsa.autouser[autnum] == nullptr) return 0;
  if (spiel_datei_eigen(autnum)) return 1;
  char pfad[PFAD_LEN];
  datei_pfad_bau(autnum, pfad);
  PC_FFBLK ff;
  return pc_findfirst(pfad, &ff, 0) != 0 ? 1 : 0;
}

int spiel_datei_sicher(int autnum) {
  if (!spiel_datei_frei(autnum)) return 1;
  if (s_userdat_speich(autnum, 0) != 0) return 1;
  spiel_datei_merk(autnum);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Close request.

void spiel_schliessen_bereit() { schliessen_laeuft = 0; }

void spiel_schliessen() {
  if (schliessen_laeuft) return;
  schliessen_laeuft = 1;
  // A report whose box waits for the close request is never taken up again: the end's
  // own reports are handled as reports of their own, not as nested ones.
  s_fehl_reg = 0;
  s_fehl_leise = 0;
  const int a = autsa.akt;
  // An open manual keeps its place for the next run, as closing it would.
  if (aut_gueltig(a)) anleit_pos_merk(a);
  if (aut_gueltig(a) && autsa.autouser[a] != nullptr && !ende_beantwortet[a]) {
    // The play time of the session up to now goes into the saved record.
    if (schleife_laeuft[a])
      autsa.autodyn[a]->spiel_zeit_akt = pc_time() - autsa.autodyn[a]->spiel_zeit_start;
    spiel_datei_sicher(a);
  }
  pc_exit(prg_ende());
}

void spiel_anfang() {
  for (int a = 0; a < AUT_MAX; ++a) {
    datei_satz[a] = nullptr;
    datei_pfad[a][0] = '\0';
    schleife_laeuft[a] = 0;
    ende_beantwortet[a] = 0;
  }
  schliessen_laeuft = 0;
}
