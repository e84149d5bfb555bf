// SPDX-License-Identifier: GPL-3.0-or-later
#include "art/canvas.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "display/bild.h"
#include "tool.h"

namespace art {

namespace {

// 4x4 ordered dither thresholds 0..15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

// The pixel vector holds w * h entries row by row, and the later index y * w + x relies on that.
// The size_t cast makes both products run in size_t instead of int.
Canvas canvas(int w, int h, uint8_t background) {
  Canvas c;
  c.w = w;
  c.h = h;
  c.px.assign(size_t(w) * h, background);
  return c;
}

// Pixels off the canvas are dropped, so callers may draw over the edge. Only the low four bits are
// kept: 17 is stored as 1.
void put(Canvas& c, int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= c.w || y >= c.h) return;
  c.px[size_t(y) * c.w + x] = colour & 15;
}

uint8_t paint_at(const Paint& p, int x, int y) {
  int level = p.level;
  if (p.slope != 0) {
    int pos = p.slope == 1 ? y : x;
    int span = p.g1 - p.g0;
    // An empty or reversed range becomes a hard edge at g1, which also keeps the division below
    // from seeing a zero span.
    if (span <= 0) {
      level = pos >= p.g1 ? 16 : 0;
    } else {
      // With g0 = 10 and g1 = 26, position 14 gives 16 * 4 / 16 = level 4. Positions outside the
      // range are clamped and stay plain a or plain b.
      level = int(std::lround(16.0 * (pos - p.g0) / span));
      level = std::clamp(level, 0, 16);
    }
  }
  // The strict comparison against thresholds 0..15 makes level 0 all a and level 16 all b; level 4
  // turns 4 of 16 pixels to b. The pattern is tied to canvas coordinates, so neighbouring shapes
  // continue it without a seam.
  return kBayer[y & 3][x & 3] < level ? p.b : p.a;
}

void fill_rect(Canvas& c, int x, int y, int w, int h, const Paint& p) {
  // Clipping comes first, so the loop can write without checks: x = -3 with w = 5 fills columns 0
  // and 1. A zero or negative size leaves the loops empty.
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(c.w, x + w), y1 = std::min(c.h, y + h);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) c.px[size_t(yy) * c.w + xx] = paint_at(p, xx, yy);
}

void frame(Canvas& c, int x, int y, int w, int h, int t, uint8_t colour) {
  fill_rect(c, x, y, w, t, solid(colour));
  fill_rect(c, x, y + h - t, w, t, solid(colour));
  fill_rect(c, x, y, t, h, solid(colour));
  fill_rect(c, x + w - t, y, t, h, solid(colour));
}

// Each pass draws a one-pixel outline, inset by one more pixel. Dark follows light, so the
// top-right and bottom-left corner pixels end up dark.
void bevel(Canvas& c, int x, int y, int w, int h, int width, uint8_t light, uint8_t dark) {
  for (int i = 0; i < width; ++i) {
    fill_rect(c, x + i, y + i, w - 2 * i, 1, solid(light));
    fill_rect(c, x + i, y + i, 1, h - 2 * i, solid(light));
    fill_rect(c, x + i, y + h - 1 - i, w - 2 * i, 1, solid(dark));
    fill_rect(c, x + w - 1 - i, y + i, 1, h - 2 * i, solid(dark));
  }
}

void round_rect(Canvas& c, int x, int y, int w, int h, int r, const Paint& p) {
  // Half the shorter side is the limit, or opposite corner zones would overlap: 10 x 6 with r = 8
  // uses 3.
  r = std::min({r, w / 2, h / 2});
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      // Distances into a corner zone count from 1 beside the straight part to r at the outer edge;
      // 0 means outside the zone on that axis.
      int dx = 0, dy = 0;
      if (xx < x + r) dx = x + r - xx;
      else if (xx >= x + w - r) dx = xx - (x + w - r - 1);
      if (yy < y + r) dy = y + r - yy;
      else if (yy >= y + h - r) dy = yy - (y + h - r - 1);
      // Only pixels in both zones can be cut, and 0.5 moves the measure to the pixel centre. For r
      // = 4 the outermost pixel gives 24.5 > 16 and is skipped, while its diagonal neighbour gives
      // 12.5 and stays.
      if (dx > 0 && dy > 0 && (dx - 0.5) * (dx - 0.5) + (dy - 0.5) * (dy - 0.5) > double(r) * r)
        continue;
      if (xx >= 0 && yy >= 0 && xx < c.w && yy < c.h) c.px[size_t(yy) * c.w + xx] = paint_at(p, xx, yy);
    }
  }
}

void ellipse(Canvas& c, double cx, double cy, double rx, double ry, const Paint& p) {
  if (rx <= 0 || ry <= 0) return;
  int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
  for (int yy = y0; yy <= y1; ++yy)
    for (int xx = x0; xx <= x1; ++xx) {
      // Dividing by the radii turns the ellipse into a unit circle, tested at the pixel centre.
      double dx = (xx + 0.5 - cx) / rx, dy = (yy + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0 && xx >= 0 && yy >= 0 && xx < c.w && yy < c.h)
        c.px[size_t(yy) * c.w + xx] = paint_at(p, xx, yy);
    }
}

void ring(Canvas& c, double cx, double cy, double r_out, double r_in, uint8_t colour) {
  int y0 = int(std::floor(cy - r_out)), y1 = int(std::ceil(cy + r_out));
  int x0 = int(std::floor(cx - r_out)), x1 = int(std::ceil(cx + r_out));
  for (int yy = y0; yy <= y1; ++yy)
    for (int xx = x0; xx <= x1; ++xx) {
      double dx = xx + 0.5 - cx, dy = yy + 0.5 - cy;
      double d2 = dx * dx + dy * dy;
      if (d2 <= r_out * r_out && d2 >= r_in * r_in) put(c, xx, yy, colour);
    }
}

void polygon(Canvas& c, const std::vector<Pt>& pts, const Paint& p) {
  if (pts.size() < 3) return;
  double ymin = pts[0].y, ymax = pts[0].y;
  for (const Pt& q : pts) {
    ymin = std::min(ymin, q.y);
    ymax = std::max(ymax, q.y);
  }
  for (int yy = int(std::floor(ymin)); yy <= int(std::ceil(ymax)); ++yy) {
    double sy = yy + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Pt& a = pts[i];
      const Pt& b = pts[(i + 1) % pts.size()];
      // An edge counts its upper end but not its lower one, so a vertex shared by two edges isn't
      // counted twice where the outline passes through. Horizontal edges never match, which keeps
      // the division below from hitting zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings are taken in pairs, so concave outlines work. A pixel is filled when its
    // centre lies between them: crossings 2.0 and 5.0 fill columns 2 to 4.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int xx = int(std::ceil(xs[i] - 0.5)); xx <= int(std::floor(xs[i + 1] - 0.5)); ++xx)
        if (xx >= 0 && yy >= 0 && xx < c.w && yy < c.h) c.px[size_t(yy) * c.w + xx] = paint_at(p, xx, yy);
  }
}

void line(Canvas& c, double x0, double y0, double x1, double y1, double width, uint8_t colour) {
  double dx = x1 - x0, dy = y1 - y0;
  double len = std::sqrt(dx * dx + dy * dy);
  // A line without length has no direction to divide by, so it becomes a dot.
  if (len < 1e-9) {
    ellipse(c, x0, y0, width / 2, width / 2, solid(colour));
    return;
  }
  // This is the line's normal scaled to half the width; the four corners lie at plus and minus
  // this offset from the ends.
  double nx = -dy / len * width / 2, ny = dx / len * width / 2;
  polygon(c, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}},
          solid(colour));
  if (width >= 3) {
    ellipse(c, x0, y0, width / 2, width / 2, solid(colour));
    ellipse(c, x1, y1, width / 2, width / 2, solid(colour));
  }
}

void recolour(Canvas& c, int x, int y, int w, int h, uint8_t from, uint8_t to) {
  for (int yy = std::max(0, y); yy < std::min(c.h, y + h); ++yy)
    for (int xx = std::max(0, x); xx < std::min(c.w, x + w); ++xx) {
      uint8_t& v = c.px[size_t(yy) * c.w + xx];
      if (v == from) v = to;
    }
}

void blit(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy,
          int transparent) {
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      int x = sx + xx, y = sy + yy;
      if (x < 0 || y < 0 || x >= src.w || y >= src.h) continue;
      uint8_t v = get(src, x, y);
      // The comparison is made as int, so -1 matches no pixel and everything is copied.
      if (int(v) == transparent) continue;
      put(dst, dx + xx, dy + yy, v);
    }
}

// On a format error the font may be partly filled, so use it only after true. If the file can't be
// read, it is left untouched.
bool load_font(const std::string& path, Font* f, std::string* error) {
  std::string text;
  if (!tool_read_file(path, &text)) {
    *error = "cannot open " + path;
    return false;
  }
  std::istringstream in(text);
  std::string line_text;
  int code = -1, row = 0, lineno = 0;
  bool seen[256] = {};
  *f = Font{};
  while (std::getline(in, line_text)) {
    ++lineno;
    // Inside a glyph, eight '.'/'#' characters are its next row (a row may begin with
    // '#'); anything else starting with '#' is a comment.
    const bool glyph_row = code >= 0 && row < 16 && line_text.size() == 8 &&
                           line_text.find_first_not_of(".#") == std::string::npos;
    if (line_text.empty() || (line_text[0] == '#' && !glyph_row)) continue;
    if (line_text.rfind("code ", 0) == 0) {
      // A glyph's row count is checked when the next one starts; the last glyph is checked after
      // the loop.
      if (code >= 0 && row != 16) {
        *error = path + ":" + std::to_string(lineno) + ": glyph " + std::to_string(code) +
                 " has " + std::to_string(row) + " rows, not 16";
        return false;
      }
      code = std::atoi(line_text.c_str() + 5);
      if (code < 0 || code > 255) {
        *error = path + ":" + std::to_string(lineno) + ": code out of range";
        return false;
      }
      seen[code] = true;
      row = 0;
      continue;
    }
    if (code < 0 || row >= 16 || line_text.size() != 8) {
      *error = path + ":" + std::to_string(lineno) + ": bad glyph row";
      return false;
    }
    uint8_t bits = 0;
    // The leftmost character becomes the highest bit, the order text() reads: "#......#" gives
    // 0x81.
    for (int i = 0; i < 8; ++i)
      if (line_text[i] == '#') bits |= uint8_t(0x80 >> i);
    f->glyph[code][row++] = bits;
  }
  if (code >= 0 && row != 16) {
    *error = path + ": glyph " + std::to_string(code) + " has " + std::to_string(row) +
             " rows, not 16";
    return false;
  }
  // Requiring all 256 glyphs lets text() look up any byte without a check.
  for (int i = 0; i < 256; ++i)
    if (!seen[i]) {
      *error = path + ": glyph " + std::to_string(i) + " missing";
      return false;
    }
  return true;
}

int text(Canvas& c, const Font& f, int x, int y, const std::string& s, uint8_t fg, int scale,
         int bg) {
  int cx = x;
  // Unsigned bytes keep codes from 128 up from becoming negative indices.
  for (unsigned char ch : s) {
    for (int r = 0; r < 16; ++r)
      for (int b = 0; b < 8; ++b) {
        bool on = f.glyph[ch][r] & (0x80 >> b);
        if (!on && bg < 0) continue;
        fill_rect(c, cx + b * scale, y + r * scale, scale, scale, solid(on ? fg : uint8_t(bg)));
      }
    cx += 8 * scale;
  }
  return cx - x;
}

int text_width(const std::string& s, int scale) { return int(s.size()) * 8 * scale; }

void text_centred(Canvas& c, const Font& f, int x, int y, int w, int h, const std::string& s,
                  uint8_t fg, int scale, int shadow) {
  int tx = x + (w - text_width(s, scale)) / 2;
  int ty = y + (h - 16 * scale) / 2;
  // The shadow is drawn first so that the lettering covers it.
  if (shadow >= 0) text(c, f, tx + std::max(1, scale / 2), ty + std::max(1, scale / 2), s, uint8_t(shadow), scale);
  text(c, f, tx, ty, s, fg, scale);
}

T_BILD* to_image(const Canvas& c, int x_col, int y, int w_cols, int h, unsigned plane_mask,
                int pos_x_col, int pos_y) {
  T_BILD* bz = bild_neu(0, plane_mask, pos_x_col, pos_y, w_cols, h);
  if (bz == nullptr) return nullptr;
  for (int p = 0; p < 4; ++p) {
    if (!(plane_mask & (1u << p))) continue;
    for (int line_no = 0; line_no < h; ++line_no) {
      for (int col = 0; col < w_cols; ++col) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          int px = (x_col + col) * 8 + bit, py = y + line_no;
          // Pixels outside the canvas read as colour 0.
          uint8_t v = (px >= 0 && py >= 0 && px < c.w && py < c.h) ? get(c, px, py) : 0;
          // Plane p carries bit p of the colour number: colour 10 sets planes 1 and 3.
          if (v & (1u << p)) byte |= uint8_t(0x80 >> bit);
        }
        // Line-interleaved single block (sp_mode 0) or a block per plane (sp_mode 1).
        if (bz->sp_mode == 0) {
          int present_before = 0;
          for (int q = 0; q < p; ++q)
            if (plane_mask & (1u << q)) ++present_before;
          int planes = bz->pl_anz;
          uint8_t* data = bild_pl_zeig(bz, 0);
          data[(size_t(line_no) * planes + present_before) * w_cols + col] = byte;
        } else {
          bild_pl_zeig(bz, p)[size_t(line_no) * w_cols + col] = byte;
        }
      }
    }
  }
  return bz;
}

}  // namespace art
