// SPDX-License-Identifier: GPL-3.0-or-later
// Text input field s_tast_ein.
#include "ui/tastein.h"

#include <cstring>

#include "data/globals.h"
#include "display/font.h"
#include "graphics/vga.h"
#include "platform/pc.h"

namespace {

constexpr unsigned char CURSOR_ZEICHEN = 1;
constexpr unsigned char ZEICHEN_ESC = 27;

void zelle_zurueck(const TE_ZELLE& z, int x, int y) {
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 8; ++i) setpix(x + i, y + j, z.pix[j][i]);
}

bool zeichen_erlaubt(int mode, unsigned char c) {
  switch (mode) {
    case 0:
      return !(c >= '0' && c <= '9');
    case 1:
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
    case 2:
      return c != 0 && c != 8 && c != 13;
    default:
      return false;
  }
}

}  // namespace

int s_tast_ein(char* str, unsigned int len, int mode, int x, int y, unsigned char v,
               unsigned char h) {
  // The text may be longer than the field when the caller hands in such a text: it is cut.
  unsigned int p = unsigned(std::strlen(str));
  if (p > len) {
    p = len;
    str[p] = 0;
  }
  // The cell right of the field lies outside it: the cursor of a full text stands there,
  // and what it covered is put back instead of painting the field's colour over it.
  TE_ZELLE daneben;
  s_tast_zelle_merken(&daneben, x + 8 * int(len), y);
  bool zeichnen = true;
  for (;;) {
    if (zeichnen) {
      s_tast_feld(str, len, x, y, v, h, daneben);
      zeichnen = false;
    }
    PC_REGS r{};
    r.h.ah = 0x01;
    pc_int86(0x16, &r);
    if (r.x.flags & PC_FLAG_ZERO) {
      if (pc_close_requested()) break;
      continue;
    }
    r.h.ah = 0x00;
    pc_int86(0x16, &r);
    ascii = char(r.h.al);
    scan = int16_t(r.h.ah);
    unsigned char c = r.h.al;
    // A close request whose handler came back ends the input as Enter would.
    if (pc_close_requested()) break;
    // Esc ends the input as Enter does; the caller sees it in the key state.
    if (c == 13 || (c == ZEICHEN_ESC && scan == 0x01)) break;
    if (s_tast_zeichen(str, len, mode, c)) {
      p = unsigned(std::strlen(str));
      zeichnen = true;
    }
  }
  if (p < len)
    PrintChar(CURSOR_ZEICHEN, x + 8 * int(p), y, h, 255);
  else
    zelle_zurueck(daneben, x + 8 * int(len), y);
  return 0;
}

void s_tast_zelle_merken(TE_ZELLE* z, int x, int y) {
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 8; ++i) z->pix[j][i] = getpix(x + i, y + j);
}

void s_tast_feld(const char* str, unsigned int len, int x, int y, unsigned char v,
                 unsigned char h, const TE_ZELLE& daneben) {
  const unsigned int p = unsigned(strnlen(str, len));
  zelle_zurueck(daneben, x + 8 * int(len), y);
  GrafPrintf(x, y, v, h, "%.*s", int(p), str);
  for (unsigned int i = p; i < len; ++i) PrintChar(' ', x + 8 * int(i), y, v, h);
  PrintChar(CURSOR_ZEICHEN, x + 8 * int(p), y, v, 255);
}

int s_tast_zeichen(char* str, unsigned int len, int mode, unsigned char c) {
  unsigned int p = unsigned(strnlen(str, len));
  if (c == 8) {
    if (p == 0) return 0;
    str[p - 1] = 0;
    return 1;
  }
  if (c == 0 || c == 13) return 0;
  if (mode == 1 && c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
  if (!zeichen_erlaubt(mode, c) || p >= len) return 0;
  str[p++] = char(c);
  str[p] = 0;
  return 1;
}
