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
const char* const FRAGE = "?|1|Soll das Programm beendet werden ?|2|Ja|(N)ein";

class WarnfeldTest : public ::testing::Test {
 protected:
  void SetUp() override { ui_env_aufbauen(); }
};

int tasten_mitte_x(int rec) {
  return WX + (wf_daten.dat[rec].x1 + wf_daten.dat[rec].x2) / 2;
}
constexpr int TASTEN_Y = WY + 124;

}  // namespace

TEST_F(WarnfeldTest, ButtonsAnswerToClickHotKeyAndEnter) {
  struct Fall {
    const char* name;
    const char* meldung;
    std::vector<UiEreignis> tasten;
    int klick_rec;  // -1: none
    int erwartet;
  };
  const char* const DREI = "Spieldaten speichern|2|Sollen die Spieldaten vor dem Beenden|"
                           "des Programms abgespeichert werden ?|3|(J)a|(N)ein|Abbruch";
  const char* const OHNE = "x|1|y|3|eins|zwei|drei";
  const char* const ZEICHEN = "x|1|y|2|(1)mal|(.)Punkt";
  const Fall faelle[] = {
      {"Enter picks the label without hot key", FRAGE, {ui_taste(0x1C, 13)}, -1, 1},
      {"click on Ja", FRAGE, {}, 4, 1},
      {"n", FRAGE, {ui_taste(0x31, 'n')}, -1, 2},
      {"N", FRAGE, {ui_taste(0x31, 'N')}, -1, 2},
      {"click on Nein", FRAGE, {}, 5, 2},
      {"a function key does nothing", FRAGE, {ui_taste(0x3B, 0), ui_taste(0x1C, 13)}, -1, 1},
      {"Esc takes the last button: Nein", FRAGE, {ui_taste(0x01, 27)}, -1, 2},
      {"Esc takes the last button: Abbruch", DREI, {ui_taste(0x01, 27)}, -1, 3},
      {"Esc takes the only button", "x|1|y|1|Weiter", {ui_taste(0x01, 27)}, -1, 1},
      {"three buttons: Abbruch by Enter", DREI, {ui_taste(0x1C, 13)}, -1, 3},
      {"three buttons: j", DREI, {ui_taste(0x24, 'j')}, -1, 1},
      {"three buttons: click on the middle", DREI, {}, 7, 2},
      {"no hot keys: Enter takes the leftmost", OHNE, {ui_taste(0x1C, 13)}, -1, 1},
      {"no hot keys: the third by click", OHNE, {}, 8, 3},
      // A label without hot key answers to its first letter too.
      {"j answers Ja", FRAGE, {ui_taste(0x24, 'j')}, -1, 1},
      {"J answers Ja", FRAGE, {ui_taste(0x24, 'J')}, -1, 1},
      {"a answers Abbruch", DREI, {ui_taste(0x1E, 'a')}, -1, 3},
      {"first letters: z and d", OHNE, {ui_taste(0x15, 'z'), ui_taste(0x20, 'd')}, -1, 2},
      {"a first letter another button has as hot key stays that button's",
       "x|1|y|2|(N)ein|Nochmal", {ui_taste(0x31, 'n')}, -1, 1},
      {"hot key 1", ZEICHEN, {ui_taste(0x02, '1')}, -1, 1},
      {"hot key . (Enter and ! do nothing)", ZEICHEN,
       {ui_taste(0x1C, 13), ui_taste(0x02, '!'), ui_taste(0x34, '.')}, -1, 2},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    ui_plan(f.tasten);
    if (f.klick_rec >= 0) ui_klick(tasten_mitte_x(f.klick_rec), TASTEN_Y, 2);
    EXPECT_EQ(s_warnfeld(f.meldung), f.erwartet);
    s_m_stop();
  }
}

TEST_F(WarnfeldTest, EscChoosesTheButtonThatCancelsWhatTheBoxAsks) {
  // "Druck abbrechen ?": Esc cancels the print, which is "Ja".
  const char* const DRUCK = "!|2|Drucker nicht bereit !|Druck abbrechen ?|2|Ja|(N)ein";
  ui_plan({ui_taste(0x01, 27, 2)});
  EXPECT_EQ(s_warnfeld_esc(DRUCK, 1), 1);
  ui_plan({ui_taste(0x01, 27, ui_tick() + 2)});
  EXPECT_EQ(s_warnfeld(DRUCK), 2);
}

TEST_F(WarnfeldTest, RightClickDoesNothing) {
  ui_klick(tasten_mitte_x(4), TASTEN_Y, 1, 1);
  ui_klick(tasten_mitte_x(5), TASTEN_Y, 8, 0);
  EXPECT_EQ(s_warnfeld(FRAGE), 2);
  EXPECT_GE(ui_tick(), 8u);
}

TEST_F(WarnfeldTest, DrawsTitleLinesAndLabelsAndPutsTheScreenBack) {
  const std::vector<uint8_t> vorher = ui_bildschirm();
  PC_MOUSE_STATE maus_vor;
  pc_host_mouse_state(&maus_vor);
  bool gesehen = false;
  ui_plan({ui_aktion(
               [&] {
                 gesehen = true;
                 // Title "?" centred in the title bar, in 7 over the picture.
                 EXPECT_TRUE(ui_zeichen_da(315, 175, '?', 7, UI_BILD_FARBE));
                 // The line, centred in the text area.
                 EXPECT_EQ(ui_text_lesen(184, 232, 34, 7), "Soll das Programm beendet werden ?");
                 // "Ja" centred in its button; "Nein" with the N in colour 3.
                 EXPECT_TRUE(ui_zeichen_da(226, 288, 'J', 7, UI_TASTEN_FARBE));
                 EXPECT_TRUE(ui_zeichen_da(234, 288, 'a', 7, UI_TASTEN_FARBE));
                 EXPECT_TRUE(ui_zeichen_da(385, 288, 'N', 3, UI_TASTEN_FARBE));
                 EXPECT_EQ(ui_text_lesen(393, 288, 3, 7), "ein");
                 // No parenthesis is drawn anywhere in the button.
                 EXPECT_EQ(ui_farb_anz(367, 288, 384, 303, 7), 0);
                 // The pointer is shown while the box waits.
                 PC_MOUSE_STATE m;
                 pc_host_mouse_state(&m);
                 EXPECT_EQ(m.show_count, maus_vor.show_count + 1);
               },
               3),
           ui_taste(0x31, 'n', 5)});
  EXPECT_EQ(s_warnfeld(FRAGE), 2);
  EXPECT_TRUE(gesehen);
  EXPECT_EQ(ui_bildschirm(), vorher);
  PC_MOUSE_STATE maus_nach;
  pc_host_mouse_state(&maus_nach);
  EXPECT_EQ(maus_nach.show_count, maus_vor.show_count);
}

TEST_F(WarnfeldTest, LinesFormALeftAlignedCentredBlockAndPercentIsPlainText) {
  ui_plan({ui_aktion(
               [] {
                 // Longest line 7 characters: x = 117 + (406 - 56) / 2 = 292;
                 // three lines: y = 197 + (86 - 48) / 2 = 216.
                 EXPECT_EQ(ui_text_lesen(292, 216, 7, 7), "100% %s");
                 EXPECT_EQ(ui_text_lesen(292, 232, 3, 7), "%d ");
                 EXPECT_EQ(ui_text_lesen(292, 248, 2, 7), "%n");
                 // Empty title: the title bar stays as the picture shows it.
                 EXPECT_EQ(ui_farb_anz(WX + 4, WY + 4, WX + 411, WY + 21, UI_BILD_FARBE),
                           408 * 18);
                 // Label "%%" drawn as two percent signs.
                 EXPECT_EQ(ui_text_lesen(WX + 172 + 26, WY + 117, 2, 7), "%%");
               },
               3),
           ui_taste(0x1C, 13, 5)});
  EXPECT_EQ(s_warnfeld("|3|100% %s|%d|%n|1|%%"), 1);
}

TEST_F(WarnfeldTest, CentredTextOverhangsEquallyOrStartsAtTheOrigin) {
  // Ten characters in a rectangle 40 pixels wide: 20 pixels out on each side.
  str_aus_zentr(100, 300, 139, 315, 15, 0, "ABCDEFGHIJ");
  EXPECT_EQ(ui_text_lesen(80, 300, 10, 15), "ABCDEFGHIJ");
  EXPECT_TRUE(ui_zeichen_da(80, 300, 'A', 15, 0));
  // Would start left of pixel 0: drawn at (0, 0), whatever the rectangle's row.
  str_aus_zentr(0, 200, 19, 215, 15, 0, "0123456789");
  EXPECT_EQ(ui_text_lesen(0, 0, 10, 15), "0123456789");
  // Background 255 keeps what is under the glyphs.
  str_aus_zentr(0, 400, 79, 415, 15, 255, "%d");
  EXPECT_EQ(ui_text_lesen(31, 400, 2, 15), "%d");
}

TEST_F(WarnfeldTest, WithoutABackgroundSlotTheBoxIsAnsweredAndStays) {
  for (int i = 0; i < H_RET_MAX; ++i) h_ret_dat[i].handle = int16_t(i);
  ui_plan({ui_taste(0x31, 'n', 2)});
  EXPECT_EQ(s_warnfeld(FRAGE), 2);
  // Nothing put it back: title and buttons are still on the screen.
  EXPECT_TRUE(ui_zeichen_da(315, 175, '?', 7, UI_BILD_FARBE));
  EXPECT_TRUE(ui_zeichen_da(385, 288, 'N', 3, UI_TASTEN_FARBE));
}
