// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs: settings, output settings, program information, manual.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/records.h"
#include "ui/anleit.h"
#include "ui/dialoge.h"
#include "ui_env.h"

namespace {

class DialogeTest : public ::testing::Test {
 protected:
  void SetUp() override { ui_env_setup(); }
};

// Keys one a tick from tick `from_` on, after that Enter or the given end key.
void keys(const char* cp437, uint32_t from_ = 4) {
  ui_text(cp437, from_);
}

constexpr int EX = 152, EY = 135;  // settings dialog origin
constexpr int AX = 176, AY = 177;  // output settings dialog origin

}  // namespace

TEST_F(DialogeTest, SettingsTakeOverOnlyOnOk) {
  struct Case {
    const char* name;
    const char* keys;  // the last one ends the dialog
    uint16_t left_after, coin_after, auto_after, save_after;
  };
  const Case cases[] = {
      // risiko_links 7 shows 12, muenzsp_bis 1000 shows 110 (100 is below the first entry).
      {"Ok at once", "\r", 12, 1100, 1, 4},
      {"cancel keeps everything", "ulda", 7, 1000, 1, 4},
      {"keys then Ok", "ulmdD\r", 25, 2000, 0, 4},
      {"previous from the first entry wraps", "LLLD\r", 50, 1100, 1, 3},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    T_DYNUSER& u = autouser;
    u.risiko_links = 7;
    u.muenzsp_bis = 1000;
    u.risiko_auto = 1;
    u.datei_speich = 4;
    u.sprechblasen = 0;
    keys(f.keys);
    EXPECT_EQ(dia_ein(1), 0);
    EXPECT_EQ(+u.risiko_links, f.left_after);
    EXPECT_EQ(+u.muenzsp_bis, f.coin_after);
    EXPECT_EQ(+u.risiko_auto, f.auto_after);
    EXPECT_EQ(+u.datei_speich, f.save_after);
    EXPECT_EQ(+u.sprechblasen, 1);  // always on, whichever way the dialog ended
  }
}

TEST_F(DialogeTest, SettingsShowNumbersAndTheLockedSpeechBubbleMark) {
  autouser.muenzsp_bis = 1000;
  autouser.risiko_links = 7;
  autouser.sprechblasen = 1;
  std::string coin, links;
  int bubble_colour = 0;
  ui_plan({ui_action(
      [&] {
        // "110" centred in 284,108-315,123 and "12" in 125,54-148,69, 2 on 15.
        coin = ui_text_read(EX + 287, EY + 108, 3, 2);
        links = ui_text_read(EX + 128, EY + 54, 2, 2);
        bubble_colour = ui_colour_count(EX + 120, EY + 160, EX + 130, EY + 179, 13) > 0 ? 13 : 0;
      },
      2)});
  // p and a click on the locked toggle change nothing.
  ui_plan({ui_char('p', 4)});
  ui_click(EX + 125, EY + 170, 6);
  ui_plan({ui_key(0x1C, 13, 12)});
  EXPECT_EQ(dia_ein(1), 0);
  EXPECT_EQ(coin, "110");
  EXPECT_EQ(links, "12");
  EXPECT_EQ(bubble_colour, 13);
  EXPECT_EQ(+autouser.sprechblasen, 1);
}

TEST_F(DialogeTest, SettingsThatCannotBeShownReturnOne) {
  for (int i = 0; i < H_RET_MAX; ++i) h_ret_dat[i].handle = int16_t(i);
  ui_plan({ui_key(0x1C, 13, 2)});  // the report's box
  autouser.risiko_links = 7;
  EXPECT_EQ(dia_ein(1), 1);
  EXPECT_EQ(+autouser.risiko_links, 7);
}

TEST_F(DialogeTest, OutputSettings) {
  struct Case {
    const char* name;
    const char* keys;
    int erg;
    uint16_t ausgabe, port, since, ueb;
  };
  const Case cases[] = {
      // Printer at LPT2 shown as entry 2; twice back is the file; the port stays.
      {"file and Ok", "DD\r", 1, 2, 1, 60, 1},
      {"LPT1", "dd\r", 1, 1, 0, 60, 1},
      {"header off, lines down", "\x81Z\r", 1, 1, 1, 58, 0},
      {"cancel", "DD\x81" "a", 0, 1, 1, 59, 1},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    prg_conf.dru_ausgabe = 1;
    prg_conf.dru_port = 1;
    prg_conf.dru_seit = 59;  // shows 60
    prg_conf.dru_ueb = 1;
    std::string since;
    ui_plan({ui_action([&] { since = ui_text_read(AX + 240, AY + 77, 2, 2); }, ui_tick() + 2)});
    keys(f.keys, 4);
    EXPECT_EQ(dia_ausg(1), f.erg);
    EXPECT_EQ(since, "60");
    EXPECT_EQ(+prg_conf.dru_ausgabe, f.ausgabe);
    EXPECT_EQ(+prg_conf.dru_port, f.port);
    EXPECT_EQ(+prg_conf.dru_seit, f.since);
    EXPECT_EQ(+prg_conf.dru_ueb, f.ueb);
  }
}

TEST_F(DialogeTest, ProgramInformationShowsTextAndVersion) {
  // Origin 184, 142: the text centred in 7,87-260,104, the version from 152,129.
  std::string text, version;
  ui_plan({ui_action(
               [&] {
                 text = ui_text_read(184 + 7 + 10, 142 + 87, 29, 7);
                 version = ui_text_read(184 + 152, 142 + 129, 5, 7);
               },
               2),
           ui_key(0x1C, 13, 4)});
  EXPECT_EQ(pi_ein(1), 0);
  EXPECT_EQ(text, "eine Spielautomatensimulation");
  EXPECT_EQ(version, " 1.00");
}

TEST_F(DialogeTest, ManualDialogKeepsThePrintSelection) {
  // No manual file: its report is answered first; the dialog still runs.
  dynaut.anleit_dru_def = 1;
  ui_plan({ui_key(0x1C, 13, 2)});
  ui_plan({ui_char('b', 6), ui_char('b', 7), ui_char('B', 8), ui_key(0x1C, 13, 10)});
  EXPECT_EQ(dia_hlp(1), 0);
  EXPECT_EQ(+dynaut.anleit_dru_def, 2);
}

namespace {

// A manual of lines 0..100 ("Zeile n"); line 2 refers to line 50.
void write_manual(const std::string& dir_path, int32_t print_end = 0) {
  std::filesystem::create_directories(dir_path + "/MIRDA");
  const int n = 101;
  std::string text;
  std::vector<uint32_t> off;
  for (int i = 0; i < n; ++i) {
    off.push_back(uint32_t(text.size()));
    const std::string t = "Zeile " + std::to_string(i);
    const uint16_t header[3] = {uint16_t(i == 0 ? 2 : 0), uint16_t(i == 2 ? 50 : 0xFFFF),
                              uint16_t(t.size())};
    text.append(reinterpret_cast<const char*>(header), 6);
    text += t;
    text += '\0';
  }
  ANLEIT_KOPF k{};
  k.kopflen = uint32_t(sizeof k + 4 * n);
  k.textlen = uint32_t(text.size());
  k.zeil_anz = n - 1;
  k.zeil_len = 60;
  k.mark_anf = k.mark_end = ANL_KEIN_MARK;
  k.dru_mark_end[1] = print_end;  // print selection 1: lines 0 .. print_end
  std::FILE* f = std::fopen((dir_path + "/MIRDA/MIRDA.ANL").c_str(), "wb");
  std::fwrite(&k, sizeof k, 1, f);
  std::fwrite(off.data(), 4, off.size(), f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

TEST_F(DialogeTest, ManualDialogScrollsAndKeepsTheTopLine) {
  write_manual(ui_env_dir());
  dynaut.anleit_zeil_angez = 0;
  // Page down twice, line up once, then Ok: 17 lines fit, so the top line is 33.
  const uint32_t t = ui_tick();
  ui_plan({ui_key(0x51, 0, t + 2), ui_key(0x51, 0, t + 3), ui_key(0x48, 0, t + 4),
           ui_key(0x1C, 13, t + 8)});
  EXPECT_EQ(dia_hlp(1), 0);
  EXPECT_EQ(+dynaut.anleit_zeil_angez, 33);
  EXPECT_EQ(+dynaut.anleit_status, 0);  // released when the dialog closed
  // Opening it again starts at line 33.
  ui_plan({ui_key(0x50, 0, ui_tick() + 2), ui_key(0x1C, 13, ui_tick() + 4)});
  EXPECT_EQ(dia_hlp(1), 0);
  EXPECT_EQ(+dynaut.anleit_zeil_angez, 34);
}

TEST_F(DialogeTest, HomeAndEndGoToTheFirstAndTheLastPage) {
  // Lines 0..100, 17 in the area: End shows 84..100, Home 0..16.
  write_manual(ui_env_dir());
  dynaut.anleit_zeil_angez = 40;
  ui_plan({ui_key(0x4F, 0, ui_tick() + 2), ui_key(0x1C, 13, ui_tick() + 4)});
  EXPECT_EQ(dia_hlp(1), 0);
  EXPECT_EQ(+dynaut.anleit_zeil_angez, 84);
  ui_plan({ui_key(0x47, 0, ui_tick() + 2), ui_key(0x1C, 13, ui_tick() + 4)});
  EXPECT_EQ(dia_hlp(1), 0);
  EXPECT_EQ(+dynaut.anleit_zeil_angez, 0);
}

TEST_F(DialogeTest, PrintFromTheManualDialogThroughNestedDialogs) {
  write_manual(ui_env_dir(), 2);
  std::filesystem::create_directories(ui_env_dir() + "/ANLEIT.SAV");
  prg_conf.dru_ausgabe = 2;
  prg_conf.dru_ueb = 0;
  prg_conf.dru_rand = 0;
  dynaut.anleit_dru_def = 0;
  const std::vector<uint8_t> before = ui_screen();
  // Selection 1 ("b"), print ("d"): the output dialog (Ok), the file selector (Ok), then
  // the manual dialog is closed.
  const uint32_t t = ui_tick();
  ui_plan({ui_char('b', t + 2), ui_char('d', t + 4), ui_key(0x1C, 13, t + 8),
           ui_key(0x1C, 13, t + 12), ui_key(0x1C, 13, t + 16)});
  EXPECT_EQ(dia_hlp(1), 0);
  EXPECT_EQ(+dynaut.anleit_dru_def, 1);
  std::FILE* f = std::fopen((ui_env_dir() + "/ANLEIT.SAV/DEMO.TXT").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[256] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "Zeile 0\nZeile 1\nZeile 2\n\f");
  const std::vector<uint8_t> after = ui_screen();
  int x1 = 640, y1 = 480, x2 = -1, y2 = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (after[size_t(y) * 640 + size_t(x)] != before[size_t(y) * 640 + size_t(x)]) {
        x1 = std::min(x1, x); y1 = std::min(y1, y); x2 = std::max(x2, x); y2 = std::max(y2, y);
      }
  EXPECT_EQ(x2, -1) << x1 << "," << y1 << " - " << x2 << "," << y2 << " colour now "
                    << int(after[size_t(y1) * 640 + size_t(x1)]);
}
