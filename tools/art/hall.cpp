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
void body(Canvas& c, int w, int h) {
  fill_rect(c, 0, 0, w, h, solid(kDiaKoerper));
  frame(c, 0, 0, w, h, 1, SCHWARZ);
  bevel(c, 1, 1, w - 2, h - 2, 2, WEISS, GRAU);
}

// A sunken frame just outside the rectangle, the rectangle itself filled.
void recessed(Canvas& c, R r, uint8_t inside) {
  fill(c, r, inside);
  bevel(c, r.x1 - 1, r.y1 - 1, r.w() + 2, r.h() + 2, 1, GRAU, WEISS);
}

void title_bar(Canvas& c, R r) {
  fill(c, r, kDiaTitel);
  bevel(c, r.x1, r.y1, r.w(), r.h(), 1, WEISS, DUNKELBLAU);
}

// Lettering: the part of a label in parentheses is its hot key, drawn in the hot-key
// colour and underlined; the parentheses are not drawn. Returns the width in pixels.
int label_text(Canvas& c, const Font& f, int x, int y, const std::string& utf8) {
  const std::string s = cp437::from_utf8(utf8);
  int cx = x;
  bool hot = false;
  for (char ch : s) {
    if (ch == '(' && !hot) {
      hot = true;
      continue;
    }
    if (ch == ')' && hot) {
      hot = false;
      continue;
    }
    text(c, f, cx, y, std::string(1, ch), hot ? DUNKELROT : TINTE);
    if (hot) fill_rect(c, cx, y + 14, 8, 1, solid(DUNKELROT));
    cx += 8;
  }
  return cx - x;
}

int visible_length(const std::string& utf8) {
  const std::string s = cp437::from_utf8(utf8);
  return int(std::count_if(s.begin(), s.end(), [](char ch) { return ch != '(' && ch != ')'; }));
}

// A label ending just left of `x_end`, vertically centred on the row y1..y2.
void label_left_of(Canvas& c, const Font& f, int x_end, int y1, int y2,
                            const std::string& utf8) {
  int w = 8 * visible_length(utf8);
  label_text(c, f, x_end - w, y1 + (y2 - y1 + 1 - 16) / 2, utf8);
}

// A raised button at its rectangle; the label (with its hot key) centred, or none.
void button(Canvas& c, const Font& f, R r, const std::string& utf8 = "") {
  fill(c, R{r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, SCHWARZ);
  fill(c, r, kDiaKoerper);
  bevel(c, r.x1, r.y1, r.w(), r.h(), 2, WEISS, GRAU);
  if (!utf8.empty()) {
    int w = 8 * visible_length(utf8);
    label_text(c, f, r.x1 + (r.w() - w) / 2, r.y1 + (r.h() - 16) / 2, utf8);
  }
}

// A small arrow button (up or down, or left/right) filling its rectangle.
void arrow(Canvas& c, R r, bool up) {
  fill(c, r, kDiaKoerper);
  bevel(c, r.x1, r.y1, r.w(), r.h(), 1, WEISS, GRAU);
  double cx = (r.x1 + r.x2) / 2.0 + 0.5, cy = (r.y1 + r.y2) / 2.0 + 0.5;
  double hw = std::max(2.0, std::min(r.w() / 2.0 - 2.5, r.h() - 3.0));
  double hh = std::min(hw / 1.5, r.h() / 2.0 - 1.0);
  if (up)
    polygon(c, {{cx - hw, cy + hh / 2}, {cx + hw, cy + hh / 2}, {cx, cy - hh / 2 - 0.5}}, solid(TINTE));
  else
    polygon(c, {{cx - hw, cy - hh / 2}, {cx + hw, cy - hh / 2}, {cx, cy + hh / 2 + 0.5}}, solid(TINTE));
}

// A check-mark box: white inside the element's rectangle, with a grey rim and a sunken
// frame around it. An off mark is drawn in the box's own colour: the box stays empty.
void check_mark(Canvas& c, R r) {
  recessed(c, r, kDiaHaken);
  fill(c, R{r.x1, r.y1, r.x2, r.y1}, GRAU);
  fill(c, R{r.x1, r.y2, r.x2, r.y2}, GRAU);
  fill(c, R{r.x1, r.y1, r.x1, r.y2}, GRAU);
  fill(c, R{r.x2, r.y1, r.x2, r.y2}, GRAU);
}

// A value field (choice) with its pair of arrow buttons.
void choice_box(Canvas& c, R field, R up, R down) {
  recessed(c, field, kDiaFeld);
  arrow(c, up, true);
  arrow(c, down, false);
}

// An etched separator line.
void divider(Canvas& c, int x1, int x2, int y) {
  fill_rect(c, x1, y, x2 - x1 + 1, 1, solid(GRAU));
  fill_rect(c, x1, y + 1, x2 - x1 + 1, 1, solid(WEISS));
}

// Images are whole columns wide; pixels right of the frame (dialogs whose width is not a
// multiple of 8) get the outline colour, a narrow shadow on the right.
Canvas new_canvas(int w_px, int h) {
  int cols = (w_px + 7) / 8;
  return canvas(cols * 8, h, SCHWARZ);
}

HallPicture picture(int num, Canvas c) {
  HallPicture b{num, std::move(c), 0, 0, 0, 0};
  b.w_cols = b.c.w / 8;
  b.h = b.c.h;
  return b;
}

// ---------------------------------------------------------------------------------------
// Message box: body 416 x 138, title bar 4,4-411,21, text area 5,26-411,111; the button
// rows at the rectangles of the box's layout table.
constexpr int kWarnBoxW = 416, kWarnBoxH = 138;
constexpr int kWarnBoxButtonY = 113;  // the button rows cover lines 113..137

Canvas warn_box_body() {
  Canvas c = new_canvas(kWarnBoxW, kWarnBoxH);
  body(c, kWarnBoxW, kWarnBoxH);
  title_bar(c, R{4, 4, 411, 21});
  recessed(c, R{5, 26, 411, 111}, kDiaFeld);
  return c;
}

HallPicture warn_box_buttons(int num, const Font& f, std::initializer_list<R> buttons) {
  Canvas c = warn_box_body();
  for (R r : buttons) button(c, f, r);
  HallPicture b = picture(num, std::move(c));
  b.y = kWarnBoxButtonY;
  b.h = kWarnBoxH - kWarnBoxButtonY;
  return b;
}

// ---------------------------------------------------------------------------------------
// Settings (344 x 211, no title drawn by the dialog: the picture carries its heading).
HallPicture settings_dialog(const Font& f) {
  Canvas c = new_canvas(344, 211);
  body(c, 344, 211);
  title_bar(c, R{5, 4, 338, 24});
  text_centred(c, f, 5, 4, 334, 21, cp437::from_utf8("Spieleinstellungen"), TINTE);

  // Gamble: automatic, in special games.
  label_left_of(c, f, 148, 34, 45, "A(u)torisiko");
  check_mark(c, R{155, 34, 165, 45});
  label_left_of(c, f, 315, 34, 45, "Risiko S(o)ndersp.");
  check_mark(c, R{322, 34, 332, 45});
  // Thresholds of automatic gamble on the left and right ladder.
  label_left_of(c, f, 119, 54, 69, "bis (l)inks");
  choice_box(c, R{125, 54, 148, 69}, R{153, 54, 165, 60}, R{153, 63, 165, 69});
  label_left_of(c, f, 286, 54, 69, "bis (r)echts");
  choice_box(c, R{292, 54, 315, 69}, R{320, 54, 332, 60}, R{320, 63, 332, 69});
  divider(c, 8, 335, 78);
  // Automatic start and coins.
  label_left_of(c, f, 148, 88, 99, "Startautomati(k)");
  check_mark(c, R{155, 88, 165, 99});
  label_left_of(c, f, 315, 88, 99, "(G)eldautomatik");
  check_mark(c, R{322, 88, 332, 99});
  // Limits of the counters.
  label_left_of(c, f, 119, 108, 123, "(S)ondersp.");
  choice_box(c, R{125, 108, 156, 123}, R{161, 108, 173, 114}, R{161, 117, 173, 123});
  label_left_of(c, f, 278, 108, 123, "(M)ünzen");
  choice_box(c, R{284, 108, 315, 123}, R{320, 108, 332, 114}, R{320, 117, 332, 123});
  divider(c, 8, 335, 131);
  // Automatic save.
  label_left_of(c, f, 210, 140, 155, "Spielstan(d) sichern");
  choice_box(c, R{216, 140, 315, 155}, R{320, 140, 332, 146}, R{320, 149, 332, 155});
  // Speech bubbles, key help.
  label_left_of(c, f, 113, 164, 175, "S(p)rechblasen");
  check_mark(c, R{120, 164, 130, 175});
  label_left_of(c, f, 315, 164, 175, "Tastenh(i)lfe");
  check_mark(c, R{322, 164, 332, 175});
  divider(c, 8, 335, 182);
  button(c, f, R{66, 189, 135, 204}, "(A)bbruch");
  button(c, f, R{214, 189, 283, 204}, "Ok");
  return picture(15, std::move(c));
}

// Online manual (561 x 333): the text area keeps planes 0 and 1 clear (white page), the
// scroll bar, the print selection and the buttons.
HallPicture manual_dialog(const Font& f) {
  Canvas c = new_canvas(561, 333);
  body(c, 561, 333);
  title_bar(c, R{5, 4, 554, 24});
  // Page: colour 12 has planes 0 and 1 clear; its frame lies outside the area.
  fill(c, R{4, 26, 531, 304}, kDiaSeite);
  bevel(c, 3, 25, 530, 281, 1, GRAU, WEISS);
  // Scroll bar: line up, page up, page down, line down.
  fill(c, R{538, 25, 552, 304}, GRAU);
  arrow(c, R{539, 26, 551, 38}, true);
  arrow(c, R{539, 292, 551, 303}, false);
  for (R r : {R{539, 42, 551, 169}, R{539, 171, 551, 288}}) {
    fill_rect(c, r.x1, r.y1, r.w(), r.h(), mix(kDiaKoerper, WEISS, 4));
    bevel(c, r.x1, r.y1, r.w(), r.h(), 1, WEISS, GRAU);
  }
  // Double arrows in the middle of the page areas.
  for (int k = 0; k < 2; ++k) {
    bool up = k == 0;
    int cy = up ? 105 : 229;
    for (int d : {-4, 3}) {
      double y = cy + d;
      if (up)
        polygon(c, {{541.5, y + 3}, {549.5, y + 3}, {545.5, y - 1}}, solid(TINTE));
      else
        polygon(c, {{541.5, y - 2}, {549.5, y - 2}, {545.5, y + 2}}, solid(TINTE));
    }
  }
  // Print selection with its arrows, print and close buttons.
  choice_box(c, R{17, 311, 314, 326}, R{320, 311, 332, 317}, R{320, 320, 332, 326});
  button(c, f, R{342, 311, 426, 326}, "(D)rucken");
  button(c, f, R{446, 311, 530, 326}, "Ok");
  // The hot key of the print selection: "b" / "B" beside its arrows.
  text(c, f, 5, 311, "b", DUNKELROT);
  fill_rect(c, 5, 325, 8, 1, solid(DUNKELROT));
  return picture(16, std::move(c));
}

// File selection (226 x 167).
HallPicture file_choice(const Font& f) {
  Canvas c = new_canvas(226, 167);
  body(c, 226, 167);
  title_bar(c, R{5, 4, 219, 24});
  // The list: five lines of 16 pixels from line 32.
  recessed(c, R{11, 32, 196, 111}, kDiaFeld);
  fill(c, R{202, 29, 216, 112}, GRAU);
  arrow(c, R{203, 30, 215, 42}, true);
  arrow(c, R{203, 100, 215, 111}, false);
  fill_rect(c, 203, 44, 13, 55, mix(kDiaKoerper, WEISS, 4));
  bevel(c, 203, 44, 13, 55, 1, WEISS, GRAU);
  label_left_of(c, f, 127, 118, 133, "Dateiname");
  recessed(c, R{133, 118, 197, 133}, kDiaFeld);
  button(c, f, R{25, 144, 91, 159}, "(A)bbruch");
  button(c, f, R{132, 144, 198, 159}, "Ok");
  return picture(17, std::move(c));
}

// Program information (272 x 196).
HallPicture program_info_dialog(const Font& f) {
  Canvas c = new_canvas(272, 196);
  body(c, 272, 196);
  // A small title panel of the machine.
  R table{10, 10, 261, 72};
  fill_rect(c, table.x1, table.y1, table.w(), table.h(), vslope(DUNKELBLAU, SCHWARZ, 10, 72));
  frame(c, table.x1, table.y1, table.w(), table.h(), 1, SCHWARZ);
  bevel(c, table.x1 + 1, table.y1 + 1, table.w() - 2, table.h() - 2, 1, HELLBLAU, DUNKELBLAU);
  text_centred(c, f, table.x1, table.y1 + 4, table.w(), 36, "TALVO-MIRDA", GELB, 2, BRAUN);
  text_centred(c, f, table.x1, table.y1 + 41, table.w(), 18,
               cp437::from_utf8("Spielhalle RAVEDE"), CREME);
  // Text 0 (centred on 7,87-260,104) and the version (from 152,129) are drawn by the dialog.
  divider(c, 10, 261, 112);
  label_text(c, f, 152 - 8 * 8, 129, "Version");
  // In the label colour: the body takes only text pairs of enough contrast.
  text_centred(c, f, 0, 148, 272, 16, cp437::from_utf8("Ein Automat zum Vergnügen"), TINTE);
  button(c, f, R{106, 175, 175, 195}, "Ok");
  return picture(18, std::move(c));
}

// Output settings (288 x 126).
HallPicture ausgabe(const Font& f) {
  Canvas c = new_canvas(288, 126);
  body(c, 288, 126);
  title_bar(c, R{5, 4, 283, 24});
  label_left_of(c, f, 114, 31, 46, "(D)ruckziel");
  choice_box(c, R{120, 31, 260, 46}, R{265, 31, 277, 37}, R{265, 40, 277, 46});
  label_left_of(c, f, 105, 56, 67, "(Ü)berschr.");
  check_mark(c, R{112, 56, 122, 67});
  label_left_of(c, f, 231, 54, 69, "(R)and");
  choice_box(c, R{237, 54, 260, 69}, R{265, 54, 277, 60}, R{265, 63, 277, 69});
  label_left_of(c, f, 231, 77, 92, "(Z)eilen/Seite");
  choice_box(c, R{237, 77, 260, 92}, R{265, 77, 277, 83}, R{265, 86, 277, 92});
  divider(c, 8, 279, 97);
  button(c, f, R{46, 104, 115, 119}, "(A)bbruch");
  button(c, f, R{172, 104, 241, 119}, "Ok");
  return picture(19, std::move(c));
}

}  // namespace

std::vector<HallPicture> hall_pictures(const Font& f) {
  std::vector<HallPicture> v;
  v.push_back(picture(10, warn_box_body()));
  v.push_back(warn_box_buttons(11, f, {R{172, 117, 241, 132}}));
  v.push_back(warn_box_buttons(12, f, {R{88, 117, 157, 132}, R{255, 117, 324, 132}}));
  v.push_back(warn_box_buttons(13, f, {R{52, 117, 121, 132}, R{172, 117, 240, 132},
                                       R{290, 117, 359, 132}}));
  v.push_back(settings_dialog(f));
  v.push_back(manual_dialog(f));
  v.push_back(file_choice(f));
  v.push_back(program_info_dialog(f));
  v.push_back(ausgabe(f));
  return v;
}

}  // namespace art
