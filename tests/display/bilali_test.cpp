// SPDX-License-Identifier: GPL-3.0-or-later
// Building a machine's image set and colour table from its image load list.
#include "app/bilali.h"

#include "machine_fixture.h"
#include "graphics/palette.h"

#include <array>
#include <set>
#include <vector>

#include "display/autbild.h"

namespace machinetest {
namespace {

class Bilali : public Machine {
 protected:
  T_BILALI& entry(int a, int num, int bsp, const char* name, int verw = -1, int mode = 0,
                    int x_off = 0, int y_off = 0) {
    T_BILALI& e = prj_[1]->bilali[a];
    e.num = int16_t(num);
    e.bsp = int16_t(bsp);
    e.verw = int16_t(verw);
    e.mode = int16_t(mode);
    e.x_off = int16_t(x_off);
    e.y_off = int16_t(y_off);
    std::memset(e.name, 0, sizeof e.name);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    return e;
  }
  void end_pos(int a) { prj_[1]->bilali[a].num = -2; }
  // An image file: one plane (plane 1, colour 2) of one column and line at column x.
  void picture_file(const char* name, int x, int y = 0) {
    file(picture(2, x, y, 1, 1, [](int, int, int) { return 0xFF; }), name);
  }
  T_BISA& bs(int num) { return autsa.autosatz[1]->bildsatz[num]; }
};

// Without a colour file a new table of 50 groups is made from the colours on screen.
TEST_F(Bilali, NewColourTableFromScreen) {
  uint8_t dac[48];
  for (int i = 0; i < 48; ++i) dac[i] = uint8_t((i * 7) % 64);
  SetDac(0, 16, dac);
  end_pos(0);
  ASSERT_EQ(init_bilali(1), 0);
  ASSERT_EQ(autsa.autodac[1], &dacaut[1]);
  EXPECT_EQ(dacaut[1].akt, 50);
  EXPECT_EQ(dacaut[1].grup, 0);
  for (int g = 0; g < 50; ++g) {
    ASSERT_EQ(reinterpret_cast<uint8_t*>(dacaut[1].buf[g]),
              reinterpret_cast<uint8_t*>(dacaut[1].buf[0]) + 48 * g);
    EXPECT_EQ(std::memcmp(dacaut[1].buf[g], dac, 48), 0) << g;
  }
  EXPECT_EQ(log_count("Es wird eine neue Farbtabelle erzeugt !"), 1);
}

// A colour file present: its table is taken, no new one made.
TEST_F(Bilali, ColourTableLoaded) {
  {
    std::ofstream f(host("BILDER\\FARBEN.SHF"), std::ios::binary);
    const uint16_t count = 2;
    f.write(reinterpret_cast<const char*>(&count), 2);
    for (int i = 0; i < 96; ++i) f.put(char(i % 64));
  }
  end_pos(0);
  ASSERT_EQ(init_bilali(1), 0);
  EXPECT_EQ(dacaut[1].akt, 2);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(dacaut[1].buf[1])[0], 48);
  EXPECT_EQ(log_count("neue Farbtabelle"), 0);
}

TEST_F(Bilali, NoMemoryForColourTable) {
  pc_host_set_free_memory(1000);
  end_pos(0);
  EXPECT_EQ(init_bilali(1), 1);
  EXPECT_EQ(autsa.autosatz[1], nullptr);
  EXPECT_EQ(log_count("Leider zu wenig Arbeitsspeicher"), 1);
}

TEST_F(Bilali, EndMarkPass) {
  entry(0, 0, 3, "A");
  prj_[1]->bilali[5].num = -2;
  entry(6, 6, 3, "B");
  prj_[1]->bilali[9].num = -2;
  entry(10, 10, 3, "C");
  ASSERT_EQ(init_bilali(1), 0);
  for (int a = 5; a < BILD_MAX; ++a) ASSERT_EQ(int(prj_[1]->bilali[a].num), -2) << a;
  // The last entry that held -2 before the pass.
  EXPECT_EQ(int(prj_[1]->bilali_akt), 9);
  EXPECT_EQ(autsa.autosatz[1]->akt, 1);
  EXPECT_EQ(bs(0).bsp, 3);
  EXPECT_EQ(bs(6).bsp, -1);
}

TEST_F(Bilali, OnlyEndMark) {
  end_pos(0);
  entry(1, 1, 1, "X");
  ASSERT_EQ(init_bilali(1), 0);
  EXPECT_EQ(int(prj_[1]->bilali_akt), 0);
  EXPECT_EQ(autsa.autosatz[1]->akt, 0);
  EXPECT_EQ(bs(1).bsp, -1);
}

// Without any end mark the walk stops at bilali_akt from the file.
TEST_F(Bilali, WalkEndsAtListLength) {
  entry(0, 0, 3, "A");
  entry(1, 1, 3, "B");
  entry(2, 2, 3, "C");
  prj_[1]->bilali_akt = 2;
  ASSERT_EQ(init_bilali(1), 0);
  EXPECT_EQ(int(prj_[1]->bilali_akt), 2);
  EXPECT_EQ(bs(1).bsp, 3);
  EXPECT_EQ(bs(2).bsp, -1);
}

// Pictures of modes 0-2 are loaded, mode 0 shown once and released, attributes copied.
TEST_F(Bilali, LoadsSharesAndShowsOnce) {
  picture_file("NULL", 3);
  picture_file("EINS", 4);
  picture_file("ZWEI", 5);
  picture_file("DREI", 6);
  entry(0, 0, 0, "NULL");
  entry(1, 1, 1, "EINS", -1, 2, 7, 8);
  entry(2, 2, 2, "ZWEI");
  entry(3, 3, 3, "DREI");
  entry(4, 4, 2, "", 2);  // shares the picture of 2
  entry(5, 5, 11, "DREI");
  end_pos(6);
  ASSERT_EQ(init_bilali(1), 0);
  EXPECT_EQ(log_count("Projektierungsfehler"), 0) << log();
  EXPECT_EQ(autsa.autosatz[1]->akt, 6);
  EXPECT_EQ(pc_host_pixel_colour(3 * 8, 0), 2);  // storage mode 0 shown once
  EXPECT_EQ(pc_host_pixel_colour(4 * 8, 0), 0);  // the others not
  EXPECT_EQ(bs(0).bilddaten, nullptr);
  EXPECT_NE(bs(1).bilddaten, nullptr);
  EXPECT_EQ(bs(1).mode, 2);
  EXPECT_EQ(bs(1).x_off, 7);
  EXPECT_EQ(bs(1).y_off, 8);
  EXPECT_STREQ(bs(1).name, "EINS");
  EXPECT_NE(bs(2).bilddaten, nullptr);
  EXPECT_EQ(bs(3).bilddaten, nullptr);  // loaded on demand
  EXPECT_EQ(bs(3).bsp, 3);
  EXPECT_EQ(bs(4).bilddaten, bs(2).bilddaten);
  EXPECT_EQ(bs(4).verw, 2);
  EXPECT_EQ(bs(5).bilddaten, nullptr);
  EXPECT_EQ(bs(5).bsp, 11);
}

// Two entries for one image number: the second picture replaces the first, and the
// first is released (the far heap ends where a single entry leaves it), unless another
// slot shares it.
TEST_F(Bilali, SecondEntryForAnImageReleasesTheFirstPicture) {
  picture_file("ALT", 3);
  picture_file("NEU", 4);
  entry(0, 7, 2, "NEU");
  end_pos(1);
  ASSERT_EQ(init_bilali(1), 0);
  s_bild_loesch(bs(7).bilddaten);
  bs(7).bilddaten = nullptr;
  const uint32_t frei = pc_farcoreleft();
  ASSERT_EQ(init_bilali(1), 0);
  const uint32_t single = frei - pc_farcoreleft();
  s_bild_loesch(bs(7).bilddaten);
  bs(7).bilddaten = nullptr;

  const uint32_t free2 = pc_farcoreleft();
  entry(0, 7, 2, "ALT");
  entry(1, 7, 2, "NEU");
  end_pos(2);
  ASSERT_EQ(init_bilali(1), 0);
  EXPECT_EQ(free2 - pc_farcoreleft(), single);
  ASSERT_NE(bs(7).bilddaten, nullptr);
  EXPECT_EQ(bs(7).bilddaten->x, 4);  // the picture of the second entry

  // A picture that another slot shares stays when its own slot is entered again.
  entry(0, 2, 2, "ALT");
  entry(1, 3, 2, "", 2);
  entry(2, 2, 2, "NEU");
  end_pos(3);
  ASSERT_EQ(init_bilali(1), 0);
  ASSERT_NE(bs(3).bilddaten, nullptr);
  EXPECT_EQ(bs(3).bilddaten->x, 3);
  EXPECT_EQ(bs(2).bilddaten->x, 4);
}

// The machine in configuration loads no pictures, but its entries are entered and
// storage mode 0 is still shown (read on demand).
TEST_F(Bilali, MachineInConfigurationLoadsNothing) {
  autsa.projek = 1;
  picture_file("NULL", 3);
  picture_file("EINS", 4);
  entry(0, 0, 0, "NULL");
  entry(1, 1, 1, "EINS");
  end_pos(2);
  ASSERT_EQ(init_bilali(1), 0);
  EXPECT_EQ(autsa.autosatz[1]->akt, 2);
  EXPECT_EQ(bs(1).bsp, 1);
  EXPECT_EQ(bs(1).bilddaten, nullptr);
  EXPECT_EQ(pc_host_pixel_colour(3 * 8, 0), 2);
  EXPECT_EQ(pc_host_pixel_colour(4 * 8, 0), 0);
}

// Configuration errors are reported, the entry is left out, the walk goes on.
TEST_F(Bilali, ConfigurationErrorsSkipTheEntry) {
  picture_file("GUT", 9);
  entry(0, 0, 2, "GUT");
  entry(1, 1, 1, "FEHLT");      // file missing
  entry(2, 2, 2, "", 1);        // shares the picture of the failed entry
  entry(3, 300, 1, "GUT");      // number too large
  entry(4, 4, 1, "", 0);        // shares, but its own bsp is not 2
  entry(5, 5, 3, "GUT");
  entry(6, 6, 2, "", 5);        // shares with an entry of bsp 3
  entry(7, 7, 2, "", 500);      // shares with a number outside the set
  entry(8, 8, 2, "", -7);
  entry(9, 9, 1, "GUT");        // still entered after all that
  end_pos(10);
  ASSERT_EQ(init_bilali(1), 0);
  const std::string l = log();
  EXPECT_EQ(log_count("Das Bild bilali[1][1].name=FEHLT|kann nicht geladen werden !"), 1) << l;
  EXPECT_EQ(log_count("Routine int_bilali|4|Der Listeneintrag|bilali[1][2].verw=1|zeigt auf ein "
                      "Bild,dessen Zeiger|auf die Bilddaten=NULL sind !"), 1) << l;
  EXPECT_EQ(log_count("bilali[1][2].verw=1|zeigt auf ein Bild,das|mit .bsp#2 projektiert"), 1);
  EXPECT_EQ(log_count("Routine init_bilali|2|Der Listeneintrag bilali[1][3].num=300|ist > "
                      "BILD_MAX(300) !"), 1) << l;
  EXPECT_EQ(log_count("bilali[1][4].bsp=1|ist #2 projektiert,|obwohl .verw#-1 ist !"), 1);
  EXPECT_EQ(log_count("bilali[1][4].verw"), 0);
  EXPECT_EQ(log_count("bilali[1][6].verw=5|zeigt auf ein Bild,dessen Zeiger"), 1);
  EXPECT_EQ(log_count("bilali[1][6].verw=5|zeigt auf ein Bild,das|mit .bsp#2"), 1);
  EXPECT_EQ(log_count("bilali[1][7].verw=500"), 1);
  EXPECT_EQ(log_count("bilali[1][8].verw=-7"), 1);
  for (int n : {1, 2, 4, 6, 7, 8}) EXPECT_EQ(bs(n).bsp, -1) << n;
  EXPECT_EQ(bs(2).bilddaten, nullptr);           // the null pointer was copied
  EXPECT_NE(bs(0).bilddaten, nullptr);
  EXPECT_EQ(bs(4).bilddaten, bs(0).bilddaten);   // copied whatever the checks found
  EXPECT_EQ(bs(0).bsp, 2);
  EXPECT_EQ(bs(5).bsp, 3);
  EXPECT_EQ(bs(9).bsp, 1);
  EXPECT_NE(bs(9).bilddaten, nullptr);
  EXPECT_EQ(autsa.autosatz[1]->akt, 3);
}

// Every combination of storage modes and shared slots leaves the image set sound: a
// picture held by two slots is held only by slots that keep it after drawing (storage
// modes 0, 3, 10 and 13 release it), so showing any slot never releases a picture that
// another slot still draws. Each case's lists end with slots 0 and 1 sharing (or trying
// to share) one picture; then every slot is shown twice.
TEST_F(Bilali, SharedPicturesStaySound) {
  struct Case {
    const char* what;
    std::vector<std::array<int, 3>> list;   // num, bsp, verw (name "A" when verw is -1)
    bool geteilt;                           // slots 0 and 1 still share one picture
  };
  const std::vector<Case> cases = {
      {"plain share", {{0, 2, -1}, {1, 2, 0}}, true},
      {"the shared slot entered again with mode 3", {{0, 2, -1}, {1, 2, 0}, {1, 3, -1}}, false},
      {"the source entered again with mode 3", {{0, 2, -1}, {1, 2, 0}, {0, 3, -1}}, false},
      {"the source entered again with mode 13", {{0, 2, -1}, {1, 2, 0}, {0, 13, -1}}, false},
      {"the source entered again with mode 0", {{0, 2, -1}, {1, 2, 0}, {0, 0, -1}}, false},
      {"a failed share into a slot of mode 3", {{0, 2, -1}, {1, 3, -1}, {1, 0, 0}}, false},
      {"a failed share into a slot of mode 10", {{0, 2, -1}, {1, 10, -1}, {1, 1, 0}}, false},
      {"a share of a slot released after drawing",
       {{0, 2, -1}, {0, 3, -1}, {2, 2, -1}, {1, 2, 0}}, false},
      {"a failed share into an empty slot", {{0, 2, -1}, {1, 1, 0}}, true},
      {"a failed share, then the slot's own mode 3", {{0, 2, -1}, {1, 1, 0}, {1, 3, -1}}, false},
  };
  picture_file("A", 3);
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    // Fresh image set for each case.
    for (T_BISA& s : autsa.autosatz[1]->bildsatz) {
      s.bsp = -1;
      s.verw = 0;
      s.bilddaten = nullptr;
      s.anz_sperr = 6;
    }
    for (T_BILALI& e : prj_[1]->bilali) e.num = -1;
    int a = 0;
    for (const auto& z : f.list) entry(a++, z[0], z[1], z[2] == -1 ? "A" : "", z[2]);
    end_pos(a);
    ASSERT_EQ(init_bilali(1), 0);
    for (int n = 0; n < BILD_MAX; ++n) {
      if (!bs(n).bilddaten || !aut_bild_freigabe(bs(n).bsp)) continue;
      for (int k = 0; k < BILD_MAX; ++k)
        EXPECT_TRUE(k == n || bs(k).bilddaten != bs(n).bilddaten)
            << "slot " << n << " (bsp " << bs(n).bsp << ") releases the picture of slot " << k;
    }
    EXPECT_EQ(bs(0).bilddaten != nullptr && bs(0).bilddaten == bs(1).bilddaten, f.geteilt);
    for (int round = 0; round < 2; ++round)
      for (int n = 0; n < 3; ++n)
        if (bs(n).bsp >= 0) aut_bild_anz(1, n, 0, 0, ABA_EIN);
    std::set<T_BILD*> frei;
    for (T_BISA& s : autsa.autosatz[1]->bildsatz) {
      if (s.bilddaten) frei.insert(s.bilddaten);
      s.bilddaten = nullptr;
    }
    for (T_BILD* b : frei) s_bild_loesch(b);
  }
}

// A name filling all nine bytes is cut to eight characters, never read past the field.
TEST_F(Bilali, UnterminatedName) {
  picture_file("ABCDEFGH", 2);
  T_BILALI& e = entry(0, 0, 1, "");
  std::memcpy(e.name, "ABCDEFGHI", 9);
  end_pos(1);
  ASSERT_EQ(init_bilali(1), 0);
  EXPECT_NE(bs(0).bilddaten, nullptr);
  EXPECT_STREQ(bs(0).name, "ABCDEFGH");
}

}  // namespace
}  // namespace machinetest
