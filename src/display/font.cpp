// SPDX-License-Identifier: GPL-3.0-or-later
// Text with the 8 x 16 bitmap font.
#include "display/font.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "base/fehler.h"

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

// Characters z[0..n) from pixel (x, y), 8 pixels apart, as PrintChar draws them one after
// the other, when a video memory write stores its byte and the picture is shown: per
// plane the cells' bytes read once, the characters applied to them in order (a character
// at an unaligned column shares a byte with the next), and written back once; the
// latches are then set as the last character leaves them. False (nothing done) when the
// characters have to go one by one: no font, another write mode, drawing off, lines that
// would run past the end of video memory.
bool zeile_zusammen(const unsigned char* z, int n, int x, int y, unsigned char vg,
                    unsigned char hg) {
  constexpr int kSp = 258;  // columns of the work area: 255 characters and their right byte
  if (font_z == nullptr || n <= 0 || n > 255 || !pc_vram_shown()) return false;
  if (y >= b_hoehe || y < 0 || b_breite <= 0 || x >= b_breite * 8) return true;
  // The characters that are drawn: on the screen and with a glyph.
  uint8_t g[255][16];
  bool da[255];
  int erstes = -1, letztes = -1;
  for (int i = 0; i < n; ++i) {
    const int xi = x + 8 * i;
    da[i] = xi >= 0 && xi < b_breite * 8 && glyphe(z[i], g[i]);
    if (!da[i]) continue;
    if (erstes < 0) erstes = i;
    letztes = i;
  }
  if (erstes < 0) return true;
  const int zeilen = y + 16 > b_hoehe ? b_hoehe - y : 16;
  const int s = ((x % 8) + 8) % 8;
  const int sp0 = (x + 8 * erstes) / 8;  // first column touched
  const int sp_letzt = (x + 8 * letztes) / 8;
  const bool rechts_letzt = s != 0 && sp_letzt + 1 < b_breite;
  const int breite = sp_letzt - sp0 + 1 + (rechts_letzt ? 1 : 0);
  const uint32_t off = uint32_t(y) * uint32_t(b_breite) + uint32_t(sp0);
  if (breite > kSp || off + uint32_t(zeilen - 1) * uint32_t(b_breite) + uint32_t(breite) > 0x10000u)
    return false;
  if (!vga_direkt()) return false;

  const bool transparent = hg == 0xFF;
  const bool lesen = s != 0 || transparent;  // the cells' old bytes matter
  static uint8_t feld[16][kSp];
  // The last byte the last character reads (its right byte when it has one) and, in
  // plane 3, its value before that character.
  const int l_sp = sp_letzt - sp0 + (rechts_letzt ? 1 : 0);
  uint8_t vorher = 0;
  const uint8_t m_li = uint8_t(0xFF >> s);  // the left byte's pixels of a cell
  const uint8_t m_re = uint8_t(~m_li);      // the right byte's (s != 0)
  for (int p = 0; p < 4; ++p) {
    // Bit masks instead of branches: vgm / hgm all ones where the colour has plane p.
    const uint8_t vgm = (vg >> p) & 1 ? 0xFF : 0x00;
    const uint8_t hgm = (hg >> p) & 1 ? 0xFF : 0x00;
    if (lesen) {
      vga_read_map(uint8_t(p));
      pc_vram_read_rect(uint16_t(off), size_t(b_breite), &feld[0][0], kSp, size_t(breite),
                        size_t(zeilen));
    }
    for (int i = erstes; i <= letztes; ++i) {
      if (!da[i]) continue;
      const int sp = (x + 8 * i) / 8 - sp0;
      const bool rechts = s != 0 && sp0 + sp + 1 < b_breite;
      if (p == 3 && i == letztes) vorher = feld[zeilen - 1][l_sp];
      const uint8_t* gi = g[i];
      // All 16 lines of the work area (the ones below the screen are not written back).
      if (s == 0) {
        const uint8_t alt = transparent ? 0xFF : 0x00;  // old bits kept under the 0 bits
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) {
          const uint8_t u = uint8_t((feld[k][sp] & alt) | (hgm & ~alt));
          feld[k][sp] = uint8_t((u & ~gi[k]) | (vgm & gi[k]));
        }
        continue;
      }
      // The background first (unless transparent), then the glyph's bits.
      const uint8_t hl = transparent ? 0x00 : m_li;
      const uint8_t hr = transparent ? 0x00 : m_re;
#pragma GCC unroll 16
      for (int k = 0; k < 16; ++k) {
        const uint8_t gl = uint8_t(gi[k] >> s);
        const uint8_t li = uint8_t((feld[k][sp] & ~hl) | (hgm & hl));
        feld[k][sp] = uint8_t((li & ~gl) | (vgm & gl));
      }
      if (rechts) {
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) {
          const uint8_t gr = uint8_t(gi[k] << (8 - s));
          const uint8_t re = uint8_t((feld[k][sp + 1] & ~hr) | (hgm & hr));
          feld[k][sp + 1] = uint8_t((re & ~gr) | (vgm & gr));
        }
      }
    }
    vga_map_mask(uint8_t(1 << p));
    if (lesen) {
      pc_vram_write_rect(uint16_t(off), size_t(b_breite), &feld[0][0], kSp, size_t(breite),
                         size_t(zeilen));
    } else {
      // Whole byte columns: only those of characters drawn are written.
      for (int i = erstes; i <= letztes; ++i) {
        if (!da[i]) continue;
        const int sp = (x + 8 * i) / 8 - sp0;
        pc_vram_write_rect(uint16_t(off + uint32_t(sp)), size_t(b_breite), &feld[0][sp], kSp, 1,
                           size_t(zeilen));
      }
    }
  }
  if (lesen) {
    // The latches as the last character's last read leaves them.
    const uint16_t l_adr = uint16_t(off + uint32_t(zeilen - 1) * uint32_t(b_breite) + uint32_t(l_sp));
    pc_vram_write(l_adr, vorher);
    pc_vram_read(l_adr);
    pc_vram_write(l_adr, feld[zeilen - 1][l_sp]);
  }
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
  const int n = int(std::strlen(puffer));
  if (!zeile_zusammen(reinterpret_cast<const unsigned char*>(puffer), n, x, y, vg, hg))
    for (int i = 0; i < n; ++i)
      PrintChar(static_cast<unsigned char>(puffer[i]), x + 8 * i, y, vg, hg);
}
