// SPDX-License-Identifier: GPL-3.0-or-later
// The phases of a game, driven pass by pass on the fixture machine.
#include "spiel_fix.h"

#include "mechanics/m_vm.h"

namespace gametest {
namespace {

TEST_F(Spiel, GameStartWithExactlyThePrice) {
  tast_gr_bearb(A, 1, 1);
  guthaben(3);  // spiel_kosten
  const uint32_t games = usr()->spiel_anz, g_dyn = dyn()->g_spiel_anz;
  new_phase(PHASE_START);
  pass();
  EXPECT_EQ(+dyn()->phase, PHASE_START);
  EXPECT_EQ(+dyn()->spiel_zyk, 0);
  EXPECT_EQ(+dyn()->gew_ind, -1);
  for (int e : {EREIG_STOP_L, EREIG_STOP_R, EREIG_START}) EXPECT_EQ(+prj()->ergli[e].sperr, 1);
  EXPECT_EQ(+usr()->spiel_anz, games + 1);
  EXPECT_EQ(+usr()->g_spiel_anz, 1u);
  EXPECT_EQ(+dyn()->g_spiel_anz, g_dyn + 1);
  // The reels start zyk_werte[1] cycles after the first step, and the game is paid.
  int n = 0;
  while (dyn()->phase == PHASE_START && n < 100) {
    pass();
    ++n;
  }
  EXPECT_EQ(n, +prj()->zyk_werte[1]);
  EXPECT_EQ(+dyn()->phase, PHASE_WALZEN);
  EXPECT_EQ(+usr()->muenzsp_akt, 0);
  for (int e : {EREIG_STOP_L, EREIG_STOP_R, EREIG_START}) EXPECT_EQ(+prj()->ergli[e].sperr, 0);
}

TEST_F(Spiel, StartKeyActsInTheSamePassOnReelsAndAutomaticMode) {
  // The start key during the first zyk_werte[0] cycles after a game start toggles the
  // automatic start (after the phase step) and is the reel key in the same pass.
  tast_gr_bearb(A, 1, 1);
  guthaben(3);
  usr()->start_auto = 1;
  new_phase(PHASE_START);
  pass();
  const int n = bis([&] { return dyn()->phase == PHASE_WALZEN && prj()->ergli[EREIG_START].sperr == 1; },
                    500);
  ASSERT_LT(n, 500);
  ASSERT_LT(+dyn()->spiel_zyk, prj()->zyk_werte[0] - 1);
  ASSERT_EQ(+dyn()->walz_tast_akt[0], 1);  // reel 0's key window is open
  pass(EREIG_START);
  EXPECT_EQ(+dyn()->walz_tast_akt[0], 2);  // the reel took the key
  EXPECT_EQ(+usr()->start_auto, 0);        // and the automatic start went off
}

TEST_F(Spiel, GameStartWithoutEnoughCredit) {
  guthaben(2);
  new_phase(PHASE_START);
  pass();
  EXPECT_EQ(+dyn()->phase, PHASE_GUTHABEN);
  EXPECT_EQ(+usr()->spiel_anz, 1u);  // every entry into phase 0 counts as a game
  EXPECT_EQ(+prj()->ergli[EREIG_START].sperr, 0);
  // A coin brings the machine back to phase 0.
  tast_gr_bearb(A, 1, 1);
  pass(EREIG_MUENZ_1);
  EXPECT_EQ(+dyn()->phase, PHASE_START);
}

// Messages of the platform's notification (the window title, or the terminal).
std::string g_meldungen;
void meldung(const std::string& utf8) { g_meldungen += utf8 + "|"; }

TEST_F(Spiel, PayoutOnlyInPhaseZero) {
  g_meldungen.clear();
  pc_host_set_notify(meldung);
  tast_gr_bearb(A, 1, 1);
  guthaben(25);
  usr()->auto_geldeinw = 1;
  dyn()->phase = PHASE_WARTEN;
  dyn()->zzl_phase = 3;
  dyn()->apn_phase = PHASE_START;
  pass(EREIG_AUSZAHL);
  EXPECT_EQ(zs_.gaus_merk, 1);
  bis([&] { return dyn()->phase == PHASE_AUSZAHL; }, 10);
  ASSERT_EQ(+dyn()->phase, PHASE_AUSZAHL);
  pass();  // first step: all money out, automatic coins off, settings and coins locked
  EXPECT_EQ(+usr()->muenzsp_akt, 0);
  EXPECT_EQ(g_meldungen, "Ausgezahlt: 2,50 DM|");
  EXPECT_EQ(+usr()->auto_geldeinw, 0);
  for (int e : {2, 15, 16, 17, 18}) EXPECT_EQ(+prj()->ergli[e].sperr, 0) << e;
  EXPECT_EQ(+prj()->ergli[0].sperr, 1);
  const int n = bis([&] { return dyn()->phase != PHASE_AUSZAHL; }, 1000);
  EXPECT_GT(n, 1);  // the counter counts down first
  EXPECT_EQ(+dyn()->zahl_phase[1], 0);
  EXPECT_EQ(zs_.gaus_merk, 0);
  for (int e : {2, 15, 16, 17, 18}) EXPECT_EQ(+prj()->ergli[e].sperr, 1) << e;
  EXPECT_EQ(+dyn()->phase, PHASE_START);
  pass();  // no credit, no automatic coin: waiting for money
  EXPECT_EQ(+dyn()->phase, PHASE_GUTHABEN);
}

TEST_F(Spiel, PayoutBelowTheGamePrice) {
  g_meldungen.clear();
  pc_host_set_notify(meldung);
  // 0.20 DM, below the price: the machine waits for money, and a cash-out pays it out.
  tast_gr_bearb(A, 1, 1);
  guthaben(2);
  new_phase(PHASE_START);
  pass();
  ASSERT_EQ(+dyn()->phase, PHASE_GUTHABEN);
  pass(EREIG_AUSZAHL);
  bis([&] { return dyn()->phase == PHASE_AUSZAHL; }, 50);
  ASSERT_EQ(+dyn()->phase, PHASE_AUSZAHL);
  bis([&] { return dyn()->phase != PHASE_AUSZAHL; }, 1000);
  EXPECT_EQ(+usr()->muenzsp_akt, 0);
  EXPECT_EQ(zs_.gaus_merk, 0);
  pass();
  EXPECT_EQ(+dyn()->phase, PHASE_GUTHABEN);
  EXPECT_EQ(g_meldungen, "Ausgezahlt: 0,20 DM|");
}

TEST_F(Spiel, GameEndSpecialGamesAndCreditLimit) {
  struct Case {
    const char* what;
    int sond_erst, sond_gew1, special, guthaben;
    int expected_special, erw_guthaben;
    const char* meldung;  // what the player is told
  };
  const Case cases[] = {
      {"last special game of a series without a win is kept", 0, 0, 1, 0, 1, 0, ""},
      {"last special game after a win is used", 0, 1, 1, 0, 0, 0, ""},
      {"one special game used", 0, 0, 5, 0, 4, 0, ""},
      {"series begun in this game: nothing used", 1, 0, 5, 0, 5, 0, ""},
      {"no special games", 0, 0, 0, 0, 0, 0, ""},
      {"credit at the limit: 100 units out", 0, 0, 0, 113, 0, 13, "Ausgezahlt: 10,00 DM|"},
      {"credit below the limit", 0, 0, 0, 112, 0, 112, ""},
  };
  pc_host_set_notify(meldung);
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    g_meldungen.clear();
    dyn()->sond_erst = static_cast<int16_t>(f.sond_erst);
    dyn()->sond_gew1 = static_cast<int16_t>(f.sond_gew1);
    special_games(f.special);
    guthaben(f.guthaben);
    zs_.sondersp_schalt_akt = 0;
    new_phase(PHASE_SPIELENDE);
    pass();
    EXPECT_EQ(+usr()->sondersp_akt, f.expected_special);
    EXPECT_EQ(+usr()->muenzsp_akt, f.erw_guthaben);
    EXPECT_EQ(g_meldungen, f.meldung);
    EXPECT_EQ(+dyn()->sond_erst, 0);
    EXPECT_EQ(zs_.sondersp_schalt_akt, 1);
    if (f.expected_special == 0) {
      EXPECT_EQ(+usr()->sondersp_art, 0);
    }
    // Back to phase 0 once the money counter is idle.
    const int n = bis([&] { return dyn()->phase != PHASE_SPIELENDE; }, 1000);
    EXPECT_EQ(+dyn()->zahl_phase[1], 0);
    if (f.guthaben == 113) {
      EXPECT_GT(n, 1);
    } else {
      EXPECT_EQ(n, 1);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Speech bubble and burnt-out lamps.

class SpeechBubble : public Spiel {
 protected:
  void SetUp() override {
    Spiel::SetUp();
    tast_gr_bearb(A, 1, 1);
    usr()->sprechblasen = 1;
    prj()->lamp_durch[0][0] = 2;
    prj()->lamp_durch[0][1] = 42;
    prj()->lamp_durch[0][2] = 42;  // both draws give lamp 42
    prj()->lamp_durch[1][1] = 43;
    prj()->lamp_durch[1][2] = 43;
    for (int b : {42, 43}) autsa.autosatz[A]->bildsatz[b].anz_sperr = 6;
    dyn()->apn_phase = PHASE_BLASE;  // the wait before the bubble has been served
  }
  int16_t sperre(int b) { return autsa.autosatz[A]->bildsatz[b].anz_sperr; }
};

TEST_F(SpeechBubble, LampBurnsOut) {
  dyn()->sprech_mode = 5;
  dyn()->lamp_durch[0] = 7;
  dyn()->lamp_durch[1] = -1;
  new_phase(PHASE_BLASE);
  pass();
  EXPECT_EQ(+dyn()->lamp_durch[0], 7);
  EXPECT_EQ(+dyn()->lamp_durch[1], 42);
  EXPECT_EQ(+dyn()->lamp_durch[2], -1);
  EXPECT_EQ(sperre(42), 5);
  EXPECT_EQ(sperre(43), 5);
  EXPECT_EQ(+dyn()->phasen_zyk, 1);
  EXPECT_EQ(+prj()->ergli[0].sperr, 0);  // main keys off during the bubble
  EXPECT_EQ(+prj()->ergli[EREIG_BLASE_ZU].sperr, 1);  // but the key that closes it
  const int n = bis([&] { return dyn()->phase != PHASE_BLASE; }, 2000);
  EXPECT_GT(n, 0);
  EXPECT_EQ(+dyn()->phase, PHASE_SPIELENDE);
  EXPECT_EQ(+prj()->ergli[0].sperr, 1);
}

TEST_F(SpeechBubble, EnterClosesTheBubble) {
  dyn()->sprech_mode = 6;
  new_phase(PHASE_BLASE);
  pass();
  pass();
  ASSERT_EQ(+dyn()->phase, PHASE_BLASE);
  // Enter reaches the close record through the key search while the other keys are off;
  // so do the keys of the end, manual, settings and cash-out events, not the coins.
  EXPECT_EQ(spiel_taste_such(A, 13, 0x1C), EREIG_BLASE_ZU);
  EXPECT_EQ(spiel_taste_such(A, 'q', 0x10), EREIG_ENDE);
  EXPECT_EQ(spiel_taste_such(A, 'h', 0x23), EREIG_ANLEIT);
  EXPECT_EQ(spiel_taste_such(A, 'e', 0x12), EREIG_EINST);
  EXPECT_EQ(spiel_taste_such(A, 'a', 0x1E), EREIG_AUSZAHL);
  EXPECT_EQ(spiel_taste_such(A, '1', 0x02), EREIG_KEINS);
  EXPECT_EQ(spiel_taste_such(A, 'p', 0x19), EREIG_KEINS);
  pass(EREIG_BLASE_ZU);
  EXPECT_EQ(+dyn()->phase, PHASE_SPIELENDE);
  EXPECT_EQ(+prj()->ergli[0].sperr, 1);
}

TEST_F(SpeechBubble, CashOutKeyClosesTheBubbleAndActs) {
  // The cash-out key during the bubble: the bubble ends in that pass, the request stands
  // and is paid at the next game start. A click is no key: the bubble's area stays 19's.
  guthaben(30);
  dyn()->sprech_mode = 6;
  new_phase(PHASE_BLASE);
  pass();
  pass();
  ASSERT_EQ(+dyn()->phase, PHASE_BLASE);
  pass(spiel_taste_such(A, 'a', 0x1E));
  EXPECT_EQ(+dyn()->phase, PHASE_SPIELENDE);
  EXPECT_EQ(zs_.gaus_merk, 1);
  bis([&] { return dyn()->phase == PHASE_AUSZAHL; }, 200);
  EXPECT_EQ(+dyn()->phase, PHASE_AUSZAHL);
}

TEST_F(SpeechBubble, LampAlreadyBurntOrListFull) {
  dyn()->sprech_mode = 5;
  dyn()->lamp_durch[0] = 42;
  dyn()->lamp_durch[1] = -1;
  new_phase(PHASE_BLASE);
  pass();
  EXPECT_EQ(+dyn()->lamp_durch[1], -1);
  EXPECT_EQ(sperre(42), 6);  // nothing happens for a lamp that is already out
  EXPECT_EQ(sperre(43), 6);

  // 49 burnt-out lamps: the next one is reported as a full list, the bubble still shows.
  for (int c = 0; c < LAMP_MAX - 1; ++c) dyn()->lamp_durch[c] = static_cast<int16_t>(100 + c);
  dyn()->lamp_durch[LAMP_MAX - 1] = -1;
  dyn()->sprech_mode = 5;
  new_phase(PHASE_BLASE);
  pass();
  EXPECT_EQ(+dyn()->lamp_durch[LAMP_MAX - 1], -1);
  EXPECT_EQ(sperre(42), 6);
  EXPECT_EQ(+dyn()->phasen_zyk, 1);
  EXPECT_NE(log_text().find("Die Liste lamp_durch[..] ist voll !"), std::string::npos);
}

TEST_F(SpeechBubble, RandomBubbleAndBubblesSwitchedOff) {
  dyn()->sprech_mode = 0;
  new_phase(PHASE_BLASE);
  pass();
  EXPECT_GE(+dyn()->sprech_mode, 5);
  EXPECT_LE(+dyn()->sprech_mode, 7);
  // Bubbles off: straight on to the end of the game in the first step.
  usr()->sprechblasen = 0;
  dyn()->sprech_mode = 5;
  dyn()->lamp_durch[0] = -1;
  new_phase(PHASE_BLASE);
  pass();
  EXPECT_EQ(+dyn()->phase, PHASE_SPIELENDE);
  EXPECT_EQ(+dyn()->lamp_durch[0], -1);
  EXPECT_EQ(+prj()->ergli[0].sperr, 1);
}

// ---------------------------------------------------------------------------------------
// Reels, evaluation end and risk game.

// One reel whose only phase is the end entry: the run ends in its first call with every
// symbol carrying identifier bit 31, which wins walz_usl[0].
void one_reel(T_PRJAUT* p, int16_t won) {
  p->walz_anz_akt = 1;
  p->walz_art[0] = 2;
  p->walz_bereich[0][0] = 101;
  p->walz_bereich[0][1] = 124;
  std::memset(p->walz_zyk_prj, 0, sizeof p->walz_zyk_prj);
  p->walz_zyk_prj[0][0][2] = 0x8000;
  for (int s = 0; s < WALZ_POS_MAX; ++s) p->walz_bkenn[0][s] = 0x80000000u;
  p->walz_usl[0] = won;
  p->walz_ereig_num[0][0] = 0xFFFF;
  p->walz_ereig_num[1][0] = 0xFFFF;
}

TEST_F(Spiel, ReelWinInTheStatistics) {
  struct Case {
    int16_t won;
    bool counted;
  };
  for (const Case& f : {Case{5, true}, Case{23, true}, Case{30, false}, Case{-1, false}}) {
    SCOPED_TRACE(f.won);
    one_reel(prj(), f.won);
    if (f.won >= 0) std::memset(&prj()->gwerm[f.won], 0, sizeof prj()->gwerm[f.won]);
    const uint16_t vorher = f.counted ? usr()->walz_gew[f.won] : 0;
    const uint16_t dyn_before = f.counted ? dyn()->g_walz_gew[f.won] : 0;
    new_phase(PHASE_WALZEN);
    pass();
    EXPECT_EQ(+dyn()->walz_gewinn, static_cast<uint16_t>(f.won));
    EXPECT_EQ(+dyn()->gwm_phase, 1);
    EXPECT_EQ(zs_.sondersp_schalt_akt, 0);
    // Nothing to credit: the evaluation has ended (possibly behind its wait).
    EXPECT_TRUE(dyn()->phase == PHASE_AUSW_ENDE ||
                (dyn()->phase == PHASE_WARTEN && dyn()->apn_phase == PHASE_AUSW_ENDE));
    if (f.counted) {
      EXPECT_EQ(+usr()->walz_gew[f.won], vorher + 1);
      EXPECT_EQ(+usr()->g_walz_gew[f.won], vorher + 1);
      EXPECT_EQ(+dyn()->g_walz_gew[f.won], dyn_before + 1);
    }
  }
  uint32_t summe = 0;
  for (int i = 0; i < WALZ_USL_MAX; ++i) summe += usr()->walz_gew[i];
  EXPECT_EQ(summe, 2u);
}

TEST_F(Spiel, EndOfEvaluationLossOrWin) {
  struct Case {
    int gew_erz, risiko_auto, erw_phase;
  };
  for (const Case& f : {Case{0, 1, PHASE_NIETE}, Case{1, 0, PHASE_BLASE}}) {
    dyn()->gew_erz = static_cast<int16_t>(f.gew_erz);
    usr()->risiko_auto = static_cast<uint16_t>(f.risiko_auto);
    dyn()->gwm_phase = 2;
    dyn()->apn_phase = PHASE_AUSW_ENDE;  // its wait already served
    new_phase(PHASE_AUSW_ENDE);
    pass();
    EXPECT_EQ(+dyn()->gwm_phase, 0);
    // Phase 7 and 9 both have a wait of 30 resp. 18 cycles for win stage 0.
    EXPECT_EQ(+dyn()->phase, PHASE_WARTEN);
    EXPECT_EQ(+dyn()->apn_phase, f.erw_phase);
    EXPECT_EQ(zs_.sondersp_schalt_akt, 0);
  }
}

TEST_F(Spiel, RiskWithoutAStepAboveDoesNotHang) {
  // A risk request on the top step of ladder 0, which has no step above: the game must
  // leave its risk phase, whatever the ladder makes of the request.
  dyn()->risiko_phase = 1;
  dyn()->risiko_art = 0;
  dyn()->risiko_start = static_cast<int16_t>(prj()->risiko_zuli_eintr[0] - 1);
  dyn()->gew_ind = 3;
  dyn()->phasen_stat = 4;  // as the evaluation leaves it after starting the risk game
  new_phase(PHASE_RISIKO);
  EXPECT_LE(bis([&] { return +dyn()->phase != PHASE_RISIKO; }, 200), 3);
  EXPECT_EQ(+dyn()->gwm_phase, 2);

  // No risk game running at all in the risk phase: the evaluation goes on to its end.
  dyn()->risiko_phase = 0;
  dyn()->phasen_stat = 4;
  dyn()->apn_phase = PHASE_AUSW_ENDE;  // its wait already served
  new_phase(PHASE_RISIKO);
  pass();
  EXPECT_EQ(+dyn()->phase, PHASE_AUSW_ENDE);
}

// ---------------------------------------------------------------------------------------
// Start-up show and the game-file load at its end.

TEST_F(Spiel, StartUpShowFourStagesThenLoadAGameFile) {
  T_DYNUSER saved = autouser;
  saved.muenzsp_akt = 77;
  saved.spiel_anz = 12;
  saved.g_spiel_anz = 40;
  game_file_write(game_file(), saved);

  tast_gr_bearb(A, 1, 0);
  dyn()->phase = PHASE_VORSPIEL;
  dyn()->phasen_stat = 0;
  dyn()->apn_phase = PHASE_VORSPIEL;
  std::vector<int> stufen;
  pass();
  stufen.push_back(dyn()->phasen_stat);
  key_name("Enter");  // file dialog: the current name DEMO
  int n = 0;
  while (dyn()->phase == PHASE_VORSPIEL && n < 20000) {
    pass();
    if (dyn()->phasen_stat != stufen.back()) stufen.push_back(dyn()->phasen_stat);
    ++n;
  }
  EXPECT_EQ(stufen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(+dyn()->phase, PHASE_START);
  EXPECT_EQ(+prj()->ergli[0].sperr, 1);  // main keys on
  EXPECT_NE(autsa.autouser[A], &autouser);
  EXPECT_EQ(+usr()->muenzsp_akt, 77);
  EXPECT_EQ(+usr()->spiel_anz, 0u);  // statistics since load cleared
  EXPECT_EQ(+usr()->g_spiel_anz, 40u);
  EXPECT_EQ(spiel_datei_eigen(A), 1);
}

TEST_F(Spiel, StartUpShowLoadCancelledPlaysOnTheBuiltInRecord) {
  autouser.muenzsp_akt = 9;  // left there by an earlier use of the built-in record
  autouser.spiel_anz = 5;
  tast_gr_bearb(A, 1, 0);
  dyn()->phase = PHASE_VORSPIEL;
  dyn()->phasen_stat = 0;
  dyn()->apn_phase = PHASE_VORSPIEL;
  key_name("Esc");  // file dialog cancelled
  bis([&] { return dyn()->phase != PHASE_VORSPIEL; }, 20000);
  EXPECT_EQ(+dyn()->phase, PHASE_START);
  EXPECT_EQ(autsa.autouser[A], &autouser);
  EXPECT_EQ(+usr()->muenzsp_akt, 9);
  EXPECT_EQ(+usr()->spiel_anz, 0u);
  EXPECT_EQ(spiel_datei_eigen(A), 0);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
}

}  // namespace
}  // namespace gametest
