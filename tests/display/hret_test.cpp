// SPDX-License-Identifier: GPL-3.0-or-later
// Background saves: handles, memory and disk paths, every report.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "display/hret.h"
#include "graphics/vga.h"
#include "display_fixture.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

// Gives s_h_ret an empty table of ten entries, the picture records HRET0 onwards to keep the saves
// in, and a directory for those that go to disk. The thresholds of 200 and 100 are small enough
// for tests to land on either side of them.
class Hret : public DisplayTest {
 protected:
  std::unique_ptr<T_BIAUT> halle = std::make_unique<T_BIAUT>();
  void SetUp() override {
    DisplayTest::SetUp();
    std::memset(halle.get(), 0, sizeof(T_BIAUT));
    for (int i = 0; i < BILD_MAX; ++i) halle->bildsatz[i].bsp = -1;
    for (int i = 0; i < H_RET_MAX; ++i)
      std::snprintf(halle->bildsatz[i].name, BILD_NAM_LEN, "HRET%d", i);
    autsa.autosatz[0] = halle.get();
    std::strcpy(prjaut.bild_pfad, "RAVEDE\\BILDER\\");
    std::strcpy(prjaut.bild_ext, ".SHB");
    autsa.autoprj[0] = &prjaut;
    pc_mkdir("RAVEDE");
    pc_mkdir("RAVEDE\\BILDER");
    for (auto& e : h_ret_dat) e = {-1, -1, -1};
    prg_conf.h_ret_save = 1;
    prg_conf.h_ret_breite = 200;
    prg_conf.h_ret_hoehe = 100;
  }
  // Shows where a save lives: nullptr means none, H_RET_PLATTE marks one on disk, and anything
  // else is the image in memory.
  T_BILD* slot(int i) const { return halle->bildsatz[i].bilddaten; }
};

// Draws over the whole screen something that differs from every pattern.
void paint_over() {
  Screen s;
  for (auto& p : s.pl) p.assign(80 * 480, 0xC3);
  screen_write(s);
}

}  // namespace

TEST_F(Hret, TenHandlesThenNoneAndAFreedHandleIsReused) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s_h_ret(-1, unsigned(8 * i), 10, unsigned(8 * i + 20), 30), i);
    EXPECT_EQ(h_ret_dat[i].handle, i);
    EXPECT_NE(slot(i), nullptr);
  }
  // With all ten entries taken, a further save is refused by -1 alone, without a report.
  EXPECT_EQ(s_h_ret(-1, 0, 0, 10, 10), -1);
  expect_no_report();
  // A handle other than -1 asks for a restore, which ignores the coordinates. It returns -1 even
  // when it succeeds, so the freed entry and slot are what prove it worked.
  EXPECT_EQ(s_h_ret(3, 0, 0, 0, 0), -1);
  EXPECT_EQ(h_ret_dat[3].handle, -1);
  EXPECT_EQ(slot(3), nullptr);
  EXPECT_EQ(s_h_ret(-1, 0, 0, 10, 10), 3);
  expect_no_report();
  for (int i = 9; i >= 0; --i) s_h_ret(i, 0, 0, 0, 0);
  // Handle 3 was taken again above, so the loop gives back ten saves, and all their memory must be
  // free again.
  EXPECT_EQ(pc_farcoreleft(), 600000u);
}

TEST_F(Hret, RestorePutsTheScreenBackExactly) {
  paint_pattern(9);
  const Screen before = screen_read();
  const uint32_t frei = pc_farcoreleft();
  // Two nested saves, restored in the opposite order; both below the disk thresholds.
  const int a = s_h_ret(-1, 13, 50, 300, 120);
  // The disk thresholds apply to the extent, not to the end coordinates: the first save is 287
  // wide but 70 high, this one 340 high but 80 wide, so both stay in memory.
  const int b = s_h_ret(-1, 100, 60, 180, 400);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  EXPECT_NE(slot(0), H_RET_PLATTE);
  EXPECT_NE(slot(1), H_RET_PLATTE);
  paint_over();
  EXPECT_EQ(s_h_ret(b, 0, 0, 0, 0), -1);
  EXPECT_EQ(s_h_ret(a, 0, 0, 0, 0), -1);
  Screen nach = screen_read();
  // Columns 1..38 (x 13..300: 300/8 = 37.5 counts whole), lines 50..120; and the second.
  for (int p = 0; p < 4; ++p)
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 80; ++x) {
        // Whole bytes are saved, so the edges widen to multiples of 8: 13 / 8 gives first column
        // 1, and 300 / 8 = 37.5 makes 37 the last. The end line y2 is included. Bytes outside both
        // areas must keep the 0xC3 of paint_over.
        const bool in_a = x >= 1 && x < 38 && y >= 50 && y <= 120;
        const bool in_b = x >= 12 && x < 23 && y >= 60 && y <= 400;
        ASSERT_EQ(nach.byte(p, x, y), (in_a || in_b) ? before.byte(p, x, y) : 0xC3)
            << p << " " << x << "," << y;
      }
  EXPECT_EQ(pc_farcoreleft(), frei);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(h_ret_dat[i].handle, -1);
  expect_no_report();
}

TEST_F(Hret, LargeSavesGoToDiskAndComeBack) {
  paint_pattern(12);
  const Screen before = screen_read();
  const uint32_t frei = pc_farcoreleft();
  h_ret_dat[0] = {0, 1, 17};  // entry 0 in use by someone else
  const int h = s_h_ret(-1, 0, 0, 640, 479);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(slot(1), H_RET_PLATTE);
  // The image memory is given back once the file is written; just the marker stays in the slot.
  EXPECT_EQ(pc_farcoreleft(), frei);
  EXPECT_EQ(file_bytes("RAVEDE\\BILDER\\HRET1.SHB").size(), 42u + 4 * 80 * 480);
  paint_over();
  // Set to values other than -1 so that the checks below can see the restore reset them.
  h_ret_dat[1].autnum = 1;
  h_ret_dat[1].bildnum = 44;
  EXPECT_EQ(s_h_ret(h, 0, 0, 0, 0), -1);
  EXPECT_TRUE(screen_read() == before);
  EXPECT_EQ(slot(1), nullptr);
  EXPECT_EQ(h_ret_dat[1].handle, -1);
  EXPECT_EQ(h_ret_dat[1].autnum, -1);
  EXPECT_EQ(h_ret_dat[1].bildnum, -1);
  EXPECT_EQ(pc_farcoreleft(), frei);
  EXPECT_TRUE(exists("RAVEDE\\BILDER\\HRET1.SHB"));  // left in place
  expect_no_report();
}

// A save goes to disk when the option is on and both width and height reach their thresholds.
// Equality is enough: 200 by 100 goes to disk, while 199 or 99 on one side keeps it in memory
// however large the other is.
TEST_F(Hret, ThresholdsDecideWhatGoesToDisk) {
  const struct {
    unsigned save, x2, y2;
    bool platte;
  } cases[] = {
      {1, 200, 100, true},  {1, 199, 479, false}, {1, 639, 99, false},
      {0, 639, 479, false}, {1, 639, 479, true},
  };
  for (const auto& f : cases) {
    prg_conf.h_ret_save = uint16_t(f.save);
    const int h = s_h_ret(-1, 0, 0, f.x2, f.y2);
    ASSERT_EQ(h, 0);
    EXPECT_EQ(slot(0) == H_RET_PLATTE, f.platte) << f.save << " " << f.x2 << "x" << f.y2;
    // Frees entry 0 again, since each case expects handle 0.
    s_h_ret(h, 0, 0, 0, 0);
  }
  expect_no_report();
}

TEST_F(Hret, FullWidthSavesCoverEightyColumns) {
  prg_conf.h_ret_save = 0;
  for (unsigned x2 : {639u, 640u}) {
    ASSERT_EQ(s_h_ret(-1, 0, 463, x2, 479), 0);
    EXPECT_EQ(slot(0)->b, 80);
    EXPECT_EQ(slot(0)->h, 17);
    EXPECT_EQ(slot(0)->kop_mode, 0);
    EXPECT_EQ(slot(0)->pl_mask, 15);
    s_h_ret(0, 0, 0, 0, 0);
  }
}

TEST_F(Hret, Reports) {
  const std::string empty_one(
      "Fehler in Routine s_h_ret|3|Der Bildhintergrund kann nicht|zurückgelesen werden, "
      "da|Zeiger auf Bilddaten=NULL !|1|Abbruch"_cp437.c_str());
  // Restoring the same handle twice.
  ASSERT_EQ(s_h_ret(-1, 0, 0, 50, 50), 0);
  EXPECT_EQ(s_h_ret(0, 0, 0, 0, 0), -1);
  expect_no_report();
  // The first restore emptied the slot, so the second finds no image and reports it.
  EXPECT_EQ(s_h_ret(0, 0, 0, 0, 0), -1);
  expect_report(1, empty_one);
  // Handles outside -1 and 0..9.
  for (int h : {10, -2, 1000}) {
    reports.clear();
    EXPECT_EQ(s_h_ret(h, 0, 0, 0, 0), -1);
    expect_report(1, std::string("Fehler in Routine s_h_ret|1|Das Bildhandle="_cp437) + std::to_string(h) +
                           " ist nicht zulässig !|1|Abbruch"_cp437.c_str());
  }
  // No memory: reported, the entry is free again.
  pc_host_set_free_memory(1000);
  reports.clear();
  EXPECT_EQ(s_h_ret(-1, 0, 0, 639, 479), -1);
  ASSERT_GE(reports.size(), 1u);
  expect_report(1, "Fehler in Routine s_h_ret|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch"_cp437);
  EXPECT_EQ(h_ret_dat[0].handle, -1);
  EXPECT_EQ(slot(0), nullptr);
}

TEST_F(Hret, LostDiskFileIsReportedAndTheEntryKeepsItsMarker) {
  paint_pattern(4);
  const int h = s_h_ret(-1, 0, 0, 639, 479);
  ASSERT_EQ(slot(h), H_RET_PLATTE);
  ASSERT_EQ(pc_remove("RAVEDE\\BILDER\\HRET0.SHB"), 0);
  reports.clear();
  EXPECT_EQ(s_h_ret(h, 0, 0, 0, 0), -1);
  expect_report(1,
                  "Fehler in Routine s_h_ret|5|Der Bildhintergrund|HRET0|kann nicht von der "
                  "Platte zurückgelesen|werden, ggf. die Option Bildhintergrund|auf Platte "
                  "speichern ausschalten !|1|Abbruch"_cp437);
  // A failed restore does not free the entry: handle and marker stay. The return value is -1 as
  // after a success, so the report is what tells the two apart.
  EXPECT_EQ(slot(h), H_RET_PLATTE);
  EXPECT_EQ(h_ret_dat[h].handle, h);
}

TEST_F(Hret, FailedDiskWriteKeepsTheSaveInMemory) {
  // This directory is not created by the fixture, so the store cannot write its file.
  std::strcpy(prjaut.bild_pfad, "FEHLT\\");
  paint_pattern(6);
  const Screen before = screen_read();
  const int h = s_h_ret(-1, 0, 0, 639, 479);
  ASSERT_EQ(h, 0);
  ASSERT_NE(slot(0), nullptr);
  // The image is released only after a successful write. Here it stays in the slot, and the
  // restore below works from memory.
  EXPECT_NE(slot(0), H_RET_PLATTE);
  ASSERT_EQ(reports.size(), 1u);  // the file error, reported by the store
  paint_over();
  s_h_ret(h, 0, 0, 0, 0);
  EXPECT_TRUE(screen_read() == before);
}

// While nothing is drawn a save kept in memory copies no bytes: put back while drawing is
// still off it changes nothing; put back after drawing is switched on it asks for the
// picture to be built anew. A save that goes to disk holds the screen's bytes.
TEST_F(Hret, SavesWhileNothingIsDrawn) {
  paint_pattern(8);
  const Screen before = screen_read();
  const uint32_t frei = pc_farcoreleft();
  // Cleared first so that a later 1 can come only from the restore under test.
  bild_neuaufbau = 0;
  pc_host_set_drawing(false);
  const int a = s_h_ret(-1, 13, 50, 300, 120);
  ASSERT_EQ(a, 0);
  EXPECT_NE(slot(0), H_RET_PLATTE);
  EXPECT_EQ(s_h_ret(a, 0, 0, 0, 0), -1);
  EXPECT_EQ(pc_farcoreleft(), frei);
  EXPECT_EQ(bild_neuaufbau, 0);

  const int in_memory = s_h_ret(-1, 13, 50, 300, 120);
  // The in-memory save still holds entry 0, so this one gets handle 1 and the file HRET1.
  const int auf_platte = s_h_ret(-1, 0, 0, 640, 479);
  ASSERT_EQ(in_memory, 0);
  ASSERT_EQ(auf_platte, 1);
  EXPECT_EQ(slot(1), H_RET_PLATTE);
  std::vector<uint8_t> lines;  // a block per plane
  for (int p = 0; p < 4; ++p) lines.insert(lines.end(), before.pl[p].begin(), before.pl[p].end());
  const std::vector<uint8_t> d = file_bytes("RAVEDE\\BILDER\\HRET1.SHB");
  ASSERT_EQ(d.size(), 42 + lines.size());
  // The file holds the planes one after the other, 0 to 3, behind the first 42 bytes. The match
  // shows that the screen was read although drawing is off.
  EXPECT_TRUE(std::equal(lines.begin(), lines.end(), d.begin() + 42));

  pc_host_set_drawing(true);
  paint_over();
  // Restored before the disk save, which covers the whole screen and so brings back this area too.
  EXPECT_EQ(s_h_ret(in_memory, 0, 0, 0, 0), -1);
  EXPECT_EQ(bild_neuaufbau, 1);
  EXPECT_EQ(s_h_ret(auf_platte, 0, 0, 0, 0), -1);
  EXPECT_TRUE(screen_read() == before);
  EXPECT_EQ(pc_farcoreleft(), frei);
  expect_no_report();
  // The flag is global, so it is cleared for the tests that follow.
  bild_neuaufbau = 0;
}
