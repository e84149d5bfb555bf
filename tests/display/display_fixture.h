// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the display tests: a headless stand-in PC in graphics mode with a
// temporary game directory, the reports of s_fehl collected, screen snapshots.
#pragma once

#include "base/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct T_BILD;

// One report that reached s_fehl: its kind and the formatted message string.
struct Report {
  int art;
  std::string text;  // CP437 bytes
};
extern std::vector<Report> reports;

// The four planes of the screen area (80 x 480 bytes each).
struct Screen {
  std::vector<uint8_t> pl[4];
  bool operator==(const Screen& o) const {
    for (int p = 0; p < 4; ++p)
      if (pl[p] != o.pl[p]) return false;
    return true;
  }
  uint8_t byte(int p, int spalte, int zeile) const { return pl[p][zeile * 80 + spalte]; }
  int colour(int x, int y) const;
};

Screen screen_read();
// Writes bytes into the planes selected by `maske` without going through the system.
void screen_write(const Screen& s);
// A pattern in every plane that differs per plane, column and line.
void paint_pattern(uint32_t seed = 1);

// Text of a CP437 byte string for messages.
std::string utf8(const std::string& cp437);

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string root;  // host path of the game directory
  // Host path of a DOS path inside the game directory.
  std::string host_file(const std::string& dos) const;
  std::vector<uint8_t> file_bytes(const std::string& dos) const;
  void file_write(const std::string& dos, const std::vector<uint8_t>& content) const;
  bool exists(const std::string& dos) const;
  // The reports so far, and whether the last one is `text` (CP437) with kind `art`.
  void expect_report(int art, const std::string& text);
  template <cp437::Utf8Literal L>
  void expect_report(int art, cp437::Literal<L> text) {
    expect_report(art, std::string(text.c_str()));
  }
  void expect_no_report();
};
