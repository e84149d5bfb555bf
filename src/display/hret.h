// SPDX-License-Identifier: GPL-3.0-or-later
// Background saves: a screen rectangle is saved before something is drawn over it and
// put back afterwards. Up to ten saves at once; entry i keeps its image in image slot i
// of machine 0 (slot name = file name when a large save goes to disk).
#pragma once

// handle -1: save the rectangle (pixels; columns x1/8 .. x2/8 with a partial last column
// counted whole, lines y1..y2); result the handle 0-9, or -1 when nothing was saved.
// handle 0-9: draw the save back, release it, free the handle; result -1.
// Other handles: report, -1.
int s_h_ret(int handle, unsigned x1, unsigned y1, unsigned x2, unsigned y2);

struct T_BILD;
// Value of a background slot's bilddaten while its save lies on disk (FFFF:FFFF).
extern T_BILD* const H_RET_PLATTE;

// The state of this unit as at program start (for a process that runs the program again).
void s_h_ret_anfang();
