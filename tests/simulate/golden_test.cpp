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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "simulate/golden.h"
#include "support/pc_fixture.h"

namespace {

using golden::Case;

class SimGolden : public ::testing::TestWithParam<Case> {};

TEST_P(SimGolden, ReportsAsBefore) {
  const Case& f = GetParam();
  const std::string tmp = pcfix::make_temp_dir();
  const golden::ToolRun a = golden::simulate(f, tmp + "/r.json");
  ASSERT_EQ(a.status, 0) << a.err;
  const std::string text = golden::without_speed_text(a.out);
  const std::string json = golden::without_speed_json(golden::file(tmp + "/r.json"));
  pcfix::remove_tree(tmp);
  ASSERT_NE(json.find("\"games\": "), std::string::npos);
  const std::string base = golden::golden_path(f);
  if (std::getenv("MIRDA_GOLDEN_UPDATE")) {
    std::ofstream(base + ".txt", std::ios::binary) << text;
    std::ofstream(base + ".json", std::ios::binary) << json;
    GTEST_SKIP() << "written " << base;
  }
  EXPECT_EQ(text, golden::file(base + ".txt")) << f.name;
  EXPECT_EQ(json, golden::file(base + ".json")) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SimGolden, ::testing::ValuesIn(golden::kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.name);
                         });

// The shards of each run, played one by one and merged in a shuffled order, give the
// golden report too.
TEST_P(SimGolden, ShardsAndMergeAsBefore) {
  const Case& f = GetParam();
  if (std::getenv("MIRDA_GOLDEN_UPDATE")) GTEST_SKIP();
  const std::string tmp = pcfix::make_temp_dir();
  std::string parts;
  for (int k = f.worker; k >= 1; --k) {
    const std::string part = tmp + "/p" + std::to_string(k) + ".json";
    const golden::ToolRun s = golden::tool("simulate " + golden::options(f) + " --shard " +
                                        std::to_string(k) + "/" + std::to_string(f.worker) +
                                        " --part '" + part + "'");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_TRUE(s.out.empty()) << s.out;
    parts += " '" + part + "'";
  }
  const golden::ToolRun m = golden::tool("merge --json '" + tmp + "/m.json'" + parts);
  ASSERT_EQ(m.status, 0) << m.err;
  const std::string json = golden::without_speed_json(golden::file(tmp + "/m.json"));
  pcfix::remove_tree(tmp);
  EXPECT_EQ(golden::without_speed_text(m.out), golden::file(golden::golden_path(f) + ".txt")) << f.name;
  EXPECT_EQ(json, golden::file(golden::golden_path(f) + ".json")) << f.name;
}

// A description's own symbol names name the win rows, in the report of a run and in that
// of merged shards, and change nothing else; shards named differently are no one run.
TEST(SimOwnNames, WinRowsNamedWithTheDescriptionsSymbols) {
  if (std::getenv("MIRDA_GOLDEN_UPDATE")) GTEST_SKIP();
  const golden::Case& f = golden::kCases[1];  // four workers
  const std::string tmp = pcfix::make_temp_dir();
  const std::string names = tmp + "/namen.txt";
  {
    std::ofstream t(names, std::ios::binary);
    t << "[namen]\nsymbol erdbeer = 0x00800000   # the cherry's bits, drawn as a strawberry\n";
  }
  std::string expected = golden::file(golden::golden_path(f) + ".txt");
  int renamed = 0;
  for (size_t p; (p = expected.find("kirsche")) != std::string::npos; ++renamed)
    expected.replace(p, 7, "erdbeer");
  ASSERT_GT(renamed, 0);

  const std::string opts = golden::options(f) + " --namen '" + names + "'";
  const golden::ToolRun r = golden::tool("simulate " + opts + " --workers " + std::to_string(f.worker));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(golden::without_speed_text(r.out), expected);

  std::string parts;
  for (int k = 1; k <= f.worker; ++k) {
    const std::string part = tmp + "/p" + std::to_string(k) + ".json";
    const golden::ToolRun s = golden::tool("simulate " + opts + " --shard " + std::to_string(k) + "/" +
                                           std::to_string(f.worker) + " --part '" + part + "'");
    ASSERT_EQ(s.status, 0) << s.err;
    parts += " '" + part + "'";
  }
  const golden::ToolRun m = golden::tool("merge" + parts);
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(golden::without_speed_text(m.out), expected);

  // Shard 1 again without the names.
  const golden::ToolRun s = golden::tool("simulate " + golden::options(f) + " --shard 1/" +
                                         std::to_string(f.worker) + " --part '" + tmp + "/p1.json'");
  ASSERT_EQ(s.status, 0) << s.err;
  const golden::ToolRun mixed = golden::tool("merge" + parts);
  EXPECT_EQ(mixed.status, 2);
  EXPECT_NE(mixed.err.find("(the names of the win rows (--namen))"), std::string::npos) << mixed.err;
  EXPECT_TRUE(mixed.out.empty());
  pcfix::remove_tree(tmp);
}

// Parts that do not make one run are refused with one line and status 2.
TEST(SimMerge, PartsThatDoNotBelongTogether) {
  const std::string tmp = pcfix::make_temp_dir();
  const golden::Case f{"teil", "auto", 3, 3, 90, false};
  auto part = [&](const std::string& name, int k, int n, uint64_t seed) {
    golden::Case g = f;
    g.seed = seed;
    const golden::ToolRun s = golden::tool("simulate " + golden::options(g) + " --shard " +
                                        std::to_string(k) + "/" + std::to_string(n) +
                                        " --part '" + tmp + "/" + name + "'");
    EXPECT_EQ(s.status, 0) << s.err;
    return " '" + tmp + "/" + name + "'";
  };
  const std::string p1 = part("p1", 1, 3, 3), p2 = part("p2", 2, 3, 3), p3 = part("p3", 3, 3, 3);
  const std::string foreign = part("fremd", 3, 3, 4), four = part("vier", 3, 4, 3);
  // A part whose counts were changed by hand, a cut-off part and a file of another kind.
  std::string z = golden::file(tmp + "/p2");
  const size_t w = z.find("\"won\": ");
  ASSERT_NE(w, std::string::npos);
  z.insert(w + 7, "1");
  std::ofstream(tmp + "/falsch", std::ios::binary) << z;
  std::ofstream(tmp + "/kurz", std::ios::binary) << z.substr(0, z.size() / 2);
  std::ofstream(tmp + "/anders", std::ios::binary) << "{\"machine\": \"x\"}\n";
  const struct {
    std::string parts, message;
  } cases[] = {
      {p1 + p2, "shard 3 of 3 is missing"},
      {p1 + p2 + p3 + p2, "is given twice"},
      {p1 + p2 + foreign, "belongs to another run"},
      {p1 + p2 + four, "belongs to another run"},
      {p1 + " '" + tmp + "/falsch'" + p3, "do not add up"},
      {p1 + " '" + tmp + "/kurz'" + p3, "not JSON"},
      {" '" + tmp + "/anders'", "not a partial result"},
      {" '" + tmp + "/fehlt'", "cannot read"},
      {"", "no parts given"},
  };
  for (const auto& c : cases) {
    const golden::ToolRun m = golden::tool("merge" + c.parts);
    EXPECT_EQ(m.status, 2) << c.parts << "\n" << m.err;
    EXPECT_TRUE(m.out.empty()) << c.parts;
    EXPECT_EQ(std::count(m.err.begin(), m.err.end(), '\n'), 1) << m.err;
    EXPECT_NE(m.err.find(c.message), std::string::npos) << c.message << "\n" << m.err;
  }
  // The three parts that belong together do make the report.
  const golden::ToolRun good = golden::tool("merge" + p3 + p1 + p2);
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_NE(good.out.find("90 games, strategy auto, seed 3, 3 worker(s)"), std::string::npos) << good.out;
  pcfix::remove_tree(tmp);
}

// The filter takes out exactly the speed lines.
TEST(SimGoldenFilter, OnlyTheSpeedLines) {
  const std::string t =
      "Speed\n"
      "  game time simulated   37 s (0.0 h), 681 cycles\n"
      "  host time             0.60 s (slowest worker), 0.60 s summed\n"
      "  games per second      33082 per worker, 33082 together\n"
      "  times real time       624974 per worker, 624974 together\n"
      "  system calls          0.008 per game (reads and writes of the workers in their\n"
      "                        games, from the kernel's counters in /proc/self/io)\n"
      "\nThe system logged 2 report(s)\n";
  EXPECT_EQ(golden::without_speed_text(t),
            "Speed\n  game time simulated   37 s (0.0 h), 681 cycles\n"
            "\nThe system logged 2 report(s)\n");
  const std::string j =
      "  \"cycles\": 681476,\n"
      "  \"host_seconds\": {\"slowest_worker\": 0.3, \"summed\": 0.6},\n"
      "  \"games_per_second_per_worker\": 35914.76,\n"
      "  \"times_real_time_per_worker\": 672150.8,\n"
      "  \"read_write_system_calls_per_game\": 0.158,\n"
      "  \"reports_logged\": 0\n";
  EXPECT_EQ(golden::without_speed_json(j), "  \"cycles\": 681476,\n  \"reports_logged\": 0\n");
}

}  // namespace
