// SPDX-License-Identifier: GPL-3.0-or-later
// Mode switch, pixels, the stepping line and rectangles.
#include <algorithm>
#include <set>
#include <utility>

#include "graphics/vga.h"
#include "display_fixture.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

using Points = std::set<std::pair<int, int>>;

namespace {

// Every pixel of colour != 0 in the rectangle 0..w-1, 0..h-1 (or the whole screen).
Points set_points(int w = 640, int h = 480) {
  // One snapshot serves the whole scan. Points beyond w and h are not reported, and the set keeps
  // neither drawing order nor repeats, so comparisons show only which pixels ended up lit.
  Screen s = screen_read();
  Points p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (s.colour(x, y) != 0) p.insert({x, y});
  return p;
}

}  // namespace

TEST(Setgraphik, NoVgaRefusesAndLeavesTheMode) {
  pc_host_reset();
  pc_host_set_display_code(6);
  // Both directions must refuse: the mode stays at 0x03, where the reset left it.
  EXPECT_EQ(setgraphik(1), 1);
  EXPECT_EQ(pc_host_video_mode(), 0x03);
  EXPECT_EQ(setgraphik(0), 1);
  EXPECT_EQ(pc_host_video_mode(), 0x03);
}

TEST(Setgraphik, SwitchesToMode12AndBackToTheModeFound) {
  pc_host_reset();
  // Cleared first so that sizes left by an earlier mode switch cannot satisfy the checks below.
  b_breite = 0;
  b_hoehe = 0;
  MaxX = MaxY = 0;
  b_koor[2] = b_koor[3] = 0;
  Pages = 0;
  pc_host_set_display_code(7);
  ASSERT_EQ(setgraphik(1), 0);
  EXPECT_EQ(pc_host_video_mode(), 0x12);
  EXPECT_EQ(vidram, 0xA0000000u);
  EXPECT_EQ(b_breite, 80);
  EXPECT_EQ(b_hoehe, 480);
  EXPECT_EQ(MaxX, 639);
  EXPECT_EQ(MaxY, 479);
  EXPECT_EQ(b_koor[0], 0);
  EXPECT_EQ(b_koor[1], 0);
  EXPECT_EQ(b_koor[2], 639);
  EXPECT_EQ(b_koor[3], 479);
  EXPECT_EQ(Pages, 1);
  EXPECT_EQ(setgraphik(0), 0);
  EXPECT_EQ(pc_host_video_mode(), 0x03);
}

// Pixels, lines and rectangles drawn in mode 12.
class Vga : public DisplayTest {};

TEST_F(Vga, SetpixUsesTheLowFourBitsAndKeepsTheNeighbours) {
  paint_pattern();
  Screen vorher = screen_read();
  // Three colours carry high bits that must drop out: 0x1F gives 15, 0xF0 gives 0 and 0x36 gives
  // 6. x = 7 is the last pixel of its byte and x = 8 the first of the next; 639,479 is the last
  // pixel of the screen.
  const struct { int x, y; unsigned colour; } cases[] = {
      {0, 0, 0x1F}, {7, 0, 0xF0}, {8, 1, 9}, {333, 222, 0x36}, {639, 479, 6}, {5, 100, 0}};
  for (const auto& f : cases) {
    setpix(f.x, f.y, static_cast<unsigned char>(f.colour));
    EXPECT_EQ(getpix(f.x, f.y), f.colour & 15) << f.x << "," << f.y;
  }
  Screen nachher = screen_read();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool set_count = false;
      for (const auto& f : cases) set_count |= f.x == x && f.y == y;
      if (!set_count) {
        // ASSERT stops at the first damaged neighbour instead of reporting up to 307200 pixels.
        ASSERT_EQ(nachher.colour(x, y), vorher.colour(x, y)) << x << "," << y;
      } else {
        EXPECT_EQ(pc_host_pixel_colour(x, y), nachher.colour(x, y));
      }
    }
}

TEST_F(Vga, PixelsOffTheScreenAreIgnored) {
  Screen vorher = screen_read();
  setpix(640, 0, 15);
  setpix(-1, 5, 15);
  setpix(0, 480, 15);
  setpix(3, -1, 15);
  EXPECT_EQ(screen_read(), vorher);
  EXPECT_EQ(getpix(640, 0), 0);
}

TEST_F(Vga, LinePixelForPixel) {
  // The points are listed in walking order from the start, each step changing x or y but not both.
  // From 0,4 to 2,0 that makes 2 + 4 + 1 = 7 points.
  const struct {
    int x0, y0, x1, y1;
    Points points;
  } cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}},
      {0, 0, 1, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},
      {0, 0, 0, 0, {{0, 0}}},
      {5, 7, 2, 7, {{5, 7}, {4, 7}, {3, 7}, {2, 7}}},
      {3, 3, 0, 0, {{3, 3}, {2, 3}, {2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}}},
      {0, 4, 2, 0, {{0, 4}, {0, 3}, {0, 2}, {1, 2}, {1, 1}, {1, 0}, {2, 0}}},
  };
  for (const auto& f : cases) {
    // Each case needs a black screen, because set_points counts any colour but 0 as part of the
    // line.
    Screen empty_one;
    for (auto& p : empty_one.pl) p.assign(80 * 480, 0);
    screen_write(empty_one);
    s_linie(f.x0, f.y0, f.x1, f.y1, 12, 0);
    EXPECT_EQ(set_points(16, 16), f.points) << f.x0 << "," << f.y0 << " -> " << f.x1 << "," << f.y1;
    Screen s = screen_read();
    for (const auto& pt : f.points) EXPECT_EQ(s.colour(pt.first, pt.second), 12);
  }
}

TEST_F(Vga, LineIsFourConnectedWithDxPlusDyPlusOnePixels) {
  // A fixed seed draws the same 40 lines on every run, so a failure can be repeated. The unsigned
  // product wraps by definition, and the upper bits are used because the low bits of such a
  // generator repeat quickly.
  uint32_t z = 7;
  auto random = [&](int n) {
    z = z * 1103515245u + 12345u;
    return int((z >> 16) % uint32_t(n));
  };
  for (int n = 0; n < 40; ++n) {
    Screen empty_one;
    for (auto& p : empty_one.pl) p.assign(80 * 480, 0);
    screen_write(empty_one);
    const int x0 = random(200), y0 = random(200), x1 = random(200), y1 = random(200);
    s_linie(x0, y0, x1, y1, 3, 0);
    Points p = set_points(200, 200);
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    // A line with diagonal steps would have only max(dx, dy) + 1 pixels: 4 instead of 5 for dx =
    // 3, dy = 1.
    EXPECT_EQ(int(p.size()), dx + dy + 1);
    EXPECT_TRUE(p.count({x0, y0}) && p.count({x1, y1}));
    for (const auto& pt : p) {
      EXPECT_GE(pt.first, std::min(x0, x1));
      EXPECT_LE(pt.first, std::max(x0, x1));
      EXPECT_GE(pt.second, std::min(y0, y1));
      EXPECT_LE(pt.second, std::max(y0, y1));
    }
  }
}

TEST_F(Vga, InvertingALineTwiceGivesThePixelsBack) {
  paint_pattern(3);
  Screen vorher = screen_read();
  s_linie(10, 20, 300, 90, 0, 1);
  Screen once = screen_read();
  // Inverting flips all four colour bits, so 9 becomes 6. A pixel visited twice in one call would
  // flip back and fail here if it were an end point.
  EXPECT_EQ(once.colour(10, 20), 15 - vorher.colour(10, 20));
  EXPECT_EQ(once.colour(300, 90), 15 - vorher.colour(300, 90));
  s_linie(10, 20, 300, 90, 0, 1);
  EXPECT_EQ(screen_read(), vorher);
}

TEST_F(Vga, RectangleFramesAndFill) {
  s_rechteck(10, 10, 20, 16, 5, 2);
  Screen s = screen_read();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      // The thickness of 2 grows inwards from the given corners: columns 10, 11, 19, 20 and rows
      // 10, 11, 15, 16 are drawn, while 12..18 by 12..14 stays 0.
      const bool outside = x >= 10 && x <= 20 && y >= 10 && y <= 16 &&
                          (x <= 11 || x >= 19 || y <= 11 || y >= 15);
      EXPECT_EQ(s.colour(x, y), outside ? 5 : 0) << x << "," << y;
    }
  // Thickness 0 fills the rectangle, corners included: 4 by 3 pixels. The wider window checked
  // below shows that nothing spills around it.
  s_rechteck(100, 50, 103, 52, 9, 0);
  s = screen_read();
  for (int y = 45; y < 58; ++y)
    for (int x = 95; x < 110; ++x)
      EXPECT_EQ(s.colour(x, y), (x >= 100 && x <= 103 && y >= 50 && y <= 52) ? 9 : 0);
}
