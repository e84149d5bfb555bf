// SPDX-License-Identifier: GPL-3.0-or-later
// Win evaluation (order of crediting, columns, follow-ups) and payout selection.
#include "mech_fixture.h"

namespace mechtest {
namespace {

class Gewinn : public Mech {
 protected:
  void SetUp() override {
    Mech::SetUp();
    // Display block 9: sequence s enters image 250 + s.
    int i = 0;
    prj->bas_daten[i++] = 0x0209;
    for (int s = 0; s < 3; ++s)
      for (uint16_t w : {uint16_t(0x0400), uint16_t(7), uint16_t(250 + s), uint16_t(0),
                         uint16_t(0), uint16_t(0), uint16_t(0)})
        prj->bas_daten[i++] = w;
    prj->bas_daten[i++] = 0x0200;
    prj->bas_block_anz = 1;
    prj->zahl_anz_akt = 2;
    usr->sondersp_bis = 999;
    for (int z = 0; z < 2; ++z)
      for (int m = 0; m < 10; ++m) prj->zahl_zyk_werte[z][m][0] = 1;
    cell(0, 0) = T_GWERM{3, 100, 1, 0x2009, 0};
    cell(0, 1) = T_GWERM{30, 100, 1, 0x2009, 0};
    cell(0, 2) = T_GWERM{30, 100, 1, 0x2009, 0};
    cell(0, 3) = T_GWERM{30, 100, 2, 0x2009, 0};
    for (int k = 0; k < 4; ++k) {
      cell(2, k) = T_GWERM{3, 0, 0, 0x8000, 0};
      cell(3, k) = T_GWERM{3, 0, 0, 0x4002, 6};
      cell(4, k) = T_GWERM{0, 5, 1, 0, 0};
      cell(5, k) = T_GWERM{0, 0, 0, 0x4001, 2};
    }
    // Payout block 0: one entry that always wins, prize image 20, win index 4.
    prj->aussp_gew_wert[0][0] = T_AUSSP_ZL{20, 1000, 4};
    prj->aussp_gew_wert[0][1] = T_AUSSP_ZL{-1, 0, 0};
    prj->aussp_uml[0] = 10;
  }
  T_GWERM& cell(int line, int column) { return prj->gwerm[line][column]; }
  // What the game loop does in phases 3 and 4: the counter counts, then the evaluation
  // goes on.
  void counter_done(int z) {
    dyn->zahl_phase[z] = 1;
    for (int i = 0; i < 1000 && dyn->zahl_phase[z] != 0; ++i) zaehl_bearb(A);
    pass_end();
  }
};

// Display sequence, money, special games, then phase 2: one crediting per call.
TEST_F(Gewinn, OrderOfCrediting) {
  EXPECT_EQ(gewinn_ausw(A, 0), 0);
  EXPECT_EQ(pass_end(), (std::vector<Entry>{{250, 0, 0, 0}}));  // block 9 sequence 0
  EXPECT_EQ(+dyn->phase, 3);
  EXPECT_EQ(+usr->muenzsp_akt, 3);
  EXPECT_EQ(+dyn->zahl_phase[1], 0);  // the loop sets the counter going
  EXPECT_EQ(+dyn->gew_erz, 1);
  EXPECT_EQ(+dyn->sond_gew1, 1);
  counter_done(1);
  dyn->phasen_zyk = 7;
  gewinn_ausw(A, -1);
  EXPECT_EQ(+dyn->phase, 4);
  EXPECT_EQ(+dyn->phasen_zyk, 0);
  EXPECT_EQ(+usr->sondersp_akt, 100);
  EXPECT_EQ(+usr->sondersp_art, 1);
  EXPECT_EQ(+usr->sondersp_norm_gew, 100);
  EXPECT_EQ(+dyn->zahl_phase[0], 0);
  // The series starts with this win: it does not count as a win within the series.
  EXPECT_EQ(+dyn->sond_erst, 1);
  EXPECT_EQ(+dyn->sond_gew1, 0);
  counter_done(0);
  gewinn_ausw(A, -1);
  EXPECT_EQ(+dyn->phase, 2);
  EXPECT_EQ(+usr->muenzsp_akt, 3);
  EXPECT_TRUE(pass_end().empty());
}

// The column follows the special-game state at each call.
TEST_F(Gewinn, ColumnBySpecialGames) {
  struct Case {
    uint16_t akt, art;
    int column;
    uint16_t geld;
    uint16_t norm, mult;
  };
  const Case cases[] = {
      {0, 0, 0, 3, 100, 0},  {1, 1, 1, 30, 100, 0}, {9, 1, 1, 30, 100, 0},
      {10, 1, 2, 30, 100, 0}, {3, 2, 3, 30, 0, 100},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << f.akt << "/" << f.art);
    usr->sondersp_akt = f.akt;
    usr->sondersp_art = f.art;
    usr->muenzsp_akt = 0;
    usr->sondersp_norm_gew = usr->sondersp_mult_gew = 0;
    zaehl_set(A, 0, 0, 0);
    zaehl_set(A, 1, 0, 0);
    EXPECT_EQ(gewinn_spalte(A), f.column);
    gewinn_ausw(A, 0);
    EXPECT_EQ(+usr->muenzsp_akt, f.geld);
    gewinn_ausw(A, -1);
    EXPECT_EQ(+usr->sondersp_norm_gew, f.norm);
    EXPECT_EQ(+usr->sondersp_mult_gew, f.mult);
  }
}

// A row of normal special games credits multiplied ones while those are on the counter.
TEST_F(Gewinn, KindOfCreditedSpecialGames) {
  for (uint16_t art : {1, 2}) {
    usr->sondersp_akt = 5;
    usr->sondersp_art = art;
    usr->sondersp_norm_gew = usr->sondersp_mult_gew = 0;
    zaehl_set(A, 0, 0, 0);
    gewinn_ausw(A, 4);
    EXPECT_EQ(+dyn->phase, 4);
    EXPECT_EQ(+usr->sondersp_akt, 10);
    EXPECT_EQ(+usr->sondersp_art, art);
    EXPECT_EQ(art == 1 ? +usr->sondersp_norm_gew : +usr->sondersp_mult_gew, 5);
  }
}

TEST_F(Gewinn, FollowUpGames) {
  // Money, then a payout of block 0.
  prj->ergli[20].sperr = 1;
  gewinn_ausw(A, 2);
  EXPECT_EQ(+dyn->phase, 3);
  gewinn_ausw(A, -1);
  EXPECT_EQ(+dyn->phase, 5);
  EXPECT_EQ(+prj->ergli[20].sperr, 0);
  EXPECT_EQ(+dyn->aussp_gewinn, 4);
  EXPECT_EQ(+dyn->ps_set_phase, 0x4000);
  EXPECT_EQ(+dyn->ps_set_a_stop_bild, 20);
  EXPECT_EQ(+prj->ergli[12].sperr, 1);
  // The payout's prize starts a fresh evaluation.
  gewinn_ausw(A, dyn->aussp_gewinn);
  EXPECT_EQ(+dyn->gew_ind, 4);
  EXPECT_EQ(+dyn->phase, 4);
  // Money, then risk ladder 2 from step 6.
  gewinn_ausw(A, 3);
  gewinn_ausw(A, -1);
  EXPECT_EQ(+dyn->phase, 6);
  EXPECT_EQ(+dyn->risiko_phase, 1);
  EXPECT_EQ(+dyn->risiko_art, 2);
  EXPECT_EQ(+dyn->risiko_start, 6);
  // A later continuation ends the evaluation.
  gewinn_ausw(A, -1);
  EXPECT_EQ(+dyn->phase, 2);
}

TEST_F(Gewinn, NothingToCredit) {
  // An empty row goes to phase 2 in one call.
  gewinn_ausw(A, 9);
  EXPECT_EQ(+dyn->phase, 2);
  EXPECT_EQ(+dyn->gew_erz, 0);
  // A continuation with nothing under evaluation only sets phase 2.
  dyn->gew_ind = -1;
  dyn->phase = 1;
  dyn->phasen_stat = 3;
  usr->muenzsp_akt = 7;
  gewinn_ausw(A, -1);
  EXPECT_EQ(+dyn->phase, 2);
  EXPECT_EQ(+dyn->phasen_stat, 3);
  EXPECT_EQ(+dyn->gew_ind, -1);
  // The reels' 0xFFFF is "no win"; indices outside the table pay nothing.
  for (int ind : {0xFFFF, 100, -5, 30000}) {
    SCOPED_TRACE(ind);
    dyn->phase = 1;
    gewinn_ausw(A, ind);
    EXPECT_EQ(+dyn->phase, 2);
    EXPECT_EQ(+dyn->gew_ind, -1);
    EXPECT_EQ(+usr->muenzsp_akt, 7);
  }
}

// ---------------------------------------------------------------------------------------
// Payout selection on the supplied payout data.

class Aussp : public Mech {
 protected:
  void SetUp() override {
    Mech::SetUp();
    *prj = prjaut;
  }
};

TEST_F(Aussp, PayoutBlockZeroStopsOnTheDrawnPrize) {
  next_random(900);  // the per-mille draw 900 falls into entry 2 (running total 914)
  dyn->ps_set_var[4] = 77;
  aussp_set(A, 0, -1);
  EXPECT_EQ(+dyn->ps_set_block, 0);
  EXPECT_EQ(+dyn->ps_set_phase, 0x4000);
  EXPECT_EQ(+dyn->ps_set_a_stop_bild, 211);
  EXPECT_EQ(+dyn->ps_set_a_stop_kop, 0);
  EXPECT_EQ(+dyn->ps_stop_tast_mode, 1);
  EXPECT_EQ(+dyn->ps_set_schleife, 10);
  EXPECT_EQ(+dyn->ps_set_var[0], 210);
  EXPECT_EQ(+dyn->ps_set_var[1], 209);
  EXPECT_EQ(+dyn->ps_set_var[2], 208);
  EXPECT_EQ(+dyn->ps_set_var[3], 207);
  EXPECT_EQ(+dyn->ps_set_var[4], 77);  // other variables keep their values
  EXPECT_EQ(+dyn->aussp_gewinn, uint16_t(+prjaut.aussp_gew_wert[0][2].gew_ind));
  EXPECT_EQ(+usr->aussp_gew[0][2], 1);
  EXPECT_EQ(+usr->g_aussp_gew[0][2], 1);
  EXPECT_EQ(+dyn->g_aussp_gew[0][2], 1);
  for (int e : {10, 11, 12}) EXPECT_EQ(+prj->ergli[e].sperr, 1);
}

TEST_F(Aussp, ClimbingPayouts) {
  struct Case {
    int art, win;
    uint16_t block, e_bild, e_kop, var0;
  };
  // The prize of block 2 entry 8 depends on the machine: the end phase stops when the
  // climbing light takes off the image just below it.
  const uint16_t b28 = uint16_t(+prjaut.aussp_gew_wert[2][8].bildnum);
  const Case cases[] = {
      {1, 0, 1, 2, 0, 2},
      {1, 3, 1, 4, 1, 5},
      {2, 8, 2, uint16_t(b28 - 1), 1, b28},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << f.art << "," << f.win);
    aussp_set(A, f.art, f.win);
    EXPECT_EQ(+dyn->ps_set_block, f.block);
    EXPECT_EQ(+dyn->ps_set_e_stop_bild, f.e_bild);
    EXPECT_EQ(+dyn->ps_set_e_stop_kop, f.e_kop);
    EXPECT_EQ(+dyn->ps_set_var[0], f.var0);
    EXPECT_EQ(+dyn->ps_stop_tast_mode, 0);
    EXPECT_EQ(+dyn->ps_set_schleife, +prjaut.aussp_uml[f.art]);
    EXPECT_EQ(+usr->aussp_gew[f.art][f.win], 1);
  }
  // Payout blocks 3 and 4 share sequencer block 3; variable 1 leaves out the lowest prize.
  aussp_set(A, 4, -1);
  EXPECT_EQ(+dyn->ps_set_block, 3);
  EXPECT_EQ(+dyn->ps_set_var[1], 0xFFFF);
  aussp_set(A, 3, -1);
  EXPECT_EQ(+dyn->ps_set_block, 3);
  EXPECT_EQ(+dyn->ps_set_var[1], 2);
}

// The loop stop of a climbing payout is one of the block's n images or none (n + 1).
TEST_F(Aussp, RandomLoopStop) {
  ASSERT_EQ(+prjaut.aussp_gew_wert[1][9].bildnum, -1);  // block 1 has nine entries
  for (auto [r, picture] : {std::pair{9, 0xFFFF}, std::pair{3, int(prjaut.aussp_gew_wert[1][3].bildnum)},
                         std::pair{10 + 0, int(prjaut.aussp_gew_wert[1][0].bildnum)}}) {
    next_random(uint16_t(r));
    aussp_set(A, 1, 0);
    EXPECT_EQ(+dyn->ps_set_a_stop_bild, picture) << r;
    EXPECT_EQ(+dyn->ps_set_a_stop_kop, 0);
  }
}

TEST_F(Aussp, FixedSequences) {
  struct Case {
    int seq;
    uint16_t loop, var1, var2;
  };
  const Case cases[] = {{4, 0, 2, 1}, {5, 0, 2, 6}, {6, 0, 3, 99}, {7, 5, 3, 99},
                         {8, 6, 3, 99}, {9, 8, 4, 99}, {11, 42, 98, 99}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.seq);
    for (int e : {10, 11, 12}) prj->ergli[e].sperr = 1;
    dyn->ps_set_schleife = 42;
    dyn->ps_set_var[1] = 98;
    dyn->ps_set_var[2] = 99;
    dyn->aussp_gewinn = 33;
    dyn->ps_set_a_stop_bild = 5;
    aussp_set(A, 5, f.seq);
    EXPECT_EQ(+dyn->ps_set_block, f.seq);
    EXPECT_EQ(+dyn->ps_set_phase, 0x4000);
    EXPECT_EQ(+dyn->ps_set_schleife, f.loop);
    EXPECT_EQ(+dyn->ps_set_var[1], f.var1);
    EXPECT_EQ(+dyn->ps_set_var[2], f.var2);
    EXPECT_EQ(+dyn->ps_set_a_stop_bild, 0);
    EXPECT_EQ(+dyn->aussp_gewinn, 33);
    for (int e : {10, 11, 12}) EXPECT_EQ(+prj->ergli[e].sperr, 0);
  }
  for (int b = 0; b < 5; ++b)
    for (int e = 0; e < 15; ++e) EXPECT_EQ(+usr->aussp_gew[b][e], 0);
}

// The speech-bubble wait grows from zyk_werte[2] to zyk_werte[3] over 100 games.
TEST_F(Aussp, SpeechBubbleWait) {
  for (auto [games, warte] : {std::pair{0u, 10}, std::pair{5u, 13}, std::pair{99u, 69},
                               std::pair{100u, 70}, std::pair{250u, 70}}) {
    usr->g_spiel_anz = games;
    aussp_set(A, 5, 10);
    EXPECT_EQ(+dyn->ps_set_var[1], warte) << games;
    EXPECT_EQ(+dyn->ps_set_var[2], 1);
  }
  // Shrinking as well.
  prj->zyk_werte[2] = 70;
  prj->zyk_werte[3] = 10;
  usr->g_spiel_anz = 50;
  aussp_set(A, 5, 10);
  EXPECT_EQ(+dyn->ps_set_var[1], 40);
}

// A follow-up number outside the payout blocks draws nothing and requests nothing.
TEST_F(Aussp, UnknownPayoutBlock) {
  for (int art : {7, 5, -1}) {
    SCOPED_TRACE(art);
    dyn->ps_set_phase = 0x8000;
    dyn->aussp_gewinn = 12;
    aussp_set(A, art, -1);
    EXPECT_EQ(+dyn->aussp_gewinn, 0xFFFF);
    EXPECT_EQ(+dyn->ps_set_phase, 0x8000);
  }
  // The evaluation of such a prize ends without crediting.
  dyn->gew_ind = -1;
  gewinn_ausw(A, dyn->aussp_gewinn);
  EXPECT_EQ(+dyn->phase, 2);
}

// Every payout and fixed sequence of the supplied machine plays to its end without a
// report, and a payout's stop keys are off again afterwards.
TEST_F(Aussp, SuppliedSequencesPlay) {
  struct Request {
    int art, win;
  };
  const Request requests[] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, 4}, {5, 5},
                     {5, 6},  {5, 7},  {5, 8},  {5, 9},  {5, 10}};
  for (const Request& a : requests) {
    SCOPED_TRACE(testing::Message() << a.art << "," << a.win);
    aussp_set(A, a.art, a.win);
    int cycles = 0;
    while (cycles < 5000 && paus_spiel(A) == 1) {
      ++cycles;
      pass_end();
    }
    EXPECT_LT(cycles, 5000);
    EXPECT_GT(cycles, 0);
    for (int e : {10, 11, 12}) EXPECT_EQ(+prj->ergli[e].sperr, 0);
  }
  EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace mechtest
