// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing primitives against the pixel-by-pixel and byte-by-byte routines they
// replace (written out below as the reference): the same four planes to the byte, the
// same latches and the same register state afterwards, for random shapes with clipped
// edges and unaligned columns, in every colour, with writes that store their byte and
// with the write and read modes that do more (logical functions, rotation, set/reset,
// bit mask, write modes 1-3, colour compare) and with drawing switched off.
#include <cstring>
#include <string>
#include <vector>

#include "data/globals.h"
#include "display/bild.h"
#include "display/font.h"
#include "graphics/vga.h"
#include "display_fixture.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "ui/anleit.h"

namespace {

// ---------------------------------------------------------------------------------------
// Reference: the routines as they were, one register pair and one byte at a time.

void ref_map_mask(uint8_t m) {
  pc_disable();
  pc_outp(0x3C4, 2);
  pc_outp(0x3C5, m);
  pc_enable();
}

void ref_read_map(uint8_t p) {
  pc_disable();
  pc_outp(0x3CE, 4);
  pc_outp(0x3CF, p);
  pc_enable();
}

bool ref_on_screen(int x, int y) {
  return x >= 0 && y >= 0 && x < b_breite * 8 && y < b_hoehe;
}

void ref_setpix(int x, int y, unsigned char colour) {
  if (!ref_on_screen(x, y)) return;
  const uint16_t off = uint16_t(y * b_breite + x / 8);
  const uint8_t maske = uint8_t(0x80 >> (x % 8));
  uint8_t byte[4];
  for (int p = 0; p < 4; ++p) {
    ref_read_map(uint8_t(p));
    uint8_t v = pc_vram_read(off);
    v = (colour & (1 << p)) ? uint8_t(v | maske) : uint8_t(v & ~maske);
    byte[p] = v;
  }
  for (int p = 0; p < 4; ++p) {
    ref_map_mask(uint8_t(1 << p));
    pc_vram_write(off, byte[p]);
  }
}

unsigned char ref_getpix(int x, int y) {
  if (!ref_on_screen(x, y)) return 0;
  const uint16_t off = uint16_t(y * b_breite + x / 8);
  const uint8_t maske = uint8_t(0x80 >> (x % 8));
  unsigned char colour = 0;
  for (int p = 0; p < 4; ++p) {
    ref_read_map(uint8_t(p));
    if (pc_vram_read(off) & maske) colour = static_cast<unsigned char>(colour | (1 << p));
  }
  return colour;
}

void ref_line(int x0, int y0, int x1, int y1, unsigned char f, int mode) {
  const int sx = x1 >= x0 ? 1 : -1;
  const int sy = y1 >= y0 ? 1 : -1;
  const int dx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const int dy = y1 >= y0 ? y1 - y0 : y0 - y1;
  int e = dx >= dy ? dx : -dx;
  int x = x0, y = y0;
  while (x != x1 + sx && y != y1 + sy) {
    const unsigned char colour = mode == 0 ? f : static_cast<unsigned char>(15 - ref_getpix(x, y));
    ref_setpix(x, y, colour);
    if (e > 0) {
      e -= dy;
      x += sx;
    } else {
      y += sy;
      e += dx;
    }
  }
}

void ref_rectangle(int x1, int y1, int x2, int y2, unsigned char colour, int mode) {
  if (mode > 0) {
    for (int i = 0; i < mode; ++i) {
      ref_line(x1 + i, y1 + i, x2 - i, y1 + i, colour, 0);
      ref_line(x2 - i, y1 + i, x2 - i, y2 - i, colour, 0);
      ref_line(x2 - i, y2 - i, x1 + i, y2 - i, colour, 0);
      ref_line(x1 + i, y2 - i, x1 + i, y1 + i, colour, 0);
    }
  } else {
    for (int x = x1; x <= x2; ++x)
      for (int y = y1; y <= y2; ++y) ref_setpix(x, y, colour);
  }
}

int ref_printchar_pl(unsigned char zeichen, int x, int y, unsigned char plane,
                     unsigned char invers) {
  const T_BILD* f = font_z;
  if (x >= b_breite || y >= b_hoehe || x < 0 || y < 0) return 1;
  const uint8_t* dat = bild_pl_zeig(f, 0);
  const int32_t b = f->b;
  if (dat == nullptr || b <= 0 || f->h < 0) return 1;
  const int32_t size_bytes = f->sp_mode == 0 ? b * f->h * f->pl_anz : b * f->h;
  const int32_t start = int32_t(zeichen) / b * b * 16 + int32_t(zeichen) % b;
  if (start + 15 * b >= size_bytes) return 1;
  ref_map_mask(plane);
  const uint32_t off = uint32_t(y) * uint32_t(b_breite) + uint32_t(x);
  for (int i = 0; i < 16; ++i) {
    const uint8_t g = dat[start + i * b];
    pc_vram_write(uint16_t(off + uint32_t(i) * uint32_t(b_breite)), invers ? g : uint8_t(~g));
  }
  return 0;
}

// The 8 x 16 text character at pixel (x, y) in vg on hg (0xFF: transparent), byte by byte.
int ref_printchar(unsigned char zeichen, int x, int y, unsigned char vg, unsigned char hg) {
  if (x >= b_breite * 8 || y >= b_hoehe || x < 0 || y < 0) return 1;
  const T_BILD* f = font_z;
  const uint8_t* dat = bild_pl_zeig(f, 0);
  const int32_t b = f->b;
  if (dat == nullptr || b <= 0 || f->h < 0) return 1;
  const int32_t size_bytes = f->sp_mode == 0 ? b * f->h * f->pl_anz : b * f->h;
  const int32_t start = int32_t(zeichen) / b * b * 16 + int32_t(zeichen) % b;
  if (start + 15 * b >= size_bytes) return 1;
  uint8_t g[16];
  for (int i = 0; i < 16; ++i) g[i] = dat[start + i * b];
  const int lines = y + 16 > b_hoehe ? b_hoehe - y : 16;
  const uint32_t off = uint32_t(y) * uint32_t(b_breite) + uint32_t(x / 8);
  const int s = x % 8;
  const bool rechts = s != 0 && x / 8 + 1 < b_breite;
  const bool transparent = hg == 0xFF;
  for (int p = 0; p < 4; ++p) {
    const bool vg_bit = (vg >> p) & 1;
    const bool hg_bit = (hg >> p) & 1;
    uint8_t li[16], re[16];
    if (s == 0) {
      if (transparent) {
        ref_read_map(uint8_t(p));
        for (int i = 0; i < lines; ++i) li[i] = pc_vram_read(uint16_t(off + i * b_breite));
      } else {
        for (int i = 0; i < lines; ++i) li[i] = hg_bit ? 0xFF : 0x00;
      }
      for (int i = 0; i < lines; ++i)
        li[i] = vg_bit ? uint8_t(li[i] | g[i]) : uint8_t(li[i] & ~g[i]);
    } else {
      const uint8_t m_li = uint8_t(0xFF >> s);
      const uint8_t m_re = uint8_t(0xFF << (8 - s));
      ref_read_map(uint8_t(p));
      for (int i = 0; i < lines; ++i) {
        const uint16_t a = uint16_t(off + i * b_breite);
        li[i] = pc_vram_read(a);
        re[i] = rechts ? pc_vram_read(uint16_t(a + 1)) : 0;
        if (!transparent) {
          li[i] = hg_bit ? uint8_t(li[i] | m_li) : uint8_t(li[i] & ~m_li);
          re[i] = hg_bit ? uint8_t(re[i] | m_re) : uint8_t(re[i] & ~m_re);
        }
        const uint8_t gl = uint8_t(g[i] >> s);
        const uint8_t gr = uint8_t(g[i] << (8 - s));
        li[i] = vg_bit ? uint8_t(li[i] | gl) : uint8_t(li[i] & ~gl);
        re[i] = vg_bit ? uint8_t(re[i] | gr) : uint8_t(re[i] & ~gr);
      }
    }
    ref_map_mask(uint8_t(1 << p));
    for (int i = 0; i < lines; ++i) {
      const uint16_t a = uint16_t(off + i * b_breite);
      pc_vram_write(a, li[i]);
      if (rechts) pc_vram_write(uint16_t(a + 1), re[i]);
    }
  }
  return 0;
}

// Start of line l of plane p (the r-th present one) of an image, and the step between
// lines, as the image layouts define them.
const uint8_t* ref_text_line(const T_BILD* bz, int p, int r, int l) {
  const int32_t b = bz->b;
  if (bz->sp_mode == 1) return bild_pl_zeig(bz, p) + l * b;
  const uint8_t* dat = bild_pl_zeig(bz, 0);
  if (bz->kop_mode == 0) return dat + int32_t(r) * b + int32_t(l) * b * bz->pl_anz;
  return dat + int32_t(r) * b * bz->h + int32_t(l) * b;
}

// The OR and AND-NOT blits line by line through 256-byte blocks (modes 2 and 3; the
// image is valid and inside the 16-bit destination).
void ref_picture_write(const T_BILD* bz, int x_off, int y_off, int mode) {
  const int16_t ziel_x = int16_t(bz->x + x_off);
  const int16_t ziel_y = int16_t(bz->y + y_off);
  if (ziel_x >= b_breite || ziel_y >= b_hoehe || !pc_vram_shown()) return;
  const int q_x = ziel_x < 0 ? -ziel_x : 0;
  const int q_y = ziel_y < 0 ? -ziel_y : 0;
  const int s_x = ziel_x < 0 ? 0 : ziel_x;
  const int s_y = ziel_y < 0 ? 0 : ziel_y;
  int width = bz->b - q_x;
  if (s_x + width > b_breite) width = b_breite - s_x;
  int lines = bz->h - q_y;
  if (s_y + lines > b_hoehe) lines = b_hoehe - s_y;
  if (width <= 0 || lines <= 0) return;
  const uint32_t ziel0 = uint32_t(s_y) * uint32_t(b_breite) + uint32_t(s_x);
  uint8_t puffer[256];
  int rang = 0;
  for (int p = 0; p < 4; ++p) {
    if (!(bz->pl_mask & (1u << p))) continue;
    const int r = rang++;
    ref_map_mask(uint8_t(1u << p));
    ref_read_map(uint8_t(p));
    for (int l = 0; l < lines; ++l) {
      const uint32_t target = ziel0 + uint32_t(l) * uint32_t(b_breite);
      if (target + uint32_t(width) > 0x10000u) break;
      const uint8_t* src = ref_text_line(bz, p, r, q_y + l) + q_x;
      for (int n = 0; n < width;) {
        const int piece = width - n < 256 ? width - n : 256;
        const uint16_t adr = uint16_t(target + uint32_t(n));
        pc_vram_read_block(adr, puffer, size_t(piece));
        for (int i = 0; i < piece; ++i)
          puffer[i] = mode == 2 ? uint8_t(puffer[i] | src[n + i]) : uint8_t(puffer[i] & ~src[n + i]);
        pc_vram_write_block(adr, puffer, size_t(piece));
        n += piece;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// The adapter's state: graphics controller registers, drawing on or off.

struct State {
  const char* name;
  uint8_t gc0, gc1, gc2, gc3, gc5, gc7, gc8;
  bool zeichnen;
};

const State kStates[] = {
    {"plain", 0x0A, 0x00, 0x00, 0x00, 0x00, 0x0F, 0xFF, true},
    {"plain, drawing off", 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0xFF, false},
    {"xor", 0x00, 0x00, 0x00, 0x18, 0x00, 0x0F, 0xFF, true},
    {"and, rotated", 0x00, 0x00, 0x00, 0x0B, 0x00, 0x0F, 0xFF, true},
    {"or", 0x00, 0x00, 0x00, 0x10, 0x00, 0x0F, 0xFF, true},
    {"set/reset", 0x0A, 0x05, 0x00, 0x00, 0x00, 0x0F, 0xFF, true},
    {"bit mask", 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x5A, true},
    {"write mode 1", 0x00, 0x00, 0x00, 0x00, 0x01, 0x0F, 0xFF, true},
    {"write mode 2", 0x00, 0x00, 0x00, 0x00, 0x02, 0x0F, 0xF0, true},
    {"write mode 3", 0x06, 0x00, 0x00, 0x00, 0x03, 0x0F, 0xFF, true},
    {"colour compare", 0x00, 0x00, 0x05, 0x00, 0x08, 0x0B, 0xFF, true},
};

void gc(uint8_t i, uint8_t v) {
  pc_outp(0x3CE, i);
  pc_outp(0x3CF, v);
}

uint8_t gc_read(uint8_t i) {
  pc_outp(0x3CE, i);
  return pc_inp(0x3CF);
}

// Everything a drawing routine can change.
struct Snapshot {
  std::vector<uint8_t> pl[4];  // the planes, offsets 0..65534
  uint8_t latch[4];
  uint8_t seq_index, map_mask, gc_index, gc_reg[9];
  bool operator==(const Snapshot&) const = default;
};

// Random planes (all 64 KiB), latches loaded at a random offset, the state's registers,
// and index registers left pointing elsewhere.
void prepare(const State& z, uint32_t seed) {
  pc_host_set_drawing(true);
  for (uint8_t i = 0; i < 9; ++i) gc(i, i == 7 ? 0x0F : i == 8 ? 0xFF : 0);
  uint32_t r = seed * 2654435761u + 99u;
  std::vector<uint8_t> b(65536);
  for (int p = 0; p < 4; ++p) {
    for (auto& v : b) {
      r = r * 1664525u + 1013904223u;
      v = uint8_t(r >> 24);
    }
    pc_outp(0x3C4, 2);
    pc_outp(0x3C5, uint8_t(1 << p));
    pc_vram_write_block(0, b.data(), b.size());
  }
  pc_vram_read(uint16_t(r >> 8));
  gc(0, z.gc0);
  gc(1, z.gc1);
  gc(2, z.gc2);
  gc(3, z.gc3);
  gc(4, 1);
  gc(5, z.gc5);
  gc(7, z.gc7);
  gc(8, z.gc8);
  pc_outp(0x3CE, 6);
  pc_outp(0x3C4, 2);
  pc_outp(0x3C5, 0x0F);
  pc_outp(0x3C4, 1);
  pc_host_set_drawing(z.zeichnen);
}

Snapshot snapshot() {
  Snapshot a;
  pc_host_set_drawing(true);
  a.seq_index = pc_inp(0x3C4);
  pc_outp(0x3C4, 2);
  a.map_mask = pc_inp(0x3C5);
  a.gc_index = pc_inp(0x3CE);
  for (uint8_t i = 0; i < 9; ++i) a.gc_reg[i] = gc_read(i);
  // The latches through write mode 1 into the last offset, then the planes read plainly.
  gc(5, 0x01);
  pc_outp(0x3C5, 0x0F);
  pc_vram_write(0xFFFF, 0);
  gc(5, 0x00);
  for (int p = 0; p < 4; ++p) {
    gc(4, uint8_t(p));
    std::vector<uint8_t> b(65536);
    pc_vram_read_block(0, b.data(), b.size());
    a.latch[p] = b[0xFFFF];
    b.pop_back();
    a.pl[p] = std::move(b);
  }
  return a;
}

// Runs `old` and `fresh` from the same start in every state; true when all agree.
template <typename Old, typename Fresh>
void compare(const std::string& what, uint32_t seed, Old old, Fresh fresh) {
  for (const State& z : kStates) {
    prepare(z, seed);
    old();
    const Snapshot a = snapshot();
    prepare(z, seed);
    fresh();
    const Snapshot b = snapshot();
    if (a == b) continue;
    std::string wo;
    for (int p = 0; p < 4 && wo.empty(); ++p)
      for (size_t i = 0; i < a.pl[p].size(); ++i)
        if (a.pl[p][i] != b.pl[p][i]) {
          wo = "plane " + std::to_string(p) + " offset " + std::to_string(i) + ": " +
               std::to_string(a.pl[p][i]) + " vs " + std::to_string(b.pl[p][i]);
          break;
        }
    if (wo.empty()) wo = "latches or registers";
    ADD_FAILURE() << what << " in state " << z.name << ": " << wo;
    return;
  }
}

struct Random {
  uint32_t z;
  int operator()(int lo, int hi) {  // lo..hi
    z = z * 1103515245u + 12345u;
    return lo + int((z >> 8) % uint32_t(hi - lo + 1));
  }
};

class DrawEquivalence : public DisplayTest {};

TEST_F(DrawEquivalence, PixelsSetAndRead) {
  Random rnd{11};
  for (int k = 0; k < 60; ++k) {
    const int x = rnd(-3, 642), y = rnd(-3, 482);
    const auto f = static_cast<unsigned char>(rnd(0, 255));
    const std::string what = "setpix " + std::to_string(x) + "," + std::to_string(y);
    compare(what, uint32_t(k), [&] { ref_setpix(x, y, f); }, [&] { setpix(x, y, f); });
    unsigned char old = 0, fresh = 0;
    compare("getpix", uint32_t(k), [&] { old = ref_getpix(x, y); }, [&] { fresh = getpix(x, y); });
    EXPECT_EQ(old, fresh) << what;
  }
}

TEST_F(DrawEquivalence, Lines) {
  Random rnd{23};
  for (int k = 0; k < 80; ++k) {
    int x0 = rnd(-20, 660), y0 = rnd(-20, 500);
    int x1 = rnd(0, 3) == 0 ? x0 : x0 + rnd(-90, 90);
    int y1 = rnd(0, 2) == 0 ? y0 : y0 + rnd(-90, 90);
    if (k % 5 == 0) y1 = y0;  // straight lines most of all: the frames are made of them
    if (k < 4) {              // whole lines off the top left and bottom right
      x0 = k < 2 ? -50 : 600;
      x1 = k < 2 ? 700 : 800;
      y0 = y1 = k % 2 ? -1 : 479;
    }
    const int mode = rnd(0, 4) == 0 ? 1 : 0;
    const auto f = static_cast<unsigned char>(rnd(0, 15));
    const std::string what = "line " + std::to_string(x0) + "," + std::to_string(y0) + " -> " +
                            std::to_string(x1) + "," + std::to_string(y1) + " mode " +
                            std::to_string(mode);
    compare(what, uint32_t(k), [&] { ref_line(x0, y0, x1, y1, f, mode); },
                [&] { s_linie(x0, y0, x1, y1, f, mode); });
  }
}

TEST_F(DrawEquivalence, RectanglesFilledAndFramed) {
  struct { int x1, y1, x2, y2, mode; } fixed[] = {
      {0, 0, 639, 479, 0},     // the whole screen
      {-5, -5, 700, 600, 0},   // beyond it on every side
      {17, 3, 17, 3, 0},       // one pixel
      {8, 10, 15, 20, 0},      // exactly one byte column
      {9, 10, 14, 20, 0},      // inside one byte
      {7, 0, 8, 479, 0},       // across a byte boundary
      {100, 50, 90, 60, 0},    // empty: x2 < x1
      {630, 470, 650, 490, 2}, // frame cut off at the bottom right
      {-3, -3, 10, 10, 3},     // frame cut off at the top left
      {50, 50, 52, 51, 4},     // frame thicker than the rectangle
      {100, -5, 200, 50, 3},   // frame whose last side runs off the top
      {-1, 20, 90, 40, 2},     // frame whose last side lies off the left edge
      {300, 200, 303, 203, 2}, // frame that fills its rectangle
      {10, 10, 40, 30, -1},    // negative mode fills
  };
  int k = 0;
  for (const auto& r : fixed)
    for (const unsigned char f : {5, 10}) {
      const std::string what = "rectangle " + std::to_string(r.x1) + "," + std::to_string(r.y1) +
                              " " + std::to_string(r.x2) + "," + std::to_string(r.y2) +
                              " mode " + std::to_string(r.mode) + " colour " +
                              std::to_string(f);
      compare(what, uint32_t(++k), [&] { ref_rectangle(r.x1, r.y1, r.x2, r.y2, f, r.mode); },
                  [&] { s_rechteck(r.x1, r.y1, r.x2, r.y2, f, r.mode); });
    }
  Random rnd{37};
  for (int n = 0; n < 64; ++n) {
    const int x1 = rnd(-30, 650), y1 = rnd(-30, 490);
    const int x2 = x1 + rnd(-2, 120), y2 = y1 + rnd(-2, 60);
    const int mode = rnd(0, 2) == 0 ? rnd(1, 3) : 0;
    const auto f = static_cast<unsigned char>(n % 16 + (n & 16 ? 0xA0 : 0));
    const std::string what = "rectangle " + std::to_string(x1) + "," + std::to_string(y1) + " " +
                            std::to_string(x2) + "," + std::to_string(y2) + " mode " +
                            std::to_string(mode);
    compare(what, uint32_t(++k), [&] { ref_rectangle(x1, y1, x2, y2, f, mode); },
                [&] { s_rechteck(x1, y1, x2, y2, f, mode); });
  }
}

class DrawEquivalenceText : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // 32 characters a line, 4 lines of them: characters 128 and above have no glyph.
    font_z = bild_neu(0, 1, 0, 0, 32, 64);
    uint8_t* d = bild_pl_zeig(font_z, 0);
    for (int i = 0; i < 32 * 64; ++i) d[i] = uint8_t(i * 73 + 5);
  }
  void TearDown() override {
    s_bild_loesch(font_z);
    font_z = nullptr;
    DisplayTest::TearDown();
  }
};

TEST_F(DrawEquivalenceText, ManualCharactersAndLines) {
  Random rnd{41};
  for (int k = 0; k < 40; ++k) {
    const int x = rnd(-3, 82), y = rnd(-2, 470);
    const auto c = static_cast<unsigned char>(rnd(0, 140));
    const auto plane = static_cast<unsigned char>(rnd(0, 15));
    const auto inv = static_cast<unsigned char>(rnd(0, 1));
    int old = 0, fresh = 0;
    compare("character " + std::to_string(c) + " at " + std::to_string(x) + "," +
                    std::to_string(y),
                uint32_t(k), [&] { old = ref_printchar_pl(c, x, y, plane, inv); },
                [&] { fresh = PrintChar_pl(c, x, y, plane, inv); });
    EXPECT_EQ(old, fresh);
  }
  // Lines: characters with and without glyphs, off the right edge, a text shorter than
  // the line (the rest blank), longer than a run of 128.
  for (int k = 0; k < 24; ++k) {
    const int len = k == 0 ? 200 : rnd(1, 90);
    const int x = rnd(-5, 70), y = rnd(0, 464);
    std::string text;
    const int n = rnd(0, 2) == 0 ? rnd(0, len) : len;
    for (int i = 0; i < n; ++i) text += char(rnd(1, 150));
    if (!text.empty() && text[0] == '$') text[0] = 'x';
    const auto plane = static_cast<unsigned char>(rnd(1, 15));
    const auto inv = static_cast<unsigned char>(rnd(0, 1));
    compare("line of " + std::to_string(len) + " at " + std::to_string(x), uint32_t(k),
                [&] {
                  for (int j = 0; j < len; ++j) {
                    const char ch = j < int(text.size()) ? text[j] : ' ';
                    ref_printchar_pl(static_cast<unsigned char>(ch), x + j, y, plane, inv);
                  }
                },
                [&] {
                  EXPECT_EQ(zeil_len_aus(1, 0, x, y, plane, inv, text.c_str(), len), 0);
                });
  }
}

TEST_F(DrawEquivalenceText, TextCharacters) {
  Random rnd{47};
  for (int k = 0; k < 48; ++k) {
    // Aligned and unaligned columns, the last column (no right byte), the bottom lines.
    const int x = k < 4 ? 632 + k * 2 : rnd(-2, 641);
    const int y = k % 6 == 0 ? rnd(465, 479) : rnd(-1, 480);
    const auto c = static_cast<unsigned char>(rnd(0, 140));
    const auto vg = static_cast<unsigned char>(rnd(0, 15));
    const auto hg = static_cast<unsigned char>(rnd(0, 2) == 0 ? 0xFF : rnd(0, 15));
    int old = 0, fresh = 0;
    compare("text character " + std::to_string(c) + " at " + std::to_string(x) + "," +
                    std::to_string(y) + " hg " + std::to_string(hg),
                uint32_t(k), [&] { old = ref_printchar(c, x, y, vg, hg); },
                [&] { fresh = PrintChar(c, x, y, vg, hg); });
    EXPECT_EQ(old, fresh);
  }
}

TEST_F(DrawEquivalenceText, TextLines) {
  txt_anz = 1;
  Random rnd{59};
  for (int k = 0; k < 40; ++k) {
    // Aligned and unaligned starts, left of the screen, running off the right edge (the
    // last column without its right byte), the bottom lines, characters without a glyph.
    const int x = k < 3 ? 600 + k * 3 : rnd(-30, 620);
    const int y = k % 5 == 0 ? rnd(466, 479) : rnd(-1, 470);
    std::string text;
    const int n = k == 0 ? 120 : rnd(1, 30);
    for (int i = 0; i < n; ++i) text += char(rnd(0, 6) == 0 ? rnd(128, 255) : rnd(32, 127));
    const auto vg = static_cast<unsigned char>(rnd(0, 15));
    const auto hg = static_cast<unsigned char>(rnd(0, 2) == 0 ? 0xFF : rnd(0, 15));
    compare("text line at " + std::to_string(x) + "," + std::to_string(y) + " hg " +
                    std::to_string(hg),
                uint32_t(k),
                [&] {
                  for (size_t i = 0; i < text.size(); ++i)
                    ref_printchar(static_cast<unsigned char>(text[i]), x + 8 * int(i), y, vg, hg);
                },
                [&] { GrafPrintf(x, y, vg, hg, "%s", text.c_str()); });
  }
}

TEST_F(DrawEquivalence, ImagesOredAndCleared) {
  Random rnd{53};
  for (int k = 0; k < 40; ++k) {
    const int b = k == 0 ? 80 : rnd(1, 30), h = k == 0 ? 480 : rnd(1, 40);
    const unsigned kop = unsigned(rnd(0, 1));
    const unsigned maske = unsigned(rnd(1, 15));
    T_BILD* bz = bild_neu(kop, maske, rnd(-10, 76), rnd(-30, 476), b, h);
    ASSERT_NE(bz, nullptr);
    Random daten{uint32_t(k) + 7};
    for (int p = 0; p < 4; ++p) {
      if (bz->sp_mode == 0 && p > 0) break;
      uint8_t* d = bild_pl_zeig(bz, p);
      if (d == nullptr) continue;
      const int32_t n = bz->sp_mode == 0 ? int32_t(b) * h * bz->pl_anz : int32_t(b) * h;
      for (int32_t i = 0; i < n; ++i) d[i] = uint8_t(daten(0, 255));
    }
    const int mode = rnd(2, 3);
    const int dx = rnd(-3, 3), dy = rnd(-3, 3);
    compare("image " + std::to_string(b) + "x" + std::to_string(h) + " mode " +
                    std::to_string(mode),
                uint32_t(k), [&] { ref_picture_write(bz, dx, dy, mode); },
                [&] { EXPECT_EQ(s_bild_schreib(bz, dx, dy, mode), 0); });
    s_bild_loesch(bz);
  }
}

}  // namespace
