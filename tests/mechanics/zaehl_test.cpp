// SPDX-License-Identifier: GPL-3.0-or-later
// Counters: requests by counting mode, stepping of the shown value, digit images.
#include "mech_fixture.h"

namespace mechtest {
namespace {

class Zaehl : public Mech {
 protected:
  void SetUp() override {
    Mech::SetUp();
    prj->zahl_anz_akt = 2;
    prj->zahl_anz_zahl[0] = 3;
    prj->zahl_anz_zahl[1] = 4;
    const uint16_t first1[4] = {80, 80, 80, 90};
    for (int a = 0; a < 4; ++a) {
      prj->zahl_erst_bnr[1][a] = first1[a];
      prj->zahl_x_pos[1][a] = uint16_t(a);
      prj->zahl_y_pos[1][a] = 7;
    }
    for (int a = 0; a < 3; ++a) prj->zahl_erst_bnr[0][a] = uint16_t(60 + 10 * a);
    prj->spiel_kosten = 3;
    prj->geld_einw_bis = 300;
    usr->sondersp_bis = 999;
  }
  void modus(int z, int mode, int step, int start, int intervall) {
    prj->zahl_zyk_werte[z][mode][0] = int16_t(step);
    prj->zahl_zyk_werte[z][mode][1] = int16_t(start);
    prj->zahl_zyk_werte[z][mode][2] = int16_t(intervall);
  }
  // Shows the stored credit at once (mode 0) and clears the list.
  void show_credit(uint16_t value) {
    usr->muenzsp_akt = value;
    zaehl_set(A, 1, 0, 0);
    zaehl_bearb(A);
    pass_end();
  }
  // Shown values of counter z, one per cycle, until it is idle (at most n cycles).
  std::vector<int> count_up(int z, int n = 200) {
    std::vector<int> v;
    for (int i = 0; i < n && dyn->zahl_phase[z] != 0; ++i) {
      uint16_t vorher = dyn->zahl_ist[z];
      zaehl_bearb(A);
      pass_end();
      if (dyn->zahl_ist[z] != vorher) v.push_back(dyn->zahl_ist[z]);
    }
    return v;
  }
};

TEST_F(Zaehl, SteppingSequences) {
  struct Case {
    uint16_t got;
    int mode;
    int value;
    std::vector<int> sequence;
  };
  const Case cases[] = {
      {5, 2, 22, {15, 25, 26, 27}},                   // credit 22 units: up to 27
      {27, 5, 0, {17, 7, 6, 5, 4, 3, 2, 1, 0}},        // take out everything
      {3, 2, 10, {13}},                               // exactly one step
      {10, 4, 4, {9, 8, 7, 6}},                        // step larger than the distance
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "from " << f.got << " mode " << f.mode);
    modus(1, f.mode, 10, 0, 0);
    show_credit(f.got);
    zaehl_set(A, 1, f.mode, f.value);
    EXPECT_EQ(count_up(1), f.sequence);
    EXPECT_EQ(+dyn->zahl_phase[1], 0);
    EXPECT_EQ(+dyn->zahl_ist[1], +usr->muenzsp_akt);
  }
}

// One step every interval + 1 cycles; the countdown goes on across requests.
TEST_F(Zaehl, IntervalRhythm) {
  modus(1, 2, 1, 0, 2);
  show_credit(0);
  zaehl_set(A, 1, 2, 3);
  std::string pattern;
  for (int i = 0; i < 9; ++i) {
    uint16_t vorher = dyn->zahl_ist[1];
    zaehl_bearb(A);
    pass_end();
    pattern += dyn->zahl_ist[1] != vorher ? '+' : '.';
  }
  EXPECT_EQ(pattern, "+..+..+..");
  EXPECT_EQ(+dyn->zahl_phase[1], 0);
  // The idle counter keeps its countdown; a new request goes on from there.
  EXPECT_EQ(+dyn->zahl_akt_diff[1], 2);
  zaehl_set(A, 1, 2, 1);
  EXPECT_EQ(+dyn->zahl_akt_diff[1], 2);
  for (int got : {3, 3, 4}) {
    zaehl_bearb(A);
    EXPECT_EQ(+dyn->zahl_ist[1], got);
  }
}

TEST_F(Zaehl, DigitImagesOnlyWhenChanged) {
  show_credit(0);
  usr->muenzsp_akt = 123;
  zaehl_set(A, 1, 0, 0);
  zaehl_bearb(A);
  // Mode 0 clears the remembered images: every position is entered again.
  EXPECT_EQ(pass_end(), (std::vector<Entry>{{80, 0, 0, 7}, {81, 0, 1, 7}, {82, 0, 2, 7},
                                                {93, 0, 3, 7}}));
  // Counting 123 -> 125 changes only the last digit.
  modus(1, 2, 1, 0, 0);
  zaehl_set(A, 1, 2, 2);
  zaehl_bearb(A);
  EXPECT_EQ(pass_end(), (std::vector<Entry>{{94, 0, 3, 7}}));
  // Higher digits than the counter has are dropped.
  usr->muenzsp_akt = 12345;
  zaehl_set(A, 1, 0, 0);
  zaehl_bearb(A);
  EXPECT_EQ(pass_end(), (std::vector<Entry>{{82, 0, 0, 7}, {83, 0, 1, 7}, {84, 0, 2, 7},
                                                {95, 0, 3, 7}}));
}

TEST_F(Zaehl, CoinsAndGamePrice) {
  modus(1, 3, 10, 0, 0);
  modus(1, 1, 1, 60, 0);
  struct Case {
    uint16_t credit;
    int mode;
    int value;
    uint16_t after;
    uint16_t eingew;
  };
  const Case cases[] = {
      {299, 3, 50, 349, 50},  // the limit is tested before the coin
      {300, 3, 50, 300, 0},   // at the limit the coin is refused
      {3, 1, 99, 0, 0},       // a game costs spiel_kosten, whatever wert says
      {2, 1, 3, 2, 0},        // below the price nothing is paid
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << f.credit << " mode " << f.mode);
    show_credit(f.credit);
    usr->geld_eingew = usr->g_geld_eingew = dyn->g_geld_eingew = 0;
    dyn->zahl_schritt[1] = 77;
    zaehl_set(A, 1, f.mode, f.value);
    EXPECT_EQ(+usr->muenzsp_akt, f.after);
    EXPECT_EQ(+dyn->zahl_soll[1], f.after);
    EXPECT_EQ(+usr->geld_eingew, f.eingew);
    EXPECT_EQ(+usr->g_geld_eingew, f.eingew);
    EXPECT_EQ(+dyn->g_geld_eingew, f.eingew);
    bool changed = f.after != f.credit;
    EXPECT_EQ(+dyn->zahl_phase[1], changed ? 1 : 0);
    // A refused request leaves even the timing values alone.
    EXPECT_EQ(+dyn->zahl_schritt[1], changed ? prj->zahl_zyk_werte[1][f.mode][0] : 77);
  }
}

TEST_F(Zaehl, MoneyWonAndStartValues) {
  modus(1, 2, 5, 33, 1);
  show_credit(10);
  dyn->zahl_zyk_start[1] = 44;
  zaehl_set(A, 1, 2, 30);
  EXPECT_EQ(+usr->muenzsp_akt, 40);
  EXPECT_EQ(+usr->geld_gew, 30);
  EXPECT_EQ(+usr->g_geld_gew, 30);
  EXPECT_EQ(+dyn->g_geld_gew, 30);
  EXPECT_EQ(+dyn->zahl_mode[1], 1);
  EXPECT_EQ(+dyn->zahl_akt_start[1], 44);  // copy of the previous start value
  EXPECT_EQ(+dyn->zahl_zyk_start[1], 33);
  EXPECT_EQ(+dyn->zahl_schritt[1], 5);
  EXPECT_EQ(+dyn->zahl_zyk_diff[1], 1);
}

TEST_F(Zaehl, TakeOutNeverMoreThanTheCredit) {
  modus(1, 4, 10, 50, 0);
  show_credit(250);
  zaehl_set(A, 1, 4, 100);
  EXPECT_EQ(+usr->muenzsp_akt, 150);
  show_credit(60);
  zaehl_set(A, 1, 4, 100);
  EXPECT_EQ(+usr->muenzsp_akt, 0);
  EXPECT_EQ(count_up(1), (std::vector<int>{50, 40, 30, 20, 10, 0}));
}

TEST_F(Zaehl, SpecialGames) {
  modus(0, 1, 10, 0, 0);
  modus(0, 2, 10, 0, 0);
  modus(0, 3, 1, 0, 0);
  // A series from 0: sond_erst set, sond_gew1 cleared.
  dyn->sond_gew1 = 1;
  zaehl_set(A, 0, 1, 100);
  EXPECT_EQ(+usr->sondersp_akt, 100);
  EXPECT_EQ(+usr->sondersp_art, 1);
  EXPECT_EQ(+dyn->sond_erst, 1);
  EXPECT_EQ(+dyn->sond_gew1, 0);
  EXPECT_EQ(count_up(0), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

  // Cut at the limit: 950 + 100 with at most 999 credits 49.
  usr->sondersp_akt = 950;
  zaehl_set(A, 0, 0, 0);
  zaehl_bearb(A);
  usr->sondersp_norm_gew = usr->g_sondersp_norm_gew = dyn->g_sondersp_norm_gew = 0;
  dyn->sond_erst = 0;
  zaehl_set(A, 0, 1, 100);
  EXPECT_EQ(+usr->sondersp_akt, 999);
  EXPECT_EQ(+usr->sondersp_norm_gew, 49);
  EXPECT_EQ(+usr->g_sondersp_norm_gew, 49);
  EXPECT_EQ(+dyn->g_sondersp_norm_gew, 49);
  EXPECT_EQ(+dyn->sond_erst, 0);  // not a new series

  // Multiplied ones switch the kind and count in their own statistics.
  zaehl_set(A, 0, 2, 5);
  EXPECT_EQ(+usr->sondersp_akt, 999);
  EXPECT_EQ(+usr->sondersp_art, 2);
  EXPECT_EQ(+usr->sondersp_mult_gew, 0);

  // Above a lowered limit nothing is credited and nothing is taken away.
  usr->sondersp_bis = 110;
  usr->sondersp_akt = 120;
  zaehl_set(A, 0, 0, 0);
  zaehl_set(A, 0, 1, 10);
  EXPECT_EQ(+usr->sondersp_akt, 120);
  EXPECT_EQ(+usr->sondersp_norm_gew, 49);
}

TEST_F(Zaehl, UsingUpSpecialGames) {
  modus(0, 3, 1, 0, 0);
  // None on the counter: nothing changes, not even the timing values.
  dyn->zahl_schritt[0] = 9;
  zaehl_set(A, 0, 3, 0);
  EXPECT_EQ(+usr->sondersp_akt, 0);
  EXPECT_EQ(+dyn->zahl_phase[0], 0);
  EXPECT_EQ(+dyn->zahl_schritt[0], 9);
  // The last one: the kind and sond_gew1 go back to 0.
  usr->sondersp_akt = 2;
  usr->sondersp_art = 2;
  zaehl_set(A, 0, 0, 0);
  zaehl_bearb(A);
  dyn->sond_gew1 = 1;
  zaehl_set(A, 0, 3, 0);
  EXPECT_EQ(+usr->sondersp_akt, 1);
  EXPECT_EQ(+usr->sondersp_art, 2);
  EXPECT_EQ(+dyn->sond_gew1, 1);
  zaehl_set(A, 0, 3, 0);
  EXPECT_EQ(+usr->sondersp_akt, 0);
  EXPECT_EQ(+usr->sondersp_art, 0);
  EXPECT_EQ(+dyn->sond_gew1, 0);
  EXPECT_EQ(count_up(0), (std::vector<int>{1, 0}));
}

// Timing values are stored for any counter; only counters 0 and 1 have values.
TEST_F(Zaehl, OtherCountersAndModes) {
  modus(3, 7, 4, 5, 6);
  zaehl_set(A, 3, 7, 99);
  EXPECT_EQ(+dyn->zahl_schritt[3], 4);
  EXPECT_EQ(+dyn->zahl_zyk_start[3], 5);
  EXPECT_EQ(+dyn->zahl_zyk_diff[3], 6);
  EXPECT_EQ(+dyn->zahl_phase[3], 0);
  EXPECT_EQ(+dyn->zahl_soll[3], 0);
  // Counter or mode outside the tables: no request at all.
  zaehl_set(A, 5, 1, 1);
  zaehl_set(A, 1, 10, 1);
  zaehl_set(A, -1, 0, 0);
  EXPECT_EQ(+usr->muenzsp_akt, 0);
  EXPECT_EQ(+dyn->zahl_phase[1], 0);
}

// Guards against project data that would keep a counter busy for ever.
TEST_F(Zaehl, CountersThatWouldNeverArrive) {
  // A step size of 0 counts as 1.
  modus(1, 2, 0, 0, 0);
  show_credit(0);
  zaehl_set(A, 1, 2, 3);
  EXPECT_EQ(count_up(1), (std::vector<int>{1, 2, 3}));
  // A counter the project does not show reaches its target at once, without images.
  prj->zahl_anz_akt = 1;
  zaehl_set(A, 1, 2, 50);
  zaehl_bearb(A);
  EXPECT_EQ(+dyn->zahl_phase[1], 0);
  EXPECT_EQ(+dyn->zahl_ist[1], 53);
  EXPECT_TRUE(pass_end().empty());
  // A negative interval counts as none.
  prj->zahl_anz_akt = 2;
  modus(1, 2, 1, 0, -1);
  show_credit(0);
  zaehl_set(A, 1, 2, 2);
  EXPECT_EQ(+dyn->zahl_zyk_diff[1], 0);
  EXPECT_EQ(count_up(1), (std::vector<int>{1, 2}));
  // Near the top of the 16-bit range the step still stops on the target.
  modus(1, 2, 10, 0, 0);
  show_credit(65530);
  zaehl_set(A, 1, 2, 5);
  EXPECT_EQ(count_up(1), (std::vector<int>{65531, 65532, 65533, 65534, 65535}));
}

}  // namespace
}  // namespace mechtest
