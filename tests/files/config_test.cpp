// SPDX-License-Identifier: GPL-3.0-or-later
// Program configuration and colour table files.
#include "files/m_ls.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "spine/spine_fixture.h"

namespace {

// Checks that the program configuration record and a machine's colour table survive a trip through
// a file, and that bad files are turned away with the right message. The code under test works on
// global records and paths, so the fixtures first point those at names inside the test directory.
// A test then writes raw bytes, calls a load or save function and compares the globals, the
// console or the error log. The colour tests build on the configuration fixture and add a project
// copy and a palette slot for machine 1.
class Config : public sptest::GameDirFixture {
 protected:
  void SetUp() override {
    GameDirFixture::SetUp();
    log_only();
    verz("RAVEDE");
    std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
    std::strcpy(prgc_dat, "RAVEDE\\RAVEDE.PRC");
  }
};

TEST_F(Config, SavedConfigurationReadsBackByteForByte) {
  prg_conf.ems_verw = 1;
  prg_conf.dru_seit = 72;
  std::strcpy(prg_conf.dru_nam, "LISTE");
  ASSERT_EQ(s_pconf_speich(), 0);
  std::string file = read_text("RAVEDE\\RAVEDE.PRC");
  ASSERT_EQ(file.size(), 380u);
  EXPECT_EQ(file, bytes(prg_conf));

  T_PRG_CONF saved = prg_conf;
  // Overwrites the whole record first; without this the comparison below would pass even if the
  // load copied nothing.
  std::memset(&prg_conf, 0x55, sizeof prg_conf);
  EXPECT_EQ(s_pconf_lad(), 0);
  EXPECT_EQ(bytes(prg_conf), bytes(saved));
  EXPECT_EQ(console(), "");
  EXPECT_FALSE(da("RAVEDE\\FEHLER.TXT"));
}

TEST_F(Config, UnusableFilesPrintTheirMessageWaitForAKeyAndKeepTheBuiltInValues) {
  struct Case {
    long laenge;  // -1: no file
    const char* text;
  };
  const Case cases[] = {
      {-1, "Die Programmkonfigurationsdatei RAVEDE\\RAVEDE.PRC\nist nicht vorhanden !\n"
           "Weiter mit internen Werten !\n"},
      {379, "Die länge der Programmkonfigurationsdatendatei RAVEDE\\RAVEDE.PRC\n(379) ist ungleich "
            "der internen Strukturlänge (380)\nWeiter mit den internen Werten!\n"},
      {381, "Die länge der Programmkonfigurationsdatendatei RAVEDE\\RAVEDE.PRC\n(381) ist ungleich "
            "der internen Strukturlänge (380)\nWeiter mit den internen Werten!\n"},
      {0, "Die länge der Programmkonfigurationsdatendatei RAVEDE\\RAVEDE.PRC\n(0) ist ungleich "
          "der internen Strukturlänge (380)\nWeiter mit den internen Werten!\n"},
  };
  const std::string built_in = bytes(prg_conf);
  for (const Case& f : cases) {
    SCOPED_TRACE(f.laenge);
    // Each case starts on a reset host, so the console and key checks see what this case alone
    // produced; the root is set again before a file is touched.
    pc_host_reset();
    pc_host_set_root(root_.string());
    std::filesystem::remove(host("RAVEDE\\RAVEDE.PRC"));
    // -1 leaves the file removed, while 0 writes an empty file, which must give the wrong-length
    // message and not the missing-file one.
    if (f.laenge >= 0) write_text("RAVEDE\\RAVEDE.PRC", std::string(size_t(f.laenge), '\x7f'));
    key();
    EXPECT_EQ(s_pconf_lad(), 1);
    EXPECT_EQ(console(), f.text);
    EXPECT_EQ(pc_host_keys_waiting(), 0);
    EXPECT_EQ(bytes(prg_conf), built_in);
  }
  // The end of the run replaces the bad file.
  ASSERT_EQ(s_pconf_speich(), 0);
  EXPECT_EQ(read_text("RAVEDE\\RAVEDE.PRC"), built_in);
}

TEST_F(Config, NonsenseValuesOfTheRightLengthAreTakenAsTheyAre) {
  // 380 bytes of 0xFF match the expected length, so they load with result 0 and no range check
  // alters them.
  std::string garbage(380, '\xff');
  write_text("RAVEDE\\RAVEDE.PRC", garbage);
  EXPECT_EQ(s_pconf_lad(), 0);
  EXPECT_EQ(bytes(prg_conf), garbage);
  EXPECT_EQ(prg_conf.ems_verw, 0xFFFF);
}

TEST_F(Config, SaveFailuresAreLoggedAndKeepTheOldFile) {
  // No directory: nothing can be created.
  std::strcpy(prgc_dat, "FEHLT\\RAVEDE.PRC");
  EXPECT_EQ(s_pconf_speich(), 1);
  // A directory in the file's place: the new file cannot be put there.
  verz("RAVEDE\\BELEGT.PRC");
  std::strcpy(prgc_dat, "RAVEDE\\BELEGT.PRC");
  EXPECT_EQ(s_pconf_speich(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(host("RAVEDE\\BELEGT.PRC")));
  auto z = log_lines();
  ASSERT_EQ(z.size(), 2u);
  EXPECT_NE(z[0].find("Fehler in Routine s_pconf_speich|3|Eine neue Datei zum speichern|FEHLT\\RAVEDE.PRC|"
                      "kann nicht erzeugt werden !|1|Abbruch"),
            std::string::npos)
      << z[0];
  EXPECT_NE(z[1].find("Fehler in Routine s_pconf_speich|"), std::string::npos) << z[1];
  // Nothing but the old file is left in the directory.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(host("RAVEDE"))) {
    (void)e;
    ++files;
  }
  // A temporary file left by the second save would make this 3. No RAVEDE.PRC counts, because
  // prgc_dat named other paths during both saves.
  EXPECT_EQ(files, 2);  // the log and the directory
}

// ---------------------------------------------------------------------------------------
// Colour tables.

class ColourTable : public Config {
 protected:
  void SetUp() override {
    Config::SetUp();
    verz("MIRDA");
    // Works on a heap copy of the built-in project, so changing the colour file path leaves prjaut
    // alone for later tests.
    prj_ = new T_PRJAUT(prjaut);
    std::strcpy(prj_->farb_pfadnam, "MIRDA\\MIRDA.SHF");
    autsa.autoprj[1] = prj_;
    autsa.autodac[1] = &dacaut[1];
    ASSERT_EQ(setgraphik(1), 0);
  }
  void TearDown() override {
    // The groups lie in one block that starts at buf[0], so a single free releases them all. It
    // has to come before the reset below, which wipes the pointer and the count that guards it.
    if (dacaut[1].akt > 0) pc_farfree(dacaut[1].buf[0]);
    dacaut[1] = T_DACAUT{DAC_GRUP_MAX, 0, 0, {}};
    autsa.autoprj[1] = nullptr;
    autsa.autodac[1] = nullptr;
    delete prj_;
    Config::TearDown();
  }
  // A colour file of n groups; colour c of group g is (g, c, 63 - c).
  static std::string colour_file(unsigned n, unsigned group_data) {
    // The count in the header and the groups written are separate arguments so that they can
    // disagree: colour_file(4, 3) announces 4 groups, needing 2 + 4 * 48 = 194 bytes, but holds
    // 146.
    std::string s;
    s += char(n & 0xFF);
    s += char(n >> 8);
    for (unsigned g = 0; g < group_data; ++g)
      for (unsigned c = 0; c < 16; ++c) {
        s += char(g % 64);
        s += char(c);
        s += char(63 - c);
      }
    return s;
  }
  T_PRJAUT* prj_ = nullptr;
};

TEST_F(ColourTable, FiftyGroupsLoadAndGroupZeroReachesTheScreen) {
  write_text("MIRDA\\MIRDA.SHF", colour_file(50, 50));
  ASSERT_EQ(s_farb_lad(1), 0);
  EXPECT_EQ(dacaut[1].akt, 50);
  EXPECT_EQ(dacaut[1].grup, 0);
  for (unsigned g = 0; g < 50; ++g) {
    ASSERT_NE(dacaut[1].buf[g], nullptr);
    EXPECT_EQ(dacaut[1].buf[g], dacaut[1].buf[0] + g);
    EXPECT_EQ(dacaut[1].buf[g]->reg[5].b.Rot, g);
  }
  uint8_t dac[48];
  GetDac(0, 16, dac);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(dac[c * 3 + 0], 0);
    EXPECT_EQ(dac[c * 3 + 1], c);
    EXPECT_EQ(dac[c * 3 + 2], 63 - c);
  }
}

TEST_F(ColourTable, SaveTakesTheScreenColoursIntoTheCurrentGroupAndReadsBack) {
  write_text("MIRDA\\MIRDA.SHF", colour_file(3, 3));
  ASSERT_EQ(s_farb_lad(1), 0);
  // Selects the group the save refreshes; groups 0 and 1 must come out unchanged.
  dacaut[1].grup = 2;
  uint8_t fresh[48];
  for (int i = 0; i < 48; ++i) fresh[i] = uint8_t(i % 64);
  // Changes the screen alone; group 2 of the table keeps the file's values until the save reads
  // the screen back.
  SetDac(0, 16, fresh);
  ASSERT_EQ(s_farb_speich(1), 0);
  std::string file = read_text("MIRDA\\MIRDA.SHF");
  ASSERT_EQ(file.size(), 2u + 3 * 48);
  std::string expected = colour_file(3, 3);
  // Group 2 starts at byte 2 + 2 * 48 = 98 and runs to the end of the file.
  std::memcpy(&expected[2 + 2 * 48], fresh, 48);
  EXPECT_EQ(file, expected);
  // Loaded again: the same table.
  ASSERT_EQ(s_farb_lad(1), 0);
  EXPECT_EQ(std::memcmp(dacaut[1].buf[2], fresh, 48), 0);
}

TEST_F(ColourTable, BadColourFilesFailAndAreLogged) {
  struct Case {
    std::string content;
    bool present;
  };
  const Case cases[] = {
      {"", false},                // missing
      {"\x01", true},             // count cut off
      {colour_file(0, 0), true},    // no group
      {colour_file(51, 51), true},  // more than the table holds
      {colour_file(0xFFFF, 1), true},
      {colour_file(4, 3), true},    // data cut off
  };
  int n = 0;
  for (const Case& f : cases) {
    SCOPED_TRACE(n);
    std::filesystem::remove(host("MIRDA\\MIRDA.SHF"));
    if (f.present) write_text("MIRDA\\MIRDA.SHF", f.content);
    EXPECT_EQ(s_farb_lad(1), 1);
    // A count read from a bad file must not stay behind, since akt tells the teardown whether
    // there is a block to free.
    EXPECT_EQ(dacaut[1].akt, 0);
    ++n;
  }
  auto z = log_lines();
  ASSERT_EQ(z.size(), 6u);
  EXPECT_NE(z[0].find("Fehler in Routine s_farb_lad|3|Die Datei|MIRDA\\MIRDA.SHF|kann nicht geöffnet werden !|1|Abbruch"),
            std::string::npos);
  for (int i = 1; i < 6; ++i)
    EXPECT_NE(z[i].find("Fehler in Routine s_farb_lad|3|Die Datei|MIRDA\\MIRDA.SHF|kann nicht geladen werden !|1|Abbruch"),
              std::string::npos)
        << z[i];
}

TEST_F(ColourTable, SavingAnEmptyTableReportsAndLeavesTheFile) {
  write_text("MIRDA\\MIRDA.SHF", "alt");
  dacaut[1].akt = 0;
  EXPECT_EQ(s_farb_speich(1), 1);
  EXPECT_EQ(read_text("MIRDA\\MIRDA.SHF"), "alt");
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  // The first 20 characters of the log line are skipped; what remains for an empty table is a
  // single blank.
  EXPECT_EQ(z[0].substr(20), " ");
}

}  // namespace
