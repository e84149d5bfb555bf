// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program twice in one process, each time on a fresh copy of the default game
// directory with the same input: the second run must leave the same files (game file,
// dynamic data, configuration, log, print file, screenshots) and the same text output as
// the first, byte for byte. Whatever the reset between runs does not put back (a global
// or a unit's own state) shows as a difference.
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
#define MIRDA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRDA_ASAN 1
#endif
#endif
#ifdef MIRDA_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include "app/m_main.h"
#include "host/game_dir.h"
#include "host/script.h"
#include "spine/spine_fixture.h"
#include "support/pc_fixture.h"

namespace {

// A session that touches much of the program: the start-up show, the file dialog, coins,
// games, the gamble keys, the manual (paged, printed to the print file), the settings and
// the program information, a screenshot, and the end by a close request (which saves
// the game file, the dynamic data and the configuration).
const char kSession[] =
    "wait 30\nkey Enter\nwait 2500\nkey Esc\nwait 40\n"
    "key 2\nkey 5\nkey 1\nwait 20\n"
    "key Space\nwait 400\nkey Space\nwait 400\nkey >\nwait 200\nkey Space\nwait 400\n"
    "key h\nwait 60\nkey PgDn\nwait 20\nkey PgDn\nwait 20\nkey Esc\nwait 40\n"
    "key e\nwait 40\nkey Esc\nwait 40\nkey p\nwait 40\nkey Enter\nwait 40\n"
    "screenshot bild.png\n"
    "key Space\nwait 600\n";

struct Result {
  int status = -1;
  std::map<std::string, std::string> files;  // relative path -> contents
  std::string ausgabe;                         // the program's text output
};

void sammeln(const std::string& root_dir, const std::string& rel, Result* e) {
  DIR* d = ::opendir((root_dir + "/" + rel).c_str());
  if (!d) return;
  while (dirent* x = ::readdir(d)) {
    const std::string n = x->d_name;
    if (n == "." || n == ".." || n == PC_LOCK_FILE) continue;
    const std::string r = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    if (::lstat((root_dir + "/" + r).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      sammeln(root_dir, r, e);
    else
      e->files[r] = pcfix::read_host_file(root_dir + "/" + r);
  }
  ::closedir(d);
}

Result once(const std::string& template_dir) {
  Result e;
  const std::string dir = pcfix::make_temp_dir();
  EXPECT_TRUE(host_copy_tree(template_dir, dir));
  pcfix::reset_platform(dir);
  pc_host_set_exit_hook(sptest::end_hook);
  std::vector<ScriptCmd> cmds;
  std::string err;
  EXPECT_TRUE(script_parse(kSession, &cmds, &err)) << err;
  script_play(cmds, true, dir);
  char a0[] = "mirda";
  char* argv[] = {a0, nullptr};
  try {
    e.status = mirda_main(1, argv);
  } catch (const sptest::ProgramEnd& p) {
    e.status = p.status;
  }
  s_fehl_ende();
  e.ausgabe = pc_host_console_output();
  pc_host_set_pump(nullptr);
  sammeln(dir, "", &e);
  pcfix::remove_tree(dir);
  return e;
}

TEST(TwoRuns, SecondRunInTheSameProcessLeavesTheSameFiles) {
  const std::string template_dir = std::string(MIRDA_BINARY_DIR) + "/game";
  if (!std::filesystem::exists(template_dir + "/MIRDA/MIRDA.PDA"))
    GTEST_SKIP() << "the default game directory is built by the game_dir target";
  // The program keeps its machines' blocks to the end, as a DOS program does; the reset
  // before the second run lets go of the first run's, which the leak check must not count.
#ifdef MIRDA_ASAN
  __lsan_disable();
#endif
  const Result first = once(template_dir);
#ifdef MIRDA_ASAN
  __lsan_enable();
#endif
  const Result zweit = once(template_dir);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(zweit.status, first.status);
  // The session did what it is meant to exercise.
  EXPECT_EQ(first.files.count("bild.png"), 1u);
  EXPECT_EQ(first.files.count("MIRDA/SPIELDAT/DEMO.USD"), 1u);
  for (const auto& [rel, daten] : first.files) {
    auto it = zweit.files.find(rel);
    if (it == zweit.files.end()) {
      ADD_FAILURE() << rel << " only after the first run";
      continue;
    }
    EXPECT_TRUE(it->second == daten) << rel << " differs (" << daten.size() << " and "
                                     << it->second.size() << " bytes)";
  }
  for (const auto& [rel, daten] : zweit.files)
    EXPECT_EQ(first.files.count(rel), 1u) << rel << " only after the second run";
  EXPECT_TRUE(first.ausgabe == zweit.ausgabe) << "the text output differs";
}

}  // namespace
