// SPDX-License-Identifier: GPL-3.0-or-later
// Palette: attribute set-up, colour groups, and every palette a fade goes through.
#include <cstring>
#include <vector>

#include "base/cp437.h"
#include "data/globals.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "display_fixture.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

T_DACBUF groups[DAC_GRUP_MAX];

// Every palette written to DAC registers 0..15, in order: sampled whenever the program
// waits (each palette of a fade is followed by a retrace wait) and once at the end.
std::vector<T_DACBUF> seen;
uint64_t generation = 0;

void dac_keep() {
  if (pc_host_picture_generation() == generation) return;
  generation = pc_host_picture_generation();
  T_DACBUF b;
  GetDac(0, 16, &b);
  seen.push_back(b);
}
void pump(int64_t, bool) { dac_keep(); }

class Palette : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    for (int g = 0; g < DAC_GRUP_MAX; ++g) {
      for (int f = 0; f < 16; ++f)
        for (int k = 0; k < 3; ++k) groups[g].reg[f].RGB[k] = uint8_t((g + f * 3 + k * 7) % 64);
      dacaut[0].buf[g] = &groups[g];
    }
    dacaut[0].max = 50;
    dacaut[0].akt = 50;
    dacaut[0].grup = 0;
    autsa.autodac[0] = &dacaut[0];
    autsa.angez = 0;
    s_farb_init();
  }
  void TearDown() override {
    pc_host_set_pump(nullptr);
    DisplayTest::TearDown();
  }
  static T_DACBUF dac() {
    T_DACBUF b;
    GetDac(0, 16, &b);
    return b;
  }
  void record() {
    seen.clear();
    generation = pc_host_picture_generation();
    pc_host_set_pump(pump);
  }
};

bool same(const T_DACBUF& a, const T_DACBUF& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(Palette, AfterTheSetUpEachColourNumberShowsItsOwnDacRegister) {
  static const uint8_t black[256 * 3] = {};
  for (int f = 0; f < 16; ++f) {
    SetDac(0, 256, black);
    const uint8_t rot[3] = {63, 0, 0};
    SetDac(f, 1, rot);
    for (int g = 0; g < 16; ++g)
      EXPECT_EQ(pc_host_colour_rgb(g) != 0, g == f) << "DAC " << f << " colour " << g;
  }
}

TEST(PaletteWithoutInit, TheModeDefaultsShowOtherDacRegisters) {
  // Without the set-up, colours 6 and 8..15 show DAC registers of their own (why the
  // set-up is needed for the 16-register block transfers).
  pc_host_reset();
  ASSERT_EQ(setgraphik(1), 0);
  static const uint8_t black[256 * 3] = {};
  SetDac(0, 256, black);
  const uint8_t rot[3] = {63, 0, 0};
  SetDac(8, 1, rot);
  EXPECT_EQ(pc_host_colour_rgb(8), 0u);
}

TEST_F(Palette, SwitchingGroupsAndRefusals) {
  EXPECT_EQ(s_farb_ein(7), 0);
  EXPECT_EQ(dacaut[0].grup, 7);
  EXPECT_TRUE(same(dac(), groups[7]));
  expect_no_report();
  const struct { int which; unsigned group; const char* routine; } cases[] = {
      {0, 50, "s_farb_ein"}, {1, 50, "s_farbgr_um"}, {2, 60, "s_farb_blend"}};
  for (const auto& f : cases) {
    reports.clear();
    const T_DACBUF before = dac();
    const int r = f.which == 0   ? s_farb_ein(f.group)
                  : f.which == 1 ? s_farbgr_um(f.group)
                                  : s_farb_blend(1, 10, f.group, 2);
    EXPECT_EQ(r, 1);
    expect_report(0, std::string("Fehler in Routine ") + f.routine +
                           "|1|Unzulässige Farbgruppe="_cp437.c_str() + std::to_string(f.group) +
                           " angesprochen !|1|Abbruch");
    EXPECT_TRUE(same(dac(), before));
    EXPECT_EQ(dacaut[0].grup, 7);
  }
  // The working group of a fade is checked after the reference group.
  reports.clear();
  EXPECT_EQ(s_farb_blend(0, 10, 1, 51), 1);
  expect_report(0, "Fehler in Routine s_farb_blend|1|Unzulässige Farbgruppe=51 angesprochen !|1|Abbruch"_cp437);
  EXPECT_TRUE(same(groups[1], groups[1]));
}

TEST_F(Palette, GroupSwitchKeepsDirectDacChangesInTheGroupThatWasOn) {
  ASSERT_EQ(s_farb_ein(3), 0);
  uint8_t rot[3] = {63, 0, 0};
  SetDac(4, 1, rot);
  EXPECT_EQ(s_farbgr_um(8), 0);
  EXPECT_TRUE(same(dac(), groups[8]));
  EXPECT_EQ(groups[3].reg[4].b.Rot, 63);
  EXPECT_EQ(s_farbgr_um(3), 0);
  EXPECT_EQ(dac().reg[4].b.Rot, 63);
  EXPECT_EQ(dac().reg[4].b.Gruen, 0);
  EXPECT_EQ(dacaut[0].grup, 3);
}

TEST_F(Palette, FadeInGoesThroughEveryScaledPalette) {
  groups[0].reg[2] = {};
  groups[0].reg[2].b.Rot = 63;
  groups[0].reg[2].b.Gruen = 32;
  groups[0].reg[2].b.Blau = 1;
  record();
  ASSERT_EQ(s_farb_blend(1, 10, 0, 2), 0);
  dac_keep();
  // Black, the 64 palettes for s = 0, 10, ... 630, then the reference.
  ASSERT_EQ(seen.size(), 66u);
  EXPECT_TRUE(same(seen[0], T_DACBUF{}));
  for (int n = 0; n < 64; ++n) {
    const int s = 10 * n;
    for (int f = 0; f < 16; ++f)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(seen[1 + n].reg[f].RGB[k], groups[0].reg[f].RGB[k] * s / 640)
            << "s " << s << " colour " << f;
  }
  std::vector<int> rot;
  for (const auto& b : seen) rot.push_back(b.reg[2].b.Rot);
  EXPECT_EQ(rot[1], 0);
  EXPECT_EQ(rot[2], 0);
  EXPECT_EQ(rot[3], 1);
  EXPECT_EQ(rot[4], 2);
  EXPECT_EQ(rot[62], 60);
  EXPECT_EQ(rot[63], 61);
  EXPECT_EQ(rot[64], 62);
  EXPECT_EQ(rot[65], 63);
  EXPECT_TRUE(same(seen.back(), groups[0]));
  EXPECT_TRUE(same(groups[2], groups[0]));  // the working group ends as the reference
  EXPECT_EQ(dacaut[0].grup, 0);
}

TEST_F(Palette, FadeOutGoesDownToBlack) {
  groups[4].reg[0] = {};
  groups[4].reg[0].b.Blau = 63;
  const T_DACBUF ref = groups[4];
  record();
  ASSERT_EQ(s_farb_blend(0, 10, 4, 9), 0);
  dac_keep();
  // The reference, 64 palettes for s = 639, 629, ... 9, then black.
  ASSERT_EQ(seen.size(), 66u);
  EXPECT_TRUE(same(seen[0], ref));
  std::vector<int> blue;
  for (int n = 0; n < 64; ++n) {
    const int s = 639 - 10 * n;
    for (int f = 0; f < 16; ++f)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(seen[1 + n].reg[f].RGB[k], ref.reg[f].RGB[k] * s / 640);
    blue.push_back(seen[1 + n].reg[0].b.Blau);
  }
  EXPECT_EQ(blue.front(), 62);
  EXPECT_EQ(blue[1], 61);
  EXPECT_EQ(blue.back(), 0);
  EXPECT_TRUE(same(seen.back(), T_DACBUF{}));
  EXPECT_TRUE(same(groups[9], T_DACBUF{}));
  EXPECT_TRUE(same(groups[4], ref));
  EXPECT_EQ(dacaut[0].grup, 9);
}

TEST_F(Palette, FadeWithAnotherModeOrAZeroStep) {
  s_farb_ein(1);
  const T_DACBUF before = dac();
  const T_DACBUF arb = groups[2];
  EXPECT_EQ(s_farb_blend(2, 10, 0, 2), 0);
  EXPECT_EQ(s_farb_blend(2, 10, 70, 80), 0);
  EXPECT_TRUE(same(dac(), before));
  EXPECT_TRUE(same(groups[2], arb));
  EXPECT_EQ(dacaut[0].grup, 1);
  expect_no_report();
  // A step of 0 would never end: the fade goes straight to its end.
  record();
  EXPECT_EQ(s_farb_blend(1, 0, 5, 2), 0);
  dac_keep();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(same(seen[0], T_DACBUF{}));
  EXPECT_TRUE(same(seen[1], groups[5]));
}

TEST_F(Palette, PaletteWritesWaitForTheRetrace) {
  // Each group switch uses one retrace: ten switches take about ten frames.
  const int64_t t0 = pc_host_clock();
  for (int i = 0; i < 10; ++i) s_farb_ein(unsigned(i));
  const int64_t frames = (pc_host_clock() - t0) * 60 / PC_CLOCK_HZ;
  EXPECT_GE(frames, 9);
  EXPECT_LE(frames, 11);
}
