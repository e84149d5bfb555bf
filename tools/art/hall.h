// SPDX-License-Identifier: GPL-3.0-or-later
// The system pictures of the hall RAVEDE: the message box (10) with its three button rows
// (11-13) and the dialog pictures (15-19), drawn onto canvases at the rectangles the
// message box and the dialog tables use.
#pragma once

#include <string>
#include <vector>

#include "art/canvas.h"

namespace art {

// One picture of the hall: the canvas and the part of it that becomes the image (columns
// and lines of the canvas; the image is positioned at that same place, relative to the
// origin the box or dialog is drawn at).
struct HallPicture {
  int num;
  Canvas c;
  int x_col, y, w_cols, h;
};

std::vector<HallPicture> hall_pictures(const Font& font);

}  // namespace art
