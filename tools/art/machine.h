// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the machine TALVO-MIRDA: the two base pictures of the cabinet, the lamps
// (one-plane overlays), reel symbols and spinning images, counter digits, banners and
// speech bubbles, each with the number it has in the machine's image list.
#pragma once

#include <vector>

#include "art/canvas.h"

namespace art {

// One image: the rectangle (columns x_col.., lines y..) of the canvas with the planes of
// `planes`; the image is positioned on the screen at (pos_col, pos_y).
struct MaschBild {
  int num;
  Canvas c;
  int x_col, y, w_cols, h;
  unsigned planes;
  int pos_col, pos_y;
};

std::vector<MaschBild> maschine_bilder(const Font& font);

// One reel symbol of kind `art` (a Symbol of the machine's layout), centred at (cx, cy),
// about 56 pixels high.
void zeichne_symbol(Canvas& c, const Font& f, int art, double cx, double cy);

// The texts of the speech bubbles, modes 1..7 (UTF-8, lines separated by '\n').
extern const char* const kBlasenText[7];

}  // namespace art
