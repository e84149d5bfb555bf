// SPDX-License-Identifier: GPL-3.0-or-later
// Golden output of mirda-tool check: the whole text and exit status of a table of checks
// of the default machine and of a copy with faults put in, compared byte for byte with
// the files in tests/tools/golden/. Each case decides within the first round of the
// simulation (or plays none), so its output does not depend on the cores or the time
// the machine gives it.
//
// After an intended change of the checks, the simulation or the default machine, write
// the files anew with MIRDA_GOLDEN_UPDATE=1 in the environment and review the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/tool_run.h"

namespace {

struct CheckCase {
  const char* name;
  std::vector<std::string> args;  // after "check --dir DIR"
  bool faults;                    // on the copy with faults put in
};

const CheckCase kCheckCases[] = {
    {"check_default", {}, false},
    {"check_payout_max_60", {"--payout-max", "60"}, false},
    {"check_payout_min_90", {"--payout-min", "90"}, false},
    {"check_undecided", {"--payout-max", "70", "--budget", "0"}, false},
    {"check_games_8000", {"--games", "8000", "--payout-max", "80", "--budget", "0"}, false},
    {"check_faults", {"--no-simulate"}, true},
    {"check_faults_hall_only", {"--no-simulate", "RAVEDE\\RAVEDE.PDA"}, true},
};

// Faults of several kinds: project fields, a picture gone, a picture nobody names, a
// damaged colour file.
bool put_faults_in(const std::string& dir) {
  const std::string pda = dir + "/MIRDA/MIRDA.PDA";
  T_PRJAUT p{};
  if (!toolrun::read_project(pda, &p)) return false;
  p.bilali[196].bsp = 1;
  p.aussp_gew_wert[1][0].gew_war = uint16_t(p.aussp_gew_wert[1][0].gew_war + 1);
  p.walz_usl[3] = 120;
  p.ergli[0].sperr = 0;
  if (!toolrun::write_project(pda, &p)) return false;
  const std::string picture = pcfix::read_host_file(dir + "/MIRDA/BILDER/t101.SHB");
  if (picture.empty() || !pcfix::write_host_file(dir + "/MIRDA/BILDER/ALT.SHB", picture))
    return false;
  if (std::remove((dir + "/MIRDA/BILDER/t101.SHB").c_str()) != 0) return false;
  std::string colours = pcfix::read_host_file(dir + "/MIRDA/MIRDA.SHF");
  if (colours.size() < 2) return false;
  colours[0] = char(colours[0] + 1);
  return pcfix::write_host_file(dir + "/MIRDA/MIRDA.SHF", colours);
}

class CheckGolden : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckGolden, OutputAsBefore) {
  const CheckCase& f = GetParam();
  const std::string dir = pcfix::make_temp_dir();
  ASSERT_TRUE(toolrun::default_game(dir));
  if (f.faults) {
    ASSERT_TRUE(put_faults_in(dir));
  }
  std::vector<std::string> args = {"check", "--dir", dir};
  args.insert(args.end(), f.args.begin(), f.args.end());
  const toolrun::Result r = toolrun::run(args);
  pcfix::remove_tree(dir);
  // The temporary folder's name appears nowhere: findings name DOS paths of the game.
  ASSERT_EQ(r.out.find(dir), std::string::npos) << r.out;
  const std::string got = "status " + std::to_string(r.status) + "\n" + r.out;
  const std::string path = std::string(MIRDA_SOURCE_DIR) + "/tests/tools/golden/" + f.name + ".txt";
  if (std::getenv("MIRDA_GOLDEN_UPDATE")) {
    std::ofstream(path, std::ios::binary) << got;
    GTEST_SKIP() << "written " << path;
  }
  EXPECT_EQ(got, pcfix::read_host_file(path)) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Table, CheckGolden, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
