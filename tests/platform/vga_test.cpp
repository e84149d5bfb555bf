// SPDX-License-Identifier: GPL-3.0-or-later
// The VGA card: planes, map mask, read map, attribute controller, DAC and the picture
// the host presents.
#include <algorithm>
#include <cstring>
#include <vector>

#include "support/pc_fixture.h"

namespace {

void set_mode(uint8_t m) {
  PC_REGS r{};
  r.x.ax = m;
  pc_int86(0x10, &r);
}
void map_mask(uint8_t m) { pc_outp(0x3C4, 2); pc_outp(0x3C5, m); }
void read_map(uint8_t p) { pc_outp(0x3CE, 4); pc_outp(0x3CF, p); }

// The attribute set-up a program of this kind makes: palette register i = i, mode control
// 81h, colour select 0, display on again.
void attr_identity() {
  pc_inp(0x3DA);
  for (uint8_t i = 0; i < 16; ++i) { pc_outp(0x3C0, i); pc_outp(0x3C0, i); }
  pc_outp(0x3C0, 0x10); pc_outp(0x3C0, 0x81);
  pc_outp(0x3C0, 0x14); pc_outp(0x3C0, 0x00);
  pc_outp(0x3C0, 0x20);
}

void set_dac(uint8_t i, uint8_t r, uint8_t g, uint8_t b) {
  pc_outp(0x3C8, i); pc_outp(0x3C9, r); pc_outp(0x3C9, g); pc_outp(0x3C9, b);
}

}  // namespace

class Vga : public PcFixture {};

TEST_F(Vga, MapMaskWritesSelectedPlanesAndReadMapChoosesOne) {
  set_mode(0x12);
  struct { uint8_t mask; uint8_t colour; } cases[] = {{0x05, 5}, {0x0F, 15}, {0x08, 8}, {0x00, 0}};
  for (auto c : cases) {
    map_mask(0x0F);
    pc_vram_write(100, 0x00);
    map_mask(c.mask);
    pc_vram_write(100, 0x80);  // leftmost pixel of byte 100: x 160, y 1
    for (uint8_t p = 0; p < 4; ++p) {
      read_map(p);
      EXPECT_EQ(pc_vram_read(100), (c.mask >> p & 1) ? 0x80 : 0x00) << "mask " << int(c.mask) << " plane " << int(p);
    }
    EXPECT_EQ(colour(160, 1), c.colour);
    EXPECT_EQ(colour(161, 1), 0);
  }
  // Block transfers honour the same registers.
  uint8_t src[80];
  std::memset(src, 0xFF, sizeof src);
  map_mask(0x02);
  pc_vram_write_block(80 * 479, src, sizeof src);
  uint8_t back[80];
  read_map(1);
  pc_vram_read_block(80 * 479, back, sizeof back);
  EXPECT_EQ(std::memcmp(src, back, sizeof src), 0);
  read_map(0);
  pc_vram_read_block(80 * 479, back, sizeof back);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(colour(639, 479), 2);
}

TEST_F(Vga, Mode12ClearsPlanesAndLoadsTheBiosPalette) {
  set_mode(0x12);
  map_mask(0x0F);
  pc_vram_write(0, 0xFF);
  set_mode(0x12);
  EXPECT_EQ(colour(0, 0), 0);
  PC_REGS r{};
  r.h.ah = 0x0F;
  pc_int86(0x10, &r);
  EXPECT_EQ(r.h.al, 0x12);
  // Default palette: colour 6 shows DAC 14h (brown), colour 9 shows DAC 39h (light blue).
  EXPECT_EQ(pc_host_colour_rgb(6), 0xAA5500u);
  EXPECT_EQ(pc_host_colour_rgb(9), 0x5555FFu);
  EXPECT_EQ(pc_host_colour_rgb(15), 0xFFFFFFu);
  // Display combination: a VGA with colour display; other answers can be set.
  r = PC_REGS{};
  r.x.ax = 0x1A00;
  pc_int86(0x10, &r);
  EXPECT_EQ(r.h.al, 0x1A);
  EXPECT_GE(r.h.bl, 7);
  pc_host_set_display_code(4);
  r.x.ax = 0x1A00;
  pc_int86(0x10, &r);
  EXPECT_EQ(r.h.bl, 4);
}

TEST_F(Vga, AttributePaletteAndDacDecideThePresentedColours) {
  set_mode(0x12);
  map_mask(0x06);  // colour 6 over the first 8 pixels
  pc_vram_write(0, 0xFF);
  set_dac(6, 63, 0, 0);
  EXPECT_EQ(pixel(0, 0), 0xAA5500u) << "before the set-up colour 6 still shows DAC 14h";
  attr_identity();
  EXPECT_EQ(pixel(0, 0), 0xFF0000u) << "after it colour 6 shows DAC 6";
  EXPECT_EQ(pixel(8, 0), 0x000000u);
  // Colour select bits 3..2 and 1..0 move the colours to other DAC blocks.
  set_dac(0x16, 0, 63, 0);
  pc_inp(0x3DA);
  pc_outp(0x3C0, 0x34);  // colour select, display stays on
  pc_outp(0x3C0, 0x01);
  EXPECT_EQ(pixel(0, 0), 0x00FF00u);
}

TEST_F(Vga, AttributeFlipFlopAndPaletteAddressSource) {
  set_mode(0x12);
  attr_identity();
  set_dac(3, 10, 20, 30);
  map_mask(0x03);
  pc_vram_write(0, 0xFF);
  uint32_t shown = pixel(0, 0);
  EXPECT_EQ(shown, uint32_t(40 << 16 | 81 << 8 | 121));
  // With bit 5 set the palette registers take no data.
  pc_inp(0x3DA);
  pc_outp(0x3C0, 0x23);
  pc_outp(0x3C0, 0x07);
  EXPECT_EQ(pixel(0, 0), shown);
  // With bit 5 clear they do, and the screen is dark until bit 5 comes back.
  pc_inp(0x3DA);
  pc_outp(0x3C0, 0x03);
  EXPECT_EQ(pixel(0, 0), 0u);
  pc_outp(0x3C0, 0x07);
  pc_outp(0x3C0, 0x20);
  EXPECT_EQ(pixel(0, 0), 0xAAAAAAu);  // colour 3 now shows DAC 7
  // Reading 3DAh puts the flip-flop back to the index state.
  pc_outp(0x3C0, 0x10);  // an index ...
  pc_inp(0x3DA);         // ... forgotten
  pc_outp(0x3C0, 0x20);  // index again, not data for register 10h
  EXPECT_EQ(pixel(0, 0), 0xAAAAAAu);
}

TEST_F(Vga, DacBlocksThroughTheBiosAndThePorts) {
  set_mode(0x12);
  uint8_t in[16 * 3], out[16 * 3];
  for (int i = 0; i < 48; ++i) in[i] = uint8_t((i * 5) & 63);
  PC_REGS r{};
  r.x.ax = 0x1012;
  r.x.bx = 0;
  r.x.cx = 16;
  r.far_buf = in;
  pc_int86(0x10, &r);
  std::memset(out, 0xEE, sizeof out);
  r.x.ax = 0x1017;
  r.far_buf = out;
  pc_int86(0x10, &r);
  EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
  pc_outp(0x3C7, 2);
  EXPECT_EQ(pc_inp(0x3C9), in[6]);
  EXPECT_EQ(pc_inp(0x3C9), in[7]);
  EXPECT_EQ(pc_inp(0x3C9), in[8]);
  EXPECT_EQ(pc_inp(0x3C9), in[9]) << "the read index moves on after three components";
}

TEST_F(Vga, TextModeShowsTheTextScreen) {
  set_mode(0x03);
  pc_printf("AB\n");
  EXPECT_EQ(pc_host_text_cell(0, 0), 0x0700 | 'A');
  EXPECT_EQ(pc_host_text_cell(0, 1) & 0xFF, ' ');
  auto f = frame();
  // The glyph of 'A' in cell (0, 0): the text starts at picture line 40.
  int lit = 0;
  for (int y = 40; y < 56; ++y)
    for (int x = 0; x < 8; ++x) lit += f[size_t(y) * 640 + size_t(x)] == 0xAAAAAAu;
  EXPECT_GT(lit, 10);
  EXPECT_EQ(f[0], 0u);
  for (int y = 40; y < 56; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(f[size_t(y) * 640 + size_t(x)] == 0xAAAAAAu,
                bool(pc_font8x16['A' * 16 + (y - 40)] >> (7 - x) & 1));
}

TEST_F(Vga, ThePictureGenerationChangesOnlyWithTheVisibleState) {
  set_mode(0x12);
  uint64_t g = pc_host_picture_generation();
  read_map(2);
  pc_vram_read(10);
  EXPECT_EQ(pc_host_picture_generation(), g);
  pc_vram_write(10, 1);
  EXPECT_NE(pc_host_picture_generation(), g);
}

TEST_F(Vga, DrawingOffDropsVideoMemoryWritesOnly) {
  set_mode(0x12);
  map_mask(0x0F);
  pc_vram_write(0, 0xFF);
  EXPECT_TRUE(pc_vram_shown());
  pc_host_set_drawing(false);
  EXPECT_FALSE(pc_vram_shown());
  pc_vram_write(0, 0x00);
  uint8_t z[4] = {};
  pc_vram_write_block(0, z, 4);
  set_dac(15, 1, 2, 3);
  EXPECT_EQ(colour(0, 0), 15);
  pc_outp(0x3C7, 15);
  EXPECT_EQ(pc_inp(0x3C9), 1);
  pc_host_set_drawing(true);
  pc_vram_write(0, 0x00);
  EXPECT_EQ(colour(0, 0), 0);
}

TEST_F(Vga, TextOutputInMode12IsDrawnLikeTheBiosTeletype) {
  set_mode(0x12);
  map_mask(0x02);  // the program's own register state stays
  pc_printf("\nA");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(colour(x, 16 + y), (pc_font8x16['A' * 16 + y] >> (7 - x) & 1) ? 15 : 0) << x << "," << y;
  pc_outp(0x3C4, 2);
  EXPECT_EQ(pc_inp(0x3C5), 0x02);
  for (int i = 0; i < 29; ++i) pc_printf("\n");  // the line with the A scrolls up by one
  EXPECT_EQ(colour(1, 16 + 3), 0);
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) lit += colour(x, y) == 15;
  EXPECT_GT(lit, 10);
  EXPECT_EQ(pc_host_text_cell(0, 1) & 0xFF, ' ') << "the text screen is not written in mode 12h";
}

// The logical function of the Data Rotate register (replace, AND, OR, XOR with the
// latches) in write modes 0, 2 and 3. Every plane holds CCh and is latched by a read;
// planes 0 and 2 get ones from the set/reset value 05h (mode 3) or the written colour
// 05h (mode 2), planes 1 and 3 zeros.
TEST_F(Vga, LogicalFunctionInWriteModes0To3) {
  set_mode(0x12);
  auto gc = [](uint8_t i, uint8_t v) { pc_outp(0x3CE, i); pc_outp(0x3CF, v); };
  struct Case {
    int modus, function;
    uint8_t value, mask;
    uint8_t even, odd;  // planes 0/2 and 1/3 afterwards
  } cases[] = {
      {0, 0, 0xAA, 0xF0, 0xAC, 0xAC}, {0, 1, 0xAA, 0xF0, 0x8C, 0x8C},
      {0, 2, 0xAA, 0xF0, 0xEC, 0xEC}, {0, 3, 0xAA, 0xF0, 0x6C, 0x6C},
      {2, 0, 0x05, 0xF0, 0xFC, 0x0C}, {2, 1, 0x05, 0xF0, 0xCC, 0x0C},
      {2, 2, 0x05, 0xF0, 0xFC, 0xCC}, {2, 3, 0x05, 0xF0, 0x3C, 0xCC},
      {3, 0, 0xF0, 0xFF, 0xFC, 0x0C}, {3, 1, 0xF0, 0xFF, 0xCC, 0x0C},
      {3, 2, 0xF0, 0xFF, 0xFC, 0xCC}, {3, 3, 0xF0, 0xFF, 0x3C, 0xCC},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << f.modus << " function " << f.function);
    gc(5, 0);
    gc(3, 0);
    gc(1, 0);
    gc(8, 0xFF);
    map_mask(0x0F);
    pc_vram_write(200, 0xCC);
    (void)pc_vram_read(200);  // the latches
    gc(0, 0x05);              // set/reset
    gc(3, uint8_t(f.function << 3));
    gc(5, uint8_t(f.modus));
    gc(8, f.mask);
    pc_vram_write(200, f.value);
    gc(5, 0);
    gc(3, 0);
    gc(8, 0xFF);
    for (uint8_t p = 0; p < 4; ++p) {
      read_map(p);
      EXPECT_EQ(pc_vram_read(200), p % 2 == 0 ? f.even : f.odd) << "plane " << int(p);
    }
  }
}

namespace {

// The four planes as the program reads them back (read map select, one plane at a time).
std::vector<uint8_t> planes() {
  std::vector<uint8_t> all(4 * 65536);
  for (uint8_t p = 0; p < 4; ++p) {
    read_map(p);
    pc_vram_read_block(0, all.data() + 65536 * p, 65536);
  }
  return all;
}

// The latches, seen through a write in write mode 1 (the latches as they are) at the
// last offset, read back plane by plane (the read puts the latches back as they were).
std::vector<uint8_t> latches_written_at_end() {
  pc_outp(0x3CE, 5);
  pc_outp(0x3CF, 0x01);
  map_mask(0x0F);
  pc_vram_write(65535, 0);
  pc_outp(0x3CE, 5);
  pc_outp(0x3CF, 0x00);
  std::vector<uint8_t> l(4);
  for (uint8_t p = 0; p < 4; ++p) {
    read_map(p);
    l[p] = pc_vram_read(65535);
  }
  return l;
}

// Fills the planes with a pattern of their own.
void fill_planes() {
  std::vector<uint8_t> line(65536);
  for (uint8_t p = 0; p < 4; ++p) {
    for (size_t i = 0; i < line.size(); ++i) line[i] = uint8_t(i * 7 + p * 61 + (i >> 8));
    map_mask(uint8_t(1 << p));
    pc_vram_write_block(0, line.data(), line.size());
  }
}

}  // namespace

// A rectangle is the same as one block call per line, in order, ending at the first line
// that would reach beyond offset 65535: for every line length (the short-line and byte
// paths included), pitch, plane mask, the write modes other than the plain one, and the
// read modes with the latches they leave.
TEST_F(Vga, RectanglesAreBlockCallsLineByLine) {
  struct Case { uint16_t offset; size_t pitch, n, lines; uint8_t mask; bool bit_mask; };
  const Case cases[] = {
      {1000, 80, 12, 120, 0x01, false}, {1000, 80, 12, 120, 0x0F, false},
      {0, 80, 1, 30, 0x05, false},      {37, 80, 7, 9, 0x0A, false},
      {5, 40, 8, 50, 0x0F, false},      {5, 40, 16, 50, 0x03, false},
      {81, 80, 17, 33, 0x0F, false},    {200, 100, 43, 20, 0x08, false},
      {65536 - 12 - 3 * 80, 80, 12, 10, 0x0F, false},  // the fourth line is cut off
      {65530, 80, 12, 5, 0x0F, false},                 // not even the first line fits
      {65535, 0, 1, 4, 0x0F, false},                   // pitch 0: one line again and again
      {3000, 0, 20, 3, 0x0F, false},    {3000, 13, 12, 40, 0x0F, true},
      {64000, 80, 40, 30, 0x06, true},
  };
  set_mode(0x12);
  std::vector<uint8_t> src(20000), dst_rect(20000), dst_block(20000);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 13 + 5);
  const size_t mem_pitch = 97;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " pitch " << c.pitch << " n "
                                    << c.n << " lines " << c.lines << " mask " << int(c.mask)
                                    << (c.bit_mask ? " bit mask" : ""));
    std::vector<uint8_t> by_rect, by_block;
    for (int way = 0; way < 2; ++way) {
      fill_planes();
      pc_vram_read(4321);  // the same latches for both ways
      map_mask(c.mask);
      pc_outp(0x3CE, 8);
      pc_outp(0x3CF, c.bit_mask ? 0x3C : 0xFF);
      if (way == 0) {
        pc_vram_write_rect(c.offset, c.pitch, src.data(), mem_pitch, c.n, c.lines);
      } else {
        for (size_t l = 0; l < c.lines && c.offset + l * c.pitch + c.n <= 65536; ++l)
          pc_vram_write_block(uint16_t(c.offset + l * c.pitch), src.data() + l * mem_pitch, c.n);
      }
      pc_outp(0x3CE, 8);
      pc_outp(0x3CF, 0xFF);
      (way == 0 ? by_rect : by_block) = planes();
    }
    EXPECT_TRUE(by_rect == by_block) << "written";
    // Reading in read mode 0 (plane 2) and in read mode 1 (colour compare).
    for (uint8_t mode : {0x00, 0x08}) {
      std::vector<uint8_t> latch[2];
      for (int way = 0; way < 2; ++way) {
        fill_planes();
        read_map(2);
        pc_outp(0x3CE, 2);
        pc_outp(0x3CF, 0x05);  // colour compare: colour 5
        pc_outp(0x3CE, 7);
        pc_outp(0x3CF, 0x0F);
        pc_outp(0x3CE, 5);
        pc_outp(0x3CF, mode);
        std::vector<uint8_t>& d = way == 0 ? dst_rect : dst_block;
        std::fill(d.begin(), d.end(), 0xEE);
        if (way == 0) {
          pc_vram_read_rect(c.offset, c.pitch, d.data(), mem_pitch, c.n, c.lines);
        } else {
          for (size_t l = 0; l < c.lines && c.offset + l * c.pitch + c.n <= 65536; ++l)
            pc_vram_read_block(uint16_t(c.offset + l * c.pitch), d.data() + l * mem_pitch, c.n);
        }
        pc_outp(0x3CE, 5);
        pc_outp(0x3CF, 0x00);
        latch[way] = latches_written_at_end();
      }
      EXPECT_TRUE(dst_rect == dst_block) << "read in mode " << int(mode);
      EXPECT_EQ(latch[0], latch[1]) << "latches after reading in mode " << int(mode);
    }
  }
}
