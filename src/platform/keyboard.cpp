// SPDX-License-Identifier: GPL-3.0-or-later
// The BIOS keyboard: a buffer of 16 keys (scan code and character), int 16h, and the
// translation of key names and typed characters (German layout, as the machine's home
// keyboard) to scan codes.
#include <cctype>
#include <cstring>

#include "platform/pc_internal.h"

namespace {

constexpr int kBufKeys = 16;
uint16_t g_buf[kBufKeys];
int g_head = 0;
int& g_count = pcint::g_poll.keys;  // the keys in the buffer, which a poll looks at

constexpr uint16_t kEsc = 0x011B;

struct NamedKey { const char* name; uint8_t scan, ch; };
constexpr NamedKey kNamed[] = {
    {"Enter", 0x1C, 0x0D}, {"Esc", 0x01, 0x1B},    {"Backspace", 0x0E, 0x08},
    {"Space", 0x39, 0x20}, {"Tab", 0x0F, 0x09},    {"Up", 0x48, 0},
    {"Down", 0x50, 0},     {"Left", 0x4B, 0},      {"Right", 0x4D, 0},
    {"PgUp", 0x49, 0},     {"PgDn", 0x51, 0},      {"Home", 0x47, 0},
    {"End", 0x4F, 0},      {"Insert", 0x52, 0},    {"Delete", 0x53, 0},
    {"F1", 0x3B, 0},       {"F2", 0x3C, 0},        {"F3", 0x3D, 0},
    {"F4", 0x3E, 0},       {"F5", 0x3F, 0},        {"F6", 0x40, 0},
    {"F7", 0x41, 0},       {"F8", 0x42, 0},        {"F9", 0x43, 0},
    {"F10", 0x44, 0},
};

// Characters of the German layout: character, scan code of its key.
struct CharKey { uint8_t ch, scan; };
// Shift is not recorded, so characters on one key share a scan code: '7' and '/' are both 08h and
// differ only in the character byte.
constexpr CharKey kChars[] = {
    {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
    {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B},
    {'!', 0x02}, {'"', 0x03}, {0x15, 0x04} /* paragraph sign */, {'$', 0x05},
    {'%', 0x06}, {'&', 0x07}, {'/', 0x08}, {'(', 0x09}, {')', 0x0A}, {'=', 0x0B},
    {0xE1, 0x0C} /* sharp s */, {'?', 0x0C}, {'\\', 0x0C}, {'\'', 0x0D}, {'`', 0x0D},
    {0x81, 0x1A} /* u umlaut */, {0x9A, 0x1A}, {'+', 0x1B}, {'*', 0x1B}, {'~', 0x1B},
    {0x94, 0x27} /* o umlaut */, {0x99, 0x27}, {0x84, 0x28} /* a umlaut */, {0x8E, 0x28},
    {'^', 0x29}, {0xF8, 0x29} /* degree */, {'#', 0x2B},
    {',', 0x33}, {';', 0x33}, {'.', 0x34}, {':', 0x34}, {'-', 0x35}, {'_', 0x35},
    {'<', 0x56}, {'>', 0x56}, {'|', 0x56}, {'@', 0x10}, {'{', 0x08}, {'[', 0x09},
    {']', 0x0A}, {'}', 0x0B}, {' ', 0x39}, {0x0D, 0x1C}, {0x1B, 0x01}, {0x08, 0x0E},
    {0x09, 0x0F},
};

// Letters: scan code of 'a'..'z' on the German layout (y and z change places).
constexpr uint8_t kLetter[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x2C, 0x15,
};

bool ieq(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

}  // namespace

namespace pcint {

void reset_keyboard() { g_head = g_count = 0; }

// Must agree with key_take(): true here means that call returns without waiting, with a stored key
// or the Esc.
bool key_waiting() {
  if (g_count > 0) return true;
  return check_close();
}

uint16_t key_take() {
  for (;;) {
    if (g_count > 0) {
      uint16_t k = g_buf[g_head];
      g_head = (g_head + 1) % kBufKeys;
      --g_count;
      return k;
    }
    // Tested only with the ring empty, so keys typed before the close request are still delivered
    // first.
    if (check_close()) return kEsc;
    starve_check();
    wait_until(pc_host_next_tick_clock());
  }
}

void int16(PC_REGS* r) {
  switch (r->h.ah) {
    case 0x00:
    case 0x10:
      if (g_count == 0) pump_nowait();
      r->x.ax = key_take();
      break;
    case 0x01:
    case 0x11:
      if (g_count == 0) idle_poll();
      int16_status(r);
      break;
    case 0x02:
    case 0x12:
      r->h.al = 0;
      break;
    default: break;
  }
}

void int16_status(PC_REGS* r) {
  if (g_count > 0) {
    r->x.ax = g_buf[g_head];
    r->x.flags &= uint16_t(~PC_FLAG_ZERO);
  } else if (check_close()) {
    r->x.ax = kEsc;
    r->x.flags &= uint16_t(~PC_FLAG_ZERO);
  } else {
    r->x.flags |= PC_FLAG_ZERO;
  }
}

}  // namespace pcint

bool pc_host_push_key(uint8_t scan, uint8_t ch) {
  // A full ring refuses the new key and keeps the old ones; the caller learns of the loss only
  // from the result.
  if (g_count >= kBufKeys) return false;
  pcint::note_input();
  // Scan 1Eh with 'a' (61h) is stored as 1E61h.
  g_buf[(g_head + g_count) % kBufKeys] = uint16_t(scan << 8 | ch);
  ++g_count;
  return true;
}

int pc_host_keys_waiting() { return g_count; }
void pc_host_clear_keys() { g_head = g_count = 0; }

// On false, neither output has been written. 'z' gives kLetter[25] = 15h.
bool pc_host_key_for_char(uint8_t ch, uint8_t* scan, uint8_t* out_ch) {
  if (ch >= 'a' && ch <= 'z') { *scan = kLetter[ch - 'a']; *out_ch = ch; return true; }
  if (ch >= 'A' && ch <= 'Z') { *scan = kLetter[ch - 'A']; *out_ch = ch; return true; }
  for (const CharKey& k : kChars)
    if (k.ch == ch) { *scan = k.scan; *out_ch = ch; return true; }
  return false;
}

bool pc_host_key_by_name(const std::string& name, uint8_t* scan, uint8_t* ch) {
  for (const NamedKey& k : kNamed)
    if (ieq(name, k.name)) { *scan = k.scan; *ch = k.ch; return true; }
  if (name.size() == 1) return pc_host_key_for_char(uint8_t(name[0]), scan, ch);
  // Alt with a letter: the letter's scan code without a character, as the BIOS gives it.
  if (name.size() == 5 && ieq(name.substr(0, 4), "Alt+")) {
    const int c = std::tolower((unsigned char)name[4]);
    if (c < 'a' || c > 'z') return false;
    *scan = kLetter[c - 'a'];
    *ch = 0;
    return true;
  }
  return false;
}

std::string pc_host_key_name(uint8_t scan, uint8_t ch) {
  for (const NamedKey& k : kNamed)
    if (k.scan == scan && k.ch == ch) return k.name;
  if (ch == 0)
    for (int i = 0; i < 26; ++i)
      if (kLetter[i] == scan) return std::string("Alt+") + char('a' + i);
  if (ch > 0x20 && ch != '#') return std::string(1, char(ch));
  if (ch == '#') return "#";
  return std::string();
}
