// SPDX-License-Identifier: GPL-3.0-or-later
// Saving under faults: a process killed in the middle of writing any of the program's
// files leaves the previous file whole (and no stray name in the directory listing); a
// full disk makes every save report its failure and keep the previous file; a symbolic
// link inside the game directory that leads out of it is refused like "..".
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "app/m_main.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "files/userdat.h"
#include "graphics/vga.h"
#include "support/pc_fixture.h"

namespace {

// One file of the program and the routine that saves it.
struct Save {
  const char* what;
  const char* file;              // relative to the game directory
  std::function<int()> save;     // 0 = saved
  std::function<void()> change;  // changes what the next save writes
  const char* report;            // the logged report of a failed write
};

const char* const kCannotSave = "kann nicht gespeichert werden";

T_BILD* g_picture = nullptr;
T_DACBUF g_colours[10];  // ten groups: 482 bytes, room for a log line in half of them

class Saving : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    mkdirs("RAVEDE");
    mkdirs("MIRDA/SPIELDAT");
    mkdirs("MIRDA/BILDER");
    ini_inidp();
    autsa.autoprj[0] = &prjaut;
    autsa.autoprj[1] = &prjaut;
    autsa.autodyn[1] = &dynaut;
    autsa.autouser[1] = &autouser;
    dacaut[1].akt = 10;
    dacaut[1].grup = 0;
    for (int i = 0; i < 10; ++i) dacaut[1].buf[i] = &g_colours[i];
    autsa.autodac[1] = &dacaut[1];
    g_picture = bild_neu(0, 0xF, 0, 0, 40, 60);  // 9,642 bytes
    ASSERT_NE(g_picture, nullptr);
  }
  void TearDown() override {
    s_bild_loesch(g_picture);
    PcFixture::TearDown();
  }

  std::vector<Save> saves() {
    return {
        {"configuration", "RAVEDE/RAVEDE.PRC", [] { return s_pconf_speich(); },
         [] { prg_conf.dru_rand = uint16_t(prg_conf.dru_rand + 1); }, kCannotSave},
        {"colour table", "MIRDA/MIRDA.SHF", [] { return s_farb_speich(1); },
         [] { g_colours[1].reg[3].b.Rot = uint8_t((g_colours[1].reg[3].b.Rot + 1) & 63); }, kCannotSave},
        {"project", "MIRDA/MIRDA.PDA", [] { return s_autoprj_speich(1); },
         [] { prjaut.spiel_kosten = uint16_t(prjaut.spiel_kosten + 1); }, kCannotSave},
        {"dynamic data", "MIRDA/MIRDA.SHD", [] { return s_autodyn_speich(1); },
         [] { dynaut.g_spiel_anz = dynaut.g_spiel_anz + 1; }, kCannotSave},
        {"game file", "MIRDA/SPIELDAT/DEMO.USD", [] { return s_userdat_speich(1, 0); },
         [] { autouser.muenzsp_akt = autouser.muenzsp_akt + 7; }, kCannotSave},
        {"image", "MIRDA/BILDER/B.SHB", [] { return s_bild_speich(g_picture, "MIRDA\\BILDER\\B.SHB", -1); },
         [] { bild_pl_zeig(g_picture, 0)[100] ^= 0x5A; },
         "Die Datei MIRDA\\BILDER\\B.SHB|kann nicht gespeichet werden"},
    };
  }

  // Names the directory search of the program finds in directory `dos_dir`.
  std::set<std::string> names(const std::string& dos_dir) {
    std::set<std::string> n;
    PC_FFBLK ff;
    for (int r = pc_findfirst((dos_dir + "\\*.*").c_str(), &ff, 0); r == 0; r = pc_findnext(&ff))
      n.insert(ff.name);
    return n;
  }
};

std::string dos_dir_of(const char* file) {
  std::string d = file;
  d = d.substr(0, d.rfind('/'));
  for (char& c : d) if (c == '/') c = '\\';
  return d;
}

// Runs `f` in a child process whose files may not grow beyond `limit` bytes. With
// `kill_it` the write that crosses the limit kills the child (SIGXFSZ, the default
// action); otherwise the write fails as on a full disk. Returns the wait status.
int in_child(rlim_t limit, bool kill_it, const std::function<int()>& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!kill_it) signal(SIGXFSZ, SIG_IGN);
    struct rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    const int erg = f();
    _exit(erg == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(Saving, AbortInTheMiddleOfWritingLeavesTheOldFileWhole) {
  for (const Save& s : saves()) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(s.save(), 0);
    const std::string old = read_file(s.file);
    ASSERT_GT(old.size(), 64u);
    const std::set<std::string> before = names(dos_dir_of(s.file));
    s.change();

    const int status = in_child(64, true, s.save);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        << "the save was not cut off in the middle of writing (status " << status << ")";
    EXPECT_TRUE(read_file(s.file) == old) << "the previous file was damaged";
    EXPECT_EQ(names(dos_dir_of(s.file)), before) << "a half-written file is listed";

    // The next save is whole again and gives the changed contents.
    ASSERT_EQ(s.save(), 0);
    const std::string replacement = read_file(s.file);
    EXPECT_EQ(replacement.size(), old.size());
    EXPECT_FALSE(replacement == old);
  }
}

TEST_F(Saving, FullDiskReportsTheFaultAndLeavesTheOldFileWhole) {
  for (const Save& s : saves()) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(s.save(), 0);
    const std::string old = read_file(s.file);
    s.change();
    ::remove(host_path("RAVEDE/FEHLER.TXT").c_str());
    // Room for a log line but not for the whole file.
    const int status = in_child(old.size() / 2, false, s.save);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a failed save was reported as done";
    EXPECT_TRUE(read_file(s.file) == old);
    const std::string log = read_file("RAVEDE/FEHLER.TXT");
    EXPECT_NE(log.find(s.report), std::string::npos) << log;
  }
}

// ---------------------------------------------------------------------------------------
// Symbolic links.

class Links : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    outside = pcfix::make_temp_dir();
    ASSERT_FALSE(outside.empty());
    pcfix::write_host_file(outside + "/GEHEIM.USD", std::string(sizeof(T_DYNUSER), 'x'));
    pcfix::write_host_file(outside + "/B.SHB", picture_file());
    mkdirs("MIRDA/SPIELDAT");
    mkdirs("MIRDA/BILDER");
    ASSERT_EQ(::symlink((outside + "/GEHEIM.USD").c_str(), host_path("MIRDA/SPIELDAT/LINK.USD").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/B.SHB").c_str(), host_path("MIRDA/BILDER/LINK.SHB").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), host_path("MIRDA/AUSSEN").c_str()), 0);
    // A link that stays inside is followed.
    write_file("MIRDA/BILDER/ECHT.SHB", picture_file());
    ASSERT_EQ(::symlink("ECHT.SHB", host_path("MIRDA/BILDER/INNEN.SHB").c_str()), 0);
    ini_inidp();
    autsa.autoprj[0] = &prjaut;
  }
  void TearDown() override {
    pcfix::remove_tree(outside);
    PcFixture::TearDown();
  }
  static std::string picture_file() {
    T_BILD k{};
    k.pl_anz = 1;
    k.pl_mask = 1;
    k.b = 2;
    k.h = 2;
    return std::string(reinterpret_cast<const char*>(&k), sizeof k) + "abcd";
  }
  std::string outside;
};

TEST_F(Links, LinkOutsideIsRefusedLikeDotDot) {
  // "..\\" and a link out of the directory are refused alike, for reading, writing and
  // listing; nothing outside is read, changed or created.
  const std::string outside_name = outside.substr(outside.rfind('/') + 1);
  const std::string dot_dot = "..\\" + outside_name + "\\B.SHB";
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"'..' to a file outside", dot_dot},
      {"link to a file outside", "MIRDA\\BILDER\\LINK.SHB"},
      {"file in a linked directory outside", "MIRDA\\AUSSEN\\B.SHB"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(pc_fopen(f.path.c_str(), "rb"), nullptr);
    EXPECT_EQ(s_bild_lad(f.path.c_str(), -1), nullptr);
    EXPECT_EQ(pc_fopen_replace(f.path.c_str()), nullptr);
    PC_FFBLK ff;
    EXPECT_NE(pc_findfirst(f.path.c_str(), &ff, 0), 0);
  }
  // Creating a new file in a linked directory outside is refused too.
  T_BILD* b = bild_neu(0, 1, 0, 0, 2, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(s_bild_speich(b, "MIRDA\\AUSSEN\\NEU.SHB", -1), 1);
  EXPECT_EQ(s_bild_speich(b, "MIRDA\\BILDER\\LINK.SHB", -1), 1);
  s_bild_loesch(b);
  struct stat st;
  EXPECT_NE(::stat((outside + "/NEU.SHB").c_str(), &st), 0) << "a file was created outside";
  bool ok = false;
  EXPECT_EQ(pcfix::read_host_file(outside + "/B.SHB", &ok), picture_file());
  // The listing of the directory leaves the links out and keeps the rest.
  std::set<std::string> n;
  PC_FFBLK ff;
  for (int r = pc_findfirst("MIRDA\\BILDER\\*.SHB", &ff, 0); r == 0; r = pc_findnext(&ff)) n.insert(ff.name);
  EXPECT_EQ(n, (std::set<std::string>{"ECHT.SHB", "INNEN.SHB"}));
  // A link that stays inside the game directory works.
  T_BILD* inside = s_bild_lad("MIRDA\\BILDER\\INNEN.SHB", -1);
  EXPECT_NE(inside, nullptr);
  s_bild_loesch(inside);
}

TEST_F(Links, GameFileThroughALinkOutsideIsNotWritten) {
  // The game file's name is a link out of the directory: the save is refused and the
  // file outside keeps its bytes.
  autsa.autodyn[1] = &dynaut;
  autsa.autouser[1] = &autouser;
  autsa.autoprj[1] = &prjaut;
  std::memset(dynaut.user_dnam, 0, sizeof dynaut.user_dnam);
  std::memcpy(dynaut.user_dnam, "LINK", 4);
  EXPECT_EQ(s_userdat_speich(1, 0), 1);
  bool ok = false;
  EXPECT_EQ(pcfix::read_host_file(outside + "/GEHEIM.USD", &ok), std::string(sizeof(T_DYNUSER), 'x'));
}

}  // namespace
