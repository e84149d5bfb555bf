// SPDX-License-Identifier: GPL-3.0-or-later
// The file selection dialog datlad_bearb.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "data/records.h"
#include "ui/dateiwahl.h"
#include "ui/dialog.h"
#include "ui_env.h"

namespace {

// Clicks and text reads add these to positions inside the dialog, so a moved dialog needs only
// these two changed.
constexpr int DX = 208, DY = 157;  // dialog origin
// The DOS form of the directory that SetUp creates under ui_env_dir(); the two must name the same
// place or the dialog lists nothing.
const char* const kGameFileDir = "MIRDA\\SPIELDAT\\";

// A test may put files of one fixed date into the directory, then plans its keys, clicks and
// screen reads ahead, because datlad_bearb returns only once a planned event has closed the
// dialog.
class DateiwahlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_env_setup();
    dir_path = ui_env_dir() + "/MIRDA/SPIELDAT";
    std::filesystem::create_directories(dir_path);
  }
  // A file with the date 5.3.1994 14:07 (local time).
  void file(const std::string& name) {
    const std::string p = dir_path + "/" + name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 94 and 2 are March 1994, listed as 05.03.94.
    t.tm_year = 94;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    // -1 lets mktime find out whether summer time applies; a wrong fixed value could shift the
    // listed hour.
    t.tm_isdst = -1;
    timeval tv[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    utimes(p.c_str(), tv);
  }
  // The format must take exactly one int. With the default one, name order equals number order
  // only up to ten files: SPIEL10 would sort before SPIEL2.
  void files(int n, const char* format = "SPIEL%d.USD") {
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, format, i);
      file(name);
    }
  }
  std::string dir_path;
};

// Top pixel of row r of the list window, not of file r: row 0 is at 157 + 32 = 189, row 4 at 253.
int line_y(int r) { return DY + 32 + 16 * r; }
const UiEvent ENTER = ui_key(0x1C, 13);

}  // namespace

TEST_F(DateiwahlTest, EmptyDirectoryGivesTheDefaultName) {
  file("ANDERS.TXT");  // another extension does not count
  char dnam[9] = "DEMO";
  std::string field;
  bool cursor = false;
  // The field has the keys: its text in colour 3, the cursor after it.
  ui_plan({ui_action([&] {
             // Read at tick 2, while the dialog still stands; Enter closes it at tick 4. The
             // cursor is sought 32 pixels on, past four letters of 8 pixels.
             field = ui_text_read(DX + 133, DY + 118, 4, 3);
             cursor = ui_char_present(DX + 133 + 32, DY + 118, 1, 3, 15);
           }, 2),
           ui_key(0x1C, 13, 4)});
  EXPECT_EQ(datlad_bearb(1, "Spieldatei laden", kGameFileDir, dnam, ".USD"), 0);
  EXPECT_STREQ(dnam, "DEMO");
  EXPECT_EQ(field, "DEMO");
  EXPECT_TRUE(cursor);
  // The plus makes a plain value of the field, as EXPECT_EQ takes references, which a packed field
  // cannot give.
  EXPECT_EQ(+dn_df0.akt_str_anz, 0);
  EXPECT_EQ(+dn_df0.akt_zeil_angez, 0);
  EXPECT_EQ(+dn_df0.akt_zeil_sel, -1);
}

// The window has five rows. Starting at file 6 it would run to 10, past the last file 9, so it
// starts at 5 and SPIEL6 stands in row 1.
TEST_F(DateiwahlTest, SelectedDefaultMovesTheWindowBackFromTheEnd) {
  files(10);
  char dnam[9] = "SPIEL6";
  std::string marked_, below;
  ui_plan({ui_action(
               [&] {
                 marked_ = ui_text_read(DX + 11, line_y(1), 23, 2);
                 below = ui_text_read(DX + 11, line_y(4), 6, 7);
               },
               2),
           ui_key(0x1C, 13, 4)});
  EXPECT_EQ(datlad_bearb(1, "Spieldatei laden", kGameFileDir, dnam, ".USD"), 0);
  EXPECT_EQ(marked_, "SPIEL6   05.03.94 14:07");
  EXPECT_EQ(below, "SPIEL9");
  EXPECT_EQ(+dn_df0.akt_zeil_anf, 5);
  EXPECT_EQ(+dn_df0.akt_zeil_end, 9);
  EXPECT_EQ(+dn_df0.akt_zeil_sel, 6);
  EXPECT_STREQ(dnam, "SPIEL6");
}

TEST_F(DateiwahlTest, SelectionByKeysAndClicks) {
  struct Case {
    // Not only a label: "second" in it plans another click, and "confirms" leaves out the final
    // Enter, so rewording a name can change what its case does.
    const char* name;
    const char* default_name;
    // A row of the window. DEMO matches no file, so the window starts at file 0 and row 2 is
    // SPIEL2; SPIEL3 moves the start to 3 and so stands in row 0.
    int click_line;               // -1 none
    std::vector<UiEvent> keys;    // after the click
    int erg;
    const char* name_after;
  };
  const Case cases[] = {
      {"down on the last line stays", "SPIEL9", -1, {ui_key(0x50, 0)}, 0, "SPIEL9"},
      {"click copies the base name", "DEMO", 2, {}, 0, "SPIEL2"},
      {"down below the window", "DEMO", 4, {ui_key(0x50, 0)}, 0, "SPIEL5"},
      {"cancel (Alt+A) keeps the name", "DEMO", 2, {ui_key(0x1E, 0)}, 1, "DEMO"},
      {"a second click on the selected line confirms it", "DEMO", 1, {}, 0, "SPIEL1"},
      {"a click on the preselected line confirms it", "SPIEL3", 0, {}, 0, "SPIEL3"},  // top row
      {"Esc cancels", "DEMO", 2, {ui_key(0x01, 27)}, 1, "DEMO"},
  };
  files(10);
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    char dnam[9];
    std::strcpy(dnam, f.default_name);
    // The clock runs on from case to case, so key ticks are counted from the present one; t is
    // then moved past the clicks to keep the keys behind them.
    uint32_t t = ui_tick() + 2;
    if (f.click_line >= 0) {
      ui_click(DX + 40, line_y(f.click_line) + 5, 2);
      t += 6;
      if (std::strstr(f.name, "second")) {
        // Another point of the same row: the row decides, not the exact pixel.
        ui_click(DX + 80, line_y(f.click_line) + 9, 8);
        t += 8;
      }
    }
    std::vector<UiEvent> v = f.keys;
    for (UiEvent& e : v) e.tick = t++;
    ui_plan(v);
    // Cases that end on the click need no Enter.
    if (f.erg == 0 && !std::strstr(f.name, "confirms")) ui_plan({ui_key(0x1C, 13, t + 2)});
    EXPECT_EQ(datlad_bearb(1, "Spieldatei laden", kGameFileDir, dnam, ".USD"), f.erg);
    EXPECT_STREQ(dnam, f.name_after);
  }
}

TEST_F(DateiwahlTest, EmptyNameBringsTheHintAndTheDialogAgain) {
  char dnam[9] = "DEMO";
  const uint32_t t = ui_tick();
  // Empty the field (four Backspaces), then cancel: the hint, then the dialog again,
  // where a new name is typed and confirmed.
  std::vector<UiEvent> v;
  for (int i = 0; i < 4; ++i) v.push_back(ui_key(0x0E, 8, t + 3 + i));
  // With the field empty even Esc does not end the dialog with 1; the gaps before the next keys
  // give the hint and the reopened dialog time to appear.
  v.push_back(ui_key(0x01, 27, t + 10));
  v.push_back(ui_key(0x1C, 13, t + 14));  // the hint's Ok
  v.push_back(ui_char('n', t + 19));
  v.push_back(ui_char('e', t + 20));
  v.push_back(ui_char('u', t + 21));
  v.push_back(ui_key(0x1C, 13, t + 22));
  ui_plan(v);
  EXPECT_EQ(datlad_bearb(1, "Spieldatei speichern", kGameFileDir, dnam, ".USD"), 0);
  // Typed in small letters, returned in capitals.
  EXPECT_STREQ(dnam, "NEU");
  EXPECT_NE(ui_log().find("!|2|Der Dateiname ist ung"), std::string::npos);
}

TEST_F(DateiwahlTest, MoreThanAHundredFilesAreCutAfterTheHint) {
  // Three digits keep name order equal to number order beyond ten files.
  files(120, "F%03d.USD");
  char dnam[9] = "F099";
  std::string last;
  ui_plan({ui_key(0x1C, 13, 2),  // the hint
           ui_action([&] { last = ui_text_read(DX + 11, line_y(4), 4, 2); }, 6),
           ui_key(0x1C, 13, 8)});
  EXPECT_EQ(datlad_bearb(1, "Spieldatei laden", kGameFileDir, dnam, ".USD"), 0);
  EXPECT_NE(ui_log().find("!|2|Zu viele Dateinamen(120) um alle|"), std::string::npos) << ui_log();
  EXPECT_EQ(+dn_df0.akt_str_anz, 100);
  EXPECT_EQ(+dn_df0.akt_zeil_anf, 95);
  EXPECT_EQ(+dn_df0.akt_zeil_sel, 99);
  EXPECT_EQ(last, "F099");
}

TEST_F(DateiwahlTest, TheNameFieldHasTheKeysFromTheStart) {
  // Without the mouse: the typing goes into the field ("a" too), Enter is Ok at once;
  // the buttons' keys need Alt; Esc cancels.
  files(3);
  struct Case {
    const char* name;
    const char* text;
    // Its tick is set in the loop, once the length of the typed text is known.
    UiEvent end_pos;
    int erg;
    const char* name_after;
  };
  const Case cases[] = {
      {"Backspaces, a name with a, Enter", "\b\b\b\banna", ui_key(0x1C, 13), 0, "ANNA"},
      {"Alt+A cancels", "x", ui_key(0x1E, 0), 1, "DEMO"},
      {"Esc cancels", "x", ui_key(0x01, 27), 1, "DEMO"},
      {"a full field takes no more", "\b\b\b\bABCDEFGHIJ", ui_key(0x1C, 13), 0, "ABCDEFGH"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    char dnam[9] = "DEMO";
    uint32_t t = ui_tick() + 2;
    std::vector<UiEvent> v;
    for (const char* p = f.text; *p; ++p)
      v.push_back(*p == '\b' ? ui_key(0x0E, 8, t++) : ui_char((unsigned char)*p, t++));
    UiEvent e = f.end_pos;
    // From tick 100, t starts at 102; eight keys take 102 to 109, t is then 110 and the closing
    // key comes at 111, where the clock must still stand after the return.
    e.tick = t + 1;
    v.push_back(e);
    ui_plan(v);
    EXPECT_EQ(datlad_bearb(1, "Spieldatei speichern", kGameFileDir, dnam, ".USD"), f.erg);
    EXPECT_STREQ(dnam, f.name_after);
    EXPECT_EQ(ui_tick(), t + 1);  // one Enter was enough
  }
}
