// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon for the desktop: the machine's three reels showing three sevens in a
// chrome frame on the blue cabinet, drawn with the machine's art in its 16 colours.
#pragma once

#include <cstdint>
#include <vector>

#include "art/canvas.h"

namespace art {

inline constexpr int kIconLarge = 256;

// The icon at 256 x 256 pixels: colour numbers and, per pixel, whether it is covered
// (outside the cabinet's rounded outline the icon is transparent).
Canvas icon_picture(const Font& f, std::vector<uint8_t>* coverage);

// The icon as RGBA (8 bits each, row by row) at `groesse` x `groesse` pixels, made from the
// 256-pixel picture in colour group 0 by averaging the covered area of each target pixel.
std::vector<uint8_t> icon_rgba(const Font& f, int groesse);

}  // namespace art
