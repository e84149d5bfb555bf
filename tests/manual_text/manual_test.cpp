// SPDX-License-Identifier: GPL-3.0-or-later
// The German manual of the default machine (assets/mirda/anleitung.txt): it converts into
// a manual file, its references, print ranges and statistics lines fit that file and this
// machine's tables, and every line fits the manual dialog's text area.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "data/globals.h"
#include "support/pc_fixture.h"
#include "ui/anleit.h"
#include "ui/dialoge.h"

#include "check.h"
#include "manual_text.h"

namespace {

std::string source_read() {
  std::ifstream f(std::string(MIRDA_SOURCE_DIR) + "/assets/mirda/anleitung.txt",
                  std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The manual file read back field by field, independent of the converter's own reader.
struct ManualLineOf {
  uint16_t art, verweis;
  std::string text;  // CP437
};
struct Manual {
  int32_t zeil_anz = -1;
  int16_t zeil_len = 0;
  int32_t from[20] = {}, upto[20] = {};
  std::vector<ManualLineOf> lines;
};

template <class T>
T value_at(const std::vector<uint8_t>& d, size_t off) {
  T v{};
  std::memcpy(&v, d.data() + off, sizeof v);
  return v;
}

Manual parse_manual(const std::vector<uint8_t>& d) {
  Manual a;
  const uint32_t header_len = value_at<uint32_t>(d, 6);
  a.zeil_anz = value_at<int32_t>(d, 14);
  a.zeil_len = value_at<int16_t>(d, 18);
  for (int k = 0; k < 20; ++k) {
    a.from[k] = value_at<int32_t>(d, 50 + 4 * size_t(k));
    a.upto[k] = value_at<int32_t>(d, 130 + 4 * size_t(k));
  }
  for (int32_t i = 0; i <= a.zeil_anz; ++i) {
    const size_t r = header_len + value_at<uint32_t>(d, ANL_ZEIL_OFFSET + 4 * size_t(i));
    ManualLineOf z{value_at<uint16_t>(d, r), value_at<uint16_t>(d, r + 2),
            std::string(reinterpret_cast<const char*>(d.data() + r + 6))};
    a.lines.push_back(z);
  }
  return a;
}

class ManualText : public ::testing::Test {
 protected:
  void SetUp() override {
    text = source_read();
    ASSERT_FALSE(text.empty()) << "assets/mirda/anleitung.txt is missing";
    std::string error;
    ASSERT_TRUE(anl_from_text(text, &file, &error)) << error;
    anl = parse_manual(file);
  }
  std::string utf8(const std::string& cp) const { return cp437::to_utf8(cp.c_str()); }
  // Number of the first heading whose text (trimmed) begins with `anfang`, -1 none.
  int32_t line_with(const std::string& anfang) const {
    for (size_t i = 0; i < anl.lines.size(); ++i) {
      if (anl.lines[i].art != 2) continue;
      std::string t = utf8(anl.lines[i].text);
      t.erase(0, t.find_first_not_of(' '));
      if (t.rfind(anfang, 0) == 0) return int32_t(i);
    }
    return -1;
  }
  bool is_stat_line(const ManualLineOf& z) const { return !z.text.empty() && z.text[0] == '$'; }

  std::string text;
  std::vector<uint8_t> file;
  Manual anl;
};

TEST_F(ManualText, ConvertsIntoAFileTheViewerAccepts) {
  EXPECT_LT(file.size(), 65536u);
  EXPECT_GT(anl.zeil_anz, 100);
  std::vector<CheckFinding> findings;
  anl_check(file, &findings);
  for (const CheckFinding& b : findings) ADD_FAILURE() << b.field << ": " << b.text;
  // text -> file -> text -> file gives the same bytes
  std::string back, error;
  ASSERT_TRUE(anl_to_text(file, &back, &error)) << error;
  std::vector<uint8_t> again_;
  ASSERT_TRUE(anl_from_text(back, &again_, &error)) << error;
  EXPECT_EQ(again_, file);
}

// The default game directory of the build carries this text as its machine's manual.
TEST_F(ManualText, GameDirectoryOfTheBuildHoldsThisManual) {
  const std::string source_path = std::string(MIRDA_BINARY_DIR) + "/game/MIRDA/MIRDA.ANL";
  bool ok = false;
  const std::string content = pcfix::read_host_file(source_path, &ok);
  if (!ok) GTEST_SKIP() << source_path << " is not built";
  const std::string source = std::string(MIRDA_SOURCE_DIR) + "/assets/mirda/anleitung.txt";
  if (std::filesystem::last_write_time(source_path) < std::filesystem::last_write_time(source))
    GTEST_SKIP() << source_path << " is older than its source; rebuild the game directory";
  EXPECT_TRUE(content == std::string(file.begin(), file.end()))
      << source_path << " is not made from assets/mirda/anleitung.txt";
}

// Every character is one the font shows: CP437 from the blank up, no control codes, and
// the source holds no tabs (they would show as a glyph, not as room).
TEST_F(ManualText, EveryCharacterIsAPrintableCodePageCharacter) {
  EXPECT_EQ(text.find('\t'), std::string::npos);
  for (size_t i = 0; i < anl.lines.size(); ++i)
    for (unsigned char c : anl.lines[i].text)
      EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "line " << i << ": code " << int(c);
  // umlauts are there and come out as their CP437 codes
  const std::string everything = [&] {
    std::string s;
    for (const ManualLineOf& z : anl.lines) s += z.text;
    return s;
  }();
  for (unsigned char c : {0x84, 0x94, 0x81, 0xE1})  // ä ö ü ß
    EXPECT_NE(everything.find(char(c)), std::string::npos) << int(c);
}

// The dialog places its picture centred on whole columns; the text area is element 1.
// The lines must fit into the area with its edges clear of the first and last column.
TEST_F(ManualText, LinesFitTheTextAreaOfTheManualDialog) {
  const int bx = 8 * ((80 - hl_ereig[0].x2 / 8) / 2);
  const int x1 = (bx + hl_ereig[1].x1) / 8, x2 = (bx + hl_ereig[1].x2) / 8;
  const int width = x2 - x1;
  EXPECT_LT(anl.zeil_len, width);  // the first character starts inside the area
  EXPECT_GE(anl.zeil_len, width - 2);
  for (size_t i = 0; i < anl.lines.size(); ++i) {
    const ManualLineOf& z = anl.lines[i];
    const size_t visible = z.text.size() - (is_stat_line(z) ? 1 : 0);
    EXPECT_LE(visible, size_t(anl.zeil_len)) << "line " << i << ": " << utf8(z.text);
    EXPECT_TRUE(z.text.empty() || z.text.back() != ' ') << "line " << i << " ends in blanks";
  }
}

// References land on emphasised headings; every line of the contents jumps somewhere,
// and every chapter heading is reached from the contents.
TEST_F(ManualText, ContentsLinesJumpToTheirChapterHeadings) {
  const int32_t from = anl.from[2], upto = anl.upto[2];
  ASSERT_GE(from, 0);
  EXPECT_EQ(utf8(anl.lines[size_t(from)].text), "Inhaltsverzeichnis");
  std::set<int32_t> targets;
  int references = 0;
  for (int32_t i = from + 1; i <= upto; ++i) {
    const ManualLineOf& z = anl.lines[size_t(i)];
    if (z.text.empty() || utf8(z.text).find("──") != std::string::npos) continue;
    ASSERT_NE(z.verweis, 0xFFFF) << "contents line without reference: " << utf8(z.text);
    ++references;
    targets.insert(z.verweis);
    // the target heading carries the number and title the contents line names
    std::string entry = utf8(z.text), title = utf8(anl.lines[z.verweis].text);
    entry.erase(0, entry.find_first_not_of(' '));
    const size_t gap = entry.find("  ");
    ASSERT_NE(gap, std::string::npos) << entry;
    const std::string number = entry.substr(0, gap);
    const std::string name = entry.substr(entry.find_first_not_of(' ', gap));
    EXPECT_EQ(title, number + "  " + name) << "contents line '" << entry << "'";
  }
  EXPECT_GE(references, 10);
  for (size_t i = 0; i < anl.lines.size(); ++i) {
    const ManualLineOf& z = anl.lines[i];
    if (z.verweis == 0xFFFF) continue;
    ASSERT_LE(int32_t(z.verweis), anl.zeil_anz) << "line " << i;
    EXPECT_EQ(anl.lines[z.verweis].art, 2) << "line " << i << " jumps to a plain line";
  }
  // chapter headings "N  Title" outside the contents are all targets of the contents
  for (size_t i = size_t(upto) + 1; i < anl.lines.size(); ++i) {
    const ManualLineOf& z = anl.lines[i];
    if (z.art != 2 || z.text.empty() || z.text[0] < '1' || z.text[0] > '9') continue;
    EXPECT_TRUE(targets.count(int32_t(i))) << "chapter not in the contents: " << utf8(z.text);
  }
}

// Print selections 1-4: the whole manual, the contents, the key assignment, the whole
// statistics; the others are unused.
TEST_F(ManualText, PrintRangesCoverTheirChapters) {
  EXPECT_EQ(anl.from[1], 0);
  EXPECT_EQ(anl.upto[1], anl.zeil_anz);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_LE(0, anl.from[k]) << k;
    EXPECT_LE(anl.from[k], anl.upto[k]) << k;
    EXPECT_LE(anl.upto[k], anl.zeil_anz) << k;
  }
  for (int k : {0, 5, 6, 19}) {
    EXPECT_EQ(anl.from[k], 0) << k;
    EXPECT_EQ(anl.upto[k], 0) << k;
  }
  EXPECT_EQ(anl.from[3], line_with("9  Tastenbelegung"));
  EXPECT_EQ(anl.from[4], line_with("10  Spielstatistik"));
  // the key range holds every key of the event list; the statistics range every "$" line
  const auto in_range = [&](int k, const std::string& what) {
    for (int32_t i = anl.from[k]; i <= anl.upto[k]; ++i)
      if (utf8(anl.lines[size_t(i)].text).find(what) != std::string::npos) return true;
    return false;
  };
  for (const char* t : {"Leertaste", "< > - _", "0 1 2 5", "Eingabetaste", "F2 bis F10",
                        " Q, Esc ", " H, F1 ", " E ", " P ", " A ", " T "})
    EXPECT_TRUE(in_range(3, t) || in_range(3, std::string(t).substr(1, 1) + " ")) << t;
  for (size_t i = 0; i < anl.lines.size(); ++i)
    if (is_stat_line(anl.lines[i])) {
      EXPECT_GE(int32_t(i), anl.from[4]);
      EXPECT_LE(int32_t(i), anl.upto[4]);
    }
}

// The statistics lines: one field each after a label of 24 characters, every kind 0-8,
// and for this machine every reel win index, every payout entry and the risk results of
// every ladder the machine plays.
TEST_F(ManualText, StatisticsLinesCoverEveryKindAndTheMachinesArrays) {
  std::set<int> arten;
  std::set<int> reel_lines;
  std::set<std::pair<int, int>> payout;
  std::map<int, std::set<std::pair<int, int>>> risk;
  for (size_t i = 0; i < anl.lines.size(); ++i) {
    const ManualLineOf& z = anl.lines[i];
    if (!is_stat_line(z)) continue;
    const std::string r = z.text.substr(1);
    ASSERT_EQ(r.find('$'), 24u) << "line " << i << ": " << utf8(z.text);
    ASSERT_GE(r.size(), 24u + 12u) << "line " << i;
    const auto number_v = [&](size_t p) { return (r[p] - '0') * 10 + (r[p + 1] - '0'); };
    const int kk = number_v(25), aa = number_v(28), bb = number_v(31), cc = number_v(34);
    ASSERT_LE(kk, 8) << "line " << i;
    arten.insert(kk);
    if (kk == 6) {
      EXPECT_TRUE(reel_lines.insert(aa).second) << "reel win index " << aa << " twice";
    } else if (kk == 7) {
      ASSERT_LT(aa, AUSSP_MAX);
      ASSERT_LT(bb, AUSSP_EINTR_MAX);
      EXPECT_NE(+prjaut.aussp_gew_wert[aa][bb].bildnum, -1) << "no payout entry " << aa << "/" << bb;
      EXPECT_TRUE(payout.insert({aa, bb}).second) << "payout " << aa << "/" << bb << " twice";
    } else if (kk == 8) {
      ASSERT_LT(aa, 3);
      EXPECT_LT(bb, +prjaut.risiko_zuli_eintr[aa]);
      EXPECT_LT(cc, +prjaut.risiko_zuli_eintr[aa]);
      EXPECT_TRUE(risk[aa].insert({bb, cc}).second) << "risk " << aa << bb << cc << " twice";
    }
  }
  for (int k = 0; k <= 8; ++k) EXPECT_TRUE(arten.count(k)) << "no statistics line of kind " << k;

  std::set<int> usl;
  for (int k = 0; k < 22; ++k)  // bits 31..10 carry win lines
    if (prjaut.walz_usl[k] >= 0) usl.insert(prjaut.walz_usl[k]);
  EXPECT_EQ(reel_lines, usl) << "a reel statistics line for every win index of walz_usl";

  for (int b = 0; b < AUSSP_MAX; ++b)
    for (int e = 0; e < AUSSP_EINTR_MAX && prjaut.aussp_gew_wert[b][e].bildnum != -1; ++e)
      EXPECT_TRUE(payout.count({b, e})) << "no statistics line for payout " << b << "/" << e;

  // every ladder a win row starts has lines, among them the collect on the start step;
  // a loss is counted under final step 0
  std::set<int> ladders;
  for (int g = 0; g < GWERM_MAX; ++g)
    for (int s = 0; s < GWERM_SPALT; ++s) {
      const uint16_t art = prjaut.gwerm[g][s].bearb_art;
      if ((art & 0x8000) != 0 || (art & 0x4000) == 0) continue;
      const int l = art & 0xBFFF, start = prjaut.gwerm[g][s].bearb_para;
      ladders.insert(l);
      EXPECT_TRUE(risk[l].count({start, start}))
          << "win row " << g << " starts ladder " << l << " on step " << start
          << ", which has no statistics line";
    }
  for (int l : ladders) {
    ASSERT_LT(l, 3);
    EXPECT_FALSE(risk[l].empty()) << "no risk statistics for ladder " << l;
    bool loss = false;
    for (auto [from, upto] : risk[l]) loss = loss || upto == 0;
    EXPECT_TRUE(loss) << "ladder " << l << " has no line for a loss";
  }
}

// Printed through the system's own line output, every statistics line shows its label
// and three figures under the column heads, and fits the line width.
class ManualTextPrint : public PcFixture {};

TEST_F(ManualTextPrint, StatisticsLinesPrintTheirFiguresUnderTheHeads) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(anl_from_text(source_read(), &file, &error)) << error;
  const Manual anl = parse_manual(file);
  autsa.autoprj[1] = &prjaut;
  autsa.autodyn[1] = &dynaut;
  autsa.autouser[1] = &autouser;
  prg_conf.dru_rand = 0;
  // distinct values: 7 in every user figure, 88 in every user total, 999 in the machine's
  autouser.spiel_anz = 7;
  autouser.g_spiel_anz = 88;
  dynaut.g_spiel_anz = 999;
  autouser.sondersp_norm_gew = autouser.sondersp_mult_gew = 7;
  autouser.geld_eingew = autouser.geld_gew = 7;
  autouser.g_sondersp_norm_gew = autouser.g_sondersp_mult_gew = 88;
  autouser.g_geld_eingew = autouser.g_geld_gew = 88;
  dynaut.g_sondersp_norm_gew = dynaut.g_sondersp_mult_gew = 999;
  dynaut.g_geld_eingew = dynaut.g_geld_gew = 999;
  for (int a = 0; a < WALZ_USL_MAX; ++a) {
    autouser.walz_gew[a] = 7;
    autouser.g_walz_gew[a] = 88;
    dynaut.g_walz_gew[a] = 999;
  }
  for (int a = 0; a < AUSSP_MAX; ++a)
    for (int b = 0; b < AUSSP_EINTR_MAX; ++b) {
      autouser.aussp_gew[a][b] = 7;
      autouser.g_aussp_gew[a][b] = 88;
      dynaut.g_aussp_gew[a][b] = 999;
    }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 15; ++b)
      for (int c = 0; c < 15; ++c) {
        autouser.risiko_gew[a][b][c] = 7;
        autouser.g_risiko_gew[a][b][c] = 88;
        dynaut.g_risiko_gew[a][b][c] = 999;
      }

  int printed = 0;
  std::vector<size_t> header_ends;  // where the words of the last column head line end
  for (const ManualLineOf& z : anl.lines) {
    if (z.text.find("Sitzung") != std::string::npos &&
        z.text.find("Spieler") != std::string::npos &&
        z.text.find("Automat") != std::string::npos) {
      header_ends.clear();
      for (const char* w : {"Sitzung", "Spieler", "Automat"})
        header_ends.push_back(z.text.find(w) + std::strlen(w));
      continue;
    }
    if (z.text.empty() || z.text[0] != '$') continue;
    ASSERT_EQ(header_ends.size(), 3u) << "no column heads above " << z.text;
    ASSERT_EQ(pc_mkdir("ANLEIT.SAV"), 0);
    anleit_fp_rt = pc_fopen("ANLEIT.SAV\\Z.TXT", "w+b");
    ASSERT_NE(anleit_fp_rt, nullptr);
    EXPECT_EQ(zeil_len_aus(1, 2, 0, 0, 0, 0, z.text.c_str(), anl.zeil_len), 0);
    pc_fclose(anleit_fp_rt);
    anleit_fp_rt = nullptr;
    bool ok = false;
    std::string printed_line = pcfix::read_host_file(dir + "/ANLEIT.SAV/Z.TXT", &ok);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(printed_line.empty());
    ASSERT_EQ(printed_line.back(), '\n');
    printed_line.pop_back();
    const std::string line = cp437::to_utf8(z.text.c_str());
    EXPECT_EQ(printed_line.substr(0, 24), z.text.substr(1, 24)) << line;
    EXPECT_LE(printed_line.size(), size_t(anl.zeil_len)) << line;
    // a figure ends right under the end of each column head
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t e : header_ends) {
      ASSERT_LE(e, printed_line.size()) << line << "\n" << printed_line;
      EXPECT_TRUE(digit(printed_line[e - 1]) && (e == printed_line.size() || !digit(printed_line[e])))
          << "figure not under its head at column " << e << ":\n" << printed_line;
    }
    const int kk = (z.text[26] - '0') * 10 + (z.text[27] - '0');
    if (kk == 0) {
      EXPECT_EQ(printed_line.size(), 24u + 38u) << line;  // three play times
    } else {
      // the three figures are the user's, the user's total and the machine's
      const bool geld = kk == 4 || kk == 5;
      const std::string a = geld ? "0.70" : "7", b = geld ? "8.80" : "88",
                        c = geld ? "99.90" : "999";
      EXPECT_EQ(printed_line.substr(header_ends[0] - a.size(), a.size()), a) << line << "\n" << printed_line;
      EXPECT_EQ(printed_line.substr(header_ends[1] - b.size(), b.size()), b) << line << "\n" << printed_line;
      EXPECT_EQ(printed_line.substr(header_ends[2] - c.size(), c.size()), c) << line << "\n" << printed_line;
    }
    ++printed;
  }
  EXPECT_GT(printed, 20);
}

}  // namespace
