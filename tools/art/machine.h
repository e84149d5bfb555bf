// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the machine TALVO-MIRDA: the two base pictures of the cabinet, the lamps
// (one-plane overlays), reel symbols and spinning images, counter digits, banners and
// speech bubbles, each with the number it has in the machine's image list.
#pragma once

#include <string>
#include <vector>

#include "art/canvas.h"

namespace art {

// One image: the rectangle (columns x_col.., lines y..) of the canvas with the planes of
// `planes`; the image is positioned on the screen at (pos_col, pos_y).
struct MachinePicture {
  int num;
  Canvas c;
  int x_col, y, w_cols, h;
  unsigned planes;
  int pos_col, pos_y;
};

// The pictures of the machine but its reels (which art/reels.h makes from the symbol
// pictures); the win plan's small symbols come from `symbol_list` (by symbol kind), the
// lettering of its plates from `plate_texts` (CP437, one for each of win_plan_plates()).
std::vector<MachinePicture> machine_pictures(const Font& font, const std::vector<Canvas>& symbol_list,
                                             const std::vector<std::string>& plate_texts);

// The default machine's symbols: their names (by symbol kind) and their pictures, drawn
// centred on a see-through square of kSymbolSide pixels.
inline constexpr int kSymbolSide = 96;
extern const char* const kSymbolName[];
Canvas symbol_picture(const Font& font, int art);

// The small symbols of the win plan: drawn into the base picture `picture` on a plate of the
// colour `ground`, centred at (cx, cy), inside the lamp `lamp`, whose lit picture holds the
// plate's pixels of the colours 1..7.
struct PlanSymbol {
  int picture, lamp;
  int cx, cy;
  int ground;
  int art;
};
std::vector<PlanSymbol> win_plan_symbols();

// The prize plates of the win plan: what win row `row` pays, lettered in black and centred
// in the box (x, y, w, h) of the base picture `picture`, on the plate of the colour `ground`
// inside the lamp `lamp`.
struct PlanPlate {
  int picture, lamp;
  int x, y, w, h;
  int ground;
  int row;
};
std::vector<PlanPlate> win_plan_plates();
// A lettered plate's face: the box (x, y, w, h) in the dark colour n (1-7, lit n + 8) with
// `cp437` in black centred on it. The machine draws a black frame around it, one pixel out.
void plate_face(Canvas& c, const Font& f, int x, int y, int w, int h, const std::string& cp437,
                uint8_t n, int scale = 1);

// A plate's lettering: `cp437` in black, centred in its box.
void plate_lettering(Canvas& c, const Font& f, const PlanPlate& p, const std::string& cp437);

// One reel symbol of kind `art` (a Symbol of the machine's layout), centred at (cx, cy),
// about 56 pixels high.
void draw_symbol(Canvas& c, const Font& f, int art, double cx, double cy);

// The texts of the speech bubbles, modes 1..7 (UTF-8, lines separated by '\n').
extern const char* const kBubbleTexts[7];

}  // namespace art
