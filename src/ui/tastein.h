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

// The pieces of the field for a dialog whose field has the keys all the time.
// One character cell of the screen: the cell right of a field, where the cursor of a
// full text stands, is put back from it instead of being painted over.
struct TE_ZELLE {
  unsigned char pix[16][8];
};
void s_tast_zelle_merken(TE_ZELLE* z, int x, int y);
// Draws the text of a field of len cells at x, y in v on h with the cursor after its
// end (in the cell right of the field when it is full; `daneben` holds that cell).
void s_tast_feld(const char* str, unsigned int len, int x, int y, unsigned char v,
                 unsigned char h, const TE_ZELLE& daneben);
// One key's character applied to the text as the field takes it (Backspace removes the
// last character, an accepted character is appended while there is room). Returns 1
// when the text changed.
int s_tast_zeichen(char* str, unsigned int len, int mode, unsigned char c);
