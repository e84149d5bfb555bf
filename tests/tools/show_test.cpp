// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool show: the machine picture with one image lit, or its place unlit.
#include <gtest/gtest.h>

#include <cstring>

#include "display/bild.h"
#include "host/png.h"
#include "support/png_rgb.h"
#include "tools/tool_run.h"

namespace {

TEST(ShowTest, LampLitAndUnlitDifferOnlyInItsPlace) {
  const std::string dir = pcfix::make_temp_dir();
  const std::string game = dir + "/game";
  ASSERT_EQ(toolrun::run({"build-default", game}).status, 0);
  toolrun::Result r = toolrun::run({"show", game, "22", "--png", dir + "/an.png"});
  ASSERT_EQ(r.status, 0) << r.out;
  r = toolrun::run({"show", game, "22", "--off", "--png", dir + "/aus.png"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<uint32_t> lit, unlit;
  int w = 0, h = 0;
  ASSERT_TRUE(pcfix::png_rgb(dir + "/an.png", &lit, &w, &h));
  ASSERT_EQ(w * h, 640 * 480);
  ASSERT_TRUE(pcfix::png_rgb(dir + "/aus.png", &unlit, &w, &h));
  ASSERT_EQ(w * h, 640 * 480);
  // The lamp's place: its picture's position and size.
  const std::string header = pcfix::read_host_file(game + "/MIRDA/BILDER/t22.SHB");
  ASSERT_GE(header.size(), sizeof(T_BILD));
  T_BILD k;
  std::memcpy(&k, header.data(), sizeof k);
  int inner = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (lit[size_t(y) * 640 + size_t(x)] == unlit[size_t(y) * 640 + size_t(x)]) continue;
      const bool inside = x >= k.x * 8 && x < (k.x + k.b) * 8 && y >= k.y && y < k.y + k.h;
      ++(inside ? inner : outside);
    }
  EXPECT_GT(inner, 100);
  EXPECT_EQ(outside, 0);

  // An image the machine's image set does not have.
  r = toolrun::run({"show", game, "0", "--png", dir + "/nichts.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("image 0 is not in the machine's image set"), std::string::npos) << r.out;
  EXPECT_EQ(toolrun::run({"show", game, "300"}).status, 2);
  pcfix::remove_tree(dir);
}

// show --in: whether a lamp is shown in a screenshot, told by the pixels it changes. The
// screenshots are the lit and the unlit picture, and mixtures of the two.
TEST(ShowTest, TellsWhetherALampIsShownInAScreenshot) {
  const std::string dir = pcfix::make_temp_dir();
  const std::string game = dir + "/game";
  ASSERT_TRUE(toolrun::default_game(game));
  ASSERT_EQ(toolrun::run({"show", game, "22", "--png", dir + "/an.png"}).status, 0);
  ASSERT_EQ(toolrun::run({"show", game, "22", "--off", "--png", dir + "/aus.png"}).status, 0);
  std::vector<uint32_t> lit, unlit;
  int w = 0, h = 0;
  ASSERT_TRUE(pcfix::png_rgb(dir + "/an.png", &lit, &w, &h));
  ASSERT_TRUE(pcfix::png_rgb(dir + "/aus.png", &unlit, &w, &h));
  std::vector<size_t> changed;
  for (size_t i = 0; i < lit.size(); ++i)
    if (lit[i] != unlit[i]) changed.push_back(i);
  ASSERT_GT(changed.size(), 100u);
  const std::string n = std::to_string(changed.size());
  // A screenshot that is the lit picture with the first `dark` changed pixels unlit and
  // the next `other` ones in a colour of neither (a pointer over the lamp).
  auto shot = [&](const std::string& name, size_t dark, size_t other) {
    std::vector<uint32_t> px = lit;
    for (size_t k = 0; k < changed.size(); ++k) {
      if (k < dark) px[changed[k]] = unlit[changed[k]];
      else if (k < dark + other) px[changed[k]] = 0x123456;
    }
    std::string error;
    EXPECT_TRUE(png_write_rgb(dir + "/" + name, px.data(), 640, 480, &error)) << error;
    return dir + "/" + name;
  };
  const size_t all = changed.size(), tenth = all / 10;
  struct Case {
    std::string shot;
    int status;
    std::string says;
  } cases[] = {
      {dir + "/an.png", 0, "image 22 shown in " + dir + "/an.png: " + n + " of its " + n + " pixels"},
      {dir + "/aus.png", 3, "image 22 not shown in " + dir + "/aus.png: " + n + " of its " + n},
      {shot("zeiger.png", 0, tenth), 0, "image 22 shown in"},
      {shot("halb.png", all / 2, 0), 3, "image 22 not told in"},
      {shot("fast-aus.png", all - tenth, tenth), 3, "image 22 not shown in"},
  };
  for (const Case& c : cases) {
    const toolrun::Result r = toolrun::run({"show", game, "22", "--in", c.shot});
    EXPECT_EQ(r.status, c.status) << c.shot << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.shot << ": " << r.out;
  }
  // Another lamp lit in the screenshot leaves this one dark.
  EXPECT_EQ(toolrun::run({"show", game, "23", "--in", dir + "/an.png"}).status, 3);

  // What cannot be told: a picture not of the screen's size, a file that is no PNG, and
  // --in with the options of a written picture.
  const std::vector<uint32_t> small(320 * 200, 0);
  std::string error;
  ASSERT_TRUE(png_write_rgb(dir + "/klein.png", small.data(), 320, 200, &error)) << error;
  toolrun::Result r = toolrun::run({"show", game, "22", "--in", dir + "/klein.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("is 640 x 480, this is 320 x 200"), std::string::npos) << r.out;
  EXPECT_EQ(toolrun::run({"show", game, "22", "--in", game + "/MIRDA/MIRDA.PDA"}).status, 1);
  EXPECT_EQ(toolrun::run({"show", game, "22", "--in", dir + "/an.png", "--off"}).status, 2);
  EXPECT_EQ(toolrun::run({"show", game, "22", "--in", dir + "/an.png", "--png", dir + "/x.png"}).status, 2);
  pcfix::remove_tree(dir);
}

}  // namespace
