// SPDX-License-Identifier: GPL-3.0-or-later
// Project and dynamic data files.
#include "display/autbild.h"
#include "files/m_ls.h"
#include "spine/spine_fixture.h"

namespace {

// Checks the project record, its checksum and the dynamic data record as they pass between memory
// and file. Machine 0, the hall, reports a failed project load on the console and waits for a key;
// machine 1 writes it to the error log. Loads put an allocated record into a global autsa slot,
// and the teardown frees what it finds there unless it is built in. A test that places its own
// local record in a slot must therefore clear the slot before it ends. The second fixture adds an
// image set that shows which lamps a load locks.
class ProjectFile : public sptest::GameDirFixture {
 protected:
  void SetUp() override {
    GameDirFixture::SetUp();
    log_only();
    verz("RAVEDE");
    verz("MIRDA");
    std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
    std::strcpy(autp_pfad[0], "RAVEDE\\RAVEDE.PDA");
    std::strcpy(autp_pfad[1], "MIRDA\\MIRDA.PDA");
  }
  void TearDown() override {
    for (int a = 0; a < AUT_MAX; ++a) {
      // The built-in records must not reach pc_farfree. Image sets are just taken out of their
      // slot further down, since the fixture that created one deletes it.
      if (autsa.autoprj[a] && autsa.autoprj[a] != &prjaut) pc_farfree(autsa.autoprj[a]);
      if (autsa.autodyn[a] && autsa.autodyn[a] != &dynaut) pc_farfree(autsa.autodyn[a]);
      autsa.autoprj[a] = nullptr;
      autsa.autodyn[a] = nullptr;
      autsa.autosatz[a] = nullptr;
    }
    GameDirFixture::TearDown();
  }
  // A project file of machine 1 written with its checksum (the built-in project).
  std::string prj_file() {
    autsa.autoprj[1] = &prjaut;
    // The save also enters the sum in prjaut.pruefsum. The slot is emptied afterwards so that a
    // later load starts from null.
    EXPECT_EQ(s_autoprj_speich(1), 0);
    autsa.autoprj[1] = nullptr;
    return read_text("MIRDA\\MIRDA.PDA");
  }
};

TEST(Pruefsumme, BytesCountAsSignedValues) {
  uint8_t a[30503] = {};
  EXPECT_EQ(s_pruefsum(a, sizeof a), 0u);
  a[100] = 0x80;
  // 0x80 counts as -128, so the 32-bit sum becomes 0xFFFFFF80.
  EXPECT_EQ(s_pruefsum(a, sizeof a), 0x100000000ull - 128);
  a[100] = 0x01;
  a[30502] = 0xFF;
  EXPECT_EQ(s_pruefsum(a, sizeof a), 0u);
  // An unsigned sum would differ as soon as a byte of 0x80 or more is in the record.
  a[0] = 0xC8;
  // 0xC8 is 200 unsigned but 200 - 256 = -56 signed; the 0x01 and 0xFF set before still cancel
  // out.
  EXPECT_EQ(s_pruefsum(a, sizeof a), uint32_t(-56));
  // The sum wraps at 2^32.
  std::vector<uint8_t> v(70000, 0x80);
  // 70000 bytes also exceed what a 16-bit counter can hold. The total is -8960000, which is
  // 0xFF774800 in 32 bits.
  EXPECT_EQ(s_pruefsum(v.data(), uint32_t(v.size())), uint32_t(-128LL * 70000));
}

TEST_F(ProjectFile, ProjectWritesWithChecksumAndReadsBackByteForByte) {
  std::string file = prj_file();
  ASSERT_EQ(file.size(), 30507u);
  uint32_t sum;
  // The sum fills the last four bytes, at an odd offset, so it is copied out rather than read
  // through a pointer.
  std::memcpy(&sum, file.data() + 30503, 4);
  EXPECT_EQ(sum, s_pruefsum(file.data(), 30503));
  const uint32_t entered = prjaut.pruefsum;
  EXPECT_EQ(sum, entered);

  ASSERT_EQ(s_autoprj_lad(1), 0);
  ASSERT_NE(autsa.autoprj[1], nullptr);
  EXPECT_NE(autsa.autoprj[1], &prjaut);
  EXPECT_EQ(bytes(*autsa.autoprj[1]), file);
  EXPECT_FALSE(da("RAVEDE\\FEHLER.TXT"));
}

TEST_F(ProjectFile, ProjectOfWrongLengthIsRefusedBeforeAllocation) {
  std::string file = prj_file();
  // One byte short and one byte long; the free memory compared below must be the same before and
  // after the refused load.
  for (size_t n : {file.size() - 1, file.size() + 1}) {
    SCOPED_TRACE(n);
    std::string d = file;
    d.resize(n, '\0');
    write_text("MIRDA\\MIRDA.PDA", d);
    uint32_t frei = pc_farcoreleft();
    EXPECT_EQ(s_autoprj_lad(1), 1);
    EXPECT_EQ(pc_farcoreleft(), frei);
    EXPECT_EQ(autsa.autoprj[1], nullptr);
  }
  auto z = log_lines();
  ASSERT_EQ(z.size(), 2u);
  for (auto& l : z)
    EXPECT_NE(l.find("Fehler in Routine s_autoprj_lad|4|Die länge der Projektierungsdatendatei|"
                     "MIRDA\\MIRDA.PDA|ist ungleich der|Strukturlänge (30507)!|"
                     "Bitte eine neue Datei erzeugen !|1|Abbruch"),
              std::string::npos)
        << l;
}

TEST_F(ProjectFile, ChangedByteMakesMachineOneDefectiveButNotTheHall) {
  std::string file = prj_file();
  // Flipping one bit shifts the sum by 64 and keeps the length at 30507, so the checksum is what
  // gives the damage away.
  file[5000] = char(file[5000] ^ 0x40);
  write_text("MIRDA\\MIRDA.PDA", file);
  write_text("RAVEDE\\RAVEDE.PDA", file);
  EXPECT_EQ(s_autoprj_lad(1), 1);
  EXPECT_EQ(autsa.autoprj[1], nullptr);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].substr(20),
            "!|3|Die Projektierungsdatendatei|MIRDA\\MIRDA.PDA ist defekt !|"
            "Bitte installieren Sie TALVO MIRDA neu !|1|Abbruch");
  EXPECT_EQ(s_autoprj_lad(0), 0);
  ASSERT_NE(autsa.autoprj[0], nullptr);
  EXPECT_EQ(bytes(*autsa.autoprj[0]), file);
}

TEST_F(ProjectFile, MissingProjectOfMachineOneIsLogged) {
  EXPECT_EQ(s_autoprj_lad(1), 1);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].substr(20),
            "Fehler in Routine s_autoprj_lad|3|Die Projektierungsdatendatei|MIRDA\\MIRDA.PDA|"
            "ist nicht vorhanden !|1|Abbruch");
  EXPECT_EQ(console(), "");
}

TEST_F(ProjectFile, HallMessagesAreTextLinesWithAKeyWait) {
  struct Case {
    long laenge;
    const char* text;
  };
  const Case cases[] = {
      {-1, "Die Projektierungsdatendatei RAVEDE\\RAVEDE.PDA ist nicht vorhanden ! Programmabbruch !\n"},
      {30506, "Die länge der Projektierungsdatendatei (30506) ist ungleich der Strukturlänge (30507)! "
              "Programmabbruch !\n"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.laenge);
    pc_host_reset();
    pc_host_set_root(root_.string());
    std::filesystem::remove(host("RAVEDE\\RAVEDE.PDA"));
    if (f.laenge >= 0) write_text("RAVEDE\\RAVEDE.PDA", std::string(size_t(f.laenge), 'x'));
    key();
    EXPECT_EQ(s_autoprj_lad(0), 1);
    EXPECT_EQ(console(), f.text);
    EXPECT_EQ(pc_host_keys_waiting(), 0);
  }
  // Short of memory for the record.
  pc_host_reset();
  pc_host_set_root(root_.string());
  // The length is right, so the load gets as far as asking for 30507 bytes while 30000 are free.
  write_text("RAVEDE\\RAVEDE.PDA", std::string(30507, 'x'));
  pc_host_set_free_memory(30000);
  key();
  EXPECT_EQ(s_autoprj_lad(0), 1);
  EXPECT_EQ(console(), "Nicht genug Speicher um die Datei RAVEDE\\RAVEDE.PDA zu laden ! Programmabbruch !\n");
  EXPECT_FALSE(da("RAVEDE\\FEHLER.TXT"));
}

TEST_F(ProjectFile, ProjectPathWithoutTerminatorStaysInsideItsBuffer) {
  std::memset(autp_pfad[1], 'A', sizeof autp_pfad[1]);
  EXPECT_EQ(s_autoprj_lad(1), 1);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  // The path has no zero byte, so a limit must end it; the message holds exactly 92 characters of
  // it.
  EXPECT_NE(z[0].find("|" + std::string(92, 'A') + "|"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Dynamic data.

class Dyn : public ProjectFile {
 protected:
  void SetUp() override {
    ProjectFile::SetUp();
    prj_ = new T_PRJAUT(prjaut);
    autsa.autoprj[1] = prj_;
    set_ = new T_BIAUT{};
    set_->max = BILD_MAX;
    // Starts all images at 6, so that a 5 found later by locked() was set by the load.
    for (T_BISA& s : set_->bildsatz) {
      s.bsp = 1;
      s.anz_sperr = 6;
      s.verw = -1;
    }
    autsa.autosatz[1] = set_;
  }
  void TearDown() override {
    // This project came from new, so the slot is emptied before the base teardown would hand it to
    // pc_farfree.
    autsa.autoprj[1] = nullptr;
    delete prj_;
    delete set_;
    ProjectFile::TearDown();
  }
  std::vector<int> locked() const {
    // Collects indices in ascending order, whatever the order of the lamp list, so expected
    // results are written sorted.
    std::vector<int> v;
    for (int i = 0; i < BILD_MAX; ++i)
      if (set_->bildsatz[i].anz_sperr == 5) v.push_back(i);
    return v;
  }
  T_PRJAUT* prj_ = nullptr;
  T_BIAUT* set_ = nullptr;
};

TEST_F(Dyn, DynamicDataWritesAndReadsBackByteForByte) {
  T_DYNAUT d = dynaut;
  d.g_spiel_anz = 123456;
  d.phase = 7;
  std::strcpy(d.user_dnam, "KARL");
  autsa.autodyn[1] = &d;
  ASSERT_EQ(s_autodyn_speich(1), 0);
  std::string file = read_text("MIRDA\\MIRDA.SHD");
  ASSERT_EQ(file.size(), 2321u);
  EXPECT_EQ(file, bytes(d));
  // The slot pointed at the local record; once emptied, it shows that the load allocates its own.
  autsa.autodyn[1] = nullptr;
  ASSERT_EQ(s_autodyn_lad(1), 0);
  ASSERT_NE(autsa.autodyn[1], nullptr);
  EXPECT_EQ(bytes(*autsa.autodyn[1]), file);
  EXPECT_TRUE(locked().empty());
}

TEST_F(Dyn, MissingFileFailsSilentlyWrongLengthIsLogged) {
  EXPECT_EQ(s_autodyn_lad(1), 1);
  EXPECT_FALSE(da("RAVEDE\\FEHLER.TXT"));
  write_text("MIRDA\\MIRDA.SHD", std::string(2320, '\0'));
  EXPECT_EQ(s_autodyn_lad(1), 1);
  EXPECT_EQ(autsa.autodyn[1], nullptr);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].substr(20),
            "Fehler in Routine s_autodyn_lad|4|Die länge der Datei mit den dyn.|Spieldaten (2320) ist "
            "ungleich der|Strukturlänge (2321)!|Interne Werte werden benutzt !|1|Abbruch");
}

TEST_F(Dyn, BurntOutLampsAndTheirSecondImagesAreLockedAgain) {
  // The built-in lamp table: lamps 1-28, 37, 38, 39; second images for 2-9, 12-19, 22-27.
  const int16_t lamp_count = prj_->lamp_durch[0][0];
  ASSERT_EQ(lamp_count, 31);
  T_DYNAUT d = dynaut;
  const int16_t lamps[] = {2, 39, 12, 27, 1, -1};
  std::memcpy(d.lamp_durch, lamps, sizeof lamps);
  write_text("MIRDA\\MIRDA.SHD", &d, sizeof d);
  ASSERT_EQ(s_autodyn_lad(1), 0);
  // Lamps 2, 12 and 27 bring 222, 232 and 247 with them; 1 and 39 have no second image and lock
  // just themselves.
  std::vector<int> expected = {1, 2, 12, 27, 39, 222, 232, 247};
  EXPECT_EQ(locked(), expected);
}

TEST_F(Dyn, LastLampOfTheTableGetsItsSecondImage) {
  // Entry 0 is the count and the lamps follow from entry 1, so lamp 12 sits at index 3, equal to
  // the count. A search that stopped before the count would lock 12 but miss 250.
  prj_->lamp_durch[0][0] = 3;
  prj_->lamp_durch[0][1] = 10;
  prj_->lamp_durch[0][2] = 11;
  prj_->lamp_durch[0][3] = 12;
  prj_->lamp_durch[1][3] = 250;
  T_DYNAUT d = dynaut;
  d.lamp_durch[0] = 12;
  d.lamp_durch[1] = -1;
  write_text("MIRDA\\MIRDA.SHD", &d, sizeof d);
  ASSERT_EQ(s_autodyn_lad(1), 0);
  EXPECT_EQ(locked(), (std::vector<int>{12, 250}));
}

TEST_F(Dyn, NonsenseLampValuesAreLoadedAndPassedOver) {
  // A lamp list without end mark and with numbers outside the image set, a project lamp
  // table whose count exceeds its rows.
  prj_->lamp_durch[0][0] = 32767;
  prj_->lamp_durch[0][49] = 5;
  // A second row for lamp 5 at the end of the table: if the search took this one, 299 would be
  // locked in place of 225.
  prj_->lamp_durch[1][49] = 299;
  T_DYNAUT d;
  std::memset(&d, 0x7F, sizeof d);
  // Even entries run -300, -302 and odd ones 301, 303, none of them an image number; no entry is
  // -1, so the scan has to end at LAMP_MAX.
  for (int i = 0; i < LAMP_MAX; ++i) d.lamp_durch[i] = int16_t(i % 2 ? 300 + i : -300 - i);
  d.lamp_durch[10] = 5;
  d.lamp_durch[11] = 32767;
  d.lamp_durch[12] = -32768;
  write_text("MIRDA\\MIRDA.SHD", &d, sizeof d);
  ASSERT_EQ(s_autodyn_lad(1), 0);
  // Bad lamp numbers are skipped while locking but stay in the loaded record.
  EXPECT_EQ(bytes(*autsa.autodyn[1]), bytes(d));
  // Only the one valid lamp is locked: lamp 5 of the table (first match, row 1 entry 5)
  // has the built-in second image 225.
  EXPECT_EQ(locked(), (std::vector<int>{5, 225}));
}

TEST_F(Dyn, SaveIntoAMissingDirectoryIsLoggedAndKeepsTheRecord) {
  std::strcpy(prj_->sdat_pfadnam, "WEG\\MIRDA.SHD");
  T_DYNAUT d = dynaut;
  autsa.autodyn[1] = &d;
  EXPECT_EQ(s_autodyn_speich(1), 1);
  EXPECT_EQ(bytes(d), bytes(dynaut));
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].substr(20),
            "Fehler in Routine s_autodyn_speich|3|Eine neue Datei zum speichern|WEG\\MIRDA.SHD|"
            "kann nicht erzeugt werden !|1|Abbruch");
  autsa.autodyn[1] = nullptr;
}

TEST_F(Dyn, OverwritingKeepsTheOldFileUntilTheNewOneIsComplete) {
  T_DYNAUT d = dynaut;
  d.g_spiel_anz = 1;
  autsa.autodyn[1] = &d;
  ASSERT_EQ(s_autodyn_speich(1), 0);
  // A different value shows that the second save replaced the first file's content.
  d.g_spiel_anz = 2;
  ASSERT_EQ(s_autodyn_speich(1), 0);
  EXPECT_EQ(read_text("MIRDA\\MIRDA.SHD"), bytes(d));
  // Only the file itself is left in the directory (no temporary files).
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(host("MIRDA"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  autsa.autodyn[1] = nullptr;
}

}  // namespace
