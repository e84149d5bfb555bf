// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool lamp: a lamp's lit picture made from its plate in a base picture, as
// build-default makes the default machine's lamps; a new lettered plate with its lamp.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "display/bild.h"
#include "support/png_rgb.h"
#include "tools/tool_run.h"

namespace {

class LampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = pcfix::make_temp_dir();
    game = dir + "/game";
    ASSERT_TRUE(toolrun::default_game(game));
  }
  void TearDown() override { pcfix::remove_tree(dir); }

  // The machine picture with image `num` shown (or shown and switched off), as RGB.
  std::vector<uint32_t> shown(int num, bool off) {
    std::vector<std::string> a = {"show", game, std::to_string(num), "--png", dir + "/shown.png"};
    if (off) a.push_back("--off");
    toolrun::Result r = toolrun::run(a);
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(pcfix::png_rgb(dir + "/shown.png", &rgb, &w, &h));
    EXPECT_EQ(w * h, 640 * 480);
    rgb.resize(640 * 480);
    return rgb;
  }

  std::string dir, game;
};

// From the plate of the win plan's first lamp the verb makes that lamp's picture as
// build-default made it, byte for byte.
TEST_F(LampTest, PlateOfTheDefaultMachineGivesItsLampBack) {
  const std::string t22 = game + "/MIRDA/BILDER/t22.SHB";
  const std::string before = pcfix::read_host_file(t22);
  ASSERT_TRUE(pcfix::write_host_file(t22, std::string(before.size(), '\0')));
  toolrun::Result r = toolrun::run({"lamp", game, "22", "--base", "190", "--rect", "156,390,52,24"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("image 22 (t22): a lamp of "), std::string::npos) << r.out;
  EXPECT_EQ(pcfix::read_host_file(t22), before);
}

// A new lamp: its entry in the image list, a lettered plate drawn into the base picture
// and its lit picture. Lit, it shows the plate in the bright colour of its dark one;
// switched off, the dark plate; the machine picture changes only at the plate.
TEST_F(LampTest, NewPlateWithItsLampShowsLitAndUnlit) {
  const std::string txt = dir + "/m.txt", pda = game + "/MIRDA/MIRDA.PDA";
  const std::vector<uint32_t> machine = shown(22, true);
  ASSERT_EQ(toolrun::run({"convert", pda, txt}).status, 0);
  ASSERT_TRUE(pcfix::write_host_file(
      txt, pcfix::read_host_file(txt) + "[bilali]\nbilali[182] = 182 2 2 -1 0 0 \"t182\"\n"));
  ASSERT_EQ(toolrun::run({"convert", txt, pda}).status, 0);
  toolrun::Result r = toolrun::run(
      {"lamp", game, "182", "--base", "189", "--rect", "512,52,104,24", "--plate", "6", "Bonus"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("image 189 (t189): a plate of colour 6 drawn at 512,52"), std::string::npos) << r.out;
  const std::string t182 = pcfix::read_host_file(game + "/MIRDA/BILDER/t182.SHB");
  ASSERT_GE(t182.size(), sizeof(T_BILD));
  T_BILD k;
  std::memcpy(&k, t182.data(), sizeof k);
  EXPECT_EQ(k.pl_mask & 0xF, 0x8);
  EXPECT_EQ(k.x, 64);
  EXPECT_EQ(k.y, 52);
  EXPECT_EQ(k.b, 13);
  EXPECT_EQ(k.h, 24);

  const std::vector<uint32_t> lit = shown(182, false), unlit = shown(182, true);
  auto at = [](const std::vector<uint32_t>& v, int x, int y) { return v[size_t(y) * 640 + size_t(x)]; };
  int lit_plate = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool in_plate = x >= 512 && x < 616 && y >= 52 && y < 76;
      const bool in_frame = x >= 511 && x < 617 && y >= 51 && y < 77;
      if (!in_frame) {
        EXPECT_EQ(at(unlit, x, y), at(machine, x, y)) << x << "," << y;
        EXPECT_EQ(at(lit, x, y), at(machine, x, y)) << x << "," << y;
      } else if (!in_plate) {
        EXPECT_EQ(at(unlit, x, y), 0u) << x << "," << y;  // the black frame
      } else if (at(lit, x, y) != at(unlit, x, y)) {
        ++lit_plate;
        EXPECT_EQ(at(unlit, x, y), at(unlit, 513, 53)) << x << "," << y;  // the dark plate
        EXPECT_EQ(at(lit, x, y), at(lit, 513, 53)) << x << "," << y;      // lit
      } else {
        EXPECT_EQ(at(lit, x, y), 0u) << x << "," << y;  // the black lettering
      }
    }
  EXPECT_GT(lit_plate, 104 * 24 / 2);
  EXPECT_LT(lit_plate, 104 * 24);
  EXPECT_NE(at(lit, 513, 53), at(unlit, 513, 53));
  r = toolrun::run({"check", "--dir", game, "--no-simulate"});
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(LampTest, WhatCannotMakeALampIsRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"183", "--base", "189", "--rect", "512,52,104,24"}, 1, "image 183 is not in the image list"},
      {{"22", "--base", "189", "--rect", "156,390,52,24"}, 1, "does not lie inside base picture 189"},
      {{"22", "--base", "189", "--rect", "160,100,4,8"}, 1, "has a dark colour 1-7: paint the unlit plate"},
      {{"22", "--base", "190", "--rect", "156,390,52,24", "--plate", "9", "x"}, 2, "a dark colour 1-7"},
      {{"22", "--base", "190", "--rect", "156,390,52,24", "--plate", "6", "Sonderspiel"}, 1,
       "is 88 pixels wide, the plate 52"},
      {{"22", "--base", "190", "--rect", "630,470,20,20"}, 2, "does not lie on the screen"},
      {{"22", "--base", "190", "--rect", "156,390,52,24", "--plate", "6", "\u20AC 5"}, 2,
       "has a character that code page 437 cannot show"},
      {{"22", "--rect", "156,390,52,24"}, 2, "usage: mirda-tool lamp"},
  };
  const std::map<std::string, std::string> files = {
      {"t22", pcfix::read_host_file(game + "/MIRDA/BILDER/t22.SHB")},
      {"t189", pcfix::read_host_file(game + "/MIRDA/BILDER/t189.SHB")},
      {"t190", pcfix::read_host_file(game + "/MIRDA/BILDER/t190.SHB")}};
  for (const Case& c : cases) {
    std::vector<std::string> a = {"lamp", game};
    a.insert(a.end(), c.args.begin(), c.args.end());
    toolrun::Result r = toolrun::run(a);
    EXPECT_EQ(r.status, c.status) << c.says << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  for (const auto& [name, bytes] : files)
    EXPECT_EQ(pcfix::read_host_file(game + "/MIRDA/BILDER/" + name + ".SHB"), bytes) << name;
}

}  // namespace
