// SPDX-License-Identifier: GPL-3.0-or-later
// Golden reports of mirda-tool simulate on the default machine: the text and JSON reports
// of a table of seeds, strategies, worker counts and drawing, compared byte for byte with
// the files in tests/simulate/golden/ after the speed figures (host time, games per
// second, times real time, system calls) are taken out. Work on the speed of the game
// loop must leave every other figure as it was.
//
// After an intended change of the default machine or of the reports, write the files
// anew with MIRDA_GOLDEN_UPDATE=1 in the environment and review the difference.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "simulate/golden.h"
#include "support/pc_fixture.h"

namespace {

using golden::Fall;

class SimGolden : public ::testing::TestWithParam<Fall> {};

TEST_P(SimGolden, BerichteWieVorher) {
  const Fall& f = GetParam();
  const std::string tmp = pcfix::make_temp_dir();
  const golden::Lauf a = golden::simulate(f, tmp + "/r.json");
  ASSERT_EQ(a.status, 0) << a.err;
  const std::string text = golden::ohne_tempo_text(a.out);
  const std::string json = golden::ohne_tempo_json(golden::datei(tmp + "/r.json"));
  pcfix::remove_tree(tmp);
  ASSERT_NE(json.find("\"games\": "), std::string::npos);
  const std::string basis = golden::pfad(f);
  if (std::getenv("MIRDA_GOLDEN_UPDATE")) {
    std::ofstream(basis + ".txt", std::ios::binary) << text;
    std::ofstream(basis + ".json", std::ios::binary) << json;
    GTEST_SKIP() << "written " << basis;
  }
  EXPECT_EQ(text, golden::datei(basis + ".txt")) << f.name;
  EXPECT_EQ(json, golden::datei(basis + ".json")) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Tabelle, SimGolden, ::testing::ValuesIn(golden::kFaelle),
                         [](const ::testing::TestParamInfo<Fall>& i) {
                           return std::string(i.param.name);
                         });

// The filter takes out exactly the speed lines.
TEST(SimGoldenFilter, NurDieTempoZeilen) {
  const std::string t =
      "Speed\n"
      "  game time simulated   37 s (0.0 h), 681 cycles\n"
      "  host time             0.60 s (slowest worker), 0.60 s summed\n"
      "  games per second      33082 per worker, 33082 together\n"
      "  times real time       624974 per worker, 624974 together\n"
      "  system calls          0.008 per game (reads and writes of the workers in their\n"
      "                        games, from the kernel's counters in /proc/self/io)\n"
      "\nThe system logged 2 report(s)\n";
  EXPECT_EQ(golden::ohne_tempo_text(t),
            "Speed\n  game time simulated   37 s (0.0 h), 681 cycles\n"
            "\nThe system logged 2 report(s)\n");
  const std::string j =
      "  \"cycles\": 681476,\n"
      "  \"host_seconds\": {\"slowest_worker\": 0.3, \"summed\": 0.6},\n"
      "  \"games_per_second_per_worker\": 35914.76,\n"
      "  \"times_real_time_per_worker\": 672150.8,\n"
      "  \"read_write_system_calls_per_game\": 0.158,\n"
      "  \"reports_logged\": 0\n";
  EXPECT_EQ(golden::ohne_tempo_json(j), "  \"cycles\": 681476,\n  \"reports_logged\": 0\n");
}

}  // namespace
