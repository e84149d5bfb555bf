// SPDX-License-Identifier: GPL-3.0-or-later
// Software interrupts of the stand-in PC and the reset of all devices.
#include "platform/pc_internal.h"

void pc_int86(int intno, PC_REGS* r) {
  if (!r) return;
  // The mouse and the keyboard are polled in every pass of a loop: asked first, and a
  // poll that finds nothing pending is served here from the poll record.
  using pcint::g_poll;
  if (intno == 0x33) {
    if (r->x.ax == 0x0003 && g_poll.mouse)
      pcint::mouse_position(r);
    else
      pcint::int33(r);
    return;
  }
  if (intno == 0x16) {
    if ((r->h.ah == 0x01 || r->h.ah == 0x11) && g_poll.keys == 0) {
      pcint::idle_poll();
      if (g_poll.keys == 0 && !g_poll.close)
        r->x.flags |= PC_FLAG_ZERO;
      else
        pcint::int16_status(r);
      return;
    }
    pcint::int16(r);
    return;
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
