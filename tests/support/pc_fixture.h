// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixture of the stand-in PC, the one base of the suites' fixtures: the system's
// globals at their start values, a temporary game directory set as the platform's
// root, all devices at their power-on state, virtual time from a fixed calendar time
// (15 March 2024, 12:00:00, time zone UTC), and helpers to put input in and to read
// the presented picture. The tear-down closes the error log and removes the directory.
//
//   class MyTest : public PcFixture {};
//   TEST_F(MyTest, Something) {
//     write_file("MIRDA/MIRDA.SHD", bytes);          // host-side file set-up
//     input("wait 2\nclick 100 120\nkey Esc\n");   // played while the program waits
//     ... call the system ...
//     EXPECT_EQ(pixel(10, 10), 0xFFFFFFu & 0xAAAAAA);
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "platform/pc_probe.h"

inline constexpr int64_t PC_FIXTURE_EPOCH = 1710504000;  // 2024-03-15 12:00:00 UTC

namespace pcfix {
// A new empty directory under $TMPDIR (or /tmp); removed by remove_tree.
std::string make_temp_dir();
void remove_tree(const std::string& dir);
// The system's globals to their start values (systest::reset_system) and the platform
// to power-on state with `dir` as game directory, virtual time, fixed epoch.
void reset_platform(const std::string& dir);
// Whole file contents of a host path ("" when missing), and writing one.
std::string read_host_file(const std::string& path, bool* ok = nullptr);
bool write_host_file(const std::string& path, const std::string& bytes);

// What any process does inside a directory tree from now on, as the kernel reports it:
// a file or directory opened, read, written, made, removed or moved (a status call or an
// O_PATH handle is not seen). The directories of the tree are watched as they are now,
// by inode, so the tree may be renamed as a whole.
class TreeWatch {
 public:
  explicit TreeWatch(const std::string& dir);
  ~TreeWatch();
  TreeWatch(const TreeWatch&) = delete;
  TreeWatch& operator=(const TreeWatch&) = delete;
  bool ok() const { return fd_ >= 0; }
  // The events seen since the last call, one "path below the tree: what" each.
  std::vector<std::string> events();

 private:
  int fd_ = -1;
  std::vector<std::pair<int, std::string>> dirs_;  // watch -> directory below the tree
};
}  // namespace pcfix

class PcFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string dir;  // the game directory (host path)

  // Every kind of report goes to the log file only (no box, no bottom line, no key
  // wait); with `debug` false kind 4, the debug switch, stays off.
  static void reports_to_log_only(bool debug = true);

  // Files of the game directory; `rel` uses '/' or '\\' and is taken as written
  // (host case). Directories on the way are created by write_file and mkdirs.
  std::string host_path(const std::string& rel) const;
  void write_file(const std::string& rel, const std::string& bytes);
  std::string read_file(const std::string& rel) const;
  bool exists(const std::string& rel) const;
  void mkdirs(const std::string& rel);

  // Input right now (into the key buffer and the mouse driver).
  void key(const char* name);  // script key names: "Enter", "F1", "j", ...
  void key(uint8_t scan, uint8_t ch);
  void type(const char* cp437_text);
  void move(int x, int y);
  void press(int x, int y, bool right = false);
  void release();

  // Input played while the program waits, in the script language of the headless
  // front-end (wait N, key NAME, type TEXT, move X Y, click X Y [right], press X Y
  // [right], release, screenshot FILE.png, close). Several calls append. The end of the
  // queued input raises no close request. Screenshot names without a leading '/' are
  // files in the game directory. A click holds the button until the program has read
  // the mouse (int 33h 0003h) at least once and a tick has passed (at most 18 ticks).
  // Returns false on a bad line (and adds a test failure).
  bool input(const std::string& script);
  bool input_done() const;  // everything queued has been played

  // Let virtual time pass (ticks of 1/18.2 s), playing queued input on the way.
  void ticks(uint32_t n);

  // The presented picture: 640 x 480 0x00RRGGBB, with or without the mouse pointer.
  std::vector<uint32_t> frame(bool pointer = false) const;
  uint32_t pixel(int x, int y, bool pointer = false) const;
  int colour(int x, int y) const;  // colour number from the planes
  bool screenshot(const std::string& png_host_path) const;
};
