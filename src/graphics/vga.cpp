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
  for (int p = 0; p < 4; ++p) {
    vga_read_map(uint8_t(p));
    uint8_t v = pc_vram_read(off);
    if (farbe & (1 << p))
      v = uint8_t(v | maske);
    else
      v = uint8_t(v & ~maske);
    byte[p] = v;
  }
  for (int p = 0; p < 4; ++p) {
    vga_map_mask(uint8_t(1 << p));
    pc_vram_write(off, byte[p]);
  }
}

unsigned char getpix(int x, int y) {
  if (!auf_schirm(x, y)) return 0;
  const uint16_t off = uint16_t(y * b_breite + x / 8);
  const uint8_t maske = uint8_t(0x80 >> (x % 8));
  unsigned char farbe = 0;
  for (int p = 0; p < 4; ++p) {
    vga_read_map(uint8_t(p));
    if (pc_vram_read(off) & maske) farbe = static_cast<unsigned char>(farbe | (1 << p));
  }
  return farbe;
}

void s_linie(int x0, int y0, int x1, int y1, unsigned char f, int mode) {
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
  if (mode > 0) {
    for (int i = 0; i < mode; ++i) {
      s_linie(x1 + i, y1 + i, x2 - i, y1 + i, farbe, 0);
      s_linie(x2 - i, y1 + i, x2 - i, y2 - i, farbe, 0);
      s_linie(x2 - i, y2 - i, x1 + i, y2 - i, farbe, 0);
      s_linie(x1 + i, y2 - i, x1 + i, y1 + i, farbe, 0);
    }
  } else {
    for (int x = x1; x <= x2; ++x)
      for (int y = y1; y <= y2; ++y) setpix(x, y, farbe);
  }
}
