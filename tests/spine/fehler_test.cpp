// SPDX-License-Identifier: GPL-3.0-or-later
// Error reports: the output table, the log line, the open log stream, the nesting stop.
#include <ctime>
#include <regex>

#include "display/bild.h"
#include "graphics/vga.h"
#include "spine/spine_fixture.h"

namespace {

using sptest::ProgramEnd;

class Fehler : public sptest::GameDirFixture {
 protected:
  void SetUp() override {
    GameDirFixture::SetUp();
    verz("RAVEDE");
    std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
  }
};

const char* const kMemory = "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch";

TEST_F(Fehler, OutputTableHasTheStoredValues) {
  const uint8_t expected[10][3] = {{1, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 0, 0},
                                   {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 0}};
  const uint8_t* t = &ausg_steu[0][0][0];
  for (int k = 0; k < 10; ++k)
    for (int f = 0; f < 3; ++f) EXPECT_EQ(t[k * 3 + f], expected[k][f]) << "kind " << k << " flag " << f;
}

TEST_F(Fehler, LogLineCarriesDateTimeWithFullYearAndTheFormattedText) {
  // 5 March 1994, 14:07:33 local time.
  std::tm tm = {};
  tm.tm_year = 94;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 33;
  tm.tm_isdst = -1;
  pc_host_set_epoch(std::mktime(&tm));

  std::string vorher = pc_host_console_output();
  EXPECT_EQ(s_fehl(1, kMemory, "s_bild_lad"), 0);
  EXPECT_EQ(s_fehl_reg, 0);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  // The time of day runs in timer ticks: the second may lag behind the calendar.
  std::regex line(R"(^05\.03\.1994 14:07:3[23] (.*)$)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(z[0], m, line)) << z[0];
  EXPECT_EQ(m[1], "Fehler in Routine s_bild_lad|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch");
  // Kind 1 shows nothing: no text, the screen stays in text mode.
  EXPECT_EQ(pc_host_console_output(), vorher);
  EXPECT_EQ(pc_host_video_mode(), 0x03);
}

TEST_F(Fehler, ReportsGoIntoOneOpenLogInCallOrder) {
  s_fehl(1, "Fehler in Routine %s|1|eins %d|1|Abbruch", "a", 1);
  s_fehl(2, "Projektierungsfehler in Routine %s|1|zwei %s|1|Weiter", "b", "ä"_cp437.c_str());
  s_fehl(9, "Hinweis von Routine %s|1|drei|1|Ok", "c");
  // Kind 4 does not log.
  s_fehl(4, "Hinweis von Routine %s|1|vier|1|Ok", "d");
  auto z = log_lines();
  ASSERT_EQ(z.size(), 3u);
  std::regex line(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d (.*)$)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(z[0], m, line));
  EXPECT_EQ(m[1], "Fehler in Routine a|1|eins 1|1|Abbruch");
  ASSERT_TRUE(std::regex_match(z[1], m, line));
  EXPECT_EQ(m[1], "Projektierungsfehler in Routine b|1|zwei ä|1|Weiter");  // UTF-8 in the file
  ASSERT_TRUE(std::regex_match(z[2], m, line));
  EXPECT_EQ(m[1], "Hinweis von Routine c|1|drei|1|Ok");
}

TEST_F(Fehler, MissingLogDirectoryLosesTheEntryAndTheNextReportTriesAgain) {
  std::strcpy(fehl_dat, "PROTO\\FEHLER.TXT");
  EXPECT_EQ(s_fehl(1, kMemory, "erst"), 0);
  EXPECT_FALSE(da("PROTO"));
  verz("PROTO");
  EXPECT_EQ(s_fehl(1, kMemory, "dann"), 0);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_NE(z[0].find("Fehler in Routine dann|"), std::string::npos);
}

TEST_F(Fehler, KindOutsideTheTableIsLoggedOnly) {
  for (int k : {-1, 10, 1000}) EXPECT_EQ(s_fehl(k, "Fehler in Routine %s|1|x|1|Ok", "k"), 0);
  EXPECT_EQ(log_lines().size(), 3u);
}

TEST_F(Fehler, OverlongMessageIsCutNotOverrun) {
  std::string long_one(600, 'x');
  EXPECT_EQ(s_fehl(1, "%s", long_one.c_str()), 0);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].size(), std::string("05.03.1994 14:07:33 ").size() + 254);
}

TEST_F(Fehler, ReportDuringAReportStopsTheProgram) {
  sptest::GameDirFixture::key('x', 0x2D);
  s_fehl_reg = 1;  // a report is being handled
  try {
    s_fehl(1, "Fehler in Routine %s|1|innen|1|Abbruch", "s_h_ret");
    FAIL() << "the program should have ended";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
  std::string k = console();
  std::regex line(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d Fehler in Routine s_h_ret\|1\|innen\|1\|Abbruch\n)");
  EXPECT_TRUE(std::regex_search(k, line)) << k;
  EXPECT_NE(k.find("\nZu wenig Arbeitsspeicher (Endlosschleife in s_fehl(..)) !\nProgrammabbruch !\n"
                   "Bitte eine Taste betätigen !"),
            std::string::npos)
      << k;
  EXPECT_EQ(pc_host_keys_waiting(), 0);  // the key was read
  EXPECT_TRUE(log_lines().empty());     // the stop writes no log entry
}

// ---------------------------------------------------------------------------------------
// The bottom screen line.

// Screen rows 463..479 as captured while the report waits for its key.
std::vector<uint8_t> g_line;
void catch_line(int64_t, bool) {
  if (!g_line.empty() || pc_host_keys_waiting() > 0) return;
  for (int y = 463; y <= 479; ++y)
    for (int x = 0; x < 640; ++x) g_line.push_back(uint8_t(pc_host_pixel_colour(x, y)));
  pc_host_push_key(0x1C, 13);
}

TEST_F(Fehler, BottomLineShowsTheTextUntilAKeyAndRestoresTheStrip) {
  ASSERT_EQ(setgraphik(1), 0);
  // Machine 0's image set holds the background saves; a font whose 'A' is solid.
  T_BIAUT* satz = new T_BIAUT{};
  autsa.autosatz[0] = satz;
  autsa.autoprj[0] = &prjaut;
  font_z = bild_neu(0, 1, 0, 0, 32, 128);
  ASSERT_NE(font_z, nullptr);
  uint8_t* glyphs = bild_pl_zeig(font_z, 0);
  for (int i = 0; i < 16; ++i) glyphs[('A' / 32) * 32 * 16 + ('A' % 32) + i * 32] = 0xFF;
  s_rechteck(0, 440, 639, 479, 5, 0);
  // Only the bottom line of kind 3.
  ausg_steu[0][3][1] = 0;
  pc_host_set_pump(catch_line);

  EXPECT_EQ(s_fehl(3, "A %s", "A"), 0);
  pc_host_set_pump(nullptr);

  ASSERT_EQ(g_line.size(), 17u * 640);
  // "A A": solid, background, solid, then the rest of the strip as it was.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      uint8_t expected = (x >= 8 && x < 16) ? 11 : 15;
      ASSERT_EQ(g_line[y * 640 + x], expected) << x << "," << y;
    }
    EXPECT_EQ(g_line[y * 640 + 24], 5);
  }
  EXPECT_EQ(g_line[16 * 640], 5);
  // The strip is back, the key was read, the report logged.
  for (int y = 440; y <= 479; ++y)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(pc_host_pixel_colour(x, y), 5) << x << "," << y;
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  EXPECT_EQ(log_lines().size(), 1u);
  for (const T_H_RET& h : h_ret_dat) EXPECT_EQ(h.handle, -1);
  s_bild_loesch(font_z);
  font_z = nullptr;
  autsa.autosatz[0] = nullptr;
  autsa.autoprj[0] = nullptr;
  delete satz;
}

}  // namespace
