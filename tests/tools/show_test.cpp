// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool show: the machine picture with one image lit, or its place unlit.
#include <gtest/gtest.h>

#include <cstring>

#include "display/bild.h"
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

}  // namespace
