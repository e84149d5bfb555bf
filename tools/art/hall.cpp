// SPDX-License-Identifier: GPL-3.0-or-later
#include "art/hall.h"

#include <algorithm>

#include "base/cp437.h"
#include "data/mirda_layout.h"

namespace art {

namespace {

using namespace mirda;

// Rectangles are given as the tables give them: inclusive corners x1, y1, x2, y2.
struct R {
  int x1, y1, x2, y2;
  int w() const { return x2 - x1 + 1; }
  int h() const { return y2 - y1 + 1; }
};

void fill(Canvas& c, R r, uint8_t colour) { fill_rect(c, r.x1, r.y1, r.w(), r.h(), solid(colour)); }

// The body of a box or dialog: a black outline, a raised two-pixel bevel, light grey.
void koerper(Canvas& c, int w, int h) {
  fill_rect(c, 0, 0, w, h, solid(kDiaKoerper));
  frame(c, 0, 0, w, h, 1, SCHWARZ);
  bevel(c, 1, 1, w - 2, h - 2, 2, WEISS, GRAU);
}

// A sunken frame just outside the rectangle, the rectangle itself filled.
void vertieft(Canvas& c, R r, uint8_t inside) {
  fill(c, r, inside);
  bevel(c, r.x1 - 1, r.y1 - 1, r.w() + 2, r.h() + 2, 1, GRAU, WEISS);
}

void titelleiste(Canvas& c, R r) {
  fill(c, r, kDiaTitel);
  bevel(c, r.x1, r.y1, r.w(), r.h(), 1, WEISS, DUNKELBLAU);
}

// Lettering: the part of a label in parentheses is its hot key, drawn in the hot-key
// colour and underlined; the parentheses are not drawn. Returns the width in pixels.
int beschriftung(Canvas& c, const Font& f, int x, int y, const std::string& utf8) {
  const std::string s = cp437::from_utf8(utf8);
  int cx = x;
  bool heiss = false;
  for (char ch : s) {
    if (ch == '(' && !heiss) {
      heiss = true;
      continue;
    }
    if (ch == ')' && heiss) {
      heiss = false;
      continue;
    }
    text(c, f, cx, y, std::string(1, ch), heiss ? DUNKELROT : TINTE);
    if (heiss) fill_rect(c, cx, y + 14, 8, 1, solid(DUNKELROT));
    cx += 8;
  }
  return cx - x;
}

int sichtbare_laenge(const std::string& utf8) {
  const std::string s = cp437::from_utf8(utf8);
  return int(std::count_if(s.begin(), s.end(), [](char ch) { return ch != '(' && ch != ')'; }));
}

// A label ending just left of `x_end`, vertically centred on the row y1..y2.
void beschriftung_links_von(Canvas& c, const Font& f, int x_end, int y1, int y2,
                            const std::string& utf8) {
  int w = 8 * sichtbare_laenge(utf8);
  beschriftung(c, f, x_end - w, y1 + (y2 - y1 + 1 - 16) / 2, utf8);
}

// A raised button at its rectangle; the label (with its hot key) centred, or none.
void knopf(Canvas& c, const Font& f, R r, const std::string& utf8 = "") {
  fill(c, R{r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, SCHWARZ);
  fill(c, r, kDiaKoerper);
  bevel(c, r.x1, r.y1, r.w(), r.h(), 2, WEISS, GRAU);
  if (!utf8.empty()) {
    int w = 8 * sichtbare_laenge(utf8);
    beschriftung(c, f, r.x1 + (r.w() - w) / 2, r.y1 + (r.h() - 16) / 2, utf8);
  }
}

// A small arrow button (up or down, or left/right) filling its rectangle.
void pfeil(Canvas& c, R r, bool hoch) {
  fill(c, r, kDiaKoerper);
  bevel(c, r.x1, r.y1, r.w(), r.h(), 1, WEISS, GRAU);
  double cx = (r.x1 + r.x2) / 2.0 + 0.5, cy = (r.y1 + r.y2) / 2.0 + 0.5;
  double hw = std::max(2.0, std::min(r.w() / 2.0 - 2.5, r.h() - 3.0));
  double hh = std::min(hw / 1.5, r.h() / 2.0 - 1.0);
  if (hoch)
    polygon(c, {{cx - hw, cy + hh / 2}, {cx + hw, cy + hh / 2}, {cx, cy - hh / 2 - 0.5}}, solid(TINTE));
  else
    polygon(c, {{cx - hw, cy - hh / 2}, {cx + hw, cy - hh / 2}, {cx, cy + hh / 2 + 0.5}}, solid(TINTE));
}

// A check-mark box: white inside the element's rectangle, with a grey rim and a sunken
// frame around it. An off mark is drawn in the box's own colour: the box stays empty.
void haken(Canvas& c, R r) {
  vertieft(c, r, kDiaHaken);
  fill(c, R{r.x1, r.y1, r.x2, r.y1}, GRAU);
  fill(c, R{r.x1, r.y2, r.x2, r.y2}, GRAU);
  fill(c, R{r.x1, r.y1, r.x1, r.y2}, GRAU);
  fill(c, R{r.x2, r.y1, r.x2, r.y2}, GRAU);
}

// A value field (choice) with its pair of arrow buttons.
void wahlfeld(Canvas& c, R feld, R hoch, R runter) {
  vertieft(c, feld, kDiaFeld);
  pfeil(c, hoch, true);
  pfeil(c, runter, false);
}

// An etched separator line.
void trennlinie(Canvas& c, int x1, int x2, int y) {
  fill_rect(c, x1, y, x2 - x1 + 1, 1, solid(GRAU));
  fill_rect(c, x1, y + 1, x2 - x1 + 1, 1, solid(WEISS));
}

// Images are whole columns wide; pixels right of the frame (dialogs whose width is not a
// multiple of 8) get the outline colour, a narrow shadow on the right.
Canvas leinwand(int w_px, int h) {
  int cols = (w_px + 7) / 8;
  return canvas(cols * 8, h, SCHWARZ);
}

HallBild bild(int num, Canvas c) {
  HallBild b{num, std::move(c), 0, 0, 0, 0};
  b.w_cols = b.c.w / 8;
  b.h = b.c.h;
  return b;
}

// ---------------------------------------------------------------------------------------
// Message box: body 416 x 138, title bar 4,4-411,21, text area 5,26-411,111; the button
// rows at the rectangles of the box's layout table.
constexpr int kWfB = 416, kWfH = 138;
constexpr int kWfKnopfY = 113;  // the button rows cover lines 113..137

Canvas warnfeld_koerper() {
  Canvas c = leinwand(kWfB, kWfH);
  koerper(c, kWfB, kWfH);
  titelleiste(c, R{4, 4, 411, 21});
  vertieft(c, R{5, 26, 411, 111}, kDiaFeld);
  return c;
}

HallBild warnfeld_knoepfe(int num, const Font& f, std::initializer_list<R> knoepfe) {
  Canvas c = warnfeld_koerper();
  for (R r : knoepfe) knopf(c, f, r);
  HallBild b = bild(num, std::move(c));
  b.y = kWfKnopfY;
  b.h = kWfH - kWfKnopfY;
  return b;
}

// ---------------------------------------------------------------------------------------
// Settings (344 x 211, no title drawn by the dialog: the picture carries its heading).
HallBild einstellungen(const Font& f) {
  Canvas c = leinwand(344, 211);
  koerper(c, 344, 211);
  titelleiste(c, R{5, 4, 338, 24});
  text_centred(c, f, 5, 4, 334, 21, cp437::from_utf8("Spieleinstellungen"), TINTE);

  // Gamble: automatic, in special games.
  beschriftung_links_von(c, f, 148, 34, 45, "A(u)torisiko");
  haken(c, R{155, 34, 165, 45});
  beschriftung_links_von(c, f, 315, 34, 45, "Risiko S(o)ndersp.");
  haken(c, R{322, 34, 332, 45});
  // Thresholds of automatic gamble on the left and right ladder.
  beschriftung_links_von(c, f, 119, 54, 69, "bis (l)inks");
  wahlfeld(c, R{125, 54, 148, 69}, R{153, 54, 165, 60}, R{153, 63, 165, 69});
  beschriftung_links_von(c, f, 286, 54, 69, "bis (r)echts");
  wahlfeld(c, R{292, 54, 315, 69}, R{320, 54, 332, 60}, R{320, 63, 332, 69});
  trennlinie(c, 8, 335, 78);
  // Automatic start and coins.
  beschriftung_links_von(c, f, 148, 88, 99, "Startautomati(k)");
  haken(c, R{155, 88, 165, 99});
  beschriftung_links_von(c, f, 315, 88, 99, "(G)eldautomatik");
  haken(c, R{322, 88, 332, 99});
  // Limits of the counters.
  beschriftung_links_von(c, f, 119, 108, 123, "(S)ondersp.");
  wahlfeld(c, R{125, 108, 156, 123}, R{161, 108, 173, 114}, R{161, 117, 173, 123});
  beschriftung_links_von(c, f, 278, 108, 123, "(M)ünzen");
  wahlfeld(c, R{284, 108, 315, 123}, R{320, 108, 332, 114}, R{320, 117, 332, 123});
  trennlinie(c, 8, 335, 131);
  // Automatic save.
  beschriftung_links_von(c, f, 210, 140, 155, "Spielstan(d) sichern");
  wahlfeld(c, R{216, 140, 315, 155}, R{320, 140, 332, 146}, R{320, 149, 332, 155});
  // Speech bubbles, key help.
  beschriftung_links_von(c, f, 113, 164, 175, "S(p)rechblasen");
  haken(c, R{120, 164, 130, 175});
  beschriftung_links_von(c, f, 315, 164, 175, "Tastenh(i)lfe");
  haken(c, R{322, 164, 332, 175});
  trennlinie(c, 8, 335, 182);
  knopf(c, f, R{66, 189, 135, 204}, "(A)bbruch");
  knopf(c, f, R{214, 189, 283, 204}, "Ok");
  return bild(15, std::move(c));
}

// Online manual (561 x 333): the text area keeps planes 0 and 1 clear (white page), the
// scroll bar, the print selection and the buttons.
HallBild anleitung(const Font& f) {
  Canvas c = leinwand(561, 333);
  koerper(c, 561, 333);
  titelleiste(c, R{5, 4, 554, 24});
  // Page: colour 12 has planes 0 and 1 clear; its frame lies outside the area.
  fill(c, R{4, 26, 531, 304}, kDiaSeite);
  bevel(c, 3, 25, 530, 281, 1, GRAU, WEISS);
  // Scroll bar: line up, page up, page down, line down.
  fill(c, R{538, 25, 552, 304}, GRAU);
  pfeil(c, R{539, 26, 551, 38}, true);
  pfeil(c, R{539, 292, 551, 303}, false);
  for (R r : {R{539, 42, 551, 169}, R{539, 171, 551, 288}}) {
    fill_rect(c, r.x1, r.y1, r.w(), r.h(), mix(kDiaKoerper, WEISS, 4));
    bevel(c, r.x1, r.y1, r.w(), r.h(), 1, WEISS, GRAU);
  }
  // Double arrows in the middle of the page areas.
  for (int k = 0; k < 2; ++k) {
    bool hoch = k == 0;
    int cy = hoch ? 105 : 229;
    for (int d : {-4, 3}) {
      double y = cy + d;
      if (hoch)
        polygon(c, {{541.5, y + 3}, {549.5, y + 3}, {545.5, y - 1}}, solid(TINTE));
      else
        polygon(c, {{541.5, y - 2}, {549.5, y - 2}, {545.5, y + 2}}, solid(TINTE));
    }
  }
  // Print selection with its arrows, print and close buttons.
  wahlfeld(c, R{17, 311, 314, 326}, R{320, 311, 332, 317}, R{320, 320, 332, 326});
  knopf(c, f, R{342, 311, 426, 326}, "(D)rucken");
  knopf(c, f, R{446, 311, 530, 326}, "Ok");
  // The hot key of the print selection: "b" / "B" beside its arrows.
  text(c, f, 5, 311, "b", DUNKELROT);
  fill_rect(c, 5, 325, 8, 1, solid(DUNKELROT));
  return bild(16, std::move(c));
}

// File selection (226 x 167).
HallBild dateiwahl(const Font& f) {
  Canvas c = leinwand(226, 167);
  koerper(c, 226, 167);
  titelleiste(c, R{5, 4, 219, 24});
  // The list: five lines of 16 pixels from line 32.
  vertieft(c, R{11, 32, 196, 111}, kDiaFeld);
  fill(c, R{202, 29, 216, 112}, GRAU);
  pfeil(c, R{203, 30, 215, 42}, true);
  pfeil(c, R{203, 100, 215, 111}, false);
  fill_rect(c, 203, 44, 13, 55, mix(kDiaKoerper, WEISS, 4));
  bevel(c, 203, 44, 13, 55, 1, WEISS, GRAU);
  beschriftung_links_von(c, f, 127, 118, 133, "Dateiname");
  vertieft(c, R{133, 118, 197, 133}, kDiaFeld);
  knopf(c, f, R{25, 144, 91, 159}, "(A)bbruch");
  knopf(c, f, R{132, 144, 198, 159}, "Ok");
  return bild(17, std::move(c));
}

// Program information (272 x 196).
HallBild programminfo(const Font& f) {
  Canvas c = leinwand(272, 196);
  koerper(c, 272, 196);
  // A small title panel of the machine.
  R tafel{10, 10, 261, 72};
  fill_rect(c, tafel.x1, tafel.y1, tafel.w(), tafel.h(), vgrad(DUNKELBLAU, SCHWARZ, 10, 72));
  frame(c, tafel.x1, tafel.y1, tafel.w(), tafel.h(), 1, SCHWARZ);
  bevel(c, tafel.x1 + 1, tafel.y1 + 1, tafel.w() - 2, tafel.h() - 2, 1, HELLBLAU, DUNKELBLAU);
  text_centred(c, f, tafel.x1, tafel.y1 + 4, tafel.w(), 36, "TALVO-MIRDA", GELB, 2, BRAUN);
  text_centred(c, f, tafel.x1, tafel.y1 + 41, tafel.w(), 18,
               cp437::from_utf8("Spielhalle RAVEDE"), CREME);
  // Text 0 (centred on 7,87-260,104) and the version (from 152,129) are drawn by the dialog.
  trennlinie(c, 10, 261, 112);
  beschriftung(c, f, 152 - 8 * 8, 129, "Version");
  // In the label colour: the body takes only text pairs of enough contrast.
  text_centred(c, f, 0, 148, 272, 16, cp437::from_utf8("Ein Automat zum Vergnügen"), TINTE);
  knopf(c, f, R{106, 175, 175, 195}, "Ok");
  return bild(18, std::move(c));
}

// Output settings (288 x 126).
HallBild ausgabe(const Font& f) {
  Canvas c = leinwand(288, 126);
  koerper(c, 288, 126);
  titelleiste(c, R{5, 4, 283, 24});
  beschriftung_links_von(c, f, 114, 31, 46, "(D)ruckziel");
  wahlfeld(c, R{120, 31, 260, 46}, R{265, 31, 277, 37}, R{265, 40, 277, 46});
  beschriftung_links_von(c, f, 105, 56, 67, "(Ü)berschr.");
  haken(c, R{112, 56, 122, 67});
  beschriftung_links_von(c, f, 231, 54, 69, "(R)and");
  wahlfeld(c, R{237, 54, 260, 69}, R{265, 54, 277, 60}, R{265, 63, 277, 69});
  beschriftung_links_von(c, f, 231, 77, 92, "(Z)eilen/Seite");
  wahlfeld(c, R{237, 77, 260, 92}, R{265, 77, 277, 83}, R{265, 86, 277, 92});
  trennlinie(c, 8, 279, 97);
  knopf(c, f, R{46, 104, 115, 119}, "(A)bbruch");
  knopf(c, f, R{172, 104, 241, 119}, "Ok");
  return bild(19, std::move(c));
}

}  // namespace

std::vector<HallBild> hall_bilder(const Font& f) {
  std::vector<HallBild> v;
  v.push_back(bild(10, warnfeld_koerper()));
  v.push_back(warnfeld_knoepfe(11, f, {R{172, 117, 241, 132}}));
  v.push_back(warnfeld_knoepfe(12, f, {R{88, 117, 157, 132}, R{255, 117, 324, 132}}));
  v.push_back(warnfeld_knoepfe(13, f, {R{52, 117, 121, 132}, R{172, 117, 240, 132},
                                       R{290, 117, 359, 132}}));
  v.push_back(einstellungen(f));
  v.push_back(anleitung(f));
  v.push_back(dateiwahl(f));
  v.push_back(programminfo(f));
  v.push_back(ausgabe(f));
  return v;
}

}  // namespace art
