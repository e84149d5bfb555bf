// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing for the builder of the game directory: a canvas of colour numbers 0..15 with
// anti-alias-free primitives, dithered shading between two colours, lettering in the
// system font (scaled), and the cut of a rectangle into a planar image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct T_BILD;

namespace art {

struct Canvas {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // colour numbers, row by row
};

Canvas canvas(int w, int h, uint8_t background);
inline uint8_t get(const Canvas& c, int x, int y) { return c.px[size_t(y) * c.w + x]; }
void put(Canvas& c, int x, int y, uint8_t colour);  // clipped

// Pattern fill: the pixel gets `a` or `b` by an ordered 4x4 dither at `level` (0 = all a,
// 16 = all b). Shapes take a Paint so they can be plain or shaded.
struct Paint {
  uint8_t a = 0, b = 0;
  int level = 0;            // 0..16, for a flat mix
  int slope = 0;             // 0 flat, 1 vertical (a at top .. b at bottom), 2 horizontal
  int g0 = 0, g1 = 0;       // gradient range (y or x) when grad != 0
};
inline Paint solid(uint8_t c) { return Paint{c, c, 0, 0, 0, 0}; }
inline Paint mix(uint8_t a, uint8_t b, int level) { return Paint{a, b, level, 0, 0, 0}; }
inline Paint vslope(uint8_t a, uint8_t b, int y0, int y1) { return Paint{a, b, 0, 1, y0, y1}; }
inline Paint hslope(uint8_t a, uint8_t b, int x0, int x1) { return Paint{a, b, 0, 2, x0, x1}; }
uint8_t paint_at(const Paint& p, int x, int y);

void fill_rect(Canvas& c, int x, int y, int w, int h, const Paint& p);
void frame(Canvas& c, int x, int y, int w, int h, int thickness, uint8_t colour);
// Raised (light top-left, dark bottom-right) or sunken bevel of the given width.
void bevel(Canvas& c, int x, int y, int w, int h, int width, uint8_t light, uint8_t dark);
void round_rect(Canvas& c, int x, int y, int w, int h, int r, const Paint& p);
void ellipse(Canvas& c, double cx, double cy, double rx, double ry, const Paint& p);
void ring(Canvas& c, double cx, double cy, double r_out, double r_in, uint8_t colour);
struct Pt { double x, y; };
void polygon(Canvas& c, const std::vector<Pt>& pts, const Paint& p);
void line(Canvas& c, double x0, double y0, double x1, double y1, double width, uint8_t colour);
// Replace colour `from` by `to` inside a rectangle (recolouring a drawn part).
void recolour(Canvas& c, int x, int y, int w, int h, uint8_t from, uint8_t to);
// Copy a rectangle of `src` onto `dst` at (dx, dy); `transparent` >= 0 skips that colour.
void blit(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy,
          int transparent = -1);

// The system font: 256 glyphs of 8 x 16 from assets/font/vga8x16.txt.
struct Font {
  uint8_t glyph[256][16];
};
bool load_font(const std::string& path, Font* f, std::string* error);
// Text (CP437 bytes) with its top-left corner at (x, y), each font pixel scale x scale;
// bg < 0 leaves the background. Returns the width in pixels.
int text(Canvas& c, const Font& f, int x, int y, const std::string& cp437, uint8_t fg,
         int scale = 1, int bg = -1);
int text_width(const std::string& cp437, int scale = 1);
// Text centred in the box (x, y, w, h); with a one-pixel shadow when shadow >= 0.
void text_centred(Canvas& c, const Font& f, int x, int y, int w, int h,
                  const std::string& cp437, uint8_t fg, int scale = 1, int shadow = -1);

// The rectangle (column x_col, line y, w_cols columns, h lines) of the canvas as a planar
// image in memory positioned at (x_col + pos_dx, y + pos_dy), with the planes of
// `plane_mask`. Returns nullptr when the image cannot be made.
T_BILD* to_image(const Canvas& c, int x_col, int y, int w_cols, int h, unsigned plane_mask,
                int pos_x_col, int pos_y);

}  // namespace art
