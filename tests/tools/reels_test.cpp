// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool reels: the reel pictures and the win plan's small symbols made from the symbol
// pictures, as build-default makes the default machine's; a changed symbol changes the
// pictures that show it and no other.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "host/png.h"
#include "support/png_rgb.h"
#include "tools/tool_run.h"

namespace {

class ReelsTest : public toolrun::GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    ASSERT_TRUE(toolrun::read_project(game + "/MIRDA/MIRDA.PDA", &prj));
  }

  // Every picture of the machine: file name -> bytes.
  std::map<std::string, std::string> pictures() const {
    std::map<std::string, std::string> m;
    const std::string d = game + "/MIRDA/BILDER";
    if (DIR* h = opendir(d.c_str())) {
      while (dirent* e = readdir(h))
        if (e->d_name[0] != '.') m[e->d_name] = pcfix::read_host_file(d + "/" + e->d_name);
      closedir(h);
    }
    return m;
  }

  T_PRJAUT prj{};
};

TEST_F(ReelsTest, ChangedCherryChangesEveryPictureWithACherryAndNothingElse) {
  const std::map<std::string, std::string> before = pictures();
  ASSERT_GT(before.size(), 200u);
  // From the unchanged symbols the verb makes the pictures build-default made.
  toolrun::Result r = toolrun::run({"reels", game});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("81 reel pictures written"), std::string::npos) << r.out;
  EXPECT_TRUE(pictures() == before);

  // The cherry repainted: its two commonest colours swapped.
  const std::string cherry = game + "/MIRDA/SYMBOLE/kirsche.png";
  PngPicture p;
  std::string error;
  ASSERT_TRUE(png_load(cherry, &p, &error)) << error;
  std::map<uint32_t, int> number_v;
  for (uint32_t v : p.argb)
    if (v >> 24 == 0xFF) ++number_v[v];
  ASSERT_GE(number_v.size(), 2u);
  uint32_t a = 0, b = 0;
  for (auto [v, n] : number_v)
    if (n > number_v[a]) a = v;
  for (auto [v, n] : number_v)
    if (v != a && n > number_v[b]) b = v;
  std::vector<uint8_t> rgba;
  for (uint32_t v : p.argb) {
    const uint32_t w = v == a ? b : v == b ? a : v;
    for (int s : {16, 8, 0, 24}) rgba.push_back(uint8_t(w >> s));
  }
  ASSERT_TRUE(png_write_rgba(cherry, rgba.data(), p.w, p.h, &error)) << error;
  r = toolrun::run({"reels", game});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::map<std::string, std::string> after = pictures();
  ASSERT_EQ(after.size(), before.size());

  // The cherry's stops: a stop picture shows its own symbol and the halves of its
  // neighbours, a spinning image any part of the band.
  constexpr uint32_t kCherry = 0x00800000;
  std::set<int> must, may;
  for (int w = 0; w < prj.walz_anz_akt; ++w) {
    const int first_one = prj.walz_bereich[w][0], n = prj.walz_bereich[w][1] - first_one + 1;
    auto cherry_at = [&](int s) { return (prj.walz_bkenn[w][((s % n) + n) % n] & kCherry) != 0; };
    bool band_has = false;
    for (int s = 0; s < n; ++s) {
      band_has = band_has || cherry_at(s);
      if (cherry_at(s)) must.insert(first_one + s);
      if (cherry_at(s - 1) || cherry_at(s) || cherry_at(s + 1)) may.insert(first_one + s);
    }
    for (int k = 0; k < prj.walz_lauf_akt[w]; ++k)
      if (band_has) may.insert(prj.walz_lauf_num[w][k]);
  }
  // The win plan's small cherries: their base picture and the lamps of their plates.
  int plan = 0;
  for (const std::string& z : toolrun::lines(pcfix::read_host_file(game + "/MIRDA/SYMBOLE/GEWPLAN.TXT")))
    if (z.size() > 8 && z.compare(z.size() - 8, 8, " kirsche") == 0) {
      int picture = -1, lamp = -1;
      ASSERT_EQ(std::sscanf(z.c_str(), "%d %d", &picture, &lamp), 2) << z;
      must.insert(picture);
      must.insert(lamp);
      may.insert(picture);
      may.insert(lamp);
      ++plan;
    }
  EXPECT_GT(plan, 0);
  ASSERT_FALSE(must.empty());
  int changed = 0;
  for (const auto& [name, bytes] : before) {
    const int num = std::atoi(name.c_str() + 1);
    const bool other = after.at(name) != bytes;
    changed += other;
    if (must.count(num)) {
      EXPECT_TRUE(other) << name << " shows a cherry";
    }
    if (!may.count(num)) {
      EXPECT_FALSE(other) << name << " shows no cherry";
    }
  }
  EXPECT_GT(changed, int(must.size()));  // neighbours' halves too
}

// The win plan's plates are lettered from the win table: a changed row changes its plate's
// lettering (the base picture inside the plate's box, and the plate's lamp) and nothing
// else; the row changed back gives the pictures back byte for byte.
TEST_F(ReelsTest, ChangedWinRowLettersItsPlateAnewAndNothingElse) {
  const std::string pda = game + "/MIRDA/MIRDA.PDA", txt = dir + "/m.txt";
  const std::map<std::string, std::string> before = pictures();
  ASSERT_EQ(toolrun::run({"convert", pda, txt}).status, 0);
  const std::string t = pcfix::read_host_file(txt);
  // The plate of one cherry (lamp 22) shows row 10; where its lettering lies.
  int box[4] = {0, 0, 0, 0};
  for (const std::string& z : toolrun::lines(pcfix::read_host_file(game + "/MIRDA/SYMBOLE/GEWPLAN.TXT"))) {
    int picture, lamp, x, y, w, h, colour, row;
    if (std::sscanf(z.c_str(), "platte %d %d %d %d %d %d %d %d", &picture, &lamp, &x, &y, &w, &h, &colour,
                    &row) == 8 && row == 10) {
      EXPECT_EQ(picture, 190);
      EXPECT_EQ(lamp, 22);
      box[0] = x, box[1] = y, box[2] = w, box[3] = h;
    }
  }
  ASSERT_GT(box[2], 0);
  auto with_row = [&](const std::string& words) {
    std::string u = t;
    const size_t a = u.find("\ngwerm[10][0] = ") + 1;
    u.replace(a, u.find('\n', a) - a, "gwerm[10][0] = " + words);
    EXPECT_TRUE(pcfix::write_host_file(txt, u));
    toolrun::Result r = toolrun::run({"convert", txt, pda});
    EXPECT_EQ(r.status, 0) << r.out;
    return toolrun::run({"reels", game});
  };
  toolrun::Result r = with_row("0,40 DM + anzeige 9 folge 4");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::map<std::string, std::string> after = pictures();
  for (const auto& [name, bytes] : before) {
    const bool differs = after.at(name) != bytes;
    EXPECT_EQ(differs, name == "t190.SHB" || name == "t22.SHB") << name;
  }
  // In the machine picture only pixels of the lettering's box changed, lit and unlit.
  for (bool off : {false, true}) {
    std::vector<std::string> a = {"show", game, "22", "--png", dir + "/shown.png"};
    if (off) a.push_back("--off");
    ASSERT_EQ(toolrun::run(a).status, 0);
    std::vector<uint32_t> changed, old;
    int w = 0, h = 0;
    ASSERT_TRUE(pcfix::png_rgb(dir + "/shown.png", &changed, &w, &h));
    ASSERT_TRUE(pcfix::write_host_file(game + "/MIRDA/BILDER/t190.SHB", before.at("t190.SHB")));
    ASSERT_TRUE(pcfix::write_host_file(game + "/MIRDA/BILDER/t22.SHB", before.at("t22.SHB")));
    ASSERT_EQ(toolrun::run(a).status, 0);
    ASSERT_TRUE(pcfix::png_rgb(dir + "/shown.png", &old, &w, &h));
    ASSERT_EQ(changed.size(), size_t(640 * 480));
    ASSERT_EQ(old.size(), changed.size());
    int pixels = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (changed[size_t(y) * 640 + size_t(x)] != old[size_t(y) * 640 + size_t(x)]) {
          ++pixels;
          EXPECT_TRUE(x >= box[0] && x < box[0] + box[2] && y >= box[1] && y < box[1] + box[3]) << x << "," << y;
        }
    EXPECT_GT(pixels, 0) << (off ? "unlit" : "lit");
    ASSERT_TRUE(pcfix::write_host_file(game + "/MIRDA/BILDER/t190.SHB", after.at("t190.SHB")));
    ASSERT_TRUE(pcfix::write_host_file(game + "/MIRDA/BILDER/t22.SHB", after.at("t22.SHB")));
  }
  // Back to 0,30 DM: the pictures build-default made.
  r = with_row("0,30 DM + anzeige 9 folge 4");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(pictures() == before);

  // A prize wider than its plate is refused before any picture is written.
  r = with_row("1000 SP");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("GEWPLAN.TXT: line "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the prize '1000 SP' of win row 10 is 56 pixels wide, the plate's box 52"),
            std::string::npos) << r.out;
  EXPECT_TRUE(pictures() == before);
}

TEST_F(ReelsTest, SymbolPicturesTheReelsCannotUseAreRefused) {
  const std::string cherry = game + "/MIRDA/SYMBOLE/kirsche.png";
  PngPicture p;
  std::string error;
  ASSERT_TRUE(png_load(cherry, &p, &error)) << error;
  const std::map<std::string, std::string> before = pictures();
  // A colour the machine's colour group does not have: refused naming the pixel, the
  // pictures stay; --nearest takes the nearest colour.
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < p.argb.size(); ++i) {
    const uint32_t w = i == 5 * size_t(p.w) + 7 ? 0xFF123456u : p.argb[i];
    for (int s : {16, 8, 0, 24}) rgba.push_back(uint8_t(w >> s));
  }
  ASSERT_TRUE(png_write_rgba(cherry, rgba.data(), p.w, p.h, &error)) << error;
  toolrun::Result r = toolrun::run({"reels", game});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("kirsche.png: pixel 7,5 has the colour #123456"), std::string::npos) << r.out;
  EXPECT_TRUE(pictures() == before);
  r = toolrun::run({"reels", game, "--nearest"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("1 pixel moved"), std::string::npos) << r.out;

  // A missing picture, and a stop whose identifier names no symbol.
  ASSERT_EQ(std::remove(cherry.c_str()), 0);
  r = toolrun::run({"reels", game});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("symbol kirsche has no picture kirsche.png"), std::string::npos) << r.out;
  ASSERT_TRUE(png_write_rgba(cherry, rgba.data(), p.w, p.h, &error)) << error;
  T_PRJAUT q = prj;
  q.walz_bkenn[1][3] = 0x00000100;
  ASSERT_TRUE(toolrun::write_project(game + "/MIRDA/MIRDA.PDA", &q));
  r = toolrun::run({"reels", game, "--nearest"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("walz_bkenn[1][3] = 0x00000100: no symbol"), std::string::npos) << r.out;
}

}  // namespace
