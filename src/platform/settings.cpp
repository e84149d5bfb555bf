// SPDX-License-Identifier: GPL-3.0-or-later
// The host settings file "mirda.ini" in the game directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/pc_internal.h"

// Reads, creates and rewrites mirda.ini, and passes part of it on to the host layer. Loading
// starts from the defaults, writes this text when there is no file yet, and parses line by line
// into a PC_HOST_SETTINGS; saving changes one setting and carries the other lines over. Both tell
// a missing file from an unreadable one by the errno that read_beneath leaves. Applying covers
// only printers, print encoding and free memory; the window and sound values stay in the structure
// for the caller.
const char* const PC_HOST_SETTINGS_DEFAULT_TEXT =
    "# TALVO-MIRDA host settings. One setting a line: name = value; '#' starts a comment.\n"
    "\n"
    "# Window scale factor, 1 to 8 (the picture is 640 x 480 times this), or auto: the\n"
    "# largest that fits the screen. The window's last scale and position are kept here.\n"
    "scale = auto\n"
    "\n"
    "# Size of a window made larger or smaller than a whole scale (WxH), or auto: the\n"
    "# scale's. Position of its top left corner on the desktop (X,Y), or auto: centred.\n"
    "window_size = auto\n"
    "window_position = auto\n"
    "\n"
    "# Start in fullscreen: yes or no (Alt+Enter switches while playing).\n"
    "fullscreen = no\n"
    "\n"
    "# The picture in the window and in fullscreen: sharp (as large as the window or the\n"
    "# screen allows at 4:3, pixels kept sharp at any factor) or whole (whole multiples of\n"
    "# 640 x 480 only, black borders round them).\n"
    "picture_scale = sharp\n"
    "\n"
    "# Printer on LPT1 and LPT2:\n"
    "#   file    - append the printed text to LPT1.PRN / LPT2.PRN in this directory\n"
    "#   lp      - hand every print job to the print spooler (the lp command)\n"
    "#   offline - the printer reports not ready\n"
    "lpt1 = file\n"
    "lpt2 = file\n"
    "\n"
    "# Text of the print files LPT1.PRN / LPT2.PRN and of the manual printed to a file\n"
    "# (ANLEIT.SAV):\n"
    "#   utf-8 - readable in every Linux editor (umlauts as UTF-8)\n"
    "#   cp437 - the printer's bytes as the program sends them (code page 437)\n"
    "# The print spooler always gets UTF-8.\n"
    "print_encoding = utf-8\n"
    "\n"
    "# Free conventional memory the program finds, in bytes.\n"
    "free_memory = 600000\n"
    "\n"
    "# Sound of the machine: on or off; its loudness from 0 to 100 (F11 mutes in the window).\n"
    "sound = on\n"
    "volume = 80\n";

namespace {

// Narrows the range [a, b) from both ends; a string of blanks ends with a == b and gives an empty
// one. The casts matter because isspace is undefined for negative char values.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace((unsigned char)s[a])) ++a;
  while (b > a && std::isspace((unsigned char)s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}

// Accepts digits only, checked beforehand because strtoul would also take leading blanks, a sign
// or trailing text. *out is written only on success.
bool parse_uint(const std::string& v, unsigned long max, unsigned long* out) {
  if (v.empty()) return false;
  for (char c : v) if (!std::isdigit((unsigned char)c)) return false;
  // strtoul reports overflow through errno and never clears it, so an old error would otherwise
  // refuse a good number.
  errno = 0;
  unsigned long x = std::strtoul(v.c_str(), nullptr, 10);
  if (errno || x > max) return false;
  *out = x;
  return true;
}

// "X,Y" of a window position (either may be negative on a desktop of several displays).
bool parse_position(const std::string& v, int* x, int* y) {
  size_t comma = v.find(',');
  if (comma == std::string::npos) return false;
  // Takes the sign off before parse_uint, which knows digits only: "-1280,0" gives -1280 and 0. An
  // empty half fails, as does a magnitude above 100000.
  auto one = [](std::string t, int* out) {
    t = trim(t);
    bool neg = !t.empty() && t[0] == '-';
    unsigned long u;
    if (!parse_uint(neg ? t.substr(1) : t, 100000, &u)) return false;
    *out = neg ? -int(u) : int(u);
    return true;
  };
  // x may already be written when the Y half fails, so the result decides whether the pair counts.
  return one(v.substr(0, comma), x) && one(v.substr(comma + 1), y);
}

// "WxH" of a window size, 320 x 240 up to 16384 x 16384.
bool parse_size(const std::string& v, int* w, int* h) {
  // Only a small x separates the numbers; the loader lowers values first, so "800X600" works
  // there. Both outputs stay untouched on failure: "300x400" is refused because 300 is below 320.
  size_t x = v.find('x');
  unsigned long a, b;
  if (x == std::string::npos || !parse_uint(trim(v.substr(0, x)), 16384, &a) ||
      !parse_uint(trim(v.substr(x + 1)), 16384, &b) || a < 320 || b < 240)
    return false;
  *w = int(a);
  *h = int(b);
  return true;
}

}  // namespace

// The key must be given in lower case, since only the names read from the file are lowered before
// the comparison.
bool pc_host_save_setting(const std::string& key, const std::string& value, std::string* error) {
  std::string text, out;
  // A missing file counts as empty text, and the save then creates one holding just this setting.
  // Other failures stop here, before a file whose contents are unknown could be replaced.
  if (!pcint::read_beneath("mirda.ini", &text, PC_HOST_SETTINGS_MAX) && errno != ENOENT) {
    if (errno == EXDEV) {
      if (error) *error = "the game directory cannot be read";
      return false;
    }
    // Not a regular file (a FIFO, a directory): left alone.
    if (error) *error = "mirda.ini cannot be written";
    return false;
  }
  bool done = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    // The search works on a copy without its comment, so "# volume = 50" is no match and the line
    // itself is carried over unchanged.
    std::string l = line;
    size_t hash = l.find('#');
    if (hash != std::string::npos) l.erase(hash);
    size_t eq = l.find('=');
    if (!done && eq != std::string::npos && lower(trim(l.substr(0, eq))) == key) {
      // The whole line is replaced, with any comment behind the value: "Volume = 50 # low" becomes
      // "volume = 60".
      line = key + " = " + value;
      done = true;
    }
    out += line + "\n";
  }
  if (!done) out += key + " = " + value + "\n";
  // No write when nothing changed. A last line without a line feed has gained one above, so that
  // file is written even if the value is the same.
  if (out == text) return true;
  // A hidden new file made beneath the directory's handle, synced, then renamed over the
  // old one: a crash leaves one of the two, and a link put under either name is replaced,
  // never written through.
  const bool ok = pcint::replace_beneath("mirda.ini", out);
  if (!ok && error) *error = "mirda.ini cannot be written";
  return ok;
}

// False does not make *s useless: a line that cannot be used is reported, while the settings of
// the other lines still count.
bool pc_host_load_settings(PC_HOST_SETTINGS* s, std::string* error) {
  *s = PC_HOST_SETTINGS();
  // A regular file only: a FIFO or device of that name is taken as unreadable (the
  // defaults) and never blocks the start.
  std::string text;
  bool have = pcint::read_beneath("mirda.ini", &text, PC_HOST_SETTINGS_MAX);
  if (!have && errno == EXDEV) {
    if (error) *error = "the game directory cannot be read";
    return false;
  }
  // The new file is read back and parsed like any other. If it cannot be created, the defaults
  // stand and the load still succeeds.
  if (!have && errno == ENOENT && pcint::create_beneath("mirda.ini", PC_HOST_SETTINGS_DEFAULT_TEXT))
    have = pcint::read_beneath("mirda.ini", &text, PC_HOST_SETTINGS_MAX);
  bool ok = true;
  std::string msg;
  if (have) {
    std::istringstream f(text);
    std::string line;
    int n = 0;
    while (std::getline(f, line)) {
      // Counted before blank and comment lines are skipped, so the number in the message matches
      // an editor's.
      ++n;
      std::string l = line;
      size_t hash = l.find('#');
      if (hash != std::string::npos) l.erase(hash);
      l = trim(l);
      if (l.empty()) continue;
      size_t eq = l.find('=');
      std::string key = eq == std::string::npos ? l : lower(trim(l.substr(0, eq)));
      std::string val = eq == std::string::npos ? "" : lower(trim(l.substr(eq + 1)));
      unsigned long u;
      bool good = eq != std::string::npos;
      // A line without "=" ends here, still not good, and is reported below even if it names a
      // known setting.
      if (!good) {
      } else if (key == "scale") {
        good = val == "auto" || (parse_uint(val, 8, &u) && u >= 1);
        // 0 stands for auto, which is why a written 0 is refused above.
        if (good) s->scale = val == "auto" ? 0 : int(u);
      } else if (key == "window_size") {
        good = val == "auto" || parse_size(val, &s->window_w, &s->window_h);
        // Clears both for auto, and also for a refused size, so no half of a pair remains.
        if (!good || val == "auto") s->window_w = s->window_h = 0;
      } else if (key == "window_position") {
        good = val == "auto" || parse_position(val, &s->window_x, &s->window_y);
        // Any coordinates, 0 and negative ones included, can be a real position, so a flag of its
        // own tells whether one was given.
        s->window_placed = good && val != "auto";
      } else if (key == "fullscreen") {
        good = val == "yes" || val == "no";
        if (good) s->fullscreen = val == "yes";
      } else if (key == "picture_scale") {
        good = val == "sharp" || val == "whole";
        if (good) s->picture_whole = val == "whole";
      } else if (key == "fullscreen_scale") {
        // The setting of earlier versions, written as "whole" into every mirda.ini: read
        // and left without effect (picture_scale took its place).
        good = val == "whole" || val == "fit";
      } else if (key == "lpt1" || key == "lpt2") {
        int p = key == "lpt1" ? 0 : 1;
        if (val == "file") s->printer_target[p] = PC_PRINTER_FILE;
        else if (val == "lp") s->printer_target[p] = PC_PRINTER_LP;
        else if (val == "offline") s->printer_target[p] = PC_PRINTER_OFFLINE;
        else good = false;
      } else if (key == "print_encoding") {
        good = val == "utf-8" || val == "utf8" || val == "cp437";
        if (good) s->print_utf8 = val != "cp437";
      } else if (key == "sound") {
        good = val == "on" || val == "off";
        if (good) s->sound = val == "on";
      } else if (key == "volume") {
        good = parse_uint(val, 100, &u);
        if (good) s->volume = int(u);
      } else if (key == "free_memory") {
        good = parse_uint(val, 0xFFFFFFFFul, &u);
        // The limit above is the largest 32-bit value, so the cast loses nothing.
        if (good) s->free_memory = uint32_t(u);
      } else {
        good = false;
      }
      // Only the first unusable line is kept for the message; reading goes on after it.
      if (!good && ok) {
        ok = false;
        msg = "mirda.ini line " + std::to_string(n) + ": cannot use \"" + trim(line) + "\"";
      }
    }
  }
  // Written on success too, when it empties the caller's string.
  if (error) *error = msg;
  return ok;
}

void pc_host_apply_settings(const PC_HOST_SETTINGS& s) {
  for (int p = 0; p < 2; ++p) pc_host_set_printer(p, s.printer_target[p]);
  // Set after the targets: a job that a change of target ends is still written in the encoding
  // that held until then.
  pc_host_set_print_utf8(s.print_utf8);
  pc_host_set_free_memory(s.free_memory);
}
