// SPDX-License-Identifier: GPL-3.0-or-later
// Text on the graphics screen with the 8 x 16 bitmap font font_z (a one-plane image:
// b characters per font row, 16 lines per row, glyph byte MSB = leftmost pixel).
#pragma once

#include "base/cp437.h"

// Draws character `zeichen` with its top left corner at pixel (x, y) in colour vg on
// background hg (FFh: transparent, the screen stays under the glyph's 0 bits).
// 0 = drawn, 1 = not drawn (no font: reported; at or beyond the right or bottom edge).
int PrintChar(unsigned char zeichen, int x, int y, unsigned char vg, unsigned char hg);

// Formats like printf (at most 254 characters) and draws the text from (x, y), 8 pixels
// per character, on one line. Nothing while txt_anz is 0.
void GrafPrintf(int x, int y, unsigned char vg, unsigned char hg, const char* string, ...)
    __attribute__((format(__printf__, 5, 6)));
CP437_PRINTF_CHECKED(void, GrafPrintf, (int x, int y, unsigned char vg, unsigned char hg),
                     (x, y, vg, hg))
