// SPDX-License-Identifier: GPL-3.0-or-later
// The reel pictures made from symbol pictures: the window of a reel at each stop (the
// stop's symbol in the middle, the neighbours' halves above and below, on the shaded
// band), the spinning images (the band blurred along its travel), and the small symbols
// of the win plan. The default machine's reels and any author's come from here.
#pragma once

#include <vector>

#include "art/canvas.h"

namespace art {

// A symbol picture: colour numbers, kSeeThrough where the band shows through. Its
// middle pixel (w / 2, h / 2) lies on the middle of the symbol's place on the band.
inline constexpr uint8_t kSeeThrough = 255;

// The place of a reel window: its size and the distance of two symbols on the band.
struct ReelMeasure {
  int w = 96, h = 120;
  int gap = 60;
};

// A reel's band: the symbol picture of each stop, in the order of the stops (the band
// runs downwards while spinning: stop p + 1 lies above stop p).
using Band = std::vector<const Canvas*>;

// The window showing stop `pos`, the band shifted down by `shift` pixels.
Canvas reel_window(const Band& band, const ReelMeasure& m, int pos, int shift = 0);
// Spinning image `phase` (0, 1, 2, ...): the band at a stop and an offset of its own,
// each pixel taken from one up to 12 lines above it, with speed lines.
Canvas reel_spin(const Band& band, const ReelMeasure& m, int phase);
// The win plan's small symbol (12 x 10 pixels) of a symbol picture, centred at (cx, cy)
// of `c`: the commonest colour of each 5 x 6 block of the middle 60 x 60 pixels, where
// enough of the block is drawn (the band's cream and the see-through pixels are left out).
void small_symbol(Canvas& c, const Canvas& symbol, int cx, int cy);

}  // namespace art
