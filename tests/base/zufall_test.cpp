// SPDX-License-Identifier: GPL-3.0-or-later
// The random source: the generator's sequence, the bounds of zufall_wert and the walk of
// the weighted payout draw.
#include "base/zufall.h"
#include "mechanics/m_vm.h"

#include "base/base_fixture.h"
#include "support/system_state.h"

namespace {

// The generator in its start state.
class Zufall : public ::testing::Test {
 protected:
  // Puts the generator back to state 1 before each test; the outputs expected below hold only from
  // there.
  void SetUp() override { systest::reset_system(); }
};

TEST_F(Zufall, FirstOutputsFromTheStartState) {
  ASSERT_EQ(zufall_zustand(), 1u);
  const uint16_t want[6] = {346, 130, 10982, 1090, 11656, 7117};
  // The range 0 to 32767 is 32768 wide, so the modulo leaves these outputs unchanged.
  for (uint16_t s : want) EXPECT_EQ(zufall_wert(0, 32767), s);
}

TEST_F(Zufall, EqualBoundsTakeNoStep) {
  EXPECT_EQ(zufall_wert(5, 5), 5);
  EXPECT_EQ(zufall_zustand(), 1u);
  // The equal bounds took no step, so this draw still uses the first output: 346 % 2 is 0. The
  // third draw gives 100 + 10982 % 10 = 102.
  EXPECT_EQ(zufall_wert(0, 1), 346 % 2);  // one step
  EXPECT_EQ(zufall_wert(0, 1), 130 % 2);
  EXPECT_EQ(zufall_wert(100, 109), 100 + 10982 % 10);
}

TEST_F(Zufall, BoundsAreIncludedAndNeverLeft) {
  struct { uint16_t u, o; } cases[] = {{0, 999}, {1, 6}, {40, 46}, {65530, 65535}, {0, 65535}};
  for (auto f : cases) {
    bool bottom = false, oben = false;
    for (int i = 0; i < 20000; ++i) {
      uint16_t v = zufall_wert(f.u, f.o);
      ASSERT_GE(v, +f.u);
      ASSERT_LE(v, +f.o);
      bottom |= v == f.u;
      oben |= v == f.o;
    }
    // Both ends must turn up only in the narrow ranges; for 0 to 65535 the test checks just the
    // bounds.
    if (f.o - f.u < 1000) {
      EXPECT_TRUE(bottom && oben) << f.u << ".." << f.o;
    }
  }
}

TEST_F(Zufall, ReversedBoundsCountUpFromTheFirst) {
  // width 10 - 4 + 1 = 7, counted up from 10: 10..16
  zufall_setze_zustand(1);
  // 346 % 7 is 3, so the first draw gives 13.
  EXPECT_EQ(zufall_wert(10, 4), 10 + 346 % 7);
  for (int i = 0; i < 1000; ++i) {
    uint16_t v = zufall_wert(10, 4);
    ASSERT_GE(v, 10);
    ASSERT_LE(v, 16);
  }
}

TEST_F(Zufall, StateCanBeSetAndRead) {
  zufall_wert(0, 9);
  uint32_t z = zufall_zustand();
  uint16_t a = zufall_wert(0, 32767);
  // Putting the saved state back must repeat the very next output, so the state holds all that the
  // sequence depends on.
  zufall_setze_zustand(z);
  EXPECT_EQ(zufall_wert(0, 32767), a);
  zufall_setze_zustand(1);
  EXPECT_EQ(zufall_wert(0, 32767), 346);
}

// Weighted draw on a small fixture project.
class GewErm : public basetest::GameDirFixture {
 protected:
  void SetUp() override {
    // The base SetUp resets the system, so the project is entered in slot 1 after it;
    // zuf_gew_erm(1, ...) then reads prj_.
    GameDirFixture::SetUp();
    std::memset(&prj_, 0, sizeof prj_);
    autsa.autoprj[1] = &prj_;
  }
  void block(int b, std::initializer_list<int> weights, bool end_pos = true) {
    int i = 0;
    for (int g : weights) prj_.aussp_gew_wert[b][i++] = T_AUSSP_ZL{int16_t(100 + i), int16_t(g), 0};
    // A block has 15 entries. A full one has no room for the end entry with image number -1.
    if (end_pos && i < 15) prj_.aussp_gew_wert[b][i] = T_AUSSP_ZL{-1, 0, 0};
  }
  // Sets the generator so that the next zufall_wert(0, 999) gives `z`.
  void draw_(int z) {
    zufall_setze_zustand(1);
    for (;;) {
      // Keeps the state from before the step, so that putting it back lets the caller's draw
      // repeat the hit. For z = 346 the first step already fits and the state stays 1. A z outside
      // 0 to 999 would loop forever.
      uint32_t s = zufall_zustand();
      if (zufall_wert(0, 999) == z) {
        zufall_setze_zustand(s);
        return;
      }
    }
  }
  T_PRJAUT prj_;
};

TEST_F(GewErm, RunningTotalsChooseTheEntry) {
  block(2, {447, 447, 20, 20, 10, 10, 5, 5, 12, 12, 12});
  struct { int z, entry; } cases[] = {{0, 0}, {446, 0}, {447, 1}, {893, 1}, {894, 2},
                                         {913, 2}, {914, 3}, {963, 7}, {964, 8}, {999, 10}};
  // An entry is chosen when its running total is the first above the draw. The totals run 447,
  // 894, 914, 934, 944, 954, 959, 964, 976, 988, 1000, so 963 gives entry 7 and 964 entry 8.
  for (auto f : cases) {
    draw_(f.z);
    EXPECT_EQ(zuf_gew_erm(1, 2), +f.entry) << "draw " << f.z;
  }
  EXPECT_TRUE(log_lines().empty());
}

TEST_F(GewErm, UnassignedDrawIsLoggedAndGivesEntryZero) {
  // The totals are 730 and 890: 889 still falls to entry 1, while 950 finds none and writes the
  // single log line.
  block(3, {730, 160});
  draw_(950);
  EXPECT_EQ(zuf_gew_erm(1, 3), 0);
  draw_(889);
  EXPECT_EQ(zuf_gew_erm(1, 3), 1);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_NE(z[0].find("Projektierungsfehler in Routine zuf_gew_erm|4|In der Liste "
                      "aussp_gew_wert[..]|im Ausspielungsblock 3 sind die|"
                      "Gewinnwahrscheinlichkeiten in Promill|nicht richtig projektiert !|1|Weiter"),
            std::string::npos)
      << z[0];
}

TEST_F(GewErm, EmptyFirstEntryReportsEveryDraw) {
  prj_.aussp_gew_wert[0][0] = T_AUSSP_ZL{-1, 0, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(zuf_gew_erm(1, 0), 0);
  EXPECT_EQ(log_lines().size(), 3u);
}

TEST_F(GewErm, WalkStopsAfterFifteenEntries) {
  // 15 entries of 60 (total 900) without an end entry: draws from 900 find nothing.
  block(4, {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60}, false);
  draw_(899);
  EXPECT_EQ(zuf_gew_erm(1, 4), 14);
  draw_(900);
  EXPECT_EQ(zuf_gew_erm(1, 4), 0);
  EXPECT_EQ(log_lines().size(), 1u);
}

TEST_F(GewErm, NegativeWeightAndOverfullBlock) {
  block(1, {500, -200, 400, 600});  // totals 500, 300, 700, 1300
  // 450 is below the first total, 500. 650 passes 500 and 300 and stops at 700, entry 2. A total
  // above 1000 is not reported.
  draw_(450);
  EXPECT_EQ(zuf_gew_erm(1, 1), 0);
  draw_(650);
  EXPECT_EQ(zuf_gew_erm(1, 1), 2);
  draw_(999);
  EXPECT_EQ(zuf_gew_erm(1, 1), 3);
  EXPECT_TRUE(log_lines().empty());
}

TEST_F(GewErm, BlockNumberOutOfRangeIsReportedNotRead) {
  // Blocks 0 to 4 exist; the numbers just outside on both sides each give entry 0 and one log
  // line.
  EXPECT_EQ(zuf_gew_erm(1, 5), 0);
  EXPECT_EQ(zuf_gew_erm(1, -1), 0);
  EXPECT_EQ(log_lines().size(), 2u);
}

}  // namespace
