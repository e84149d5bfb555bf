// SPDX-License-Identifier: GPL-3.0-or-later
// Text input field: edits a short text in place at the end of the text.
#pragma once

// Modes: 1 = file-name characters (small letters become capitals; 0-9, A-Z and _),
// 2 = every character except 0, 8 and 13; 0 = every character except the digits.
// Edits str (at least len + 1 bytes) until Enter; Backspace removes the last character.
// x, y: pixel position of the first character; v, h: foreground and background colour.
// The last key read is left in `ascii` and `scan`. Returns 0.
int s_tast_ein(char* str, unsigned int len, int mode, int x, int y, unsigned char v,
               unsigned char h);
