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
void without_leak_check() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

const char kEndMark[] = "/LAUF.ENDE";  // written when mirda_main came back

// The default game directory of the build (every picture and the manual), copied, with
// the output of the manual going to a print file.
bool build_dir(const std::string& dir) {
  const std::string templ = std::string(MIRDA_BINARY_DIR) + "/game";
  if (!host_copy_tree(templ, dir)) {
    ADD_FAILURE() << "no default game directory in " << templ << " (target game_dir)";
    return false;
  }
  bool ok = false;
  std::string conf_bytes = pcfix::read_host_file(dir + "/RAVEDE/RAVEDE.PRC", &ok);
  if (!ok || conf_bytes.size() != sizeof(T_PRG_CONF)) return false;
  T_PRG_CONF c;
  std::memcpy(&c, conf_bytes.data(), sizeof c);
  c.dru_ausgabe = 2;
  conf_bytes.assign(reinterpret_cast<const char*>(&c), sizeof c);
  ::unlink((dir + "/MIRDA/SPIELDAT/DEMO.USD").c_str());
  ::unlink((dir + "/MIRDA/MIRDA.SHD").c_str());
  return pcfix::write_host_file(dir + "/RAVEDE/RAVEDE.PRC", conf_bytes);
}

// Host file outside the game directory that the exit of a run writes: its status, and
// "Stopp" when the error routine's nesting stop ended it instead of the regular end.
std::string g_end_file;
void note_end(int status) {
  if (g_end_file.empty()) return;
  const bool stopped = pc_host_console_output().find("Endlosschleife") != std::string::npos;
  std::ofstream(g_end_file) << status << (stopped ? " Stopp" : " regulaer");
}

[[noreturn]] void program_run(const std::string& dir, std::vector<PlayerStep> steps) {
  without_leak_check();
  pcfix::reset_platform(dir);
  pc_host_set_exit_hook(note_end);
  gametest::player_start(std::move(steps), 400000);
  char a0[] = "mirda";
  char* argv[] = {a0, nullptr};
  const int status = mirda_main(1, argv);
  std::ofstream(dir + kEndMark) << status;
  _exit(0);
}

T_DYNUSER valid_game_file() {
  T_DYNUSER u = autouser;
  u.muenzsp_akt = 33;
  u.pruefsumme = 0;
  u.pruefsumme = s_userdat_summe(&u, offsetof(T_DYNUSER, pruefsumme));
  return u;
}
std::string as_text(const T_DYNUSER& u) {
  return std::string(reinterpret_cast<const char*>(&u), sizeof u);
}

bool present(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}
// The inode of a host file (a save puts a new file in place of the old one), 0 if none.
ino_t inode(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class FaultRun : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    dir_ = pcfix::make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    mark_ = dir_ + ".marke";
  }
  void TearDown() override {
    if (::system(("chmod -R u+w '" + dir_ + "'").c_str()) != 0) {}
    pcfix::remove_tree(dir_);
    ::unlink(mark_.c_str());
  }
  std::string dir_, mark_;
};

std::string g_mark;
std::string g_log;          // host path of the error log
bool g_disk_full = false;  // the disk fills up before the save at the end

// A full disk from now on: the log (emptied first; it is appended to) has room for a few
// lines, the game file (3,193 bytes) does not fit any more.
void disk_full() {
  if (::truncate(g_log.c_str(), 0) != 0 && errno != ENOENT) _exit(6);
  const rlim_t limit = 3100;
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit r{limit, limit};
  setrlimit(RLIMIT_FSIZE, &r);
}

// Loads DEMO, inserts a coin, plays a game, asks to end and to save (the save fails:
// "Abbruch" plays on), plays two more games, then the window is closed.
std::vector<PlayerStep> play_save_play_on() {
  return {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // load DEMO
      {[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 1; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
      {[] {
         if (!modal()) return false;
         if (g_disk_full) disk_full();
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
         std::ofstream(g_mark) << uint32_t(usr1()->spiel_anz);  // a copy: the field is packed
         return true;
       },
       nullptr},
  };
}

[[noreturn]] void faulty_run(const std::string& dir, bool read_only) {
  if (read_only) {
    // Root writes anywhere: run as an ordinary user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(5);
  } else {
    g_disk_full = true;
  }
  g_log = dir + "/RAVEDE/FEHLER.TXT";
  program_run(dir, play_save_play_on());
}

TEST_F(FaultRun, FullDiskAndReadOnlyDirectoryPlayOn) {
  // The saves of the game file fail (a full disk: the write fails; a directory that
  // cannot be written: the file cannot be created). The failure is logged where the log
  // can be written, the end question comes back, and the game goes on; the game file
  // that was loaded is not touched.
  struct Case {
    const char* what;
    bool read_only;
  } cases[] = {{"full disk", false}, {"read-only game directory", true}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    TearDown();
    SetUp();
    g_mark = mark_;
    g_end_file = mark_ + ".ende";
    ASSERT_TRUE(build_dir(dir_));
    pcfix::remove_tree(dir_ + "/ANLEIT.SAV");
    const std::string old = as_text(valid_game_file());
    ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", old));
    const ino_t conf_before = inode(dir_ + "/RAVEDE/RAVEDE.PRC");
    if (f.read_only) {
      ASSERT_EQ(::system(("chmod -R a+rX,a-w '" + dir_ + "'").c_str()), 0);
    }
    EXPECT_EXIT(faulty_run(dir_, f.read_only), testing::ExitedWithCode(3), "");
    bool ok = false;
    // The game file's save at the end fails too: the end says so with its status.
    EXPECT_EQ(pcfix::read_host_file(g_end_file, &ok), "3 regulaer") << "the regular end did not run";
    ::unlink(g_end_file.c_str());
    if (!f.read_only) {
      // Both fit below the limit of the full disk: the end wrote them.
      const std::string d = pcfix::read_host_file(dir_ + "/MIRDA/MIRDA.SHD", &ok);
      ASSERT_EQ(d.size(), sizeof(T_DYNAUT));
      T_DYNAUT dyn;
      std::memcpy(&dyn, d.data(), sizeof dyn);
      EXPECT_GE(+dyn.g_spiel_anz, 3u);
      EXPECT_NE(inode(dir_ + "/RAVEDE/RAVEDE.PRC"), conf_before) << "the configuration was not saved";
    }
    EXPECT_TRUE(pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", &ok) == old)
        << "the loaded game file was changed";
    const std::string played = pcfix::read_host_file(mark_, &ok);
    EXPECT_TRUE(ok) << "the game did not go on after the failed save";
    EXPECT_GE(std::atoi(played.c_str()), 3);
    EXPECT_FALSE(present(dir_ + kEndMark)) << "the close did not end the run";
    if (!f.read_only) {
      const std::string log = pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.TXT", &ok);
      EXPECT_NE(log.find("s_userdat_speich|3|Die Datei|MIRDA\\SPIELDAT\\DEMO.USD|kann nicht "
                         "gespeichert werden !"),
                std::string::npos)
          << log;
    }
  }
}

TEST_F(FaultRun, MissingGameDirectory) {
  // Without MIRDA\SPIELDAT the game file is announced as new, play goes on, the save at
  // the end cannot create it and says so, "(N)ein" ends the run in order and the dynamic
  // data is written.
  ASSERT_TRUE(build_dir(dir_));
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
  EXPECT_EXIT(program_run(dir_, std::move(s)), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(present(dir_ + kEndMark)) << "the run did not come to its regular end";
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

TEST_F(FaultRun, MissingPrintDirectory) {
  // Without ANLEIT.SAV printing the manual to a file reports that the file cannot be
  // opened; the manual and the game go on.
  ASSERT_TRUE(build_dir(dir_));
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
  EXPECT_EXIT(program_run(dir_, std::move(s)), testing::ExitedWithCode(0), "");
  bool ok = false;
  const std::string log = pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.TXT", &ok);
  // (the log is UTF-8)
  EXPECT_NE(log.find("!|3|Die Anleitungsdatei|ANLEIT.SAV\\DEMO.TXT|kann nicht geöffnet werden !"),
            std::string::npos)
      << log;
  EXPECT_FALSE(present(dir_ + "/ANLEIT.SAV"));
  const std::string u = pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
  ASSERT_EQ(u.size(), sizeof(T_DYNUSER)) << "the game did not go on to its close";
  T_DYNUSER user;
  std::memcpy(&user, u.data(), sizeof user);
  EXPECT_GE(+user.spiel_anz, 1u);
}

// ---------------------------------------------------------------------------------------
// The end of the headless script (a close request) inside a modal screen.

[[noreturn]] void headless(const std::string& dir, const std::string& script) {
  without_leak_check();
  pcfix::write_host_file(dir + "/lauf.txt", script);
  std::string d = dir, s = dir + "/lauf.txt";
  char a0[] = "mirda", a1[] = "--headless", a2[] = "--dir", a4[] = "--script";
  char* argv[] = {a0, a1, a2, d.data(), a4, s.data(), nullptr};
  const int status = host_main(6, argv, mirda_main);
  _exit(status == 0 ? 10 : status);  // coming back means the close did not end the run
}

TEST_F(FaultRun, ScriptEndInDialogsEndsInOrder) {
  // The script ends while the screen named waits; the run ends with status 0 through the
  // close request, the game file and the dynamic data are whole, the configuration too.
  const std::string to_game = "wait 40\nkey Enter\nwait 1500\nkey Esc\nwait 60\n";
  struct Case {
    const char* what;
    std::string script;
    bool game_file;  // a user record is in use, so the close saves it
  } cases[] = {
      {"program information", "wait 40\n", false},
      {"file dialog of the start", "wait 40\nkey Enter\nwait 1500\n", true},
      {"settings", to_game + "key e\nwait 20\n", true},
      {"key help", to_game + "key ?\nwait 20\n", true},
      {"end question", to_game + "key q\nwait 20\n", true},
      {"manual", to_game + "key h\nwait 20\n", true},
      {"output settings from the manual", to_game + "key h\nwait 20\nkey d\nwait 20\n", true},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    const std::string dir = pcfix::make_temp_dir();
    ASSERT_TRUE(build_dir(dir));
    EXPECT_EXIT(headless(dir, f.script), testing::ExitedWithCode(0), "");
    bool ok = false;
    const std::string u = pcfix::read_host_file(dir + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
    EXPECT_EQ(ok, f.game_file);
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

TEST_F(FaultRun, CloseOnTheSavePathSavesTheLoadedFile) {
  // Load DEMO, play, quit, and pick the other player's OTHER in the save dialog: the
  // close request comes while the overwrite question shows, or in the save dialog shown
  // again after "Nein". The loaded game goes to DEMO.USD, OTHER.USD stays as it was and
  // the remembered name in MIRDA.SHD is DEMO.
  const std::string to_question =
      "wait 40\nkey Enter\nwait 1500\nkey Enter\nwait 100\nkey 5\nwait 400\nkey q\n"
      "wait 20\nkey Enter\nwait 20\nclick 372 282\nwait 5\n" +
      [] {
        std::string s;
        for (int i = 0; i < 8; ++i) s += "key Backspace\n";
        return s;
      }() +
      "type OTHER\nwait 5\nkey Enter\nwait 5\nkey Enter\nwait 20\n";
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"overwrite question", to_question},
      {"save dialog after \"Nein\"", to_question + "key n\nwait 20\n"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    const std::string dir = pcfix::make_temp_dir();
    ASSERT_TRUE(build_dir(dir));
    T_DYNUSER other = valid_game_file();
    other.muenzsp_akt = 7777;
    other.pruefsumme = 0;
    other.pruefsumme = s_userdat_summe(&other, offsetof(T_DYNUSER, pruefsumme));
    ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/SPIELDAT/DEMO.USD", as_text(valid_game_file())));
    ASSERT_TRUE(pcfix::write_host_file(dir + "/MIRDA/SPIELDAT/OTHER.USD", as_text(other)));
    EXPECT_EXIT(headless(dir, f.script), testing::ExitedWithCode(0), "");
    bool ok = false;
    EXPECT_TRUE(pcfix::read_host_file(dir + "/MIRDA/SPIELDAT/OTHER.USD", &ok) == as_text(other))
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
bool fill(const std::string& dir, bool inodes) {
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
  bool full = false;
  for (;;) {
    const ssize_t n = ::write(fd, block, sizeof block);
    if (n > 0) continue;
    full = n < 0 && errno == ENOSPC;
    break;
  }
  // The last partial block.
  while (::write(fd, block, 1) == 1) {}
  ::close(fd);
  return full;
}

std::string g_dir;   // the game directory of the run
bool g_inodes = false;

TEST_F(FaultRun, BoxOnAFullDiskOrWithoutInodesPlaysOn) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  struct Case {
    const char* what;
    bool inodes;
  } cases[] = {{"full disk", false}, {"no free inodes", true}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    TearDown();
    SetUp();
    const std::string opt = f.inodes ? "size=16m,nr_inodes=400" : "size=4m";
    if (::system(("mount -t tmpfs -o " + opt + " mirda-test '" + dir_ + "' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "tmpfs cannot be mounted here";
    struct Unmount {
      std::string d;
      ~Unmount() {
        if (::system(("umount '" + d + "'").c_str()) != 0) {}
      }
    } unmount{dir_};
    g_mark = mark_;
    g_end_file = mark_ + ".ende";
    g_dir = dir_;
    g_inodes = f.inodes;
    ASSERT_TRUE(build_dir(dir_));
    pcfix::remove_tree(dir_ + "/ANLEIT.SAV");
    ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", as_text(valid_game_file())));
    std::vector<PlayerStep> s = {
        {[] { return modal(); }, "Enter"},  // program information
        {[] { return modal(); }, "Enter"},  // load DEMO
        {[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, "5"},
        {[] {
           if (!(in_game(PHASE_START) && usr1()->spiel_anz >= 1)) return false;
           if (!fill(g_dir, g_inodes)) _exit(7);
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
           std::ofstream(g_mark) << uint32_t(usr1()->spiel_anz);
           // Room again for the end.
           pcfix::remove_tree(g_dir + "/FUELL");
           return true;
         },
         nullptr},
    };
    EXPECT_EXIT(program_run(dir_, std::move(s)), testing::ExitedWithCode(0), "");
    bool ok = false;
    EXPECT_GE(std::atoi(pcfix::read_host_file(mark_, &ok).c_str()), 3) << "play did not go on";
    EXPECT_EQ(pcfix::read_host_file(g_end_file, &ok), "0 regulaer") << "the regular end did not run";
    ::unlink(g_end_file.c_str());
    const std::string d = pcfix::read_host_file(dir_ + "/MIRDA/MIRDA.SHD", &ok);
    ASSERT_EQ(d.size(), sizeof(T_DYNAUT)) << "the end did not save the dynamic data";
    T_DYNAUT dyn;
    std::memcpy(&dyn, d.data(), sizeof dyn);
    EXPECT_GE(+dyn.g_spiel_anz, 3u);
  }
}

TEST_F(FaultRun, MachineDirectoryGoneWhileABoxWaitsForTheClose) {
  // While a report's box waits, MIRDA is removed and the window is closed: the save of
  // the game file fails and is logged, and the rest of the end still runs (the
  // configuration is saved).
  g_end_file = mark_ + ".ende";
  g_dir = dir_;
  ASSERT_TRUE(build_dir(dir_));
  pcfix::remove_tree(dir_ + "/ANLEIT.SAV");
  ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", as_text(valid_game_file())));
  const ino_t conf_before = inode(dir_ + "/RAVEDE/RAVEDE.PRC");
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
         pcfix::remove_tree(g_dir + "/MIRDA");
         return true;
       },
       nullptr},
  };
  EXPECT_EXIT(program_run(dir_, std::move(s)), testing::ExitedWithCode(3), "");
  bool ok = false;
  EXPECT_EQ(pcfix::read_host_file(g_end_file, &ok), "3 regulaer") << "the regular end did not run";
  EXPECT_NE(inode(dir_ + "/RAVEDE/RAVEDE.PRC"), conf_before) << "the configuration was not saved";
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
enum class Fault { none, read_only, disk_full };

[[noreturn]] void headless_faulty(const std::string& dir, const std::string& script, Fault s) {
  without_leak_check();
  if (s == Fault::read_only && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
    _exit(5);
  if (s == Fault::disk_full) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r{3100, 3100};
    setrlimit(RLIMIT_FSIZE, &r);
  }
  systest::reset_system();
  std::string a[] = {"mirda", "--headless", "--dir", dir, "--script", script};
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

TEST_F(FaultRun, FailedSaveEndsWithStatus3) {
  struct Case {
    const char* what;
    Fault fault;
    int status;
    testing::Matcher<const std::string&> stderr_pattern;
  } cases[] = {
      {"room on the disk", Fault::none, 0,
       testing::MakeMatcher(new WithoutText("Speichern fehlgeschlagen"))},
      {"SPIELDAT cannot be written", Fault::read_only, 3,
       testing::ContainsRegex("Speichern fehlgeschlagen: MIRDA.SPIELDAT.DEMO.USD")},
      {"the disk is full", Fault::disk_full, 3,
       testing::ContainsRegex("Speichern fehlgeschlagen: MIRDA.SPIELDAT.DEMO.USD")},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(build_dir(dir_));
    ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", as_text(valid_game_file())));
    ASSERT_EQ(::system(("chmod -R a+rwX '" + dir_ + "'").c_str()), 0);
    if (f.fault == Fault::read_only) {
      ASSERT_EQ(::chmod((dir_ + "/MIRDA/SPIELDAT").c_str(), 0555), 0);
    }
    // Program information, DEMO loaded, a coin, a game, then the close request.
    const std::string script = mark_ + ".scr";
    ASSERT_TRUE(pcfix::write_host_file(
        script, "wait 30\nkey Enter\nwait 2500\nkey Enter\nwait 40\nkey 5\nwait 20\nkey Space\nwait 600\n"));
    EXPECT_EXIT(headless_faulty(dir_, script, f.fault), testing::ExitedWithCode(f.status),
                f.stderr_pattern);
    bool ok = false;
    const std::string log = pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.TXT", &ok);
    EXPECT_EQ(log.find("SPIELDAT\\DEMO.USD|kann nicht") != std::string::npos, f.status != 0) << log;
    // The next start: the log that tells of the failed save is kept.
    ASSERT_TRUE(pcfix::write_host_file(script, "wait 2\nclose\n"));
    ::chmod((dir_ + "/MIRDA/SPIELDAT").c_str(), 0777);
    EXPECT_EXIT(headless_faulty(dir_, script, Fault::none), testing::ExitedWithCode(0), "");
    EXPECT_EQ(pcfix::read_host_file(dir_ + "/RAVEDE/FEHLER.ALT", &ok), f.status != 0 ? log : "");
  }
}

}  // namespace

namespace {

[[noreturn]] void headless_limited(const std::string& dir, const std::string& script) {
  without_leak_check();
  // Far less address space than any of the large files would need if read whole.
  struct rlimit r{rlim_t(2) << 30, rlim_t(2) << 30};
  setrlimit(RLIMIT_AS, &r);
  systest::reset_system();
  std::string a[] = {"mirda", "--headless", "--dir", dir, "--script", script};
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(),
                  nullptr};
  _exit(host_main(6, argv, mirda_main));
}

// A file of 40 GB (sparse) in the game directory is refused like one that cannot be
// read, before any of it is read; the session goes on and its end saves the machine's
// dynamic data. Files the program reads at start, while playing and on demand.
TEST_F(FaultRun, HugeFileIsRefusedAndPlayGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit does not go with the sanitizer's shadow memory";
#endif
  const char* const files[] = {"MIRDA/MIRDA.ANL", "MIRDA/BILDER/t1.SHB", "mirda.ini",
                                 "RAVEDE/FEHLER.TXT", "MIRDA/SPIELDAT/DEMO.USD"};
  for (const char* rel : files) {
    SCOPED_TRACE(rel);
    TearDown();
    SetUp();
    ASSERT_TRUE(build_dir(dir_));
    const std::string big = dir_ + "/" + rel;
    ::unlink(big.c_str());
    int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(40) << 30), 0);
    ::close(fd);
    // Program information, DEMO (Enter), a coin, a game, the manual, then the close.
    const std::string script = mark_ + ".scr";
    ASSERT_TRUE(pcfix::write_host_file(
        script, "wait 30\nkey Enter\nwait 2500\nkey Enter\nwait 40\nkey Enter\nwait 40\nkey 5\nwait 20\n"
                "key Space\nwait 600\nkey h\nwait 100\nkey Enter\nwait 100\nkey Esc\nwait 100\n"));
    EXPECT_EXIT(headless_limited(dir_, script), testing::ExitedWithCode(0), "");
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
// there: `g_replacement`, empty for none).
std::string g_old_name, g_new_name, g_replacement;
std::vector<PlayerStep> g_renamed_steps;

bool rename_dirs() {
  if (::rename(g_old_name.c_str(), g_new_name.c_str()) != 0) _exit(7);
  if (!g_replacement.empty() && ::rename(g_replacement.c_str(), g_old_name.c_str()) != 0) _exit(8);
  return true;
}

int renamed_program(int argc, char** argv) {
  gametest::player_start(std::move(g_renamed_steps), 400000);
  return mirda_main(argc, argv);
}

[[noreturn]] void renamed_run(const std::string& dir) {
  without_leak_check();
  systest::reset_system();
  // Program information, DEMO loaded, a coin, a game; the rename; the manual opened and
  // closed, a second game, then the close request: the end saves the game file, the
  // dynamic data and the configuration.
  g_renamed_steps = {
      {[] { return modal(); }, "Enter"},
      {[] { return modal(); }, "Enter"},
      {[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 1 && rename_dirs(); }, "h"},
      {[] { return modal(); }, "Esc"},
      {[] { return in_game(PHASE_START); }, "Space"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 2; }, nullptr},
  };
  std::string a[] = {"mirda", "--headless", "--dir", dir};
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), nullptr};
  _exit(host_main(4, argv, renamed_program));
}

// A process that holds the lock of a game directory until it is killed.
pid_t hold_lock(const std::string& dir) {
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
TEST_F(FaultRun, RenamedGameDirectoryKeepsTheRunInIt) {
  enum class Replacement { nothing, empty, copy, locked };
  const struct Case {
    const char* what;
    Replacement replacement;
  } cases[] = {
      {"nothing under the old name", Replacement::nothing},
      {"an empty directory under the old name", Replacement::empty},
      {"another game directory under the old name", Replacement::copy},
      {"another game directory, locked by another program", Replacement::locked},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    TearDown();
    SetUp();
    const std::string renamed = dir_ + ".renamed", replacement = dir_ + ".new";
    ASSERT_TRUE(build_dir(dir_));
    ASSERT_TRUE(pcfix::write_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", as_text(valid_game_file())));
    const ino_t demo_before = inode(dir_ + "/MIRDA/SPIELDAT/DEMO.USD");
    const ino_t conf_before = inode(dir_ + "/RAVEDE/RAVEDE.PRC");
    g_old_name = dir_;
    g_new_name = renamed;
    g_replacement = f.replacement == Replacement::nothing ? "" : replacement;
    if (f.replacement == Replacement::empty) {
      ASSERT_EQ(::mkdir(replacement.c_str(), 0777), 0);
    }
    if (f.replacement == Replacement::copy || f.replacement == Replacement::locked) {
      ASSERT_TRUE(build_dir(replacement));
      ASSERT_TRUE(pcfix::write_host_file(replacement + "/MIRDA/SPIELDAT/DEMO.USD", as_text(valid_game_file())));
    }
    const pid_t holder = f.replacement == Replacement::locked ? hold_lock(replacement) : 0;
    ASSERT_GE(holder, 0);
    std::unique_ptr<pcfix::TreeWatch> watch;
    if (!g_replacement.empty()) {
      watch = std::make_unique<pcfix::TreeWatch>(replacement);
      ASSERT_TRUE(watch->ok());
    }

    EXPECT_EXIT(renamed_run(dir_), testing::ExitedWithCode(0), "");

    bool ok = false;
    const std::string d = pcfix::read_host_file(renamed + "/MIRDA/MIRDA.SHD", &ok);
    T_DYNAUT dyn{};
    if (d.size() == sizeof dyn) std::memcpy(&dyn, d.data(), sizeof dyn);
    EXPECT_GE(+dyn.g_spiel_anz, 2u) << "the end did not save the dynamic data there";
    const std::string u = pcfix::read_host_file(renamed + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
    T_DYNUSER user{};
    if (u.size() == sizeof user) std::memcpy(&user, u.data(), sizeof user);
    EXPECT_GE(+user.spiel_anz, 2u) << "the game file was not saved there";
    EXPECT_NE(inode(renamed + "/MIRDA/SPIELDAT/DEMO.USD"), demo_before);
    EXPECT_NE(inode(renamed + "/RAVEDE/RAVEDE.PRC"), conf_before) << "the configuration was not saved";
    const std::string log = pcfix::read_host_file(renamed + "/RAVEDE/FEHLER.TXT", &ok);
    EXPECT_EQ(log.find("kann nicht"), std::string::npos) << log;
    if (f.replacement == Replacement::nothing) {
      EXPECT_FALSE(present(dir_)) << "a directory was made under the old name";
      ::mkdir(dir_.c_str(), 0777);  // for TearDown
    } else {
      const std::vector<std::string> seen = watch->events();
      EXPECT_TRUE(seen.empty()) << "the directory under the old name was used: "
                                << testing::PrintToString(seen);
    }
    if (holder > 0) {
      const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
      EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the other program's lock is gone";
      ::close(fd);
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
    }
    // TearDown removes the directory under the old name; the renamed one here.
    ::chmod(renamed.c_str(), 0777);
    pcfix::remove_tree(renamed);
  }
}
