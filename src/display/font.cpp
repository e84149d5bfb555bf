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

  for (int p = 0; p < 4; ++p) {
    const bool vg_bit = (vg >> p) & 1;
    const bool hg_bit = (hg >> p) & 1;
    uint8_t li[16], re[16];
    if (s == 0) {
      if (transparent) {
        vga_read_map(uint8_t(p));
        for (int i = 0; i < zeilen; ++i) li[i] = pc_vram_read(uint16_t(off + i * b_breite));
      } else {
        for (int i = 0; i < zeilen; ++i) li[i] = hg_bit ? 0xFF : 0x00;
      }
      for (int i = 0; i < zeilen; ++i)
        li[i] = vg_bit ? uint8_t(li[i] | g[i]) : uint8_t(li[i] & ~g[i]);
    } else {
      const uint8_t m_li = uint8_t(0xFF >> s);
      const uint8_t m_re = uint8_t(0xFF << (8 - s));
      vga_read_map(uint8_t(p));
      for (int i = 0; i < zeilen; ++i) {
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
    vga_map_mask(uint8_t(1 << p));
    for (int i = 0; i < zeilen; ++i) {
      const uint16_t a = uint16_t(off + i * b_breite);
      pc_vram_write(a, li[i]);
      if (rechts) pc_vram_write(uint16_t(a + 1), re[i]);
    }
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
