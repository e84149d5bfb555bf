// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers of start-up, files, memory and error reports: a temporary game directory
// on a freshly reset stand-in PC, file access in it, and program ends caught as
// exceptions so that a test can look at what the end left behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "data/globals.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "base/fehler.h"
#include "support/pc_fixture.h"

namespace sptest {

// Thrown by the exit hook: the program ended with `status`.
struct ProgramEnd {
  int status;
};

inline void end_hook(int status) { throw ProgramEnd{status}; }

class GameDirFixture : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    root_ = dir;
    pc_host_set_exit_hook(end_hook);
    // No report is running (a test before may have ended inside one).
    s_fehl_reg = 0;
    s_fehl_leise = 0;
  }
  void TearDown() override {
    pc_host_set_exit_hook(nullptr);  // the run's end is no end of the program here
    PcFixture::TearDown();
  }

  // Host path of a DOS path (backslashes) below the game directory.
  std::filesystem::path host(const std::string& dos) const {
    std::string p = dos;
    for (char& c : p)
      if (c == '\\') c = '/';
    return root_ / p;
  }
  void verz(const std::string& dos) { std::filesystem::create_directories(host(dos)); }
  bool da(const std::string& dos) const { return std::filesystem::exists(host(dos)); }
  std::string read_text(const std::string& dos) const {
    std::ifstream f(host(dos), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void write_text(const std::string& dos, const void* data, size_t n) {
    std::filesystem::create_directories(host(dos).parent_path());
    std::ofstream f(host(dos), std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), std::streamsize(n));
  }
  void write_text(const std::string& dos, const std::string& s) { write_text(dos, s.data(), s.size()); }
  template <class T>
  std::string bytes(const T& satz) const {
    return std::string(reinterpret_cast<const char*>(&satz), sizeof satz);
  }

  // The log file fehl_dat as lines (UTF-8, as the log is written).
  std::vector<std::string> log_lines() const {
    std::vector<std::string> z;
    std::istringstream in(read_text(fehl_dat));
    for (std::string l; std::getline(in, l);) z.push_back(l);
    return z;
  }
  // Everything the program printed on the text screen (UTF-8).
  static std::string console() { return cp437::to_utf8(pc_host_console_output().c_str()); }

  // Reports of every kind go to the log file only (no box, no bottom line); kind 4, the
  // debug switch, stays off.
  static void log_only() { reports_to_log_only(false); }
  // A key for the next key wait.
  static void key(uint8_t ch = 13, uint8_t sc = 0x1C) { pc_host_push_key(sc, ch); }

  std::filesystem::path root_;
};

}  // namespace sptest
