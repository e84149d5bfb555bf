// SPDX-License-Identifier: GPL-3.0-or-later
// Key groups and the statistics reset.
#include "app/tastgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "data/globals.h"

namespace {

// Gives each test a private copy of the built-in project as machine 1, so switching key groups
// never changes the global one. Every `sperr` starts at 7, a value that neither mode 0 nor mode 1
// writes, so an untouched entry can be told from a switched one.
class TastGr : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(&prj_, &prjaut, sizeof prj_);
    for (auto& e : prj_.ergli) e.sperr = 7;
    autsa.autoprj[1] = &prj_;
  }
  T_PRJAUT prj_;
};

TEST_F(TastGr, EachGroupSwitchesExactlyItsEvents) {
  // Group 2 is a subset of group 1; numbers outside 0 to 2 must switch nothing.
  struct { int group; std::set<int> events; } gruppen[] = {
      {0, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
      {1, {0, 1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 19}},
      {2, {2, 15, 16, 17, 18}},
      {3, {}},
      {-1, {}},
  };
  for (auto& g : gruppen)
    for (int mode : {1, 0}) {
      // Refilled for each mode, otherwise values left by the previous call would hide an entry
      // that this call missed.
      for (auto& e : prj_.ergli) e.sperr = 7;
      tast_gr_bearb(1, g.group, mode);
      // Checks entries outside the group too: for group 2 with mode 0, entry 15 must read 0 while
      // entry 14 keeps its 7.
      for (int k = 0; k < ERGLI_MAX; ++k)
        EXPECT_EQ(+prj_.ergli[k].sperr, g.events.count(k) ? mode : 7)
            << "group " << g.group << " mode " << mode << " event " << k;
    }
}

TEST_F(TastGr, MachineWithoutProjectIsLeftAlone) {
  tast_gr_bearb(2, 1, 1);
  tast_gr_bearb(9, 1, 1);
  for (auto& e : prj_.ergli) EXPECT_EQ(+e.sperr, 7);
}

// Every value is nonzero, so a counter the reset skips shows up as a nonzero byte.
void fill_statistics(T_DYNUSER& u) {
  u.spielzeit = 11;
  u.spiel_anz = 12;
  u.sondersp_norm_gew = 13;
  u.sondersp_mult_gew = 14;
  u.geld_eingew = 15;
  u.geld_gew = 16;
  u.walz_gew[23] = 17;
  u.aussp_gew[4][14] = 18;
  u.risiko_gew[2][14][14] = 19;
  u.g_spielzeit = 21;
  u.g_spiel_anz = 22;
  u.g_sondersp_norm_gew = 23;
  u.g_sondersp_mult_gew = 24;
  u.g_geld_eingew = 25;
  u.g_geld_gew = 26;
  u.g_walz_gew[0] = 27;
  u.g_aussp_gew[0][0] = 28;
  u.g_risiko_gew[0][0][0] = 29;
}

TEST(StatReset, PointsAtTheBuiltInRecordAndClearsOnlyStatistics) {
  T_DYNUSER geladen{};
  // Machine 1 starts on a different record, so the pointer check after the reset proves that it
  // was redirected.
  autsa.autouser[1] = &geladen;
  fill_statistics(autouser);
  autouser.muenzsp_akt = 45;
  autouser.sondersp_akt = 7;
  autouser.sondersp_art = 2;
  autouser.risiko_links = 9;
  T_DYNUSER vorher = autouser;
  stat_reset(1);
  ASSERT_EQ(+autsa.autouser[1], &autouser);
  // statistics: the two blocks 61..1624 and 1625..3188 are zero
  const auto* b = reinterpret_cast<const uint8_t*>(&autouser);
  // Both blocks are 1564 bytes long and adjoin, so one scan covers them.
  for (size_t i = 61; i < 3189; ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
  // the rest is unchanged
  const auto* v = reinterpret_cast<const uint8_t*>(&vorher);
  EXPECT_EQ(std::memcmp(b, v, 61), 0);
  EXPECT_EQ(std::memcmp(b + 3189, v + 3189, 4), 0);
  EXPECT_EQ(+autouser.muenzsp_akt, 45);
  EXPECT_EQ(+autouser.sondersp_bis, 110);
  EXPECT_EQ(+autouser.risiko_auto, 1);
  EXPECT_EQ(+autsa.autouser[0], nullptr);
}

TEST(StatReset, SecondResetKeepsTheCreditPlayedIntoTheBuiltInRecord) {
  stat_reset(1);
  // After the first reset this pointer is the built-in record itself, so the credit is written
  // there and the second reset must clear around it.
  autsa.autouser[1]->muenzsp_akt = 120;
  autsa.autouser[1]->spiel_anz = 40;
  stat_reset(1);
  EXPECT_EQ(+autouser.muenzsp_akt, 120);
  EXPECT_EQ(+autouser.spiel_anz, 0u);
}

}  // namespace
