// SPDX-License-Identifier: GPL-3.0-or-later
// Software interrupts of the stand-in PC and the reset of all devices.
#include "platform/pc_internal.h"

namespace {

// The polls below that do more than count themselves (idle_poll_rest: the wait of the
// PC_IDLE_POLLS-th poll, or the host's pump), then their answer.
[[gnu::noinline]] void mouse_position_rest(PC_REGS* r) {
  pcint::idle_poll_rest();
  pcint::mouse_answer(r);
}

[[gnu::noinline]] void key_status_rest(PC_REGS* r) {
  pcint::idle_poll_rest();
  pcint::int16_status(r);
}

}  // namespace

void pc_int86(int intno, PC_REGS* r) {
  if (!r) return;
  // The mouse and the keyboard are polled in every pass of a loop: asked first, and a
  // poll that finds nothing pending is served here from the poll record (idle_poll, with
  // its rare part last, where the call needs no frame of this function).
  using pcint::g_poll;
  if (intno == 0x33) {
    if (r->x.ax == 0x0003 && g_poll.mouse) {
      g_poll.polled = true;
      if (++g_poll.idle >= g_poll.poll_limit) return mouse_position_rest(r);
      return pcint::mouse_answer(r);
    }
    return pcint::int33(r);
  }
  if (intno == 0x16) {
    if ((r->h.ah == 0x01 || r->h.ah == 0x11) && g_poll.keys == 0) {
      g_poll.polled = true;
      if (++g_poll.idle >= g_poll.poll_limit) return key_status_rest(r);
      if (g_poll.close) return pcint::int16_status(r);
      r->x.flags |= PC_FLAG_ZERO;
      return;
    }
    return pcint::int16(r);
  }
  switch (intno) {
    case 0x10: pcint::int10(r); break;
    case 0x17: pcint::int17(r); break;
    case 0x21:
      if (r->h.ah == 0x35) pcint::int21_vector(r);
      break;
    case 0x67: pcint::int67(r); break;
    default: break;
  }
}

void pc_host_reset() {
  pcint::reset_clock();
  pcint::reset_vga();
  uint8_t* tb = pcint::text_buffer();
  for (int i = 0; i < 80 * 25; ++i) { tb[2 * i] = ' '; tb[2 * i + 1] = 0x07; }
  pcint::reset_console();
  pcint::clear_console_output();
  pcint::reset_keyboard();
  pcint::reset_mouse();
  pcint::reset_printer();
  pcint::reset_ems();
  pcint::reset_memory();
  pcint::reset_files();
  pcint::reset_sound();
}
