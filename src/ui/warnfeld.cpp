// SPDX-License-Identifier: GPL-3.0-or-later
// The message box s_warnfeld and centred text output.
#include "ui/warnfeld.h"

#include <cstring>

#include "data/globals.h"
#include "data/records.h"
#include "display/autbild.h"
#include "display/font.h"
#include "display/hret.h"
#include "graphics/mouse.h"
#include "graphics/vga.h"
#include "base/fehler.h"

WF_DATEN wf_daten = {{
    {0, 0, 0, 415, 137},      // whole box
    {1, 4, 4, 411, 21},       // title bar
    {2, 5, 26, 411, 111},     // text area
    {3, 172, 117, 241, 132},  // one button
    {4, 88, 117, 157, 132},   // two buttons
    {4, 255, 117, 324, 132},
    {6, 52, 117, 121, 132},   // three buttons
    {6, 172, 117, 240, 132},
    {6, 290, 117, 359, 132},
}};

namespace {

constexpr int WF_STR_LEN = 300;
constexpr int WF_POS_MAX = 20;
constexpr int WF_TEIL_LEN = 30;

// Draws a text as it is: '%' is a character, never a format directive.
void text_aus(int x, int y, unsigned char vg, unsigned char hg, const char* t) {
  GrafPrintf(x, y, vg, hg, "%s", t);
}

// Splits a label at the first '(' and the first ')' after it into the part before, the
// part inside and the part after; the parentheses are dropped, except those of the
// last part.
void taste_teilen(const char* label, char teil[3][WF_TEIL_LEN]) {
  int zust = 0, n = 0;
  teil[0][0] = teil[1][0] = teil[2][0] = 0;
  for (const char* p = label; *p; ++p) {
    if (zust == 0 && *p == '(') {
      teil[0][n] = 0;
      zust = 1;
      n = 0;
      continue;
    }
    if (zust == 1 && *p == ')') {
      teil[1][n] = 0;
      zust = 2;
      n = 0;
      continue;
    }
    if (n < WF_TEIL_LEN - 1) teil[zust][n++] = *p;
  }
  teil[zust][n] = 0;
}

int ziffer(const char* s) {
  const int c = (unsigned char)s[0];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

void str_aus_zentr(int x1, int y1, int x2, int y2, unsigned char vg, unsigned char hg,
                   const char* str) {
  const int len = int(std::strlen(str));
  int xa = x1 + (x2 - x1 - 8 * len) / 2;
  int ya = y1 + (y2 - y1 - 16) / 2;
  if (xa < 0 || ya < 0) xa = ya = 0;
  text_aus(xa, ya, vg, hg, str);
}

int s_warnfeld(const char* ustr) { return s_warnfeld_esc(ustr, 0); }

int s_warnfeld_esc(const char* ustr, int esc_knopf) {
  // 1. Copy, cut at the separators and note where each field starts.
  char str[WF_STR_LEN];
  int pos[WF_POS_MAX];
  int pos_anz = 0;
  const size_t ulen = strnlen(ustr, WF_STR_LEN - 1);
  std::memcpy(str, ustr, ulen);
  str[ulen] = 0;
  for (int i = 0; str[i]; ++i) {
    if (str[i] == '|') {
      str[i] = 0;
      if (pos_anz < WF_POS_MAX) pos[pos_anz++] = i + 1;
    }
  }
  // Fields the string does not have read as empty text.
  auto feld = [&](int k) -> const char* { return k >= 0 && k < pos_anz ? str + pos[k] : ""; };

  // 2. Line count, lines, button count, labels.
  int n = ziffer(feld(0));
  if (n > WF_POS_MAX - 3) n = WF_POS_MAX - 3;
  int k = ziffer(feld(n + 1));
  if (k < 1) k = 1;
  if (k > 3) k = 3;
  const char* titel = str;

  // 3. Place the box in the middle of the screen.
  const WF_DATEN& w = wf_daten;
  const int wb = w.dat[0].x2 / 8;
  int bx = (b_breite - wb) / 2;
  int by = (b_hoehe - w.dat[0].y2) / 2;
  if (bx < 0) bx = 0;
  if (by < 0) by = 0;
  const int X = 8 * bx, Y = by;

  // 4./5. Save the background, draw the body and the button row.
  const int handle = s_h_ret(-1, X, Y, X + w.dat[0].x2, Y + w.dat[0].y2);
  // Short of memory the box's images may not load: their failure is logged only (the box
  // may be a report's own output) and a plain body stands in, so the box still shows.
  const int leise_vorher = s_fehl_leise;
  if (s_fehl_leise < 1) s_fehl_leise = 1;
  if (aut_bild_anz(0, 10, bx, by, 0) != 0 || aut_bild_anz(0, 10 + k, bx, by, 0) != 0) {
    s_rechteck(X, Y, X + w.dat[0].x2, Y + w.dat[0].y2, 1, 0);
    s_rechteck(X, Y, X + w.dat[0].x2, Y + w.dat[0].y2, 7, 2);
    for (int j = 0; j < k; ++j) {
      const RCS_DATEN& b = w.dat[(k == 1 ? 3 : (k == 2 ? 4 : 6)) + j];
      s_rechteck(X + b.x1, Y + b.y1, X + b.x2, Y + b.y2, 7, 1);
    }
  }
  s_fehl_leise = leise_vorher;

  // 6. Title.
  if (titel[0] != 0)
    str_aus_zentr(X + w.dat[1].x1, Y + w.dat[1].y1, X + w.dat[1].x2, Y + w.dat[1].y2, 7,
                  255, titel);

  // 7. The lines as a left-aligned block, centred as a whole in the text area.
  int L = 0;
  for (int i = 0; i < n; ++i) {
    const int l = int(std::strlen(feld(1 + i)));
    if (l > L) L = l;
  }
  const int tx = X + w.dat[2].x1 + ((w.dat[2].x2 - w.dat[2].x1) - 8 * L) / 2;
  const int ty = Y + w.dat[2].y1 + ((w.dat[2].y2 - w.dat[2].y1 + 1) - 16 * n) / 2;
  for (int i = 0; i < n; ++i) text_aus(tx, ty + 16 * i, 7, 255, feld(1 + i));

  // 8./9. Buttons: label parts and their element records.
  // Three buttons, and behind them up to three key-only elements: the first letter of a
  // label without a hot key (the answer the label reads as, "j" for "Ja").
  T_EREIGDIA ereigsa[6];
  int ziel[6] = {0, 1, 2, 0, 0, 0};
  std::memset(ereigsa, 0, sizeof ereigsa);
  char erst[3] = {0, 0, 0};
  const int b0 = k == 1 ? 3 : (k == 2 ? 4 : 6);
  for (int j = 0; j < k; ++j) {
    const RCS_DATEN& b = w.dat[b0 + j];
    char teil[3][WF_TEIL_LEN];
    taste_teilen(feld(n + 2 + j), teil);
    const int l0 = int(std::strlen(teil[0])), l1 = int(std::strlen(teil[1]));
    const int len = l0 + l1 + int(std::strlen(teil[2]));
    const int x = X + b.x1 + ((b.x2 - b.x1) - 8 * len) / 2;
    const int y = Y + b.y1 + ((b.y2 - b.y1 + 1) - 16) / 2;
    if (teil[0][0]) text_aus(x, y, 7, 255, teil[0]);
    if (teil[1][0]) text_aus(x + 8 * l0, y, 3, 255, teil[1]);
    if (teil[2][0]) text_aus(x + 8 * (l0 + l1), y, 7, 255, teil[2]);

    T_EREIGDIA& e = ereigsa[j];
    e.sperr = 1;
    e.art = 0x11;
    e.x1 = int16_t(X + b.x1);
    e.y1 = int16_t(Y + b.y1);
    e.x2 = int16_t(X + b.x2);
    e.y2 = int16_t(Y + b.y2);
    const char h = teil[1][0];
    if (h != 0) {
      e.c_code[0] = h;
      if (h >= 'a' && h <= 'z')
        e.c_code[1] = char(h - 'a' + 'A');
      else if (h >= 'A' && h <= 'Z')
        e.c_code[1] = char(h - 'A' + 'a');
      else
        e.c_code[1] = 0;
    } else {
      e.c_code[0] = 13;
      e.c_code[1] = 0;
      const char* l = feld(n + 2 + j);
      if ((l[0] >= 'a' && l[0] <= 'z') || (l[0] >= 'A' && l[0] <= 'Z')) erst[j] = l[0];
    }
    e.c_code[2] = 0;
    e.s_code = 0;
  }
  int anz = k;
  for (int j = 0; j < k; ++j) {
    if (erst[j] == 0) continue;
    const char g = erst[j] >= 'a' ? char(erst[j] - 'a' + 'A') : erst[j];
    const char kl = char(g - 'A' + 'a');
    bool belegt = false;
    for (int i = 0; i < anz; ++i)
      if (ereigsa[i].c_code[0] == g || ereigsa[i].c_code[0] == kl || ereigsa[i].c_code[1] == g ||
          ereigsa[i].c_code[1] == kl)
        belegt = true;
    if (belegt) continue;
    T_EREIGDIA& e = ereigsa[anz];
    e.sperr = 1;
    e.art = 0x10;
    e.c_code[0] = kl;
    e.c_code[1] = g;
    ziel[anz++] = j;
  }

  // 10. Wait for a button. Esc chooses the caller's button, else the last one; the press
  // that chose it does not repeat into whatever comes next.
  const int esc = esc_knopf >= 1 && esc_knopf <= k ? esc_knopf - 1 : k - 1;
  s_m_ein();
  const int r = s_mt_ab_esc(anz, ereigsa, 0, 0, esc);
  s_mt_einmal();
  s_m_aus();

  // 11. Put the screen back.
  if (handle != -1) s_h_ret(handle, 0, 0, 0, 0);
  return ziel[r] + 1;
}
