// SPDX-License-Identifier: GPL-3.0-or-later
// Message box: every question and every shown error goes through s_warnfeld.
//
// The message string: fields separated by '|':
//   title | n | line 1 | ... | line n | k | label 1 | ... | label k
// n and k are single decimal digits (k = 1..3). A label may mark its hot key in
// parentheses, "(N)ein"; a label without one answers to Enter.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct RCS_DATEN {
  int16_t art;             // group number (not read by the box)
  int16_t x1, y1, x2, y2;  // rectangle relative to the box's top-left pixel, inclusive
};
struct WF_DATEN {
  RCS_DATEN dat[9];        // 0 box, 1 title bar, 2 text area, 3..8 buttons
};
#pragma pack(pop)
static_assert(sizeof(RCS_DATEN) == 10);
static_assert(sizeof(WF_DATEN) == 90);

// Layout of the box (initialised data).
extern WF_DATEN wf_daten;

// Shows the box for the message string ustr, waits for a button and returns its number
// (1 = leftmost). The screen under the box is restored before it returns.
// Esc chooses the last button (no, cancel, or the only one). A button whose label has no
// hot key answers to its first letter as well, unless another button has that key.
int s_warnfeld(const char* ustr);
// The same box where Esc chooses button esc_knopf (1 = leftmost): the button that cancels
// what the box asks about ("Druck abbrechen ?" is cancelled by "Ja").
int s_warnfeld_esc(const char* ustr, int esc_knopf);

// Draws str centred in the rectangle x1,y1..x2,y2 (one line of 16 pixels, 8 pixels per
// character) in foreground vg on background hg (255 = background unchanged). A text that
// would start left of pixel 0 or above row 0 is drawn at (0, 0). '%' is drawn as it is.
void str_aus_zentr(int x1, int y1, int x2, int y2, unsigned char vg, unsigned char hg,
                   const char* str);
