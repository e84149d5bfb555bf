// SPDX-License-Identifier: GPL-3.0-or-later
// One program per game directory: the lock is taken by a real second process, a second
// mirda stops with one line and status 1 before touching anything, and the kernel drops
// the lock of a process that dies.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "host/game_dir.h"
#include "support/pc_fixture.h"

namespace {

// A child process that takes the lock of `dir`, reports on a pipe and sleeps until it is
// killed. Returns its pid once it holds the lock (-1 when it could not take it).
pid_t holder(const std::string& dir) {
  int p[2];
  if (pipe(p) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    std::string why;
    char ok = pc_host_lock_dir(dir, &why) ? 'y' : 'n';
    if (write(p[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(p[1]);
  char c = 0;
  bool held = read(p[0], &c, 1) == 1 && c == 'y';
  close(p[0]);
  if (!held && pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// Runs a program with its standard error in `err_file`; returns its pid.
pid_t spawn(const std::vector<std::string>& args, const std::string& err_file) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int wait_status(pid_t pid) {
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

const std::string kMirda = std::string(MIRDA_BINARY_DIR) + "/mirda";

}  // namespace

class DirLock : public PcFixture {
 protected:
  void TearDown() override {
    pc_host_unlock_dir();
    PcFixture::TearDown();
  }
};

TEST_F(DirLock, HeldByAnotherProcessUntilItDies) {
  pid_t h = holder(dir);
  ASSERT_GT(h, 0);
  EXPECT_TRUE(pc_host_dir_in_use(dir));
  std::string why;
  EXPECT_FALSE(pc_host_lock_dir(dir, &why));
  EXPECT_EQ(why, "the game directory " + dir + " is in use by another program");

  // A killed holder leaves nothing locked.
  kill(h, SIGKILL);
  waitpid(h, nullptr, 0);
  EXPECT_FALSE(pc_host_dir_in_use(dir));
  EXPECT_TRUE(pc_host_lock_dir(dir, &why)) << why;
  EXPECT_TRUE(pc_host_lock_dir(dir, &why)) << "taking it again in the same process";
  EXPECT_TRUE(pc_host_dir_in_use(dir));
  // A link in the directory under any name is never followed: nothing is made for the
  // lock.
  pc_host_unlock_dir();
  const std::string outside = pcfix::make_temp_dir();
  ASSERT_EQ(symlink((outside + "/victim").c_str(), host_path(PC_LOCK_FILE).c_str()), 0);
  EXPECT_TRUE(pc_host_lock_dir(dir, &why)) << why;
  EXPECT_NE(access((outside + "/victim").c_str(), F_OK), 0) << "the link was followed";
  pcfix::remove_tree(outside);
}

// What another program does to the names in the directory cannot take the lock away:
// the old lock file deleted, or replaced by another file.
TEST_F(DirLock, NoChangeOfANameInsideTakesTheLockAway) {
  struct Case {
    const char* what;
    bool replace;  // else deleted
  } cases[] = {{"lock file deleted", false}, {"lock file replaced", true}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    const std::string game = dir + "/spiel";
    ::mkdir(game.c_str(), 0755);
    const std::string lock = game + "/" + PC_LOCK_FILE;
    pcfix::write_host_file(lock, "");
    pid_t h = holder(game);
    ASSERT_GT(h, 0);
    unlink(lock.c_str());
    if (f.replace) {
      pcfix::write_host_file(game + "/neu", "");
      rename((game + "/neu").c_str(), lock.c_str());
    }
    std::string why;
    EXPECT_TRUE(pc_host_dir_in_use(game));
    EXPECT_FALSE(pc_host_lock_dir(game, &why)) << "a second program got the lock";
    kill(h, SIGKILL);
    waitpid(h, nullptr, 0);
    pcfix::remove_tree(game);
  }
}

// The real program: while one mirda plays in the directory a second one says so in one
// line, exits with 1 and writes nothing; the first one is unaffected.
TEST_F(DirLock, SecondMirdaStopsBeforeTouchingAnything) {
  const std::string game = dir + "/game";
  ASSERT_TRUE(host_copy_tree(std::string(MIRDA_BINARY_DIR) + "/game", game));
  unlink((game + "/mirda.ini").c_str());
  pid_t h = holder(game);
  ASSERT_GT(h, 0);
  // A replacement file a save left: not removed while another program holds the lock.
  const std::string rest = game + "/MIRDA/SPIELDAT/.DEMO.USD.Ab12Cd";
  ASSERT_TRUE(pcfix::write_host_file(rest, "halb"));
  const std::string err = dir + "/second.err";
  int st = wait_status(spawn({kMirda, "--headless", "--dir", game}, err));
  EXPECT_EQ(st, 1);
  EXPECT_EQ(access(rest.c_str(), F_OK), 0) << "removed while the directory was in use";
  EXPECT_EQ(pcfix::read_host_file(err), "mirda: the game directory " + game +
                                            " is in use by another program\n");
  EXPECT_NE(access((game + "/mirda.ini").c_str(), F_OK), 0) << "the second program wrote mirda.ini";
  kill(h, SIGKILL);
  waitpid(h, nullptr, 0);

  // mirda-tool check reports it; the next start of mirda removes it.
  const std::string out = dir + "/check.out";
  pid_t c = fork();
  if (c == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    execl((std::string(MIRDA_BINARY_DIR) + "/mirda-tool").c_str(), "mirda-tool", "check",
          "--dir", game.c_str(), (char*)nullptr);
    _exit(127);
  }
  EXPECT_EQ(wait_status(c), 1);
  EXPECT_NE(pcfix::read_host_file(out).find("MIRDA\\SPIELDAT\\.DEMO.USD.Ab12Cd: file: replacement "
                                            "file left by a save that was cut off"),
            std::string::npos)
      << pcfix::read_host_file(out);

  // A first mirda that runs holds the lock itself: a second one is refused meanwhile.
  const std::string script = dir + "/lang.txt";
  ASSERT_TRUE(pcfix::write_host_file(script, "wait 40\n"));
  pid_t first = spawn({kMirda, "--headless", "--realtime", "--dir", game, "--script", script},
                      dir + "/first.err");
  bool seen = false;
  for (int i = 0; i < 400 && !seen; ++i) {
    seen = pc_host_dir_in_use(game);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(wait_status(spawn({kMirda, "--headless", "--dir", game}, err)), 1);
  EXPECT_EQ(wait_status(first), 0) << pcfix::read_host_file(dir + "/first.err");
  EXPECT_FALSE(pc_host_dir_in_use(game));
  EXPECT_NE(access(rest.c_str(), F_OK), 0) << "left after the start";
}

// Which names are the replacement files of a save: ".NAME.XXXXXX" with a DOS name, in
// the directory and below, no link followed; nothing else.
TEST_F(DirLock, LeftoverReplacementFilesAreFoundByTheirPattern) {
  const std::string outside = pcfix::make_temp_dir();
  pcfix::write_host_file(outside + "/.X.USD.ABCDEF", "");
  for (const char* f : {".MIRDA.SHD.k3J9aZ", "MIRDA/SPIELDAT/.demo.usd.000000",
                        "ANLEIT.SAV/.LPT1.PRN.ZZzz99"})
    write_file(f, "");
  for (const char* f : {".DEMO.USD.abc", "DEMO.USD.ABCDEF", ".LANGERNAME.USD.ABCDEF",
                        ".DEMO.USD.ABC-EF", "MIRDA/.mirda.lock", "MIRDA/mirda.ini.neu"})
    write_file(f, "");
  mkdirs(".X.USD.ABCDEF");
  ASSERT_EQ(symlink(outside.c_str(), host_path("AUSSEN").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/.X.USD.ABCDEF").c_str(), host_path(".L.USD.ABCDEF").c_str()), 0);
  std::vector<std::string> found;
  EXPECT_EQ(pc_host_leftover_files(dir, &found, false), 3);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{".MIRDA.SHD.k3J9aZ", "ANLEIT.SAV\\.LPT1.PRN.ZZzz99",
                                             "MIRDA\\SPIELDAT\\.demo.usd.000000"}));
  EXPECT_EQ(pc_host_leftover_files(dir, nullptr, true), 3);
  EXPECT_EQ(pc_host_leftover_files(dir, nullptr, false), 0);
  EXPECT_TRUE(exists("DEMO.USD.ABCDEF"));
  EXPECT_EQ(access((outside + "/.X.USD.ABCDEF").c_str(), F_OK), 0);
  pcfix::remove_tree(outside);
}
