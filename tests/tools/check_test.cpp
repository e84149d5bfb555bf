// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool check: each kind of fault put into a copy of the default machine shows up as
// a finding naming the file and the field; the command line's statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include <unistd.h>

#include "check_simulate.h"
#include "tools/tool_run.h"

namespace {

class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = pcfix::make_temp_dir();
    ASSERT_TRUE(toolrun::default_game(dir));
    pda = dir + "/MIRDA/MIRDA.PDA";
    ASSERT_TRUE(toolrun::read_project(pda, &original));
    toolrun::Result b = toolrun::run({"check", "--no-simulate", "--dir", dir});
    ASSERT_TRUE(b.status == 0 || b.status == 1) << b.out;
    for (const std::string& l : toolrun::lines(b.out)) baseline.insert(l);
  }
  void TearDown() override { pcfix::remove_tree(dir); }

  // Findings of a check that the unchanged directory does not have.
  std::vector<std::string> new_findings(int* status = nullptr) {
    // Must be the same command as the one that filled the baseline. With the simulation on, its
    // line would count as new, since the baseline has none.
    toolrun::Result r = toolrun::run({"check", "--no-simulate", "--dir", dir});
    if (status) *status = r.status;
    std::vector<std::string> v;
    // The closing verdict contains " finding" and changes with the number of findings, so it is
    // dropped here. A finding whose own text contained that word after a blank would be dropped as
    // well.
    for (const std::string& l : toolrun::lines(r.out))
      if (!baseline.count(l) && l.find(" finding") == std::string::npos) v.push_back(l);
    return v;
  }

  // Both parts must stand in the same line. A field named in one finding and the text of another
  // do not add up to a match.
  static bool has(const std::vector<std::string>& v, const std::string& a,
                  const std::string& b) {
    return std::any_of(v.begin(), v.end(), [&](const std::string& l) {
      return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
  }

  static std::string all(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\n";
    return s;
  }

  // The paths are host paths; pda is the machine's project inside dir. The project as built is
  // kept in original, from which tests take copies to damage and which they write back to repair
  // the file.
  std::string dir, pda;
  T_PRJAUT original{};
  std::set<std::string> baseline;
};

// Runs with the simulation, unlike the baseline, and is stricter than SetUp: here the default
// machine must give status 0.
TEST_F(CheckTest, DefaultMachineChecksClean) {
  toolrun::Result r = toolrun::run({"check", "--dir", dir});
  EXPECT_EQ(r.status, 0) << r.out;
  // One line of the short simulation, then the verdict.
  EXPECT_EQ(r.out.rfind("simulation: 20000 games, payout ratio ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" %)\nno findings\n"), std::string::npos) << r.out;
  // Two line ends mean the simulation line and the verdict and nothing else, so an extra hint or
  // warning fails the test even with status 0.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
}

// Picture files no image-list entry names are listed (case does not count, as on DOS),
// without a finding.
TEST_F(CheckTest, PicturesNoEntryUsesAreListed) {
  const std::string picture = pcfix::read_host_file(dir + "/MIRDA/BILDER/t101.SHB");
  ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/BILDER/alt.SHB", picture));
  ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/BILDER/T102.shb.png", picture));  // no picture
  ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/BILDER/t299.SHB", picture));
  int status = -1;
  std::vector<std::string> v = new_findings(&status);
  EXPECT_EQ(status, 0) << all(v);
  ASSERT_EQ(v.size(), 2u) << all(v);
  EXPECT_EQ(v[0], "MIRDA\\BILDER\\ALT.SHB: unused: no entry of the image list names this picture");
  EXPECT_TRUE(has(v, "MIRDA\\BILDER\\T299.SHB: unused", "")) << all(v);
}

// The simulation's interval against the bounds: the default machine pays about 68 %
// (74 % in the first 20,000 games), so a largest ratio of 60 % and a smallest of 90 % are
// both findings after the first round. At 70 % the first round's interval crosses the
// bound: the check plays on until it lies below, or, without time for more, says it is
// undecided with the games it would take, and never "no findings".
TEST_F(CheckTest, PayoutRatioOutsideTheBoundsIsAFinding) {
  struct Case {
    std::vector<std::string> bounds;
    int status;
    const char* says;
    bool first_round;  // decided by the first 20,000 games
  } cases[] = {
      {{"--payout-max", "60"}, 1, "lies above the largest ratio allowed, 60 %", true},
      {{"--payout-min", "90"}, 1, "lies below the smallest ratio allowed, 90 %", true},
      {{"--payout-max", "70", "--budget", "600"}, 0, " %)\nno findings\n", false},
      {{"--payout-max", "70", "--budget", "0"}, 3,
       "simulation: undecided: the 95 % confidence interval ", true},
      {{"--payout-min", "60", "--payout-max", "85"}, 0, "no findings", true},
  };
  for (const Case& f : cases) {
    std::vector<std::string> args = {"check", "--dir", dir};
    args.insert(args.end(), f.bounds.begin(), f.bounds.end());
    toolrun::Result r = toolrun::run(args);
    EXPECT_EQ(r.status, f.status) << r.out;
    EXPECT_NE(r.out.find(f.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("simulation: 20000 games, ") != std::string::npos, f.first_round) << r.out;
    if (f.status == 3) {
      EXPECT_NE(r.out.find("still crosses 70 % after 20000 games; about "), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("no findings\n"), std::string::npos) << r.out;
    }
  }
}

// The games an undecided interval would need: the half width shrinks with the square root
// of the games.
TEST(CheckSimGames, NeededGrowsWithTheSquare) {
  const struct {
    uint64_t games;
    double centre, half, limit;
    uint64_t needed;
  } cases[] = {
      {20000, 1.116, 0.128, 1.0, 24352},   // 111.6 %, interval 98.8 .. 124.4 %: about 24,400
      {20000, 0.74, 0.08, 0.70, 80000},    // half the half width: four times the games
      {20000, 0.74, 0.02, 0.70, 0},        // decided already
      {20000, 0.70, 0.05, 0.70, UINT64_MAX},  // on the bound: no number decides
  };
  for (const auto& f : cases)
    EXPECT_EQ(check_sim_games_needed(f.games, f.centre, f.half, f.limit), f.needed) << f.centre;
}

// One row of the fault table: a change to a good project, and the two pieces of text that its
// finding must contain. The name only labels a failure through SCOPED_TRACE.
struct Fault {
  const char* name;
  std::function<void(T_PRJAUT&)> apply;
  const char* field;  // expected in the finding, after "MIRDA\MIRDA.PDA: "
  const char* text;
};

TEST_F(CheckTest, EachFaultOfTheProjectIsFoundAtItsField) {
  const Fault faults[] = {
      {"shared picture without storage mode 2", [](T_PRJAUT& p) { p.bilali[196].bsp = 1; },
       "bilali[196].bsp", "needs storage mode 2"},
      {"shared picture pointing at a later entry",
       [](T_PRJAUT& p) {
         p.bilali[5].verw = 250;
         p.bilali[5].bsp = 2;
         p.bilali[250] = p.bilali[7];
         p.bilali[250].num = 250;
         p.bilali[250].bsp = 2;
       },
       "bilali[5].verw", "no picture in memory"},
      {"image number above the list", [](T_PRJAUT& p) { p.bilali[5].num = 300; },
       "bilali[5].num", "BILD_MAX"},
      {"unknown storage mode", [](T_PRJAUT& p) { p.bilali[40].bsp = 7; }, "bilali[40].bsp",
       "none of"},
      {"payout weights", [](T_PRJAUT& p) { p.aussp_gew_wert[1][0].gew_war += 1; },
       "aussp_gew_wert[1]", "not 1000"},
      {"payout win index", [](T_PRJAUT& p) { p.aussp_gew_wert[1][2].gew_ind = 100; },
       "aussp_gew_wert[1][2].gew_ind", "outside the win table"},
      {"risk timer 6 of 0 cycles", [](T_PRJAUT& p) { p.risiko_zyk_werte[0][6][0] = 0; },
       "risiko_zyk_werte[0][6]", "at least 1"},
      {"risk start without a step above",
       [](T_PRJAUT& p) {
         p.gwerm[60][0].bearb_art = 0x4001;
         p.gwerm[60][0].bearb_para = int16_t(p.risiko_zuli_eintr[1] - 1);
       },
       "gwerm[60][0].bearb_para", "no step above"},
      {"risk ladder that does not exist", [](T_PRJAUT& p) { p.gwerm[61][2].bearb_art = 0x4007; },
       "gwerm[61][2].bearb_art", "does not exist"},
      {"split on the bottom step", [](T_PRJAUT& p) { p.risiko_zuli[0][0].teil_bearb = 1; },
       "risiko_zuli[0][0].teil_bearb", "below the ladder"},
      {"reel phases without end entry",
       [](T_PRJAUT& p) {
         for (int ph = 0; ph < WALZ_PHASE_MAX; ++ph) {
           p.walz_zyk_prj[1][ph][2] = 0x0002;
           p.walz_zyk_prj[1][ph][0] = p.walz_zyk_prj[1][ph][1] = 1;
         }
       },
       "walz_zyk_prj[1]", "no end entry"},
      {"key group window never closed",
       [](T_PRJAUT& p) {
         for (int r = 0; r < WALZ_MAX; ++r)
           for (int ph = 0; ph < WALZ_PHASE_MAX; ++ph)
             p.walz_zyk_prj[r][ph][2] = uint16_t(p.walz_zyk_prj[r][ph][2] & ~0x40);
       },
       "walz_zyk_prj", "key group 1 (flag 0x10) but no phase closes it"},
      {"kind-1 reel of one symbol",
       [](T_PRJAUT& p) { p.walz_bereich[0][1] = p.walz_bereich[0][0]; }, "walz_bereich[0]",
       "at least two symbols"},
      {"reel win index", [](T_PRJAUT& p) { p.walz_usl[3] = 120; }, "walz_usl[3]",
       "outside the win table"},
      {"win line no reel can show",
       [](T_PRJAUT& p) {
         for (int k = 0; k < WALZ_POS_MAX; ++k) p.walz_bkenn[0][k] &= ~(1u << 31);
         p.walz_usl[0] = 5;
       },
       "walz_usl[0]", "the win never comes"},
      {"reel key event outside the list", [](T_PRJAUT& p) { p.walz_ereig_num[1][0] = 40; },
       "walz_ereig_num[1][0]", "not in the event list"},
      {"event 0 disabled", [](T_PRJAUT& p) { p.ergli[0].sperr = 0; }, "ergli[0]",
       "cannot be ended"},
      {"phase waits without end",
       [](T_PRJAUT& p) {
         for (int k = 0; k < PHW_MAX; ++k) p.phw_zyk[k].gew_phase = 1;
       },
       "phw_zyk", "ends the list"},
      {"lamp that is no image", [](T_PRJAUT& p) { p.lamp_durch[0][3] = 299; },
       "lamp_durch[0][3]", "lamp 299"},
      {"counter digit of no image", [](T_PRJAUT& p) { p.zahl_erst_bnr[1][0] = 295; },
       "zahl_erst_bnr[1][0]", "digit image"},
      {"counter step 0", [](T_PRJAUT& p) { p.zahl_zyk_werte[1][2][0] = 0; },
       "zahl_zyk_werte[1][2][0]", "never reach"},
      {"win display of a missing sequence",
       [](T_PRJAUT& p) {
         p.gwerm[70][0].bearb_art = 0x2000 | 9;
         p.gwerm[70][0].bearb_para = 40;
       },
       "gwerm[70][0].bearb_art", "no sequence 40"},
      {"sequencer variable above 9",
       [](T_PRJAUT& p) {
         for (int i = 0; i < PS_DATEN_MAX; ++i)
           if (p.ps_daten[i] == (0x0200 | 4)) {
             // block 4: S A entry(3, wait) E K; the wait becomes variable 12
             for (int k = i; k < i + 8; ++k)
               if (p.ps_daten[k] == 0x0400) {
                 p.ps_daten[k + 2] = 0x0800 | 12;
                 break;
               }
             break;
           }
       },
       "ps_daten[", "(block 4): the wait refers to variable 12"},
      {"sequencer block that is not stored",
       [](T_PRJAUT& p) {
         for (int i = 0; i < PS_DATEN_MAX; ++i)
           if (p.ps_daten[i] == (0x0200 | 10)) p.ps_daten[i] = 0x0200 | 30;
       },
       "ps_daten", "block 10 (speech-bubble show)"},
      {"several planes taken off without a background save",
       [](T_PRJAUT& p) {
         for (int i = 0; i + 2 < BAS_DATEN_MAX; ++i)
           if (p.bas_daten[i] == 0x0400 && p.bas_daten[i + 1] >= 7) {
             p.bas_daten[i + 2] = 189;  // the base picture, taken off
             p.bas_daten[i + 5] = 1;
             break;
           }
         p.bilali[189].bsp = 2;
       },
       "bilali[189].bsp", "needs a background save"},
      {"payout 0 prize whose images behind it do not exist",
       [](T_PRJAUT& p) { p.aussp_gew_wert[0][0].bildnum = 2; }, "ps_daten[",
       "gives image -1, which is not in the image list"},
      {"climbing payout that cannot stop below its prize",
       [](T_PRJAUT& p) { p.aussp_gew_wert[1][1].bildnum = 189; }, "aussp_gew_wert[1][1].bildnum",
       "never takes off image 188, so the light does not stop at prize image 189"},
      {"coin event without a key", [](T_PRJAUT& p) { p.ergli[15].art = 0; }, "ergli[15]",
       "nothing triggers a 10 Pf coin"},
      {"colour file outside the game directory",
       [](T_PRJAUT& p) { std::strcpy(p.farb_pfadnam, "..\\MIRDA.SHF"); }, "farb_pfadnam",
       "no path inside the game directory"},
      {"dynamic data path that is not 8.3",
       [](T_PRJAUT& p) { std::strcpy(p.sdat_pfadnam, "MIRDA\\MIRDA.SHDX"); }, "sdat_pfadnam",
       "\"MIRDA\\MIRDA.SHDX\" is not a valid DOS path"},
      {"picture extension that is not 8.3",
       // (five characters fill the field: no terminator, as a file may hold it)
       [](T_PRJAUT& p) { std::memcpy(p.bild_ext, ".SHBX", sizeof p.bild_ext); }, "bild_ext",
       "\".SHBX\" is not a valid DOS path"},
      {"display list without its closing marker",
       [](T_PRJAUT& p) { p.bas_block_anz = uint16_t(p.bas_block_anz + 40); }, "bas_daten",
       "closing block marker"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    T_PRJAUT p = original;
    f.apply(p);
    ASSERT_TRUE(toolrun::write_project(pda, &p));
    int status = -1;
    std::vector<std::string> v = new_findings(&status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(v, std::string("MIRDA\\MIRDA.PDA: ") + f.field, f.text))
        << "new findings:\n" << all(v);
  }
  // The unchanged project again: nothing new.
  T_PRJAUT p = original;
  ASSERT_TRUE(toolrun::write_project(pda, &p));
  EXPECT_EQ(all(new_findings()), "");
}

TEST_F(CheckTest, DamagedFilesAreExplained) {
  // A project whose checksum no longer fits: the game refuses it, the check says why and
  // still looks at the rest.
  T_PRJAUT p = original;
  p.spiel_kosten = 4;
  std::string bytes(reinterpret_cast<const char*>(&p), sizeof p);
  ASSERT_TRUE(pcfix::write_host_file(pda, bytes));
  std::vector<std::string> v = new_findings();
  EXPECT_TRUE(has(v, "MIRDA\\MIRDA.PDA: pruefsum", "refuses the file")) << all(v);

  // A project one byte short.
  ASSERT_TRUE(pcfix::write_host_file(pda, bytes.substr(1)));
  v = new_findings();
  EXPECT_TRUE(has(v, "MIRDA\\MIRDA.PDA: file", "30506 bytes")) << all(v);
  ASSERT_TRUE(toolrun::write_project(pda, &original));

  // The colour file with a count that does not fit its length.
  const std::string shf = dir + "/MIRDA/MIRDA.SHF";
  std::string colours = pcfix::read_host_file(shf);
  ASSERT_GE(colours.size(), 2u);
  colours[0] = char(colours[0] + 1);
  ASSERT_TRUE(pcfix::write_host_file(shf, colours));
  v = new_findings();
  EXPECT_TRUE(has(v, "MIRDA\\MIRDA.SHF: file", "48 bytes per group")) << all(v);

  // The system font cut short, and a configuration file of the wrong length.
  const std::string font = dir + "/RAVEDE/FONT.SHB";
  const std::string f = pcfix::read_host_file(font);
  ASSERT_GT(f.size(), 42u + 32 * 16);
  ASSERT_TRUE(pcfix::write_host_file(font, f.substr(0, 41)));
  ASSERT_TRUE(pcfix::write_host_file(dir + "/RAVEDE/RAVEDE.PRC", std::string(379, '\0')));
  v = new_findings();
  EXPECT_TRUE(has(v, "RAVEDE\\FONT.SHB: file", "does not start without it")) << all(v);
  EXPECT_TRUE(has(v, "RAVEDE\\RAVEDE.PRC: file", "379 bytes")) << all(v);

  // A manual with a reference past its end, a print range outside it and statistics
  // fields of no kind and of indices outside the arrays.
  const std::string anl_txt = dir + "/anl.txt";
  ASSERT_TRUE(pcfix::write_host_file(anl_txt,
                                     "@druck 1 0 2\n@druck 2 0 0\n@druck 3 1 7\n@druck 4 0 1\n"
                                     "@[>500] Inhalt\n$Spiele        $09 00 00 00 \n"
                                     "$Risiko        $08 03 00 00 \n"));
  toolrun::Result c = toolrun::run({"convert", anl_txt, dir + "/MIRDA/MIRDA.ANL"});
  ASSERT_EQ(c.status, 0) << c.out;
  v = new_findings();
  EXPECT_TRUE(has(v, "MIRDA\\MIRDA.ANL: line 0 .verweis", "refers to line 500")) << all(v);
  EXPECT_TRUE(has(v, "MIRDA\\MIRDA.ANL: dru_mark_anf[3]..dru_mark_end[3]", "1-7")) << all(v);
  EXPECT_TRUE(has(v, "MIRDA\\MIRDA.ANL: line 1 (statistics field)", "kind '09'")) << all(v);
  EXPECT_TRUE(has(v, "MIRDA\\MIRDA.ANL: line 2 (statistics field)", "risk [3][0][0]")) << all(v);

  // The manual dialog's picture replaced by the smaller one of the program information.
  const std::string t16 = pcfix::read_host_file(dir + "/RAVEDE/t16.SHB");
  ASSERT_TRUE(pcfix::write_host_file(dir + "/RAVEDE/t16.SHB",
                                     pcfix::read_host_file(dir + "/RAVEDE/t18.SHB")));
  v = new_findings();
  EXPECT_TRUE(has(v, "RAVEDE\\RAVEDE.PDA: bilali[16]", "online manual dialog's picture is"))
      << all(v);
  ASSERT_TRUE(pcfix::write_host_file(dir + "/RAVEDE/t16.SHB", t16));

  // Game files of the players: one damaged, one of the wrong length.
  std::string game_(3193, '\0');
  game_[40] = 7;  // the stored checksum stays 0
  ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/SPIELDAT/ANNA.USD", game_));
  ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/SPIELDAT/BERND.USD", game_.substr(1)));
  v = new_findings();
  EXPECT_TRUE(has(v, "MIRDA\\SPIELDAT\\ANNA.USD: pruefsumme", "makes a new one")) << all(v);
  EXPECT_TRUE(has(v, "MIRDA\\SPIELDAT\\BERND.USD: file", "3192 bytes")) << all(v);

  // A hall picture cut short.
  const std::string picture = dir + "/RAVEDE/t10.SHB";
  std::string b = pcfix::read_host_file(picture);
  ASSERT_GT(b.size(), 100u);
  ASSERT_TRUE(pcfix::write_host_file(picture, b.substr(0, 100)));
  v = new_findings();
  EXPECT_TRUE(has(v, "RAVEDE\\t10.SHB: image 10 (bilali[10])", "the file has 100 bytes"))
      << all(v);
}

// The hall's background-save slots 0-9 name the files of saves put on disk: a name used
// twice (case does not count) and a missing name are findings.
// A file far larger than its format allows (sparse, 40 GB) is named as one that cannot be
// read, with its size where that helps; nothing of it is read.
TEST_F(CheckTest, HugeFilesAreNamedAsUnreadable) {
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"MIRDA/MIRDA.ANL", "42949672960 bytes: the manual file cannot be read"},
      {"MIRDA/BILDER/t101.SHB", "the file cannot be opened"},
      {"MIRDA/MIRDA.PDA", "42949672960 bytes, a project file has"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string host = dir + "/" + c.file;
    const std::string keep = pcfix::read_host_file(host);
    ASSERT_EQ(::truncate(host.c_str(), off_t(40) << 30), 0);
    std::string dos = c.file;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    const std::vector<std::string> v = new_findings();
    EXPECT_TRUE(has(v, dos + ": ", c.says)) << all(v);
    ASSERT_TRUE(pcfix::write_host_file(host, keep));
  }
}

TEST_F(CheckTest, SaveSlotsOfTheHallNeedNamesOfTheirOwn) {
  const std::string hall = dir + "/RAVEDE/RAVEDE.PDA";
  T_PRJAUT h{};
  ASSERT_TRUE(toolrun::read_project(hall, &h));
  auto entry = [&](int num) -> T_BILALI& {
    for (T_BILALI& e : h.bilali)
      if (e.num == num) return e;
    ADD_FAILURE() << "no entry for image " << num;
    return h.bilali[0];
  };
  const std::string two(entry(2).name);
  ASSERT_FALSE(two.empty());
  std::string small = two;
  for (char& c : small) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::snprintf(entry(7).name, BILD_NAM_LEN, "%s", small.c_str());
  std::memset(entry(4).name, 0, BILD_NAM_LEN);
  ASSERT_TRUE(toolrun::write_project(hall, &h));
  std::vector<std::string> v = new_findings();
  EXPECT_TRUE(has(v, "RAVEDE\\RAVEDE.PDA: bilali[", "slot 7 has the name " + small + " of slot 2"))
      << all(v);
  EXPECT_TRUE(has(v, "RAVEDE\\RAVEDE.PDA: bilali[", "slot 4 has no name")) << all(v);
}

TEST_F(CheckTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"check", "--help"}, 0, "usage: mirda-tool check"},
      {{"check", "--dir"}, 2, "--dir needs a directory"},
      {{"check", "--frobnicate"}, 2, "unknown option --frobnicate"},
      {{"check", "--payout-max", "viel"}, 2, "--payout-max needs a payout ratio in per cent"},
      {{"check", "--payout-min", "90", "--payout-max", "80", "--dir", dir}, 2,
       "--payout-min lies above --payout-max"},
      {{"check", "--games", "5"}, 2, "--games needs a number of games"},
      {{"check", "--budget", "-1"}, 2, "--budget needs seconds of wall time"},
      {{"check", "--budget", "soon"}, 2, "--budget needs seconds of wall time"},
      {{"check", "--dir", dir + "/nowhere"}, 2, "no game directory"},
      {{"check", "--dir", dir, "A.PDA", "B.PDA"}, 2, "more than one project file"},
      {{"check", "--dir", dir, "MIRDA/NONE.PDA"}, 1, "MIRDA\\NONE.PDA: file: the project file is missing"},
      {{"check", "--dir", dir + "/RAVEDE", pda}, 2, "lies outside the game directory"},
  };
  for (const Case& c : cases) {
    toolrun::Result r = toolrun::run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // The project named by its host path is the same project.
  toolrun::Result dos = toolrun::run({"check", "--no-simulate", "--dir", dir, "MIRDA\\MIRDA.PDA"});
  toolrun::Result host = toolrun::run({"check", "--no-simulate", "--dir", dir, pda});
  EXPECT_EQ(host.status, dos.status);
  EXPECT_EQ(host.out, dos.out);
  EXPECT_EQ(dos.out.find("the project file is missing"), std::string::npos) << dos.out;
}

}  // namespace
