// SPDX-License-Identifier: GPL-3.0-or-later
// The text console: the 80 x 25 text screen of mode 03h with its cursor, the program's
// standard output (also copied to the host's standard output when asked), and the
// blocking key read.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "platform/pc_internal.h"

namespace {

uint8_t g_text[80 * 25 * 2];
int g_row = 0, g_col = 0;
bool g_echo = false;
std::string g_output;
int g_pending_scan = -1;  // pc_getch: scan code of a function key for the next call
PcNotifyFn g_notify = nullptr;

void scroll() {
  std::memmove(g_text, g_text + 160, 160 * 24);
  for (int i = 0; i < 80; ++i) { g_text[160 * 24 + 2 * i] = ' '; g_text[160 * 24 + 2 * i + 1] = 0x07; }
  g_row = 24;
}

void echo(const char* s, size_t n) {
  if (!g_echo) return;
  std::string u;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = (unsigned char)s[i];
    if (c == '\r') continue;
    char one[2] = {char(c), 0};
    u += c < 0x80 ? std::string(1, char(c)) : cp437::to_utf8(one);
  }
  std::fwrite(u.data(), 1, u.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

namespace pcint {

void reset_console() {
  g_row = g_col = 0;
  g_pending_scan = -1;
}

uint8_t* text_buffer() { return g_text; }
int text_cursor() { return g_row * 80 + g_col; }

void text_put(uint8_t c) {
  if (pc_host_video_mode() == 0x12) {
    gfx_teletype(c);
    return;
  }
  switch (c) {
    case '\r': g_col = 0; break;
    case '\n':
      g_col = 0;  // the console turns a line feed into a new line
      if (++g_row >= 25) scroll();
      break;
    case '\b': if (g_col > 0) --g_col; break;
    case 7: break;
    case '\t':
      do text_put(' '); while (g_col % 8);
      break;
    default:
      g_text[2 * (g_row * 80 + g_col)] = c;
      g_text[2 * (g_row * 80 + g_col) + 1] = 0x07;
      if (++g_col >= 80) {
        g_col = 0;
        if (++g_row >= 25) scroll();
      }
  }
  touch_picture();
}

}  // namespace pcint

void pc_puts_raw(const char* s) {
  size_t n = std::strlen(s);
  for (size_t i = 0; i < n; ++i) pcint::text_put((uint8_t)s[i]);
  g_output.append(s, n);
  if (g_output.size() > (1u << 20)) g_output.erase(0, g_output.size() - (1u << 19));  // keep the recent part
  echo(s, n);
}

int pc_printf(const char* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return n;
  pc_puts_raw(buf);
  return n;
}

int pc_getch() {
  if (g_pending_scan >= 0) {
    int s = g_pending_scan;
    g_pending_scan = -1;
    return s;
  }
  uint16_t k = pcint::key_take();
  uint8_t ch = uint8_t(k & 0xFF);
  if (ch == 0 || ch == 0xE0) {
    g_pending_scan = k >> 8;
    return 0;
  }
  return ch;
}

void pc_host_set_echo_stdout(bool e) { g_echo = e; }
const std::string& pc_host_console_output() { return g_output; }

uint16_t pc_host_text_cell(int col, int row) {
  if (col < 0 || col >= 80 || row < 0 || row >= 25) return 0;
  int i = 2 * (row * 80 + col);
  return uint16_t(g_text[i] | g_text[i + 1] << 8);
}

namespace {
const bool g_console_power_on = [] {
  for (int i = 0; i < 80 * 25; ++i) { g_text[2 * i] = ' '; g_text[2 * i + 1] = 0x07; }
  return true;
}();
}  // namespace

namespace pcint {
// (The front-end's hooks go with the host's reset, not with a mode switch to text.)
void clear_console_output() {
  g_output.clear();
  g_echo = false;
  g_notify = nullptr;
}
}

void pc_host_set_notify(PcNotifyFn fn) { g_notify = fn; }

void pc_notify(const char* text) {
  if (g_notify && text) g_notify(cp437::to_utf8(text));
}
