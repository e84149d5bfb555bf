// SPDX-License-Identifier: GPL-3.0-or-later
// The pause play sequencer: phases, laps, waits, variables, stop pairs, stop keys, reports.
#include "mech_fixture.h"

namespace mechtest {
namespace {

constexpr uint16_t S = 0x4000, A_ = 0x2000, E = 0x1000, K = 0x8000, EN = 0x0400;
constexpr uint16_t V(int k) { return uint16_t(0x0800 + k); }

class Paus : public Mech {
 protected:
  void daten(std::initializer_list<uint16_t> w, uint16_t blocks) {
    int i = 0;
    for (uint16_t x : w) prj->ps_daten[i++] = x;
    prj->ps_block_anz = blocks;
  }
  void request(uint16_t block, uint16_t loop = 0) {
    dyn->ps_set_block = block;
    dyn->ps_set_phase = 0x4000;
    dyn->ps_set_schleife = loop;
    dyn->ps_stop_tast_mode = 0;
    dyn->ps_set_s_stop_bild = dyn->ps_set_s_stop_kop = 0;
    dyn->ps_set_a_stop_bild = dyn->ps_set_a_stop_kop = 0;
    dyn->ps_set_e_stop_bild = dyn->ps_set_e_stop_kop = 0;
  }
  // One string per cycle: the images entered ("2" shown, "-2" taken off), "|" when the
  // call returned 0; at most n cycles.
  std::vector<std::string> play(int n = 100, std::initializer_list<std::pair<int, int>> ereig = {}) {
    std::vector<std::string> v;
    for (int c = 0; c < n; ++c) {
      dyn->ereig = -1;
      for (auto [zyk, e] : ereig)
        if (zyk == c) dyn->ereig = int16_t(e);
      int r = paus_spiel(A);
      std::string s;
      for (const Entry& e : pass_end()) {
        if (!s.empty()) s += ",";
        s += (e.kop == 1 ? "-" : "") + std::to_string(e.picture);
      }
      if (r == 0) {
        v.push_back(s + "|");
        break;
      }
      v.push_back(s);
    }
    return v;
  }
  using Z = std::vector<std::string>;
};

// Two loop entries, one cycle apart, with two extra laps.
TEST_F(Paus, LoopLaps) {
  daten({0x0201, S, A_, EN, 5, 1, 2, 0, EN, 5, 1, 3, 0, E, K}, 1);
  request(1, 2);
  dyn->phasen_zyk = 17;
  EXPECT_EQ(play(), (Z{"2", "3", "2", "3", "2", "3", "|"}));
  EXPECT_EQ(+dyn->phasen_zyk, 0);  // reset when the block started
  EXPECT_EQ(+dyn->ps_akt_phase, 0x8000);
  // Called again when finished it stays finished.
  EXPECT_EQ(play(), (Z{"|"}));
}

TEST_F(Paus, LoopStopPair) {
  struct Case {
    uint16_t tast_mode;
    Z sequence;
  };
  const Case cases[] = {
      {0, {"2", "3", "2", "3", "2", "3", "|"}},  // third lap (its last one) ends on image 3
      {1, {"2", "3", "2", "3", "|"}},            // with stop-key mode 1 in the second lap
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.tast_mode);
    // Three loop images; the stop pair (3, 0) cuts off image 4.
    daten({0x0201, S, A_, EN, 5, 1, 2, 0, EN, 5, 1, 3, 0, EN, 5, 1, 4, 0, E, K}, 1);
    request(1, 2);
    dyn->ps_stop_tast_mode = f.tast_mode;
    dyn->ps_set_a_stop_bild = 3;
    Z expected;
    if (f.tast_mode == 0)
      expected = {"2", "3", "4", "2", "3", "4", "2", "3", "|"};
    else
      expected = {"2", "3", "4", "2", "3", "|"};
    EXPECT_EQ(play(), expected);
  }
}

TEST_F(Paus, WaitsPairsAndVariables) {
  // Start phase: one entry with two pairs and a wait of 3; loop: an entry whose wait is
  // variable 1 (skipped when it holds 0xFFFF) and one with wait 0 followed by one more
  // in the same cycle; end phase: image from variable 0, kind from variable 2.
  daten({0x0207, S, EN, 7, 3, 10, 0, 11, 1, A_, EN, 5, V(1), 12, 0, EN, 5, 0, 13, 0, EN, 5, 1,
         14, 0, E, EN, 5, 2, V(0), V(2), K},
        1);
  dyn->ps_set_var[0] = 40;
  dyn->ps_set_var[2] = 1;
  dyn->ps_set_var[1] = 0xFFFF;
  request(7);
  EXPECT_EQ(play(), (Z{"10,-11", "", "", "13,14", "-40", "", "|"}));
  dyn->ps_set_var[1] = 2;
  request(7);
  EXPECT_EQ(play(), (Z{"10,-11", "", "", "12", "", "13,14", "-40", "", "|"}));
}

TEST_F(Paus, StopKeys) {
  // Loop entries 5 cycles apart; the end phase two entries.
  daten({0x0203, S, A_, EN, 5, 5, 2, 0, EN, 5, 5, 3, 0, E, EN, 5, 1, 8, 0, EN, 5, 1, 9, 0, K},
        1);
  // Mode 0 during the loop: the wait in progress is served, then the end phase.
  request(3, 10);
  EXPECT_EQ(play(100, {{1, 12}}), (Z{"2", "", "", "", "", "8", "9", "|"}));
  // During the end phase a stop key has no effect.
  request(3, 0);
  EXPECT_EQ(play(100, {{11, 10}}), (Z{"2", "", "", "", "", "3", "", "", "", "", "8", "9", "|"}));
  EXPECT_EQ(+prj->ergli[10].sperr, 0);
}

TEST_F(Paus, StartAndEndStopPairs) {
  daten({0x0204, S, EN, 5, 1, 20, 0, EN, 5, 1, 21, 0, A_, EN, 5, 1, 22, 0, E, EN, 7, 2, 30, 0,
         31, 0, EN, 5, 1, 32, 0, K},
        1);
  request(4);
  dyn->ps_set_s_stop_bild = 20;
  dyn->ps_set_e_stop_bild = 30;
  // 20 ends the start phase; 30 ends the block after its own wait, without image 31.
  EXPECT_EQ(play(), (Z{"20", "22", "30", "", "|"}));
}

TEST_F(Paus, RequestsAndTheStartPhase) {
  daten({0x0205, S, EN, 5, 2, 50, 0, EN, 5, 2, 52, 0, A_, EN, 5, 1, 51, 0, E, K, 0x0206, S, A_,
         EN, 5, 1, 60, 0, E, K},
        2);
  request(5);
  EXPECT_EQ(play(1), (Z{"50"}));
  // A request while block 5 is in its start phase does not restart it; the block's A
  // marker then overwrites it.
  request(6);
  EXPECT_EQ(play(), (Z{"", "52", "", "51", "|"}));
  EXPECT_EQ(play(), (Z{"|"}));
  // Once the block has left its start phase (or finished), a request plays.
  request(6);
  EXPECT_EQ(play(), (Z{"60", "|"}));
  request(5);
  EXPECT_EQ(play(4), (Z{"50", "", "52", ""}));  // the last call passed the A marker
  request(6);
  EXPECT_EQ(play(), (Z{"60", "|"}));
}

TEST_F(Paus, FaultsAreReportedAndEndTheSequence) {
  daten({0x0201, S, A_, EN, 5, 1, 2, 0, E, K, 0x0202, S, A_, E, K, 0x0203, S, 0x0123, K}, 3);
  prj->ergli[10].sperr = prj->ergli[11].sperr = prj->ergli[12].sperr = 1;
  request(9);
  EXPECT_EQ(play(), (Z{"|"}));
  EXPECT_EQ(log_count("kann der Datenblock 9"), 1);
  EXPECT_EQ(play(), (Z{"|"}));  // reported once
  EXPECT_EQ(log_count("kann der Datenblock 9"), 1);
  EXPECT_EQ(+prj->ergli[11].sperr, 0);
  // An existing block plays normally afterwards.
  request(1);
  EXPECT_EQ(play(), (Z{"2", "|"}));
  // A repeated loop without entries meets its own E marker.
  request(2, 1);
  EXPECT_EQ(play(), (Z{"|"}));
  EXPECT_EQ(log_count("unbekannte Blockkennung (4096)"), 1);
  // A stray word where an entry belongs.
  request(3);
  EXPECT_EQ(play(), (Z{"|"}));
  EXPECT_EQ(log_count("unbekannte Blockkennung (291)"), 1);
  EXPECT_EQ(+dyn->ps_akt_phase, 0x8000);
  EXPECT_EQ(+dyn->ps_akt_zyk, 0);
}

// A sequencer that never ran, or holds a phase that is none of its own, counts as
// finished: without a request it plays nothing and reports nothing.
TEST_F(Paus, IdleWithoutRequest) {
  daten({0x0201, S, A_, EN, 5, 1, 2, 0, E, K}, 1);
  for (uint16_t phase : {0, 0x0007}) {
    dyn->ps_akt_phase = phase;
    dyn->ps_set_phase = 0;
    EXPECT_EQ(play(), (Z{"|"}));
    EXPECT_EQ(+dyn->ps_akt_phase, 0x8000);
  }
  EXPECT_EQ(log(), "");
  request(1);
  EXPECT_EQ(play(), (Z{"2", "|"}));
}

// The search gives up after ps_block_anz headers.
TEST_F(Paus, BlockCountLimitsTheSearch) {
  daten({0x0201, S, A_, E, K, 0x0202, S, A_, EN, 5, 1, 7, 0, E, K}, 1);
  request(2);
  EXPECT_EQ(play(), (Z{"|"}));
  EXPECT_EQ(log_count("kann der Datenblock 2"), 1);
  prj->ps_block_anz = 2;
  request(2);
  EXPECT_EQ(play(), (Z{"7", "|"}));
}

// Data that would never move the position on, or runs off the end of the list.
TEST_F(Paus, MalformedBlocksDoNotHang) {
  // Length 0 counts as the three head words; the entry has no pairs.
  daten({0x0201, S, A_, EN, 0, 0, EN, 5, 1, 5, 0, E, K}, 1);
  request(1);
  EXPECT_EQ(play(), (Z{"5", "|"}));
  // A block whose last entry runs past the end of the list ends there.
  for (int i = 0; i < PS_DATEN_MAX; ++i) prj->ps_daten[i] = 0;
  prj->ps_daten[PS_DATEN_MAX - 8] = 0x0202;
  prj->ps_daten[PS_DATEN_MAX - 7] = S;
  prj->ps_daten[PS_DATEN_MAX - 6] = A_;
  prj->ps_daten[PS_DATEN_MAX - 5] = EN;
  prj->ps_daten[PS_DATEN_MAX - 4] = 0x0809;  // length from variable 9
  prj->ps_daten[PS_DATEN_MAX - 3] = 1;
  prj->ps_daten[PS_DATEN_MAX - 2] = 6;
  prj->ps_daten[PS_DATEN_MAX - 1] = 0;
  prj->ps_block_anz = 1;
  dyn->ps_set_var[9] = 0xFFFF;
  request(2);
  Z z = play();
  ASSERT_FALSE(z.empty());
  EXPECT_EQ(z.back().back(), '|');
  EXPECT_EQ(z[0].substr(0, 1), "6");
}

// The block search and marker scan as they go through the list, written out: false when
// the block is not among the first ps_block_anz headers.
struct Found {
  bool da;
  uint32_t start;
  uint16_t s, a, e, k;
  bool operator==(const Found&) const = default;
};
Found search_in_list(const T_PRJAUT* p, uint16_t block) {
  Found f{};
  unsigned header = 0;
  for (uint32_t i = 0; i < PS_DATEN_MAX && header < p->ps_block_anz; ++i) {
    if ((p->ps_daten[i] & 0x0200) == 0) continue;
    if (uint16_t(p->ps_daten[i] & ~0x0200) == block) {
      f.da = true;
      f.start = i + 1;
      break;
    }
    ++header;
  }
  if (!f.da) return f;
  const auto w = [&](uint32_t q) -> uint16_t {
    return f.start + q < PS_DATEN_MAX ? p->ps_daten[f.start + q] : K;
  };
  uint32_t k = PS_DATEN_MAX - f.start;
  for (uint32_t q = 0; q < PS_DATEN_MAX - f.start; ++q)
    if (w(q) == K) {
      k = q;
      break;
    }
  f.s = f.a = f.e = f.k = uint16_t(k);
  bool s_ = false, a_ = false, e_ = false;
  for (uint32_t q = 0; q < k; ++q) {
    if (w(q) == S && !s_) f.s = uint16_t(q), s_ = true;
    else if (w(q) == A_ && !a_) f.a = uint16_t(q), a_ = true;
    else if (w(q) == E && !e_) f.e = uint16_t(q), e_ = true;
  }
  return f;
}

// Random lists (headers numbered alike, markers in any order, blocks without K), changed
// in place between requests and also changed back: every request finds the block and
// markers the search through the list finds.
TEST_F(Paus, BlockSearchFindsWhatTheListSearchFinds) {
  uint32_t r = 777;
  const auto random = [&r](uint32_t n) {
    r = r * 1664525u + 1013904223u;
    return (r >> 8) % n;
  };
  std::vector<uint16_t> vorher;
  uint8_t* const list = reinterpret_cast<uint8_t*>(prj) + offsetof(T_PRJAUT, ps_daten);
  int gefunden = 0, not_found = 0;
  for (int round = 0; round < 80; ++round) {
    if (round % 4 == 0) {
      for (int i = 0; i < PS_DATEN_MAX; ++i) prj->ps_daten[i] = 0;
    }
    if (round % 4 == 3 && !vorher.empty()) {
      // Back to the list of two rounds before.
      std::memcpy(list, vorher.data(), sizeof prj->ps_daten);
    } else {
      vorher.resize(PS_DATEN_MAX);
      std::memcpy(vorher.data(), list, sizeof prj->ps_daten);
      int i = int(random(PS_DATEN_MAX));
      const uint16_t words[] = {S, A_, E, K, EN, 3, 0};
      for (int n = 0; n < 60 && i < PS_DATEN_MAX; ++n) {
        prj->ps_daten[i++] = random(4) == 0
                                 ? uint16_t(0x0200 | (random(6) == 0 ? 64 + random(100) : random(9)))
                                 : words[random(7)];
        if (random(10) == 0) i = int(random(PS_DATEN_MAX));
      }
    }
    prj->ps_block_anz = uint16_t(random(12));
    for (uint16_t block : {0, 1, 2, 3, 5, 8, 63, 64, 70, 130, 0x1FF}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " block " << block);
      const Found want = search_in_list(prj, block);
      dyn->ps_akt_phase = K;
      request(block);
      paus_spiel(A);
      if (!want.da) {
        ++not_found;
        EXPECT_EQ(+dyn->ps_akt_phase, K);
        continue;
      }
      ++gefunden;
      const Found got{true, ps_blz_rt[A], dyn->merk_ph_s, dyn->merk_ph_a, dyn->merk_ph_e,
                     dyn->merk_ph_k};
      ASSERT_EQ(got, want);
    }
  }
  EXPECT_GT(gefunden, 100);
  EXPECT_GT(not_found, 100);
}

// A block's markers follow the list when it changes in place, also back to a list that
// was searched before.
TEST_F(Paus, BlockSearchFollowsTheListChangedInPlace) {
  daten({0x0201, S, A_, E, K, 0x0202, S, EN, 3, 0, A_, EN, 3, 0, E, K}, 2);
  const auto marks = [this](uint16_t block) {
    dyn->ps_akt_phase = K;
    request(block);
    paus_spiel(A);
    return std::vector<int>{ps_blz_rt[A], dyn->merk_ph_s, dyn->merk_ph_a, dyn->merk_ph_e,
                            dyn->merk_ph_k};
  };
  EXPECT_EQ(marks(1), (std::vector<int>{1, 0, 1, 2, 3}));
  prj->ps_daten[10] = 0;  // block 2 loses its A marker
  EXPECT_EQ(marks(2), (std::vector<int>{6, 0, 9, 8, 9}));
  prj->ps_daten[10] = A_;  // and has it again
  EXPECT_EQ(marks(2), (std::vector<int>{6, 0, 4, 8, 9}));
  prj->ps_daten[14] = K;  // its E marker becomes the end
  EXPECT_EQ(marks(2), (std::vector<int>{6, 0, 4, 8, 8}));
  EXPECT_EQ(marks(1), (std::vector<int>{1, 0, 1, 2, 3}));
}

}  // namespace
}  // namespace mechtest
