// SPDX-License-Identifier: GPL-3.0-or-later
// The script player and the recorder.
#include "host/script.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/cp437.h"
#include "host/png.h"
#include "platform/pc.h"
#include "platform/pc_host.h"

namespace {

std::vector<ScriptCmd> g_cmds;
// Index of the command to run next. It moves on only when a command has been carried out or handed
// to the typing or waiting state, so a command that has to be tried again is still found here.
size_t g_next = 0;
bool g_close_at_end = false;
bool g_close_sent = false;
std::string g_base;
bool g_waiting = false;
// The tick at which a wait ends, used only while g_waiting is set.
uint32_t g_resume = 0;
std::string g_typing;  // CP437 characters still to type
size_t g_typed = 0;
bool g_click_held = false;
uint32_t g_click_tick = 0;
// The driver's poll count just after the press. A higher count later means that the program has
// read the mouse with the button down.
uint32_t g_click_polls = 0;
// A click or press whose position the pointer had yet to reach: the pointer went there
// first, and the button follows once the program has seen it there (as a hand moves
// the mouse, then presses).
bool g_press_pending = false;
uint32_t g_press_tick = 0;
uint32_t g_press_polls = 0;
// Set by a screenshot that could not be written and kept until the next script_play; the script
// itself goes on.
bool g_failed = false;
// True while script_step runs, so that a nested call cannot run the command at g_next a second
// time.
bool g_stepping = false;

// Takes decimal digits with an optional minus and leaves *out alone on failure. A lone "-" is
// refused, and so is anything longer than 10 characters, leading zeros included. A number too big
// for long is clamped by strtol and then fails the range or length check.
bool parse_int(const std::string& s, long lo, long hi, long* out) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) if (!std::isdigit((unsigned char)s[i])) return false;
  long v = std::strtol(s.c_str(), nullptr, 10);
  if (v < lo || v > hi || s.size() > 10) return false;
  *out = v;
  return true;
}

uint32_t now_tick() { return pc_ticks(); }

}  // namespace

// Checks the whole script before anything is played. It stops at the first bad line, and *out then
// holds the commands of the lines before it.
bool script_parse(const std::string& text, std::vector<ScriptCmd>* out, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  out->clear();
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(n) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    // Blank lines and comments count too, so the number in a message is the one an editor shows.
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] == '#') continue;
    size_t sp = line.find_first_of(" \t", a);
    std::string cmd = line.substr(a, sp == std::string::npos ? std::string::npos : sp - a);
    // Only the one separator after the command word is dropped. The text of "type" keeps its other
    // spaces: two spaces before "a" type a space and then "a".
    std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    std::vector<std::string> args;
    {
      std::istringstream as(rest);
      std::string w;
      while (as >> w) args.push_back(w);
    }
    ScriptCmd c;
    c.line = n;
    long v1, v2;
    if (cmd == "wait") {
      if (args.size() != 1 || !parse_int(args[0], 0, 100000000L, &v1))
        return fail("wait needs one number of ticks (0 or more)");
      c.kind = SC_WAIT;
      c.n = v1;
    } else if (cmd == "key") {
      if (args.size() != 1) return fail("key needs one key name");
      std::string name = cp437::from_utf8(args[0]);
      if (!pc_host_key_by_name(name, &c.scan, &c.ch)) return fail("unknown key \"" + args[0] + "\"");
      c.kind = SC_KEY;
    } else if (cmd == "type") {
      std::string t = rest;
      if (t.empty()) return fail("type needs a text");
      c.kind = SC_TYPE;
      c.text = cp437::from_utf8(t);
      // Every character is tried here, so script_step can look up the keys of a text without
      // checking for failure.
      for (unsigned char ch : c.text) {
        uint8_t s, o;
        if (!pc_host_key_for_char(ch, &s, &o)) return fail("no key types \"" + t + "\"");
      }
    } else if (cmd == "move" || cmd == "click" || cmd == "press") {
      bool right = false;
      size_t want = 2;
      if (cmd != "move" && args.size() == 3) {
        if (args[2] != "right") return fail(cmd + ": the third word can only be \"right\"");
        right = true;
        want = 3;
      }
      // "move" with a third word fails here, as want stays 2 for it. The bounds are those of the
      // screen, so 639 is the last X taken and 640 is refused.
      if (args.size() != want || !parse_int(args[0], 0, PC_SCREEN_W - 1, &v1) ||
          !parse_int(args[1], 0, PC_SCREEN_H - 1, &v2))
        return fail(cmd + " needs X (0-639) and Y (0-479)" + (cmd == "move" ? "" : " [right]"));
      c.kind = cmd == "move" ? SC_MOVE : cmd == "click" ? SC_CLICK : SC_PRESS;
      c.x = int(v1);
      c.y = int(v2);
      c.right = right;
    } else if (cmd == "release") {
      if (!args.empty()) return fail("release takes nothing after it");
      c.kind = SC_RELEASE;
    } else if (cmd == "screenshot") {
      if (args.size() != 1) return fail("screenshot needs one file name");
      std::string f = args[0];
      // The ending is matched in lower case only, and the least length of 5 refuses a bare ".png".
      if (f.size() < 5 || f.compare(f.size() - 4, 4, ".png") != 0)
        return fail("screenshot file name must end in .png");
      c.kind = SC_SCREENSHOT;
      c.text = f;
    } else if (cmd == "close") {
      if (!args.empty()) return fail("close takes nothing after it");
      c.kind = SC_CLOSE;
    } else {
      return fail("unknown command \"" + cmd + "\"");
    }
    out->push_back(c);
  }
  return true;
}

bool script_load(const std::string& path, std::vector<ScriptCmd>* out, std::string* error) {
  // A regular file only: a FIFO given as the script never blocks the start.
  std::string text;
  // (The caller names the file before the message.)
  if (!pc_host_read_regular(path, &text)) {
    // Copied at once, because the string work below may change errno.
    const int e = errno;
    if (error)
      *error = e == EINVAL ? std::string("not a regular file (a device, FIFO or directory is no script)")
                           : std::string("cannot be read: ") + std::strerror(e);
    return false;
  }
  return script_parse(text, out, error);
}

void script_play(const std::vector<ScriptCmd>& cmds, bool close_at_end, const std::string& base_dir) {
  g_cmds = cmds;
  g_next = 0;
  g_close_at_end = close_at_end;
  g_close_sent = false;
  g_base = base_dir;
  g_waiting = false;
  g_typing.clear();
  g_typed = 0;
  g_click_held = false;
  g_press_pending = false;
  g_failed = false;
}

// Adds behind the commands still to run. After a finished script g_next stands at the old end, so
// the new commands are the next to run.
void script_append(const std::vector<ScriptCmd>& cmds) {
  g_cmds.insert(g_cmds.end(), cmds.begin(), cmds.end());
}

// A pending press needs no test of its own: g_next stays on its command until the button goes
// down. A held click does, since g_next is already past it.
bool script_done() {
  return g_next >= g_cmds.size() && !g_waiting && g_typed >= g_typing.size() && !g_click_held;
}

bool script_failed() { return g_failed; }

// Runs as many commands as it can without blocking and returns when one has to wait for time, for
// room in the key buffer or for the program to read the mouse. The unfinished states come before
// the next command, so each command sees the one before it completed. The result is false only if
// this step failed; a nested call reports g_failed instead.
bool script_step() {
  if (g_stepping) return !g_failed;
  g_stepping = true;
  bool ok = true;
  for (;;) {
    uint32_t t = now_tick();
    if (g_waiting) {
      if (t < g_resume) break;
      g_waiting = false;
    }
    if (g_typed < g_typing.size()) {
      while (g_typed < g_typing.size()) {
        uint8_t s, c;
        pc_host_key_for_char(uint8_t(g_typing[g_typed]), &s, &c);
        // A full key buffer ends the typing for now, and the next step goes on from the same
        // character.
        if (!pc_host_push_key(s, c)) break;
        ++g_typed;
      }
      if (g_typed < g_typing.size()) break;
    }
    if (g_press_pending) {
      PC_MOUSE_STATE m;
      pc_host_mouse_state(&m);
      // Both a new poll and a later tick are needed, with 18 ticks as the limit for a program that
      // does not read the mouse. A pointer moved at tick 100 with 7 polls is pressed from tick 101
      // once the count is 8, or at tick 118 regardless.
      const bool seen = m.polls > g_press_polls && t >= g_press_tick + 1;
      if (!seen && t < g_press_tick + 18) break;
      g_press_pending = false;
      const ScriptCmd& c = g_cmds[g_next];
      pc_host_mouse_button(c.right ? 1 : 0, true);
      if (c.kind == SC_CLICK) {
        pc_host_mouse_state(&m);
        g_click_held = true;
        g_click_tick = t;
        g_click_polls = m.polls;
      }
      ++g_next;
      continue;
    }
    if (g_click_held) {
      PC_MOUSE_STATE m;
      pc_host_mouse_state(&m);
      bool seen = m.polls > g_click_polls && t >= g_click_tick + 1;
      if (!seen && t < g_click_tick + 18) break;
      // Which button the click pressed is not kept, so both that a click can use are released.
      pc_host_mouse_button(0, false);
      pc_host_mouse_button(1, false);
      g_click_held = false;
    }
    if (g_next >= g_cmds.size()) {
      if (g_close_at_end && !g_close_sent) {
        g_close_sent = true;
        pc_host_request_close();
      }
      break;
    }
    const ScriptCmd& c = g_cmds[g_next];
    switch (c.kind) {
      case SC_WAIT:
        // "wait 0" sets no wait, and the next command runs in the same step. Other waits count
        // from the tick at which the command is reached.
        g_waiting = c.n > 0;
        g_resume = t + uint32_t(c.n);
        break;
      case SC_KEY:
        if (!pc_host_push_key(c.scan, c.ch)) goto out;  // buffer full: later
        break;
      case SC_TYPE:
        g_typing = c.text;
        g_typed = 0;
        break;
      case SC_MOVE:
        pc_host_mouse_move(c.x, c.y);
        break;
      case SC_CLICK:
      case SC_PRESS: {
        PC_MOUSE_STATE m;
        pc_host_mouse_state(&m);
        pc_host_mouse_move(c.x, c.y);
        PC_MOUSE_STATE neu;
        pc_host_mouse_state(&neu);
        // The positions reported before and after the move are compared. A pointer already in
        // place gets its press at once.
        if (neu.x != m.x || neu.y != m.y) {
          // The pointer moved: the press comes when the program has seen it arrive, so
          // that the program does not take the press as the state it starts from.
          g_press_pending = true;
          g_press_tick = t;
          g_press_polls = neu.polls;
          goto out;
        }
        pc_host_mouse_button(c.right ? 1 : 0, true);
        if (c.kind == SC_CLICK) {
          PC_MOUSE_STATE pressed;
          pc_host_mouse_state(&pressed);
          g_click_held = true;
          g_click_tick = t;
          g_click_polls = pressed.polls;
        }
        break;
      }
      case SC_RELEASE:
        // Releases all three buttons, whichever were pressed.
        for (int b = 0; b < 3; ++b) pc_host_mouse_button(b, false);
        break;
      case SC_SCREENSHOT: {
        std::string p = c.text;
        // A relative name goes below the base directory: "a.png" with base "dir" becomes
        // "dir/a.png". An absolute one is used as it is.
        if (!p.empty() && p[0] != '/' && !g_base.empty()) p = g_base + "/" + p;
        if (!screenshot_write(p)) {
          std::fprintf(stderr, "mirda: script line %d: cannot write %s\n", c.line, p.c_str());
          g_failed = true;
          ok = false;
        }
        break;
      }
      case SC_CLOSE:
        pc_host_request_close();
        break;
    }
    // Commands that could not be finished leave by goto and skip this, so the next step meets them
    // again.
    ++g_next;
  }
out:
  g_stepping = false;
  return ok;
}

// Steps once, then in real time sleeps until the deadline (in pc_host_clock units) and steps
// again, so that commands which came due during the sleep need not wait for the next call.
void script_pump(int64_t deadline, bool wait) {
  script_step();
  if (wait && pc_host_realtime()) {
    int64_t t = pc_host_clock();
    if (deadline > t) {
      // Multiplied before dividing, as the integer division would otherwise turn every wait under
      // a second into 0.
      int64_t us = (deadline - t) * 1000000 / PC_CLOCK_HZ;
      std::this_thread::sleep_for(std::chrono::microseconds(us));
    }
    script_step();
  }
}

// ---------------------------------------------------------------------------------------
// Recorder

namespace {
bool g_rec = false;
std::string g_rec_path;
std::string g_rec_text;
uint32_t g_rec_tick = 0;
size_t g_rec_press_at = std::string::npos;  // where the last press line starts

// Writes the ticks since the last recorded event as a wait line: from tick 100 to 118 gives "wait
// 18", and within one tick nothing. It must run before the event's own line is added.
void rec_time() {
  uint32_t t = now_tick();
  if (t > g_rec_tick) g_rec_text += "wait " + std::to_string(t - g_rec_tick) + "\n";
  g_rec_tick = t;
}
}  // namespace

// Keeps the recording in memory until rec_finish writes it. The first wait counts from this call,
// and the heading is a comment to script_parse.
void rec_start(const std::string& path) {
  g_rec = true;
  g_rec_path = path;
  g_rec_text = "# recorded input of a TALVO-MIRDA session\n";
  g_rec_tick = now_tick();
}

bool rec_active() { return g_rec; }

void rec_key(uint8_t scan, uint8_t ch) {
  if (!g_rec) return;
  // A key between press and release rules out a click, even a key that has no name and is not
  // recorded.
  g_rec_press_at = std::string::npos;
  std::string name = pc_host_key_name(scan, ch);
  if (name.empty()) return;
  rec_time();
  if (name.size() == 1) {
    // A bare space would be lost when script_parse splits the line into words, so it is written by
    // name.
    if (name[0] == ' ') name = "Space";
    else name = cp437::to_utf8(name.c_str());
  }
  g_rec_text += "key " + name + "\n";
}

void rec_move(int x, int y) {
  if (!g_rec) return;
  g_rec_press_at = std::string::npos;
  rec_time();
  g_rec_text += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

void rec_press(int x, int y, bool right) {
  if (!g_rec) return;
  rec_time();
  // Taken after rec_time, so that it points at the press line and not at a wait line before it.
  g_rec_press_at = g_rec_text.size();
  g_rec_text += "press " + std::to_string(x) + " " + std::to_string(y) + (right ? " right" : "") + "\n";
}

void rec_release() {
  if (!g_rec) return;
  uint32_t t = now_tick();
  if (g_rec_press_at != std::string::npos && t == g_rec_tick &&
      g_rec_text.find('\n', g_rec_press_at) + 1 == g_rec_text.size()) {
    // Pressed and released within one tick: a click, which holds the button until the
    // program has seen it when played back.
    g_rec_text.replace(g_rec_press_at, 5, "click");
    g_rec_press_at = std::string::npos;
    return;
  }
  g_rec_press_at = std::string::npos;
  rec_time();
  g_rec_text += "release\n";
}

// Returns true when nothing is being recorded, so a second call does no harm to the file. The
// recording ends even if the write fails.
bool rec_finish() {
  if (!g_rec) return true;
  g_rec = false;
  FILE* f = std::fopen(g_rec_path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(g_rec_text.data(), 1, g_rec_text.size(), f) == g_rec_text.size();
  // Buffered data may reach the disk only at the close, so a failure here counts as a failed
  // write.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}
