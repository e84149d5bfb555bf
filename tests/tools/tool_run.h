// SPDX-License-Identifier: GPL-3.0-or-later
// Running mirda-tool from the tests, and a default game directory to work on.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/records.h"
#include "files/m_ls.h"
#include "host/game_dir.h"
#include "support/pc_fixture.h"

namespace toolrun {

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// A copy of the default game directory in `dir`: the one the build made with
// `mirda-tool build-default` (a test needs no build of its own).
inline bool default_game(const std::string& dir) {
  return host_copy_tree(MIRDA_BINARY_DIR "/game", dir);
}

// mirda-tool with the arguments (each quoted for the shell).
inline Result run(const std::vector<std::string>& args) {
  std::string cmd = quote(MIRDA_BINARY_DIR "/mirda-tool");
  for (const std::string& a : args) cmd += " " + quote(a);
  cmd += " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  size_t a = 0;
  while (a < s.size()) {
    size_t e = s.find('\n', a);
    if (e == std::string::npos) e = s.size();
    v.push_back(s.substr(a, e - a));
    a = e + 1;
  }
  return v;
}

// A test with a temporary folder `dir` of its own that holds a copy of the default game
// directory at `game` (dir + "/game"); the folder goes when the test ends.
class GameDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = pcfix::make_temp_dir();
    game = dir + "/game";
    ASSERT_TRUE(default_game(game));
  }
  void TearDown() override { pcfix::remove_tree(dir); }

  std::string dir, game;
};

// The project file of a game directory, read into a record and written back with its
// checksum.
inline bool read_project(const std::string& path, T_PRJAUT* prj) {
  bool ok = false;
  std::string b = pcfix::read_host_file(path, &ok);
  if (!ok || b.size() != sizeof(T_PRJAUT)) return false;
  std::memcpy(prj, b.data(), sizeof *prj);
  return true;
}
inline bool write_project(const std::string& path, T_PRJAUT* prj) {
  prj->pruefsum = s_pruefsum(prj, offsetof(T_PRJAUT, pruefsum));
  return pcfix::write_host_file(path,
                                std::string(reinterpret_cast<const char*>(prj), sizeof *prj));
}

}  // namespace toolrun
