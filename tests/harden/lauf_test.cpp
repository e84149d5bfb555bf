// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the program under faults: a full disk or a game directory that cannot be
// written, a missing SPIELDAT or ANLEIT.SAV directory (the reports are given and play goes
// on), and the end of the headless script while a dialog, a message box or the manual
// waits (the program ends in order and every file it leaves is whole).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/m_main.h"
#include "app/spiel.h"
#include "base/cp437.h"
#include "base/fehler.h"
#include "data/globals.h"
#include "data/records.h"
#include "files/userdat.h"
#include "game/player.h"
#include "host/game_dir.h"
#include "host/host.h"
#include "support/pc_fixture.h"
#include "support/system_state.h"
#include "ui/anleit.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using gametest::dyn1;
using gametest::in_game;
using gametest::modal;
using gametest::PlayerStep;
using gametest::usr1;

// A run ended by a close request leaves the memory of the wait it ended in; the leak
// check is off in these children.
void ohne_leckpruefung() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

const char kEnde[] = "/LAUF.ENDE";  // written when mirda_main came back

// The default game directory of the build (every picture and the manual), copied, with
// the output of the manual going to a print file.
bool verz_bauen(const std::string& dir) {
  const std::string vorlage = std::string(MIRDA_BINARY_DIR) + "/game";
  if (!host_copy_tree(vorlage, dir)) {
    ADD_FAILURE() << "no default game directory in " << vorlage << " (target game_dir)";
    return false;
  }
  bool ok = false;
  std::string conf = pcfix::read_host_file(dir + "/RAVEDE/RAVEDE.PRC", &ok);
  if (!ok || conf.size() != sizeof(T_PRG_CONF)) return false;
  T_PRG_CONF c;
  std::memcpy(&c, conf.data(), sizeof c);
  c.dru_ausgabe = 2;
  conf.assign(reinterpret_cast<const char*>(&c), sizeof c);
  ::unlink((dir + "/MIRDA/SPIELDAT/DEMO.USD").c_str());
  ::unlink((dir + "/MIRDA/MIRDA.SHD").c_str());
  return pcfix::write_host_file(dir + "/RAVEDE/RAVEDE.PRC", conf);
}

// Host file outside the game directory that the exit of a run writes: its status, and
// "Stopp" when the error routine's nesting stop ended it instead of the regular end.
std::string g_ende;
void ende_merken(int status) {
  if (g_ende.empty()) return;
  const bool stopp = pc_host_console_output().find("Endlosschleife") != std::string::npos;
  std::ofstream(g_ende) << status << (stopp ? " Stopp" : " regulaer");
}

[[noreturn]] void programm_lauf(const std::string& dir, std::vector<PlayerStep> steps) {
  ohne_leckpruefung();
  pcfix::reset_platform(dir);
  pc_host_set_exit_hook(ende_merken);
  gametest::player_start(std::move(steps), 400000);
  char a0[] = "mirda";
  char* argv[] = {a0, nullptr};
  const int status = mirda_main(1, argv);
  std::ofstream(dir + kEnde) << status;
  _exit(0);
}

T_DYNUSER gueltige_spieldatei() {
  T_DYNUSER u = autouser;
  u.muenzsp_akt = 33;
  u.pruefsumme = 0;
  u.pruefsumme = s_userdat_summe(&u, offsetof(T_DYNUSER, pruefsumme));
  return u;
}
std::string als_text(const T_DYNUSER& u) {
  return std::string(reinterpret_cast<const char*>(&u), sizeof u);
}

bool da(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}
// The inode of a host file (a save puts a new file in place of the old one), 0 if none.
ino_t inode(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class HartLauf : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    dir_ = pcfix::make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    marke_ = dir_ + ".marke";
  }
  void TearDown() override {
    if (::system(("chmod -R u+w '" + dir_ + "'").c_str()) != 0) {}
    pcfix::remove_tree(dir_);
    ::unlink(marke_.c_str());
  }
  std::string dir_, marke_;
};

std::string g_marke;
std::string g_log;          // host path of the error log
bool g_platte_voll = false;  // the disk fills up before the save at the end

// A full disk from now on: the log (emptied first; it is appended to) has room for a few
// lines, the game file (3,193 bytes) does not fit any more.
void platte_voll() {
  if (::truncate(g_log.c_str(), 0) != 0 && errno != ENOENT) _exit(6);
  const rlim_t grenze = 3100;
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit r{grenze, grenze};
  setrlimit(RLIMIT_FSIZE, &r);
}

// Loads DEMO, inserts a coin, plays a game, asks to end and to save (the save fails:
// "Abbruch" plays on), plays two more games, then the window is closed.
std::vector<PlayerStep> spielen_speichern_weiterspielen() {
  return {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // load DEMO
      {[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 1; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
      {[] {
         if (!modal()) return false;
         if (g_platte_voll) platte_voll();
         return true;
       },
       "Enter"},  // the current name in the file dialog: the save fails
      {[] { return modal(); }, "Enter"},  // the box that says so
      {[] { return modal(); }, "Enter"},  // save before the end? "Abbruch": play on
      // A report in a box (printing the manual to a file without ANLEIT.SAV): its
      // background cannot go to disk.
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 2; }, "h"},
      {[] { return modal(); }, "b"},      // print selection: a predefined range
      {[] { return modal(); }, "d"},      // print
      {[] { return modal(); }, "Enter"},  // output settings: Ok (to a file)
      {[] { return modal(); }, "Enter"},  // file name DEMO
      {[] { return modal(); }, "Enter"},  // the report
      {[] { return modal(); }, "Enter"},  // close the manual
      {[] {
         if (!(in_game(PHASE_START) && usr1()->spiel_anz >= 3)) return false;
         std::ofstream(g_marke) << uint32_t(usr1()->spiel_anz);  // a copy: the field is packed
         return true;
       },
       nullptr},
  };
}

[[noreturn]] void gestoert_lauf(const std::string& dir, bool schreibschutz) {
  if (schreibschutz) {
    // Root writes anywhere: run as an ordinary user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(5);
  } else {
    g_platte_voll = true;
  }
  g_log = dir + "/RAVEDE/FEHLER.TXT";
  programm_lauf(dir, spielen_speichern_weiterspielen());
}

TEST_F(HartLauf, FullDiskAndReadOnlyDirectoryPlayOn) {
  // The saves of the game file fail (a full disk: the write fails; a directory that
  // cannot be written: the file cannot be created). The failure is logged where the log
  // can be written, the end question comes back, and the game goes on; the game file
  // that was loaded is not touched.
  struct Fall {
    const char* was;
    bool schreibschutz;
  } faelle[] = {{"full disk", false}, {"read-only game directory", true}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    TearDown();
    SetUp();
    g_marke = marke_;
    g_ende = marke_ + ".ende";
    ASSERT_TRUE(verz_bauen(dir_));
    pcfix::remove_tree(dir_ + "/ANLEIT.SAV");
    const std::string alt = als_text(gueltige_spieldatei());
    ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", alt));
    const ino_t conf_vorher = inode(dir_ + "/RAVEDE/RAVEDE.PRC");
    if (f.schreibschutz) {
      ASSERT_EQ(::system(("chmod -R a+rX,a-w '" + dir_ + "'").c_str()), 0);
    }
    EXPECT_EXIT(gestoert_lauf(dir_, f.schreibschutz), testing::ExitedWithCode(3), "");
    bool ok = false;
    // The game file's save at the end fails too: the end says so with its status.
    EXPECT_EQ(pcfix::read_host_file(g_ende, &ok), "3 regulaer") << "the regular end did not run";
    ::unlink(g_ende.c_str());
    if (!f.schreibschutz) {
      // Both fit below the limit of the full disk: the end wrote them.
      const std::string d = pcfix::read_host_file(dir_ + "/MIRDA/MIRDA.SHD", &ok);
      ASSERT_EQ(d.size(), sizeof(T_DYNAUT));
      T_DYNAUT dyn;
      std::memcpy(&dyn, d.data(), sizeof dyn);
      EXPECT_GE(+dyn.g_spiel_anz, 3u);
      EXPECT_NE(inode(dir_ + "/RAVEDE/RAVEDE.PRC"), conf_vorher) << "the configuration was not saved";
    }
    EXPECT_TRUE(pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", &ok) == alt)
        << "the loaded game file was changed";
    const std::string gespielt = pcfix::read_host_file(marke_, &ok);
    EXPECT_TRUE(ok) << "the game did not go on after the failed save";
    EXPECT_GE(std::atoi(gespielt.c_str()), 3);
    EXPECT_FALSE(da(dir_ + kEnde)) << "the close did not end the run";
    if (!f.schreibschutz) {
      const std::string log = pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.TXT", &ok);
      EXPECT_NE(log.find("s_userdat_speich|3|Die Datei|MIRDA\\SPIELDAT\\DEMO.USD|kann nicht "
                         "gespeichert werden !"),
                std::string::npos)
          << log;
    }
  }
}

TEST_F(HartLauf, MissingGameDirectory) {
  // Without MIRDA\SPIELDAT the game file is announced as new, play goes on, the save at
  // the end cannot create it and says so, "(N)ein" ends the run in order and the dynamic
  // data is written.
  ASSERT_TRUE(verz_bauen(dir_));
  pcfix::remove_tree(dir_ + "/MIRDA/SPIELDAT");
  std::vector<PlayerStep> s = {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // load DEMO
      {[] { return modal(); }, "Enter"},  // "... wird neu erzeugt !"
      {[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 2; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
      {[] { return modal(); }, "Enter"},  // DEMO: cannot be created
      {[] { return modal(); }, "Enter"},  // the box that says so
      {[] { return modal(); }, "n"},      // end without saving
  };
  EXPECT_EXIT(programm_lauf(dir_, std::move(s)), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(da(dir_ + kEnde)) << "the run did not come to its regular end";
  bool ok = false;
  const std::string log = pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.TXT", &ok);
  EXPECT_NE(log.find("s_userdat_speich|3|Eine neue Datei zum speichern|MIRDA\\SPIELDAT\\DEMO.USD|"
                     "kann nicht erzeugt werden !"),
            std::string::npos)
      << log;
  const std::string d = pcfix::read_host_file(dir_ + "/MIRDA/MIRDA.SHD", &ok);
  ASSERT_EQ(d.size(), sizeof(T_DYNAUT));
  T_DYNAUT dyn;
  std::memcpy(&dyn, d.data(), sizeof dyn);
  EXPECT_GE(+dyn.g_spiel_anz, 2u);
}

TEST_F(HartLauf, MissingPrintDirectory) {
  // Without ANLEIT.SAV printing the manual to a file reports that the file cannot be
  // opened; the manual and the game go on.
  ASSERT_TRUE(verz_bauen(dir_));
  pcfix::remove_tree(dir_ + "/ANLEIT.SAV");
  std::vector<PlayerStep> s = {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Esc"},    // no game file loaded
      {[] { return in_game(PHASE_GUTHABEN); }, "h"},
      {[] { return modal(); }, "b"},      // print selection: a predefined range
      {[] { return modal(); }, "d"},      // print
      {[] { return modal(); }, "Enter"},  // output settings: Ok (to a file)
      {[] { return modal(); }, "Enter"},  // file name DEMO
      {[] { return modal(); }, "Enter"},  // the report
      {[] { return modal(); }, "Enter"},  // close the manual
      {[] { return in_game(PHASE_GUTHABEN); }, "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 1; }, nullptr},
  };
  EXPECT_EXIT(programm_lauf(dir_, std::move(s)), testing::ExitedWithCode(0), "");
  bool ok = false;
  const std::string log = pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.TXT", &ok);
  // (the log is UTF-8)
  EXPECT_NE(log.find("!|3|Die Anleitungsdatei|ANLEIT.SAV\\DEMO.TXT|kann nicht geöffnet werden !"),
            std::string::npos)
      << log;
  EXPECT_FALSE(da(dir_ + "/ANLEIT.SAV"));
  const std::string u = pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
  ASSERT_EQ(u.size(), sizeof(T_DYNUSER)) << "the game did not go on to its close";
  T_DYNUSER user;
  std::memcpy(&user, u.data(), sizeof user);
  EXPECT_GE(+user.spiel_anz, 1u);
}

// ---------------------------------------------------------------------------------------
// The end of the headless script (a close request) inside a modal screen.

[[noreturn]] void kopflos(const std::string& dir, const std::string& skript) {
  ohne_leckpruefung();
  pcfix::write_host_file(dir + "/lauf.txt", skript);
  std::string d = dir, s = dir + "/lauf.txt";
  char a0[] = "mirda", a1[] = "--headless", a2[] = "--dir", a4[] = "--script";
  char* argv[] = {a0, a1, a2, d.data(), a4, s.data(), nullptr};
  const int status = host_main(6, argv, mirda_main);
  _exit(status == 0 ? 10 : status);  // coming back means the close did not end the run
}

TEST_F(HartLauf, ScriptEndInDialogsEndsInOrder) {
  // The script ends while the screen named waits; the run ends with status 0 through the
  // close request, the game file and the dynamic data are whole, the configuration too.
  const std::string bis_spiel = "wait 40\nkey Enter\nwait 1500\nkey Esc\nwait 60\n";
  struct Fall {
    const char* was;
    std::string skript;
    bool spieldatei;  // a user record is in use, so the close saves it
  } faelle[] = {
      {"program information", "wait 40\n", false},
      {"file dialog of the start", "wait 40\nkey Enter\nwait 1500\n", true},
      {"settings", bis_spiel + "key e\nwait 20\n", true},
      {"key help", bis_spiel + "key ?\nwait 20\n", true},
      {"end question", bis_spiel + "key q\nwait 20\n", true},
      {"manual", bis_spiel + "key h\nwait 20\n", true},
      {"output settings from the manual", bis_spiel + "key h\nwait 20\nkey d\nwait 20\n", true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    const std::string dir = pcfix::make_temp_dir();
    ASSERT_TRUE(verz_bauen(dir));
    EXPECT_EXIT(kopflos(dir, f.skript), testing::ExitedWithCode(0), "");
    bool ok = false;
    const std::string u = pcfix::read_host_file(dir + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
    EXPECT_EQ(ok, f.spieldatei);
    if (ok) {
      ASSERT_EQ(u.size(), sizeof(T_DYNUSER));
      T_DYNUSER user;
      std::memcpy(&user, u.data(), sizeof user);
      EXPECT_EQ(+user.pruefsumme, s_userdat_summe(&user, offsetof(T_DYNUSER, pruefsumme)));
    }
    EXPECT_EQ(pcfix::read_host_file(dir + "/MIRDA/MIRDA.SHD", &ok).size(), sizeof(T_DYNAUT));
    EXPECT_EQ(pcfix::read_host_file(dir + "/RAVEDE/RAVEDE.PRC", &ok).size(), sizeof(T_PRG_CONF));
    pcfix::remove_tree(dir);
  }
}

TEST_F(HartLauf, CloseOnTheSavePathSavesTheLoadedFile) {
  // Load DEMO, play, quit, and pick the other player's OTHER in the save dialog: the
  // close request comes while the overwrite question shows, or in the save dialog shown
  // again after "Nein". The loaded game goes to DEMO.USD, OTHER.USD stays as it was and
  // the remembered name in MIRDA.SHD is DEMO.
  const std::string bis_frage =
      "wait 40\nkey Enter\nwait 1500\nkey Enter\nwait 100\nkey 5\nwait 400\nkey q\n"
      "wait 20\nkey Enter\nwait 20\nclick 372 282\nwait 5\n" +
      [] {
        std::string s;
        for (int i = 0; i < 8; ++i) s += "key Backspace\n";
        return s;
      }() +
      "type OTHER\nwait 5\nkey Enter\nwait 5\nkey Enter\nwait 20\n";
  struct Fall {
    const char* was;
    std::string skript;
  } faelle[] = {
      {"overwrite question", bis_frage},
      {"save dialog after \"Nein\"", bis_frage + "key n\nwait 20\n"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    const std::string dir = pcfix::make_temp_dir();
    ASSERT_TRUE(verz_bauen(dir));
    T_DYNUSER andere = gueltige_spieldatei();
    andere.muenzsp_akt = 7777;
    andere.pruefsumme = 0;
    andere.pruefsumme = s_userdat_summe(&andere, offsetof(T_DYNUSER, pruefsumme));
    ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/SPIELDAT/DEMO.USD", als_text(gueltige_spieldatei())));
    ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/SPIELDAT/OTHER.USD", als_text(andere)));
    EXPECT_EXIT(kopflos(dir, f.skript), testing::ExitedWithCode(0), "");
    bool ok = false;
    EXPECT_TRUE(pcfix::read_host_file(dir + "/MIRDA/SPIELDAT/OTHER.USD", &ok) == als_text(andere))
        << "the other player's file was changed";
    const std::string u = pcfix::read_host_file(dir + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
    ASSERT_EQ(u.size(), sizeof(T_DYNUSER));
    T_DYNUSER user;
    std::memcpy(&user, u.data(), sizeof user);
    EXPECT_GE(+user.spiel_anz, 1u) << "the session was not saved to the loaded file";
    EXPECT_EQ(+user.pruefsumme, s_userdat_summe(&user, offsetof(T_DYNUSER, pruefsumme)));
    const std::string d = pcfix::read_host_file(dir + "/MIRDA/MIRDA.SHD", &ok);
    ASSERT_EQ(d.size(), sizeof(T_DYNAUT));
    T_DYNAUT dyn;
    std::memcpy(&dyn, d.data(), sizeof dyn);
    EXPECT_EQ(std::string(dyn.user_dnam, strnlen(dyn.user_dnam, sizeof dyn.user_dnam)), "DEMO");
    pcfix::remove_tree(dir);
  }
}

// ---------------------------------------------------------------------------------------
// A message box on a disk that is full or has no free inodes (tmpfs mounts, as root), and
// while the machine directory has been removed: the box shows, play goes on and the
// regular end runs.

// Fills the file system of `dir`: one file as large as it goes (no_inodes false), or
// empty files until no inode is left. The filler lies in `dir`/FUELL.
bool fuellen(const std::string& dir, bool inodes) {
  const std::string f = dir + "/FUELL";
  if (::mkdir(f.c_str(), 0755) != 0) return false;
  if (inodes) {
    for (int i = 0; i < 100000; ++i) {
      const std::string n = f + "/" + std::to_string(i);
      const int fd = ::open(n.c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) return errno == ENOSPC;
      ::close(fd);
    }
    return false;
  }
  const int fd = ::open((f + "/GROSS").c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd < 0) return false;
  static char block[65536];
  bool voll = false;
  for (;;) {
    const ssize_t n = ::write(fd, block, sizeof block);
    if (n > 0) continue;
    voll = n < 0 && errno == ENOSPC;
    break;
  }
  // The last partial block.
  while (::write(fd, block, 1) == 1) {}
  ::close(fd);
  return voll;
}

std::string g_verz;   // the game directory of the run
bool g_inodes = false;

TEST_F(HartLauf, BoxOnAFullDiskOrWithoutInodesPlaysOn) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  struct Fall {
    const char* was;
    bool inodes;
  } faelle[] = {{"full disk", false}, {"no free inodes", true}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    TearDown();
    SetUp();
    const std::string opt = f.inodes ? "size=16m,nr_inodes=400" : "size=4m";
    if (::system(("mount -t tmpfs -o " + opt + " mirda-test '" + dir_ + "' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "tmpfs cannot be mounted here";
    struct Aushaengen {
      std::string d;
      ~Aushaengen() {
        if (::system(("umount '" + d + "'").c_str()) != 0) {}
      }
    } aushaengen{dir_};
    g_marke = marke_;
    g_ende = marke_ + ".ende";
    g_verz = dir_;
    g_inodes = f.inodes;
    ASSERT_TRUE(verz_bauen(dir_));
    pcfix::remove_tree(dir_ + "/ANLEIT.SAV");
    ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", als_text(gueltige_spieldatei())));
    std::vector<PlayerStep> s = {
        {[] { return modal(); }, "Enter"},  // program information
        {[] { return modal(); }, "Enter"},  // load DEMO
        {[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, "5"},
        {[] {
           if (!(in_game(PHASE_START) && usr1()->spiel_anz >= 1)) return false;
           if (!fuellen(g_verz, g_inodes)) _exit(7);
           return true;
         },
         "h"},
        {[] { return modal(); }, "b"},      // print selection: a predefined range
        {[] { return modal(); }, "d"},      // print
        {[] { return modal(); }, "Enter"},  // output settings: Ok (to a file)
        {[] { return modal(); }, "Enter"},  // file name DEMO
        {[] { return modal(); }, "Enter"},  // the report, in a box
        {[] { return modal(); }, "Enter"},  // close the manual
        {[] {
           if (!(in_game(PHASE_START) && usr1()->spiel_anz >= 3)) return false;
           std::ofstream(g_marke) << uint32_t(usr1()->spiel_anz);
           // Room again for the end.
           pcfix::remove_tree(g_verz + "/FUELL");
           return true;
         },
         nullptr},
    };
    EXPECT_EXIT(programm_lauf(dir_, std::move(s)), testing::ExitedWithCode(0), "");
    bool ok = false;
    EXPECT_GE(std::atoi(pcfix::read_host_file(marke_, &ok).c_str()), 3) << "play did not go on";
    EXPECT_EQ(pcfix::read_host_file(g_ende, &ok), "0 regulaer") << "the regular end did not run";
    ::unlink(g_ende.c_str());
    const std::string d = pcfix::read_host_file(dir_ + "/MIRDA/MIRDA.SHD", &ok);
    ASSERT_EQ(d.size(), sizeof(T_DYNAUT)) << "the end did not save the dynamic data";
    T_DYNAUT dyn;
    std::memcpy(&dyn, d.data(), sizeof dyn);
    EXPECT_GE(+dyn.g_spiel_anz, 3u);
  }
}

TEST_F(HartLauf, MachineDirectoryGoneWhileABoxWaitsForTheClose) {
  // While a report's box waits, MIRDA is removed and the window is closed: the save of
  // the game file fails and is logged, and the rest of the end still runs (the
  // configuration is saved).
  g_ende = marke_ + ".ende";
  g_verz = dir_;
  ASSERT_TRUE(verz_bauen(dir_));
  pcfix::remove_tree(dir_ + "/ANLEIT.SAV");
  ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", als_text(gueltige_spieldatei())));
  const ino_t conf_vorher = inode(dir_ + "/RAVEDE/RAVEDE.PRC");
  std::vector<PlayerStep> s = {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // load DEMO
      {[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 1; }, "h"},
      {[] { return modal(); }, "b"},
      {[] { return modal(); }, "d"},
      {[] { return modal(); }, "Enter"},
      {[] { return modal(); }, "Enter"},  // the report's box shows next
      {[] {
         if (!modal() || s_fehl_reg == 0) return false;
         pcfix::remove_tree(g_verz + "/MIRDA");
         return true;
       },
       nullptr},
  };
  EXPECT_EXIT(programm_lauf(dir_, std::move(s)), testing::ExitedWithCode(3), "");
  bool ok = false;
  EXPECT_EQ(pcfix::read_host_file(g_ende, &ok), "3 regulaer") << "the regular end did not run";
  EXPECT_NE(inode(dir_ + "/RAVEDE/RAVEDE.PRC"), conf_vorher) << "the configuration was not saved";
  const std::string log = pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.TXT", &ok);
  EXPECT_NE(log.find("s_userdat_speich|3|Eine neue Datei zum speichern|MIRDA\\SPIELDAT\\DEMO.USD|"),
            std::string::npos)
      << log;
}

}  // namespace

namespace {

// The program headless with a script in this (forked) process, with the saves of the
// game file made to fail first: MIRDA\SPIELDAT that cannot be written (run as an
// ordinary user), or a disk too full for the game file (a file size limit that the
// dynamic data, the configuration and the log stay under).
enum class Stoerung { keine, schreibschutz, platte_voll };

[[noreturn]] void kopflos_gestoert(const std::string& dir, const std::string& skript, Stoerung s) {
  ohne_leckpruefung();
  if (s == Stoerung::schreibschutz && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
    _exit(5);
  if (s == Stoerung::platte_voll) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r{3100, 3100};
    setrlimit(RLIMIT_FSIZE, &r);
  }
  systest::reset_system();
  std::string a[] = {"mirda", "--headless", "--dir", dir, "--script", skript};
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(),
                  nullptr};
  _exit(host_main(6, argv, mirda_main));
}

// A save of the game file that fails is never a silent success: the player is told
// (standard error in a headless run), the program ends with status 3, and the next start
// keeps the log that tells of it (FEHLER.ALT) instead of deleting it.
// Standard error without a text (the run's other messages may be there).
class WithoutText : public testing::MatcherInterface<const std::string&> {
 public:
  explicit WithoutText(std::string t) : t_(std::move(t)) {}
  bool MatchAndExplain(const std::string& s, testing::MatchResultListener*) const override {
    return s.find(t_) == std::string::npos;
  }
  void DescribeTo(std::ostream* os) const override { *os << "does not contain " << t_; }

 private:
  std::string t_;
};

TEST_F(HartLauf, FailedSaveEndsWithStatus3) {
  struct Fall {
    const char* was;
    Stoerung stoerung;
    int status;
    testing::Matcher<const std::string&> stderr_muster;
  } faelle[] = {
      {"room on the disk", Stoerung::keine, 0,
       testing::MakeMatcher(new WithoutText("Speichern fehlgeschlagen"))},
      {"SPIELDAT cannot be written", Stoerung::schreibschutz, 3,
       testing::ContainsRegex("Speichern fehlgeschlagen: MIRDA.SPIELDAT.DEMO.USD")},
      {"the disk is full", Stoerung::platte_voll, 3,
       testing::ContainsRegex("Speichern fehlgeschlagen: MIRDA.SPIELDAT.DEMO.USD")},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    TearDown();
    SetUp();
    ASSERT_TRUE(verz_bauen(dir_));
    ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", als_text(gueltige_spieldatei())));
    ASSERT_EQ(::system(("chmod -R a+rwX '" + dir_ + "'").c_str()), 0);
    if (f.stoerung == Stoerung::schreibschutz) {
      ASSERT_EQ(::chmod((dir_ + "/MIRDA/SPIELDAT").c_str(), 0555), 0);
    }
    // Program information, DEMO loaded, a coin, a game, then the close request.
    const std::string skript = marke_ + ".scr";
    ASSERT_TRUE(pcfix::write_host_file(
        skript, "wait 30\nkey Enter\nwait 2500\nkey Enter\nwait 40\nkey 5\nwait 20\nkey Space\nwait 600\n"));
    EXPECT_EXIT(kopflos_gestoert(dir_, skript, f.stoerung), testing::ExitedWithCode(f.status),
                f.stderr_muster);
    bool ok = false;
    const std::string log = pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.TXT", &ok);
    EXPECT_EQ(log.find("SPIELDAT\\DEMO.USD|kann nicht") != std::string::npos, f.status != 0) << log;
    // The next start: the log that tells of the failed save is kept.
    ASSERT_TRUE(pcfix::write_host_file(skript, "wait 2\nclose\n"));
    ::chmod((dir_ + "/MIRDA/SPIELDAT").c_str(), 0777);
    EXPECT_EXIT(kopflos_gestoert(dir_, skript, Stoerung::keine), testing::ExitedWithCode(0), "");
    EXPECT_EQ(pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.ALT", &ok), f.status != 0 ? log : "");
  }
}

}  // namespace

namespace {

[[noreturn]] void kopflos_begrenzt(const std::string& dir, const std::string& skript) {
  ohne_leckpruefung();
  // Far less address space than any of the large files would need if read whole.
  struct rlimit r{rlim_t(2) << 30, rlim_t(2) << 30};
  setrlimit(RLIMIT_AS, &r);
  systest::reset_system();
  std::string a[] = {"mirda", "--headless", "--dir", dir, "--script", skript};
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(),
                  nullptr};
  _exit(host_main(6, argv, mirda_main));
}

// A file of 40 GB (sparse) in the game directory is refused like one that cannot be
// read, before any of it is read; the session goes on and its end saves the machine's
// dynamic data. Files the program reads at start, while playing and on demand.
TEST_F(HartLauf, HugeFileIsRefusedAndPlayGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit does not go with the sanitizer's shadow memory";
#endif
  const char* const dateien[] = {"MIRDA/MIRDA.ANL", "MIRDA/BILDER/t1.SHB", "mirda.ini",
                                 "RAVEDE/FEHLER.TXT", "MIRDA/SPIELDAT/DEMO.USD"};
  for (const char* rel : dateien) {
    SCOPED_TRACE(rel);
    TearDown();
    SetUp();
    ASSERT_TRUE(verz_bauen(dir_));
    const std::string gross = dir_ + "/" + rel;
    ::unlink(gross.c_str());
    int fd = ::open(gross.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(40) << 30), 0);
    ::close(fd);
    // Program information, DEMO (Enter), a coin, a game, the manual, then the close.
    const std::string skript = marke_ + ".scr";
    ASSERT_TRUE(pcfix::write_host_file(
        skript, "wait 30\nkey Enter\nwait 2500\nkey Enter\nwait 40\nkey Enter\nwait 40\nkey 5\nwait 20\n"
                "key Space\nwait 600\nkey h\nwait 100\nkey Enter\nwait 100\nkey Esc\nwait 100\n"));
    EXPECT_EXIT(kopflos_begrenzt(dir_, skript), testing::ExitedWithCode(0), "");
    bool ok = false;
    const std::string d = pcfix::read_host_file(dir_ + "/MIRDA/MIRDA.SHD", &ok);
    ASSERT_EQ(d.size(), sizeof(T_DYNAUT)) << "the end did not save the dynamic data";
    T_DYNAUT dyn;
    std::memcpy(&dyn, d.data(), sizeof dyn);
    EXPECT_GE(+dyn.g_spiel_anz, 1u);
  }
}

}  // namespace

namespace {

// The game directory renamed while the program runs, in the middle of the player's
// steps; and what is put under its old name then (a directory prepared beside it, moved
// there: `g_neu`, empty for none).
std::string g_alt_name, g_neu_name, g_neu;
std::vector<PlayerStep> g_umbenannt_schritte;

bool umbenennen() {
  if (::rename(g_alt_name.c_str(), g_neu_name.c_str()) != 0) _exit(7);
  if (!g_neu.empty() && ::rename(g_neu.c_str(), g_alt_name.c_str()) != 0) _exit(8);
  return true;
}

int umbenannt_programm(int argc, char** argv) {
  gametest::player_start(std::move(g_umbenannt_schritte), 400000);
  return mirda_main(argc, argv);
}

[[noreturn]] void umbenannt_lauf(const std::string& dir) {
  ohne_leckpruefung();
  systest::reset_system();
  // Program information, DEMO loaded, a coin, a game; the rename; the manual opened and
  // closed, a second game, then the close request: the end saves the game file, the
  // dynamic data and the configuration.
  g_umbenannt_schritte = {
      {[] { return modal(); }, "Enter"},
      {[] { return modal(); }, "Enter"},
      {[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 1 && umbenennen(); }, "h"},
      {[] { return modal(); }, "Esc"},
      {[] { return in_game(PHASE_START); }, "Space"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 2; }, nullptr},
  };
  std::string a[] = {"mirda", "--headless", "--dir", dir};
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), nullptr};
  _exit(host_main(4, argv, umbenannt_programm));
}

// A process that holds the lock of a game directory until it is killed.
pid_t sperre_halten(const std::string& dir) {
  int p[2];
  if (::pipe(p) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    if (::write(p[1], &ok, 1) != 1) _exit(1);
    for (;;) ::pause();
  }
  char ok = 'n';
  ::close(p[1]);
  if (pid < 0 || ::read(p[0], &ok, 1) != 1 || ok != 'y') {
    if (pid > 0) ::kill(pid, SIGKILL);
    ::close(p[0]);
    return -1;
  }
  ::close(p[0]);
  return pid;
}

}  // namespace

// The game directory is renamed while a run goes on, and under its old name there is
// then nothing, an empty directory, or another game directory (one another program holds
// the lock of): every later read (the manual, the pictures) and the end's saves go to the
// renamed directory, the run ends with status 0, and whatever is under the old name is
// neither read nor changed.
TEST_F(HartLauf, RenamedGameDirectoryKeepsTheRunInIt) {
  enum class Neu { nichts, leer, kopie, gesperrt };
  const struct Fall {
    const char* was;
    Neu neu;
  } faelle[] = {
      {"nothing under the old name", Neu::nichts},
      {"an empty directory under the old name", Neu::leer},
      {"another game directory under the old name", Neu::kopie},
      {"another game directory, locked by another program", Neu::gesperrt},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    TearDown();
    SetUp();
    const std::string umbenannt = dir_ + ".renamed", neu = dir_ + ".new";
    ASSERT_TRUE(verz_bauen(dir_));
    ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", als_text(gueltige_spieldatei())));
    const ino_t demo_vorher = inode(dir_ + "/MIRDA/SPIELDAT/DEMO.USD");
    const ino_t conf_vorher = inode(dir_ + "/RAVEDE/RAVEDE.PRC");
    g_alt_name = dir_;
    g_neu_name = umbenannt;
    g_neu = f.neu == Neu::nichts ? "" : neu;
    if (f.neu == Neu::leer) {
      ASSERT_EQ(::mkdir(neu.c_str(), 0777), 0);
    }
    if (f.neu == Neu::kopie || f.neu == Neu::gesperrt) {
      ASSERT_TRUE(verz_bauen(neu));
      ASSERT_TRUE(pcfix::write_host_file(neu + "/MIRDA/SPIELDAT/DEMO.USD", als_text(gueltige_spieldatei())));
    }
    const pid_t halter = f.neu == Neu::gesperrt ? sperre_halten(neu) : 0;
    ASSERT_GE(halter, 0);
    std::unique_ptr<pcfix::TreeWatch> watch;
    if (!g_neu.empty()) {
      watch = std::make_unique<pcfix::TreeWatch>(neu);
      ASSERT_TRUE(watch->ok());
    }

    EXPECT_EXIT(umbenannt_lauf(dir_), testing::ExitedWithCode(0), "");

    bool ok = false;
    const std::string d = pcfix::read_host_file(umbenannt + "/MIRDA/MIRDA.SHD", &ok);
    T_DYNAUT dyn{};
    if (d.size() == sizeof dyn) std::memcpy(&dyn, d.data(), sizeof dyn);
    EXPECT_GE(+dyn.g_spiel_anz, 2u) << "the end did not save the dynamic data there";
    const std::string u = pcfix::read_host_file(umbenannt + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
    T_DYNUSER user{};
    if (u.size() == sizeof user) std::memcpy(&user, u.data(), sizeof user);
    EXPECT_GE(+user.spiel_anz, 2u) << "the game file was not saved there";
    EXPECT_NE(inode(umbenannt + "/MIRDA/SPIELDAT/DEMO.USD"), demo_vorher);
    EXPECT_NE(inode(umbenannt + "/RAVEDE/RAVEDE.PRC"), conf_vorher) << "the configuration was not saved";
    const std::string log = pcfix::read_host_file(umbenannt + "/RAVEDE/FEHLER.TXT", &ok);
    EXPECT_EQ(log.find("kann nicht"), std::string::npos) << log;
    if (f.neu == Neu::nichts) {
      EXPECT_FALSE(da(dir_)) << "a directory was made under the old name";
      ::mkdir(dir_.c_str(), 0777);  // for TearDown
    } else {
      const std::vector<std::string> seen = watch->events();
      EXPECT_TRUE(seen.empty()) << "the directory under the old name was used: "
                                << testing::PrintToString(seen);
    }
    if (halter > 0) {
      const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
      EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the other program's lock is gone";
      ::close(fd);
      ::kill(halter, SIGKILL);
      ::waitpid(halter, nullptr, 0);
    }
    // TearDown removes the directory under the old name; the renamed one here.
    ::chmod(umbenannt.c_str(), 0777);
    pcfix::remove_tree(umbenannt);
  }
}
