// SPDX-License-Identifier: GPL-3.0-or-later
// Image store and blitter: data layouts, raster modes, clipping, files and refusals.
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "display_fixture.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

// Byte k of line l of plane p, by the documented layouts.
uint8_t picture_byte(const T_BILD* bz, int p, int l, int k) {
  // In storage mode 1 every present plane has its own data area, so the plane number is used
  // directly. bild_pl_zeig gives null for an absent plane, so callers check pl_mask before they
  // come here.
  if (bz->sp_mode == 1) return bild_pl_zeig(bz, p)[l * bz->b + k];
  int r = 0;
  // In a single block absent planes take no room, so a plane's place is its rank among the present
  // ones. With mask 5, plane 2 has rank 1, since of the lower bits only bit 0 is set.
  for (int q = 0; q < p; ++q)
    if (bz->pl_mask & (1 << q)) ++r;
  const uint8_t* d = bild_pl_zeig(bz, 0);
  if (bz->kop_mode == 0) return d[(l * bz->pl_anz + r) * bz->b + k];
  return d[(r * bz->h + l) * bz->b + k];
}
// The addressing must stay the same as in picture_byte. If the two drift apart, images are filled
// by one layout and compared by another.
void picture_byte_set(T_BILD* bz, int p, int l, int k, uint8_t v) {
  if (bz->sp_mode == 1) {
    bild_pl_zeig(bz, p)[l * bz->b + k] = v;
    return;
  }
  int r = 0;
  for (int q = 0; q < p; ++q)
    if (bz->pl_mask & (1 << q)) ++r;
  uint8_t* d = bild_pl_zeig(bz, 0);
  if (bz->kop_mode == 0)
    d[(l * bz->pl_anz + r) * bz->b + k] = v;
  else
    d[(r * bz->h + l) * bz->b + k] = v;
}

// Planes, lines and bytes are visited in a fixed order that does not depend on the data layout, so
// one seed, mask and size give the same picture in both data orders and both storage modes.
void picture_fill(T_BILD* bz, uint32_t seed) {
  uint32_t z = seed;
  for (int p = 0; p < 4; ++p) {
    if (!(bz->pl_mask & (1 << p))) continue;
    for (int l = 0; l < bz->h; ++l)
      for (int k = 0; k < bz->b; ++k) {
        // The unsigned arithmetic wraps modulo 2^32. The top byte is taken because the low bits of
        // such a generator repeat after very few steps.
        z = z * 1664525u + 1013904223u;
        picture_byte_set(bz, p, l, k, uint8_t(z >> 24));
      }
  }
}

// The screen after drawing bz at column zx, line zy in raster mode `mode`.
Screen expected(const Screen& before, const T_BILD* bz, int zx, int zy, int mode) {
  // Starting from a copy means that absent planes and bytes outside the image must come out
  // unchanged, so a comparison with this result also catches stray writes.
  Screen s = before;
  for (int p = 0; p < 4; ++p) {
    if (!(bz->pl_mask & (1 << p))) continue;
    for (int l = 0; l < bz->h; ++l)
      for (int k = 0; k < bz->b; ++k) {
        const int x = zx + k, y = zy + l;
        // Clipping goes by column and by line separately. Without the column check, column 80 of
        // line y would land on column 0 of line y+1.
        if (x < 0 || x >= 80 || y < 0 || y >= 480) continue;
        uint8_t& z = s.pl[p][y * 80 + x];
        const uint8_t q = picture_byte(bz, p, l, k);
        // With 0xF0 on the screen and 0x3C in the image, modes 0 to 3 give 0x3C, 0x00, 0xFC and
        // 0xC0. Any other mode would fall into the last branch here, although s_bild_schreib draws
        // nothing for mode 4, so callers pass 0 to 3.
        z = mode == 0 ? q : mode == 1 ? 0 : mode == 2 ? uint8_t(z | q) : uint8_t(z & ~q);
      }
  }
  return s;
}

Screen empty_screen() {
  Screen s;
  // One bit per pixel and plane: 640 pixels make 80 bytes per line, and 480 lines make 38400 bytes
  // per plane.
  for (auto& p : s.pl) p.assign(80 * 480, 0);
  return s;
}

// The result is a copy and stays valid after the image is released. The caller must keep n within
// the block that p points into.
std::vector<uint8_t> bytes(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

// s_bild_schreib gives this same text for a null image and for a destination that starts beyond
// the right or bottom edge, so both are checked against it.
const std::string MSG_NULL(
    "Fehler in Routine s_bild_schreib|1|Zeiger auf die Bilddaten ist NULL !|1|Abbruch"_cp437.c_str());

class Bild : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The path ends in a backslash because directory, name and extension are simply joined: "ZWEI"
    // becomes MIRDA\BILDER\ZWEI.SHB. With number -1 the tests pass a complete file name instead.
    std::strcpy(prjaut.bild_pfad, "MIRDA\\BILDER\\");
    std::strcpy(prjaut.bild_ext, ".SHB");
    // Both project entries point to the same settings, so images saved or loaded with number 0 or
    // 1 use the same directory.
    autsa.autoprj[0] = &prjaut;
    autsa.autoprj[1] = &prjaut;
    pc_mkdir("MIRDA");
    pc_mkdir("MIRDA\\BILDER");
  }
};

}  // namespace

// The first column is x1/8 rounded down and the end is x2/8 rounded up, so an x2 on a multiple of
// 8 opens no further column: 5..8 is one column wide, 5..9 two. Lines count both ends.
TEST_F(Bild, ReadTakesColumnsLinesAndStorageByTheRules) {
  // The limit of 32000 bytes for a single block includes the 42 header bytes. Four planes of 80 x
  // 99 need 31680 + 42 = 31722 and stay together, while 80 x 100 needs 32042 and is split into
  // planes.
  const struct {
    unsigned pl_m;
    int x1, y1, x2, y2;
    int x, b, h, sp_mode;
  } cases[] = {
      {15, 0, 0, 639, 479, 0, 80, 480, 1},  {15, 0, 0, 640, 479, 0, 80, 480, 1},
      {15, 5, 3, 8, 3, 0, 1, 1, 0},         {15, 5, 3, 9, 4, 0, 2, 2, 0},
      {15, 8, 0, 15, 9, 1, 1, 10, 0},       {15, 17, 0, 31, 0, 2, 2, 1, 0},
      {15, 0, 0, 639, 98, 0, 80, 99, 0},    {15, 0, 0, 639, 99, 0, 80, 100, 1},
      {1, 0, 0, 639, 398, 0, 80, 399, 0},   {1, 0, 0, 639, 399, 0, 80, 400, 1},
      {6, 0, 0, 640, 199, 0, 80, 200, 1},
      // Exactly 32000 bytes stay in one block, 32001 do not (lines below the screen).
      {1, 0, 0, 15, 15978, 0, 2, 15979, 0}, {1, 0, 0, 23, 10652, 0, 3, 10653, 1},
  };
  for (const auto& f : cases) {
    // Free memory is noted before every case, so the check after the release also finds a plane
    // block that was left behind.
    const uint32_t frei = pc_farcoreleft();
    T_BILD* bz = s_bild_les(0, f.pl_m, f.x1, f.y1, f.x2, f.y2);
    ASSERT_NE(bz, nullptr);
    EXPECT_EQ(bz->x, f.x);
    EXPECT_EQ(bz->y, f.y1);
    EXPECT_EQ(bz->b, f.b) << f.x1 << ".." << f.x2;
    EXPECT_EQ(bz->h, f.h);
    EXPECT_EQ(bz->sp_mode, f.sp_mode) << f.b << "x" << f.h;
    EXPECT_EQ(bz->pl_mask, f.pl_m);
    EXPECT_EQ(bz->pl_anz, __builtin_popcount(f.pl_m));
    EXPECT_EQ(bz->kop_mode, 0);
    for (int p = 0; p < 4; ++p) {
      const bool da = f.pl_m & (1 << p);
      if (bz->sp_mode == 1) {
        EXPECT_EQ(bz->dat_pl[p] != 0, da);
        EXPECT_EQ(bild_pl_zeig(bz, p) != nullptr, da);
      }
    }
    s_bild_loesch(bz);
    EXPECT_EQ(pc_farcoreleft(), frei);
  }
  expect_no_report();
}

TEST_F(Bild, ReadAndDrawRoundTripInBothOrdersAndStorageModes) {
  // Masks with gaps make a plane's rank differ from its number: in mask 6, plane 1 comes first and
  // plane 2 second. Mixing up the two would go unnoticed with mask 15 alone.
  const unsigned masks[] = {15, 5, 8, 6};
  for (unsigned kop = 0; kop < 2; ++kop)
    for (unsigned maske : masks)
      for (int large = 0; large < 2; ++large) {
        paint_pattern(kop * 10 + maske + unsigned(large));
        const Screen before = screen_read();
        // The small rectangle is 11 columns by 28 lines. The large one is 76 by 438, or 33288
        // bytes per plane, so even the single plane of mask 8 exceeds the limit for one block.
        const int x1 = 19, y1 = 33, x2 = large ? 620 : 100, y2 = large ? 470 : 60;
        T_BILD* bz = s_bild_les(kop, maske, x1, y1, x2, y2);
        ASSERT_NE(bz, nullptr);
        ASSERT_EQ(bz->sp_mode, large ? 1 : 0);
        for (int p = 0; p < 4; ++p) {
          if (!(maske & (1u << p))) continue;
          for (int l = 0; l < bz->h; ++l)
            for (int k = 0; k < bz->b; ++k)
              ASSERT_EQ(picture_byte(bz, p, l, k), before.byte(p, bz->x + k, bz->y + l))
                  << "kop " << kop << " mask " << maske << " p" << p << " l" << l << " k" << k;
        }
        // The screen is blanked before drawing. Otherwise the pattern the image was read from
        // would still be there, and a drawing that did nothing would pass.
        const Screen empty_one = empty_screen();
        screen_write(empty_one);
        EXPECT_EQ(s_bild_schreib(bz, 0, 0, 0), 0);
        EXPECT_TRUE(screen_read() == expected(empty_one, bz, bz->x, bz->y, 0));
        s_bild_loesch(bz);
      }
  expect_no_report();
}

TEST_F(Bild, ReadBeyondTheScreenGivesZerosAlsoInReusedMemory) {
  // Rectangles reaching past every edge of the screen; the memory they get held other
  // data before.
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {{600, 470, 700, 490}, {-10, -5, 30, 8}, {0, 100, 639, 130}, {630, -3, 900, 2}};
  for (unsigned kop = 0; kop < 2; ++kop)
    for (const auto& f : cases) {
      // This image is filled with 0xA5 and released so that the following read can get used
      // memory. Bytes outside the screen that were merely skipped would then show up as 0xA5
      // instead of 0.
      T_BILD* old = bild_neu(0, 15, 0, 0, 80, 100);
      ASSERT_NE(old, nullptr);
      for (int p = 0; p < 4; ++p)
        if (uint8_t* d = bild_pl_zeig(old, p)) std::memset(d, 0xA5, old->sp_mode ? 8000 : 32000);
      s_bild_loesch(old);
      // Adding 20 keeps the seed from going negative, as the smallest x1 is -10.
      paint_pattern(kop + unsigned(f.x1 + 20));
      const Screen before = screen_read();
      T_BILD* bz = s_bild_les(kop, 15, f.x1, f.y1, f.x2, f.y2);
      ASSERT_NE(bz, nullptr);
      for (int p = 0; p < 4; ++p)
        for (int l = 0; l < bz->h; ++l)
          for (int k = 0; k < bz->b; ++k) {
            // The start column comes from the header and not from x1, so the comparison does not
            // depend on how a negative x1 is rounded to a column.
            const int x = bz->x + k, y = bz->y + l;
            const bool inside = x >= 0 && x < 80 && y >= 0 && y < 480;
            ASSERT_EQ(picture_byte(bz, p, l, k), inside ? before.byte(p, x, y) : 0)
                << "kop " << kop << " rect " << f.x1 << "," << f.y1 << " p" << p << " l" << l
                << " k" << k;
          }
      s_bild_loesch(bz);
    }
  expect_no_report();
}

TEST_F(Bild, RasterModesChangeOnlyThePresentPlanes) {
  const unsigned masks[] = {4, 15, 9};
  for (unsigned maske : masks)
    for (int mode = 0; mode < 4; ++mode) {
      // Modes 0 and 2 are drawn from line-by-line data, modes 1 and 3 from plane-after-plane data.
      T_BILD* bz = bild_neu(mode % 2, maske, 30, 200, 7, 13);
      ASSERT_NE(bz, nullptr);
      picture_fill(bz, maske * 4 + unsigned(mode));
      paint_pattern(unsigned(mode) + 40);
      const Screen before = screen_read();
      EXPECT_EQ(s_bild_schreib(bz, 2, -5, mode), 0);
      const Screen nach = screen_read();
      EXPECT_TRUE(nach == expected(before, bz, 32, 195, mode)) << "mask " << maske << " mode " << mode;
      for (int p = 0; p < 4; ++p)
        if (!(maske & (1u << p))) {
          EXPECT_EQ(nach.pl[p], before.pl[p]);
        }
      s_bild_loesch(bz);
    }
  expect_no_report();
}

// The pair of modes restores the background only where it shares no set bits with the image. With
// 0xF0 on the screen and 0x3C in the image, OR gives 0xFC and AND-NOT then leaves 0xC0, which is
// why the expected value is the old byte without the image bits.
TEST_F(Bild, OrThenAndNotTakesExactlyTheImageBitsOff) {
  T_BILD* bz = bild_neu(0, 15, 10, 10, 20, 30);
  picture_fill(bz, 77);
  paint_pattern(5);
  const Screen before = screen_read();
  s_bild_schreib(bz, 0, 0, 2);
  s_bild_schreib(bz, 0, 0, 3);
  const Screen nach = screen_read();
  for (int p = 0; p < 4; ++p)
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 80; ++x) {
        const bool inside = x >= 10 && x < 30 && y >= 10 && y < 40;
        const uint8_t q = inside ? picture_byte(bz, p, y - 10, x - 10) : 0;
        ASSERT_EQ(nach.byte(p, x, y), uint8_t(before.byte(p, x, y) & ~q));
      }
  s_bild_loesch(bz);
}

TEST_F(Bild, RightAndBottomEdgesAreClippedInBothOrdersAndStorageModes) {
  // The cases leave 5 columns by 10 lines, 70 by 80, a single column, and a single line on the
  // screen. The cut bytes are still in the data, so the blitter must step by the full image width
  // from line to line.
  const struct {
    int b, h, x, y;
    int sp_mode;
  } cases[] = {{12, 20, 75, 470, 0}, {90, 100, 10, 400, 1}, {12, 20, 79, 10, 0},
                {90, 100, 0, 479, 1}};
  for (const auto& f : cases)
    for (unsigned kop = 0; kop < 2; ++kop) {
      T_BILD* bz = bild_neu(kop, 15, f.x, f.y, f.b, f.h);
      ASSERT_NE(bz, nullptr);
      // This holds the cases to the storage mode they were chosen for: 12 x 20 x 4 bytes fit in
      // one block, 90 x 100 x 4 = 36000 do not.
      ASSERT_EQ(bz->sp_mode, f.sp_mode);
      picture_fill(bz, unsigned(f.b + f.x) + kop);
      paint_pattern(2);
      const Screen before = screen_read();
      EXPECT_EQ(s_bild_schreib(bz, 0, 0, 0), 0);
      EXPECT_TRUE(screen_read() == expected(before, bz, f.x, f.y, 0))
          << f.b << "x" << f.h << " at " << f.x << "," << f.y << " kop " << kop;
      s_bild_loesch(bz);
    }
}

TEST_F(Bild, LeftAndTopEdgesAreCutOff) {
  T_BILD* bz = bild_neu(1, 7, 2, 3, 10, 12);
  picture_fill(bz, 9);
  paint_pattern(8);
  const Screen before = screen_read();
  EXPECT_EQ(s_bild_schreib(bz, -6, -8, 0), 0);
  EXPECT_TRUE(screen_read() == expected(before, bz, -4, -5, 0));
  s_bild_loesch(bz);
}

TEST_F(Bild, DestinationOffTheScreenAndNullAreReportedAndDrawNothing) {
  T_BILD* bz = bild_neu(0, 15, 70, 400, 4, 4);
  picture_fill(bz, 3);
  paint_pattern(1);
  const Screen before = screen_read();
  const struct { int dx, dy; } aus[] = {{10, 0}, {0, 80}, {200, 200}};
  for (const auto& a : aus) {
    reports.clear();
    EXPECT_EQ(s_bild_schreib(bz, a.dx, a.dy, 0), 1);
    expect_report(1, MSG_NULL);
  }
  reports.clear();
  EXPECT_EQ(s_bild_schreib(nullptr, 0, 0, 0), 1);
  expect_report(1, MSG_NULL);
  EXPECT_TRUE(screen_read() == before);
  // Unknown raster mode or data order: nothing drawn, no report.
  reports.clear();
  EXPECT_EQ(s_bild_schreib(bz, 0, 0, 4), 0);
  // The order is changed in the image itself, so it has to be set back to 0 before the last
  // drawing of this test.
  bz->kop_mode = 2;
  EXPECT_EQ(s_bild_schreib(bz, 0, 0, 0), 0);
  expect_no_report();
  EXPECT_TRUE(screen_read() == before);
  // Column 79 and line 479 are still on the screen.
  bz->kop_mode = 0;
  // 70 + 9 = 79 and 400 + 79 = 479, so of the 4 x 4 image one byte per plane is still drawn.
  EXPECT_EQ(s_bild_schreib(bz, 9, 79, 0), 0);
  EXPECT_TRUE(screen_read() == expected(before, bz, 79, 479, 0));
  s_bild_loesch(bz);
}

TEST_F(Bild, SavedFileHoldsHeaderAndPresentPlanesAndLoadsBack) {
  // Mask 0xA holds planes 1 and 3. At 80 x 250 they need 40000 bytes, which forces separate plane
  // blocks.
  T_BILD* bz = bild_neu(0, 0xA, 3, 4, 80, 250);
  ASSERT_NE(bz, nullptr);
  ASSERT_EQ(bz->sp_mode, 1);
  picture_fill(bz, 11);
  ASSERT_EQ(s_bild_speich(bz, "ZWEI", 1), 0);
  const size_t plane = 80 * 250;
  // The file is the 42 header bytes as they stand in memory, plane slots included, followed by the
  // present planes in rising order. Absent planes leave no gap.
  std::vector<uint8_t> want = bytes(bz, 42);
  for (int p : {1, 3}) {
    auto b = bytes(bild_pl_zeig(bz, p), plane);
    want.insert(want.end(), b.begin(), b.end());
  }
  EXPECT_EQ(file_bytes("MIRDA\\BILDER\\ZWEI.SHB"), want);

  const uint32_t frei = pc_farcoreleft();
  T_BILD* fresh = s_bild_lad("ZWEI", 1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(uint32_t(fresh->dat_pl[0]), 0u);
  EXPECT_EQ(uint32_t(fresh->dat_pl[2]), 0u);
  EXPECT_NE(uint32_t(fresh->dat_pl[1]), 0u);
  EXPECT_NE(uint32_t(fresh->dat_pl[3]), 0u);
  // The first present plane shares the header's block and starts right behind the 42 bytes. The
  // further planes have blocks of their own.
  EXPECT_EQ(bild_pl_zeig(fresh, 1), reinterpret_cast<uint8_t*>(fresh) + 42);
  EXPECT_EQ(bild_pl_zeig(fresh, 0), nullptr);
  EXPECT_EQ(bild_pl_zeig(fresh, 2), nullptr);
  EXPECT_EQ(bytes(bild_pl_zeig(fresh, 1), plane), bytes(bild_pl_zeig(bz, 1), plane));
  EXPECT_EQ(bytes(bild_pl_zeig(fresh, 3), plane), bytes(bild_pl_zeig(bz, 3), plane));
  EXPECT_EQ(pc_farcoreleft(), frei - (42 + 2 * plane));
  // Saved again, the file is the same.
  ASSERT_EQ(s_bild_speich(fresh, "MIRDA\\BILDER\\NOCHMAL.SHB", -1), 0);
  // Just the length is compared, because the header now carries the slot values of the newly
  // loaded image's blocks.
  EXPECT_EQ(file_bytes("MIRDA\\BILDER\\NOCHMAL.SHB").size(), want.size());
  s_bild_loesch(fresh);
  EXPECT_EQ(pc_farcoreleft(), frei);
  s_bild_loesch(bz);
  expect_no_report();
}

TEST_F(Bild, PlaneAfterPlaneImageKeepsItsOrderThroughAFile) {
  paint_pattern(21);
  T_BILD* bz = s_bild_les(1, 15, 64, 100, 200, 150);
  ASSERT_NE(bz, nullptr);
  ASSERT_EQ(bz->sp_mode, 0);
  // The image is 17 columns by 51 lines, so n is 42 + 3468 = 3510. In storage mode 0 header and
  // data are contiguous, and one comparison covers both.
  const size_t n = 42 + size_t(bz->b) * size_t(bz->h) * 4;
  ASSERT_EQ(s_bild_speich(bz, "PLAN", 0), 0);
  EXPECT_EQ(file_bytes("MIRDA\\BILDER\\PLAN.SHB"), bytes(bz, n));
  T_BILD* fresh = s_bild_lad("PLAN", 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->kop_mode, 1);
  EXPECT_EQ(bytes(fresh, n), bytes(bz, n));
  const Screen empty_one = empty_screen();
  screen_write(empty_one);
  // The loaded image is drawn but the expectation comes from the original, so a data order lost on
  // the way through the file would show on the screen.
  s_bild_schreib(fresh, 0, 0, 0);
  EXPECT_TRUE(screen_read() == expected(empty_one, bz, bz->x, bz->y, 0));
  s_bild_loesch(fresh);
  s_bild_loesch(bz);
}

TEST_F(Bild, UnknownStorageModeIsABareHeaderAndSavesAnEmptyFile) {
  // Storage mode 5 is neither of the two with data. The loader then takes the header alone and
  // ignores the 77 bytes behind it, whereas surplus data in modes 0 and 1 makes it refuse the
  // file.
  T_BILD header{};
  header.sp_mode = 5;
  header.pl_anz = 4;
  header.pl_mask = 15;
  header.b = 10;
  header.h = 10;
  header.vers = 0x1234;
  std::vector<uint8_t> content = bytes(&header, 42);
  content.resize(42 + 77, 0xEE);
  file_write("BILD5.SHB", content);
  const uint32_t frei = pc_farcoreleft();
  T_BILD* bz = s_bild_lad("BILD5.SHB", -1);
  ASSERT_NE(bz, nullptr);
  EXPECT_EQ(bytes(bz, 42), bytes(&header, 42));
  EXPECT_EQ(pc_farcoreleft(), frei - 42);
  EXPECT_EQ(s_bild_schreib(bz, 0, 0, 0), 0);
  EXPECT_EQ(s_bild_speich(bz, "LEER.SHB", -1), 0);
  EXPECT_TRUE(exists("LEER.SHB"));
  // Saving such an image creates the file and returns 0, but not even the header is written.
  EXPECT_TRUE(file_bytes("LEER.SHB").empty());
  s_bild_loesch(bz);
  EXPECT_EQ(pc_farcoreleft(), frei);
  EXPECT_EQ(s_bild_loesch(nullptr), 0);
  expect_no_report();
}

TEST_F(Bild, BadFilesAreRefusedAndLeaveNothingAllocated) {
  // Builds a header that agrees with itself, so that a case fails for the flaw it names. In
  // storage mode 1 the slots of present planes are non-zero; the value stands for nothing but
  // "present".
  auto kopf_von = [](uint16_t sp, uint16_t mask, uint16_t count, int16_t b, int16_t h) {
    T_BILD k{};
    k.sp_mode = sp;
    k.pl_mask = mask;
    k.pl_anz = count;
    k.b = b;
    k.h = h;
    if (sp == 1)
      for (int p = 0; p < 4; ++p) k.dat_pl[p] = (mask >> p) & 1 ? 0x12340000u : 0;
    return k;
  };
  auto file_of = [](const T_BILD& k, size_t daten) {
    std::vector<uint8_t> v = bytes(&k, 42);
    v.resize(42 + daten, 0x5A);
    return v;
  };
  // Several sizes are picked so that a weaker check would let them through. 256 x 256 is 65536 and
  // wraps to 0 in 16 bits, and -10 x -10 gives 100, exactly the length of the data, so the sign
  // has to be tested by itself. With mask 15 and a plane count of 1 the length also fits, leaving
  // the count as the one contradiction.
  const struct {
    const char* what;
    std::vector<uint8_t> content;
  } cases[] = {
      {"header cut short", std::vector<uint8_t>(20, 0)},
      {"data cut short", file_of(kopf_von(0, 15, 4, 10, 10), 399)},
      {"plane cut short", file_of(kopf_von(1, 5, 2, 80, 300), 80 * 300 * 2 - 1)},
      {"data longer than the header says", file_of(kopf_von(0, 1, 1, 10, 10), 101)},
      {"plane count does not match the mask", file_of(kopf_von(0, 15, 1, 10, 10), 100)},
      {"size beyond 16 bits", file_of(kopf_von(0, 1, 1, 300, 300), 90000)},
      {"plane beyond 16 bits", file_of(kopf_von(1, 3, 2, 256, 256), 2 * 65536)},
      {"negative height", file_of(kopf_von(0, 1, 1, 10, -10), 0)},
      {"negative width and height", file_of(kopf_von(0, 1, 1, -10, -10), 100)},
      {"plane slots do not match the mask",
       [&] {
         // The 200 data bytes still fit two planes of 10 x 10. What is wrong is plane 1, present
         // in the mask but with an empty slot.
         T_BILD k = kopf_von(1, 3, 2, 10, 10);
         k.dat_pl[1] = 0;
         return file_of(k, 200);
       }()},
  };
  for (const auto& f : cases) {
    file_write("MIRDA\\BILDER\\KAPUTT.SHB", f.content);
    reports.clear();
    const uint32_t frei = pc_farcoreleft();
    EXPECT_EQ(s_bild_lad("KAPUTT", 1), nullptr) << f.what;
    EXPECT_EQ(pc_farcoreleft(), frei) << f.what;
    expect_report(1,
                    "Fehler in Routine s_bild_lad|2|Die Datei MIRDA\\BILDER\\KAPUTT.SHB|kann "
                    "nicht gelesen werden !|1|Abbruch"_cp437);
  }
  reports.clear();
  EXPECT_EQ(s_bild_lad("FEHLT", 1), nullptr);
  expect_report(1,
                  "Fehler in Routine s_bild_lad|2|Die Datei MIRDA\\BILDER\\FEHLT.SHB|kann "
                  "nicht geöffnet werden !|1|Abbruch"_cp437);
}

TEST_F(Bild, LoadWithoutMemoryReleasesWhatItTook) {
  T_BILD* bz = bild_neu(0, 0xB, 0, 0, 80, 300);  // sp_mode 1, three planes
  picture_fill(bz, 4);
  ASSERT_EQ(s_bild_speich(bz, "DREI", 0), 0);
  s_bild_loesch(bz);
  const uint32_t plane = 80 * 300;
  // Enough for the header block only, then for header block and one further plane.
  for (uint32_t frei : {uint32_t(100), 42 + plane, 42 + 2 * plane}) {
    // The amount set here is what pc_farcoreleft must report again after the failed load. A
    // smaller value would mean that a block taken before the shortage was kept.
    pc_host_set_free_memory(frei);
    reports.clear();
    EXPECT_EQ(s_bild_lad("DREI", 0), nullptr);
    EXPECT_EQ(pc_farcoreleft(), frei);
    expect_report(1, "Fehler in Routine s_bild_lad|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch"_cp437);
  }
  // Exactly 42 + 3 x 24000 = 72042 bytes are enough, and the remainder of 0 shows that loading
  // needs no extra working memory at the end.
  pc_host_set_free_memory(42 + 3 * plane);
  T_BILD* fresh = s_bild_lad("DREI", 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(pc_farcoreleft(), 0u);
  s_bild_loesch(fresh);
  EXPECT_EQ(pc_farcoreleft(), 42 + 3 * plane);
}

TEST_F(Bild, ReadWithoutMemoryReleasesWhatItTook) {
  // The three amounts stop the read at different points: 40 is less than the header, 38442 holds
  // the header and one plane, and 115242 holds three of the four planes.
  for (uint32_t frei : {uint32_t(40), uint32_t(42 + 80 * 480), uint32_t(42 + 3 * 80 * 480)}) {
    pc_host_set_free_memory(frei);
    reports.clear();
    EXPECT_EQ(s_bild_les(0, 15, 0, 0, 639, 479), nullptr);
    EXPECT_EQ(pc_farcoreleft(), frei);
    expect_report(1, "Fehler in Routine s_bild_les|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch"_cp437);
  }
  // A rectangle whose end lies before its start cannot be held either.
  pc_host_set_free_memory(600000);
  reports.clear();
  // Column 12 to column 7 gives a width of -5. Memory is plentiful here, yet the refusal uses the
  // same text as a real shortage.
  EXPECT_EQ(s_bild_les(0, 15, 100, 10, 50, 20), nullptr);
  expect_report(1, "Fehler in Routine s_bild_les|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch"_cp437);
}

TEST_F(Bild, SaveRefusals) {
  EXPECT_EQ(s_bild_speich(nullptr, "X", 0), 1);
  expect_report(1, "Fehler in Routine s_bild_speich|1|Zeiger auf die Bilddaten ist NULL !|1|Abbruch"_cp437);
  T_BILD* bz = bild_neu(0, 1, 0, 0, 2, 2);
  // Number -1 needs no project directory, but saving without project entry 0 is still refused,
  // with the text used for a null image. The entry is put back afterwards so that the next call
  // gets as far as creating the file.
  autsa.autoprj[0] = nullptr;
  reports.clear();
  EXPECT_EQ(s_bild_speich(bz, "X.SHB", -1), 1);
  expect_report(1, "Fehler in Routine s_bild_speich|1|Zeiger auf die Bilddaten ist NULL !|1|Abbruch"_cp437);
  EXPECT_FALSE(exists("X.SHB"));
  autsa.autoprj[0] = &prjaut;
  reports.clear();
  EXPECT_EQ(s_bild_speich(bz, "NICHTDA\\X.SHB", -1), 1);
  expect_report(1,
                  "Fehler in Routine s_bild_speich|2|Eine neue Datei NICHTDA\\X.SHB|kann nicht "
                  "erzeugt werden !|1|Abbruch"_cp437);
  s_bild_loesch(bz);
}

TEST_F(Bild, FilesWithOtherPointerValuesLoadAlike) {
  // As an older program wrote them: real segment:offset values in the present slots.
  T_BILD k{};
  k.sp_mode = 1;
  k.kop_mode = 1;
  k.pl_mask = 0x9;
  k.pl_anz = 2;
  k.x = 4;
  k.y = 6;
  k.b = 3;
  k.h = 2;
  // The loader uses these values just to tell present planes from absent ones; the data is found
  // through the blocks it allocates itself.
  k.dat_pl[0] = 0x5A3C0010u;
  k.dat_pl[3] = 0x7B000000u;
  std::vector<uint8_t> content = bytes(&k, 42);
  for (uint8_t v : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}) content.push_back(v);
  file_write("ALT.SHB", content);
  T_BILD* bz = s_bild_lad("ALT.SHB", -1);
  ASSERT_NE(bz, nullptr);
  EXPECT_EQ(bytes(bild_pl_zeig(bz, 0), 6), std::vector<uint8_t>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(bytes(bild_pl_zeig(bz, 3), 6), std::vector<uint8_t>({11, 12, 13, 14, 15, 16}));
  const Screen empty_one = empty_screen();
  screen_write(empty_one);
  s_bild_schreib(bz, 0, 0, 0);
  const Screen nach = screen_read();
  EXPECT_EQ(nach.byte(0, 4, 6), 1);
  EXPECT_EQ(nach.byte(0, 6, 7), 6);
  EXPECT_EQ(nach.byte(3, 5, 6), 12);
  EXPECT_EQ(nach.byte(1, 5, 6), 0);
  s_bild_loesch(bz);
  expect_no_report();
}

namespace {

// The read map register and the four latches (through write mode 1 into the last offset
// of video memory, which lies below the screen area). Leaves drawing switched on.
std::vector<uint8_t> read_state() {
  pc_host_set_drawing(true);
  std::vector<uint8_t> z;
  pc_outp(0x3CE, 4);
  // The read map is recorded first because the loop at the end selects each plane in turn and
  // overwrites it.
  z.push_back(pc_inp(0x3CF));
  pc_outp(0x3CE, 5);
  const uint8_t modus = pc_inp(0x3CF);
  // Write mode 1 stores the latches and ignores the value written. No video memory may be read
  // before that write, since a read reloads the latches.
  pc_outp(0x3CF, uint8_t((modus & ~3) | 1));
  vga_map_mask(0x0F);
  pc_vram_write(0xFFFF, 0);
  pc_outp(0x3CE, 5);
  // The old write mode returns before the planes are read back. The read map and the latches are
  // not restored, so a caller that needs a certain state has to set it again.
  pc_outp(0x3CF, modus);
  for (int p = 0; p < 4; ++p) {
    vga_read_map(uint8_t(p));
    z.push_back(pc_vram_read(0xFFFF));
  }
  return z;
}

// The header fields but the plane slots, whose values name the blocks.
std::vector<uint8_t> header_without_slots(const T_BILD* bz) {
  std::vector<uint8_t> k = bytes(bz, 42);
  // Bytes 18 to 33 are the four plane slots of four bytes each.
  std::fill(k.begin() + 18, k.begin() + 34, 0);
  return k;
}

}  // namespace

// Loaded while nothing is drawn, an image takes the same memory and header, and its data
// is read from the file when it is first used: taken, drawn after drawing is switched on,
// or saved.
TEST_F(Bild, LoadWhileNothingIsDrawnReadsTheDataAtItsFirstUse) {
  // The first two cases fit in one block, one in each data order. The third has 24000 bytes per
  // plane and so uses separate blocks.
  const struct {
    unsigned kop, pl_m;
    int b, h;
  } cases[] = {{0, 0xD, 20, 30}, {1, 0x6, 7, 5}, {0, 0xB, 80, 300}};
  for (const auto& f : cases) {
    SCOPED_TRACE(testing::Message() << "planes " << f.pl_m << " width " << f.b);
    T_BILD* original = bild_neu(f.kop, f.pl_m, 2, 3, f.b, f.h);
    ASSERT_NE(original, nullptr);
    picture_fill(original, f.pl_m);
    ASSERT_EQ(s_bild_speich(original, "URBILD", 1), 0);
    const std::vector<uint8_t> file_content = file_bytes("MIRDA\\BILDER\\URBILD.SHB");
    const size_t plane = size_t(f.b) * size_t(f.h);

    // The data is read from the file once per image, so each of the three kinds of first use needs
    // a freshly loaded image, loaded with drawing switched off.
    for (int usage = 0; usage < 3; ++usage) {
      pc_host_set_drawing(false);
      const uint32_t frei = pc_farcoreleft();
      T_BILD* bz = s_bild_lad("URBILD", 1);
      ASSERT_NE(bz, nullptr);
      EXPECT_EQ(header_without_slots(bz), header_without_slots(original));
      // The memory is taken in full at loading even though the data is not there yet: 42 + 3 x 600
      // = 1842 bytes in the first case, 42 + 24000 + 48000 = 72042 in the third.
      EXPECT_EQ(frei - pc_farcoreleft(),
                uint32_t(42 + plane * (original->sp_mode == 0 ? original->pl_anz : 1)) +
                    (original->sp_mode == 1 ? uint32_t(plane) * (original->pl_anz - 1u) : 0u));
      EXPECT_EQ(s_bild_schreib(bz, 0, 0, 0), 0);  // nothing drawn: nothing needed
      if (usage == 0) {
        // picture_byte goes through bild_pl_zeig, and that call is what brings in the data.
        for (int p = 0; p < 4; ++p) {
          if (!(f.pl_m & (1u << p))) continue;
          for (int l = 0; l < f.h; ++l)
            for (int k = 0; k < f.b; ++k)
              ASSERT_EQ(picture_byte(bz, p, l, k), picture_byte(original, p, l, k));
        }
      } else if (usage == 1) {
        pc_host_set_drawing(true);
        const Screen empty_one = empty_screen();
        screen_write(empty_one);
        EXPECT_EQ(s_bild_schreib(bz, 0, 0, 0), 0);
        EXPECT_TRUE(screen_read() == expected(empty_one, original, 2, 3, 0));
      } else {
        ASSERT_EQ(s_bild_speich(bz, "NOCHMAL", 1), 0);
        // The same file but for the plane slots' values, which name the blocks.
        std::vector<uint8_t> fresh = file_bytes("MIRDA\\BILDER\\NOCHMAL.SHB"), old = file_content;
        ASSERT_EQ(fresh.size(), old.size());
        std::fill(fresh.begin() + 18, fresh.begin() + 34, 0);
        std::fill(old.begin() + 18, old.begin() + 34, 0);
        EXPECT_EQ(fresh, old);
      }
      s_bild_loesch(bz);
      EXPECT_EQ(pc_farcoreleft(), frei);
    }
    s_bild_loesch(original);
  }
  // The last kind of use leaves drawing switched off, so it is switched on again here.
  pc_host_set_drawing(true);
  expect_no_report();
}

TEST_F(Bild, AFileChangedBeforeItsDataIsReadIsReportedAndGivesZeros) {
  T_BILD* original = bild_neu(0, 0x3, 0, 0, 4, 4);
  picture_fill(original, 3);
  ASSERT_EQ(s_bild_speich(original, "WEG", 1), 0);
  const std::vector<uint8_t> content = file_bytes("MIRDA\\BILDER\\WEG.SHB");
  std::vector<uint8_t> other_header = content;
  // Byte 14 is the low byte of the width. The file is cut to the length this new header asks for,
  // so it is sound in itself and differs just from the header that was loaded.
  other_header[14] = 2;  // width 2, 2 x 4 x 2 bytes of data
  other_header.resize(42 + 16);
  const struct {
    const char* what;
    std::vector<uint8_t> fresh;  // empty: the file removed
  } cases[] = {
      {"removed", {}},
      {"cut short", std::vector<uint8_t>(content.begin(), content.end() - 1)},
      {"another header", other_header},
  };
  for (const auto& f : cases) {
    SCOPED_TRACE(f.what);
    file_write("MIRDA\\BILDER\\WEG.SHB", content);
    pc_host_set_drawing(false);
    T_BILD* bz = s_bild_lad("WEG", 1);
    ASSERT_NE(bz, nullptr);
    if (f.fresh.empty())
      pc_remove("MIRDA\\BILDER\\WEG.SHB");
    else
      file_write("MIRDA\\BILDER\\WEG.SHB", f.fresh);
    pc_host_file_changed(host_file("MIRDA\\BILDER\\WEG.SHB"));
    reports.clear();
    // Both planes of 4 x 4 bytes lie in one block, so 32 bytes cover all the data. Asking for the
    // pointer triggers the late read and, with it, the report.
    EXPECT_EQ(bytes(bild_pl_zeig(bz, 0), 32), std::vector<uint8_t>(32, 0));
    expect_report(1,
                    "Fehler in Routine s_bild_lad|2|Die Datei MIRDA\\BILDER\\WEG.SHB|kann "
                    "nicht gelesen werden !|1|Abbruch"_cp437);
    // Read once: later uses do not report again.
    reports.clear();
    bild_pl_zeig(bz, 0);
    expect_no_report();
    s_bild_loesch(bz);
  }
  // An image released before its data was read leaves nothing behind: the next image in
  // the same memory is its own (nothing is read for it from the file, which is gone).
  file_write("MIRDA\\BILDER\\WEG.SHB", content);
  // Drawing is still off from the loop above, so this image is released with its read pending. If
  // the pending read stayed tied to the address, filling the next image there would go to the
  // removed file and be reported.
  T_BILD* old = s_bild_lad("WEG", 1);
  s_bild_loesch(old);
  pc_remove("MIRDA\\BILDER\\WEG.SHB");
  pc_host_set_drawing(true);
  reports.clear();
  T_BILD* fresh = bild_neu(0, 0x3, 0, 0, 4, 4);
  // (The allocator gives the same block back, but under the address sanitizer.)
  picture_fill(fresh, 9);
  EXPECT_EQ(s_bild_schreib(fresh, 0, 0, 0), 0);
  expect_no_report();
  s_bild_loesch(fresh);
  s_bild_loesch(original);
}

// Taken from the screen for a save that is only put back: while nothing is drawn the
// image, the memory, the read register and the latches are those s_bild_les leaves, the
// bytes are not copied, and drawing it after drawing is switched on asks for the picture
// to be built anew.
TEST_F(Bild, ReadForASaveWhileNothingIsDrawnLeavesTheBytes) {
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {{13, 50, 300, 120}, {0, 0, 640, 479}, {-20, -5, 40, 7}, {600, 470, 700, 500},
                {8, 490, 100, 520}};
  for (const auto& f : cases) {
    SCOPED_TRACE(testing::Message() << f.x1 << "," << f.y1 << " " << f.x2 << "," << f.y2);
    paint_pattern(uint32_t(f.x1 + 77));
    // The latches loaded elsewhere before each read.
    pc_vram_read(7);
    vga_read_map(2);
    pc_host_set_drawing(false);
    uint32_t frei = pc_farcoreleft();
    T_BILD* a = s_bild_les(0, 15, f.x1, f.y1, f.x2, f.y2);
    ASSERT_NE(a, nullptr);
    const uint32_t taken = frei - pc_farcoreleft();
    // read_state changes the read map and the latches and switches drawing on, so all three are
    // set again before the second read.
    const std::vector<uint8_t> after_a = read_state();

    // Both functions must start from the same latches and read map. Otherwise equal end states
    // would not show that the second one leaves the adapter as s_bild_les does.
    pc_vram_read(7);
    vga_read_map(2);
    pc_host_set_drawing(false);
    frei = pc_farcoreleft();
    T_BILD* b = bild_les_ohne_zeichnen(0, 15, f.x1, f.y1, f.x2, f.y2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(frei - pc_farcoreleft(), taken);
    EXPECT_EQ(read_state(), after_a);
    EXPECT_EQ(header_without_slots(b), header_without_slots(a));

    bild_neuaufbau = 0;
    if (b->y < 480)
      EXPECT_EQ(s_bild_schreib(b, 0, 0, 0), 0);
    else
      bild_pl_zeig(b, 0);  // below the screen: not drawn, but its data used
    EXPECT_EQ(bild_neuaufbau, 1);
    const size_t plane = size_t(b->b) * size_t(b->h);
    // One block is checked as a whole, with all four planes; separate blocks are checked plane by
    // plane. For the full screen that is 38400 bytes per plane.
    const size_t n = b->sp_mode == 0 ? plane * 4 : plane;
    for (int p = 0; p < 4; ++p) {
      const uint8_t* d = bild_pl_zeig(b, p);
      if (d != nullptr) {
        EXPECT_EQ(bytes(d, n), std::vector<uint8_t>(n, 0));
      }
    }
    s_bild_loesch(b);
    s_bild_loesch(a);
    bild_neuaufbau = 0;
  }
  // While something is drawn it is s_bild_les.
  paint_pattern(5);
  T_BILD* a = s_bild_les(1, 15, 24, 30, 200, 60);
  T_BILD* b = bild_les_ohne_zeichnen(1, 15, 24, 30, 200, 60);
  // At 22 columns by 31 lines the image fits in one block, so header and data can be compared in
  // one go: 42 + 2728 = 2770 bytes.
  const size_t n = 42 + size_t(a->b) * size_t(a->h) * 4;
  EXPECT_EQ(bytes(b, n), bytes(a, n));
  s_bild_loesch(b);
  s_bild_loesch(a);
  EXPECT_EQ(bild_neuaufbau, 0);
  expect_no_report();
}
