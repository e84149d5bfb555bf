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
inline constexpr uint8_t kBildDurchsichtig = 255;

struct BildFarbenWahl {
  unsigned planes = 0xF;     // where two colour numbers have one value: the lowest these hold
  bool naechste = false;     // a colour not among the 16 takes the nearest one
  bool durchsichtig = false; // fully transparent pixels: kBildDurchsichtig instead of colour 0
  std::string woher;         // the 16 colours in words, for the message ("colour group 0 of DIR")
};

// The colour number of every pixel of `png` among the 16 colours `pal` (0x00RRGGBB).
// Where two colour numbers have the same value, a palette PNG's own entry number decides
// when it is one of them (a picture saved as it was exported), else the lowest number the
// planes hold. A fully transparent pixel is colour 0 (or kBildDurchsichtig). A colour not
// among the 16, or a partly transparent pixel, is refused in one line naming the first
// such pixel; with `naechste` it takes the nearest colour instead (a pixel half
// transparent or less counts as fully transparent), and *verschoben counts those pixels.
bool bild_farben(const PngPicture& png, const uint32_t pal[16], const BildFarbenWahl& wahl,
                 std::vector<uint8_t>* farben, long* verschoben, std::string* error);

// The colour of the 16 nearest to 0x00RRGGBB.
int naechste_farbe(uint32_t rgb, const uint32_t pal[16]);

// Colour group `gruppe` of machine `aut`'s loaded colour table (dacaut), as 0x00RRGGBB.
bool maschinen_farben(int aut, int gruppe, uint32_t pal[16], std::string* error);
