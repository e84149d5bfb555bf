// SPDX-License-Identifier: GPL-3.0-or-later
// Showing machine images: display kinds, storage modes, background saves and locks.
#include "display/autbild.h"

#include "machine_fixture.h"
#include "display/hret.h"

namespace machinetest {
namespace {

class Autbild : public Machine {
 protected:
  // A solid image of colour `colour` in all four planes.
  T_BILD* full(int colour, int x, int y, int b, int h) {
    return picture(15, x, y, b, h, [colour](int p, int, int) { return (colour >> p) & 1 ? 0xFF : 0; });
  }
  // Paints the screen rectangle of columns x..x+b-1, lines y..y+h-1 in colour `colour`.
  void grund(int colour, int x, int y, int b, int h) {
    T_BILD* bz = full(colour, x, y, b, h);
    s_bild_schreib(bz, 0, 0, 0);
    s_bild_loesch(bz);
  }
  bool single_colour(int colour, int x, int y, int b, int h) {
    for (uint8_t c : screen(x * 8, y, (x + b) * 8 - 1, y + h - 1))
      if (c != colour) return false;
    return true;
  }
};

// Kind 0 for each storage mode: what is drawn and whether the slot keeps its image.
TEST_F(Autbild, ShowKeepsOrReleasesByStorageMode) {
  struct Case { int bsp; bool kept; };
  const Case cases[] = {{0, false}, {1, true}, {3, false}, {10, false}, {11, true},
                         {12, true}, {13, false}};
  int num = 20;
  for (const Case& f : cases) {
    char name[9];
    std::snprintf(name, sizeof name, "B%d", f.bsp);
    file(full(f.bsp % 15 + 1, 4 * (num - 20), 50, 3, 4), name);
    slot(1, num, f.bsp, name);
    SCOPED_TRACE(f.bsp);
    EXPECT_EQ(aut_bild_anz(1, num, 0, 0, ABA_EIN), 0);
    EXPECT_TRUE(single_colour(f.bsp % 15 + 1, 4 * (num - 20), 50, 3, 4));
    EXPECT_EQ(autsa.autosatz[1]->bildsatz[num].bilddaten != nullptr, f.kept);
    ++num;
  }
  EXPECT_EQ(log(), "");
}

// Offsets of the machine, the slot and the call add up.
TEST_F(Autbild, OffsetsAddUp) {
  file(full(9, 1, 2, 1, 2), "OFF");
  slot(1, 30, 1, "OFF", 0, 3, 10);
  autsa.autosatz[1]->x_off = 5;
  autsa.autosatz[1]->y_off = 100;
  ASSERT_EQ(aut_bild_anz(1, 30, 2, -40, ABA_EIN), 0);
  // column 1 + 5 + 3 + 2 = 11, line 2 + 100 + 10 - 40 = 72
  EXPECT_TRUE(single_colour(9, 11, 72, 1, 2));
  EXPECT_TRUE(single_colour(0, 10, 72, 1, 2));
  EXPECT_TRUE(single_colour(0, 11, 74, 1, 1));
}

// Showing a background-saving slot twice keeps the first save; removing it restores the
// screen as it was before the first showing, the line below the image included.
TEST_F(Autbild, BackgroundSavedOnceAndRestored) {
  grund(3, 8, 40, 6, 10);
  const auto vorher = screen(0, 30, 120, 60);
  file(full(12, 9, 42, 2, 5), "HG");
  slot(1, 40, 10, "HG");
  ASSERT_EQ(aut_bild_anz(1, 40, 0, 0, ABA_EIN), 0);
  EXPECT_TRUE(single_colour(12, 9, 42, 2, 5));
  EXPECT_EQ(h_ret_dat[0].handle, 0);
  EXPECT_EQ(h_ret_dat[0].autnum, 1);
  EXPECT_EQ(h_ret_dat[0].bildnum, 40);
  // Paint over the image and show it again: the save of the first showing stays.
  grund(7, 9, 42, 2, 5);
  ASSERT_EQ(aut_bild_anz(1, 40, 0, 0, ABA_EIN), 0);
  EXPECT_EQ(log_count("zweite mal gerettet"), 1);
  EXPECT_EQ(h_ret_dat[1].handle, -1);
  ASSERT_EQ(aut_bild_anz(1, 40, 0, 0, ABA_AUS), 0);
  EXPECT_EQ(screen(0, 30, 120, 60), vorher);
  EXPECT_EQ(h_ret_dat[0].handle, -1);
  EXPECT_EQ(autsa.autosatz[0]->bildsatz[0].bilddaten, nullptr);
}

// A large save goes to disk (thresholds 200 x 100) and comes back exactly.
TEST_F(Autbild, LargeBackgroundSaveOnDisk) {
  for (int y = 100; y < 300; ++y)
    for (int x = 80; x < 400; ++x) setpix(x, y, uint8_t((x / 3 + y / 5) & 15));
  const auto vorher = screen(64, 90, 420, 310);
  file(full(15, 10, 100, 40, 150), "GROSS");
  slot(1, 42, 13, "GROSS");
  ASSERT_EQ(aut_bild_anz(1, 42, 0, 0, ABA_EIN), 0);
  EXPECT_EQ(autsa.autosatz[0]->bildsatz[0].bilddaten, H_RET_PLATTE);
  EXPECT_TRUE(std::filesystem::exists(host("HALLE\\HRET0.SHB")));
  EXPECT_TRUE(single_colour(15, 10, 100, 40, 150));
  EXPECT_EQ(autsa.autosatz[1]->bildsatz[42].bilddaten, nullptr);  // bsp 13: released
  // While the save is held, its slot of machine 0 is not a machine image.
  autsa.autosatz[0]->bildsatz[0].bsp = 1;
  EXPECT_EQ(aut_bild_anz(0, 0, 0, 0, ABA_EIN), 1);
  EXPECT_EQ(aut_bild_anz(0, 0, 0, 0, ABA_FREI), 1);
  EXPECT_EQ(autsa.autosatz[0]->bildsatz[0].bilddaten, H_RET_PLATTE);
  ASSERT_EQ(aut_bild_anz(1, 42, 0, 0, ABA_AUS), 0);
  EXPECT_EQ(screen(64, 90, 420, 310), vorher);
  EXPECT_EQ(autsa.autosatz[0]->bildsatz[0].bilddaten, nullptr);
  EXPECT_EQ(log_count("Routine aut_bild_anz"), 2) << log();
}

// The call's offsets move the saved rectangle with the image.
TEST_F(Autbild, BackgroundSaveFollowsCallOffsets) {
  grund(5, 20, 60, 10, 30);
  const auto vorher = screen(150, 50, 260, 100);
  file(full(9, 20, 60, 2, 4), "VERS");
  slot(1, 43, 11, "VERS", 0, 1, 2);
  ASSERT_EQ(aut_bild_anz(1, 43, 3, 10, ABA_EIN), 0);
  EXPECT_TRUE(single_colour(9, 24, 72, 2, 4));
  ASSERT_EQ(aut_bild_anz(1, 43, 3, 10, ABA_AUS), 0);
  EXPECT_EQ(screen(150, 50, 260, 100), vorher);
}

TEST_F(Autbild, RemovingAnUnshownBackgroundSlotDoesNothing) {
  grund(6, 0, 0, 10, 10);
  const auto vorher = screen(0, 0, 100, 20);
  file(full(2, 1, 1, 2, 2), "NIE");
  slot(1, 41, 10, "NIE");
  EXPECT_EQ(aut_bild_anz(1, 41, 0, 0, ABA_AUS), 0);
  EXPECT_EQ(screen(0, 0, 100, 20), vorher);
  EXPECT_EQ(log(), "");
}

// A preloaded slot of storage mode 3 is drawn without reading the file again.
TEST_F(Autbild, PreloadThenShowWithoutFile) {
  file(full(11, 20, 100, 2, 2), "VOR");
  slot(1, 50, 3, "VOR");
  ASSERT_EQ(aut_bild_anz(1, 50, 0, 0, ABA_LADEN), 0);
  EXPECT_NE(autsa.autosatz[1]->bildsatz[50].bilddaten, nullptr);
  EXPECT_TRUE(single_colour(0, 20, 100, 2, 2));  // preloading draws nothing
  std::filesystem::remove(host("BILDER\\VOR.SHB"));
  ASSERT_EQ(aut_bild_anz(1, 50, 0, 0, ABA_EIN), 0);
  EXPECT_TRUE(single_colour(11, 20, 100, 2, 2));
  EXPECT_EQ(autsa.autosatz[1]->bildsatz[50].bilddaten, nullptr);
  // Now the file is needed and missing.
  EXPECT_EQ(aut_bild_anz(1, 50, 0, 0, ABA_EIN), 1);
  EXPECT_EQ(log_count("Das Bild VOR|kann nicht geladen werden"), 1);
}

// Kind 4 releases only the slots that are released after drawing.
TEST_F(Autbild, ReleaseOnlyForReleasedModes) {
  struct Case { int bsp; bool kept; };
  const Case cases[] = {{1, true}, {2, true}, {3, false}, {11, true}, {12, true}, {13, false}};
  int num = 60;
  for (const Case& f : cases) {
    T_BISA& s = slot(1, num, f.bsp, "X");
    s.bilddaten = full(1, 0, 0, 1, 1);
    EXPECT_EQ(aut_bild_anz(1, num, 0, 0, ABA_FREI), 0);
    EXPECT_EQ(s.bilddaten != nullptr, f.kept) << f.bsp;
    s_bild_loesch(s.bilddaten);
    s.bilddaten = nullptr;
    ++num;
  }
}

// An overlay slot ORs its one-plane image on and takes exactly its bits off again.
TEST_F(Autbild, OverlayOnAndOff) {
  grund(4, 30, 200, 2, 4);  // plane 2 set
  const auto vorher = screen(240, 200, 255, 203);
  file(picture(1, 30, 200, 2, 4, [](int, int l, int c) { return l * 16 + c * 0x55 + 0x0F; }),
        "OV");
  slot(1, 70, 1, "OV", 2);
  ASSERT_EQ(aut_bild_anz(1, 70, 0, 0, ABA_EIN), 0);
  const auto an = screen(240, 200, 255, 203);
  EXPECT_NE(an, vorher);
  for (size_t i = 0; i < an.size(); ++i) EXPECT_EQ(an[i] & ~1, 4);
  ASSERT_EQ(aut_bild_anz(1, 70, 0, 0, ABA_AUS), 0);
  EXPECT_EQ(screen(240, 200, 255, 203), vorher);
  EXPECT_EQ(log(), "");
}

// Removing a multi-plane image without background save is reported and carried out.
TEST_F(Autbild, RemovingMultiPlaneImageIsReported) {
  file(full(13, 5, 5, 1, 2), "MP");
  slot(1, 71, 1, "MP");
  ASSERT_EQ(aut_bild_anz(1, 71, 0, 0, ABA_EIN), 0);
  ASSERT_EQ(aut_bild_anz(1, 71, 0, 0, ABA_AUS), 0);
  EXPECT_TRUE(single_colour(0, 5, 5, 1, 2));
  EXPECT_EQ(log_count("Das Bild 71 (Automat 1)|soll mit der Kennung ABA_AUS"), 1);
}

TEST_F(Autbild, MissingDataOfStorageMode2) {
  const auto vorher = screen(0, 0, 639, 20);
  slot(1, 80, 2, "FEHLT");
  EXPECT_EQ(aut_bild_anz(1, 80, 0, 0, ABA_EIN), 1);
  EXPECT_EQ(aut_bild_anz(1, 80, 0, 0, ABA_LADEN), 1);
  EXPECT_EQ(screen(0, 0, 639, 20), vorher);
  EXPECT_EQ(log_count("Das Bild hat den Speichermodus (bsp=2)"), 2);
  EXPECT_EQ(log_count("Automat=1 Bildnummer=80|1|Abruch"), 2);
}

TEST_F(Autbild, NegativeStorageModeAndBadNumbers) {
  EXPECT_EQ(aut_bild_anz(1, 81, 0, 0, ABA_EIN), 1);
  EXPECT_EQ(log_count("Ein Bild mit dem Speichermodus (bsp=-1)|soll angezeigt werden!|"
                      "Automat=1 Bildnummer=81 "), 1);
  // Numbers outside the image set and machines without one are refused, not indexed.
  EXPECT_EQ(aut_bild_anz(1, 300, 0, 0, ABA_EIN), 1);
  EXPECT_EQ(aut_bild_anz(1, -1, 0, 0, ABA_SPERR), 1);
  EXPECT_EQ(aut_bild_anz(2, 5, 0, 0, ABA_EIN), 1);
  EXPECT_EQ(aut_bild_anz(7, 5, 0, 0, ABA_EIN), 1);
}

// A locked slot ignores kinds 0-4 and keeps its screen state; unlocking restores it.
TEST_F(Autbild, LockAndUnlock) {
  file(full(10, 40, 300, 2, 2), "LK");
  T_BISA& s = slot(1, 90, 1, "LK");
  ASSERT_EQ(aut_bild_anz(1, 90, 0, 0, ABA_EIN), 0);
  EXPECT_EQ(aut_bild_anz(1, 90, 0, 0, ABA_SPERR), 0);
  EXPECT_EQ(s.anz_sperr, 5);
  for (int kind = 0; kind <= 4; ++kind) EXPECT_EQ(aut_bild_anz(1, 90, 0, 0, kind), 0);
  EXPECT_TRUE(single_colour(10, 40, 300, 2, 2));
  EXPECT_NE(s.bilddaten, nullptr);
  // Even a slot that would be an error is quiet while locked.
  slot(1, 91, -1, "");
  aut_bild_anz(1, 91, 0, 0, ABA_SPERR);
  EXPECT_EQ(aut_bild_anz(1, 91, 0, 0, ABA_EIN), 0);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(aut_bild_anz(1, 90, 0, 0, ABA_ENTSP), 0);
  EXPECT_EQ(s.anz_sperr, 6);
  ASSERT_EQ(aut_bild_anz(1, 90, 0, 0, ABA_AUS), 0);
  EXPECT_TRUE(single_colour(0, 40, 300, 2, 2));
}

// All ten saves in use: the showing is reported and drawn all the same.
TEST_F(Autbild, NoFreeBackgroundSave) {
  int h[H_RET_MAX];
  for (int i = 0; i < H_RET_MAX; ++i) h[i] = s_h_ret(-1, 0, 0, 7, 0);
  file(full(14, 50, 400, 1, 1), "VOLL");
  slot(1, 95, 11, "VOLL");
  EXPECT_EQ(aut_bild_anz(1, 95, 0, 0, ABA_EIN), 0);
  EXPECT_TRUE(single_colour(14, 50, 400, 1, 1));
  EXPECT_EQ(log_count("Der Bildhintergrund für Automat 1|Bild 95 konnte nicht gerettet"), 1);
  for (int i = 0; i < H_RET_MAX; ++i) s_h_ret(h[i], 0, 0, 0, 0);
}

}  // namespace
}  // namespace machinetest
