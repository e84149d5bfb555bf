// SPDX-License-Identifier: GPL-3.0-or-later
// The online manual: loading and its failures, the text area's looks and layout, the
// scroll, reference and mark actions, release and reopening.
#include "manual/anleit_env.h"

namespace {

// The area used by the tests: columns 6..66, rows 100..377: 17 lines of 16 pixels with 5
// rows to spare above them; a line length of 50 leaves 10 columns to the left.
constexpr int X1 = 48, Y1 = 100, X2 = 528, Y2 = 377;
constexpr int XA = 16, YA = 105;

class Anleit : public ManualDialogTest {
 protected:
  int zeigen() { return anleit_ausg(1, 0, X1, Y1, X2, Y2); }
  // Text of text row r as the normal unmarked look shows it (plane 2, inverted).
  std::string line(int r) { return line_read(XA, YA + 16 * r, 50, 2, true); }
  void click_line(int r, int art) {
    m_ypos = int16_t(YA + 16 * r + 7);
    anleit_aktion(1, art);
  }
};

TEST_F(Anleit, LoadsOnFirstDisplayAndLaysOutTheArea) {
  manual(manual_file(numbered_lines(101), 50));
  dynaut.anleit_zeil_angez = 7;
  ASSERT_EQ(zeigen(), 0);
  ASSERT_EQ(+dynaut.anleit_status, 2);
  const ANLEIT_KOPF* k = header();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(+k->zeil_angez, 7);
  EXPECT_EQ(+k->zeil_max, 17);
  EXPECT_EQ(+k->zeil_len_akt, 50);
  EXPECT_EQ(+k->xa, XA);
  EXPECT_EQ(+k->ya, YA);
  EXPECT_EQ(line(0), "Zeile 7");
  EXPECT_EQ(line(16), "Zeile 23");
  EXPECT_TRUE(log_lines().empty());
}

TEST_F(Anleit, LooksOfNormalEmphasisedAndMarkedLines) {
  std::vector<ManualLineRec> z = {{0, 0xFFFF, "Abc"}, {2, 0xFFFF, "Def"}, {0, 0xFFFF, "Ghi"},
                             {2, 0xFFFF, "Jkl"}};
  manual(manual_file(z, 50));
  pattern();
  ASSERT_EQ(zeigen(), 0);
  header()->mark_anf = 2;
  header()->mark_end = 3;
  ASSERT_EQ(zeigen(), 0);
  // per text row: plane 2 and plane 3 bytes of line 0 of the first cell, and of a cell
  // after the text (column 10)
  struct { int line; uint8_t p2, p3, p2_blank, p3_blank; } want[] = {
      {0, uint8_t(~'A'), 0xFF, 0xFF, 0xFF},  // ink 8 on 12
      {1, 0xFF, uint8_t(~'D'), 0xFF, 0xFF},  // ink 4 on 12
      {2, 0x00, 'G', 0x00, 0x00},            // ink 8 on 0
      {3, 'J', 0x00, 0x00, 0x00},            // ink 4 on 0
      {4, 0xFF, 0xFF, 0xFF, 0xFF},           // beyond the manual: empty normal line
  };
  for (auto& s : want) {
    const int y = YA + 16 * s.line;
    EXPECT_EQ(ebene(2, XA, y), +s.p2) << "row " << s.line;
    EXPECT_EQ(ebene(3, XA, y), +s.p3) << "row " << s.line;
    EXPECT_EQ(ebene(2, XA + 10, y + 3), +s.p2_blank) << "row " << s.line;
    EXPECT_EQ(ebene(3, XA + 10, y + 3), +s.p3_blank) << "row " << s.line;
  }
  // planes 0 and 1 keep the dialog picture; nothing outside the text cells is touched
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 80; x += 3) {
      ASSERT_EQ(ebene(0, x, y), 0x5A);
      ASSERT_EQ(ebene(1, x, y), 0x5B);
    }
  EXPECT_EQ(ebene(2, XA - 1, YA), 0);
  EXPECT_EQ(ebene(3, XA + 50, YA), 0);
  EXPECT_EQ(ebene(3, XA, YA - 1), 0);
  EXPECT_EQ(ebene(3, XA, YA + 16 * 17), 0);
}

TEST_F(Anleit, StatisticsLineShowsItsFiguresWithoutTheDollar) {
  std::vector<ManualLineRec> z = {{0, 0xFFFF, "$Spiele $01,00,00,00 weg"}};
  manual(manual_file(z, 50));
  autouser.spiel_anz = 12;
  autouser.g_spiel_anz = 345;
  dynaut.g_spiel_anz = 67890;
  ASSERT_EQ(zeigen(), 0);
  EXPECT_EQ(line(0), "Spiele" + std::string(9, ' ') + "12          345        67890");
}

TEST_F(Anleit, ScrollActionsAndTheirClamps) {
  manual(manual_file(numbered_lines(101), 50));
  ASSERT_EQ(zeigen(), 0);
  ANLEIT_KOPF* k = header();
  struct { int32_t von; int art; int32_t after_; } cases[] = {
      {0, 23, 17},   {90, 23, 84}, {84, 21, 84}, {83, 21, 84}, {0, 20, 0},
      {5, 20, 4},    {10, 22, 0},  {40, 22, 23}, {0, 21, 1},   {-3, 20, 0},
  };
  for (auto& f : cases) {
    k->zeil_angez = f.von;
    anleit_aktion(1, f.art);
    EXPECT_EQ(+k->zeil_angez, +f.after_) << "from " << f.von << " kind " << f.art;
  }
  k->zeil_angez = 90;
  anleit_aktion(1, 23);
  ASSERT_EQ(zeigen(), 0);
  EXPECT_EQ(line(0), "Zeile 84");
  EXPECT_EQ(line(16), "Zeile 100");
}

TEST_F(Anleit, ShortManualMovesItsLastLineToTheBottomRow) {
  std::vector<ManualLineRec> z = numbered_lines(5);
  z[0].verweis = 3;
  manual(manual_file(z, 50));
  ASSERT_EQ(zeigen(), 0);
  anleit_aktion(1, 21);
  EXPECT_EQ(+header()->zeil_angez, -12);
  ASSERT_EQ(zeigen(), 0);
  EXPECT_EQ(line(16), "Zeile 4");
  EXPECT_EQ(line(12), "Zeile 0");
  EXPECT_EQ(line(0), "");
  // clicks on the empty rows do nothing
  click_line(0, 24);
  click_line(0, 25);
  EXPECT_EQ(+header()->zeil_angez, -12);
  EXPECT_EQ(+header()->mark_anf, ANL_KEIN_MARK);
}

TEST_F(Anleit, ReferenceOfTheClickedLine) {
  std::vector<ManualLineRec> z = numbered_lines(300);
  z[3].verweis = 250;
  z[4].verweis = 295;
  manual(manual_file(z, 50));
  ASSERT_EQ(zeigen(), 0);
  ANLEIT_KOPF* k = header();
  click_line(3, 24);
  EXPECT_EQ(+k->zeil_angez, 250);
  k->zeil_angez = 0;
  click_line(4, 24);
  EXPECT_EQ(+k->zeil_angez, 283);  // line 299 in the bottom row
  k->zeil_angez = 0;
  click_line(5, 24);  // no reference
  EXPECT_EQ(+k->zeil_angez, 0);
}

TEST_F(Anleit, MarkingFollowsTheRightClicks) {
  manual(manual_file(numbered_lines(40), 50));
  ASSERT_EQ(zeigen(), 0);
  ANLEIT_KOPF* k = header();
  struct { int line; int32_t anf, end; } sequence[] = {
      {10, 10, 10}, {20, 10, 20}, {12, 12, 20}, {19, 12, 19},
      {12, ANL_KEIN_MARK, ANL_KEIN_MARK}, {5, 5, 5}, {2, 2, 5}, {9, 2, 9}, {9, ANL_KEIN_MARK, ANL_KEIN_MARK},
  };
  for (auto& f : sequence) {
    click_line(f.line, 25);
    EXPECT_EQ(+k->mark_anf, +f.anf) << "after line " << f.line;
    EXPECT_EQ(+k->mark_end, +f.end) << "after line " << f.line;
  }
}

TEST_F(Anleit, ReleaseKeepsTheTopLineForTheNextOpening) {
  manual(manual_file(numbered_lines(101), 50));
  ASSERT_EQ(zeigen(), 0);
  header()->zeil_angez = 40;
  const uint32_t free_ = pc_farcoreleft();
  anleit_frei(1);
  EXPECT_EQ(+dynaut.anleit_zeil_angez, 40);
  EXPECT_EQ(+dynaut.anleit_status, 0);
  EXPECT_EQ(header(), nullptr);
  EXPECT_GT(pc_farcoreleft(), free_);
  anleit_frei(1);  // nothing loaded: nothing happens
  ASSERT_EQ(zeigen(), 0);
  EXPECT_EQ(+header()->zeil_angez, 40);
  EXPECT_EQ(line(0), "Zeile 40");
}

TEST_F(Anleit, SavedTopLinePastTheEndShowsTheLastPage) {
  // A position kept from a longer manual: the first page shown is the last one.
  struct Case {
    int lines, marked, oben;
  };
  for (const Case& f : {Case{30, 200, 13}, Case{30, 13, 13}, Case{30, 12, 12}, Case{5, 40, 0}}) {
    SCOPED_TRACE(testing::Message() << f.lines << " lines, kept " << f.marked);
    anleit_frei(1);
    manual(manual_file(numbered_lines(f.lines), 50));
    dynaut.anleit_zeil_angez = f.marked;
    ASSERT_EQ(zeigen(), 0);
    EXPECT_EQ(+header()->zeil_angez, f.oben);
    EXPECT_EQ(line(0), "Zeile " + std::to_string(f.oben));
  }
}

TEST_F(Anleit, PositionNotedWithoutRelease) {
  // For an end without closing the dialog: the top line goes into the dynamic data and
  // the manual stays loaded.
  manual(manual_file(numbered_lines(101), 50));
  ASSERT_EQ(zeigen(), 0);
  header()->zeil_angez = 33;
  anleit_pos_merk(1);
  EXPECT_EQ(+dynaut.anleit_zeil_angez, 33);
  EXPECT_NE(header(), nullptr);
  EXPECT_EQ(+dynaut.anleit_status, 2);
}

TEST_F(Anleit, StatusResetFromOutsideLoadsAgainWithoutKeepingTheOldBlock) {
  manual(manual_file(numbered_lines(101), 50));
  ASSERT_EQ(zeigen(), 0);
  const uint32_t free_ = pc_farcoreleft();
  dynaut.anleit_status = 0;  // as the game loop does at its start
  ASSERT_EQ(zeigen(), 0);
  EXPECT_EQ(+dynaut.anleit_status, 2);
  EXPECT_EQ(pc_farcoreleft(), free_);
}

TEST_F(Anleit, ActionsDoNothingWhileNotLoaded) {
  dynaut.anleit_status = 0;
  for (int art = 20; art <= 25; ++art) anleit_aktion(1, art);
  EXPECT_EQ(header(), nullptr);
  EXPECT_EQ(+dynaut.anleit_status, 0);
}

TEST_F(Anleit, MissingFileIsReportedOnceAndNotTriedAgain) {
  key("Enter");  // closes the box of the report
  EXPECT_EQ(zeigen(), 1);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  EXPECT_EQ(+dynaut.anleit_status, 1);
  manual(manual_file(numbered_lines(3)));
  EXPECT_EQ(zeigen(), 0);  // a failed load is not tried again; nothing is shown
  EXPECT_EQ(+dynaut.anleit_status, 1);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_NE(z[0].find("Fehler in Routine anleit_ausg|3|Die Anleitungsdatei|MIRDA\\MIRDA.ANL|"
                      "kann nicht gefunden werden !|1|Abbruch"),
            std::string::npos)
      << z[0];
}

TEST_F(Anleit, TooLittleMemoryIsReported) {
  manual(manual_file(numbered_lines(200)));
  key("Enter");
  pc_host_set_free_memory(1000);
  EXPECT_EQ(zeigen(), 1);
  EXPECT_EQ(+dynaut.anleit_status, 1);
  pc_host_set_free_memory(600000);
  // The report, and once that its box had no memory to save the screen under it.
  auto z = log_lines();
  ASSERT_EQ(z.size(), 2u) << ::testing::PrintToString(z);
  EXPECT_NE(z[0].find("Fehler in Routine anleit_erz|2|Nicht genug Arbeitsspeicher um|die "
                      "Anleitungsdatei zu laden !|1|Abbruch"),
            std::string::npos)
      << z[0];
  EXPECT_NE(z[1].find("Fehler in Routine s_h_ret|1|Leider zu wenig Arbeitsspeicher !"), std::string::npos)
      << z[1];
}

// Files with nonsense in them are shown as far as they go, never read beyond their end.
TEST_F(Anleit, DamagedFilesAreShownWithoutReadingOutsideTheBlock) {
  std::string gut = manual_file(numbered_lines(30), 50);
  struct { const char* what; std::string bytes; } cases[] = {
      {"shorter than a header", gut.substr(0, 50)},
      {"table cut off", gut.substr(0, 230)},
      {"text cut off, no terminator", gut.substr(0, gut.size() - 3)},
      {"huge line count", [&] {
         std::string b = gut;
         int32_t n = 0x7FFFFFF0;
         std::memcpy(&b[14], &n, 4);
         return b;
       }()},
      {"offsets and text part beyond the end", [&] {
         std::string b = gut;
         uint32_t v = 0xFFFFFF00u;
         std::memcpy(&b[6], &v, 4);
         std::memcpy(&b[ANL_ZEIL_OFFSET + 8], &v, 4);
         return b;
       }()},
  };
  for (auto& f : cases) {
    SCOPED_TRACE(f.what);
    anleit_frei(1);
    dynaut.anleit_status = 0;
    manual(f.bytes);
    ASSERT_EQ(zeigen(), 0);
    ASSERT_NE(header(), nullptr);
    for (int art = 20; art <= 25; ++art) {
      click_line(2, art);
      ASSERT_EQ(zeigen(), 0);
    }
  }
}

}  // namespace
