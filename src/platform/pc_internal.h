// SPDX-License-Identifier: GPL-3.0-or-later
// Shared state between the device files of the stand-in PC. Not for the system's code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/pc_host.h"
#include "platform/pc_probe.h"

namespace pcint {

// What a poll of a polling loop reads and changes when nothing is pending (the key
// status, the mouse's position and buttons, the clock's idle-poll rule), in one record:
// pc_int86 serves such a poll from here without calling into the devices. Each field
// belongs to the device file named beside it, which keeps it.
struct PollState {
  int keys = 0;                 // keys in the BIOS buffer (keyboard.cpp)
  bool close = false;           // a close request is pending (clock.cpp)
  bool polled = false;          // an idle poll since the last clock read (clock.cpp)
  int idle = 0;                 // idle polls since the last clock read (clock.cpp)
  // Idle polls after which a poll does more than count itself: PC_IDLE_POLLS, or 0 while
  // a host pump is set that polls call too (clock.cpp).
  int poll_limit = PC_IDLE_POLLS;
  bool mouse = true;            // a mouse driver is installed (mouse.cpp)
  // Buttons, position (mouse.cpp): in the order of BX, CX, DX, which a poll fills from
  // them.
  int16_t mouse_buttons = 0, mouse_x = 320, mouse_y = 240;
  uint32_t mouse_polls = 0;     // position polls served (mouse.cpp)
};
extern PollState g_poll;

// clock.cpp
int64_t now();                    // machine time in clocks
void idle_poll_rest();            // the part of an idle poll beyond counting it: the
                                  // PC_IDLE_POLLS-th poll's wait, or the host's pump
// A keyboard/mouse poll with nothing pending.
inline void idle_poll() {
  g_poll.polled = true;
  if (++g_poll.idle >= g_poll.poll_limit) idle_poll_rest();
}
void clock_read_seen();           // a clock read happened (resets the idle count)
void note_poll();                 // an idle keyboard/mouse poll or a 3DAh read
void note_input();                // input arrived (key, mouse)
void starve_check();              // the program waits for input: ends an endless wait
void wait_until(int64_t deadline);  // let time pass (virtual) or sleep (real) until deadline
void pump_nowait();               // let the host handle pending events
bool check_close();               // true when a close request is pending (calls handler once)
void reset_clock();
PcExitFn exit_hook();              // the hook pc_exit calls (nullptr: none)

// vga.cpp
void reset_vga();
uint8_t read_status1();
void int10(PC_REGS* r);
void touch_picture();
bool retrace_active(int64_t t);
int64_t next_retrace_edge(int64_t t);
void dac_block_written();
void gfx_teletype(uint8_t c);

// keyboard.cpp
void reset_keyboard();
void int16(PC_REGS* r);
void int16_status(PC_REGS* r);  // AH=01h/11h after the poll: the key waiting, or ZF
bool key_waiting();
uint16_t key_take();  // waits

// mouse.cpp
void reset_mouse();
void int33(PC_REGS* r);
bool pointer_shown();
// int 33h AX=0003h with the driver installed: position and buttons, the poll of every
// pass.
inline void mouse_answer(PC_REGS* r) {  // the poll counted, the registers filled
  ++g_poll.mouse_polls;
  r->x.bx = uint16_t(g_poll.mouse_buttons);
  r->x.cx = uint16_t(g_poll.mouse_x);
  r->x.dx = uint16_t(g_poll.mouse_y);
}
inline void mouse_position(PC_REGS* r) {
  idle_poll();
  mouse_answer(r);
}

// printer.cpp
void reset_printer();
void int17(PC_REGS* r);
extern int g_print_jobs;            // ports with a job collected and not yet ended
void printer_end_idle_jobs(int64_t t);
// Ends the jobs that have waited long enough at machine time t (see printer.cpp).
inline void printer_idle(int64_t t) {
  if (g_print_jobs != 0) printer_end_idle_jobs(t);
}

// ems.cpp
void reset_ems();
void int67(PC_REGS* r);
void int21_vector(PC_REGS* r);

// memory.cpp
void reset_memory();

// console.cpp
void reset_console();
void clear_console_output();  // the copy of pc_host_console_output
void text_put(uint8_t c);
uint8_t* text_buffer();  // 80 x 25 x (char, attr)
int text_cursor();       // row * 80 + column

// sound.cpp
void reset_sound();

// resample.cpp: interleaved 16-bit frames of `channels` channels from rate `from` to rate
// `to`, band-limited (windowed sinc); `from == to` returns the input.
std::vector<int16_t> resample(const std::vector<int16_t>& in, int channels, int from, int to);

// dos.cpp
bool resolve(const char* dos_path, std::string* host, bool* exists);
void reset_files();  // drops the file cache, cache not trusted, counters at 0
struct FileCacheStats { uint64_t hits = 0, misses = 0; };
// Appends to a file by putting a new file in its place that holds its old text (copied
// by the kernel, never read into this process) and `bytes`, all relative to handles of
// the game directory without following links: whatever another program put under the
// name (a link, a file with a second hard link outside) is replaced, never written
// through. A file of `aside_at` bytes or more first goes aside under the DOS name
// `aside` (in the same directory, replacing an older one), and the new file holds
// `bytes` alone. False when refused or not written (the old file then stays).
bool append_by_replacing(const char* dos_path, const std::string& bytes, const char* aside,
                         uint64_t aside_at);
// Puts a file of `bytes` in the place of a file of the game directory: a hidden new file
// (".NAME.XXXXXX", made exclusively beneath the directory's handle, no link followed),
// written, synced and renamed over the name (a link or hard link under the name is
// replaced, never written through). False when refused or not written.
bool replace_beneath(const char* dos_path, const std::string& bytes);
// The whole of the regular file a DOS path names, of at most `max` bytes, read from the
// game directory's handle (as pc_fopen resolves). False with errno ENOENT when it is
// missing, EXDEV when the path is refused, EINVAL when it is no regular file, EFBIG when
// it is larger.
bool read_beneath(const char* dos_path, std::string* data, size_t max);
// Makes the file a DOS path names, which must not exist yet, holding `bytes` (made
// exclusively beneath the directory's handle, no link followed). False when it exists or
// cannot be made.
bool create_beneath(const char* dos_path, const std::string& bytes);

// gamedir.cpp
// A new O_PATH descriptor of the directory this process holds the lock of, when it took
// the lock under the path `dir`; -1 otherwise.
int locked_dir_handle(const std::string& dir);

}  // namespace pcint
