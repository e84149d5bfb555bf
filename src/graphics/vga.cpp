// SPDX-License-Identifier: GPL-3.0-or-later
// VGA planar primitives over the stand-in adapter.
#include "graphics/vga.h"

#include "platform/pc.h"

uint32_t vidram = PC_VIDRAM_SEGMENT << 16;
int16_t b_breite = 80;
int16_t b_hoehe = 480;
int16_t MaxX = 639;
int16_t MaxY = 479;
uint16_t b_koor[4] = {0, 0, 639, 479};
unsigned char Pages = 1;

namespace {

// The BIOS video mode found by the switch into graphics.
uint8_t alt_modus = 0;

constexpr uint16_t SEQ_INDEX = 0x3C4;
constexpr uint16_t SEQ_DATA = 0x3C5;
constexpr uint16_t GC_INDEX = 0x3CE;
constexpr uint16_t GC_DATA = 0x3CF;

// Display combination code of the active display: 7 or more is a VGA.
bool vga_vorhanden() {
  PC_REGS r{};
  r.x.ax = 0x1A00;
  pc_int86(0x10, &r);
  return r.h.bl >= 7;
}

void bios_modus(uint8_t modus) {
  PC_REGS r{};
  r.h.ah = 0x00;
  r.h.al = modus;
  pc_int86(0x10, &r);
}

bool auf_schirm(int x, int y) {
  return x >= 0 && y >= 0 && x < b_breite * 8 && y < b_hoehe;
}

}  // namespace

void vga_map_mask(uint8_t maske) {
  pc_disable();
  pc_outp(SEQ_INDEX, 2);
  pc_outp(SEQ_DATA, maske);
  pc_enable();
}

void vga_read_map(uint8_t plane) {
  pc_disable();
  pc_outp(GC_INDEX, 4);
  pc_outp(GC_DATA, plane);
  pc_enable();
}

int setgraphik(int mode) {
  if (!vga_vorhanden()) return 1;
  if (mode == 1) {
    PC_REGS r{};
    r.h.ah = 0x0F;
    pc_int86(0x10, &r);
    alt_modus = r.h.al;
    bios_modus(0x12);
    vidram = PC_VIDRAM_SEGMENT << 16;
    b_breite = 80;
    b_hoehe = 480;
    MaxX = 639;
    MaxY = 479;
    b_koor[0] = 0;
    b_koor[1] = 0;
    b_koor[2] = 639;
    b_koor[3] = 479;
    Pages = 1;
  } else {
    bios_modus(alt_modus);
  }
  return 0;
}

void setpix(int x, int y, unsigned char farbe) {
  if (!auf_schirm(x, y)) return;
  const uint16_t off = uint16_t(y * b_breite + x / 8);
  const uint8_t maske = uint8_t(0x80 >> (x % 8));
  uint8_t byte[4];
  // Each register's index once, then its data plane by plane; interrupts stay off for
  // the pixel so the mouse driver cannot move an index in between.
  pc_disable();
  pc_outp(GC_INDEX, 4);
  for (int p = 0; p < 4; ++p) {
    pc_outp(GC_DATA, uint8_t(p));
    uint8_t v = pc_vram_read(off);
    if (farbe & (1 << p))
      v = uint8_t(v | maske);
    else
      v = uint8_t(v & ~maske);
    byte[p] = v;
  }
  pc_outp(SEQ_INDEX, 2);
  for (int p = 0; p < 4; ++p) {
    pc_outp(SEQ_DATA, uint8_t(1 << p));
    pc_vram_write(off, byte[p]);
  }
  pc_enable();
}

unsigned char getpix(int x, int y) {
  if (!auf_schirm(x, y)) return 0;
  const uint16_t off = uint16_t(y * b_breite + x / 8);
  const uint8_t maske = uint8_t(0x80 >> (x % 8));
  unsigned char farbe = 0;
  pc_disable();
  pc_outp(GC_INDEX, 4);
  for (int p = 0; p < 4; ++p) {
    pc_outp(GC_DATA, uint8_t(p));
    if (pc_vram_read(off) & maske) farbe = static_cast<unsigned char>(farbe | (1 << p));
  }
  pc_enable();
  return farbe;
}

bool vga_direkt() {
  pc_disable();
  const uint8_t index = pc_inp(GC_INDEX);
  auto reg = [](uint8_t i) {
    pc_outp(GC_INDEX, i);
    return pc_inp(GC_DATA);
  };
  const bool direkt = (reg(1) & 0x0F) == 0 && reg(3) == 0 && (reg(5) & 0x0B) == 0 &&
                      reg(8) == 0xFF;
  pc_outp(GC_INDEX, index);
  pc_enable();
  return direkt;
}

namespace {

// Screen geometry the span fill handles: every line's bytes inside the 64 KiB and a line
// no longer than the constant rows below.
constexpr int kZeileMax = 256;

bool flaeche_geht() {
  return b_breite > 0 && b_breite <= kZeileMax && b_hoehe > 0 &&
         int32_t(b_breite) * int32_t(b_hoehe) <= 0x10000 && vga_direkt();
}

// Fills the rectangle x1..x2, y1..y2 (on the screen, not empty) with colour `farbe`, with
// writes that store their byte (vga_direkt()): per plane the partial edge columns read,
// changed under their mask and written back, the whole bytes between written as they are.
// The final picture is the one pixel by pixel gives; the registers end with plane 3
// selected for reading and writing.
void flaeche(int x1, int y1, int x2, int y2, unsigned char farbe) {
  static const uint8_t voll[kZeileMax] = {
#define V16 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
      V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16
#undef V16
  };
  static const uint8_t leer[kZeileMax] = {};
  static uint8_t spalte[0x10000];
  if (!pc_vram_shown()) return;  // writes are dropped: nothing would change
  const size_t zeilen = size_t(y2 - y1 + 1);
  const size_t pitch = size_t(b_breite);
  const uint32_t adr = uint32_t(y1) * uint32_t(b_breite);
  int sp1 = x1 / 8;
  int sp2 = x2 / 8;
  const uint8_t links = uint8_t(0xFF >> (x1 % 8));
  const uint8_t rechts = uint8_t(0xFF << (7 - x2 % 8));
  // Edge columns that are partial; whole ones go with the middle.
  const bool kante_l = links != 0xFF || (sp1 == sp2 && rechts != 0xFF);
  const bool kante_r = sp2 != sp1 && rechts != 0xFF;
  const uint8_t maske_l = sp1 == sp2 ? uint8_t(links & rechts) : links;
  const int mitte1 = kante_l ? sp1 + 1 : sp1;
  const int mitte2 = kante_r ? sp2 - 1 : sp2;
  pc_disable();
  for (int p = 0; p < 4; ++p) {
    const bool an = (farbe >> p) & 1;
    pc_outp(GC_INDEX, 4);
    pc_outp(GC_DATA, uint8_t(p));
    pc_outp(SEQ_INDEX, 2);
    pc_outp(SEQ_DATA, uint8_t(1 << p));
    auto kante = [&](int sp, uint8_t m) {
      const uint16_t a = uint16_t(adr + uint32_t(sp));
      pc_vram_read_rect(a, pitch, spalte, 1, 1, zeilen);
      if (an)
        for (size_t l = 0; l < zeilen; ++l) spalte[l] = uint8_t(spalte[l] | m);
      else
        for (size_t l = 0; l < zeilen; ++l) spalte[l] = uint8_t(spalte[l] & ~m);
      pc_vram_write_rect(a, pitch, spalte, 1, 1, zeilen);
    };
    if (kante_l) kante(sp1, maske_l);
    if (mitte2 >= mitte1)
      pc_vram_write_rect(uint16_t(adr + uint32_t(mitte1)), pitch, an ? voll : leer, 0,
                         size_t(mitte2 - mitte1 + 1), zeilen);
    if (kante_r) kante(sp2, rechts);
  }
  pc_enable();
}

// The rectangle x1..x2, y1..y2 (on the screen, not empty) filled as pixel by pixel with
// (lx, ly) last, a corner of it: all but that pixel by spans, then the pixel itself, so
// the registers and latches end as after the last setpix.
void flaeche_bis(int x1, int y1, int x2, int y2, int lx, int ly, unsigned char farbe) {
  const int ya = ly == y1 ? y1 + 1 : y1;  // the lines without the last pixel's
  const int yb = ly == y1 ? y2 : y2 - 1;
  if (ya <= yb) flaeche(x1, ya, x2, yb, farbe);
  const int xa = lx == x1 ? x1 + 1 : x1;  // the last pixel's line without it
  const int xb = lx == x1 ? x2 : x2 - 1;
  if (xa <= xb) flaeche(xa, ly, xb, ly, farbe);
  setpix(lx, ly, farbe);
}

int klemm(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The part of x1..x2, y1..y2 on the screen filled by spans (nothing when none).
void flaeche_geklemmt(int x1, int y1, int x2, int y2, unsigned char farbe) {
  const int xa = klemm(x1, 0, b_breite * 8);
  const int xb = klemm(x2, -1, b_breite * 8 - 1);
  const int ya = klemm(y1, 0, b_hoehe);
  const int yb = klemm(y2, -1, b_hoehe - 1);
  if (xa <= xb && ya <= yb) flaeche(xa, ya, xb, yb, farbe);
}

// A frame `mode` pixels thick whose rings lie inside each other (at most half the width
// and height) as four bands, when the writes store their byte: the bands without the
// last line drawn (the innermost ring's left side, bottom to top), then that line, so the
// registers and latches end as after line by line. False when the frame has to go line
// by line (a ring turned inside out, that last line off the screen, other write modes).
bool frame_baender(int x1, int y1, int x2, int y2, unsigned char farbe, int mode) {
  const int64_t m = mode;
  if (2 * m > int64_t(x2) - x1 + 1 || 2 * m > int64_t(y2) - y1 + 1) return false;
  const int lx = x1 + mode - 1;
  const int ly_oben = y1 + mode - 1;
  const int ly_unten = y2 - mode + 1;
  if (lx < 0 || lx >= b_breite * 8 || ly_unten < 0 || ly_oben >= b_hoehe) return false;
  if (!flaeche_geht()) return false;
  if (pc_vram_shown()) {
    flaeche_geklemmt(x1, y1, x2, ly_oben, farbe);    // top
    flaeche_geklemmt(x1, ly_unten, x2, y2, farbe);   // bottom
    flaeche_geklemmt(x1, y1 + mode, lx - 1, y2 - mode, farbe);  // left, but the last line
    flaeche_geklemmt(x2 - mode + 1, y1 + mode, x2, y2 - mode, farbe);  // right
  }
  s_linie(lx, ly_unten, lx, ly_oben, farbe, 0);
  return true;
}

}  // namespace

void s_linie(int x0, int y0, int x1, int y1, unsigned char f, int mode) {
  if (mode == 0 && (x0 == x1 || y0 == y1) && flaeche_geht()) {
    // A straight line is a rectangle one pixel wide: its part on the screen by spans,
    // ending at the pixel drawn last.
    const int xmax = b_breite * 8 - 1;
    const int ymax = b_hoehe - 1;
    const int xa = klemm(x0 < x1 ? x0 : x1, 0, xmax + 1);
    const int xb = klemm(x0 < x1 ? x1 : x0, -1, xmax);
    const int ya = klemm(y0 < y1 ? y0 : y1, 0, ymax + 1);
    const int yb = klemm(y0 < y1 ? y1 : y0, -1, ymax);
    if (xa > xb || ya > yb) return;
    flaeche_bis(xa, ya, xb, yb, x1 >= x0 ? xb : xa, y1 >= y0 ? yb : ya, f);
    return;
  }
  const int sx = x1 >= x0 ? 1 : -1;
  const int sy = y1 >= y0 ? 1 : -1;
  const int dx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const int dy = y1 >= y0 ? y1 - y0 : y0 - y1;
  int e = dx >= dy ? dx : -dx;
  int x = x0;
  int y = y0;
  while (x != x1 + sx && y != y1 + sy) {
    const unsigned char farbe =
        mode == 0 ? f : static_cast<unsigned char>(15 - getpix(x, y));
    setpix(x, y, farbe);
    if (e > 0) {
      e -= dy;
      x += sx;
    } else {
      y += sy;
      e += dx;
    }
  }
}

void s_rechteck(int x1, int y1, int x2, int y2, unsigned char farbe, int mode) {
  if (mode > 0 && frame_baender(x1, y1, x2, y2, farbe, mode)) return;
  if (mode > 0) {
    for (int i = 0; i < mode; ++i) {
      s_linie(x1 + i, y1 + i, x2 - i, y1 + i, farbe, 0);
      s_linie(x2 - i, y1 + i, x2 - i, y2 - i, farbe, 0);
      s_linie(x2 - i, y2 - i, x1 + i, y2 - i, farbe, 0);
      s_linie(x1 + i, y2 - i, x1 + i, y1 + i, farbe, 0);
    }
    return;
  }
  // Only pixels on the screen are drawn.
  const int xa = klemm(x1, 0, b_breite * 8);
  const int xb = klemm(x2, -1, b_breite * 8 - 1);
  const int ya = klemm(y1, 0, b_hoehe);
  const int yb = klemm(y2, -1, b_hoehe - 1);
  if (xa > xb || ya > yb) return;
  if (flaeche_geht()) {
    // Column after column, each top to bottom: the pixel drawn last is the bottom right.
    flaeche_bis(xa, ya, xb, yb, xb, yb, farbe);
    return;
  }
  // Writes that do more than store (a logical function, another write mode): the pixels
  // one by one, in that order.
  for (int x = xa; x <= xb; ++x)
    for (int y = ya; y <= yb; ++y) setpix(x, y, farbe);
}

void vga_anfang() { alt_modus = 0; }
