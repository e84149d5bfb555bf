// SPDX-License-Identifier: GPL-3.0-or-later
// Test environment of the user-interface suite: a headless stand-in PC in graphics mode
// with a font and a small hall (machine 0) whose system pictures are plain coloured
// rectangles, a temporary game directory, and scripted input at given clock ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Colour of the bodies of the hall's pictures (box, dialogs) and of their button rows.
inline constexpr int UI_PICTURE_COLOUR = 1;
inline constexpr int UI_BUTTON_COLOUR = 6;
// Colour of the screen under everything (filled by ui_env_setup).
inline constexpr int UI_GROUND_COLOUR = 9;

// Sets everything up; every test case runs in a process of its own.
void ui_env_setup();
// The temporary game directory (host path).
const std::string& ui_env_dir();
// The error log written so far (FEHLER.TXT in the game directory; empty when none).
std::string ui_log();

// Scripted input. Events with tick t are carried out when the platform's clock reaches
// tick t (counted from ui_env_setup's end, i.e. from pc_ticks() at that moment plus t);
// events at tick 0 or in the past are carried out at once by ui_plan.
struct UiEvent {
  enum Art { KEY, CHARACTER, MOVE, PRESS, RELEASE, ACTION } art;
  uint32_t tick;
  int a = 0, b = 0;  // KEY: scan, char; CHARACTER: CP437 char; MOVE: x, y; PRESS/RELEASE: button
  std::function<void()> f = {};  // ACTION: called at that tick (looks at the screen)
};
void ui_plan(const std::vector<UiEvent>& events);
uint32_t ui_tick();  // ticks since the set-up ended

// Shortcuts that go into the plan at tick `t` (default: at once).
UiEvent ui_key(int scancode, int ch, uint32_t t = 0);
UiEvent ui_char(int ch, uint32_t t = 0);  // the key that gives this CP437 character
UiEvent ui_move(int x, int y, uint32_t t = 0);
UiEvent ui_press(int button, uint32_t t = 0);  // 0 left, 1 right
UiEvent ui_release(int button, uint32_t t = 0);
UiEvent ui_action(std::function<void()> f, uint32_t t);
// A click: move there, press and release the left (or right) button one tick apart.
void ui_click(int x, int y, uint32_t t = 0, int button = 0);
void ui_text(const char* cp437, uint32_t t = 0);  // keys of a text, one a tick

// Colour numbers of the whole screen, row by row.
std::vector<uint8_t> ui_screen();
// How many pixels of colour c lie in the rectangle (inclusive corners).
int ui_colour_count(int x1, int y1, int x2, int y2, int c);
// True when the glyph of CP437 character ch stands at (x, y) in colour vg, every other
// pixel of the 8 x 16 cell being colour hg.
bool ui_char_present(int x, int y, unsigned char ch, int vg, int hg);
// Text of n cells from (x, y) read back by matching glyphs in colour vg ('?' for none).
std::string ui_text_read(int x, int y, int n, int vg);
