// SPDX-License-Identifier: GPL-3.0-or-later
// The message box s_warnfeld and str_aus_zentr.
#include <gtest/gtest.h>

#include "base/cp437.h"
#include "data/globals.h"
#include "graphics/mouse.h"
#include "platform/pc_probe.h"
#include "ui/warnfeld.h"
#include "ui_env.h"

namespace {

// The box lies at column 14, row 171: origin (112, 171).
constexpr int WX = 112, WY = 171;
const char* const QUESTION = "?|1|Soll das Programm beendet werden ?|2|Ja|(N)ein";

class WarnfeldTest : public ::testing::Test {
 protected:
  void SetUp() override { ui_env_setup(); }
};

int buttons_centre_x(int rec) {
  return WX + (wf_daten.dat[rec].x1 + wf_daten.dat[rec].x2) / 2;
}
constexpr int BUTTONS_Y = WY + 124;

}  // namespace

TEST_F(WarnfeldTest, ButtonsAnswerToClickHotKeyAndEnter) {
  struct Case {
    const char* name;
    const char* meldung;
    std::vector<UiEvent> keys;
    int click_rec;  // -1: none
    int expected;
  };
  const char* const THREE = "Spieldaten speichern|2|Sollen die Spieldaten vor dem Beenden|"
                           "des Programms abgespeichert werden ?|3|(J)a|(N)ein|Abbruch";
  const char* const WITHOUT = "x|1|y|3|eins|zwei|drei";
  const char* const CHARACTER = "x|1|y|2|(1)mal|(.)Punkt";
  const Case cases[] = {
      {"Enter picks the label without hot key", QUESTION, {ui_key(0x1C, 13)}, -1, 1},
      {"click on Ja", QUESTION, {}, 4, 1},
      {"n", QUESTION, {ui_key(0x31, 'n')}, -1, 2},
      {"N", QUESTION, {ui_key(0x31, 'N')}, -1, 2},
      {"click on Nein", QUESTION, {}, 5, 2},
      {"a function key does nothing", QUESTION, {ui_key(0x3B, 0), ui_key(0x1C, 13)}, -1, 1},
      {"Esc takes the last button: Nein", QUESTION, {ui_key(0x01, 27)}, -1, 2},
      {"Esc takes the last button: Abbruch", THREE, {ui_key(0x01, 27)}, -1, 3},
      {"Esc takes the only button", "x|1|y|1|Weiter", {ui_key(0x01, 27)}, -1, 1},
      {"three buttons: Abbruch by Enter", THREE, {ui_key(0x1C, 13)}, -1, 3},
      {"three buttons: j", THREE, {ui_key(0x24, 'j')}, -1, 1},
      {"three buttons: click on the middle", THREE, {}, 7, 2},
      {"no hot keys: Enter takes the leftmost", WITHOUT, {ui_key(0x1C, 13)}, -1, 1},
      {"no hot keys: the third by click", WITHOUT, {}, 8, 3},
      // A label without hot key answers to its first letter too.
      {"j answers Ja", QUESTION, {ui_key(0x24, 'j')}, -1, 1},
      {"J answers Ja", QUESTION, {ui_key(0x24, 'J')}, -1, 1},
      {"a answers Abbruch", THREE, {ui_key(0x1E, 'a')}, -1, 3},
      {"first letters: z and d", WITHOUT, {ui_key(0x15, 'z'), ui_key(0x20, 'd')}, -1, 2},
      {"a first letter another button has as hot key stays that button's",
       "x|1|y|2|(N)ein|Nochmal", {ui_key(0x31, 'n')}, -1, 1},
      {"hot key 1", CHARACTER, {ui_key(0x02, '1')}, -1, 1},
      {"hot key . (Enter and ! do nothing)", CHARACTER,
       {ui_key(0x1C, 13), ui_key(0x02, '!'), ui_key(0x34, '.')}, -1, 2},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    ui_plan(f.keys);
    if (f.click_rec >= 0) ui_click(buttons_centre_x(f.click_rec), BUTTONS_Y, 2);
    EXPECT_EQ(s_warnfeld(f.meldung), f.expected);
    s_m_stop();
  }
}

TEST_F(WarnfeldTest, EscChoosesTheButtonThatCancelsWhatTheBoxAsks) {
  // "Druck abbrechen ?": Esc cancels the print, which is "Ja".
  const char* const DRUCK = "!|2|Drucker nicht bereit !|Druck abbrechen ?|2|Ja|(N)ein";
  ui_plan({ui_key(0x01, 27, 2)});
  EXPECT_EQ(s_warnfeld_esc(DRUCK, 1), 1);
  ui_plan({ui_key(0x01, 27, ui_tick() + 2)});
  EXPECT_EQ(s_warnfeld(DRUCK), 2);
}

TEST_F(WarnfeldTest, RightClickDoesNothing) {
  ui_click(buttons_centre_x(4), BUTTONS_Y, 1, 1);
  ui_click(buttons_centre_x(5), BUTTONS_Y, 8, 0);
  EXPECT_EQ(s_warnfeld(QUESTION), 2);
  EXPECT_GE(ui_tick(), 8u);
}

TEST_F(WarnfeldTest, DrawsTitleLinesAndLabelsAndPutsTheScreenBack) {
  const std::vector<uint8_t> before = ui_screen();
  PC_MOUSE_STATE mouse_before;
  pc_host_mouse_state(&mouse_before);
  bool seen = false;
  ui_plan({ui_action(
               [&] {
                 seen = true;
                 // Title "?" centred in the title bar, in 7 over the picture.
                 EXPECT_TRUE(ui_char_present(315, 175, '?', 7, UI_PICTURE_COLOUR));
                 // The line, centred in the text area.
                 EXPECT_EQ(ui_text_read(184, 232, 34, 7), "Soll das Programm beendet werden ?");
                 // "Ja" centred in its button; "Nein" with the N in colour 3.
                 EXPECT_TRUE(ui_char_present(226, 288, 'J', 7, UI_BUTTON_COLOUR));
                 EXPECT_TRUE(ui_char_present(234, 288, 'a', 7, UI_BUTTON_COLOUR));
                 EXPECT_TRUE(ui_char_present(385, 288, 'N', 3, UI_BUTTON_COLOUR));
                 EXPECT_EQ(ui_text_read(393, 288, 3, 7), "ein");
                 // No parenthesis is drawn anywhere in the button.
                 EXPECT_EQ(ui_colour_count(367, 288, 384, 303, 7), 0);
                 // The pointer is shown while the box waits.
                 PC_MOUSE_STATE m;
                 pc_host_mouse_state(&m);
                 EXPECT_EQ(m.show_count, mouse_before.show_count + 1);
               },
               3),
           ui_key(0x31, 'n', 5)});
  EXPECT_EQ(s_warnfeld(QUESTION), 2);
  EXPECT_TRUE(seen);
  EXPECT_EQ(ui_screen(), before);
  PC_MOUSE_STATE mouse_after;
  pc_host_mouse_state(&mouse_after);
  EXPECT_EQ(mouse_after.show_count, mouse_before.show_count);
}

TEST_F(WarnfeldTest, LinesFormALeftAlignedCentredBlockAndPercentIsPlainText) {
  ui_plan({ui_action(
               [] {
                 // Longest line 7 characters: x = 117 + (406 - 56) / 2 = 292;
                 // three lines: y = 197 + (86 - 48) / 2 = 216.
                 EXPECT_EQ(ui_text_read(292, 216, 7, 7), "100% %s");
                 EXPECT_EQ(ui_text_read(292, 232, 3, 7), "%d ");
                 EXPECT_EQ(ui_text_read(292, 248, 2, 7), "%n");
                 // Empty title: the title bar stays as the picture shows it.
                 EXPECT_EQ(ui_colour_count(WX + 4, WY + 4, WX + 411, WY + 21, UI_PICTURE_COLOUR),
                           408 * 18);
                 // Label "%%" drawn as two percent signs.
                 EXPECT_EQ(ui_text_read(WX + 172 + 26, WY + 117, 2, 7), "%%");
               },
               3),
           ui_key(0x1C, 13, 5)});
  EXPECT_EQ(s_warnfeld("|3|100% %s|%d|%n|1|%%"), 1);
}

TEST_F(WarnfeldTest, CentredTextOverhangsEquallyOrStartsAtTheOrigin) {
  // Ten characters in a rectangle 40 pixels wide: 20 pixels out on each side.
  str_aus_zentr(100, 300, 139, 315, 15, 0, "ABCDEFGHIJ");
  EXPECT_EQ(ui_text_read(80, 300, 10, 15), "ABCDEFGHIJ");
  EXPECT_TRUE(ui_char_present(80, 300, 'A', 15, 0));
  // Would start left of pixel 0: drawn at (0, 0), whatever the rectangle's row.
  str_aus_zentr(0, 200, 19, 215, 15, 0, "0123456789");
  EXPECT_EQ(ui_text_read(0, 0, 10, 15), "0123456789");
  // Background 255 keeps what is under the glyphs.
  str_aus_zentr(0, 400, 79, 415, 15, 255, "%d");
  EXPECT_EQ(ui_text_read(31, 400, 2, 15), "%d");
}

TEST_F(WarnfeldTest, WithoutABackgroundSlotTheBoxIsAnsweredAndStays) {
  for (int i = 0; i < H_RET_MAX; ++i) h_ret_dat[i].handle = int16_t(i);
  ui_plan({ui_key(0x31, 'n', 2)});
  EXPECT_EQ(s_warnfeld(QUESTION), 2);
  // Nothing put it back: title and buttons are still on the screen.
  EXPECT_TRUE(ui_char_present(315, 175, '?', 7, UI_PICTURE_COLOUR));
  EXPECT_TRUE(ui_char_present(385, 288, 'N', 3, UI_BUTTON_COLOUR));
}
