// SPDX-License-Identifier: GPL-3.0-or-later
#include "display_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/cp437.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/system_state.h"
#include "base/fehler.h"

// Gives every display test its own temporary directory and a reset PC in graphics mode, and copies
// whole screens through the VGA ports. SetUp routes reports into this shared list, which the
// expect methods then inspect. The list is emptied in SetUp, not in TearDown, so entries last
// until the next test starts.
std::vector<Report> reports;

namespace {

// The reports of the routines under test are collected here instead of going to the log
// and the message box.
void report(int level, const char* ausgabe) { reports.push_back({level, ausgabe}); }

}  // namespace

int Screen::colour(int x, int y) const {
  int f = 0;
  // Bit 7 is the leftmost pixel: x = 10 lies in byte 1 under mask 0x20, and a hit in planes 0 and
  // 2 gives colour 5.
  for (int p = 0; p < 4; ++p)
    if (pl[p][y * 80 + x / 8] & (0x80 >> (x % 8))) f |= 1 << p;
  return f;
}

Screen screen_read() {
  Screen s;
  for (int p = 0; p < 4; ++p) {
    s.pl[p].resize(80 * 480);
    // Reads see one plane at a time, so the read map register must name it first.
    pc_outp(0x3CE, 4);
    pc_outp(0x3CF, uint8_t(p));
    pc_vram_read_block(0, s.pl[p].data(), s.pl[p].size());
  }
  return s;
}

void screen_write(const Screen& s) {
  for (int p = 0; p < 4; ++p) {
    pc_outp(0x3C4, 2);
    pc_outp(0x3C5, uint8_t(1 << p));
    pc_vram_write_block(0, s.pl[p].data(), s.pl[p].size());
  }
  // Enables all four planes again; otherwise later writes would reach plane 3 only.
  pc_outp(0x3C4, 2);
  pc_outp(0x3C5, 0x0F);
}

void paint_pattern(uint32_t seed) {
  Screen s;
  uint32_t z = seed * 2654435761u + 12345u;
  for (int p = 0; p < 4; ++p) {
    s.pl[p].resize(80 * 480);
    for (auto& b : s.pl[p]) {
      z = z * 1664525u + 1013904223u;
      // Takes the top byte because the low bits of such a generator repeat after short periods.
      b = uint8_t(z >> 24);
    }
  }
  screen_write(s);
}

std::string utf8(const std::string& s) { return cp437::to_utf8(s.c_str()); }

void DisplayTest::SetUp() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char templ[] = "/tmp/mirda_anzeige_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  root = templ;
  systest::reset_system();
  pc_host_reset();
  pc_host_set_root(root);
  reports.clear();
  s_fehl_empfaenger(report);
  ASSERT_EQ(setgraphik(1), 0);
}

void DisplayTest::TearDown() {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

std::string DisplayTest::host_file(const std::string& dos) const {
  std::string h = dos;
  for (auto& c : h)
    if (c == '\\') c = '/';
  return root + "/" + h;
}

std::vector<uint8_t> DisplayTest::file_bytes(const std::string& dos) const {
  std::ifstream f(host_file(dos), std::ios::binary);
  // A file that cannot be opened yields an empty vector, just like an empty file.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void DisplayTest::file_write(const std::string& dos, const std::vector<uint8_t>& content) const {
  std::filesystem::create_directories(std::filesystem::path(host_file(dos)).parent_path());
  std::ofstream f(host_file(dos), std::ios::binary);
  f.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
}

bool DisplayTest::exists(const std::string& dos) const {
  return std::filesystem::exists(host_file(dos));
}

void DisplayTest::expect_report(int art, const std::string& text) {
  // Stops here on an empty list, where back() would be undefined.
  ASSERT_FALSE(reports.empty()) << "no report, expected " << utf8(text);
  EXPECT_EQ(reports.back().art, art);
  EXPECT_EQ(utf8(reports.back().text), utf8(text));
}

void DisplayTest::expect_no_report() {
  for (const auto& m : reports) ADD_FAILURE() << "unexpected report: " << utf8(m.text);
}
