// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap font text: aligned and unaligned, transparent and solid, edges, formatting.
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "display/font.h"
#include "graphics/vga.h"
#include "display_fixture.h"

namespace {

// Glyph line i of character k in the test font: different for every character and line,
// with both edge bits in use.
uint8_t glyph(int k, int i) { return uint8_t((k * 37 + i * 11) ^ (i & 1 ? 0x81 : 0x5A)); }

// Puts a generated font into the global font_z for each test. TearDown frees whatever font_z
// holds, so a test that swaps the font frees the old image first and leaves either the new one or
// nullptr behind.
class Font : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    font_z = make_font(16, 256);
  }
  void TearDown() override {
    s_bild_loesch(font_z);
    font_z = nullptr;
    DisplayTest::TearDown();
  }
  // Each row of b characters takes 16 lines of b bytes, so the lines of one glyph lie b bytes
  // apart. The image holds b * (h / 16) characters: 256 for height 256, 32 for height 32. With b =
  // 16, character 200 starts at 12 * 16 * 16 + 8 = 3080.
  static T_BILD* make_font(int b, int h) {
    T_BILD* f = bild_neu(0, 1, 0, 0, b, h);
    uint8_t* d = bild_pl_zeig(f, 0);
    for (int k = 0; k < b * (h / 16); ++k)
      for (int i = 0; i < 16; ++i) d[(k / b) * b * 16 + (k % b) + i * b] = glyph(k, i);
    return f;
  }
};

// The screen after character k at (x, y) in vg on hg, cut off at the screen edges.
Screen with_chars(Screen s, int k, int x, int y, int vg, int hg) {
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 8; ++j) {
      const int px = x + j, py = y + i;
      // Pixels past the right or bottom edge are dropped, not wrapped: at x = 636 four columns
      // remain, at y = 470 ten lines.
      if (px >= 640 || py >= 480) continue;
      const bool an = glyph(k, i) & (0x80 >> j);
      // Background 0xFF keeps the colour already there. Each pixel is visited once, so s still
      // holds its old colour at this point.
      const int f = an ? vg : hg == 0xFF ? s.colour(px, py) : hg;
      for (int p = 0; p < 4; ++p) {
        uint8_t& b = s.pl[p][py * 80 + px / 8];
        // The leftmost pixel is the highest bit: px = 13 is bit 0x04 of byte 1 in its line.
        const uint8_t m = uint8_t(0x80 >> (px % 8));
        b = (f >> p) & 1 ? uint8_t(b | m) : uint8_t(b & ~m);
      }
    }
  return s;
}

}  // namespace

TEST_F(Font, CharactersChangeExactlyTheirCell) {
  const int xs[] = {0, 5, 15, 320, 636, 632};
  const int ys[] = {0, 201, 470};
  const struct { int vg, hg; } colours[] = {{15, 1}, {0, 15}, {6, 0xFF}, {9, 9}, {10, 0}};
  int n = 0;
  for (int x : xs)
    for (int y : ys)
      for (const auto& f : colours) {
        // 53 is odd, so the 90 cases get 90 different characters: 0, 53, 106 and so on.
        const int k = (n++ * 53) % 256;
        paint_pattern(unsigned(n));
        const Screen before = screen_read();
        EXPECT_EQ(PrintChar(static_cast<unsigned char>(k), x, y, static_cast<unsigned char>(f.vg),
                            static_cast<unsigned char>(f.hg)),
                  0);
        EXPECT_TRUE(screen_read() == with_chars(before, k, x, y, f.vg, f.hg))
            << "char " << k << " at " << x << "," << y << " vg " << f.vg << " hg " << f.hg;
      }
  expect_no_report();
}

TEST_F(Font, PositionsAtOrBeyondTheEdgeDrawNothing) {
  paint_pattern(3);
  const Screen before = screen_read();
  EXPECT_EQ(PrintChar('A', 640, 0, 15, 0), 1);
  EXPECT_EQ(PrintChar('A', 0, 480, 15, 0), 1);
  // Five columns of this cell would lie on the screen, yet a negative x rejects the whole
  // character instead of clipping it.
  EXPECT_EQ(PrintChar('A', -3, 0, 15, 0), 1);
  EXPECT_TRUE(screen_read() == before);
  expect_no_report();
}

TEST_F(Font, CharacterBeyondTheFontImageIsNotDrawn) {
  s_bild_loesch(font_z);
  font_z = make_font(16, 32);  // characters 0..31 only
  paint_pattern(3);
  const Screen before = screen_read();
  EXPECT_EQ(PrintChar(200, 16, 16, 15, 0), 1);
  EXPECT_TRUE(screen_read() == before);
  EXPECT_EQ(PrintChar(31, 16, 16, 15, 0), 0);
  EXPECT_TRUE(screen_read() == with_chars(before, 31, 16, 16, 15, 0));
}

TEST_F(Font, NoFontIsReportedForEveryCharacter) {
  s_bild_loesch(font_z);
  font_z = nullptr;
  EXPECT_EQ(PrintChar('A', 0, 0, 15, 0), 1);
  expect_report(1, "Fehler in Routine PrintChar|1|Zeiger auf Textfontzeiger ist NULL !|1|Abbruch"_cp437);
  reports.clear();
  GrafPrintf(0, 0, 15, 0, "abc");
  // GrafPrintf goes on after a character that fails, so three letters give three reports.
  EXPECT_EQ(reports.size(), 3u);
}

TEST_F(Font, GrafPrintfFormatsAndDrawsCharacterByCharacter) {
  paint_pattern(5);
  const Screen before = screen_read();
  GrafPrintf(20, 130, 0, 15, "    Farbgruppe = %2d    ", 7);
  const std::string text = "    Farbgruppe =  7    ";
  ASSERT_EQ(text.size(), 23u);
  Screen want = before;
  for (size_t i = 0; i < text.size(); ++i)
    want = with_chars(want, static_cast<unsigned char>(text[i]), 20 + 8 * int(i), 130, 0, 15);
  EXPECT_TRUE(screen_read() == want);  // the last character at x = 196, nothing at 204
  expect_no_report();
}

TEST_F(Font, GrafPrintfIsSilentWhileTextIsOffAndCutsLongText) {
  paint_pattern(6);
  const Screen before = screen_read();
  txt_anz = 0;
  GrafPrintf(0, 0, 15, 0, "%s", "nichts");
  EXPECT_TRUE(screen_read() == before);
  txt_anz = 1;
  const std::string long_one(400, 'x');
  GrafPrintf(0, 100, 15, 0, "%s", long_one.c_str());
  Screen want = before;
  // 80 cells of 8 pixels fill the 640 pixels of the line; the other 320 characters must not wrap
  // onto the next one.
  for (int i = 0; i < 80; ++i) want = with_chars(want, 'x', 8 * i, 100, 15, 0);
  EXPECT_TRUE(screen_read() == want);
}
