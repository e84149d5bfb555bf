// SPDX-License-Identifier: GPL-3.0-or-later
// The golden simulation runs of the default machine (build/game) and their reports with
// the speed figures taken out: shared by the golden test and the tests of the shards.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "support/pc_fixture.h"

namespace golden {

struct Case {
  const char* name;
  const char* strategy;
  uint64_t seed;
  int worker;
  uint64_t games;
  bool draw;
};

inline constexpr Case kCases[] = {
    {"auto_s1_w1", "auto", 1, 1, 3000, false},
    {"auto_s7_w4", "auto", 7, 4, 4001, false},
    {"collect_s2_w2", "collect", 2, 2, 3000, false},
    {"gamble_s3_w3", "gamble", 3, 3, 3000, false},
    {"random_s4_w1", "random", 4, 1, 2000, false},
    {"random_s9_w5", "random", 9, 5, 2503, false},
    {"auto_s1_w2_draw", "auto", 1, 2, 600, true},
};

inline std::string file(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::string golden_path(const Case& f) {
  return std::string(MIRDA_SOURCE_DIR) + "/tests/simulate/golden/" + f.name;
}

inline std::string game_dir() { return std::string(MIRDA_BINARY_DIR) + "/game"; }

inline std::string tool_path() { return std::string(MIRDA_BINARY_DIR) + "/mirda-tool"; }

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs the built mirda-tool with `args` (shell words).
inline ToolRun tool(const std::string& args) {
  ToolRun a;
  const std::string tmp = pcfix::make_temp_dir();
  const std::string cmd = "'" + tool_path() + "' " + args + " >'" + tmp + "/out' 2>'" + tmp +
                          "/err' </dev/null";
  const int st = std::system(cmd.c_str());
  a.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  a.out = file(tmp + "/out");
  a.err = file(tmp + "/err");
  pcfix::remove_tree(tmp);
  return a;
}

// The options of a case (without --workers).
inline std::string options(const Case& f) {
  std::string a = "--dir '" + game_dir() + "' --games " + std::to_string(f.games) +
                  " --seed " + std::to_string(f.seed) + " --strategy " + f.strategy +
                  " --no-progress";
  if (f.draw) a += " --draw";
  return a;
}

inline ToolRun simulate(const Case& f, const std::string& json) {
  return tool("simulate " + options(f) + " --workers " + std::to_string(f.worker) +
              " --json '" + json + "'");
}

// The text report without the lines of host speed (the simulated time stays).
inline std::string without_speed_text(const std::string& t) {
  std::string r;
  std::istringstream in(t);
  std::string z;
  bool continued = false;
  while (std::getline(in, z)) {
    const bool continuation = continued && z.rfind("                        ", 0) == 0;
    continued = false;
    if (continuation) continue;
    if (z.rfind("  system calls ", 0) == 0) {
      continued = true;
      continue;
    }
    if (z.rfind("  host time ", 0) == 0 || z.rfind("  games per second ", 0) == 0 ||
        z.rfind("  times real time ", 0) == 0)
      continue;
    r += z;
    r += '\n';
  }
  return r;
}

// The JSON report without the keys of host speed.
inline std::string without_speed_json(const std::string& j) {
  std::string r;
  std::istringstream in(j);
  std::string z;
  while (std::getline(in, z)) {
    bool removed = false;
    for (const char* k : {"\"host_seconds\"", "\"games_per_second_per_worker\"",
                          "\"times_real_time_per_worker\"", "\"read_write_system_calls_per_game\""})
      if (z.rfind(std::string("  ") + k, 0) == 0) removed = true;
    if (removed) continue;
    r += z;
    r += '\n';
  }
  return r;
}

}  // namespace golden
