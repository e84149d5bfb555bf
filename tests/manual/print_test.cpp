// SPDX-License-Identifier: GPL-3.0-or-later
// Line output with statistics fields, and printing a range page by page to a print file
// or a printer port.
#include "manual/anleit_env.h"

namespace {

// Must stay as wide as prg_conf.dru_rand is by default, because expected lines are built from it.
// A test that sets dru_rand to 0 compares without it.
const std::string R(12, ' ');  // the default left margin

// Fixture that compares printed bytes with text built independently: print_line drives the line
// output directly, while the page tests run anleit_ausg and check its output against pages().
class Printing : public ManualDialogTest {
 protected:
  // zeil_len_aus into a fresh print file; what it wrote.
  std::string print_line(const char* text, int len, int* res = nullptr) {
    // Mode "wb" empties the file, so each call returns only its own line. zeil_len_aus writes
    // through this global, so it has to be open before the call, and closing it flushes the text
    // before read_file looks at it.
    anleit_fp_rt = pc_fopen("ANLEIT.SAV\\ZEILE.TXT", "wb");
    EXPECT_NE(anleit_fp_rt, nullptr);
    int r = zeil_len_aus(1, 2, 0, 0, 0, 0, text, len);
    if (res) *res = r;
    pc_fclose(anleit_fp_rt);
    anleit_fp_rt = nullptr;
    return read_file("ANLEIT.SAV/ZEILE.TXT");
  }
  // Shows the manual once so the line width is laid out (50 characters).
  void zeigen() { ASSERT_EQ(anleit_ausg(1, 0, 48, 100, 528, 377), 0); }
  // Expected print of lines a..b ("Zeile n") with pages of `page` lines and headers.
  static std::string pages(int a, int b, int page, bool header) {
    std::string s;
    // z counts the lines used on the current page, header included, and p is the page number,
    // which starts at 0.
    int z = 0, p = 0;
    for (int n = a; n <= b; ++n) {
      if (z == 0 && header) {
        s += "            TALVO-MIRDA Online-Anleitung vom 15.3.2024  Seite: " + std::to_string(p) +
             "\n \n";
        z += 2;
      }
      s += R + "Zeile " + std::to_string(n) + "\n";
      if (++z == page) {
        s += "\f";
        z = 0;
        ++p;
      }
    }
    // The closing form feed comes even when the last page was just filled, so such a range ends in
    // two.
    return s + "\f";
  }
};

TEST_F(Printing, LineGetsMarginAndLineFeed) {
  EXPECT_EQ(print_line("Hallo", 50), R + "Hallo\n");
  EXPECT_EQ(print_line("ABCDEFGH", 4), R + "ABCD\n");
  EXPECT_EQ(print_line("", 50), R + "\n");
  EXPECT_EQ(print_line("Hallo", 0), R + "\n");  // a width never laid out
  prg_conf.dru_rand = 0;
  EXPECT_EQ(print_line("x", 1), "x\n");
}

TEST_F(Printing, PrintFileTextFollowsThePrintEncoding) {
  // "zählt": UTF-8 by default (print_encoding = utf-8), the code page 437 byte with cp437.
  EXPECT_EQ(print_line("z\x84hlt", 50), R + "z\xC3\xA4hlt\n");
  pc_host_set_print_utf8(false);
  EXPECT_EQ(print_line("z\x84hlt", 50), R + "z\x84hlt\n");
}

TEST_F(Printing, StatisticsFieldsShowTheThreeFigures) {
  T_DYNUSER& u = autouser;
  T_DYNAUT& d = dynaut;
  // The running session time is also added to both stored totals: 100 + 3725 = 3825 s prints as 1:
  // 3:45, and 7200 + 3725 = 10925 s as 3: 2: 5.
  d.spiel_zeit_akt = 3725;  // 1:02:05
  u.g_spielzeit = 100;
  d.g_spielzeit = 7200;
  u.spiel_anz = 12;
  u.g_spiel_anz = 345;
  d.g_spiel_anz = 67890;
  u.sondersp_norm_gew = 100;
  u.g_sondersp_norm_gew = 40000;  // shown as the unsigned count it is
  d.g_sondersp_norm_gew = 7;
  // Money is held in tenths of a mark, so 1234 prints as 123.40 DM and 65535 as 6553.50 DM.
  u.geld_eingew = 1234;
  u.g_geld_eingew = 5;
  d.g_geld_eingew = 65535;
  u.walz_gew[5] = 3;
  u.g_walz_gew[5] = 4;
  d.g_walz_gew[5] = 5;
  // g_aussp_gew is left unset on purpose, so the middle figure of the $07,04,14 case has to be 0.
  u.aussp_gew[4][14] = 6;
  d.g_aussp_gew[4][14] = 8;
  u.risiko_gew[2][14][14] = 9;
  d.g_risiko_gew[2][14][14] = 11;
  // A leading $ marks a statistics line. The second $ starts the field: four two-digit numbers,
  // the first choosing the kind and the others the array indices. Text behind the field is
  // dropped. An unknown kind (09), an index out of range (24, or ladder 03) or a field cut short
  // leaves just the label, and without the leading $ the line prints unchanged.
  struct { const char* line; std::string want; } cases[] = {
      {"$Spielzeit $00,00,00,00 danach weg",
       "Spielzeit    1: 2: 5      1: 3:45      3: 2: 5  "},
      {"$Spiele $01:00:00:00", "Spiele         12          345        67890"},
      {"$So $02.00.00.00", "So " + std::string("     ") + "  100" + "        " + "40000" + "        " + "    7"},
      {"$Geld $04,00,00,00", "Geld " + std::string("    123.40 DM") + "      0.50 DM" + "   6553.50 DM"},
      {"$W $06,05,00,00", "W " + std::string(9, ' ') + "3" + std::string(12, ' ') + "4" + std::string(13, ' ') + "5"},
      {"$A $07,04,14,00", "A " + std::string(9, ' ') + "6" + std::string(12, ' ') + "0" + std::string(13, ' ') + "8"},
      {"$R $08,02,14,14", "R " + std::string(9, ' ') + "9" + std::string(12, ' ') + "0" + std::string(12, ' ') + "11"},
      {"$Unbekannt $09,00,00,00 weg", "Unbekannt "},
      {"$Zu weit $06,24,00,00", "Zu weit "},
      {"$Zu weit $08,03,00,00", "Zu weit "},
      {"$Kurz $01,00", "Kurz "},
      {"Kein Feld $01,00,00,00", "Kein Feld $01,00,00,00"},
  };
  for (auto& f : cases) EXPECT_EQ(print_line(f.line, 69), R + f.want + "\n") << f.line;
}

TEST_F(Printing, PagesWithHeadersAndFormFeedsIntoTheFile) {
  manual(manual_file(numbered_lines(30), 50, {{0, 29}, {0, 19}, {0, 15}}));
  zeigen();
  prg_conf.dru_seit = 10;
  // Picks the print range by its index in the list given to manual_file: 1 is {0, 19} and 2 is {0,
  // 15}. The value 0 stands for the marked range instead.
  dynaut.anleit_dru_def = 1;
  // Keys are queued before the call, since anleit_ausg runs the dialog to its end before it
  // returns. The later check for waiting keys shows that the dialog really took them.
  key("Enter");  // Ok in the file selector
  EXPECT_EQ(anleit_ausg(1, 2, 0, 0, 0, 0), 0);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  EXPECT_STREQ(prg_conf.dru_datei, "ANLEIT.SAV\\DEMO.TXT");
  const std::string one = pages(0, 19, 10, true);
  EXPECT_EQ(read_file("ANLEIT.SAV/DEMO.TXT"), one);
  // a second printing is appended; a range that ends at a page end gets two form feeds
  dynaut.anleit_dru_def = 2;
  key("Enter");
  EXPECT_EQ(anleit_ausg(1, 2, 0, 0, 0, 0), 0);
  const std::string two = pages(0, 15, 10, true);
  EXPECT_EQ(two.substr(two.size() - 2), "\f\f");
  EXPECT_EQ(read_file("ANLEIT.SAV/DEMO.TXT"), one + two);
  EXPECT_EQ(anleit_fp_rt, nullptr);
}

TEST_F(Printing, HeaderFieldWidthsAreHeldToTheLineWidth) {
  // Widths and precisions from the configuration file go no further than a header line
  // (80 characters), and the formatted line is never longer. Today is 15.3.2024, page 0.
  manual(manual_file(numbered_lines(3), 50, {{0, 0}, {0, 0}}));
  zeigen();
  dynaut.anleit_dru_def = 1;
  // The formats receive day, month, year and page in that order, and a fifth %d stays as text. In
  // the first case "Seite " plus 74 blanks fill the 80 characters, so the 15 itself is cut off.
  // The third width is 2^32 + 1, which would become 1 if it wrapped in 32 bits.
  struct Case {
    const char* format;
    std::string header;
  } cases[] = {
      {"Seite %999999999d", "Seite " + std::string(74, ' ')},
      {"%.999999999d", std::string(78, '0') + "15"},
      {"%-4294967297d!", "15" + std::string(78, ' ')},
      {"%-4d|%3d|%.3d|%05d", "15  |  3|2024|00000"},
      {"%d.%d.%.3d S.%d %d", "15.3.2024 S.0 %d"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.format);
    std::memset(prg_conf.dru_ueb_str[0], 0, DRU_UEB_LEN);
    std::strcpy(prg_conf.dru_ueb_str[0], f.format);
    ::unlink(host_path("ANLEIT.SAV/DEMO.TXT").c_str());
    key("Enter");  // Ok in the file selector
    EXPECT_EQ(anleit_ausg(1, 2, 0, 0, 0, 0), 0);
    const std::string d = read_file("ANLEIT.SAV/DEMO.TXT");
    // Printing appends, so without the unlink in the loop the first line would still be the header
    // of the first case.
    EXPECT_EQ(d.substr(0, d.find('\n')), f.header);
  }
}

TEST_F(Printing, MarkedRangeWithoutHeader) {
  manual(manual_file(numbered_lines(30), 50));
  zeigen();
  // Both ends of the mark belong to the range, so 4 to 6 prints three lines.
  header()->mark_anf = 4;
  header()->mark_end = 6;
  prg_conf.dru_ueb = 0;
  dynaut.anleit_dru_def = 0;
  key("Enter");
  EXPECT_EQ(anleit_ausg(1, 2, 0, 0, 0, 0), 0);
  EXPECT_EQ(read_file("ANLEIT.SAV/DEMO.TXT"), pages(4, 6, 66, false));
}

TEST_F(Printing, NoMarkedRangeGivesTheHintAndPrintsNothing) {
  manual(manual_file(numbered_lines(30), 50));
  zeigen();
  dynaut.anleit_dru_def = 0;
  key("Enter");  // closes the hint
  EXPECT_EQ(anleit_ausg(1, 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  // Flushed first, so that output still held back for the port would show up in LPT1.PRN.
  pc_host_printer_flush();
  EXPECT_EQ(read_file("LPT1.PRN"), "");
}

TEST_F(Printing, CancelledFileSelectionPrintsNothing) {
  manual(manual_file(numbered_lines(30), 50, {{0, 29}, {0, 3}}));
  zeigen();
  dynaut.anleit_dru_def = 1;
  key("a");  // Abbruch
  EXPECT_EQ(anleit_ausg(1, 2, 0, 0, 0, 0), 0);
  EXPECT_FALSE(exists("ANLEIT.SAV/DEMO.TXT"));
}

TEST_F(Printing, PrintFileThatCannotBeOpenedIsReported) {
  manual(manual_file(numbered_lines(30), 50, {{0, 29}, {0, 3}}));
  zeigen();
  dynaut.anleit_dru_def = 1;
  std::strcpy(prg_conf.dru_pfad, "FEHLT\\");
  key("Enter");  // Ok in the file selector
  key("Enter");  // the report's box
  EXPECT_EQ(anleit_ausg(1, 2, 0, 0, 0, 0), 0);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_NE(z[0].find("!|3|Die Anleitungsdatei|FEHLT\\DEMO.TXT|kann nicht geöffnet werden !|1|Abbruch"),
            std::string::npos)
      << z[0];
}

TEST_F(Printing, PrinterPortGetsTheRange) {
  manual(manual_file(numbered_lines(30), 50, {{0, 29}, {2, 3}}));
  zeigen();
  dynaut.anleit_dru_def = 1;
  prg_conf.dru_ueb = 0;
  // Printing to a port opens no file selector, so no key is queued here.
  EXPECT_EQ(anleit_ausg(1, 1, 0, 0, 0, 0), 0);
  pc_host_printer_flush();
  EXPECT_EQ(read_file("LPT1.PRN"), pages(2, 3, 66, false));
  // Ports count from 0, so 1 means LPT2.
  prg_conf.dru_port = 1;
  EXPECT_EQ(anleit_ausg(1, 1, 0, 0, 0, 0), 0);
  pc_host_printer_flush();
  EXPECT_EQ(read_file("LPT2.PRN"), pages(2, 3, 66, false));
}

TEST_F(Printing, PrinterNotReadyAsksUntilTheUserGivesUp) {
  manual(manual_file(numbered_lines(30), 50, {{0, 29}, {2, 3}}));
  zeigen();
  dynaut.anleit_dru_def = 1;
  pc_host_set_printer(0, PC_PRINTER_OFFLINE);
  // Three answers for three questions: each Nein tests the printer again and finds it still
  // offline, and Ja ends the printing. anleit_ausg returns 0 even then, whereas dru_dat_aus below
  // reports the abort with 1.
  key("n");      // Nein: try again
  key("n");      // Nein
  key("Enter");  // Ja: give up
  EXPECT_EQ(anleit_ausg(1, 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  // while printing: the character is sent again after Nein; Ja aborts
  pc_host_set_printer(0, PC_PRINTER_OFFLINE);
  key("n");
  key("Enter");
  EXPECT_EQ(dru_dat_aus(1, 'x'), 1);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
}

TEST_F(Printing, HeaderFormatFromTheConfigurationTakesOnlyNumbers) {
  manual(manual_file(numbered_lines(3), 50, {{0, 2}, {0, 0}}));
  zeigen();
  dynaut.anleit_dru_def = 1;
  // Just %d conversions take a number and %% gives a percent sign. %s and %n, for which printf
  // would expect pointers, are copied as text, as is the fifth %d.
  std::strcpy(prg_conf.dru_ueb_str[0], "%02d/%d/%d S.%d %s%% %n %d");
  key("Enter");
  EXPECT_EQ(anleit_ausg(1, 2, 0, 0, 0, 0), 0);
  EXPECT_EQ(read_file("ANLEIT.SAV/DEMO.TXT"),
            "15/3/2024 S.0 %s% %n %d\n \n" + R + "Zeile 0\n\f");
}

TEST_F(Printing, RangeFromADamagedFileStaysWithinTheLinesThereAre) {
  std::string b = manual_file(numbered_lines(5), 50, {{0, 0}, {-7, 0x7FFFFFF0}});
  const int32_t n = 0x7FFFFFF0;
  std::memcpy(&b[14], &n, 4);  // zeil_anz
  manual(b);
  zeigen();
  dynaut.anleit_dru_def = 1;
  prg_conf.dru_ueb = 0;
  key("Enter");
  EXPECT_EQ(anleit_ausg(1, 2, 0, 0, 0, 0), 0);
  EXPECT_EQ(read_file("ANLEIT.SAV/DEMO.TXT"), pages(0, 4, 66, false));
}

TEST_F(Printing, PrintCharWritesOnlyTheChosenPlanes) {
  pattern();
  // Each bit of the mask selects a plane, so 0x0C writes planes 2 and 3 and leaves plane 0 with
  // the 0x5A of the pattern.
  EXPECT_EQ(PrintChar_pl('A', 3, 32, 0x0C, 1), 0);
  EXPECT_EQ(ebene(2, 3, 32), 'A');
  EXPECT_EQ(ebene(3, 3, 32), 'A');
  EXPECT_EQ(ebene(3, 3, 33), 0x81);
  EXPECT_EQ(ebene(0, 3, 32), 0x5A);
  // A last argument of 0 writes the glyph inverted. Only plane 2 is in the mask, so plane 3 keeps
  // the 'A' from the call before.
  EXPECT_EQ(PrintChar_pl('A', 3, 32, 0x04, 0), 0);
  EXPECT_EQ(ebene(2, 3, 32), uint8_t(~'A'));
  EXPECT_EQ(ebene(3, 3, 32), 'A');
  // The first positions beyond each edge: x counts character columns 0 to 79, y pixel rows 0 to
  // 479.
  struct { int x, y; } outside[] = {{80, 0}, {0, 480}, {-1, 0}, {0, -1}};
  for (auto a : outside) EXPECT_EQ(PrintChar_pl('A', a.x, a.y, 0x0F, 1), 1);
  s_fehl_ende();
  // The font pointer is global, so it is saved here and put back right after the failing call.
  T_BILD* f = font_z;
  font_z = nullptr;
  EXPECT_EQ(PrintChar_pl('A', 0, 0, 0x0F, 1), 1);
  font_z = f;
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_NE(z[0].find("Fehler in Routine PrintChar_pl|1|Zeiger auf Textfontzeiger ist NULL !"),
            std::string::npos);
}

}  // namespace
