// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of PNG pictures as colour numbers of a machine: each pixel found by its
// colour value among the 16 colours of a colour group, whatever the PNG's colour type and
// the order of its palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/png.h"

// The colour number a fully transparent pixel gets when transparency is kept.
inline constexpr uint8_t kTransparentColour = 255;

struct ColourMatch {
  unsigned planes = 0xF;     // where two colour numbers have one value: the lowest these hold
  bool nearest = false;     // a colour not among the 16 takes the nearest one
  bool transparent = false; // fully transparent pixels: kTransparentColour instead of colour 0
  std::string source;         // the 16 colours in words, for the message ("colour group 0 of DIR")
};

// The colour number of every pixel of `png` among the 16 colours `pal` (0x00RRGGBB).
// Where two colour numbers have the same value, a palette PNG's own entry number decides
// when it is one of them (a picture saved as it was exported), else the lowest number the
// planes hold. A fully transparent pixel is colour 0 (or kTransparentColour). A colour not
// among the 16, or a partly transparent pixel, is refused in one line naming the first
// such pixel; with `nearest` it takes the nearest colour instead (a pixel half
// transparent or less counts as fully transparent), and *moved counts those pixels.
bool picture_colours(const PngPicture& png, const uint32_t pal[16], const ColourMatch& choice,
                 std::vector<uint8_t>* colours, long* moved, std::string* error);

// The colour of the 16 nearest to 0x00RRGGBB.
int nearest_colour(uint32_t rgb, const uint32_t pal[16]);

// Colour group `group` of machine `aut`'s loaded colour table (dacaut), as 0x00RRGGBB.
bool machine_colours(int aut, int group, uint32_t pal[16], std::string* error);
