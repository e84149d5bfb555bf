// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary game directory on a freshly reset stand-in PC, with the error log in it,
// for the tests that look at what a routine reported.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "data/globals.h"
#include "platform/pc_probe.h"
#include "base/fehler.h"
#include "support/system_state.h"

namespace basetest {

class GameDirFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("mirda_data_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "RAVEDE");
    systest::reset_system();
    pc_host_reset();
    pc_host_set_root(root_.string());
    std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
  }
  void TearDown() override {
    s_fehl_ende();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // The log lines, UTF-8.
  std::vector<std::string> log_lines() {
    s_fehl_ende();
    std::ifstream f(root_ / "RAVEDE" / "FEHLER.TXT", std::ios::binary);
    std::string all_of_it((std::istreambuf_iterator<char>(f)), {});
    std::vector<std::string> z;
    std::istringstream in(all_of_it);
    for (std::string l; std::getline(in, l);) z.push_back(l);  // (the log is UTF-8)
    return z;
  }
  std::filesystem::path root_;
};

}  // namespace basetest
