// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted input of the headless front-end (and of the test fixture), and the recorder
// that writes a window session's input in the same language.
//
// One command a line; a line whose first non-blank character is '#' is a comment:
//   wait N              N timer ticks pass
//   key NAME            a named key (Enter, Esc, F1 ...) or a single character
//   type TEXT           the characters of TEXT (UTF-8, umlauts and sharp s included)
//   move X Y            the mouse pointer to X, Y
//   click X Y [right]   move, press, and release once the program has seen the press
//   press X Y [right]   move and press
//   release             release every button
//   screenshot FILE.png the presented picture, 640 x 480
//   close               a close request
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum ScriptKind { SC_WAIT, SC_KEY, SC_TYPE, SC_MOVE, SC_CLICK, SC_PRESS, SC_RELEASE,
                  SC_SCREENSHOT, SC_CLOSE };

struct ScriptCmd {
  int line = 0;
  ScriptKind kind = SC_WAIT;
  long n = 0;            // wait: ticks
  int x = 0, y = 0;      // move, click, press
  bool right = false;    // click, press
  uint8_t scan = 0, ch = 0;  // key
  std::string text;      // type: CP437 text; screenshot: file name
};

// Parses a script. On a bad line: false, *error = "line N: what is wrong".
bool script_parse(const std::string& text, std::vector<ScriptCmd>* out, std::string* error);
bool script_load(const std::string& path, std::vector<ScriptCmd>* out, std::string* error);

// The player. script_play() replaces what is queued, script_append() adds to it. With
// close_at_end, a close request follows the last command. Screenshot names that are
// not absolute are taken relative to `base_dir` (empty: the current directory).
void script_play(const std::vector<ScriptCmd>& cmds, bool close_at_end, const std::string& base_dir);
void script_append(const std::vector<ScriptCmd>& cmds);
bool script_done();
// Carries out every command that is due at the current machine time. Reports a failed
// screenshot on stderr and returns false then.
bool script_step();
// The pump of the headless front-end (pc_host_set_pump).
void script_pump(int64_t deadline, bool wait);
// Whether a screenshot failed.
bool script_failed();

// Recorder: collects input events with their tick and writes them as a script.
void rec_start(const std::string& path);
void rec_key(uint8_t scan, uint8_t ch);
void rec_move(int x, int y);
void rec_press(int x, int y, bool right);
void rec_release();
bool rec_finish();  // writes the file; false when it cannot be written
bool rec_active();
