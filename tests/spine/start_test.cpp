// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the program.
#include "app/m_main.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "memory/m_sp.h"
#include "spine/spine_fixture.h"

namespace {

using sptest::ProgramEnd;

// Runs the program's entry point mirda_main from start to end on a simulated PC, and calls the
// path set-up and the machine loading and saving directly. A test prepares files, free memory,
// display type and the keys that messages will wait for, then checks the returned status, console
// text, files and video mode. A run can finish by returning or through the exit hook, which throws
// ProgramEnd; start_run turns both into a status and records the second in ended_. Keys must be
// queued before the run, as nothing supplies them later.
class Start : public sptest::GameDirFixture {
 protected:
  void SetUp() override {
    GameDirFixture::SetUp();
    verz("RAVEDE");
    verz("MIRDA");
  }
  int start_run(std::vector<std::string> args = {"MIRDA.EXE"}) {
    std::vector<char*> argv;
    // argv points into the strings of args, which is taken by value and so lives and stays
    // writable for the whole run.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
      return mirda_main(int(args.size()), argv.data());
    } catch (const ProgramEnd& e) {
      // Set here only and never cleared, so it tells how the run ended only until a run in the
      // same test has thrown.
      ended_ = true;
      return e.status;
    }
  }
  // A valid font file (one plane, 32 characters per row, 8 rows).
  void font_file() {
    // A failed save is logged under this path, and the assertion below prints that log.
    std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
    T_BILD* b = bild_neu(0, 1, 0, 0, 32, 128);
    ASSERT_NE(b, nullptr);
    autsa.autoprj[0] = &prjaut;
    ASSERT_EQ(s_bild_speich(b, "RAVEDE\\FONT.SHB", -1), 0) << read_text(fehl_dat);
    autsa.autoprj[0] = nullptr;
    s_bild_loesch(b);
    // The run is to start on a fresh PC, so the root and the exit hook are set again after the
    // reset. The font file stays, as it lies in the host directory.
    pc_host_reset();
    pc_host_set_root(root_.string());
    pc_host_set_exit_hook(sptest::end_hook);
  }
  bool ended_ = false;
};

const std::string kRule(79, '-');

std::string memory_text(const char* kbyte) {
  return kRule + "\n" +
         "Nicht genügend Arbeitsspeicher vorhanden um mit TALVO-MIRDA spielen zu können !\n" +
         "Sie benötigen mindestens " + kbyte + " KByte mehr freien Arbeitsspeicher !\n" + kRule + "\n" +
         "Überprüfen Sie in den Dateien 'autoexec.bat' und 'config.sys', ob Treiber und  \n" +
         "speicherresistente Programme geladen werden, die momentan für ein Spielchen    \n" +
         "mit TALVO-MIRDA nicht benötigt werden.                                         \n" + kRule +
         "\n\n" + " ... weiter mit einer Taste !                                                  \n";
}

const char* const kConfigMissing =
    "Die Programmkonfigurationsdatei RAVEDE\\RAVEDE.PRC\nist nicht vorhanden !\nWeiter mit internen Werten !\n";

TEST_F(Start, TooLittleMemoryPrintsTheNineLinesAndEndsWithTheKey) {
  struct Case {
    uint32_t frei;
    const char* kbyte;
  };
  // The limit is 285000 bytes, and the shortage is counted in units of 1000 and raised by one.
  // With 100000 free, 185000 / 1000 + 1 gives 186; one byte short gives 0 + 1 = 1.
  for (Case f : {Case{284999, "1"}, Case{100000, "186"}, Case{0, "286"}}) {
    SCOPED_TRACE(f.frei);
    pc_host_reset();
    pc_host_set_root(root_.string());
    write_text("RAVEDE\\FEHLER.TXT", "alt\n");
    pc_host_set_free_memory(f.frei);
    key('j', 0x24);
    // The program's return value on this path is the character of the key that was pressed.
    EXPECT_EQ(start_run(), 'j');
    EXPECT_EQ(console(), memory_text(f.kbyte));
    // Nothing on disk changes but the deleted log.
    EXPECT_FALSE(da("RAVEDE\\FEHLER.TXT"));
    EXPECT_FALSE(da("RAVEDE\\RAVEDE.PRC"));
    EXPECT_EQ(pc_host_video_mode(), 0x03);
  }
}

TEST_F(Start, WithoutVgaTheConfigurationIsStillWritten) {
  struct Case {
    uint32_t frei;
    int argc;
  };
  for (Case f : {Case{285000, 1}, Case{100000, 2}}) {
    SCOPED_TRACE(f.frei);
    pc_host_reset();
    pc_host_set_root(root_.string());
    // The run before wrote this file, and the reset does not touch the disk; without the removal
    // the second case would not print the missing configuration message.
    std::filesystem::remove(host("RAVEDE\\RAVEDE.PRC"));
    pc_host_set_free_memory(f.frei);
    pc_host_set_display_code(4);
    // One key for the missing configuration message, one for the VGA message.
    key();
    key();
    std::vector<std::string> args = {"MIRDA.EXE"};
    if (f.argc == 2) args.push_back("irgendwas");
    EXPECT_EQ(start_run(args), 0);
    EXPECT_FALSE(ended_);
    EXPECT_EQ(console(), std::string(kConfigMissing) +
                             "Es ist eine VGA-Karte notwendig! (Bitte eine Taste betätigen)\n");
    EXPECT_EQ(pc_host_keys_waiting(), 0);
    // The file is a plain byte image of prg_conf, so it is compared with the structure in memory.
    EXPECT_EQ(read_text("RAVEDE\\RAVEDE.PRC"), bytes(prg_conf)) << read_text(fehl_dat);
    EXPECT_EQ(std::string(fehl_dat), "RAVEDE\\FEHLER.TXT");
  }
}

TEST_F(Start, FixedPaths) {
  // A leftover value, to show that ini_inidp empties the paths from index 2 on and does not just
  // fill the first two.
  std::strcpy(autp_pfad[4], "x");
  ini_inidp();
  EXPECT_STREQ(fehl_dat, "RAVEDE\\FEHLER.TXT");
  EXPECT_STREQ(prot_dat, "RAVEDE\\SPEICHER.TXT");
  EXPECT_STREQ(prgc_dat, "RAVEDE\\RAVEDE.PRC");
  EXPECT_STREQ(autp_pfad[0], "RAVEDE\\RAVEDE.PDA");
  EXPECT_STREQ(autp_pfad[1], "MIRDA\\MIRDA.PDA");
  for (int i = 2; i < AUT_MAX; ++i) EXPECT_STREQ(autp_pfad[i], "");
}

TEST_F(Start, MissingFontEndsInOrderInTextMode) {
  // Must be written before ems_verw changes in memory; the 0 found after the run then shows that
  // the file was loaded over it.
  write_text("RAVEDE\\RAVEDE.PRC", &prg_conf, sizeof prg_conf);
  prg_conf.ems_verw = 1;  // the file says 0: loaded, nothing reserved
  pc_host_ems_install(100);
  key();
  EXPECT_EQ(start_run(), 0);
  EXPECT_FALSE(ended_);
  EXPECT_NE(console().find("Fontdatei RAVEDE\\FONT.SHB ist nicht vorhanden oder fehlerhaft! "
                           "(Bitte eine Taste betätigen)\n"),
            std::string::npos)
      << console();
  EXPECT_EQ(prg_conf.ems_verw, 0);
  EXPECT_EQ(pc_host_video_mode(), 0x03);
  EXPECT_EQ(read_text("RAVEDE\\RAVEDE.PRC"), bytes(prg_conf));
  EXPECT_EQ(pc_host_ems_free_pages(), 100);
}

TEST_F(Start, EmsReservedAtStartIsReleasedAtTheEnd) {
  prg_conf.ems_verw = 1;
  write_text("RAVEDE\\RAVEDE.PRC", &prg_conf, sizeof prg_conf);
  pc_host_ems_install(100);
  // Without VGA the run ends early, but after the reservation, so the shutdown has pages to give
  // back.
  pc_host_set_display_code(4);
  key();
  EXPECT_EQ(start_run(), 0);
  EXPECT_EQ(console(), "Es ist eine VGA-Karte notwendig! (Bitte eine Taste betätigen)\n");
  EXPECT_EQ(ems_sp.alloc_page, 0);
  EXPECT_EQ(pc_host_ems_free_pages(), 100);
}

TEST_F(Start, UnusableHallProjectEndsTheProgram) {
  // With a valid font the run gets past the font check and reaches the loading of the hall
  // project, whose file is missing.
  font_file();
  write_text("RAVEDE\\RAVEDE.PRC", &prg_conf, sizeof prg_conf);
  key();
  key();
  EXPECT_EQ(start_run(), 0);
  // This end comes through the exit hook and not by a return, although the status is 0 as well.
  EXPECT_TRUE(ended_);
  EXPECT_EQ(console(),
            "Die Projektierungsdatendatei RAVEDE\\RAVEDE.PDA ist nicht vorhanden ! Programmabbruch !\n"
            "Die Projektierungsdatendatei konnte nicht geladen werden (init_auto(..)) !\n"
            "Programmabbruch !\nBitte eine Taste betätigen !");
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  EXPECT_EQ(pc_host_video_mode(), 0x03);
}

TEST_F(Start, InternSelectsTheBuiltInProject) {
  // The word INTERN in place of a path makes init_auto use the built-in prjaut instead of reading
  // a file.
  std::strcpy(autp_pfad[1], "INTERN");
  std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
  ASSERT_EQ(setgraphik(1), 0);
  log_only();
  autsa.autodac[1] = nullptr;
  ASSERT_EQ(init_auto(1), 0);
  EXPECT_EQ(autsa.autoprj[1], &prjaut);
  ASSERT_NE(autsa.autosatz[1], nullptr);
  EXPECT_EQ(autsa.autosatz[1]->max, 300);
  // No dynamic data file yet: the built-in record.
  EXPECT_EQ(autsa.autodyn[1], &dynaut);
  // exit_auto writes it where the project says.
  EXPECT_EQ(exit_auto(1), 0);
  EXPECT_EQ(read_text("MIRDA\\MIRDA.SHD"), bytes(dynaut));
  // The hall writes nothing.
  std::filesystem::remove(host("MIRDA\\MIRDA.SHD"));
  // Slot 0 gets the same record and project that were just saved for slot 1. With the file removed
  // first, its absence afterwards shows that exit_auto(0) skips the save.
  autsa.autodyn[0] = &dynaut;
  autsa.autoprj[0] = &prjaut;
  EXPECT_EQ(exit_auto(0), 0);
  EXPECT_FALSE(da("MIRDA\\MIRDA.SHD"));
}

TEST_F(Start, ImageSetShortOfMemoryIsReported) {
  std::strcpy(autp_pfad[1], "INTERN");
  std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
  log_only();
  // 1000 bytes are too few for the image set: init_auto has to return 1, leave the slot null and
  // log a single report.
  pc_host_set_free_memory(1000);
  EXPECT_EQ(init_auto(1), 1);
  EXPECT_EQ(autsa.autosatz[1], nullptr);
  auto z = log_lines();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].substr(20), "Fehler in Routine init_auto|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch");
}

}  // namespace
