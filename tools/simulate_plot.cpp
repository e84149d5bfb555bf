// SPDX-License-Identifier: GPL-3.0-or-later
// The plot of a simulation: above, the payout ratio converging over the games (the batch
// sums merged across the workers), with the final ratio and its confidence band; below,
// the distribution of the money won per game on a logarithmic count scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "art/canvas.h"
#include "host/png.h"
#include "platform/pc_host.h"
#include "simulate.h"
#include "tool.h"

namespace {

// Draws two charts into a pixel array in memory and hands it to png_write_rgb as the last step.
// sim_plot_write takes the totals from sim_ratio, the curve from history and the bars from the
// game_win histogram. PlotImage clips to the canvas, so a computed position may lie outside it.
// Later drawing covers earlier drawing, so the band comes first, then the grid, the curve or bars,
// and the axes.
constexpr int W = 800;
constexpr int H = 620;

struct PlotImage {
  std::vector<uint32_t> px = std::vector<uint32_t>(size_t(W) * H, 0xFFFFFF);
  void dot(int x, int y, uint32_t c) {
    if (x >= 0 && x < W && y >= 0 && y < H) px[size_t(y) * W + size_t(x)] = c;
  }
  void rect(int x1, int y1, int x2, int y2, uint32_t c) {
    for (int y = std::max(0, y1); y <= std::min(H - 1, y2); ++y)
      for (int x = std::max(0, x1); x <= std::min(W - 1, x2); ++x) px[size_t(y) * W + size_t(x)] = c;
  }
  // Bresenham's algorithm: dy is kept negative, e carries the error of both axes, and one round
  // may step in x, in y or in both. The end point is drawn before the loop stops.
  void line(int x0, int y0, int x1, int y1, uint32_t c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int e = dx + dy;
    for (;;) {
      dot(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * e;
      if (e2 >= dy) { e += dy; x0 += sx; }
      if (e2 <= dx) { e += dx; y0 += sy; }
    }
  }
  // Text in the system's 8 x 16 font (the glyphs of its FONT.SHB), else in the
  // stand-in's text-screen font.
  void text(int x, int y, const std::string& t, uint32_t c) {
    static art::Font font;
    // Static, so the font file is read at the first text call; a failed load is not retried and
    // leaves the built-in table in use.
    static const bool loaded = [] {
      std::string error;
      return art::load_font(tool_assets_dir() + "/font/vga8x16.txt", &font, &error);
    }();
    for (unsigned char ch : t) {
      const uint8_t* g = loaded ? font.glyph[ch] : pc_font8x16 + 16 * ch;
      for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 8; ++b)
          if (g[r] & (0x80 >> b)) dot(x + b, y + r, c);
      x += 8;
    }
  }
};

std::string fixed(double v, int decimals) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

std::string whole_number(uint64_t v) { return std::to_string(static_cast<unsigned long long>(v)); }

// The running ratio over the games: after i stretches of every worker (worker order of
// the merge), with the games played up to there.
std::vector<double> history(const SimStats& s, std::vector<uint64_t>* games_until) {
  std::vector<double> r;
  const size_t wn = s.worker_stretches.size();
  std::vector<size_t> head(wn, 0);
  size_t p = 0, maxn = 0;
  for (size_t w = 0; w < wn; ++w) {
    const size_t n = size_t(std::max(0, s.worker_stretches[w]));
    // The stretches lie worker after worker in one list, so a running sum gives where a worker's
    // part begins: counts 3 and 2 give heads 0 and 3.
    head[w] = p;
    p += n;
    maxn = std::max(maxn, n);
  }
  uint64_t paid_sum = 0, won_now = 0, sp = 0;
  for (size_t i = 0; i < maxn; ++i) {
    for (size_t w = 0; w < wn; ++w) {
      // A worker with fewer stretches drops out of later rounds. With counts 3 and 2, round 0 adds
      // entries 0 and 3, round 1 entries 1 and 4, round 2 entry 2 alone.
      if (i >= size_t(std::max(0, s.worker_stretches[w])) || head[w] + i >= s.stretches.size()) continue;
      const SimStretch& x = s.stretches[head[w] + i];
      paid_sum += x.paid;
      won_now += x.won;
      sp += x.games;
    }
    r.push_back(paid_sum ? double(won_now) / double(paid_sum) : 0.0);
    games_until->push_back(sp);
  }
  return r;
}

}  // namespace

bool sim_plot_write(const std::string& path, const SimStats& s, std::string* error) {
  PlotImage b;
  const uint32_t black = 0x000000, grey = 0xC8C8C8, blue = 0x1F4FBF, red = 0xC02020,
                 green = 0x2F8F2F, band = 0xE4ECFA;
  const SimRatio q = sim_ratio(s);

  // Above: the ratio over the games.
  const int ox = 80, oy = 52, bw = W - 120, bh = 228;
  b.text(ox, 4, "Payout ratio over the games (" + whole_number(s.games) + " games)", black);
  b.text(8, 26, "payout ratio", black);  // the y axis
  std::vector<uint64_t> upto;
  const std::vector<double> v = history(s, &upto);
  double lo = q.quote, hi = q.quote;
  // The first twentieth of the points (20 of 400) does not widen the scale, since a ratio over few
  // games swings far; ypos clamps what falls outside.
  for (size_t i = v.size() / 20; i < v.size(); ++i) {
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
  lo = std::min(lo, q.batch_mean_ratio - q.half_width);
  hi = std::max(hi, q.batch_mean_ratio + q.half_width);
  // This also keeps ypos from dividing by zero. A span of 0.600 to 0.610 becomes 0.590 to 0.620,
  // then 0.587 to 0.623 with the margin.
  if (hi - lo < 0.02) {
    lo -= 0.01;
    hi += 0.01;
  }
  const double margin = (hi - lo) * 0.1;
  lo = std::max(0.0, lo - margin);
  hi += margin;
  auto ypos = [&](double r) {
    const double t = (r - lo) / (hi - lo);
    return oy + bh - int(std::lround(std::clamp(t, 0.0, 1.0) * bh));
  };
  // Pixel rows grow downwards, so the upper bound comes first. sim_ratio computes a half width
  // from two batches on.
  if (q.batches >= 2) b.rect(ox, ypos(q.batch_mean_ratio + q.half_width), ox + bw, ypos(q.batch_mean_ratio - q.half_width), band);
  for (int k = 0; k <= 4; ++k) {
    const double r = lo + (hi - lo) * k / 4;
    const int y = ypos(r);
    b.line(ox, y, ox + bw, y, grey);
    b.text(8, y - 8, fixed(100 * r, 2) + "%", black);
  }
  b.line(ox, ypos(q.quote), ox + bw, ypos(q.quote), red);
  if (!v.empty()) {
    int px = -1, py = -1;
    for (size_t i = 0; i < v.size(); ++i) {
      const int x = ox + int(double(upto[i]) / double(std::max<uint64_t>(1, s.games)) * bw);
      const int y = ypos(v[i]);
      if (px >= 0) b.line(px, py, x, y, blue);
      else b.dot(x, y, blue);
      px = x;
      py = y;
    }
  }
  b.line(ox, oy, ox, oy + bh, black);
  b.line(ox, oy + bh, ox + bw, oy + bh, black);
  b.text(ox, oy + bh + 4, "0", black);
  const std::string last_label = whole_number(s.games);
  b.text(ox + bw - 8 * int(last_label.size()), oy + bh + 4, last_label, black);
  const std::string x_axis = "games played";
  b.text(ox + (bw - 8 * int(x_axis.size())) / 2, oy + bh + 4, x_axis, black);
  b.text(ox, oy + bh + 22, "final " + fixed(100 * q.quote, 2) + "% (red line), 95% confidence band (shaded)", red);

  // Below: money won per game.
  const int uy = 384, uh = 196;
  b.text(ox, uy - 46, "Money won per game", black);
  b.text(8, uy - 24, "games (log scale)", black);  // the y axis
  const SimHisto& h = s.game_win;
  const uint64_t maxw = h.max();
  const int bar_count = int(std::min<uint64_t>(maxw + 1, 100));
  // Win amounts per bar, possibly a fraction: a largest win of 249 gives 100 bars of 2.5 amounts,
  // so a win of 5 falls into bar 2.
  const double per = double(maxw + 1) / bar_count;
  std::vector<uint64_t> n(size_t(bar_count), 0);
  for (size_t w = 0; w < h.n.size(); ++w) {
    const int k = std::min(bar_count - 1, int(double(w) / per));
    n[size_t(k)] += h.n[w];
  }
  // Starting at 1 gives the scale at least one decade and keeps the divisions by lmax defined.
  // With count + 1 under the logarithm a single game still shows, and 999 games reach the 1e3
  // line.
  double lmax = 1;
  for (uint64_t c : n) lmax = std::max(lmax, std::log10(double(c) + 1));
  for (int k = 0; k <= int(lmax); ++k) {
    const int y = uy + uh - int(k / lmax * uh);
    b.line(ox, y, ox + bw, y, grey);
    b.text(8, y - 8, "1e" + std::to_string(k), black);
  }
  // Whole pixels per bar, so the bars may end before the axis: 100 bars of 6 pixels fill 600 of
  // 680. The label of the largest win is therefore set against the last bar.
  const int bb = std::max(1, bw / bar_count);
  for (int k = 0; k < bar_count; ++k) {
    if (!n[size_t(k)]) continue;
    const int bar_height = int(std::log10(double(n[size_t(k)]) + 1) / lmax * uh);
    b.rect(ox + k * bb + 1, uy + uh - bar_height, ox + (k + 1) * bb - 1, uy + uh, green);
  }
  b.line(ox, uy, ox, uy + uh, black);
  b.line(ox, uy + uh, ox + bw, uy + uh, black);
  b.text(ox, uy + uh + 4, "0", black);
  const std::string mx = whole_number(maxw);
  b.text(ox + bar_count * bb - 8 * int(mx.size()), uy + uh + 4, mx, black);
  const std::string game_axis = "money won in one game (units of 0.10 DM)";
  b.text(ox + (bw - 8 * int(game_axis.size())) / 2, uy + uh + 4, game_axis, black);

  return png_write_rgb(path, b.px.data(), W, H, error);
}
