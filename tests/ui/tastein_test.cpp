// SPDX-License-Identifier: GPL-3.0-or-later
// The text input field s_tast_ein.
#include <gtest/gtest.h>

#include <cstring>

#include "data/globals.h"
#include "ui/tastein.h"
#include "ui_env.h"

namespace {

constexpr int FX = 200, FY = 300;
constexpr int V = 2, H = 15;

class TasteinTest : public ::testing::Test {
 protected:
  void SetUp() override { ui_env_setup(); }
};

std::vector<UiEvent> keys(std::vector<UiEvent> v) {
  // one key a tick, Enter at the end
  uint32_t t = ui_tick() + 1;
  for (UiEvent& e : v) e.tick = t++;
  v.push_back(ui_key(0x1C, 13, t));
  return v;
}

UiEvent z(int ch) { return ui_char(ch); }
const UiEvent BS = ui_key(0x0E, 8);
const UiEvent ESC = ui_key(0x01, 27);
const UiEvent UP = ui_key(0x48, 0);
const UiEvent F1 = ui_key(0x3B, 0);

}  // namespace

TEST_F(TasteinTest, AcceptsOnlyTheCharactersOfItsMode) {
  struct Case {
    const char* name;
    const char* before;
    unsigned len;
    int mode;
    std::vector<UiEvent> input;
    const char* after;
  };
  const Case cases[] = {
      {"small letters become capitals", "DEMO", 8, 1, {z('x'), z('1'), z('_')}, "DEMOX1_"},
      {"no character past len", "DEMO", 8, 1, {z('a'), z('b'), z('c'), z('d'), z('e'), z('f')},
       "DEMOABCD"},
      {"umlaut, minus, blank, cursor and function keys refused", "DE", 8, 1,
       {z(0x84), z('-'), z(' '), UP, F1, z('Z')}, "DEZ"},
      {"Backspace on an empty text", "", 8, 1, {BS, BS, z('q')}, "Q"},
      {"Backspace removes from the end", "ABC", 8, 1, {BS, BS, z('9')}, "A9"},
      {"Enter at once keeps the text", "SPIEL1", 8, 1, {}, "SPIEL1"},
      {"mode 2 takes umlauts and blanks", "a", 8, 2, {z(0x84), z(' '), z('-'), UP}, "a\x84 -"},
      {"mode 0 refuses digits", "x", 8, 0, {z('5'), z('y'), z('0')}, "xy"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    char text[81];
    std::strcpy(text, f.before);
    ui_plan(keys(f.input));
    EXPECT_EQ(s_tast_ein(text, f.len, f.mode, FX, FY, V, H), 0);
    EXPECT_STREQ(text, f.after);
    EXPECT_EQ(ascii, 13);
    EXPECT_EQ(scan, 0x1C);
  }
}

TEST_F(TasteinTest, EscEndsTheInputAndStaysInTheKeyState) {
  // The dialog around the field takes Esc as its cancel element.
  char text[9] = "AB";
  ui_plan({ui_char('c', ui_tick() + 1), ui_key(0x01, 27, ui_tick() + 2), ui_char('d', ui_tick() + 3)});
  EXPECT_EQ(s_tast_ein(text, 8, 1, FX, FY, V, H), 0);
  EXPECT_STREQ(text, "ABC");
  EXPECT_EQ(scan, 0x01);
  EXPECT_EQ(ascii, 27);
}

TEST_F(TasteinTest, DrawsTheFieldAndTheCursor) {
  char text[9] = "DEMO";
  bool full_seen = false, back_seen = false;
  const uint32_t t = ui_tick();
  ui_plan({z('A'), z('B'), z('C'), z('D')});  // fills the field (8 characters)
  ui_plan({ui_action(
               [&] {
                 full_seen = true;
                 EXPECT_EQ(ui_text_read(FX, FY, 8, V), "DEMOABCD");
                 // The cursor stands right of the last cell, over the screen.
                 EXPECT_GT(ui_colour_count(FX + 64, FY, FX + 71, FY + 15, V), 0);
               },
               t + 5),
           ui_key(0x0E, 8, t + 6),
           ui_action(
               [&] {
                 back_seen = true;
                 // Erased right of the field, drawn on the freed cell over its blank.
                 EXPECT_EQ(ui_colour_count(FX + 64, FY, FX + 71, FY + 15, V), 0);
                 EXPECT_TRUE(ui_char_present(FX + 56, FY, 1, V, H));
                 EXPECT_EQ(ui_text_read(FX, FY, 7, V), "DEMOABC");
               },
               t + 8),
           ui_key(0x1C, 13, t + 9)});
  s_tast_ein(text, 8, 1, FX, FY, V, H);
  EXPECT_TRUE(full_seen);
  EXPECT_TRUE(back_seen);
  EXPECT_STREQ(text, "DEMOABC");
  // After Enter the cursor is gone: the freed cell is plain background.
  EXPECT_EQ(ui_colour_count(FX + 56, FY, FX + 63, FY + 15, H), 8 * 16);
  EXPECT_EQ(ui_text_read(FX, FY, 7, V), "DEMOABC");
}

TEST_F(TasteinTest, TheCellRightOfTheFieldIsLeftAsItWas) {
  // The cursor of a full text stands right of the field; afterwards that cell shows what
  // was there before, not the field's colour.
  const std::vector<uint8_t> before = ui_screen();
  char text[9] = "DEMOABC";
  const uint32_t t = ui_tick();
  ui_plan({ui_char('D', t + 1), ui_key(0x0E, 8, t + 2), ui_char('E', t + 3),
           ui_key(0x1C, 13, t + 4)});
  s_tast_ein(text, 8, 1, FX, FY, V, H);
  EXPECT_STREQ(text, "DEMOABCE");
  const std::vector<uint8_t> after = ui_screen();
  for (int y = FY; y < FY + 16; ++y)
    for (int x = FX + 64; x < FX + 72; ++x)
      ASSERT_EQ(after[size_t(y) * 640 + x], before[size_t(y) * 640 + x]) << x << "," << y;
}
