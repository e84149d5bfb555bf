// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_colours.h"

#include <cstdio>

#include "data/globals.h"

// Turns pixels into numbers from a 16-colour palette. machine_colours unpacks a loaded colour
// group into 0x00RRGGBB values, and picture_colours looks up each opaque pixel by exact value,
// falling back to nearest_colour only when the caller allows it. Nothing is kept between calls:
// results go out through the pointers, and a refusal returns false with the reason in *error,
// while *colours keeps the pixels handled so far.
int nearest_colour(uint32_t rgb, const uint32_t pal[16]) {
  const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
  int best = 0;
  long best_d = -1;
  for (int k = 0; k < 16; ++k) {
    const int pr = int(pal[k] >> 16 & 0xFF), pg = int(pal[k] >> 8 & 0xFF), pb = int(pal[k] & 0xFF);
    const long d = long(r - pr) * (r - pr) + long(g - pg) * (g - pg) + long(b - pb) * (b - pb);
    // Strictly less, so at equal distance the lowest number wins.
    if (best_d < 0 || d < best_d) best_d = d, best = k;
  }
  return best;
}

bool picture_colours(const PngPicture& png, const uint32_t pal[16], const ColourMatch& choice,
                 std::vector<uint8_t>* colours, long* moved, std::string* error) {
  const size_t n = size_t(png.w) * size_t(png.h);
  const uint8_t blank = choice.transparent ? kTransparentColour : 0;
  colours->assign(n, 0);
  *moved = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t argb = png.argb[i], rgb = argb & 0xFFFFFF, alpha = argb >> 24;
    auto pixel = [&] {
      return "pixel " + std::to_string(i % size_t(png.w)) + "," + std::to_string(i / size_t(png.w));
    };
    if (alpha == 0) {
      (*colours)[i] = blank;
      continue;
    }
    if (alpha < 255) {
      if (!choice.nearest) {
        *error = pixel() + " is partly transparent (alpha " + std::to_string(alpha) +
                 "); a picture has opaque or fully transparent pixels (--nearest takes the "
                 "nearest colour)";
        return false;
      }
      (*colours)[i] = alpha < 128 ? blank : uint8_t(nearest_colour(rgb, pal));
      ++*moved;
      continue;
    }
    // Three lookups share c, and a later one runs only while c is still -1: the PNG's own entry,
    // the lowest match within planes, the lowest match at all. With one value at 2 and 5 and
    // planes 0x5, number 2 needs a bit outside the planes, so 5 is taken.
    int c = -1;
    if (!png.index.empty() && png.index[i] < 16 && (pal[png.index[i]] & 0xFFFFFF) == rgb)
      c = png.index[i];
    for (int k = 0; k < 16 && c < 0; ++k)
      if ((pal[k] & 0xFFFFFF) == rgb && (unsigned(k) & ~choice.planes) == 0) c = k;
    for (int k = 0; k < 16 && c < 0; ++k)
      if ((pal[k] & 0xFFFFFF) == rgb) c = k;
    if (c < 0) {
      if (!choice.nearest) {
        char colour_text[8];
        std::snprintf(colour_text, sizeof colour_text, "#%06X", unsigned(rgb));
        *error = pixel() + " has the colour " + colour_text + ", which is not among " + choice.source +
                 " (--nearest takes the nearest colour)";
        return false;
      }
      c = nearest_colour(rgb, pal);
      ++*moved;
    }
    (*colours)[i] = uint8_t(c);
  }
  return true;
}

bool machine_colours(int aut, int group, uint32_t pal[16], std::string* error) {
  if (group < 0 || group >= int(dacaut[aut].akt) || dacaut[aut].buf[group] == nullptr) {
    *error = "the colour file has no group " + std::to_string(group);
    return false;
  }
  const uint8_t* g = reinterpret_cast<const uint8_t*>(dacaut[aut].buf[group]);
  // Widens a 6-bit level to 8 bits by repeating its top bits: 63 becomes 252 | 3 = 255, and 32
  // becomes 128 | 2 = 130.
  auto to_8bit = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)) & 0xFF; };
  for (int k = 0; k < 16; ++k) pal[k] = to_8bit(g[3 * k]) << 16 | to_8bit(g[3 * k + 1]) << 8 | to_8bit(g[3 * k + 2]);
  return true;
}
