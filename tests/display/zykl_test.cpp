// SPDX-License-Identifier: GPL-3.0-or-later
// The cycle copy list: one-shot entries, blink entries, random choices; display sequences.
#include "display/zykl.h"

#include "machine_fixture.h"
#include "display/autbild.h"
#include "display/basaus.h"

namespace machinetest {
namespace {

class Zykl : public Machine {
 protected:
  // Slot num of machine 1: a one-plane (plane 0) image of one column and line at
  // column `num` % 80, line 2 * (num / 80), kept in memory.
  void lampe(int num) {
    char name[9];
    std::snprintf(name, sizeof name, "L%d", num);
    file(picture(1, num % 80, 2 * (num / 80), 1, 1, [](int, int, int) { return 0xFF; }), name);
    slot(1, num, 1, name);
  }
  bool an(int num, int x_off = 0, int y_off = 0) {
    return pc_host_pixel_colour((num % 80 + x_off) * 8 + 3, 2 * (num / 80) + y_off) == 1;
  }
};

TEST_F(Zykl, BlinkRhythm) {
  lampe(7);
  ASSERT_EQ(zykl_eintr(1, 7, 0, 0, 2, 2), 0);
  std::string pattern;
  for (int pass = 1; pass <= 13; ++pass) {
    zykl_bearb(1);
    pattern += an(7) ? '#' : '.';
  }
  // Shown on passes 1-3, off on 4-6, shown on 7-9 ...
  EXPECT_EQ(pattern, "###...###...#");
}

TEST_F(Zykl, SameBlinkImageTwiceKeepsFirstEntry) {
  lampe(8);
  ASSERT_EQ(zykl_eintr(1, 8, 1, 4, 2, 3), 0);
  ASSERT_EQ(zykl_eintr(1, 8, 5, 6, 2, 9), 0);
  ASSERT_EQ(zykopl.blk_akt, 1);
  EXPECT_EQ(zykopl.blk_ein[0], 3);
  EXPECT_EQ(zykopl.blk_x_off[0], 1);
  EXPECT_EQ(zykopl.blk_y_off[0], 4);
  EXPECT_EQ(zykopl.blk_sta[0], 1);
  EXPECT_EQ(zykopl.blk_dyn[0], 0);
  zykl_bearb(1);
  EXPECT_TRUE(an(8, 1, 4));
}

// Stopping takes the image off at the entry's offsets and closes the gap in order.
TEST_F(Zykl, StopBlinkInTheMiddle) {
  for (int n : {10, 11, 12, 13}) lampe(n);
  for (int n : {10, 11, 12, 13}) ASSERT_EQ(zykl_eintr(1, n, 0, n == 11 ? 20 : 0, 2, n), 0);
  zykl_bearb(1);
  ASSERT_TRUE(an(11, 0, 20));
  ASSERT_EQ(zykl_eintr(1, 11, 0, 0, 2, 0), 0);
  EXPECT_FALSE(an(11, 0, 20));
  ASSERT_EQ(zykopl.blk_akt, 3);
  const int expected[] = {10, 12, 13};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(zykopl.blk_num[i], expected[i]);
    EXPECT_EQ(zykopl.blk_ein[i], expected[i]);
  }
  // Stopping an image that does not blink changes nothing.
  EXPECT_EQ(zykl_eintr(1, 99, 0, 0, 2, -1), 0);
  EXPECT_EQ(zykopl.blk_akt, 3);
}

TEST_F(Zykl, BlinkListFull) {
  for (int n = 0; n < ZYKOPL_BLK_MAX; ++n) ASSERT_EQ(zykl_eintr(1, n, 0, 0, 2, 1), 0);
  EXPECT_EQ(zykl_eintr(1, 100, 0, 0, 2, 1), 1);
  EXPECT_EQ(zykopl.blk_akt, ZYKOPL_BLK_MAX);
  EXPECT_EQ(log_count("Die Zykluskopierliste (blk_..)|ist leider voll !|ZYK_BLK_MAX in m_def "
                      "erhöhen !"), 1);
}

// A random show and its take-off concern the same image, whatever was drawn.
TEST_F(Zykl, RandomShowAndTakeOff) {
  for (int n = 40; n <= 45; ++n) lampe(n);
  for (int round = 0; round < 5; ++round) {
    ASSERT_EQ(zykl_eintr(1, 40, 0, 0, 0, 45), 0);
    ASSERT_EQ(bzu_anz[0].anf_bild, 40);
    ASSERT_EQ(bzu_anz[0].end_bild, 45);
    const int drawn = bzu_anz[0].zuf_bild;
    ASSERT_GE(drawn, 40);
    ASSERT_LE(drawn, 45);
    zykl_bearb(1);
    for (int n = 40; n <= 45; ++n) EXPECT_EQ(an(n), n == drawn);
    ASSERT_EQ(zykl_eintr(1, 40, 0, 0, 1, 45), 0);
    EXPECT_EQ(zykopl.bi_num[0], drawn);
    EXPECT_EQ(bzu_anz[0].anf_bild, -1);
    EXPECT_EQ(bzu_anz[0].zuf_bild, -1);
    zykl_bearb(1);
    for (int n = 40; n <= 45; ++n) EXPECT_FALSE(an(n));
  }
  // A take-off of a range never shown enters nothing.
  EXPECT_EQ(zykl_eintr(1, 40, 0, 0, 1, 45), 0);
  EXPECT_EQ(zykopl.bi_akt, 0);
}

TEST_F(Zykl, RandomSlotsFull) {
  for (int i = 0; i < BZU_MAX; ++i) ASSERT_EQ(zykl_eintr(1, 10 * i, 0, 0, 0, 10 * i + 5), 0);
  EXPECT_EQ(zykl_eintr(1, 200, 0, 0, 0, 205), 0);
  EXPECT_EQ(zykopl.bi_num[BZU_MAX], 200);  // the first number of the range
  EXPECT_GE(log_count("bzu_anz"), 1);
}

// The 51st one-shot entry is refused; the first fifty play out in the order entered.
TEST_F(Zykl, OneShotListFullAndOrder) {
  lampe(5);
  for (int i = 0; i < ZYKOPL_BI_MAX; ++i)
    ASSERT_EQ(zykl_eintr(1, 5, 0, 0, i % 2 == 0 ? ABA_EIN : ABA_AUS, 0), 0);
  EXPECT_EQ(zykl_eintr(1, 5, 0, 0, ABA_EIN, 0), 1);
  EXPECT_EQ(log_count("Die Zykluskopierliste (bi_..)|ist leider voll !|ZYK_BI_MAX in m_def "
                      "erhöhen !"), 1);
  ASSERT_EQ(zykopl.bi_akt, ZYKOPL_BI_MAX);
  zykl_bearb(1);
  EXPECT_FALSE(an(5));  // the last entry took it off
  EXPECT_EQ(zykopl.bi_akt, 0);
  // Blink switches of a pass come before its one-shot entries.
  ASSERT_EQ(zykl_eintr(1, 5, 0, 0, 2, 4), 0);
  ASSERT_EQ(zykl_eintr(1, 5, 0, 0, ABA_AUS, 0), 0);
  zykl_bearb(1);
  EXPECT_FALSE(an(5));
}

TEST_F(Zykl, ImageNumbersOutsideTheSet) {
  EXPECT_EQ(zykl_eintr(1, 300, 0, 0, 0, 0), 1);
  EXPECT_EQ(zykl_eintr(1, -1, 0, 0, 2, 3), 1);
  EXPECT_EQ(log_count("liegt außerhalb des Listenbereiches (300)"), 1);
  EXPECT_EQ(log_count("liegt außerhalb des Listenbereiches (-1)"), 1);
  // A random range reaching past the set could draw a number that indexes nothing.
  EXPECT_EQ(zykl_eintr(1, 290, 0, 0, 0, 310), 1);
  EXPECT_EQ(zykopl.bi_akt, 0);
  EXPECT_EQ(zykopl.blk_akt, 0);
  EXPECT_EQ(bzu_anz[0].anf_bild, -1);
}

// ---------------------------------------------------------------------------------------
// Display sequences.

class Basaus : public Machine {
 protected:
  void list(std::initializer_list<uint16_t> w, int blocks) {
    clear();
    int i = 0;
    for (uint16_t v : w) prj_[1]->bas_daten[i++] = v;
    prj_[1]->bas_block_anz = uint16_t(blocks);
  }
  void clear() {
    for (int i = 0; i < BAS_DATEN_MAX; ++i) prj_[1]->bas_daten[i] = 0;
  }
};

TEST_F(Basaus, ExampleBlockEntries) {
  list({0x203, 0x400, 7, 45, 0, 0, 0, 0, 0x400, 12, 46, 0, 0, 2, 4, 47, 0, 0, 1, 0, 0x200}, 1);
  ASSERT_EQ(bas_aus(1, 3, 0), 0);
  ASSERT_EQ(zykopl.bi_akt, 1);
  EXPECT_EQ(zykopl.bi_num[0], 45);
  EXPECT_EQ(zykopl.bi_kop[0], 0);
  zykopl.bi_akt = 0;
  ASSERT_EQ(bas_aus(1, 3, 1), 0);
  ASSERT_EQ(zykopl.blk_akt, 1);
  EXPECT_EQ(zykopl.blk_num[0], 46);
  EXPECT_EQ(zykopl.blk_ein[0], 4);
  ASSERT_EQ(zykopl.bi_akt, 1);
  EXPECT_EQ(zykopl.bi_num[0], 47);
  EXPECT_EQ(zykopl.bi_kop[0], 1);
  EXPECT_EQ(log(), "");
}

// A sequence reaches the screen when the list is played out.
TEST_F(Basaus, SequencePlaysOut) {
  for (int n : {45, 46, 47}) {
    char name[9];
    std::snprintf(name, sizeof name, "L%d", n);
    file(picture(1, n, 0, 1, 1, [](int, int, int) { return 0xFF; }), name);
    slot(1, n, 1, name);
  }
  list({0x203, 0x400, 7, 45, 0, 0, 0, 0, 0x400, 12, 46, 0, 0, 2, 4, 47, 0, 0, 1, 0, 0x200}, 1);
  const auto colour = [](int n) { return pc_host_pixel_colour(n * 8, 0); };
  ASSERT_EQ(bas_aus(1, 3, 0), 0);
  EXPECT_EQ(colour(45), 0);  // nothing drawn before the pass
  zykl_bearb(1);
  EXPECT_EQ(colour(45), 1);
  ASSERT_EQ(aut_bild_anz(1, 47, 0, 0, ABA_EIN), 0);
  ASSERT_EQ(bas_aus(1, 3, 1), 0);
  zykl_bearb(1);
  EXPECT_EQ(colour(46), 1);  // the blinker's first pass shows it
  EXPECT_EQ(colour(47), 0);  // taken off
  for (int i = 0; i < 5; ++i) zykl_bearb(1);
  EXPECT_EQ(colour(46), 0);  // off after 4 + 1 passes
}

TEST_F(Basaus, NotFound) {
  list({0x201, 0x400, 7, 45, 0, 0, 0, 0, 0x202, 0x400, 7, 50, 0, 0, 0, 0, 0x200}, 2);
  // An absent block, also block 0, which only the closing marker carries.
  EXPECT_EQ(bas_aus(1, 5, 0), 1);
  EXPECT_EQ(bas_aus(1, 0, 0), 1);
  EXPECT_EQ(log_count("gesuchte Block-|kennung 5 (sequenz 0)|nicht gefunden"), 1);
  EXPECT_EQ(log_count("gesuchte Block-|kennung 0 (sequenz 0)|nicht gefunden"), 1);
  // The sequence count runs on into the next block: sequence 1 of block 1 is block 2's.
  EXPECT_EQ(bas_aus(1, 1, 1), 0);
  EXPECT_EQ(bas_aus(1, 1, 2), 1);
  EXPECT_EQ(log_count("im Block 1 konnte die|gesuchte sequenz 2|nicht gefunden"), 1);
  ASSERT_EQ(zykopl.bi_akt, 1);
  EXPECT_EQ(zykopl.bi_num[0], 50);
  EXPECT_EQ(zykopl.blk_akt, 0);
}

TEST_F(Basaus, EmptySequenceAndListEnd) {
  list({0x201, 0x400, 2, 0x200}, 1);
  EXPECT_EQ(bas_aus(1, 1, 0), 0);
  EXPECT_EQ(zykopl.bi_akt, 0);
  // A length word promising more entries than the list holds stops at its end.
  clear();
  prj_[1]->bas_daten[BAS_DATEN_MAX - 9] = 0x201;
  prj_[1]->bas_daten[BAS_DATEN_MAX - 8] = 0x400;
  prj_[1]->bas_daten[BAS_DATEN_MAX - 7] = 2 + 5 * 40;
  prj_[1]->bas_daten[BAS_DATEN_MAX - 6] = 33;  // one whole entry fits after the length word
  prj_[1]->bas_block_anz = 1;
  EXPECT_EQ(bas_aus(1, 1, 0), 0);
  ASSERT_EQ(zykopl.bi_akt, 1);
  EXPECT_EQ(zykopl.bi_num[0], 33);
}

// Lookups follow the list when it is changed in place, also at the marker itself.
TEST_F(Basaus, FollowsTheListChangedInPlace) {
  list({0x201, 0x400, 7, 45, 0, 0, 0, 0, 0x400, 7, 46, 0, 0, 0, 0, 0x200}, 1);
  const auto first_one = [] {
    zykopl.bi_akt = 0;
    const int r = bas_aus(1, 1, 0);
    return r == 0 && zykopl.bi_akt == 1 ? int(zykopl.bi_num[0]) : -r;
  };
  EXPECT_EQ(first_one(), 45);
  prj_[1]->bas_daten[1] = 0;  // the first marker gone: the second is sequence 0
  EXPECT_EQ(first_one(), 46);
  prj_[1]->bas_daten[1] = 0x400;
  EXPECT_EQ(first_one(), 45);
  prj_[1]->bas_daten[0] = 0x202;
  EXPECT_EQ(first_one(), -1);
  prj_[1]->bas_daten[0] = 0x201;
  prj_[1]->bas_block_anz = 0;
  EXPECT_EQ(first_one(), -1);
}

// The search through the list as it lies, written out: the position of the sequence
// marker, -1 for a block not found, -2 for a sequence not found.
int search_in_list(const T_PRJAUT* prj, int block, int sequence) {
  int i = 0;
  unsigned blocks = 0;
  for (;; ++i) {
    if (i >= BAS_DATEN_MAX) return -1;
    if ((prj->bas_daten[i] & 0x200) == 0) continue;
    if (++blocks > prj->bas_block_anz) return -1;
    if (int(prj->bas_daten[i] & uint16_t(~0x200)) == block) break;
  }
  int zaehl = 0;
  for (++i; i < BAS_DATEN_MAX; ++i) {
    if (prj->bas_daten[i] != 0x400) continue;
    if (zaehl == sequence) return i + 1 < BAS_DATEN_MAX ? i : -2;
    ++zaehl;
  }
  return -2;
}

// Random lists with block words (some numbered alike, some past bas_block_anz, some
// inside sequences), sequence markers and entries whose image number names their place:
// every lookup finds what the search through the list finds, also after the list is
// changed in place between calls.
TEST_F(Basaus, FindsWhatTheListSearchFinds) {
  uint32_t r = 12345;
  const auto random = [&r](uint32_t n) {
    r = r * 1664525u + 1013904223u;
    return (r >> 8) % n;
  };
  int gefunden = 0, without_block = 0, without_sequence = 0;
  for (int round = 0; round < 60; ++round) {
    if (round % 3 == 0) clear();
    int i = int(random(BAS_DATEN_MAX));
    for (int k = 0; k < 40 && i < BAS_DATEN_MAX; ++k) {
      const uint32_t art = random(8);
      if (art < 3) {
        const uint32_t num = random(5) == 0 ? 60 + random(200) : 1 + random(12);
        prj_[1]->bas_daten[i++] = uint16_t(0x200 | num);
      } else {
        prj_[1]->bas_daten[i++] = 0x400;
        const int n = int(random(4));
        if (i < BAS_DATEN_MAX) prj_[1]->bas_daten[i++] = uint16_t(2 + 5 * n);
        for (int e = 0; e < n && i + 5 <= BAS_DATEN_MAX; ++e, i += 5) {
          prj_[1]->bas_daten[i] = uint16_t(i % BILD_MAX);
          for (int j = 1; j < 5; ++j) prj_[1]->bas_daten[i + j] = 0;
        }
      }
      if (random(3) == 0) i = int(random(BAS_DATEN_MAX));
    }
    prj_[1]->bas_block_anz = uint16_t(random(30));
    for (int block : {-1, 0, 1, 2, 3, 5, 8, 12, 63, 64, 65, 100, 259, 0x1FF, 0x10000}) {
      for (int sequence : {-1, 0, 1, 2, 4, 9}) {
        zykopl.bi_akt = 0;
        zykopl.blk_akt = 0;
        const int expected = search_in_list(prj_[1], block, sequence);
        const int ergebnis = bas_aus(1, block, sequence);
        SCOPED_TRACE(testing::Message() << "round " << round << " block " << block
                                        << " sequence " << sequence);
        ASSERT_EQ(ergebnis, expected >= 0 ? 0 : 1);
        if (expected == -1) ++without_block;
        if (expected == -2) ++without_sequence;
        if (expected < 0) continue;
        ++gefunden;
        // The first entry, when it is a plain one-shot image, shows where it was read.
        const int e = expected + 2;
        const auto d = [this](int k) -> uint16_t { return prj_[1]->bas_daten[k]; };
        if (e + 5 <= BAS_DATEN_MAX && uint16_t(d(expected + 1) - 2) / 5u > 0 &&
            d(e) < BILD_MAX && d(e + 3) == 0 && d(e + 4) == 0) {
          ASSERT_GE(zykopl.bi_akt, 1);
          EXPECT_EQ(zykopl.bi_num[0], d(e));
        }
      }
    }
  }
  // The lists gave every outcome.
  EXPECT_GT(gefunden, 100);
  EXPECT_GT(without_block, 100);
  EXPECT_GT(without_sequence, 100);
}

}  // namespace
}  // namespace machinetest
