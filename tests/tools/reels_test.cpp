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
  const std::map<std::string, std::string> vorher = pictures();
  ASSERT_GT(vorher.size(), 200u);
  // From the unchanged symbols the verb makes the pictures build-default made.
  toolrun::Result r = toolrun::run({"reels", game});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("81 reel pictures written"), std::string::npos) << r.out;
  EXPECT_TRUE(pictures() == vorher);

  // The cherry repainted: its two commonest colours swapped.
  const std::string kirsche = game + "/MIRDA/SYMBOLE/kirsche.png";
  PngPicture p;
  std::string error;
  ASSERT_TRUE(png_load(kirsche, &p, &error)) << error;
  std::map<uint32_t, int> zahl;
  for (uint32_t v : p.argb)
    if (v >> 24 == 0xFF) ++zahl[v];
  ASSERT_GE(zahl.size(), 2u);
  uint32_t a = 0, b = 0;
  for (auto [v, n] : zahl)
    if (n > zahl[a]) a = v;
  for (auto [v, n] : zahl)
    if (v != a && n > zahl[b]) b = v;
  std::vector<uint8_t> rgba;
  for (uint32_t v : p.argb) {
    const uint32_t w = v == a ? b : v == b ? a : v;
    for (int s : {16, 8, 0, 24}) rgba.push_back(uint8_t(w >> s));
  }
  ASSERT_TRUE(png_write_rgba(kirsche, rgba.data(), p.w, p.h, &error)) << error;
  r = toolrun::run({"reels", game});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::map<std::string, std::string> nachher = pictures();
  ASSERT_EQ(nachher.size(), vorher.size());

  // The cherry's stops: a stop picture shows its own symbol and the halves of its
  // neighbours, a spinning image any part of the band.
  constexpr uint32_t kKirsche = 0x00800000;
  std::set<int> muss, darf;
  for (int w = 0; w < prj.walz_anz_akt; ++w) {
    const int erst = prj.walz_bereich[w][0], n = prj.walz_bereich[w][1] - erst + 1;
    auto kirsche_bei = [&](int s) { return (prj.walz_bkenn[w][((s % n) + n) % n] & kKirsche) != 0; };
    bool band_hat = false;
    for (int s = 0; s < n; ++s) {
      band_hat = band_hat || kirsche_bei(s);
      if (kirsche_bei(s)) muss.insert(erst + s);
      if (kirsche_bei(s - 1) || kirsche_bei(s) || kirsche_bei(s + 1)) darf.insert(erst + s);
    }
    for (int k = 0; k < prj.walz_lauf_akt[w]; ++k)
      if (band_hat) darf.insert(prj.walz_lauf_num[w][k]);
  }
  // The win plan's small cherries: their base picture and the lamps of their plates.
  int plan = 0;
  for (const std::string& z : toolrun::lines(pcfix::read_host_file(game + "/MIRDA/SYMBOLE/GEWPLAN.TXT")))
    if (z.size() > 8 && z.compare(z.size() - 8, 8, " kirsche") == 0) {
      int bild = -1, lampe = -1;
      ASSERT_EQ(std::sscanf(z.c_str(), "%d %d", &bild, &lampe), 2) << z;
      muss.insert(bild);
      muss.insert(lampe);
      darf.insert(bild);
      darf.insert(lampe);
      ++plan;
    }
  EXPECT_GT(plan, 0);
  ASSERT_FALSE(muss.empty());
  int geaendert = 0;
  for (const auto& [name, bytes] : vorher) {
    const int num = std::atoi(name.c_str() + 1);
    const bool anders = nachher.at(name) != bytes;
    geaendert += anders;
    if (muss.count(num)) {
      EXPECT_TRUE(anders) << name << " shows a cherry";
    }
    if (!darf.count(num)) {
      EXPECT_FALSE(anders) << name << " shows no cherry";
    }
  }
  EXPECT_GT(geaendert, int(muss.size()));  // neighbours' halves too
}

TEST_F(ReelsTest, SymbolPicturesTheReelsCannotUseAreRefused) {
  const std::string kirsche = game + "/MIRDA/SYMBOLE/kirsche.png";
  PngPicture p;
  std::string error;
  ASSERT_TRUE(png_load(kirsche, &p, &error)) << error;
  const std::map<std::string, std::string> vorher = pictures();
  // A colour the machine's colour group does not have: refused naming the pixel, the
  // pictures stay; --nearest takes the nearest colour.
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < p.argb.size(); ++i) {
    const uint32_t w = i == 5 * size_t(p.w) + 7 ? 0xFF123456u : p.argb[i];
    for (int s : {16, 8, 0, 24}) rgba.push_back(uint8_t(w >> s));
  }
  ASSERT_TRUE(png_write_rgba(kirsche, rgba.data(), p.w, p.h, &error)) << error;
  toolrun::Result r = toolrun::run({"reels", game});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("kirsche.png: pixel 7,5 has the colour #123456"), std::string::npos) << r.out;
  EXPECT_TRUE(pictures() == vorher);
  r = toolrun::run({"reels", game, "--nearest"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("1 pixel moved"), std::string::npos) << r.out;

  // A missing picture, and a stop whose identifier names no symbol.
  ASSERT_EQ(std::remove(kirsche.c_str()), 0);
  r = toolrun::run({"reels", game});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("its symbol kirsche has no picture kirsche.png"), std::string::npos) << r.out;
  ASSERT_TRUE(png_write_rgba(kirsche, rgba.data(), p.w, p.h, &error)) << error;
  T_PRJAUT q = prj;
  q.walz_bkenn[1][3] = 0x00000100;
  ASSERT_TRUE(toolrun::write_project(game + "/MIRDA/MIRDA.PDA", &q));
  r = toolrun::run({"reels", game, "--nearest"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("walz_bkenn[1][3] = 0x00000100: no symbol"), std::string::npos) << r.out;
}

}  // namespace
