// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog engine dail_bearb: placement, drawing and the action of every element kind.
#include <gtest/gtest.h>

#include <cstring>

#include "data/globals.h"
#include "data/records.h"
#include "graphics/mouse.h"
#include "ui/dialog.h"
#include "ui_env.h"

namespace {

T_EREIGDIA el(int16_t art, int16_t verw, int x1, int y1, int x2, int y2, int16_t sperr = 0,
              uint16_t trig = 0, char c0 = 0, char c1 = 0, int16_t sc = 0) {
  T_EREIGDIA e{};
  e.sperr = sperr;
  e.art = trig;
  e.x1 = int16_t(x1);
  e.y1 = int16_t(y1);
  e.x2 = int16_t(x2);
  e.y2 = int16_t(y2);
  e.c_code[0] = c0;
  e.c_code[1] = c1;
  e.s_code = sc;
  e.obj_art = art;
  e.obj_verw = verw;
  return e;
}
T_EREIGDIA key(int16_t art, int16_t verw, char c0, int x1 = 0, int y1 = 0, int x2 = 0,
                 int y2 = 0) {
  return el(art, verw, x1, y1, x2, y2, 1, 0x11, c0);
}

// A settings-sized dialog (origin 152, 135) with one element of every display kind.
char g_l3[] = "aa\0bb\0cc\0";
char g_numbers[] = " 3\0 6\0" "12\0" "25\0" "50\0";
char g_checks[] = "\x1f\0\x1f\0";
char g_text[] = "Hallo";
T_EREIGDIA g_tab[15];
int16_t g_values[5];
void* g_texts[5] = {g_l3, g_numbers, g_checks, g_checks, g_text};
constexpr int X = 152, Y = 135;

void tabelle() {
  g_tab[0] = el(0, 0, 0, 0, 343, 210);
  g_tab[1] = el(1, 0, 10, 10, 59, 25);        // text choice
  g_tab[2] = key(10, 1, 'n');
  g_tab[3] = key(11, 1, 'p');
  g_tab[4] = el(2, 1, 10, 40, 39, 55);        // number choice
  g_tab[5] = key(10, 4, 'z');
  g_tab[6] = el(3, 2, 10, 70, 20, 81);        // check mark
  g_tab[7] = key(10, 6, 'h');
  g_tab[8] = el(3, 3, 40, 70, 50, 81);        // check mark with a locked toggle
  g_tab[9] = el(10, 8, 0, 0, 0, 0, 0, 0x11, 'k');
  g_tab[10] = el(9, 4, 100, 100, 0, 0);       // static text from its corner
  g_tab[11] = key(100, 0, 'a');
  g_tab[12] = el(101, 0, 200, 180, 269, 195, 1, 0x11, 13);
  g_tab[13] = key(50, 0, 'u');                // a kind without meaning
  g_tab[14] = el(8, 0, 5, 4, 338, 24);        // title
}

int run() { return dail_bearb(1, 15, 15, g_tab, g_texts, g_values, "Titel"); }

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_env_setup();
    tabelle();
    std::memset(g_values, 0, sizeof g_values);
  }
};

std::vector<UiEvent> sequence(const char* keys) {
  std::vector<UiEvent> v;
  uint32_t t = ui_tick() + 4;
  for (const char* p = keys; *p; ++p) v.push_back(ui_char((unsigned char)*p, t++));
  return v;
}

}  // namespace

TEST_F(DialogTest, PlacedInTheMiddleAndTriggeredThroughItsOrigin) {
  struct Case {
    int w, h, picture;
    int x0, y0;
  };
  // 343 x 210 (settings) at 152,135; 560 x 332 (manual) at 40,74; too large at 0,0.
  const Case cases[] = {{343, 210, 15, 152, 135}, {560, 332, 16, 40, 74}, {655, 490, 16, 0, 0}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.w);
    T_EREIGDIA tab[2] = {el(0, 0, 0, 0, f.w, f.h), el(101, 0, 20, 30, 29, 39, 1, 0x01)};
    ui_click(f.x0 + 19, f.y0 + 30, 1);  // just left of the element: nothing
    ui_click(f.x0 + 20, f.y0 + 39, 5);  // its bottom-left corner
    const uint32_t t = ui_tick();
    EXPECT_EQ(dail_bearb(1, f.picture, 2, tab, nullptr, nullptr, ""), 101);
    EXPECT_GE(ui_tick(), t + 5);
    s_m_stop();
  }
}

TEST_F(DialogTest, TextChoiceWrapsBothWays) {
  struct Case {
    int16_t start;
    const char* keys;
    int16_t end_pos;
  };
  const Case cases[] = {{2, "n", 0}, {0, "p", 2}, {0, "nn", 2}, {1, "pnn", 2}, {2, "np", 2}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.keys);
    g_values[0] = f.start;
    ui_plan(sequence(f.keys));
    ui_plan({ui_key(0x1C, 13, ui_tick() + 20)});
    EXPECT_EQ(run(), 101);
    EXPECT_EQ(g_values[0], f.end_pos);
  }
}

TEST_F(DialogTest, NumberChoiceShowsTheNextEntryAndComesBackAsItsNumber) {
  struct Case {
    int16_t start;
    const char* shown;
    const char* keys;
    int16_t end_pos;
  };
  const Case cases[] = {
      {7, "12", "", 12},    // between two entries: the next larger one
      {12, "12", "", 12},   // on an entry
      {0, " 3", "", 3},     // below the first entry
      {100, "  ", "", 0},   // above every entry: the empty entry, back as 0
      {50, "50", "z", 3},   // next value from the last entry wraps
      {6, " 6", "a", 6},    // cancel converts back too
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.start);
    g_values[1] = f.start;
    std::string seen;
    // Entry drawn centred in 10,40-39,55: two characters at 162 + (29 - 16) / 2 = 168.
    ui_plan({ui_action([&] { seen = ui_text_read(X + 16, Y + 40, 2, 2); }, ui_tick() + 2)});
    ui_plan(sequence(f.keys));
    if (f.keys[0] != 'a') ui_plan({ui_key(0x1C, 13, ui_tick() + 20)});
    EXPECT_EQ(run(), f.keys[0] == 'a' ? 100 : 101);
    EXPECT_EQ(seen, f.shown);
    EXPECT_EQ(g_values[1], f.end_pos);
  }
}

TEST_F(DialogTest, CheckMarksToggleAndShowTheirState) {
  // Mark 6: off drawn in 12, on in 2. Mark 8: on with a locked toggle drawn in 13, fixed.
  g_values[2] = 0;
  g_values[3] = 1;
  int colour_off = 0, colour_on = 0, colour_locked = 0;
  auto glyph_colour = [](int x1, int y1) {
    for (int c : {12, 2, 13})
      if (ui_colour_count(x1, y1 - 4, x1 + 10, y1 + 15, c) > 0) return c;
    return -1;
  };
  const uint32_t t = ui_tick();
  ui_plan({ui_action([&] { colour_off = glyph_colour(X + 10, Y + 70); }, t + 2),
           ui_char('h', t + 3),
           ui_action([&] {
             colour_on = glyph_colour(X + 10, Y + 70);
             colour_locked = glyph_colour(X + 40, Y + 70);
           }, t + 6),
           ui_char('k', t + 7), ui_char('h', t + 8), ui_char('h', t + 9),
           ui_key(0x1C, 13, t + 12)});
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(colour_off, 12);
  EXPECT_EQ(colour_on, 2);
  EXPECT_EQ(colour_locked, 13);
  EXPECT_EQ(g_values[2], 1);  // h three times
  EXPECT_EQ(g_values[3], 1);  // k is locked
}

TEST_F(DialogTest, DrawsTextsAndPutsTheScreenBack) {
  const std::vector<uint8_t> before = ui_screen();
  bool seen = false;
  g_values[0] = 1;
  ui_plan({ui_action(
               [&] {
                 seen = true;
                 EXPECT_EQ(ui_text_read(X + 100, Y + 100, 5, 7), "Hallo");
                 // "bb" centred in 10,10-59,25 in 2 on 15.
                 EXPECT_TRUE(ui_char_present(X + 26, Y + 10, 'b', 2, 15));
                 // Title centred in 5,4-338,24: 5 characters at 157 + (333 - 40) / 2.
                 EXPECT_EQ(ui_text_read(X + 5 + 146, Y + 6, 5, 7), "Titel");
               },
               ui_tick() + 2),
           ui_char('u', ui_tick() + 3), ui_char('a', ui_tick() + 5)});
  EXPECT_EQ(run(), 100);
  EXPECT_TRUE(seen);
  EXPECT_EQ(ui_screen(), before);
}

TEST_F(DialogTest, NoBackgroundSlotMeansNoDialog) {
  for (int i = 0; i < H_RET_MAX; ++i) h_ret_dat[i].handle = int16_t(i);
  // The report's box cannot save its background either; it still waits for its button.
  ui_plan({ui_key(0x1C, 13, 2)});
  EXPECT_EQ(run(), -1);
}

namespace {

// A file-selector-sized list dialog (origin 208, 157).
constexpr int LX = 208, LY = 157;
char g_lines[10 * 24];
DIA_MZANF g_list;
DIA_EDITF g_field;
T_EREIGDIA g_ltab[8];

void list(int count, int angez, int anf, int sel) {
  for (int i = 0; i < 10; ++i)
    std::snprintf(g_lines + 24 * i, 24, i == 3 ? "AB.C%d  x" : "NAME%d    05.03.94", i);
  g_list = DIA_MZANF{24, 100, 5, 24, int16_t(count), int16_t(angez), int16_t(anf),
                      int16_t(anf + angez - 1), int16_t(sel), 1, 5, g_lines};
  if (angez == 0) g_list.akt_zeil_end = 0;
  g_field = DIA_EDITF{8, 1, "DEMO"};
  g_ltab[0] = el(0, 0, 0, 0, 225, 166);
  g_ltab[1] = el(6, 0, 11, 32, 196, 109);
  g_ltab[2] = el(30, 1, 203, 30, 215, 42, 1, 0x21, 0, 0, 0x48);
  g_ltab[3] = el(31, 1, 203, 100, 215, 111, 1, 0x21, 0, 0, 0x50);
  g_ltab[4] = el(32, 1, 11, 32, 196, 109, 1, 0x01);
  g_ltab[5] = el(5, 1, 133, 118, 197, 133, 1, 0x11, ' ');
  g_ltab[6] = el(101, 0, 132, 144, 198, 159, 1, 0x11, 13);
  g_ltab[7] = el(100, 0, 25, 144, 91, 159, 1, 0x11, 'a');
}

int list_run() {
  int16_t values[2] = {0, 1};
  void* austr[2] = {&g_list, &g_field};
  return dail_bearb(1, 17, 8, g_ltab, austr, values, "");
}

const UiEvent UP = ui_key(0x48, 0);
const UiEvent DOWN = ui_key(0x50, 0);

}  // namespace

TEST_F(DialogTest, ListActionsMoveSelectionAndWindow) {
  struct Case {
    const char* name;
    int count, angez, anf, sel;
    std::vector<UiEvent> keys;
    int click_line;  // -1 none
    int sel_after, top_after, end_after;
    const char* field;
  };
  const Case cases[] = {
      {"up on the first line", 10, 5, 0, 0, {UP}, -1, 0, 0, 4, "DEMO"},
      {"down on the last line", 10, 5, 5, 9, {DOWN}, -1, 9, 5, 9, "DEMO"},
      {"down past the window scrolls it", 10, 5, 0, 4, {DOWN}, -1, 5, 1, 5, "NAME5"},
      {"up past the window scrolls it", 10, 5, 3, 3, {UP}, -1, 2, 2, 6, "NAME2"},
      {"down from no selection", 10, 5, 0, -1, {DOWN}, -1, 0, 0, 4, "NAME0"},
      {"a selection is cut at its point", 10, 5, 0, 2, {DOWN}, -1, 3, 0, 4, "AB"},
      {"click a line", 10, 5, 2, -1, {}, 2, 4, 2, 6, "NAME4"},
      {"click below the last shown line", 3, 3, 0, -1, {}, 4, 2, 0, 2, "NAME2"},
      {"click into an empty list", 0, 0, 0, -1, {}, 1, -1, 0, 0, "DEMO"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    list(f.count, f.angez, f.anf, f.sel);
    ui_plan(f.keys);
    if (f.click_line >= 0) ui_click(LX + 50, LY + 32 + 16 * f.click_line + 7, 1);
    ui_plan({ui_key(0x1C, 13, ui_tick() + 10)});
    EXPECT_EQ(list_run(), 101);
    EXPECT_EQ(+g_list.akt_zeil_sel, f.sel_after);
    EXPECT_EQ(+g_list.akt_zeil_anf, f.top_after);
    EXPECT_EQ(+g_list.akt_zeil_end, f.end_after);
    EXPECT_STREQ(g_field.str, f.field);
    s_m_stop();
  }
}

TEST_F(DialogTest, ClickingTheSelectedLineAgainEndsTheDialog) {
  list(10, 5, 0, -1);
  std::string marked_;
  ui_click(LX + 50, LY + 32 + 16 + 3, 1);
  // The selected line is drawn in 2 on 12, the others in 7 on 15.
  ui_plan({ui_action([&] { marked_ = ui_text_read(LX + 11, LY + 48, 5, 2); }, ui_tick() + 6)});
  ui_click(LX + 60, LY + 32 + 16 + 12, 8);
  EXPECT_EQ(list_run(), 32);
  EXPECT_EQ(marked_, "NAME1");
  EXPECT_EQ(+g_list.akt_zeil_sel, 1);
  EXPECT_STREQ(g_field.str, "NAME1");
}

TEST_F(DialogTest, SecondClickOnTheSelectedLineTakesThatLine) {
  // The field was edited to NEU after NAME1 was selected: the second click takes NAME1.
  list(10, 5, 0, 1);
  std::strcpy(g_field.str, "NEU");
  ui_click(LX + 60, LY + 32 + 16 + 12, 2);
  EXPECT_EQ(list_run(), 32);
  EXPECT_STREQ(g_field.str, "NAME1");
}

TEST_F(DialogTest, EditFieldIsEditedInPlace) {
  // The field has the keys from the start (a click on it changes nothing, the blank is
  // no file-name character), one Enter is Ok.
  list(10, 5, 0, -1);
  std::string while_typing;
  ui_click(LX + 140, LY + 120, 1);
  const uint32_t t = ui_tick() + 3;
  ui_plan({ui_char(' ', t + 1), ui_char('x', t + 2), ui_char('7', t + 3),
           ui_action([&] { while_typing = ui_text_read(LX + 133, LY + 118, 6, 3); }, t + 5),
           ui_key(0x1C, 13, t + 6)});
  EXPECT_EQ(list_run(), 101);
  EXPECT_EQ(while_typing, "DEMOX7");  // in colour 3 while it is edited
  EXPECT_STREQ(g_field.str, "DEMOX7");
}

TEST_F(DialogTest, HoldingAnArrowRepeatsItsAction) {
  // A number choice with a clickable next-value arrow; held from tick 2 to tick 14, the
  // arrow fires at once, then after 9 ticks and then every tick until the release.
  char list[] = "0\0" "1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9\0";
  T_EREIGDIA tab[4] = {el(0, 0, 0, 0, 343, 210), el(2, 0, 10, 40, 39, 55),
                       el(10, 1, 50, 40, 62, 55, 1, 0x01), el(101, 0, 0, 0, 0, 0, 1, 0x10, 13)};
  int16_t values[1] = {0};
  void* austr[1] = {list};
  const uint32_t t = ui_tick();
  ui_plan({ui_move(X + 55, Y + 45, t + 1), ui_press(0, t + 2), ui_release(0, t + 14),
           ui_key(0x1C, 13, t + 30)});
  EXPECT_EQ(dail_bearb(1, 15, 4, tab, austr, values, ""), 101);
  EXPECT_GE(values[0], 3);
  EXPECT_LE(values[0], 5);
}

TEST_F(DialogTest, HeldButtonFiresOnceOnCheckMarksAndListLines) {
  // Held for about a second: a check mark toggles once, and a list line is selected once
  // (a repeat would be the second click that ends the dialog).
  // (a list of ten marks, so that every repeat would show in the value)
  char check_marks[] = "\x1f\0\x1f\0\x1f\0\x1f\0\x1f\0\x1f\0\x1f\0\x1f\0\x1f\0\x1f\0";
  T_EREIGDIA tab[4] = {el(0, 0, 0, 0, 343, 210), el(3, 0, 10, 70, 20, 81),
                       el(10, 1, 10, 70, 20, 81, 1, 0x01), el(101, 0, 0, 0, 0, 0, 1, 0x10, 13)};
  int16_t values[1] = {0};
  void* austr[1] = {check_marks};
  uint32_t t = ui_tick();
  ui_plan({ui_move(X + 15, Y + 75, t + 1), ui_press(0, t + 2), ui_release(0, t + 22),
           ui_key(0x1C, 13, t + 30)});
  EXPECT_EQ(dail_bearb(1, 15, 4, tab, austr, values, ""), 101);
  EXPECT_EQ(values[0], 1);

  list(10, 5, 0, -1);
  t = ui_tick();
  ui_plan({ui_move(LX + 50, LY + 32 + 16 * 2 + 7, t + 1), ui_press(0, t + 2),
           ui_release(0, t + 22), ui_key(0x1C, 13, t + 30)});
  EXPECT_EQ(list_run(), 101);
  EXPECT_EQ(+g_list.akt_zeil_sel, 2);
}

TEST_F(DialogTest, EscIsTheCancelElementOrOk) {
  ui_plan({ui_key(0x01, 27, ui_tick() + 2)});
  EXPECT_EQ(run(), 100);   // the table has a cancel element
  g_tab[11].sperr = 0;     // without one (or with it locked) Esc is Ok
  ui_plan({ui_key(0x01, 27, ui_tick() + 2)});
  EXPECT_EQ(run(), 101);
  // Esc in a dialog whose name field has the keys cancels it; "a" is typed.
  list(10, 5, 0, -1);
  const uint32_t t = ui_tick();
  ui_plan({ui_char('a', t + 1), ui_char('x', t + 2), ui_key(0x01, 27, t + 3)});
  EXPECT_EQ(list_run(), 100);
  EXPECT_STREQ(g_field.str, "DEMOAX");
}

TEST_F(DialogTest, APressBelongsToTheElementItBeganOn) {
  // Pressed on a check mark's toggle and slid onto Ok: the mark toggles once, Ok does not
  // fire while the button is held nor on its release there; the dialog ends with the
  // cancel key afterwards.
  T_EREIGDIA tab[5] = {el(0, 0, 0, 0, 343, 210), el(3, 0, 10, 70, 20, 81),
                       el(10, 1, 10, 70, 20, 81, 1, 0x01), el(101, 0, 200, 180, 269, 195, 1, 0x11, 13),
                       el(100, 0, 0, 0, 0, 0, 1, 0x10, 'a')};
  int16_t values[1] = {0};
  char check_marks[] = "\x1f\0\x1f\0";
  void* austr[1] = {check_marks};
  uint32_t t = ui_tick();
  ui_plan({ui_move(X + 15, Y + 75, t + 1), ui_press(0, t + 2), ui_move(X + 100, Y + 120, t + 4),
           ui_move(X + 230, Y + 188, t + 6), ui_move(X + 231, Y + 188, t + 8), ui_release(0, t + 20),
           ui_char('a', t + 26)});
  EXPECT_EQ(dail_bearb(1, 15, 5, tab, austr, values, ""), 100);
  EXPECT_EQ(values[0], 1);

  // In a list: pressing an unselected line and moving one pixel selects it and goes no
  // further (a second choice of the selected line would end the dialog).
  list(10, 5, 0, -1);
  t = ui_tick();
  ui_plan({ui_move(LX + 50, LY + 32 + 16 * 2 + 7, t + 1), ui_press(0, t + 2),
           ui_move(LX + 51, LY + 32 + 16 * 2 + 7, t + 4), ui_move(LX + 51, LY + 32 + 16 * 2 + 8, t + 6),
           ui_release(0, t + 10), ui_key(0x01, 27, t + 14)});
  EXPECT_EQ(list_run(), 100);
  EXPECT_EQ(+g_list.akt_zeil_sel, 2);
}
