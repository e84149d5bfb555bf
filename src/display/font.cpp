// Text with the 8 x 16 bitmap font.
#include "display/font.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "data/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "ui/fehler.h"

namespace {

// The 16 glyph bytes of `zeichen`, false when the font image does not hold them.
bool glyphe(unsigned char zeichen, uint8_t* g) {
  const T_BILD* f = font_z;
  const uint8_t* dat = bild_pl_zeig(f, 0);
  const int32_t b = f->b;
  if (dat == nullptr || b <= 0 || f->h < 0) return false;
  const int32_t groesse = f->sp_mode == 0 ? b * f->h * f->pl_anz : b * f->h;
  const int32_t start = int32_t(zeichen) / b * b * 16 + int32_t(zeichen) % b;
  if (start + 15 * b >= groesse) return false;
  for (int i = 0; i < 16; ++i) g[i] = dat[start + i * b];
  return true;
}

}  // namespace

int PrintChar(unsigned char zeichen, int x, int y, unsigned char vg, unsigned char hg) {
  if (font_z == nullptr) {
    s_fehl(1, "Fehler in Routine %s|1|Zeiger auf Textfontzeiger ist NULL !|1|Abbruch"_cp437,
           "PrintChar");
    return 1;
  }
  if (x >= b_breite * 8 || y >= b_hoehe || x < 0 || y < 0) return 1;
  uint8_t g[16];
  if (!glyphe(zeichen, g)) return 1;

  // Lines below the screen and the byte right of the last column are cut off.
  const int zeilen = y + 16 > b_hoehe ? b_hoehe - y : 16;
  const uint32_t off = uint32_t(y) * uint32_t(b_breite) + uint32_t(x / 8);
  const int s = x % 8;
  const bool rechts = s != 0 && x / 8 + 1 < b_breite;
  const bool transparent = hg == 0xFF;

  // Line i of the cell: byte z[i][0], and z[i][1] right of it when the cell spans two
  // columns. Read and written line by line, left byte first, as rectangles where the
  // lines do not run past the end of video memory.
  const size_t n = rechts ? 2 : 1;
  const size_t pitch = size_t(b_breite);
  const bool rechteck = off + uint32_t(zeilen - 1) * uint32_t(b_breite) + n <= 0x10000u;
  auto lesen = [&](uint8_t (*z)[2]) {
    if (rechteck) {
      pc_vram_read_rect(uint16_t(off), pitch, &z[0][0], 2, n, size_t(zeilen));
      return;
    }
    for (int i = 0; i < zeilen; ++i) {
      const uint16_t a = uint16_t(off + i * b_breite);
      z[i][0] = pc_vram_read(a);
      if (rechts) z[i][1] = pc_vram_read(uint16_t(a + 1));
    }
  };
  auto schreiben = [&](uint8_t (*z)[2]) {
    if (rechteck) {
      pc_vram_write_rect(uint16_t(off), pitch, &z[0][0], 2, n, size_t(zeilen));
      return;
    }
    for (int i = 0; i < zeilen; ++i) {
      const uint16_t a = uint16_t(off + i * b_breite);
      pc_vram_write(a, z[i][0]);
      if (rechts) pc_vram_write(uint16_t(a + 1), z[i][1]);
    }
  };

  for (int p = 0; p < 4; ++p) {
    const bool vg_bit = (vg >> p) & 1;
    const bool hg_bit = (hg >> p) & 1;
    uint8_t z[16][2];
    if (s == 0) {
      if (transparent) {
        vga_read_map(uint8_t(p));
        lesen(z);
      } else {
        for (int i = 0; i < zeilen; ++i) z[i][0] = hg_bit ? 0xFF : 0x00;
      }
      for (int i = 0; i < zeilen; ++i)
        z[i][0] = vg_bit ? uint8_t(z[i][0] | g[i]) : uint8_t(z[i][0] & ~g[i]);
    } else {
      const uint8_t m_li = uint8_t(0xFF >> s);
      const uint8_t m_re = uint8_t(0xFF << (8 - s));
      vga_read_map(uint8_t(p));
      lesen(z);
      for (int i = 0; i < zeilen; ++i) {
        uint8_t li = z[i][0];
        uint8_t re = rechts ? z[i][1] : 0;
        if (!transparent) {
          li = hg_bit ? uint8_t(li | m_li) : uint8_t(li & ~m_li);
          re = hg_bit ? uint8_t(re | m_re) : uint8_t(re & ~m_re);
        }
        const uint8_t gl = uint8_t(g[i] >> s);
        const uint8_t gr = uint8_t(g[i] << (8 - s));
        z[i][0] = vg_bit ? uint8_t(li | gl) : uint8_t(li & ~gl);
        z[i][1] = vg_bit ? uint8_t(re | gr) : uint8_t(re & ~gr);
      }
    }
    vga_map_mask(uint8_t(1 << p));
    schreiben(z);
  }
  return 0;
}

void GrafPrintf(int x, int y, unsigned char vg, unsigned char hg, const char* string, ...) {
  if (txt_anz == 0) return;
  char puffer[255];
  va_list ap;
  va_start(ap, string);
  std::vsnprintf(puffer, sizeof puffer, string ? string : "", ap);
  va_end(ap);
  for (int i = 0; puffer[i] != '\0'; ++i)
    PrintChar(static_cast<unsigned char>(puffer[i]), x + 8 * i, y, vg, hg);
}
