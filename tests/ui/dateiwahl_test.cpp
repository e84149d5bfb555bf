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

constexpr int DX = 208, DY = 157;  // dialog origin
const char* const PFAD = "MIRDA\\SPIELDAT\\";

class DateiwahlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_env_aufbauen();
    verz = ui_env_verz() + "/MIRDA/SPIELDAT";
    std::filesystem::create_directories(verz);
  }
  // A file with the date 5.3.1994 14:07 (local time).
  void datei(const std::string& name) {
    const std::string p = verz + "/" + name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    std::tm t{};
    t.tm_year = 94;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_isdst = -1;
    timeval tv[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    utimes(p.c_str(), tv);
  }
  void dateien(int n, const char* format = "SPIEL%d.USD") {
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, format, i);
      datei(name);
    }
  }
  std::string verz;
};

int zeile_y(int r) { return DY + 32 + 16 * r; }
const UiEreignis ENTER = ui_taste(0x1C, 13);

}  // namespace

TEST_F(DateiwahlTest, EmptyDirectoryGivesTheDefaultName) {
  datei("ANDERS.TXT");  // another extension does not count
  char dnam[9] = "DEMO";
  std::string feld;
  bool cursor = false;
  // The field has the keys: its text in colour 3, the cursor after it.
  ui_plan({ui_aktion([&] {
             feld = ui_text_lesen(DX + 133, DY + 118, 4, 3);
             cursor = ui_zeichen_da(DX + 133 + 32, DY + 118, 1, 3, 15);
           }, 2),
           ui_taste(0x1C, 13, 4)});
  EXPECT_EQ(datlad_bearb(1, "Spieldatei laden", PFAD, dnam, ".USD"), 0);
  EXPECT_STREQ(dnam, "DEMO");
  EXPECT_EQ(feld, "DEMO");
  EXPECT_TRUE(cursor);
  EXPECT_EQ(+dn_df0.akt_str_anz, 0);
  EXPECT_EQ(+dn_df0.akt_zeil_angez, 0);
  EXPECT_EQ(+dn_df0.akt_zeil_sel, -1);
}

TEST_F(DateiwahlTest, SelectedDefaultMovesTheWindowBackFromTheEnd) {
  dateien(10);
  char dnam[9] = "SPIEL6";
  std::string markiert, darunter;
  ui_plan({ui_aktion(
               [&] {
                 markiert = ui_text_lesen(DX + 11, zeile_y(1), 23, 2);
                 darunter = ui_text_lesen(DX + 11, zeile_y(4), 6, 7);
               },
               2),
           ui_taste(0x1C, 13, 4)});
  EXPECT_EQ(datlad_bearb(1, "Spieldatei laden", PFAD, dnam, ".USD"), 0);
  EXPECT_EQ(markiert, "SPIEL6   05.03.94 14:07");
  EXPECT_EQ(darunter, "SPIEL9");
  EXPECT_EQ(+dn_df0.akt_zeil_anf, 5);
  EXPECT_EQ(+dn_df0.akt_zeil_end, 9);
  EXPECT_EQ(+dn_df0.akt_zeil_sel, 6);
  EXPECT_STREQ(dnam, "SPIEL6");
}

TEST_F(DateiwahlTest, SelectionByKeysAndClicks) {
  struct Fall {
    const char* name;
    const char* vorgabe;
    int klick_zeile;               // -1 none
    std::vector<UiEreignis> tasten;  // after the click
    int erg;
    const char* dnam_nach;
  };
  const Fall faelle[] = {
      {"down on the last line stays", "SPIEL9", -1, {ui_taste(0x50, 0)}, 0, "SPIEL9"},
      {"click copies the base name", "DEMO", 2, {}, 0, "SPIEL2"},
      {"down below the window", "DEMO", 4, {ui_taste(0x50, 0)}, 0, "SPIEL5"},
      {"cancel (Alt+A) keeps the name", "DEMO", 2, {ui_taste(0x1E, 0)}, 1, "DEMO"},
      {"a second click on the selected line confirms it", "DEMO", 1, {}, 0, "SPIEL1"},
      {"a click on the preselected line confirms it", "SPIEL3", 0, {}, 0, "SPIEL3"},  // top row
      {"Esc cancels", "DEMO", 2, {ui_taste(0x01, 27)}, 1, "DEMO"},
  };
  dateien(10);
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    char dnam[9];
    std::strcpy(dnam, f.vorgabe);
    uint32_t t = ui_tick() + 2;
    if (f.klick_zeile >= 0) {
      ui_klick(DX + 40, zeile_y(f.klick_zeile) + 5, 2);
      t += 6;
      if (std::strstr(f.name, "second")) {
        ui_klick(DX + 80, zeile_y(f.klick_zeile) + 9, 8);
        t += 8;
      }
    }
    std::vector<UiEreignis> v = f.tasten;
    for (UiEreignis& e : v) e.tick = t++;
    ui_plan(v);
    // Cases that end on the click need no Enter.
    if (f.erg == 0 && !std::strstr(f.name, "confirms")) ui_plan({ui_taste(0x1C, 13, t + 2)});
    EXPECT_EQ(datlad_bearb(1, "Spieldatei laden", PFAD, dnam, ".USD"), f.erg);
    EXPECT_STREQ(dnam, f.dnam_nach);
  }
}

TEST_F(DateiwahlTest, EmptyNameBringsTheHintAndTheDialogAgain) {
  char dnam[9] = "DEMO";
  const uint32_t t = ui_tick();
  // Empty the field (four Backspaces), then cancel: the hint, then the dialog again,
  // where a new name is typed and confirmed.
  std::vector<UiEreignis> v;
  for (int i = 0; i < 4; ++i) v.push_back(ui_taste(0x0E, 8, t + 3 + i));
  v.push_back(ui_taste(0x01, 27, t + 10));
  v.push_back(ui_taste(0x1C, 13, t + 14));  // the hint's Ok
  v.push_back(ui_zeichen('n', t + 19));
  v.push_back(ui_zeichen('e', t + 20));
  v.push_back(ui_zeichen('u', t + 21));
  v.push_back(ui_taste(0x1C, 13, t + 22));
  ui_plan(v);
  EXPECT_EQ(datlad_bearb(1, "Spieldatei speichern", PFAD, dnam, ".USD"), 0);
  EXPECT_STREQ(dnam, "NEU");
  EXPECT_NE(ui_log().find("!|2|Der Dateiname ist ung"), std::string::npos);
}

TEST_F(DateiwahlTest, MoreThanAHundredFilesAreCutAfterTheHint) {
  dateien(120, "F%03d.USD");
  char dnam[9] = "F099";
  std::string letzte;
  ui_plan({ui_taste(0x1C, 13, 2),  // the hint
           ui_aktion([&] { letzte = ui_text_lesen(DX + 11, zeile_y(4), 4, 2); }, 6),
           ui_taste(0x1C, 13, 8)});
  EXPECT_EQ(datlad_bearb(1, "Spieldatei laden", PFAD, dnam, ".USD"), 0);
  EXPECT_NE(ui_log().find("!|2|Zu viele Dateinamen(120) um alle|"), std::string::npos) << ui_log();
  EXPECT_EQ(+dn_df0.akt_str_anz, 100);
  EXPECT_EQ(+dn_df0.akt_zeil_anf, 95);
  EXPECT_EQ(+dn_df0.akt_zeil_sel, 99);
  EXPECT_EQ(letzte, "F099");
}

TEST_F(DateiwahlTest, TheNameFieldHasTheKeysFromTheStart) {
  // Without the mouse: the typing goes into the field ("a" too), Enter is Ok at once;
  // the buttons' keys need Alt; Esc cancels.
  dateien(3);
  struct Fall {
    const char* name;
    const char* text;
    UiEreignis ende;
    int erg;
    const char* dnam_nach;
  };
  const Fall faelle[] = {
      {"Backspaces, a name with a, Enter", "\b\b\b\banna", ui_taste(0x1C, 13), 0, "ANNA"},
      {"Alt+A cancels", "x", ui_taste(0x1E, 0), 1, "DEMO"},
      {"Esc cancels", "x", ui_taste(0x01, 27), 1, "DEMO"},
      {"a full field takes no more", "\b\b\b\bABCDEFGHIJ", ui_taste(0x1C, 13), 0, "ABCDEFGH"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    char dnam[9] = "DEMO";
    uint32_t t = ui_tick() + 2;
    std::vector<UiEreignis> v;
    for (const char* p = f.text; *p; ++p)
      v.push_back(*p == '\b' ? ui_taste(0x0E, 8, t++) : ui_zeichen((unsigned char)*p, t++));
    UiEreignis e = f.ende;
    e.tick = t + 1;
    v.push_back(e);
    ui_plan(v);
    EXPECT_EQ(datlad_bearb(1, "Spieldatei speichern", PFAD, dnam, ".USD"), f.erg);
    EXPECT_STREQ(dnam, f.dnam_nach);
    EXPECT_EQ(ui_tick(), t + 1);  // one Enter was enough
  }
}
