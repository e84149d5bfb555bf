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

struct Fall {
  const char* name;
  const char* strategie;
  uint64_t saat;
  int worker;
  uint64_t spiele;
  bool zeichnen;
};

inline constexpr Fall kFaelle[] = {
    {"auto_s1_w1", "auto", 1, 1, 3000, false},
    {"auto_s7_w4", "auto", 7, 4, 4001, false},
    {"collect_s2_w2", "collect", 2, 2, 3000, false},
    {"gamble_s3_w3", "gamble", 3, 3, 3000, false},
    {"random_s4_w1", "random", 4, 1, 2000, false},
    {"random_s9_w5", "random", 9, 5, 2503, false},
    {"auto_s1_w2_draw", "auto", 1, 2, 600, true},
};

inline std::string datei(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::string pfad(const Fall& f) {
  return std::string(MIRDA_SOURCE_DIR) + "/tests/simulate/golden/" + f.name;
}

inline std::string spiel_verz() { return std::string(MIRDA_BINARY_DIR) + "/game"; }

inline std::string tool_pfad() { return std::string(MIRDA_BINARY_DIR) + "/mirda-tool"; }

struct Lauf {
  int status = -1;
  std::string out, err;
};

// Runs the built mirda-tool with `args` (shell words).
inline Lauf tool(const std::string& args) {
  Lauf a;
  const std::string tmp = pcfix::make_temp_dir();
  const std::string cmd = "'" + tool_pfad() + "' " + args + " >'" + tmp + "/out' 2>'" + tmp +
                          "/err' </dev/null";
  const int st = std::system(cmd.c_str());
  a.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  a.out = datei(tmp + "/out");
  a.err = datei(tmp + "/err");
  pcfix::remove_tree(tmp);
  return a;
}

// The options of a case (without --workers).
inline std::string optionen(const Fall& f) {
  std::string a = "--dir '" + spiel_verz() + "' --games " + std::to_string(f.spiele) +
                  " --seed " + std::to_string(f.saat) + " --strategy " + f.strategie +
                  " --no-progress";
  if (f.zeichnen) a += " --draw";
  return a;
}

inline Lauf simulate(const Fall& f, const std::string& json) {
  return tool("simulate " + optionen(f) + " --workers " + std::to_string(f.worker) +
              " --json '" + json + "'");
}

// The text report without the lines of host speed (the simulated time stays).
inline std::string ohne_tempo_text(const std::string& t) {
  std::string r;
  std::istringstream in(t);
  std::string z;
  bool fortsetzung = false;
  while (std::getline(in, z)) {
    const bool weiter = fortsetzung && z.rfind("                        ", 0) == 0;
    fortsetzung = false;
    if (weiter) continue;
    if (z.rfind("  system calls ", 0) == 0) {
      fortsetzung = true;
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
inline std::string ohne_tempo_json(const std::string& j) {
  std::string r;
  std::istringstream in(j);
  std::string z;
  while (std::getline(in, z)) {
    bool weg = false;
    for (const char* k : {"\"host_seconds\"", "\"games_per_second_per_worker\"",
                          "\"times_real_time_per_worker\"", "\"read_write_system_calls_per_game\""})
      if (z.rfind(std::string("  ") + k, 0) == 0) weg = true;
    if (weg) continue;
    r += z;
    r += '\n';
  }
  return r;
}

}  // namespace golden
