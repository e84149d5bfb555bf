// SPDX-License-Identifier: GPL-3.0-or-later
// The risk ladder: start, gamble, collect, time-out, split, limits, automatic gamble.
#include "mech_fixture.h"

namespace mechtest {
namespace {

class Risiko : public Mech {
 protected:
  void SetUp() override {
    Mech::SetUp();
    // Ladders 0-2: ten steps, lamps 1-10 (ladder 0) or 11-20, current-step images
    // 101-110 or 111-120, lost image 47.
    const int16_t sond[10] = {0, 0, 0, 0, 0, 3, 6, 12, 25, 50};
    for (int l = 0; l < 3; ++l) {
      prj->risiko_zuli_eintr[l] = 10;
      int16_t basis = int16_t(l == 0 ? 0 : 10);
      for (int s = 0; s < 10; ++s) {
        prj->risiko_zuli[l][s] = T_ZULI_BG{47, int16_t(basis + s + 1), int16_t(basis + s + 101),
                                           sond[s], int16_t(s >= 5 ? 1 : 0), 0, 0,
                                           int16_t(s == 0 ? -1 : 49 + s)};
      }
      prj->risiko_teil_anz[l] = 3;
      prj->risiko_stuf_anz[l] = 9;
      prj->risiko_sond_anz[l] = 50;
      timers(l, {{40, 40}, {90, 90}, {6, 6}, {6, 6}, {4, 4}, {20, 20}, {20, 20}, {20, 20}});
    }
    // Display block 6: sequence s enters image 260 + s.
    int i = 0;
    prj->bas_daten[i++] = 0x0206;
    for (int s = 0; s < 4; ++s)
      for (uint16_t w : {uint16_t(0x0400), uint16_t(7), uint16_t(260 + s), uint16_t(0),
                         uint16_t(0), uint16_t(0), uint16_t(0)})
        prj->bas_daten[i++] = w;
    prj->bas_daten[i++] = 0x0200;
    prj->bas_block_anz = 1;
    // Special-game counter counting one per cycle.
    prj->zahl_anz_akt = 2;
    for (int m = 0; m < 10; ++m) prj->zahl_zyk_werte[0][m][0] = 1;
    usr->sondersp_bis = 999;
  }
  void timers(int l, std::vector<std::pair<int, int>> t) {
    for (size_t k = 0; k < t.size(); ++k) {
      prj->risiko_zyk_werte[l][k][0] = int16_t(t[k].first);
      prj->risiko_zyk_werte[l][k][1] = int16_t(t[k].second);
    }
  }
  int16_t T(int k) const { return dyn->risiko_akt_zyk_werte[k]; }
  void set_timer(int k, int16_t v) { dyn->risiko_akt_zyk_werte[k] = v; }
  std::vector<Entry> start(int l, int stufe) {
    dyn->risiko_phase = 1;
    dyn->risiko_art = int16_t(l);
    dyn->risiko_start = int16_t(stufe);
    dyn->ereig = -1;
    last_one = risiko_bearb(A);
    return pass_end();
  }
  // One cycle with event `ereig`; the counters run as at the end of a game-loop pass.
  std::vector<Entry> cycle(int ereig = -1) {
    dyn->ereig = int16_t(ereig);
    last_one = risiko_bearb(A);
    zaehl_bearb(A);
    return pass_end();
  }
  // A gamble key with the input lock run down, the coin falling as given.
  std::vector<Entry> gamble(bool wins) {
    set_timer(4, 0);
    next_random(wins ? 1 : 0);
    return cycle(10);
  }
  int last_one = -1;
};

TEST_F(Risiko, Start) {
  for (uint16_t automatic : {0, 1}) {
    SCOPED_TRACE(automatic);
    usr->risiko_auto = automatic;
    auto e = start(0, 4);
    EXPECT_EQ(last_one, 2);
    EXPECT_EQ(+dyn->risiko_phase, 2);
    EXPECT_EQ(+dyn->risiko_gewinn, 4);
    // Risk lamp sequence 1 (3 with automatic gamble), the current step, the next lamp.
    EXPECT_EQ(e, (std::vector<Entry>{{automatic ? 263 : 261, 0, 0, 0}, {105, 0, 0, 0}, {6, 0, 0, 0}}));
    for (int ev : {10, 11, 13}) EXPECT_EQ(+prj->ergli[ev].sperr, 1);
    EXPECT_EQ(+prj->ergli[12].sperr, 0);
    const int16_t expected[8] = {40, 90, 0, 6, 4, 20, 20, 20};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(T(k), expected[k]) << k;
  }
}

TEST_F(Risiko, GambleWonAndLost) {
  start(0, 4);
  EXPECT_EQ(gamble(true), (std::vector<Entry>{{106, 0, 0, 0}, {7, 0, 0, 0}, {1, 1, 0, 0}}));
  EXPECT_EQ(last_one, 2);
  EXPECT_EQ(+dyn->risiko_gewinn, 5);
  EXPECT_EQ(+dyn->risiko_akt_stuf, 1);
  EXPECT_EQ(+dyn->risiko_akt_sond, 3);
  EXPECT_EQ(T(4), 4);  // the input lock runs again after each step
  EXPECT_EQ(gamble(false), (std::vector<Entry>{{47, 0, 0, 0}, {1, 0, 0, 0}}));
  EXPECT_EQ(last_one, 4);
  EXPECT_EQ(+dyn->risiko_gewinn, -1);  // entry 0's win index
  EXPECT_EQ(+dyn->sprech_mode, 4);
  EXPECT_EQ(+usr->risiko_gew[0][5][0], 1);
  EXPECT_EQ(+usr->g_risiko_gew[0][5][0], 1);
  EXPECT_EQ(+dyn->g_risiko_gew[0][5][0], 1);
}

// Keys count only once the input lock has run down, in the cycle it reaches 0.
TEST_F(Risiko, InputLock) {
  start(0, 4);
  for (int c = 1; c <= 3; ++c) {
    uint32_t z = zufall_zustand();
    cycle(11);
    EXPECT_EQ(last_one, 2);
    EXPECT_EQ(zufall_zustand(), z) << "no gamble in cycle " << c;
  }
  next_random(1);
  cycle(11);
  EXPECT_EQ(+dyn->risiko_gewinn, 5);
}

TEST_F(Risiko, TimeOutCollects) {
  start(0, 4);
  for (int c = 1; c < 90; ++c) {
    cycle();
    ASSERT_EQ(last_one, 2) << c;
  }
  // The 90th cycle after the start collects the current step.
  EXPECT_EQ(cycle(), (std::vector<Entry>{{6, 1, 0, 0}, {5, 0, 0, 0}, {1, 1, 0, 0}}));
  EXPECT_EQ(last_one, 4);
  EXPECT_EQ(+dyn->risiko_gewinn, 53);
  EXPECT_EQ(+dyn->sprech_mode, 3);
  EXPECT_EQ(+usr->risiko_gew[0][4][4], 1);
}

// The two lamps take turns: next lamp 6 cycles, zero lamp 6 cycles.
TEST_F(Risiko, Alternation) {
  start(0, 4);
  std::string pattern;
  for (int c = 1; c <= 24; ++c) {
    auto e = cycle();
    if (e == std::vector<Entry>{{1, 0, 0, 0}, {6, 1, 0, 0}}) pattern += 'Z';
    else if (e == std::vector<Entry>{{6, 0, 0, 0}, {1, 1, 0, 0}}) pattern += 'N';
    else if (e.empty()) pattern += '.';
    else pattern += '?';
  }
  EXPECT_EQ(pattern, ".....Z.....N.....Z.....N");
}

TEST_F(Risiko, TimeOutsThatNeverCome) {
  // T1 drawn as 0 never collects; a time-out while the input lock runs is dropped.
  for (auto [t1, t4] : {std::pair{0, 4}, std::pair{2, 4}}) {
    SCOPED_TRACE(t1);
    timers(0, {{40, 40}, {t1, t1}, {6, 6}, {6, 6}, {t4, t4}});
    start(0, 4);
    for (int c = 0; c < 300; ++c) cycle();
    EXPECT_EQ(last_one, 2);
  }
}

TEST_F(Risiko, SplitOrCollect) {
  prj->risiko_teil_anz[0] = 1;
  // Step 6 splits: the special games of its last step (6 - 3) are credited T6 cycles
  // later, and T7 cycles after the counter has finished the ladder continues at step 5.
  start(0, 6);
  set_timer(4, 0);
  EXPECT_EQ(cycle(13), (std::vector<Entry>{{8, 1, 0, 0}, {1, 1, 0, 0}}));
  EXPECT_EQ(last_one, 3);
  EXPECT_EQ(+dyn->risiko_akt_teil, 1);
  int c = 0;
  while (usr->sondersp_akt == 0 && c < 100) {
    cycle();
    ++c;
  }
  EXPECT_EQ(c, 20);
  EXPECT_EQ(+usr->sondersp_akt, 3);
  EXPECT_EQ(+usr->sondersp_art, 1);
  std::vector<Entry> e;
  c = 0;
  while (last_one == 3 && c < 100) {
    e = cycle();
    ++c;
  }
  // One cycle to pass T6, one while the counter still counts, then the 20 of T7.
  EXPECT_EQ(c, 1 + 1 + 20);
  EXPECT_EQ(last_one, 2);
  EXPECT_EQ(+dyn->risiko_gewinn, 5);
  EXPECT_EQ(e, (std::vector<Entry>{{7, 0, 0, 0}}));  // the step just left is the next lamp
  EXPECT_EQ(+dyn->zahl_ist[0], 3);
  // At step 5 the one split allowed is used up: the split key collects.
  set_timer(4, 0);
  cycle(13);
  EXPECT_EQ(last_one, 4);
  EXPECT_EQ(+dyn->risiko_gewinn, 54);
  EXPECT_EQ(+usr->risiko_gew[0][6][5], 1);
}

TEST_F(Risiko, SplitKeyCollectsWhereNoSplitIsAllowed) {
  struct Case {
    int stufe;
    int16_t teil;
  };
  // teil_bearb 0 collects; so does a split on the bottom step, which has no step below.
  for (const Case& f : {Case{3, 0}, Case{0, 2}}) {
    SCOPED_TRACE(f.stufe);
    prj->risiko_zuli[0][f.stufe].teil_bearb = f.teil;
    start(0, f.stufe);
    set_timer(4, 0);
    cycle(13);
    EXPECT_EQ(last_one, 4);
    EXPECT_EQ(+dyn->risiko_gewinn, +prj->risiko_zuli[0][f.stufe].gew_ind);
  }
}

// Multiplied special games on the counter: the split credits multiplied ones.
TEST_F(Risiko, SplitDuringMultipliedGames) {
  usr->sondersp_akt = 4;
  usr->sondersp_art = 2;
  zaehl_set(A, 0, 0, 0);
  start(0, 7);
  set_timer(4, 0);
  cycle(13);
  for (int c = 0; c < 25; ++c) cycle();
  EXPECT_EQ(+usr->sondersp_akt, 4 + 6);
  EXPECT_EQ(+usr->sondersp_mult_gew, 6);
}

TEST_F(Risiko, WinsThatEndTheGame) {
  struct Case {
    const char* name;
    int start;
    int stuf_anz, sond_anz;
    int wins;
    int end_step;
  };
  const Case cases[] = {
      {"top reached", 8, 9, 50, 1, 9},
      {"steps per game", 1, 2, 50, 2, 3},
      {"special games per game", 4, 9, 5, 1, 5},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    prj->risiko_stuf_anz[0] = int16_t(f.stuf_anz);
    prj->risiko_sond_anz[0] = int16_t(f.sond_anz);
    start(0, f.start);
    std::vector<Entry> e;
    for (int k = 0; k < f.wins; ++k) {
      EXPECT_EQ(last_one, 2);
      e = gamble(true);
    }
    EXPECT_EQ(last_one, 4);
    EXPECT_EQ(+dyn->sprech_mode, 3);
    EXPECT_EQ(+dyn->risiko_gewinn, 49 + f.end_step);
    EXPECT_EQ(+usr->risiko_gew[0][f.start][f.end_step], 1);
    // The new step's images, its lamp, the zero lamp off.
    EXPECT_EQ(e, (std::vector<Entry>{{101 + f.end_step, 0, 0, 0},
                                       {1 + f.end_step, 0, 0, 0},
                                       {1, 1, 0, 0}}));
  }
}

TEST_F(Risiko, AutomaticGamble) {
  struct Case {
    const char* name;
    int l, stufe;
    int16_t autr;
    uint16_t sondersp, risiko_sondersp;
    int ereig;
    int t0;
    bool climbs;
  };
  const Case cases[] = {
      {"ladder 1 below its threshold", 1, 5, 2, 0, 0, -1, 0, true},
      {"ladder 1 at its threshold", 1, 6, 2, 0, 0, -1, 0, false},
      {"ladder 0 below its threshold", 0, 5, 2, 0, 0, -1, 0, true},
      {"ladder 2 never by threshold", 2, 5, 2, 0, 0, -1, 0, false},
      {"always", 2, 6, 1, 0, 0, -1, 0, true},
      {"never", 0, 5, 0, 0, 0, -1, 0, false},
      {"special games on the counter", 0, 5, 1, 3, 0, -1, 0, false},
      {"special games allowed", 0, 5, 1, 3, 1, -1, 0, true},
      {"not in an event cycle", 0, 5, 1, 0, 0, 20, 0, false},
      {"delay still running", 0, 5, 1, 0, 0, -1, 5, false},
  };
  usr->risiko_auto = 1;
  usr->risiko_links = 5;
  usr->risiko_rechts = 6;
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    prj->risiko_zuli[f.l][f.stufe].autr_bearb = f.autr;
    usr->sondersp_akt = f.sondersp;
    usr->risiko_sondersp = f.risiko_sondersp;
    timers(f.l, {{f.t0, f.t0}, {90, 90}, {6, 6}, {6, 6}, {0, 0}});
    start(f.l, f.stufe);
    next_random(1);
    cycle(f.ereig);
    EXPECT_EQ(+dyn->risiko_gewinn, f.climbs ? f.stufe + 1 : f.stufe);
  }
}

// Requests the ladder cannot play end at once with a result, so the game goes on.
TEST_F(Risiko, RequestsWithoutAStepAbove) {
  struct Case {
    int l, stufe;
    int win;
  };
  const Case cases[] = {{0, 9, 58}, {0, 12, -1}, {0, -1, -1}, {7, 2, -1}, {3, 0, -1}};
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << f.l << "/" << f.stufe);
    dyn->sprech_mode = 0;
    auto e = start(f.l, f.stufe);
    EXPECT_EQ(last_one, 4);
    EXPECT_EQ(+dyn->risiko_gewinn, f.win);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(+prj->ergli[10].sperr, 0);
    EXPECT_EQ(+dyn->sprech_mode, f.win == -1 ? 0 : 3);
    // Called on, it goes idle.
    cycle();
    EXPECT_EQ(last_one, 0);
  }
}

// Split timers drawn as 0 count as 1 cycle: the split is credited and the ladder steps
// down.
TEST_F(Risiko, SplitTimersOfZero) {
  timers(0, {{40, 40}, {90, 90}, {6, 6}, {6, 6}, {4, 4}, {20, 20}, {0, 0}, {0, 0}});
  start(0, 6);
  EXPECT_EQ(T(6), 1);
  EXPECT_EQ(T(7), 1);
  set_timer(4, 0);
  cycle(13);
  int c = 0;
  while (last_one == 3 && c < 100) {
    cycle();
    ++c;
  }
  EXPECT_EQ(last_one, 2);
  EXPECT_EQ(+usr->sondersp_akt, 3);
  EXPECT_EQ(+dyn->risiko_gewinn, 5);
}

TEST_F(Risiko, FinishedLadderGoesIdle) {
  start(0, 4);
  gamble(false);
  ASSERT_EQ(last_one, 4);
  for (int c = 1; c < 20; ++c) {
    cycle();
    ASSERT_EQ(last_one, 4) << c;
  }
  cycle();
  EXPECT_EQ(last_one, 0);
  for (int ev : {10, 11, 13}) EXPECT_EQ(+prj->ergli[ev].sperr, 0);
  // Idle: nothing happens.
  EXPECT_TRUE(cycle().empty());
  EXPECT_EQ(last_one, 0);
}

}  // namespace
}  // namespace mechtest

namespace mechtest {
namespace {

// Risk games on the supplied ladders, gambled by key or by the machine, come to an end
// with a win index of the win table, and no report is written.
TEST_F(Mech, SuppliedLaddersEnd) {
  *prj = prjaut;
  usr->sondersp_bis = 999;
  for (int game = 0; game < 30; ++game) {
    SCOPED_TRACE(game);
    int l = game % 3;
    usr->risiko_auto = uint16_t(game % 2);
    usr->risiko_links = usr->risiko_rechts = 20;
    dyn->risiko_phase = 1;
    dyn->risiko_art = int16_t(l);
    dyn->risiko_start = int16_t(1 + game % 7);
    int c = 0;
    int r;
    do {
      dyn->ereig = -1;
      if (game % 3 == 1 && c % 9 == 8) dyn->ereig = 10;
      if (game % 5 == 2 && c % 13 == 12) dyn->ereig = 13;
      r = risiko_bearb(A);
      zaehl_bearb(A);
      pass_end();
      ++c;
    } while (r != 4 && c < 5000);
    ASSERT_EQ(r, 4);
    EXPECT_TRUE(dyn->risiko_gewinn == -1 ||
                (dyn->risiko_gewinn >= 0 && dyn->risiko_gewinn < 100));
  }
  EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace mechtest
