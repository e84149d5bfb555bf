// SPDX-License-Identifier: GPL-3.0-or-later
#include "art/reels.h"

#include <algorithm>
#include <cmath>

#include "data/mirda_layout.h"

namespace art {

using namespace mirda;

namespace {

// The reel band behind the symbols: cream in the middle, shaded towards the edges.
void band_base(Canvas& c) {
  const int h = c.h;
  for (int y = 0; y < h; ++y) {
    const double t = std::abs(y - h / 2.0) / (h / 2.0);  // 0 middle .. 1 edge
    Paint p;
    if (t < 0.55) p = solid(CREME);
    else if (t < 0.8) p = mix(CREME, HELLGRAU, int((t - 0.55) / 0.25 * 16));
    else p = mix(HELLGRAU, GRAU, int((t - 0.8) / 0.2 * 16));
    fill_rect(c, 0, y, c.w, 1, p);
  }
}

}  // namespace

Canvas reel_window(const Band& band, const ReelMeasure& m, int pos, int shift) {
  Canvas c = canvas(m.w, m.h, CREME);
  band_base(c);
  const int n = int(band.size());
  for (int k = -2; k <= 2 && n > 0; ++k) {
    const int p = ((pos + k) % n + n) % n;
    // Higher positions lie above: the band runs downwards while spinning.
    const int cy = m.h / 2 - k * m.gap + shift;
    const Canvas& s = *band[size_t(p)];
    blit(c, s, 0, 0, s.w, s.h, m.w / 2 - s.w / 2, cy - s.h / 2, kSeeThrough);
  }
  // Shade the top and bottom edges (the reel's curve) over the symbols.
  for (int y = 0; y < m.h; ++y) {
    const double t = std::abs(y - m.h / 2.0) / (m.h / 2.0);
    if (t < 0.72) continue;
    const int level = int((t - 0.72) / 0.28 * 14);
    for (int x = 0; x < m.w; ++x) {
      static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
      if (kBayer[y & 3][x & 3] < level) put(c, x, y, y < m.h / 2 ? GRAU : SCHWARZ);
    }
  }
  return c;
}

Canvas reel_spin(const Band& band, const ReelMeasure& m, int phase) {
  const int n = std::max<int>(1, int(band.size()));
  const Canvas c = reel_window(band, m, phase * 7 % n, phase * 20);
  Canvas out = c;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      // Each pixel takes one of the pixels up to 12 lines above it, in a fixed pattern.
      const int d = (x * 7 + y * 3 + phase * 5) % 13;
      out.px[size_t(y) * c.w + x] = get(c, x, std::max(0, y - d));
    }
  // Speed lines.
  for (int x = 10 + phase * 9; x < c.w - 6; x += 27) fill_rect(out, x, 8, 1, c.h - 16, mix(CREME, HELLGRAU, 8));
  return out;
}

void small_symbol(Canvas& c, const Canvas& symbol, int cx, int cy) {
  const int x0 = symbol.w / 2 - 30, y0 = symbol.h / 2 - 30;
  for (int yy = 0; yy < 10; ++yy)
    for (int xx = 0; xx < 12; ++xx) {
      int n[256] = {};
      for (int dy = 0; dy < 6; ++dy)
        for (int dx = 0; dx < 5; ++dx) {
          const int sx = x0 + xx * 5 + dx, sy = y0 + yy * 6 + dy;
          const bool inside = sx >= 0 && sy >= 0 && sx < symbol.w && sy < symbol.h;
          ++n[inside ? get(symbol, sx, sy) : kSeeThrough];
        }
      int best = kSeeThrough, bn = 0;
      for (int v = 0; v < 255; ++v)
        if (n[v] > bn) bn = n[v], best = v;
      if (best != kSeeThrough && best != CREME && bn >= 8) put(c, cx - 6 + xx, cy - 5 + yy, uint8_t(best));
    }
}

}  // namespace art
