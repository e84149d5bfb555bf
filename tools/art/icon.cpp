// SPDX-License-Identifier: GPL-3.0-or-later
#include "art/icon.h"

#include <algorithm>
#include <cmath>

#include "art/machine.h"
#include "base/cp437.h"
#include "data/mirda_layout.h"

namespace art {

using namespace mirda;

Canvas icon_picture(const Font& f, std::vector<uint8_t>* coverage) {
  const int n = kIconLarge;
  Canvas c = canvas(n, n, SCHWARZ);
  // Cabinet: brown wooden rim, dark blue body shaded towards the bottom.
  round_rect(c, 0, 8, n, n - 16, 36, solid(SCHWARZ));
  round_rect(c, 3, 11, n - 6, n - 22, 33, solid(BRAUN));
  round_rect(c, 11, 19, n - 22, n - 38, 26, vslope(DUNKELBLAU, SCHWARZ, 19, n + 40));

  // Title plate.
  round_rect(c, 30, 30, n - 60, 40, 8, solid(GELB));
  round_rect(c, 33, 33, n - 66, 34, 6, vslope(ROT, DUNKELROT, 33, 67));
  text_centred(c, f, 33, 33, n - 66, 34, cp437::from_utf8("TALVO"), GELB, 2, SCHWARZ);

  // Three reels behind a chrome frame, each showing a seven on its band.
  const int rx = 30, ry = 88, rw = 62, rh = 110, gap = 4;
  fill_rect(c, rx - 6, ry - 6, 3 * rw + 2 * gap + 12, rh + 12, solid(SCHWARZ));
  for (int r = 0; r < 3; ++r) {
    int x = rx + r * (rw + gap);
    for (int y = 0; y < rh; ++y) {
      double t = std::abs(y - rh / 2.0) / (rh / 2.0);
      Paint p = t < 0.55 ? solid(CREME)
                : t < 0.8 ? mix(CREME, HELLGRAU, int((t - 0.55) / 0.25 * 16))
                          : mix(HELLGRAU, GRAU, int((t - 0.8) / 0.2 * 16));
      fill_rect(c, x, ry + y, rw, 1, p);
    }
    draw_symbol(c, f, S_SIEBEN, x + rw / 2.0, ry + rh / 2.0);
    frame(c, x - 1, ry - 1, rw + 2, rh + 2, 1, GRAU);
  }
  // Chrome frame round all three and the red markers of the win line.
  int fw = 3 * rw + 2 * gap;
  for (int i = 0; i < 4; ++i)
    bevel(c, rx - 6 + i, ry - 6 + i, fw + 12 - 2 * i, rh + 12 - 2 * i, 1, i < 2 ? WEISS : HELLGRAU,
          i < 2 ? GRAU : HELLGRAU);
  int my = ry + rh / 2;
  polygon(c, {{double(rx - 16), my - 9.0}, {double(rx - 16), my + 9.0}, {double(rx - 5), my + 0.0}},
          solid(ROT));
  polygon(c, {{double(rx + fw + 16), my - 9.0}, {double(rx + fw + 16), my + 9.0},
              {double(rx + fw + 5), my + 0.0}},
          solid(ROT));

  // A row of lamps below: lit amber, red and green bulbs.
  const uint8_t lamp_colours[5] = {GELB, ROT, HELLGRUEN, ROT, GELB};
  for (int i = 0; i < 5; ++i) {
    double cx = 58 + i * 35, cy = 226;
    ellipse(c, cx, cy, 11, 11, solid(SCHWARZ));
    ellipse(c, cx, cy, 9, 9, solid(lamp_colours[i]));
    ellipse(c, cx - 3, cy - 3, 3, 2.5, solid(WEISS));
  }

  if (coverage) {
    Canvas m = canvas(n, n, 0);
    round_rect(m, 0, 8, n, n - 16, 36, solid(1));
    *coverage = m.px;
  }
  return c;
}

std::vector<uint8_t> icon_rgba(const Font& f, int groesse) {
  std::vector<uint8_t> coverage;
  Canvas c = icon_picture(f, &coverage);
  const int n = kIconLarge;
  std::vector<uint8_t> out(size_t(groesse) * groesse * 4, 0);
  const double s = double(n) / groesse;
  for (int ty = 0; ty < groesse; ++ty)
    for (int tx = 0; tx < groesse; ++tx) {
      // The target pixel covers [x0, x1) x [y0, y1) of the big picture; each source pixel
      // counts with the part of it that lies inside.
      double x0 = tx * s, x1 = x0 + s, y0 = ty * s, y1 = y0 + s;
      double sum[3] = {0, 0, 0}, area = 0, covered = 0;
      for (int sy = int(y0); sy < std::min(n, int(std::ceil(y1))); ++sy)
        for (int sx = int(x0); sx < std::min(n, int(std::ceil(x1))); ++sx) {
          double wx = std::min(x1, sx + 1.0) - std::max(x0, double(sx));
          double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
          double w = wx * wy;
          if (w <= 0) continue;
          area += w;
          if (!coverage[size_t(sy) * n + sx]) continue;
          covered += w;
          uint8_t col = get(c, sx, sy);
          for (int a = 0; a < 3; ++a) sum[a] += w * (kFarben[col][a] * 255.0 / 63.0);
        }
      uint8_t* p = &out[(size_t(ty) * groesse + tx) * 4];
      if (covered > 0)
        for (int a = 0; a < 3; ++a) p[a] = uint8_t(std::lround(sum[a] / covered));
      p[3] = uint8_t(std::lround(255.0 * covered / area));
    }
  return out;
}

}  // namespace art
