// SPDX-License-Identifier: GPL-3.0-or-later
// The display sequences the game flow shows: special-game lamps, automatic modes, money
// and insert-money displays, end of evaluation and of game, speech bubble, start-up show;
// and the loop's entry.
#include "spiel_fix.h"

namespace gametest {
namespace {

class GameDisplays : public Spiel {
 protected:
  void SetUp() override {
    Spiel::SetUp();
    probes_install();
    tast_gr_bearb(A, 1, 1);
  }
  // A pass in a long wait: no phase step runs.
  void warte_pass(int e = EREIG_TAKT) {
    dyn()->phase = PHASE_WARTEN;
    dyn()->zzl_phase = 10000;
    dyn()->apn_phase = PHASE_START;
    pass(e);
  }
};

TEST_F(GameDisplays, SpecialGameLampByKindAndPhase) {
  struct Case {
    int art, schalt;
    Folge kind_count, lampe;
  };
  const Case cases[] = {
      {1, 1, {1}, {1}},  // normal special games arrive: kind 1 and the lamp on
      {1, 1, {}, {}},    // nothing changed: nothing shown
      {1, 0, {}, {0}},   // a phase without the lamp (reels, evaluation)
      {2, 0, {2}, {0}},  // multiplied ones: kind 2, lamp still off in this phase
      {2, 1, {}, {1}},   // back in a phase with the lamp
      {0, 1, {0}, {0}},  // the last one used up
  };
  int i = 0;
  for (const Case& f : cases) {
    SCOPED_TRACE(i++);
    usr()->sondersp_art = static_cast<uint16_t>(f.art);
    zs_.sondersp_schalt_akt = static_cast<int16_t>(f.schalt);
    warte_pass();
    EXPECT_EQ(shown(5), f.kind_count);
    EXPECT_EQ(shown(4), f.lampe);
  }
}

std::string g_titel;
void titel(const std::string& utf8) { g_titel += utf8 + "|"; }

TEST_F(GameDisplays, AutomaticModeLampsFollowTheKeys) {
  // The lamps show each switch, the window title says it.
  g_titel.clear();
  pc_host_set_notify(titel);
  usr()->risiko_auto = 0;
  usr()->start_auto = 0;
  dyn()->spiel_zyk = 0;
  warte_pass(EREIG_START);
  EXPECT_EQ(shown(2), Folge{1});
  warte_pass(EREIG_START);
  EXPECT_EQ(shown(2), Folge{0});
  warte_pass(EREIG_STOP_L);  // gamble on switches start on as well
  EXPECT_EQ(shown(3), Folge{1});
  EXPECT_EQ(shown(2), Folge{1});
  warte_pass(EREIG_STOP_R);
  EXPECT_EQ(shown(3), Folge{0});
  EXPECT_EQ(shown(2), Folge{});
  EXPECT_EQ(g_titel, "Startautomatik an|Startautomatik aus|Risikoautomatik an, Startautomatik an|"
                     "Risikoautomatik aus|");
}

TEST_F(GameDisplays, MoneyDisplaysAtGameStartAndPayout) {
  struct Case {
    int guthaben;
    Folge geld, coin_in;
  };
  const Case cases[] = {{3, {1}, {}}, {300, {1}, {}}, {301, {0}, {}}, {2, {1}, {1}}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.guthaben);
    guthaben(f.guthaben);
    new_phase(PHASE_START);
    pass();
    EXPECT_EQ(shown(10), f.geld);
    EXPECT_EQ(shown(11), f.coin_in);
  }
  // Waiting for credit: a coin that brings the price ends the insert-money display.
  pass(EREIG_MUENZ_1);
  EXPECT_EQ(shown(11), Folge{0});
  EXPECT_EQ(+dyn()->phase, PHASE_START);
  // The cash-out request shows sequence 3 of the money block.
  warte_pass(EREIG_AUSZAHL);
  EXPECT_EQ(shown(10), Folge{3});
}

TEST_F(GameDisplays, EndOfTheEvaluationAndOfTheGame) {
  dyn()->apn_phase = PHASE_AUSW_ENDE;
  for (int risiko : {0, 1}) {
    usr()->risiko_auto = static_cast<uint16_t>(risiko);
    dyn()->gew_erz = 1;
    new_phase(PHASE_AUSW_ENDE);
    pass();
    EXPECT_EQ(shown(7), Folge{0});
    EXPECT_EQ(shown(6), Folge{risiko ? 2 : 0});
  }
  struct Case {
    int special, sond_gew1, guthaben;
    Folge game_end, geld;
  };
  const Case cases[] = {
      {1, 0, 0, {1}, {}},    // the last special game is kept
      {1, 1, 0, {0}, {}},    // used
      {0, 0, 0, {0}, {}},    // none there
      {0, 0, 113, {0}, {2}}, // credit limit: 100 units out
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << f.special << " " << f.sond_gew1 << " " << f.guthaben);
    special_games(f.special);
    dyn()->sond_gew1 = static_cast<int16_t>(f.sond_gew1);
    dyn()->sond_erst = 0;
    guthaben(f.guthaben);
    new_phase(PHASE_SPIELENDE);
    pass();
    EXPECT_EQ(shown(8), f.game_end);
    EXPECT_EQ(shown(10), f.geld);
  }
}

TEST_F(GameDisplays, SpeechBubbleOnAndOff) {
  usr()->sprechblasen = 1;
  dyn()->sprech_mode = 6;
  dyn()->apn_phase = PHASE_BLASE;
  new_phase(PHASE_BLASE);
  pass();
  EXPECT_EQ(shown(13), Folge{6});
  bis([&] { return dyn()->phase != PHASE_BLASE; }, 2000);
  EXPECT_EQ(shown(13), Folge{0});
  EXPECT_EQ(+dyn()->phase, PHASE_SPIELENDE);
}

TEST_F(GameDisplays, StartUpShowInFourStages) {
  tast_gr_bearb(A, 1, 0);
  dyn()->phase = PHASE_VORSPIEL;
  dyn()->phasen_stat = 0;
  dyn()->apn_phase = PHASE_VORSPIEL;
  key_name("Esc");  // no game file
  Folge stufen;
  for (int n = 0; n < 20000 && dyn()->phase == PHASE_VORSPIEL; ++n) {
    pass();
    for (int q : shown(12)) stufen.push_back(q);
  }
  EXPECT_EQ(stufen, (Folge{1, 2, 3, 4, 0}));
  // The loaded (here: built-in) settings are shown again with both counters.
  EXPECT_EQ(shown(3), Folge{1});
  EXPECT_EQ(shown(2), Folge{1});
}

TEST_F(GameDisplays, StartUpShowAlsoShowsTheLoadedAutomaticModesOff) {
  // A game file with both automatic modes off: after the show the lamps say off, also
  // when the start-up show (or the built-in record) had them lit.
  T_DYNUSER saved = autouser;
  saved.risiko_auto = 0;
  saved.start_auto = 0;
  game_file_write(game_file(), saved);
  tast_gr_bearb(A, 1, 0);
  dyn()->phase = PHASE_VORSPIEL;
  dyn()->phasen_stat = 0;
  dyn()->apn_phase = PHASE_VORSPIEL;
  key_name("Enter");  // file dialog: DEMO
  for (int n = 0; n < 20000 && dyn()->phase == PHASE_VORSPIEL; ++n) {
    if (dyn()->phasen_stat == 4) probes_remove();
    pass();
  }
  ASSERT_EQ(+dyn()->phase, PHASE_START);
  ASSERT_EQ(+usr()->start_auto, 0);
  EXPECT_EQ(shown(3), Folge{0});
  EXPECT_EQ(shown(2), Folge{0});
}

TEST_F(GameDisplays, ReelKeyWindowOfAnEarlierRunIsClosed) {
  // The dynamic data of a run closed while reel 0's key window was open (and one whose
  // group-1 key had been taken): the first game opens the window and lights its lamp.
  dyn()->walz_tast_akt[0] = 1;
  dyn()->walz_tast_akt[1] = 2;
  key_name("Enter");  // program information
  spiel_eintritt(A, &zs_);
  usr()->start_auto = 0;
  guthaben(3);
  probes_remove();
  new_phase(PHASE_WALZEN);
  dyn()->apn_phase = PHASE_WALZEN;
  Folge lampe0;
  for (int n = 0; n < 400 && dyn()->phase == PHASE_WALZEN; ++n) {
    pass();
    for (int q : shown(0)) lampe0.push_back(q);
  }
  EXPECT_EQ(lampe0, (Folge{1, 0}));  // window opened, then closed without the key
  EXPECT_EQ(+dyn()->walz_end[0], +dyn()->walz_stop[0]);
}

TEST_F(GameDisplays, StartUpShowAfterARunThatEndedInTheMiddleOfASequence) {
  // The dynamic data of a run closed in the middle of a sequence's start phase: the next
  // run's start-up show still begins with its first stage and plays all four.
  dyn()->ps_akt_phase = 0x4000;
  dyn()->ps_set_phase = 0x4000;
  dyn()->ps_set_block = 7;
  dyn()->ps_akt_zeig = 3;
  dyn()->ps_akt_zyk = 5;
  key_name("Enter");  // program information
  spiel_eintritt(A, &zs_);
  key_name("Esc");  // no game file
  pass();
  Folge stufen = shown(12);
  pass();  // the sequencer plays block 6, the first stage, from its header on
  int header = -1;
  for (int i = 0; i < PS_DATEN_MAX && header < 0; ++i)
    if (prj()->ps_daten[i] == (0x0200 | 6)) header = i;
  ASSERT_GE(header, 0);
  EXPECT_EQ(ps_blz_rt[A], header + 1);
  for (int n = 0; n < 20000 && dyn()->phase == PHASE_VORSPIEL; ++n) {
    pass();
    for (int q : shown(12)) stufen.push_back(q);
  }
  EXPECT_EQ(stufen, (Folge{1, 2, 3, 4, 0}));
  EXPECT_EQ(log_text().find("paus_spiel"), std::string::npos) << log_text();
}

TEST_F(GameDisplays, EnteringTheLoop) {
  autouser.spiel_anz = 9;
  autouser.g_geld_gew = 4;
  autouser.muenzsp_akt = 12;  // a credit the built-in record kept keeps
  prj()->ergli[20].sperr = 1;
  key_name("Enter");  // the program information is shown once
  spiel_eintritt(A, &zs_);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  EXPECT_EQ(+dyn()->phase, PHASE_VORSPIEL);
  EXPECT_EQ(+dyn()->phasen_stat, 0);
  EXPECT_EQ(+dyn()->apn_phase, PHASE_VORSPIEL);
  EXPECT_EQ(+dyn()->spiel_zyk, 0);
  EXPECT_EQ(+prj()->ergli[20].sperr, 0);  // key group 0 off
  EXPECT_EQ(+prj()->ergli[0].sperr, 0);   // main keys off during the show
  EXPECT_EQ(+prj()->ergli[EREIG_TASTE].sperr, 1);
  EXPECT_EQ(autsa.autouser[A], &autouser);
  EXPECT_EQ(+usr()->spiel_anz, 0u);
  EXPECT_EQ(+usr()->g_geld_gew, 0);
  EXPECT_EQ(+usr()->muenzsp_akt, 12);
  EXPECT_EQ(+dyn()->zahl_phase[0], 1);  // both counters shown in the next pass
  EXPECT_EQ(+dyn()->zahl_phase[1], 1);
  EXPECT_EQ(+dyn()->zahl_soll[1], 12);
  EXPECT_EQ(+dyn()->spiel_zeit_start, pc_time());
  EXPECT_EQ(zs_.sek1, +dyn()->spiel_zeit_start);
  EXPECT_EQ(zs_.phasen_merk, PHASE_SPIELENDE);
  EXPECT_EQ(zs_.sondersp_schalt_akt, 1);
  // The automatic-mode lamps appear with the first pass, with the show's first stage.
  EXPECT_EQ(shown(3), Folge{});
  pass();
  EXPECT_EQ(shown(3), Folge{1});
  EXPECT_EQ(shown(2), Folge{1});
  EXPECT_EQ(shown(12), Folge{1});
  EXPECT_EQ(+dyn()->zahl_phase[1], 0);
}

}  // namespace
}  // namespace gametest
