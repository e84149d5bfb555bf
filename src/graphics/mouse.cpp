// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse driver routines over int 33h and the blocking input wait s_mt_ab.
#include "graphics/mouse.h"

#include "data/globals.h"
#include "data/records.h"
#include "platform/pc.h"

// Cross with an open centre, hot spot (8, 6). Screen mask, then cursor mask; each word
// little-endian.
#define MP_W(w) uint8_t((w) & 0xFF), uint8_t(((w) >> 8) & 0xFF)
#define MP_SCHIRM                                                                  \
  MP_W(0xFF7F), MP_W(0xFF7F), MP_W(0xFF7F), MP_W(0xFF7F), MP_W(0xFF7F), MP_W(0xFFFF), \
      MP_W(0x81C0), MP_W(0xFFFF), MP_W(0xFF7F), MP_W(0xFF7F), MP_W(0xFF7F),          \
      MP_W(0xFF7F), MP_W(0xFF7F), MP_W(0xFFFF), MP_W(0xFFFF), MP_W(0xFFFF)

uint8_t m_pointer1[64] = {
    MP_SCHIRM,
    MP_W(0x0080), MP_W(0x0080), MP_W(0x0080), MP_W(0x0080), MP_W(0x0080), MP_W(0x0000),
    MP_W(0x7E3F), MP_W(0x0000), MP_W(0x0080), MP_W(0x0080), MP_W(0x0080), MP_W(0x0080),
    MP_W(0x0080), MP_W(0x0000), MP_W(0x0000), MP_W(0x0000)};
uint8_t m_pointer2[64] = {
    MP_SCHIRM,
    MP_W(0), MP_W(0), MP_W(0), MP_W(0), MP_W(0), MP_W(0), MP_W(0), MP_W(0),
    MP_W(0), MP_W(0), MP_W(0), MP_W(0), MP_W(0), MP_W(0), MP_W(0), MP_W(0)};
#undef MP_SCHIRM
#undef MP_W

static_assert(sizeof(m_pointer1) == 64 && sizeof(m_pointer2) == 64);

namespace {

// Repeat state of a button held on an element, kept between calls of s_mt_ab.
int m_butt_bet = 0;     // 0 none, 1 pressed on an element, 2 and more repeating
int m_butt_tast = 0;    // the button state at that press
int m_butt_ereig = -1;  // index of that element

void maus_int(uint16_t ax) {
  reg.x.ax = ax;
  pc_int86(0x33, &reg);
}

constexpr char ZEICHEN_ENTER = 13, ZEICHEN_ESC = 27;

// The small letter whose key (German layout) has this scan code; 0 for none. Alt with a
// letter comes as that scan code with character 0.
char alt_buchstabe(int16_t scan) {
  static const uint8_t kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x2C, 0x15};
  for (int i = 0; i < 26; ++i)
    if (kScan[i] == scan) return char('a' + i);
  return 0;
}

char klein(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool im_rechteck(const T_EREIGDIA& e, int x_off, int y_off, int x, int y) {
  return x >= e.x1 + x_off && x <= e.x2 + x_off && y >= e.y1 + y_off && y <= e.y2 + y_off;
}

}  // namespace

int s_maus_test() {
  maus_int(0x0000);
  return reg.x.ax == 0xFFFF ? 1 : 0;
}

void s_m_ein() { maus_int(0x0001); }

void s_m_aus() { maus_int(0x0002); }

void s_maus_pos(int16_t* x, int16_t* y) {
  maus_int(0x0003);
  *x = int16_t(reg.x.cx);
  *y = int16_t(reg.x.dx);
}

int s_maus_press() {
  maus_int(0x0003);
  return int16_t(reg.x.bx);
}

void s_maus_move(int x, int y) {
  reg.x.cx = uint16_t(x);
  reg.x.dx = uint16_t(y);
  maus_int(0x0004);
}

int s_maus_key(int nr) {
  reg.x.bx = uint16_t(nr);
  maus_int(0x0005);
  return int16_t(reg.x.bx);
}

void s_maus_area(int x1, int y1, int x2, int y2) {
  reg.x.cx = uint16_t(x1);
  reg.x.dx = uint16_t(x2);
  maus_int(0x0007);
  reg.x.cx = uint16_t(y1);
  reg.x.dx = uint16_t(y2);
  maus_int(0x0008);
}

void s_maus_def(const uint8_t* bitfield, int x, int y) {
  reg.x.bx = uint16_t(x);
  reg.x.cx = uint16_t(y);
  reg.far_buf = const_cast<uint8_t*>(bitfield);
  maus_int(0x0009);
  reg.far_buf = nullptr;
}

void mouse_dis(int16_t* x, int16_t* y) {
  maus_int(0x000B);
  *x = int16_t(reg.x.cx);
  *y = int16_t(reg.x.dx);
}

int s_m_ab() {
  s_maus_pos(&m_xpos, &m_ypos);
  m_butt = int16_t(s_maus_press());
  return m_butt;
}

void s_m_stop() {
  while (s_m_ab() != 0) {
  }
}

void s_m_klick(int mode) {
  if (mode != -1) {
    s_maus_def(m_pointer2, 8, 6);
    s_m_ein();
  }
  while (s_m_ab() == 0) {
  }
  s_m_stop();
  if (mode != -1) s_m_aus();
}

void s_mt_einmal() {
  m_butt_bet = 0;
  m_butt_tast = 0;
  m_butt_ereig = -1;
}

int s_mt_ab(int anz, T_EREIGDIA* s, int x_off, int y_off) {
  return s_mt_ab_esc(anz, s, x_off, y_off, -1);
}

int s_mt_ab_esc(int anz, T_EREIGDIA* s, int x_off, int y_off, int esc) {
  return s_mt_ab_feld(anz, s, x_off, y_off, esc, false);
}

int s_mt_ab_feld(int anz, T_EREIGDIA* s, int x_off, int y_off, int esc, bool feld) {
  // 1. No button pressed: the repeat state ends.
  s_m_ab();
  if (m_butt == 0) {
    m_butt_bet = 0;
    m_butt_tast = 0;
    m_butt_ereig = -1;
  }
  // A remembered element that this table does not have cannot repeat.
  if (m_butt_bet != 0 && (m_butt_ereig < 0 || m_butt_ereig >= anz)) {
    m_butt_bet = 0;
    m_butt_ereig = -1;
  }

  // 2. A button that chose an element is still held: repeat it after the delay while the
  // pointer stays on it, until the buttons change.
  if (m_butt_bet != 0) {
    PC_TIME t;
    pc_gettime(&t);
    uint8_t hs = t.hundredths;
    int ticks = 0;
    for (;;) {
      pc_gettime(&t);
      if (t.hundredths != hs) {
        hs = t.hundredths;
        ++ticks;
      }
      s_m_ab();
      if (m_butt != m_butt_tast) break;
      if (((m_butt_bet == 1 && ticks >= 9) || (m_butt_bet >= 2 && ticks >= 1)) &&
          im_rechteck(s[m_butt_ereig], x_off, y_off, m_xpos, m_ypos)) {
        ++m_butt_bet;
        return m_butt_ereig;
      }
      if (pc_close_requested()) break;
    }
  }

  // 3. The state of this moment. A press belongs to the element it began on until it is
  // released: only a button going down chooses, at the place where it went down, so a
  // button held from before (the press that opened this box, or one whose element fires
  // once) picks up nothing it is dragged over.
  s_m_ab();
  int vorher = m_butt;

  // 4. Wait for a key or a click that chooses an element.
  for (;;) {
    reg.h.ah = 0x01;
    pc_int86(0x16, &reg);
    if ((reg.x.flags & PC_FLAG_ZERO) == 0) {
      reg.h.ah = 0x00;
      pc_int86(0x16, &reg);
      ascii = char(reg.h.al);
      scan = int16_t(reg.h.ah);
      // With the field: a character other than Enter and Esc is typed into it, Alt with
      // a letter stands for the letter's hot key.
      char c = ascii;
      if (feld) {
        if (c != 0 && c != ZEICHEN_ENTER && !(c == ZEICHEN_ESC && scan == SCAN_ESC))
          return MT_FELD_TASTE;
        if (c == 0) c = alt_buchstabe(scan);
      }
      for (int i = 0; i < anz; ++i) {
        const T_EREIGDIA& e = s[i];
        if (e.sperr != 1) continue;
        if ((e.art & 0x10) && c != 0 && (c == e.c_code[0] || c == e.c_code[1] ||
                                         (feld && c == klein(e.c_code[0]))))
          return i;
        if ((e.art & 0x20) && scan != 0 && scan == e.s_code) return i;
      }
      if (scan == SCAN_ESC && esc >= 0 && esc < anz) return esc;
      continue;  // a key that chooses nothing is dropped
    }
    s_m_ab();
    const bool gedrueckt = vorher == 0 && m_butt != 0;
    vorher = m_butt;
    if (gedrueckt) {
      for (int i = 0; i < anz; ++i) {
        const T_EREIGDIA& e = s[i];
        if (e.sperr != 1) continue;
        if (((e.art & 0x01) && m_butt == 1) || ((e.art & 0x02) && m_butt == 2)) {
          if (im_rechteck(e, x_off, y_off, m_xpos, m_ypos)) {
            m_butt_ereig = i;
            m_butt_bet = 1;
            m_butt_tast = m_butt;
            return i;
          }
        }
      }
    }
  }
}

void s_maus_anfang() {
  m_butt_bet = 0;
  m_butt_tast = 0;
  m_butt_ereig = -1;
}
