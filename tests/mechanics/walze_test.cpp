// SPDX-License-Identifier: GPL-3.0-or-later
// The reel run: phases, key groups, positions, result.
#include <set>
#include <array>
#include <map>

#include "display/bild.h"
#include "mech_fixture.h"

namespace mechtest {
namespace {

constexpr uint16_t ENDE = 0x8000;

class Walze : public Mech {
 protected:
  void SetUp() override {
    Mech::SetUp();
    // Display blocks 0 and 1 (the key lamps): sequence s of block b enters image
    // 200 + 10 * b + s.
    int i = 0;
    for (int b = 0; b < 2; ++b) {
      prj->bas_daten[i++] = uint16_t(0x0200 + b);
      for (int s = 0; s < 4; ++s) {
        for (uint16_t w : {uint16_t(0x0400), uint16_t(7), uint16_t(200 + 10 * b + s),
                           uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0)})
          prj->bas_daten[i++] = w;
      }
    }
    prj->bas_daten[i++] = 0x0202;
    prj->bas_block_anz = 2;
    for (int g = 0; g < 2; ++g) {
      for (int k = 0; k < 5; ++k) prj->walz_ereig_num[g][k] = 0xFFFF;
      prj->walz_ereig_num[g][0] = 12;
    }
    for (int k = 0; k < 24; ++k) prj->walz_usl[k] = -1;
  }
  // Reel r: kind, symbols first..last, spinning images, phases (least, greatest, flags).
  void walze(int r, uint16_t art, uint16_t first, uint16_t last_one, std::vector<uint16_t> lauf,
             std::vector<std::array<uint16_t, 3>> phasen) {
    prj->walz_anz_akt = uint16_t(std::max<int>(prj->walz_anz_akt, r + 1));
    prj->walz_art[r] = art;
    prj->walz_bereich[r][0] = first;
    prj->walz_bereich[r][1] = last_one;
    prj->walz_lauf_akt[r] = uint16_t(lauf.size());
    for (size_t k = 0; k < lauf.size(); ++k) prj->walz_lauf_num[r][k] = lauf[k];
    for (size_t p = 0; p < phasen.size(); ++p)
      for (int j = 0; j < 3; ++j) prj->walz_zyk_prj[r][p][j] = phasen[p][j];
  }
  // The supplied kind-1 reel with fixed durations.
  void reel0() {
    walze(0, 1, 101, 124, {125, 126, 127},
          {{1, 1, 0x01}, {20, 20, 0x02}, {30, 30, 0x24}, {60, 60, 0x82}, {1, 1, 0x08},
           {0, 0, ENDE}});
  }
  struct Run {
    int cycles = 0;                  // calls until walz_lauf returned 0 (that call included)
    std::vector<std::vector<Entry>> pictures;  // entries per call
  };
  // Runs the reels; `keys` maps a call number (0 = first) to the event of that cycle.
  Run run(std::map<int, int> keys = {}, int max = 1000) {
    Run l;
    for (int c = 0; c < max; ++c) {
      dyn->phasen_zyk = uint16_t(c);
      auto it = keys.find(c);
      dyn->ereig = int16_t(it == keys.end() ? -1 : it->second);
      int r = walz_lauf(A);
      l.pictures.push_back(pass_end());
      if (r == 0) {
        l.cycles = c + 1;
        return l;
      }
    }
    ADD_FAILURE() << "the reels never stopped";
    return l;
  }
  static bool has(const std::vector<Entry>& v, int picture) {
    for (const Entry& e : v)
      if (e.picture == picture) return true;
    return false;
  }
};

// Without a key the kind-1 reel ends on its stop symbol, without spinning again.
TEST_F(Walze, KindOneWithoutKey) {
  reel0();
  dyn->walz_start[0] = 110;
  // The end image is in memory (a slot released after display): it is released when
  // the reel stays on its stop position. Draw the positions once to know it.
  uint32_t z = zufall_zustand();
  dyn->phasen_zyk = 0;
  walz_lauf(A);
  const uint16_t end = dyn->walz_end[0];
  zufall_setze_zustand(z);
  T_BISA& s = satz->bildsatz[end];
  s.bsp = 3;
  s.anz_sperr = 6;
  s.bilddaten = bild_neu(0, 1, 0, 0, 1, 1);
  ASSERT_NE(s.bilddaten, nullptr);
  dyn->walz_lauf_z[0] = 0;
  pass_end();
  Run l = run();
  ASSERT_EQ(+dyn->walz_stop[0] != end, true);
  uint16_t stop = dyn->walz_stop[0];
  EXPECT_GE(stop, 101);
  EXPECT_LE(stop, 124);
  EXPECT_EQ(+dyn->walz_end[0], stop);
  // 1 + 1 (start) + 21 (spin) + 31 (stop window) + 2 (close) + 2 (end) cycles, then the
  // final call.
  EXPECT_EQ(l.cycles, 1 + 1 + 21 + 31 + 2 + 2 + 1);
  // Stop symbol and key lamp (block 0, sequence 1) when the window opens.
  EXPECT_TRUE(has(l.pictures[23], stop));
  EXPECT_TRUE(has(l.pictures[23], 201));
  EXPECT_EQ(+prj->ergli[12].sperr, 0);
  // The window closes at the first cycle of the spin phase: lamp off, no spinning image.
  EXPECT_TRUE(has(l.pictures[54], 200));
  for (size_t c = 54; c < l.pictures.size(); ++c)
    for (int b : {125, 126, 127}) EXPECT_FALSE(has(l.pictures[c], b)) << c;
  // The stop symbol is already shown: the end phase enters nothing.
  for (size_t c = 55; c < l.pictures.size(); ++c) EXPECT_TRUE(l.pictures[c].empty()) << c;
  EXPECT_EQ(+satz->bildsatz[end].bilddaten, nullptr);
  EXPECT_EQ(+dyn->walz_tast_akt[0], 0);
  // The symbol it stays on is the next run's start image.
  EXPECT_EQ(+dyn->walz_start[0], stop);
}

TEST_F(Walze, KindOneWithKeyOrAutomaticRestart) {
  struct Case {
    const char* name;
    bool key;
    uint16_t start_auto;
    uint32_t bkenn;
    bool weiter;
  };
  const Case cases[] = {
      {"key in the window", true, 0, 0, true},
      {"automatic start, bit 7", false, 1, 0x80, true},
      {"automatic start, no bit 7", false, 1, 0, false},
      {"bit 7, automatic start off", false, 0, 0x80, false},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    SetUp();
    reel0();
    usr->start_auto = f.start_auto;
    for (int k = 0; k < 24; ++k) prj->walz_bkenn[0][k] = f.bkenn;
    std::map<int, int> keys;
    if (f.key) keys[40] = 12;
    Run l = run(keys);
    EXPECT_EQ(+dyn->walz_end[0] != dyn->walz_stop[0], f.weiter);
    // Key lamps: sequences 1/0, or 3/2 while automatic start is on.
    int an = f.start_auto ? 203 : 201;
    int aus = f.start_auto ? 202 : 200;
    EXPECT_TRUE(has(l.pictures[23], an));
    if (f.weiter) {
      // The cycle after the 60 spinning cycles of phase 3.
      int spin_end = (f.key ? 41 : 53) + 61;
      // Spinning again for 60 cycles, then the end symbol.
      EXPECT_TRUE(has(l.pictures[spin_end - 1], 125) || has(l.pictures[spin_end - 1], 126) ||
                  has(l.pictures[spin_end - 1], 127));
      EXPECT_TRUE(has(l.pictures[spin_end + 1], dyn->walz_end[0]));
      EXPECT_TRUE(has(l.pictures[spin_end - 60], aus));
      EXPECT_EQ(+dyn->walz_start[0], +dyn->walz_end[0]);
      EXPECT_EQ(l.cycles, spin_end + 4);
    }
    TearDown();
  }
}

// Group 1 stops the first spinning reel in its window; bit 6 on all end symbols delays.
TEST_F(Walze, GroupOneKey) {
  struct Case {
    uint32_t bkenn;
    int after_run;  // extra cycles of reel 1
  };
  for (const Case& f : {Case{0, 0}, Case{0x40, 8}}) {
    SCOPED_TRACE(f.bkenn);
    SetUp();
    for (int r = 1; r <= 2; ++r) {
      walze(r, 2, uint16_t(101 + 30 * (r - 1)), uint16_t(110 + 30 * (r - 1)),
            {uint16_t(150 + r), uint16_t(160 + r)},
            {{1, 1, 0x01}, {10, 10, 0x02}, {20, 20, 0x12}, {1, 1, 0x48}, {0, 0, ENDE}});
      for (int k = 0; k < 10; ++k) prj->walz_bkenn[r][k] = f.bkenn;
    }
    walze(0, 2, 90, 99, {170}, {{0, 0, ENDE}});
    for (int k = 0; k < 10; ++k) prj->walz_bkenn[0][k] = f.bkenn;
    prj->walz_zyk_tast[1] = 8;
    prj->walz_zyk_tast[2] = 3;
    // Reel 1 opens the group-1 window in call 13; the key comes in call 15. Reel 1's
    // closing phase shuts the window, reel 2's window phase opens it again.
    Run l = run({{15, 12}});
    // Reel 1 shows its end symbol f.after_run cycles after the key, reel 2 after its 20.
    auto end_cycle = [&](int r) {
      for (size_t c = 0; c < l.pictures.size(); ++c)
        if (has(l.pictures[c], dyn->walz_end[r])) return int(c);
      return -1;
    };
    EXPECT_EQ(end_cycle(1), 15 + f.after_run + 2);
    EXPECT_EQ(end_cycle(2), 13 + 20 + 1);
    EXPECT_TRUE(has(l.pictures[13], 211));  // group-1 lamp on
    EXPECT_TRUE(has(l.pictures[15], 210));  // and off with the key
    EXPECT_EQ(+dyn->walz_tast_akt[1], 0);
    EXPECT_EQ(+prj->ergli[12].sperr, 0);
    TearDown();
  }
}

TEST_F(Walze, WinIndexFromIdentifierBits) {
  prj->walz_usl[0] = -1;  // bit 31 wins nothing
  prj->walz_usl[2] = 17;  // bit 29
  prj->walz_usl[6] = 5;   // bit 25
  prj->walz_usl[21] = 9;  // bit 10
  struct Case {
    uint32_t m;
    int win;
    int speech;
  };
  const Case cases[] = {
      {(1u << 29) | (1u << 25) | (1u << 6), 17, 0},
      {(1u << 31) | (1u << 25), 5, 0},  // a bit without a win index does not stop the search
      {1u << 6, -1, 0},
      {(1u << 10) | (1u << 9), 9, 1},
      {(1u << 9) | (1u << 8), -1, 2},
      {1u << 8, -1, 2},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.m);
    EXPECT_EQ(walz_gew_ind(A, f.m), f.win);
    EXPECT_EQ(walz_sprech_mode(f.m), f.speech);
  }
  // Through a run: the AND of every reel's end symbol.
  for (int r = 0; r < 3; ++r) {
    walze(r, 2, uint16_t(10 * r + 100), uint16_t(10 * r + 101), {150}, {{0, 0, ENDE}});
    prj->walz_bkenn[r][0] = prj->walz_bkenn[r][1] = (1u << 29) | (1u << 25) | (1u << 9);
  }
  prj->walz_bkenn[1][0] = prj->walz_bkenn[1][1] = (1u << 25) | (1u << 9) | (1u << 8);
  Run l = run();
  EXPECT_EQ(l.cycles, 1);  // a reel whose only phase is the end entry finishes at once
  EXPECT_EQ(+dyn->walz_gewinn, 5);
  EXPECT_EQ(+dyn->sprech_mode, 1);
  prj->walz_usl[6] = -1;
  run();
  EXPECT_EQ(+dyn->walz_gewinn, 0xFFFF);
}

TEST_F(Walze, SpinningImagesAndEmptyPhases) {
  walze(0, 2, 100, 100, {125, 126, 127}, {{0, 0, 0x01}, {5, 5, 0x02}, {0, 0, 0x08}, {0, 0, ENDE}});
  dyn->walz_lauf_z[0] = 0;
  dyn->walz_start[0] = 100;
  Run l = run();
  std::vector<int> shown;
  for (const auto& v : l.pictures)
    for (const Entry& e : v) shown.push_back(e.picture);
  // Phases of 0 cycles show nothing; the spin goes 1, 2, 0, 1, 2 from index 0.
  EXPECT_EQ(shown, (std::vector<int>{126, 127, 125, 126, 127}));
  EXPECT_EQ(l.cycles, 1 + 6 + 1 + 1);
  EXPECT_EQ(+dyn->walz_lauf_z[0], 2);
}

// Durations first, then positions, reel after reel; equal bounds draw nothing.
TEST_F(Walze, DrawsAtTheStart) {
  walze(0, 1, 101, 124, {125}, {{1, 1, 1}, {18, 24, 2}, {30, 30, 0x24}, {60, 65, 0x82}, {1, 1, 8}, {0, 0, ENDE}});
  walze(1, 2, 131, 154, {155}, {{105, 112, 2}, {14, 22, 0x12}, {1, 1, 0x48}, {0, 0, ENDE}});
  uint32_t z0 = zufall_zustand();
  dyn->phasen_zyk = 0;
  walz_lauf(A);
  uint32_t z1 = zufall_zustand();
  zufall_setze_zustand(z0);
  EXPECT_EQ(+dyn->walz_zyk_werte[0][0], 1);
  EXPECT_EQ(+dyn->walz_zyk_werte[0][1], zufall_wert(18, 24));
  EXPECT_EQ(+dyn->walz_zyk_werte[0][2], 30);
  EXPECT_EQ(+dyn->walz_zyk_werte[0][3], zufall_wert(60, 65));
  EXPECT_EQ(+dyn->walz_zyk_werte[0][4], 1);
  EXPECT_EQ(+dyn->walz_stop[0], zufall_wert(101, 124));
  uint16_t end;
  do {
    end = zufall_wert(101, 124);
  } while (end == dyn->walz_stop[0]);
  EXPECT_EQ(+dyn->walz_end[0], end);
  EXPECT_EQ(+dyn->walz_zyk_werte[1][0], zufall_wert(105, 112));
  EXPECT_EQ(+dyn->walz_zyk_werte[1][1], zufall_wert(14, 22));
  EXPECT_EQ(+dyn->walz_stop[1], 0);
  EXPECT_EQ(+dyn->walz_end[1], zufall_wert(131, 154));
  EXPECT_EQ(zufall_zustand(), z1);
}

// Project data outside the limits: one symbol on a kind-1 reel, no end entry, events
// outside the event list.
TEST_F(Walze, DataOutsideTheLimits) {
  walze(0, 1, 120, 120, {125}, {{1, 1, 0x08}});
  for (int p = 1; p < 10; ++p) {
    prj->walz_zyk_prj[0][p][0] = prj->walz_zyk_prj[0][p][1] = 1;
    prj->walz_zyk_prj[0][p][2] = 0x0002;
  }
  walze(1, 2, 130, 131, {126}, {{1, 1, 0x30}, {0, 0, ENDE}});
  prj->walz_ereig_num[0][0] = 40;
  prj->walz_ereig_num[1][0] = 0xFFFF;
  Run l = run();
  EXPECT_EQ(+dyn->walz_stop[0], 120);
  EXPECT_EQ(+dyn->walz_end[0], 120);
  // Ten phases of one cycle each, then the list counts as ended.
  EXPECT_EQ(l.cycles, 10 * 2 + 1);
}

// An end symbol beyond the 50 identifier words of its reel has no identifier bits.
TEST_F(Walze, SymbolOutsideTheIdentifierTable) {
  walze(0, 2, 100, 199, {125}, {{0, 0, ENDE}});
  for (int k = 0; k < 50; ++k) prj->walz_bkenn[0][k] = 1u << 31;
  prj->walz_usl[0] = 3;
  dyn->phasen_zyk = 1;  // not the first call: the result of the positions set here
  for (auto [end, win] : {std::pair{149, 3}, std::pair{150, 0xFFFF}}) {
    dyn->walz_end[0] = uint16_t(end);
    EXPECT_EQ(walz_lauf(A), 0);
    EXPECT_EQ(+dyn->walz_gewinn, win) << end;
  }
}

}  // namespace
}  // namespace mechtest

namespace mechtest {
namespace {

// Images that the display sequences of `block` enter (the reel key lamps of blocks 0
// and 1 come into the cycle copy list beside the reel images).
std::set<int> block_pictures(const T_PRJAUT& p, int block) {
  std::set<int> pictures;
  int i = 0;
  while (i < BAS_DATEN_MAX && !((p.bas_daten[i] & 0x0200) && (p.bas_daten[i] & 0x01FF) == block)) ++i;
  for (++i; i < BAS_DATEN_MAX && !(p.bas_daten[i] & 0x0200);) {
    if (p.bas_daten[i] == 0x0400 && i + 1 < BAS_DATEN_MAX) {
      int n = (p.bas_daten[i + 1] - 2) / 5;
      for (int e = 0; e < n && i + 2 + 5 * e < BAS_DATEN_MAX; ++e) pictures.insert(p.bas_daten[i + 2 + 5 * e]);
      i += 2 + 5 * n;
    } else {
      ++i;
    }
  }
  return pictures;
}

// The supplied reels run to their end in the cycles their phases allow, with and without
// the reel key, and every shown image belongs to its reel or to the reel key lamps.
TEST_F(Mech, SuppliedReelsRun) {
  *prj = prjaut;
  std::set<int> key_lamps = block_pictures(prjaut, 0);
  for (int b : block_pictures(prjaut, 1)) key_lamps.insert(b);
  for (int lauf = 0; lauf < 6; ++lauf) {
    SCOPED_TRACE(lauf);
    usr->start_auto = uint16_t(lauf % 2);
    int c = 0;
    int r;
    do {
      dyn->phasen_zyk = uint16_t(c);
      dyn->ereig = -1;
      // Now and then the reel key, when it is enabled.
      if (lauf >= 2 && c % (7 * lauf) == 5 && prj->ergli[12].sperr == 1) dyn->ereig = 12;
      r = walz_lauf(A);
      for (int i = 0; i < zykopl.bi_akt; ++i) {
        int b = zykopl.bi_num[i];
        bool reel_picture = key_lamps.count(b) > 0;
        for (int w = 0; w < prj->walz_anz_akt; ++w) {
          reel_picture |= b >= prj->walz_bereich[w][0] && b <= prj->walz_bereich[w][1];
          for (int k = 0; k < prj->walz_lauf_akt[w]; ++k) reel_picture |= b == prj->walz_lauf_num[w][k];
        }
        EXPECT_TRUE(reel_picture) << b;
      }
      pass_end();
      ++c;
    } while (r == 1 && c < 1000);
    EXPECT_LT(c, 300);
    for (int w = 0; w < prj->walz_anz_akt; ++w) {
      EXPECT_GE(+dyn->walz_end[w], +prj->walz_bereich[w][0]);
      EXPECT_LE(+dyn->walz_end[w], +prj->walz_bereich[w][1]);
      EXPECT_EQ(+dyn->walz_start[w], +dyn->walz_akt[w]);
    }
    EXPECT_TRUE(dyn->walz_gewinn == 0xFFFF || dyn->walz_gewinn < 100) << +dyn->walz_gewinn;
    EXPECT_EQ(+prj->ergli[12].sperr, 0);
  }
  EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace mechtest
