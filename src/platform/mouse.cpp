// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse driver (int 33h functions 0000h-000Bh): position in screen pixels, buttons,
// show/hide counter, range, pointer shape with hot spot, press and release counts,
// motion counters. The pointer itself is drawn by the host over the presented picture.
#include <cstring>

#include "platform/pc_internal.h"

namespace {

// What a position poll reads, kept in the poll record (pc_int86 serves that poll).
bool& g_present = pcint::g_poll.mouse;
int16_t& g_x = pcint::g_poll.mouse_x;
int16_t& g_y = pcint::g_poll.mouse_y;
int16_t& g_buttons = pcint::g_poll.mouse_buttons;
uint32_t& g_polls = pcint::g_poll.mouse_polls;
// Zero means visible, below zero hidden. Hides nest: after two calls of 0002h from the visible
// state the count is -2, and two calls of 0001h are needed to show the pointer again.
int g_show = -1;
int g_hot_x = 0, g_hot_y = 0;
uint16_t g_screen[16], g_cursor[16];
int g_xmin = 0, g_xmax = 639, g_ymin = 0, g_ymax = 479;
// Indexed by button number 0 to 2. Functions 0005h and 0006h clear the count they read, while the
// position of the last event stays until driver_reset.
uint16_t g_press_count[3], g_release_count[3];
int g_press_x[3], g_press_y[3], g_release_x[3], g_release_y[3];
int32_t g_mick_x = 0, g_mick_y = 0;

// The driver's own pointer: an arrow, hot spot at its tip.
constexpr uint16_t kArrowScreen[16] = {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF,
                                       0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF, 0x10FF,
                                       0x30FF, 0xF87F, 0xF87F, 0xFC3F};
constexpr uint16_t kArrowCursor[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
                                       0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600,
                                       0x0600, 0x0300, 0x0300, 0x0000};

// Needs lo <= hi, which functions 0007h and 0008h ensure by swapping reversed bounds.
int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Shared by the power-on reset and function 0000h. It leaves g_buttons alone, so a button held
// during a program's reset still reads as held.
void driver_reset() {
  // The comma expression opens the full range first and then yields 320, the middle of the screen.
  g_x = (g_xmin = 0, g_xmax = 639, 320);
  g_y = (g_ymin = 0, g_ymax = 479, 240);
  g_show = -1;
  g_hot_x = g_hot_y = 0;
  std::memcpy(g_screen, kArrowScreen, sizeof g_screen);
  std::memcpy(g_cursor, kArrowCursor, sizeof g_cursor);
  std::memset(g_press_count, 0, sizeof g_press_count);
  std::memset(g_release_count, 0, sizeof g_release_count);
  for (int b = 0; b < 3; ++b) g_press_x[b] = g_press_y[b] = g_release_x[b] = g_release_y[b] = 0;
  g_mick_x = g_mick_y = 0;
}

}  // namespace

namespace pcint {

void reset_mouse() {
  g_present = true;
  g_buttons = 0;
  g_polls = 0;
  driver_reset();
}

bool pointer_shown() { return g_present && g_show >= 0; }

void int33(PC_REGS* r) {
  if (!g_present) return;  // the vector leads nowhere: registers come back unchanged
  switch (r->x.ax) {
    case 0x0003:
      mouse_position(r);
      break;
    case 0x0000:
      driver_reset();
      touch_picture();
      // AX = FFFFh reports an installed driver, BX the number of buttons.
      r->x.ax = 0xFFFF;
      r->x.bx = 2;
      break;
    case 0x0001:
      // The count never rises above 0, and only the step from -1 to 0 changes the picture.
      if (g_show < 0 && ++g_show == 0) touch_picture();
      break;
    case 0x0002:
      // Tests the count before lowering it: only a pointer that was visible needs a redraw.
      if (g_show-- == 0) touch_picture();
      break;
    case 0x0004:
      // The signed cast makes FFFFh count as -1, which clamps to the left edge instead of the
      // right one.
      g_x = clampi(int16_t(r->x.cx), g_xmin, g_xmax);
      g_y = clampi(int16_t(r->x.dx), g_ymin, g_ymax);
      touch_picture();
      break;
    case 0x0005:
    case 0x0006: {
      // Polled before the registers are filled, so input the pump brings in meanwhile is part of
      // the answer.
      idle_poll();
      unsigned b = r->x.bx;
      // Taken now because the next line overwrites AX with the button state.
      bool press = r->x.ax == 0x0005;
      r->x.ax = uint16_t(g_buttons);
      if (b < 3) {
        r->x.bx = press ? g_press_count[b] : g_release_count[b];
        r->x.cx = uint16_t(press ? g_press_x[b] : g_release_x[b]);
        r->x.dx = uint16_t(press ? g_press_y[b] : g_release_y[b]);
        (press ? g_press_count : g_release_count)[b] = 0;
      } else {
        r->x.bx = r->x.cx = r->x.dx = 0;
      }
      break;
    }
    case 0x0007:
    case 0x0008: {
      int lo = int16_t(r->x.cx), hi = int16_t(r->x.dx);
      if (lo > hi) { int t = lo; lo = hi; hi = t; }
      if (r->x.ax == 0x0007) {
        // Pulls the pointer into the new range at once: at x = 320, a range of 0 to 200 moves it
        // to 200.
        g_xmin = lo; g_xmax = hi; g_x = clampi(g_x, lo, hi);
      } else {
        g_ymin = lo; g_ymax = hi; g_y = clampi(g_y, lo, hi);
      }
      touch_picture();
      break;
    }
    case 0x0009: {
      // 64 bytes are read: 16 screen mask words, then 16 cursor mask words from byte 32 on.
      // Without a buffer the old shape and hot spot stay.
      const uint8_t* p = static_cast<const uint8_t*>(r->far_buf);
      if (!p) break;
      g_hot_x = int16_t(r->x.bx);
      g_hot_y = int16_t(r->x.cx);
      for (int i = 0; i < 16; ++i) {
        // Low byte first: FFh, 3Fh gives 3FFFh.
        g_screen[i] = uint16_t(p[2 * i] | p[2 * i + 1] << 8);
        g_cursor[i] = uint16_t(p[32 + 2 * i] | p[32 + 2 * i + 1] << 8);
      }
      touch_picture();
      break;
    }
    case 0x000B:
      idle_poll();
      // Only the low 16 bits are returned; clearing afterwards makes each call report the motion
      // since the last.
      r->x.cx = uint16_t(int16_t(g_mick_x));
      r->x.dx = uint16_t(int16_t(g_mick_y));
      g_mick_x = g_mick_y = 0;
      break;
    default: break;
  }
}

}  // namespace pcint

void pc_host_mouse_move(int x, int y) {
  // Clamped before the motion is counted, so pushing against the edge of the range adds no
  // mickeys.
  int nx = clampi(x, g_xmin, g_xmax), ny = clampi(y, g_ymin, g_ymax);
  // Motion counters in mickeys: 8 per 8 pixels across, 16 per 8 pixels down.
  g_mick_x += nx - g_x;
  // Moving down 5 pixels adds 10.
  g_mick_y += 2 * (ny - g_y);
  if (nx != g_x || ny != g_y) {
    pcint::note_input();
    g_x = nx;
    g_y = ny;
    if (g_show >= 0) pcint::touch_picture();
  }
}

void pc_host_mouse_button(int button, bool down) {
  if (button < 0 || button > 2) return;
  int bit = 1 << button;
  // Counts and positions change only on a real transition, so a repeated down or up for the same
  // button has no effect.
  bool was = g_buttons & bit;
  if (down != was) pcint::note_input();
  if (down && !was) {
    g_buttons |= bit;
    ++g_press_count[button];
    g_press_x[button] = g_x;
    g_press_y[button] = g_y;
  } else if (!down && was) {
    g_buttons &= ~bit;
    ++g_release_count[button];
    g_release_x[button] = g_x;
    g_release_y[button] = g_y;
  }
}

// Changes only the flag; reset_mouse sets it to true again, so a call made before a reset is lost.
void pc_host_set_mouse_present(bool present) { g_present = present; }

void pc_host_mouse_state(PC_MOUSE_STATE* s) {
  s->x = g_x;
  s->y = g_y;
  s->buttons = g_buttons;
  s->show_count = g_show;
  s->hot_x = g_hot_x;
  s->hot_y = g_hot_y;
  std::memcpy(s->screen_mask, g_screen, sizeof g_screen);
  std::memcpy(s->cursor_mask, g_cursor, sizeof g_cursor);
  s->x_min = g_xmin;
  s->x_max = g_xmax;
  s->y_min = g_ymin;
  s->y_max = g_ymax;
  s->polls = g_polls;
}
