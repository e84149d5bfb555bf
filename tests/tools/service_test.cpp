// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool service --lamps: the burnt-out lamps replaced, every other byte of the
// dynamic data kept, refused while the game directory is in use; check tells the count.
#include <gtest/gtest.h>

#include <cstring>

#include "data/globals.h"
#include "platform/pc_probe.h"
#include "tools/tool_run.h"

namespace {

TEST(ServiceTest, LampsAreReplacedAndTheStatisticsKept) {
  const std::string dir = pcfix::make_temp_dir();
  ASSERT_TRUE(toolrun::default_game(dir));
  T_DYNAUT d = dynaut;
  d.g_spiel_anz = 12345;
  d.lamp_durch[0] = 42;
  d.lamp_durch[1] = 7;
  d.lamp_durch[2] = -1;
  const std::string shd = dir + "/MIRDA/MIRDA.SHD";
  ASSERT_TRUE(pcfix::write_host_file(shd, std::string(reinterpret_cast<char*>(&d), sizeof d)));

  toolrun::Result r = toolrun::run({"check", "--no-simulate", "--dir", dir});
  EXPECT_NE(r.out.find("lamps: 2 burnt out (mirda-tool service " + dir + " --lamps"),
            std::string::npos)
      << r.out;

  // While another program holds the directory, nothing is touched.
  std::string why;
  ASSERT_TRUE(pc_host_lock_dir(dir, &why)) << why;
  r = toolrun::run({"service", dir, "--lamps"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("in use"), std::string::npos) << r.out;
  pc_host_unlock_dir();
  EXPECT_EQ(pcfix::read_host_file(shd), std::string(reinterpret_cast<char*>(&d), sizeof d));

  r = toolrun::run({"service", dir, "--lamps"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("2 burnt-out lamps replaced"), std::string::npos) << r.out;
  T_DYNAUT wanted = d;
  for (int16_t& l : wanted.lamp_durch) l = -1;
  EXPECT_EQ(pcfix::read_host_file(shd), std::string(reinterpret_cast<char*>(&wanted), sizeof wanted));
  r = toolrun::run({"service", dir, "--lamps"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("no lamp is burnt out"), std::string::npos) << r.out;

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"service", dir}, {"service", "--lamps"},
        {"service", dir + "/nirgends", "--lamps"}, {"service", dir, "--frei"}})
    EXPECT_EQ(toolrun::run(wrong).status, 2) << wrong.back();
  pcfix::remove_tree(dir);
}

}  // namespace
