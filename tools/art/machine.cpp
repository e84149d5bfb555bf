// SPDX-License-Identifier: GPL-3.0-or-later
#include "art/machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/cp437.h"
#include "data/mirda_layout.h"
#include "art/reels.h"

namespace art {

using namespace mirda;

const char* const kBubbleTexts[7] = {
    "Na, das war knapp\nvorbei!",                 // 1: reel symbols
    "Die Walzen meinen\nes gut mit dir!",         // 2: reel symbols
    "Risiko gewonnen -\nweiter so!",              // 3: risk won
    "Pech gehabt, der\nGewinn ist weg.",          // 4: risk lost
    "Huch, da ist mir\neine Lampe kaputt!",       // 5: a lamp burns out
    "Gleich kommen die\nSonderspiele ...",        // 6: plain
    "Daumen drücken!\nViel Glück!",               // 7: plain
};

namespace {

constexpr double kPi = 3.14159265358979;

std::string cp(const std::string& utf8) { return cp437::from_utf8(utf8); }

// Money units as "0,60" and special games as "3 SP".
std::string value_text(Wert w) {
  char b[16];
  if (w.sond > 0)
    std::snprintf(b, sizeof b, "%d SP", w.sond);
  else
    std::snprintf(b, sizeof b, "%d,%02d", w.geld / 10, (w.geld % 10) * 10);
  return b;
}

// ---------------------------------------------------------------------------------------
// Lamps: drawn dark into the base picture; the pixels of the lamp body (colours 1..7)
// become the lamp's plane-3 overlay.
struct Lamp {
  int num;
  int x, y, w, h;              // pixel box
  std::vector<uint8_t> mask;  // w * h, 1 = lit pixel
};

struct Painter {
  Canvas base;
  const Font& f;
  const std::vector<Canvas>& symbol_list;  // the symbol pictures, by symbol kind
  std::vector<Lamp> lamps;

  Painter(const Font& font, const std::vector<Canvas>& s)
      : base(canvas(640, 480, SCHWARZ)), f(font), symbol_list(s) {}

  // Record the lamp body: the box is filled with colour 15 (which no lamp body uses),
  // the lamp is drawn, and the pixels it drew in colours 1..7 become its overlay; the
  // untouched pixels get their old colour back.
  template <typename Draw>
  void lamp(int num, int x, int y, int w, int h, Draw draw) {
    Canvas before = base;
    fill_rect(base, x, y, w, h, solid(CREME));
    draw();
    Lamp l{num, x, y, w, h, std::vector<uint8_t>(size_t(w) * h, 0)};
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        int px = x + xx, py = y + yy;
        if (px < 0 || py < 0 || px >= 640 || py >= 480) continue;
        uint8_t v = get(base, px, py);
        if (v == CREME)
          put(base, px, py, get(before, px, py));
        else if (v >= 1 && v <= 7)
          l.mask[size_t(yy) * w + xx] = 1;
      }
    lamps.push_back(std::move(l));
  }

  // A round bulb of dark colour n (lit: n + 8) with a highlight.
  void bulb_of(int num, int cx, int cy, int r, uint8_t n) {
    ring(base, cx, cy, r + 2, r, SCHWARZ);
    ring(base, cx, cy, r + 3, r + 2, GRAU);
    lamp(num, cx - r, cy - r, 2 * r, 2 * r, [&] {
      ellipse(base, cx, cy, r, r, solid(n));
      ellipse(base, cx - r * 0.3, cy - r * 0.35, r * 0.35, r * 0.28, solid(TINTE));
    });
  }

  // A lettered plate of dark colour n (lit: n + 8), black letters.
  void plate(int num, int x, int y, int w, int h, const std::string& text, uint8_t n = BRAUN,
              int scale = 1) {
    frame(base, x - 1, y - 1, w + 2, h + 2, 1, SCHWARZ);
    lamp(num, x, y, w, h, [&] { plate_face(base, f, x, y, w, h, cp(text), n, scale); });
  }
};

// ---------------------------------------------------------------------------------------
// Fruit symbols, centred at (cx, cy), about 56 pixels high.

void cherry(Canvas& c, double cx, double cy) {
  line(c, cx - 10, cy + 10, cx + 2, cy - 20, 3, GRUEN);
  line(c, cx + 12, cy + 6, cx + 2, cy - 20, 3, GRUEN);
  polygon(c, {{cx + 2, cy - 20}, {cx + 20, cy - 26}, {cx + 14, cy - 16}}, solid(HELLGRUEN));
  line(c, cx + 3, cy - 20, cx + 17, cy - 23, 1, GRUEN);
  for (auto [x, y] : {std::pair{cx - 11.0, cy + 14.0}, std::pair{cx + 12.0, cy + 11.0}}) {
    ellipse(c, x, y, 12, 12, solid(SCHWARZ));
    ellipse(c, x, y, 11, 11, solid(DUNKELROT));
    ellipse(c, x - 1, y - 1, 9.5, 9.5, solid(ROT));
    ellipse(c, x - 4, y - 5, 3.5, 2.5, solid(WEISS));
  }
}

void bell_tone(Canvas& c, double cx, double cy) {
  std::vector<Pt> p;
  for (int i = 0; i <= 20; ++i) {
    double t = i / 20.0;
    double y = cy - 22 + t * 40;
    double hw = 6 + 18 * std::pow(t, 1.6);
    p.push_back({cx - hw, y});
  }
  for (int i = 20; i >= 0; --i) {
    double t = i / 20.0;
    double y = cy - 22 + t * 40;
    double hw = 6 + 18 * std::pow(t, 1.6);
    p.push_back({cx + hw, y});
  }
  ellipse(c, cx, cy - 23, 8, 7, solid(SCHWARZ));
  polygon(c, p, solid(SCHWARZ));
  for (Pt& q : p) q.x = cx + (q.x - cx) * 0.9;
  polygon(c, p, hslope(GELB, BRAUN, int(cx - 4), int(cx + 22)));
  ellipse(c, cx, cy - 23, 6, 5, solid(GELB));
  fill_rect(c, int(cx - 26), int(cy + 17), 52, 5, solid(SCHWARZ));
  fill_rect(c, int(cx - 24), int(cy + 18), 48, 3, solid(BRAUN));
  ellipse(c, cx, cy + 23, 5, 5, solid(SCHWARZ));
  ellipse(c, cx, cy + 23, 4, 4, solid(BRAUN));
  line(c, cx - 9, cy - 12, cx - 15, cy + 10, 3, WEISS);
}

void sun(Canvas& c, double cx, double cy) {
  for (int i = 0; i < 12; ++i) {
    double a = i * kPi / 6, b = a + kPi / 12, d = a - kPi / 12;
    double r1 = 26, r0 = 16;
    polygon(c, {{cx + r1 * std::cos(a), cy + r1 * std::sin(a)},
                {cx + r0 * std::cos(b), cy + r0 * std::sin(b)},
                {cx + r0 * std::cos(d), cy + r0 * std::sin(d)}},
            solid(i % 2 ? ORANGEROT : GELB));
  }
  ellipse(c, cx, cy, 17, 17, solid(ORANGEROT));
  ellipse(c, cx, cy, 15.5, 15.5, vslope(GELB, BRAUN, int(cy - 6), int(cy + 20)));
  ellipse(c, cx - 5, cy - 3, 2, 2.5, solid(SCHWARZ));
  ellipse(c, cx + 5, cy - 3, 2, 2.5, solid(SCHWARZ));
  for (int i = -5; i <= 5; ++i) {
    double x = cx + i, y = cy + 6 + 3.5 * std::cos(i / 5.0 * kPi / 2);
    put(c, int(x), int(y), SCHWARZ);
  }
  ellipse(c, cx - 8, cy - 9, 3, 2, solid(WEISS));
}

void plum(Canvas& c, double cx, double cy) {
  ellipse(c, cx, cy + 3, 20, 22, solid(SCHWARZ));
  ellipse(c, cx, cy + 3, 19, 21, hslope(VIOLETT, DUNKELBLAU, int(cx - 4), int(cx + 20)));
  line(c, cx + 2, cy - 14, cx + 4, cy + 20, 1, DUNKELBLAU);
  ellipse(c, cx - 8, cy - 6, 4, 7, solid(HELLGRAU));
  line(c, cx, cy - 18, cx + 3, cy - 26, 2, BRAUN);
  polygon(c, {{cx + 3, cy - 24}, {cx + 18, cy - 28}, {cx + 12, cy - 18}}, solid(GRUEN));
}

void bar_symbol(Canvas& c, const Font& f, double cx, double cy) {
  round_rect(c, int(cx - 28), int(cy - 16), 56, 32, 5, solid(ROT));
  round_rect(c, int(cx - 25), int(cy - 13), 50, 26, 4, solid(SCHWARZ));
  text_centred(c, f, int(cx - 25), int(cy - 13), 50, 26, "BAR", CREME, 1);
  fill_rect(c, int(cx - 22), int(cy - 11), 44, 1, solid(GRAU));
}

void melon(Canvas& c, double cx, double cy) {
  ellipse(c, cx, cy, 27, 20, solid(SCHWARZ));
  ellipse(c, cx, cy, 26, 19, solid(GRUEN));
  for (int i = -2; i <= 2; ++i) {
    double k = i * 8.5;
    for (double t = -1; t <= 1; t += 0.02) {
      double x = cx + k * std::sqrt(1 - t * t) + 0 * t, y = cy + 18 * t;
      put(c, int(x), int(y), HELLGRUEN);
      put(c, int(x) + 1, int(y), HELLGRUEN);
    }
  }
  ellipse(c, cx - 11, cy - 9, 6, 3, solid(WEISS));
}

void grapes(Canvas& c, double cx, double cy) {
  const double pos[][2] = {{-12, -10}, {0, -10}, {12, -10}, {-6, 0},  {6, 0},
                           {-12, 0},   {12, 0},  {0, 10},   {-6, 19}, {6, 19}, {0, 27}};
  polygon(c, {{cx, cy - 18}, {cx - 20, cy - 26}, {cx - 8, cy - 14}}, solid(HELLGRUEN));
  line(c, cx, cy - 16, cx + 4, cy - 27, 2, BRAUN);
  for (auto& p : pos) {
    double x = cx + p[0], y = cy + p[1] - 4;
    ellipse(c, x, y, 7.5, 7.5, solid(SCHWARZ));
    ellipse(c, x, y, 6.5, 6.5, solid(VIOLETT));
    ellipse(c, x - 2, y - 2, 2, 2, solid(HELLGRAU));
  }
}

void seven_symbol(Canvas& c, double cx, double cy) {
  std::vector<Pt> p = {{cx - 20, cy - 24}, {cx + 20, cy - 24}, {cx + 20, cy - 15},
                       {cx - 2, cy + 25},  {cx - 14, cy + 25}, {cx + 6, cy - 14},
                       {cx - 20, cy - 14}};
  std::vector<Pt> outline;
  for (const Pt& q : p) outline.push_back({cx + (q.x - cx) * 1.12, cy + (q.y - cy) * 1.1});
  polygon(c, outline, solid(SCHWARZ));
  polygon(c, p, vslope(ROT, DUNKELROT, int(cy - 10), int(cy + 26)));
  line(c, cx - 17, cy - 21, cx + 16, cy - 21, 2, WEISS);
}

void crown(Canvas& c, double cx, double cy) {
  std::vector<Pt> p = {{cx - 26, cy + 16}, {cx - 28, cy - 16}, {cx - 14, cy - 2},
                       {cx, cy - 24},      {cx + 14, cy - 2},  {cx + 28, cy - 16},
                       {cx + 26, cy + 16}};
  std::vector<Pt> outline;
  for (const Pt& q : p) outline.push_back({cx + (q.x - cx) * 1.08, cy + (q.y - cy) * 1.08});
  polygon(c, outline, solid(SCHWARZ));
  polygon(c, p, vslope(GELB, BRAUN, int(cy - 10), int(cy + 18)));
  fill_rect(c, int(cx - 26), int(cy + 10), 53, 8, solid(BRAUN));
  for (double x : {-28.0, 0.0, 28.0}) {
    ellipse(c, cx + x, cy - (x == 0 ? 25 : 17), 4, 4, solid(SCHWARZ));
    ellipse(c, cx + x, cy - (x == 0 ? 25 : 17), 3, 3, solid(CREME));
  }
  ellipse(c, cx, cy + 5, 5, 5, solid(ROT));
  ellipse(c, cx - 15, cy + 8, 3.5, 3.5, solid(HELLBLAU));
  ellipse(c, cx + 15, cy + 8, 3.5, 3.5, solid(HELLBLAU));
  ellipse(c, cx - 1.5, cy + 3.5, 1.5, 1.5, solid(WEISS));
}

void symbol(Canvas& c, const Font& f, int art, double cx, double cy) {
  switch (art) {
    case S_SONNE: sun(c, cx, cy); break;
    case S_SIEBEN: seven_symbol(c, cx, cy); break;
    case S_KRONE: crown(c, cx, cy); break;
    case S_BALKEN: bar_symbol(c, f, cx, cy); break;
    case S_MELONE: melon(c, cx, cy); break;
    case S_TRAUBE: grapes(c, cx, cy); break;
    case S_GLOCKE: bell_tone(c, cx, cy); break;
    case S_PFLAUME: plum(c, cx, cy); break;
    default: cherry(c, cx, cy); break;
  }
}

// Seven-segment digit of 24 x 40 pixels at (x, y): lit segments red, unlit dark red.
void digit(Canvas& c, int x, int y, int d) {
  static constexpr uint8_t kSeg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  fill_rect(c, x, y, 24, 40, solid(SCHWARZ));
  const double L = x + 4, R = x + 19, T = y + 3, M = y + 19.5, B = y + 36;
  const double t = 3;  // segment thickness
  const std::vector<Pt> seg[7] = {
      {{L + 1, T}, {R - 1, T}, {R - 1 - t, T + t}, {L + 1 + t, T + t}},
      {{R, T + 1}, {R, M - 1}, {R - t, M - 1 - t / 2}, {R - t, T + 1 + t}},
      {{R, M + 1}, {R, B - 1}, {R - t, B - 1 - t}, {R - t, M + 1 + t / 2}},
      {{L + 1, B}, {R - 1, B}, {R - 1 - t, B - t}, {L + 1 + t, B - t}},
      {{L, M + 1}, {L, B - 1}, {L + t, B - 1 - t}, {L + t, M + 1 + t / 2}},
      {{L, T + 1}, {L, M - 1}, {L + t, M - 1 - t / 2}, {L + t, T + 1 + t}},
      {{L + 1, M}, {L + 1 + t, M - t / 2 - 0.5}, {R - 1 - t, M - t / 2 - 0.5}, {R - 1, M},
       {R - 1 - t, M + t / 2 + 0.5}, {L + 1 + t, M + t / 2 + 0.5}},
  };
  for (int s = 0; s < 7; ++s)
    polygon(c, seg[s], (kSeg[d] >> s) & 1 ? solid(ROT) : mix(SCHWARZ, DUNKELROT, 5));
}

MachinePicture whole_number(int num, Canvas c, int pos_col, int pos_y) {
  MachinePicture b{num, std::move(c), 0, 0, 0, 0, 0xF, pos_col, pos_y};
  b.w_cols = b.c.w / 8;
  b.h = b.c.h;
  return b;
}

// ---------------------------------------------------------------------------------------
// The cabinet.

void chrome_frame(Canvas& c, int x, int y, int w, int h, int width) {
  frame(c, x - width - 1, y - width - 1, w + 2 * width + 2, h + 2 * width + 2, 1, SCHWARZ);
  for (int i = 0; i < width; ++i) {
    uint8_t light = i < width / 2 ? WEISS : HELLGRAU;
    uint8_t shadow = i < width / 2 ? GRAU : HELLGRAU;
    bevel(c, x - width + i, y - width + i, w + 2 * (width - i), h + 2 * (width - i), 1, light, shadow);
  }
}

void cabinet(Painter& z) {
  Canvas& c = z.base;
  // Cabinet body: dark blue, darker towards the edges, with a brown wooden rim.
  fill_rect(c, 0, 0, 640, 480, solid(DUNKELBLAU));
  for (int x = 0; x < 640; ++x) {
    double t = std::abs(x - 320) / 320.0;
    if (t > 0.7) fill_rect(c, x, 0, 1, 480, mix(DUNKELBLAU, SCHWARZ, int((t - 0.7) / 0.3 * 10)));
  }
  frame(c, 0, 0, 640, 480, 3, BRAUN);
  frame(c, 3, 3, 634, 474, 1, SCHWARZ);
  // Middle panel behind reels, payout panel and counters.
  fill_rect(c, 148, 56, 344, 360, vslope(DUNKELBLAU, SCHWARZ, 56, 420));
  frame(c, 147, 55, 346, 362, 1, GRAU);
}

void title(Painter& z) {
  Canvas& c = z.base;
  const Rechteck r = kSchildTitel;
  int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
  chrome_frame(c, r.x1 + 3, r.y1 + 3, w - 6, h - 6, 3);
  fill_rect(c, r.x1 + 3, r.y1 + 3, w - 6, h - 6, vslope(ROT, DUNKELROT, r.y1 + 3, r.y2 - 3));
  text_centred(c, z.f, r.x1 + 3, r.y1 + 4, w - 6, h - 6, "TALVO-MIRDA", SCHWARZ, 2);
  text_centred(c, z.f, r.x1 + 1, r.y1 + 2, w - 6, h - 6, "TALVO-MIRDA", GELB, 2);
  // Chase bulbs: four on each side of the title.
  for (int i = 0; i < 4; ++i) {
    z.bulb_of(L_KETTE + i, 72 + i * 20 + 4, 28, 6, i % 2 ? BRAUN : DUNKELROT);
    z.bulb_of(L_KETTE + 7 - i, 568 - i * 20 - 4, 28, 6, i % 2 ? BRAUN : DUNKELROT);
  }
}

// The ladders with their lamps and values; the left one for special games, the right one
// for money and special games.
void ladders(Painter& z) {
  Canvas& c = z.base;
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    int fx = left ? 12 : 496;  // ladder panel
    fill_rect(c, fx, 92, 132, 304, vslope(DUNKELBLAU, SCHWARZ, 92, 396));
    chrome_frame(c, fx, 92, 132, 304, 2);
    text_centred(c, z.f, fx, 96, 132, 16, cp("RISIKO"), GELB);
    for (int s = 0; s < kLeiterStufen; ++s) {
      int y = kLeiterY0 - s * kLeiterDY;
      int lamp = left ? lampe_links(s) : lampe_rechts(s);
      int bx = left ? kLeiterLX : kLeiterRX;
      uint8_t ink = s == 0 ? TINTE : (s >= 5 ? DUNKELROT : BRAUN);
      z.bulb_of(lamp, bx + 16, y + 11, 10, ink);
      Wert w = left ? kStufeLinks[s] : kStufeRechts[s];
      std::string t = s == 0 ? "0" : value_text(w);
      int tx = left ? 64 : 504;
      uint8_t tf = s >= 5 ? GELB : CREME;
      if (s == 0) tf = HELLGRAU;
      text(c, z.f, tx + (72 - text_width(t)) / 2, y + 3, t, tf);
      // Arrow beside the value (second image of the lamps 2-9 / 12-19).
      int second = -1;
      if (left && s >= 1 && s <= 8) second = L_PFEIL_L + (s - 1);
      if (!left && lamp >= 12 && lamp <= 19) second = L_PFEIL_R + (lamp - 12);
      if (second >= 0) {
        int ax = left ? 136 : 496;
        z.lamp(second, ax, y + 5, 8, 12, [&] {
          if (left)
            polygon(c, {{ax + 7.5, y + 5.0}, {ax + 7.5, y + 17.0}, {ax + 1.0, y + 11.0}}, solid(DUNKELROT));
          else
            polygon(c, {{ax + 0.5, y + 5.0}, {ax + 0.5, y + 17.0}, {ax + 7.0, y + 11.0}}, solid(DUNKELROT));
        });
      }
    }
    // The lost-gamble mark under the zero lamp's value.
    int vx = left ? 64 : 504;
    z.lamp(left ? B_VERLOREN_L : B_VERLOREN_R, vx, kLeiterY0 + 19, 72, 6, [&] {
      fill_rect(c, vx + 4, kLeiterY0 + 20, 64, 4, solid(DUNKELROT));
    });
  }
}

// The payout ring across the top (lamps of its own and the prize lamps 37-39); the rest
// of the ring are lamps of the ladders.
void ring_lamps(Painter& z) {
  Canvas& c = z.base;
  fill_rect(c, 152, 56, 336, 40, solid(SCHWARZ));
  frame(c, 152, 56, 336, 40, 1, GRAU);
  // From the middle to the left: 191..195; then 200..208 from the left of the middle on.
  for (int i = 0; i < 5; ++i) z.bulb_of(191 + i, 246 - i * 18, 76, 6, DUNKELROT);
  const int right[9] = {200, 201, L_PREIS, 203, L_PREIS + 1, 205, L_PREIS + 2, 207, 208};
  int x = 266;
  for (int i = 0; i < 9; ++i) {
    int num = right[i];
    if (num >= L_PREIS && num <= L_PREIS + 2) {
      Wert w = kRingPreis[num - L_PREIS];
      char a[8];
      std::snprintf(a, sizeof a, "%d", w.sond > 0 ? w.sond : w.geld / 10);
      frame(c, x - 7, 59, 34, 34, 1, SCHWARZ);
      z.lamp(num, x - 6, 60, 32, 32, [&] {
        fill_rect(c, x - 6, 60, 32, 32, solid(BRAUN));
        text_centred(c, z.f, x - 6, 60, 32, 16, a, SCHWARZ);
        text_centred(c, z.f, x - 6, 76, 32, 16, w.sond > 0 ? "SP" : "DM", SCHWARZ);
      });
      x += 44;
    } else {
      z.bulb_of(num, x, 76, 6, DUNKELROT);
      x += 18;
    }
  }
}

void reels(Painter& z) {
  Canvas& c = z.base;
  fill_rect(c, 156, kWalzeY - 6, 328, kWalzeH + 12, solid(SCHWARZ));
  for (int r = 0; r < 3; ++r) chrome_frame(c, kWalzeX[r], kWalzeY, kWalzeB, kWalzeH, 3);
  // Win line markers at the sides.
  int my = kWalzeY + kWalzeH / 2;
  polygon(c, {{152.0, my - 7.0}, {152.0, my + 7.0}, {163.0, my + 0.0}}, solid(ROT));
  polygon(c, {{487.0, my - 7.0}, {487.0, my + 7.0}, {476.0, my + 0.0}}, solid(ROT));
}

// Short prize text for the plates of the payout panel (at most four characters).
std::string short_form(Wert w) {
  char b[16];
  if (w.sond > 0)
    std::snprintf(b, sizeof b, "%dSP", w.sond);
  else if (w.geld >= 100)
    std::snprintf(b, sizeof b, "%d,-", w.geld / 10);
  else
    std::snprintf(b, sizeof b, "%d,%02d", w.geld / 10, (w.geld % 10) * 10);
  return b;
}

void payout_panel(Painter& z) {
  Canvas& c = z.base;
  fill_rect(c, 152, 228, 336, 32, solid(SCHWARZ));
  frame(c, 152, 228, 336, 32, 1, GRAU);
  for (int i = 0; i < 9; ++i) z.plate(L_AUSSP + i, 156 + i * 37, 234, 34, 20, short_form(kPanelPreis[i]), BRAUN);
}

void zaehler(Painter& z) {
  Canvas& c = z.base;
  // Special games: 3 digits at column 22; credit: 4 digits at column 43 (last with ",x0").
  fill_rect(c, 168, 268, 104, 68, solid(SCHWARZ));
  chrome_frame(c, 168, 268, 104, 68, 2);
  text_centred(c, z.f, 168, 270, 104, 16, cp("SONDERSPIELE"), GELB);
  for (int a = 0; a < 3; ++a) digit(c, 176 + a * 24, 290, 0);
  fill_rect(c, 328, 268, 144, 68, solid(SCHWARZ));
  chrome_frame(c, 328, 268, 144, 68, 2);
  text_centred(c, z.f, 328, 270, 144, 16, cp("GUTHABEN DM"), GELB);
  for (int a = 0; a < 3; ++a) digit(c, 344 + a * 24, 290, 0);
  fill_rect(c, 417, 321, 4, 5, solid(ROT));
  fill_rect(c, 418, 326, 2, 3, solid(ROT));
  digit(c, 424, 290, 0);
  digit(c, 448, 290, 0);
}

// Indicator lamps between counters and win plan.
void draw_displays(Painter& z) {
  struct P { int num; int x, y, w; const char* t; uint8_t n; };
  const P p[] = {
      {L_SONDERSPIEL, 160, 346, 96, "Sonderspiele", DUNKELROT},
      {L_SS_NORMAL, 264, 346, 56, "normal", BRAUN},
      {L_SS_MULTI, 328, 346, 64, "doppelt", BRAUN},
      {L_SS_BLEIBT, 400, 346, 80, "1 bleibt", BRAUN},
      {L_AUTOSTART, 160, 368, 72, "Autostart", GRUEN},
      {L_AUTORISIKO, 240, 368, 80, "Autorisiko", GRUEN},
      {L_MUENZANNAHME, 328, 368, 64, "Annahme", GRUEN},
      {L_HOECHSTGRENZE, 400, 368, 80, "Max. DM", DUNKELROT},
  };
  for (const P& q : p) z.plate(q.num, q.x, q.y, q.w, 16, q.t, q.n);
}

// The win plan: six plates (lamps 22..27) with three small symbols and the prize.
struct G { int8_t s[3]; int row; };
// Each plate shows the win row of its symbols (the row of its win line).
const G kPlan[6] = {{{S_KIRSCHE, -1, -1}, 10},        {{S_KIRSCHE, S_KIRSCHE, -1}, 9},
                    {{S_KIRSCHE, S_KIRSCHE, S_KIRSCHE}, 8}, {{S_SIEBEN, S_SIEBEN, S_SIEBEN}, 1},
                    {{S_BALKEN, S_BALKEN, S_BALKEN}, 3},   {{S_SONNE, S_SONNE, S_SONNE}, 0}};

void win_plan(Painter& z, const std::vector<std::string>& texts) {
  Canvas& c = z.base;
  fill_rect(c, 152, 388, 336, 28, solid(SCHWARZ));
  const G* g = kPlan;
  const std::vector<PlanPlate> plates = win_plan_plates();
  for (int i = 0; i < 6; ++i) {
    int x = 156 + i * 56;
    z.lamp(L_GEWPLAN + i, x, 390, 52, 24, [&] {
      fill_rect(c, x, 390, 52, 24, solid(BRAUN));
      plate_lettering(c, z.f, plates[size_t(i)], size_t(i) < texts.size() ? texts[size_t(i)] : "");
      // three tiny symbols above the prize
      for (int k = 0; k < 3; ++k) {
        int cx = x + 9 + k * 17, cy = 395;
        if (g[i].s[k] < 0) {
          fill_rect(c, cx - 3, cy, 6, 1, solid(SCHWARZ));
          continue;
        }
        small_symbol(c, z.symbol_list[size_t(g[i].s[k])], cx, cy);
      }
    });
  }
}

// Plates: Start, Stop, Risiko, Teilen, Auszahlen, each with its lamp.
void keys(Painter& z) {
  Canvas& c = z.base;
  fill_rect(c, 96, 418, 408, 48, solid(SCHWARZ));
  chrome_frame(c, 96, 418, 408, 48, 2);
  struct T { Rechteck r; int lamp; const char* t; uint8_t n; };
  const T t[5] = {{kPlatteStart, L_START, "Start", GRUEN},
                  {kPlatteStop, L_STOP, "Stop", BRAUN},
                  {kPlatteRisiko, L_RISIKO, "Risiko", DUNKELROT},
                  {kPlatteTeilen, L_TEILEN, "Teilen", DUNKELROT},
                  {kPlatteAuszahlen, L_AUSZAHLEN, "Auszahl.", DUNKELBLAU}};
  for (const T& p : t) {
    int w = p.r.x2 - p.r.x1 + 1, h = p.r.y2 - p.r.y1 + 1;
    round_rect(c, p.r.x1, p.r.y1, w, h, 6, solid(SCHWARZ));
    // The lettering (black, with a white edge) lies inside the lamp but keeps its colours:
    // only colours 1..7 belong to the lamp's overlay.
    z.lamp(p.lamp, p.r.x1 + 2, p.r.y1 + 2, w - 4, h - 4, [&] {
      round_rect(c, p.r.x1 + 2, p.r.y1 + 2, w - 4, h - 4, 5, solid(p.n));
      fill_rect(c, p.r.x1 + 8, p.r.y1 + 4, w - 16, 2, solid(TINTE));
      text_centred(c, z.f, p.r.x1 - 1, p.r.y1 + 1, w, h, cp(p.t), WEISS);
      text_centred(c, z.f, p.r.x1, p.r.y1 + 2, w, h, cp(p.t), SCHWARZ);
    });
  }
  // Hot keys under the plates.
  (void)c;
}

void coins_and_tray(Painter& z) {
  Canvas& c = z.base;
  // Coin slot with the four coins, "Bitte Geld einwerfen" lamp.
  fill_rect(c, 508, 404, 124, 70, solid(SCHWARZ));
  chrome_frame(c, 508, 404, 124, 70, 2);
  z.plate(L_GELD_EINWERFEN, 512, 408, 116, 14, "Geld einwerfen", DUNKELROT);
  fill_rect(c, 546, 428, 48, 8, solid(SCHWARZ));
  frame(c, 545, 427, 50, 10, 1, HELLGRAU);
  fill_rect(c, 550, 431, 40, 2, solid(GRAU));
  const char* value[4] = {"10", "1", "2", "5"};
  for (int i = 0; i < 4; ++i) {
    const Rechteck& r = kMuenze[i];
    double cx = (r.x1 + r.x2 + 1) / 2.0, cy = (r.y1 + r.y2 + 1) / 2.0;
    uint8_t fill_colour = i == 0 ? BRAUN : HELLGRAU;
    ellipse(c, cx, cy, 12, 12, solid(SCHWARZ));
    ellipse(c, cx, cy, 11, 11, solid(i == 0 ? GELB : CREME));
    ellipse(c, cx, cy, 9, 9, solid(fill_colour));
    text_centred(c, z.f, r.x1, r.y1 + 1, 24, 24, value[i], SCHWARZ);
  }
  // Cash tray under the plates.
  fill_rect(c, 200, 467, 240, 10, solid(SCHWARZ));
  chrome_frame(c, 204, 468, 232, 6, 2);
  fill_rect(c, 204, 468, 232, 6, vslope(SCHWARZ, GRAU, 468, 474));
}

// The character: a small round fellow with a cap, who speaks the bubbles.
void figure(Painter& z) {
  Canvas& c = z.base;
  const Rechteck r = kFigur;
  // Everything stays inside the character's rectangle, above the screen's bottom edge.
  double cx = (r.x1 + r.x2) / 2.0, cy = r.y1 + 34;
  ellipse(c, cx, r.y2 - 5, 28, 4, solid(SCHWARZ));
  // body
  ellipse(c, cx, cy + 22, 22, 16, solid(SCHWARZ));
  ellipse(c, cx, cy + 22, 21, 15, vslope(ROT, DUNKELROT, int(cy + 10), int(cy + 38)));
  // head
  ellipse(c, cx, cy, 19, 18, solid(SCHWARZ));
  ellipse(c, cx, cy, 18, 17, vslope(GELB, BRAUN, int(cy - 10), int(cy + 20)));
  // cap
  polygon(c, {{cx - 19, cy - 6}, {cx + 19, cy - 6}, {cx + 12, cy - 22}, {cx - 12, cy - 22}}, solid(SCHWARZ));
  polygon(c, {{cx - 17, cy - 7}, {cx + 17, cy - 7}, {cx + 11, cy - 21}, {cx - 11, cy - 21}}, solid(HELLBLAU));
  fill_rect(c, int(cx - 20), int(cy - 8), 44, 3, solid(DUNKELBLAU));
  // face
  ellipse(c, cx - 7, cy + 1, 4, 5, solid(WEISS));
  ellipse(c, cx + 7, cy + 1, 4, 5, solid(WEISS));
  ellipse(c, cx - 6, cy + 2, 2, 2.5, solid(SCHWARZ));
  ellipse(c, cx + 8, cy + 2, 2, 2.5, solid(SCHWARZ));
  for (int i = -7; i <= 7; ++i) put(c, int(cx + i), int(cy + 10 + 3 * std::cos(i / 7.0 * kPi / 2)), SCHWARZ);
  ellipse(c, cx - 13, cy + 7, 3, 2, solid(ORANGEROT));
  ellipse(c, cx + 13, cy + 7, 3, 2, solid(ORANGEROT));
  // arms
  line(c, cx - 20, cy + 18, cx - 32, cy + 30, 4, ROT);
  line(c, cx + 20, cy + 18, cx + 34, cy + 6, 4, ROT);
  ellipse(c, cx + 35, cy + 5, 4, 4, solid(GELB));
}

// A speech bubble from the character's mouth: white with a black rim, two lines of text,
// the tail pointing down to the left, towards the character. Around the rounded bubble
// the picture shows the cabinet under it (`ground`, the base picture at the bubble's
// place), so that the opaque image looks like a bubble laid over the machine.
Canvas bubble(const Font& f, const std::string& text_utf8, const Canvas& ground) {
  Canvas c = canvas(kBlase.x2 - kBlase.x1 + 1, kBlase.y2 - kBlase.y1 + 1, SCHWARZ);
  blit(c, ground, kBlase.x1, kBlase.y1, c.w, c.h, 0, 0);
  round_rect(c, 14, 0, 330, 52, 12, solid(SCHWARZ));
  round_rect(c, 16, 2, 326, 48, 11, solid(WEISS));
  polygon(c, {{0.0, 63.0}, {30.0, 40.0}, {52.0, 44.0}}, solid(SCHWARZ));
  polygon(c, {{4.0, 60.0}, {32.0, 41.0}, {48.0, 44.0}}, solid(WEISS));
  std::string t = cp(text_utf8);
  size_t nl = t.find('\n');
  std::string a = t.substr(0, nl), b = nl == std::string::npos ? "" : t.substr(nl + 1);
  text_centred(c, f, 16, 8, 326, 16, a, TINTE);
  text_centred(c, f, 16, 26, 326, 16, b, TINTE);
  return c;
}

// Banners over the reels: 288 x 48, big lettering.
Canvas banner(const Font& f, const std::string& line1, const std::string& line2, uint8_t ground,
              uint8_t lettering) {
  Canvas c = canvas(288, 56, SCHWARZ);
  round_rect(c, 0, 0, 288, 56, 8, solid(SCHWARZ));
  round_rect(c, 2, 2, 284, 52, 7, solid(GELB));
  round_rect(c, 5, 5, 278, 46, 6, vslope(ground, SCHWARZ, 5, 70));
  if (line2.empty()) {
    text_centred(c, f, 5, 7, 278, 46, cp(line1), SCHWARZ, 2);
    text_centred(c, f, 3, 5, 278, 46, cp(line1), lettering, 2);
  } else {
    text_centred(c, f, 5, 6, 278, 24, cp(line1), lettering, 1);
    text_centred(c, f, 5, 25, 278, 24, cp(line2), lettering, 1);
  }
  return c;
}

}  // namespace

void draw_symbol(Canvas& c, const Font& f, int art, double cx, double cy) {
  symbol(c, f, art, cx, cy);
}

std::vector<PlanPlate> win_plan_plates() {
  std::vector<PlanPlate> v;
  for (int i = 0; i < 6; ++i) v.push_back({B_UNTEN, L_GEWPLAN + i, 156 + i * 56, 400, 52, 16, BRAUN, kPlan[i].row});
  return v;
}

void plate_face(Canvas& c, const Font& f, int x, int y, int w, int h, const std::string& cp437,
                uint8_t n, int scale) {
  fill_rect(c, x, y, w, h, solid(n));
  text_centred(c, f, x, y, w, h, cp437, SCHWARZ, scale);
}

void plate_lettering(Canvas& c, const Font& f, const PlanPlate& p, const std::string& cp437) {
  text_centred(c, f, p.x, p.y, p.w, p.h, cp437, SCHWARZ);
}

std::vector<PlanSymbol> win_plan_symbols() {
  std::vector<PlanSymbol> v;
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k)
      if (kPlan[i].s[k] >= 0) v.push_back({B_UNTEN, L_GEWPLAN + i, 156 + i * 56 + 9 + k * 17, 395, BRAUN, kPlan[i].s[k]});
  return v;
}

const char* const kSymbolName[SYMBOL_ARTEN] = {"sonne",  "sieben", "krone",  "balken", "melone",
                                               "traube", "glocke", "pflaume", "kirsche"};

Canvas symbol_picture(const Font& f, int art) {
  Canvas c = canvas(kSymbolSide, kSymbolSide, kSeeThrough);
  symbol(c, f, art, kSymbolSide / 2, kSymbolSide / 2);
  return c;
}

std::vector<MachinePicture> machine_pictures(const Font& f, const std::vector<Canvas>& symbol_list,
                                             const std::vector<std::string>& plate_texts) {
  Painter z(f, symbol_list);
  cabinet(z);
  title(z);
  ring_lamps(z);
  ladders(z);
  reels(z);
  payout_panel(z);
  zaehler(z);
  draw_displays(z);
  win_plan(z, plate_texts);
  keys(z);
  coins_and_tray(z);
  figure(z);

  std::vector<MachinePicture> v;
  // Base pictures: the upper and the lower half of the cabinet.
  v.push_back(MachinePicture{B_OBEN, z.base, 0, 0, 80, 240, 0xF, 0, 0});
  v.push_back(MachinePicture{B_UNTEN, z.base, 0, 240, 80, 240, 0xF, 0, 240});

  // Lamps: plane 3 over the lamp body, in whole columns.
  for (const Lamp& l : z.lamps) {
    int c0 = l.x / 8, c1 = (l.x + l.w - 1) / 8;
    Canvas m = canvas((c1 - c0 + 1) * 8, l.h, 0);
    for (int yy = 0; yy < l.h; ++yy)
      for (int xx = 0; xx < l.w; ++xx)
        if (l.mask[size_t(yy) * l.w + xx]) put(m, l.x + xx - c0 * 8, yy, 8);
    v.push_back(MachinePicture{l.num, std::move(m), 0, 0, c1 - c0 + 1, l.h, 0x8, c0, l.y});
  }

  // Digits: special games at columns 22 (+3, +6), credit at 43 (+3, +6) and the tenths with
  // comma and a trailing 0 at 43 + 9.
  for (int d = 0; d < 10; ++d) {
    Canvas c = canvas(24, 40, SCHWARZ);
    digit(c, 0, 0, d);
    v.push_back(whole_number(Z_SONDERSP + d, c, 22, 290));
    v.push_back(whole_number(Z_GELD + d, c, 43, 290));
    Canvas z2 = canvas(56, 40, SCHWARZ);
    fill_rect(z2, 1, 31, 4, 5, solid(ROT));
    fill_rect(z2, 2, 36, 2, 3, solid(ROT));
    digit(z2, 8, 0, d);
    digit(z2, 32, 0, 0);
    v.push_back(whole_number(Z_GELD_ZEHNTEL + d, z2, 43, 290));
  }

  // Banners over the reels.
  struct BN { int num; const char* a; const char* b; uint8_t ground, lettering; };
  const BN bn[] = {
      {BN_GEWINN, "GEWINN!", "", ROT, GELB},
      {BN_SONDERSPIELE, "100 SONDERSPIELE", "", DUNKELROT, GELB},
      {BN_SCHADE, "Leider nichts", "", DUNKELBLAU, CREME},
      {BN_START1, "Willkommen in der", "Spielhalle RAVEDE", DUNKELBLAU, CREME},
      {BN_START1 + 1, "TALVO-MIRDA", "", DUNKELROT, GELB},
      {BN_START1 + 2, "Sonderspiele zahlen", "den zehnfachen Gewinn", DUNKELBLAU, CREME},
      // (the last stage comes before the game file is chosen: no keys to invite yet)
      {BN_START1 + 3, "Gleich geht es los:", "erst die Spieldatei wählen", GRUEN, GELB},
      {BN_AUSZAHLUNG, "AUSZAHLUNG", "", DUNKELBLAU, GELB},
      {BN_PAUSE, "Spiel mit! Geld 0 1 2 5, Hilfe h", "Leertaste: Start, Autostart an/aus", DUNKELROT, GELB},
  };
  for (const BN& b : bn) v.push_back(whole_number(b.num, banner(f, b.a, b.b, b.ground, b.lettering), 22, 132));

  // Speech bubbles, modes 1..7, right of the character.
  for (int m = 1; m <= 7; ++m)
    v.push_back(whole_number(B_BLASE + m, bubble(f, kBubbleTexts[m - 1], z.base), kBlase.x1 / 8, kBlase.y1));
  return v;
}

}  // namespace art
