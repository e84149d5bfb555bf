// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in records: the values they must carry and the consistency of the default
// machine's tables (every list well formed, every image they name in the image list).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "data/globals.h"

namespace {

// The tests read the global records as they were initialised, and no fixture resets them. The
// fields are packed, so many checks write a unary plus: it makes a temporary value that the macros
// can bind by reference.
const T_PRJAUT& P = prjaut;

// An entry is in use when its num equals its own index. The range is tested first, so that a
// number from a faulty table cannot index outside the list.
bool in_picture_list(int picture) {
  return picture >= 0 && picture < BILD_MAX && P.bilali[picture].num == picture;
}

TEST(BuiltinProject, HeaderTextsAndScalars) {
  EXPECT_STREQ(P.aut_name, "TALVO-MIRDA V01.00");
  EXPECT_EQ(+P.aut_vers, 100);
  EXPECT_STREQ(P.ser_num, " ");
  struct { const char* got; const char* want; } texte[] = {
      {P.bild_pfad, "MIRDA\\BILDER\\"},      {P.bild_ext, ".SHB"},
      {P.sound_pfad, "MIRDA\\SOUNDS\\"},     {P.sound_ext, ".VOC"},
      {P.farb_pfadnam, "MIRDA\\MIRDA.SHF"},  {P.sdat_pfadnam, "MIRDA\\MIRDA.SHD"},
      {P.qbid_pfad, "BILDER\\"},             {P.qbid_ext, ".PCX"},
      {P.anleit_pfad, "MIRDA\\MIRDA.ANL"},
  };
  for (auto& t : texte) EXPECT_STREQ(t.got, t.want);
  struct { unsigned got, want; const char* name; } werte[] = {
      {P.bilali_max, 300, "bilali_max"},    {P.bilali_akt, 0, "bilali_akt"},
      {P.ergli_max, 35, "ergli_max"},       {P.ergli_akt, 31, "ergli_akt"},
      {P.spiel_kosten, 3, "spiel_kosten"},  {P.sond_gewinn, 30, "sond_gewinn"},
      {P.geld_einw_bis, 300, "geld_einw_bis"},
      {P.anz_zyk_div, 1, "anz_zyk_div"},    {P.anz_zyk_funk, 1, "anz_zyk_funk"},
      {P.anz_zyk_raus, 9, "anz_zyk_raus"},  {P.anz_zyk_speich, 18, "anz_zyk_speich"},
      {P.ps_block_anz, 11, "ps_block_anz"}, {P.bas_block_anz, 14, "bas_block_anz"},
      {P.walz_anz_akt, 3, "walz_anz_akt"},  {P.pruefsum, 0, "pruefsum"},
      {P.zyk_werte[0], 80, "zyk_werte[0]"}, {P.zyk_werte[1], 40, "zyk_werte[1]"},
      {P.zyk_werte[2], 10, "zyk_werte[2]"}, {P.zyk_werte[3], 70, "zyk_werte[3]"},
      {P.zyk_werte[4], 0, "zyk_werte[4]"},
  };
  // The table holds copies widened to unsigned, so one loop can compare fields of different
  // widths; the name tells which one failed.
  for (auto& w : werte) EXPECT_EQ(+w.got, +w.want) << w.name;
  const uint16_t uml[5] = {10, 6, 6, 8, 8};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(+P.aussp_uml[k], uml[k]);
}

TEST(BuiltinProject, ImageListFollowsItsRules) {
  // These entries have no file name of their own and refer through verw to another entry. The set
  // is walked in ascending order, so target must keep the same order: 196 goes with 7, 202 with
  // 37, 212 with 20.
  const std::set<int> geteilt = {196, 197, 198, 199, 202, 204, 206, 209, 210, 211, 212};
  const int target[] = {7, 8, 9, 10, 37, 38, 39, 17, 18, 19, 20};
  int i = 0;
  for (int k : geteilt) {
    const T_BILALI& e = P.bilali[k];
    EXPECT_EQ(+e.num, k);
    EXPECT_STREQ(e.name, "") << k;
    EXPECT_EQ(+e.verw, target[i]) << k;
    EXPECT_EQ(+e.bsp, 2) << k;
    EXPECT_EQ(+P.bilali[target[i]].bsp, 2) << "shared picture " << target[i];
    // A shared picture must not refer on to another one, so following verw once is enough.
    EXPECT_EQ(+P.bilali[target[i]].verw, -1) << "shared picture " << target[i];
    ++i;
  }
  // Entries 242 to 247 bear the names t22 to t27, the same names as entries 22 to 27. They are the
  // second images of those lamps in the lamp table.
  for (int k = 242; k <= 247; ++k)
    EXPECT_EQ(std::string(P.bilali[k].name), "t" + std::to_string(k - 220)) << k;
  // The last of the 300 entries carries -2, which differs from the -1 of an unused entry, so the
  // loop below stops before it.
  EXPECT_EQ(+P.bilali[299].num, -2);
  for (int k = 0; k < 299; ++k) {
    const T_BILALI& e = P.bilali[k];
    if (e.num == -1) continue;
    ASSERT_EQ(+e.num, k) << "entry " << k;
    EXPECT_TRUE(e.bsp == 2 || e.bsp == 3 || e.bsp == 12 || e.bsp == 13) << k;
    // The shared entries and 242 to 247 break the rule that entry k is named "t" followed by k;
    // their names were checked above.
    if (geteilt.count(k) || (k >= 242 && k <= 247)) continue;
    EXPECT_EQ(std::string(e.name), "t" + std::to_string(k)) << k;
    EXPECT_EQ(+e.verw, -1) << k;
  }
  EXPECT_TRUE(in_picture_list(189));
  EXPECT_TRUE(in_picture_list(190));
}

TEST(BuiltinProject, EventListHasTheFixedEvents) {
  struct { int nr; int sperr; unsigned art; const char* c; int s; } want[] = {
      {0, 1, 0x10, "qQ", 0},  {1, 0, 0x10, "hH", 0},  {2, 0, 0x10, "eE", 0},
      {3, 0, 0x10, "sS", 0},  {4, 0, 0x10, "iI", 0},  {5, 0, 0x10, "pP", 0},
      {6, 0, 0x10, "aA", 0},  {7, 0, 0, "", 0},       {9, 0, 0, "", 0},
      {10, 0, 0x11, "<>", 0}, {11, 0, 0x11, "-_", 0}, {12, 0, 0x11, " ", 0},
      {13, 0, 0x12, " ", 0},  {14, 0, 0x10, "", 0},   {15, 0, 0x10, "0", 0},
      {16, 0, 0x10, "1", 0},  {17, 0, 0x10, "2", 0},  {18, 0, 0x12, "5", 0},
      {19, 0, 0x11, "\r", 0}, {20, 0, 0x20, "", 59},  {25, 0, 0x20, "", 64},
      {29, 0, 0x20, "", 68},  {30, 1, 0x10, "??", 0},
  };
  for (auto& e : want) {
    const T_EREIGSA& r = P.ergli[e.nr];
    EXPECT_EQ(+r.sperr, +e.sperr) << e.nr;
    EXPECT_EQ(+r.art, +e.art) << e.nr;
    // The length is limited to the three bytes of the field, so a missing terminator shows up as a
    // failed comparison instead of a read into the next field.
    EXPECT_EQ(std::string(r.c_code, strnlen(r.c_code, 3)), +e.c) << e.nr;
    EXPECT_EQ(+r.c_code[2], 0) << e.nr;
    EXPECT_EQ(+r.s_code, +e.s) << e.nr;
  }
  // Each active event, 0 to 30, has the whole area from 0, 0 to 640, 480 as its rectangle.
  for (int k = 0; k < P.ergli_akt; ++k) {
    const T_EREIGSA& r = P.ergli[k];
    EXPECT_EQ(+r.x1, 0);
    EXPECT_EQ(+r.y1, 0);
    EXPECT_EQ(+r.x2, 640);
    EXPECT_EQ(+r.y2, 480);
  }
  // The ten scan codes must be consecutive: event 20 has 59 and event 29 has 68. The table above
  // samples only three of them.
  for (int k = 20; k <= 29; ++k) EXPECT_EQ(+P.ergli[k].s_code, 59 + (k - 20));
}

TEST(BuiltinProject, LampTableCountsFromIndexOne) {
  // Element 0 holds the number of lamps, so the lamps themselves stand at 1 to 31. A loop from 0
  // would take the count 31 for a lamp.
  ASSERT_EQ(+P.lamp_durch[0][0], 31);
  std::vector<int> lampen;
  for (int k = 1; k <= 31; ++k) lampen.push_back(P.lamp_durch[0][k]);
  std::vector<int> want;
  for (int k = 1; k <= 28; ++k) want.push_back(k);
  want.insert(want.end(), {37, 38, 39});
  EXPECT_EQ(lampen, want);
  for (int k = 1; k <= 31; ++k) {
    int l = P.lamp_durch[0][k];
    // The second row holds a lamp's second image at the same index, always 220 above the lamp
    // number: lamp 2 has 222 and lamp 27 has 247. Lamps outside the three ranges, such as 1, 10 or
    // 28, have -1.
    int zweit = (l >= 2 && l <= 9) ? 220 + l : (l >= 12 && l <= 19) ? 220 + l
              : (l >= 22 && l <= 27) ? 220 + l : -1;
    EXPECT_EQ(+P.lamp_durch[1][k], zweit) << "lamp " << l;
    EXPECT_TRUE(in_picture_list(l)) << l;
    if (zweit >= 0) {
      EXPECT_TRUE(in_picture_list(zweit)) << zweit;
    }
  }
}

TEST(BuiltinProject, PhaseWaitsEndWithTheEndMark) {
  const int want[18][3] = {{3, 1, 18}, {4, 1, 18}, {5, 1, 20}, {6, 1, 20}, {2, 1, 30},
                           {3, 2, 18}, {4, 2, 18}, {5, 2, 20}, {6, 2, 20}, {2, 2, 30},
                           {3, 3, 18}, {4, 3, 18}, {5, 3, 20}, {6, 3, 20}, {2, 3, 30},
                           {2, 0, 30}, {7, 0, 30}, {9, 0, 18}};
  for (int k = 0; k < 18; ++k) {
    EXPECT_EQ(+P.phw_zyk[k].sp_phase, want[k][0]) << k;
    EXPECT_EQ(+P.phw_zyk[k].gew_phase, want[k][1]) << k;
    EXPECT_EQ(+P.phw_zyk[k].zyk_min, want[k][2]) << k;
    // Minimum and maximum are equal in all 18 rows, so each wait is a fixed length.
    EXPECT_EQ(+P.phw_zyk[k].zyk_max, want[k][2]) << k;
  }
  // The row behind the last wait carries -1 in gew_phase, which ends the list; a row added to the
  // list has to go before it.
  EXPECT_EQ(+P.phw_zyk[18].gew_phase, -1);
}

// Every sequencer block 0..10 is found by the sequencer's scan, holds S, A, E, K once in
// that order, and consists of well-formed entries whose images are in the image list.
TEST(BuiltinProject, SequencerBlocksAreWellFormed) {
  static uint16_t d[PS_DATEN_MAX];  // an aligned copy of the packed list
  std::memcpy(d, P.ps_daten, sizeof d);
  std::set<int> gefunden;
  int header = 0;
  for (int i = 0; i < PS_DATEN_MAX && header < P.ps_block_anz; ++i) {
    // Bit 0x0200 marks a block header and the remaining bits give the block number. Words in front
    // of a header are skipped.
    if (!(d[i] & 0x0200)) continue;
    ++header;
    int block = d[i] & ~0x0200;
    EXPECT_TRUE(gefunden.insert(block).second) << "block " << block << " twice";
    int pos = i + 1;
    const uint16_t marken[4] = {0x4000, 0x2000, 0x1000, 0x8000};
    for (int m = 0; m < 4; ++m) {
      // An entry is the word 0x0400, its length L in words counted from that mark, one further
      // word and then pairs. With L = 5 there is one pair, at offsets 3 and 4. Entries may stand
      // before any of the four markers.
      while (d[pos] == 0x0400) {
        int L = d[pos + 1];
        ASSERT_GE(L, 3) << "block " << block;
        ASSERT_EQ((L - 3) % 2, 0) << "block " << block;
        for (int w = 1; w < L; ++w) {
          uint16_t v = d[pos + w];
          // The words 0x0800 to 0x0809 are variables, not fixed numbers. Every other word must be
          // below 512, so that bit 0x0200 is clear and the header scan cannot stop inside an
          // entry.
          bool var = (v & 0xFFF0) == 0x0800 && (v & 0x0F) <= 9;
          EXPECT_TRUE(var || v < 512) << "block " << block << " word " << v;
          // The first word of each pair, at offset 3, 5 and so on, is an image number unless it is
          // a variable, whose value is not known from the table.
          if (w >= 3 && (w - 3) % 2 == 0 && !var) {
            EXPECT_TRUE(in_picture_list(v)) << v;
          }
        }
        pos += L;
      }
      ASSERT_EQ(d[pos], marken[m]) << "block " << block << " marker " << m;
      // After the second marker, 0x2000, at least one entry has to follow, because it opens the
      // phase that is repeated.
      if (m == 1) {
        EXPECT_EQ(d[pos + 1], 0x0400) << "block " << block << ": empty loop phase";
      }
      ++pos;
    }
    // The loop's own ++i then goes on with the word right behind the closing marker 0x8000.
    i = pos - 1;
  }
  for (int b = 0; b < 11; ++b) EXPECT_TRUE(gefunden.count(b)) << "block " << b;
}

// Display blocks 0..13 in order with the sequence counts the program relies on, the
// end marker behind them and nothing that looks like a marker inside an entry.
TEST(BuiltinProject, DisplayBlocksAreWellFormed) {
  const int sequences[14] = {4, 4, 2, 2, 2, 3, 4, 1, 2, 1, 4, 2, 5, 8};
  static uint16_t d[BAS_DATEN_MAX];
  std::memcpy(d, P.bas_daten, sizeof d);
  int pos = 0;
  for (int b = 0; b < 14; ++b) {
    ASSERT_LT(pos, BAS_DATEN_MAX) << "block " << b;
    // The headers must follow each other without a gap: after the last entry of block b the next
    // word has to be 0x0200 + b + 1.
    ASSERT_EQ(d[pos], 0x0200 + b);
    ++pos;
    int n = 0;
    while (pos < BAS_DATEN_MAX && d[pos] == 0x0400) {
      ASSERT_LT(pos + 1, BAS_DATEN_MAX) << "block " << b;
      int L = d[pos + 1];
      ASSERT_GE(L, 2);
      // Here an entry is the mark 0x0400, its length and then groups of five words. A length of 12
      // means two groups, whose image numbers stand at offsets 2 and 7.
      ASSERT_EQ((L - 2) % 5, 0);
      // Checked before the words are read, so a wrong length stops the test instead of leading it
      // past the copy.
      ASSERT_LE(pos + L, BAS_DATEN_MAX) << "block " << b << " runs past the list";
      for (int w = 2; w < L; ++w) {
        EXPECT_FALSE(d[pos + w] & 0x0200);
        EXPECT_NE(d[pos + w], 0x0400);
      }
      for (int e = 0; e < (L - 2) / 5; ++e) EXPECT_TRUE(in_picture_list(d[pos + 2 + 5 * e]));
      pos += L;
      ++n;
    }
    // The counts are lower limits: a block may have more sequences than the program relies on, but
    // not fewer.
    EXPECT_GE(n, sequences[b]) << "block " << b;
  }
  ASSERT_LT(pos, BAS_DATEN_MAX) << "no room for the closing marker";
  // The closing word is 0x0200 with no number, the same word as the header of block 0, so only its
  // place behind block 13 tells it apart.
  EXPECT_EQ(d[pos], 0x0200);
}

TEST(BuiltinProject, ReelsMatchTheMachine) {
  const unsigned art[3] = {1, 2, 2}, keys[3] = {0, 8, 0};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(+P.walz_art[r], art[r]);
    EXPECT_EQ(+P.walz_zyk_tast[r], keys[r]);
    EXPECT_EQ(+P.walz_lauf_akt[r], 3);
    EXPECT_EQ(+P.walz_stat_akt[r], 24);
    // Both bounds of walz_bereich belong to the range: reel 0 runs from image 101 to 124, which
    // makes 24 symbols, the same as its station count.
    EXPECT_EQ(+P.walz_bereich[r][1] - P.walz_bereich[r][0] + 1, 24);
    for (int b = P.walz_bereich[r][0]; b <= P.walz_bereich[r][1]; ++b) EXPECT_TRUE(in_picture_list(b));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(in_picture_list(P.walz_lauf_num[r][i]));
    int p = 0;
    while (p < 10 && !(P.walz_zyk_prj[r][p][2] & 0x8000)) ++p;
    // The search above stops at a row whose third word has bit 0x8000, or after ten rows. Reaching
    // 10 means that the reel's phase list has no end.
    EXPECT_LT(p, 10) << "reel " << r << " has no end entry";
  }
  EXPECT_EQ(+P.walz_bereich[0][0], 101);
  EXPECT_EQ(+P.walz_bereich[0][1], 124);
  const uint16_t ph0[5][3] = {{1, 1, 1}, {18, 24, 2}, {30, 30, 0x24}, {60, 65, 0x82}, {1, 1, 8}};
  for (int p = 0; p < 5; ++p)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(+P.walz_zyk_prj[0][p][i], ph0[p][i]);
  EXPECT_TRUE(P.walz_zyk_prj[0][5][2] & 0x8000);
  EXPECT_EQ(+P.walz_lauf_num[0][0], 125);
  EXPECT_EQ(+P.walz_lauf_num[0][2], 127);
  // Each list names event 12, which the event list gives to the space key, and is then closed by
  // 0xFFFF.
  for (int g = 0; g < 2; ++g) {
    EXPECT_EQ(+P.walz_ereig_num[g][0], 12);
    EXPECT_EQ(+P.walz_ereig_num[g][1], 0xFFFF);
  }
  // An entry is either -1 or a station index, 0 to 23.
  for (int k = 0; k < 22; ++k) EXPECT_TRUE(P.walz_usl[k] >= -1 && P.walz_usl[k] < 24) << k;
}

TEST(BuiltinProject, WinTableRowsOfTheMachine) {
  // Compares a whole row at once: money, special games, their kind, follow-up and the follow-up's
  // parameter.
  auto same = [](const T_GWERM& w, int g, int s, int a, unsigned b, int p) {
    return w.geld_anz == g && w.sond_anz == s && w.sond_art == a && w.bearb_art == b &&
           w.bearb_para == p;
  };
  EXPECT_TRUE(same(P.gwerm[0][0], 3, 100, 1, 0x2009, 0));
  EXPECT_EQ(+P.gwerm[0][1].geld_anz, 30);
  EXPECT_NE(+P.gwerm[0][3].sond_art, 1);
  EXPECT_GT(+P.gwerm[0][3].sond_anz, 0);
  EXPECT_TRUE(same(P.gwerm[2][0], 3, 0, 0, 0x8000, 0));
  EXPECT_TRUE(same(P.gwerm[3][0], 3, 0, 0, 0x4002, 6));
  // every follow-up names a block or ladder that exists
  for (int z = 0; z < 100; ++z)
    for (int s = 0; s < 4; ++s) {
      const T_GWERM& w = P.gwerm[z][s];
      // The highest set bit selects the kind of follow-up and the bits below give its number, so
      // 0x8000 is tested before 0x4000 and 0x2000. In the row 0x4002 with parameter 6 the
      // follow-up is ladder 2 at step 6.
      if (w.bearb_art & 0x8000) {
        EXPECT_LT(w.bearb_art & 0x7FFF, 5) << z;
      } else if (w.bearb_art & 0x4000) {
        int l = w.bearb_art & 0xBFFF;
        // An assertion, because l indexes the step counts in the next line.
        ASSERT_LT(l, 5) << z;
        EXPECT_LT(+w.bearb_para, +P.risiko_zuli_eintr[l]) << z;
      } else if (w.bearb_art & 0x2000) {
        // The limit 14 is the number of display blocks; 0x2009 names block 9.
        EXPECT_LT(w.bearb_art & 0xDFFF, 14) << z;
      }
    }
}

TEST(BuiltinProject, PayoutBlocksAddUpToOneThousand) {
  const int pictures0[11] = {212, 196, 211, 197, 210, 198, 209, 199, 202, 206, 204};
  const int win0[11] = {447, 447, 20, 20, 10, 10, 5, 5, 12, 12, 12};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(+P.aussp_gew_wert[0][i].bildnum, pictures0[i]);
    EXPECT_EQ(+P.aussp_gew_wert[0][i].gew_war, win0[i]);
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(+P.aussp_gew_wert[1][i].bildnum, 2 + i);
  for (int b = 0; b < 5; ++b) {
    int summe = 0;
    // Ends at image number -1 or after 15 entries, like the draw itself, so the sum covers just
    // the weights that can be drawn.
    for (int i = 0; i < 15 && P.aussp_gew_wert[b][i].bildnum != -1; ++i) {
      const T_AUSSP_ZL& e = P.aussp_gew_wert[b][i];
      summe += e.gew_war;
      EXPECT_TRUE(in_picture_list(e.bildnum)) << b << "/" << i;
      // gew_ind selects a row of the win table, which has rows 0 to 99.
      EXPECT_TRUE(e.gew_ind >= 0 && e.gew_ind < 100) << b << "/" << i;
    }
    // The draw runs from 0 to 999, so with a total of 1000 each value meets an entry. A smaller
    // total would leave draws that zuf_gew_erm logs as a project error.
    EXPECT_EQ(summe, 1000) << "block " << b;
  }
}

TEST(BuiltinProject, RiskLadderZeroAndCounters) {
  ASSERT_EQ(+P.risiko_zuli_eintr[0], 10);
  const int sond[10] = {0, 0, 0, 0, 0, 3, 6, 12, 25, 50};
  for (int s = 0; s < 10; ++s) {
    const T_ZULI_BG& z = P.risiko_zuli[0][s];
    EXPECT_EQ(+z.bild_l, s + 1);
    EXPECT_EQ(+z.sond_gew, sond[s]);
    // Step 0 has no win row. Steps 1 to 9 lead to rows 50 to 58 of the win table.
    EXPECT_EQ(+z.gew_ind, s == 0 ? -1 : 49 + s);
    EXPECT_EQ(+z.bild_nl, 47);
  }
  EXPECT_EQ(+P.risiko_zuli[0][0].teil_bearb, 0);
  const int zyk[8][2] = {{40, 46}, {90, 90}, {6, 6}, {6, 6}, {4, 4}, {20, 20}, {20, 25}, {20, 25}};
  for (int t = 0; t < 8; ++t) {
    // Each pair is a lower and an upper value; where both are equal, as in 90 and 90, there is
    // nothing to vary.
    EXPECT_EQ(+P.risiko_zyk_werte[0][t][0], zyk[t][0]);
    EXPECT_EQ(+P.risiko_zyk_werte[0][t][1], zyk[t][1]);
  }
  for (int l = 0; l < 3; ++l)
    for (int s = 0; s < P.risiko_zuli_eintr[l]; ++s) {
      const T_ZULI_BG& z = P.risiko_zuli[l][s];
      EXPECT_TRUE(in_picture_list(z.bild_l) && in_picture_list(z.bild_sl) && in_picture_list(z.bild_nl));
    }
  EXPECT_EQ(+P.zahl_anz_akt, 2);
  EXPECT_EQ(+P.zahl_anz_zahl[1], 4);
  const int bnr[4] = {80, 80, 80, 90};
  for (int a = 0; a < 4; ++a) EXPECT_EQ(+P.zahl_erst_bnr[1][a], bnr[a]);
  EXPECT_EQ(+P.zahl_zyk_werte[1][1][1], 60);
  EXPECT_EQ(+P.zahl_zyk_werte[1][4][1], 50);
  for (int z = 0; z < 2; ++z) {
    for (int a = 0; a < P.zahl_anz_zahl[z]; ++a)
      for (int d = 0; d < 10; ++d) EXPECT_TRUE(in_picture_list(P.zahl_erst_bnr[z][a] + d));
    for (int m = 0; m < 10; ++m) EXPECT_GE(+P.zahl_zyk_werte[z][m][0], 1) << z << "/" << m;
  }
}

TEST(BuiltinDynamic, Values) {
  EXPECT_STREQ(dynaut.aut_name, "TALVO-MIRDA V01.00");
  EXPECT_EQ(+dynaut.aut_vers, 100);
  EXPECT_STREQ(dynaut.user_pfad, "MIRDA\\SPIELDAT\\");
  EXPECT_STREQ(dynaut.user_ext, ".USD");
  EXPECT_STREQ(dynaut.user_dnam, "DEMO");
  EXPECT_EQ(+dynaut.apn_phase, 99);
  EXPECT_EQ(+dynaut.lamp_durch[0], -1);
  EXPECT_EQ(+dynaut.anleit_dru_def, 1);
  EXPECT_EQ(+dynaut.walz_gewinn, 0xFFFF);
  EXPECT_EQ(+dynaut.phase, 0);
  // the reels stand on symbols of the built-in reels
  for (int r = 0; r < prjaut.walz_anz_akt; ++r) {
    const int first = prjaut.walz_bereich[r][0], last_one = prjaut.walz_bereich[r][1];
    // The unary plus makes all three values int, which the braced list needs to have a single
    // element type.
    for (int picture : {+dynaut.walz_start[r], +dynaut.walz_end[r], +dynaut.walz_akt[r]}) {
      // A start position outside the reel's own range would show a symbol that the reel does not
      // carry, so the three positions are checked against the range, not just the image list.
      EXPECT_GE(picture, first) << "reel " << r;
      EXPECT_LE(picture, last_one) << "reel " << r;
      EXPECT_TRUE(in_picture_list(picture)) << "reel " << r;
    }
  }
  EXPECT_EQ(+dynaut.g_spiel_anz, 0u);
}

TEST(BuiltinUser, Values) {
  const T_DYNUSER& u = autouser;
  EXPECT_STREQ(u.aut_name, "TALVO-MIRDA V01.00");
  struct { unsigned got, want; const char* name; } werte[] = {
      {u.aut_vers, 100, "aut_vers"},         {u.risiko_auto, 1, "risiko_auto"},
      {u.risiko_sondersp, 0, "risiko_sondersp"}, {u.start_auto, 1, "start_auto"},
      {u.auto_geldeinw, 0, "auto_geldeinw"}, {u.sondersp_bis, 110, "sondersp_bis"},
      {u.muenzsp_bis, 113, "muenzsp_bis"},   {u.datei_speich, 4, "datei_speich"},
      {u.sprechblasen, 1, "sprechblasen"},   {u.tast_belegung, 1, "tast_belegung"},
      {u.sondersp_akt, 0, "sondersp_akt"},   {u.muenzsp_akt, 0, "muenzsp_akt"},
  };
  // As in the project record, the fields are compared as unsigned copies and reported by name.
  for (auto& w : werte) EXPECT_EQ(+w.got, +w.want) << w.name;
}

TEST(BuiltinGlobals, ConfigurationAndTables) {
  const T_PRG_CONF& c = prg_conf;
  const unsigned numbers[] = {c.ems_verw, c.ems_vers, c.ems_page_min, c.ems_page_max,
                             c.ems_page_frei, c.h_ret_save, c.h_ret_breite, c.h_ret_hoehe,
                             c.dru_ausgabe, c.dru_port, c.dru_rand, c.dru_seit, c.dru_ueb,
                             c.dru_kap};
  const unsigned want[] = {0, 30, 8, 40, 4, 1, 200, 100, 1, 0, 12, 66, 1, 0};
  // Both arrays are matched by position alone and a failure prints only the index, so a new
  // setting has to go to the same place in each.
  for (size_t k = 0; k < std::size(want); ++k) EXPECT_EQ(numbers[k], want[k]) << k;
  EXPECT_STREQ(c.dru_pfad, "ANLEIT.SAV\\");
  EXPECT_STREQ(c.dru_nam, "DEMO");
  EXPECT_STREQ(c.dru_ext, ".TXT");
  // The full file name must agree with the three parts above: path, name and extension joined.
  EXPECT_STREQ(c.dru_datei, "ANLEIT.SAV\\DEMO.TXT");
  // The heading is a format text with four integers: three for the date and one for the page
  // number.
  EXPECT_STREQ(c.dru_ueb_str[0],
               "            TALVO-MIRDA Online-Anleitung vom %d.%d.%d  Seite: %d");
  EXPECT_STREQ(c.dru_ueb_str[1], " ");
  for (const T_BZU_ANZ& b : bzu_anz) {
    EXPECT_EQ(+b.anf_bild, -1);
    EXPECT_EQ(+b.end_bild, -1);
    EXPECT_EQ(+b.zuf_bild, -1);
  }
  // -1 means that no screen area is stored, the same value s_warnfeld tests for before it restores
  // the background.
  for (const T_H_RET& h : h_ret_dat) EXPECT_EQ(+h.handle, -1);
  EXPECT_EQ(+dacaut[0].max, 50);
  EXPECT_EQ(+dacaut[1].max, 50);
  EXPECT_EQ(+autsa.max, 5);
  // No project is attached at the start, so each slot has to be null until one is entered.
  for (int a = 0; a < AUT_MAX; ++a) EXPECT_EQ(+autsa.autoprj[a], nullptr);
  EXPECT_EQ(txt_anz, 1);
  EXPECT_EQ(+ems_sp.alloc_page, 0);
}

// The record's byte image is the file image: little-endian numbers at the stated offsets.
TEST(RecordImage, FieldsAtTheirFileOffsets) {
  const auto* b = reinterpret_cast<const uint8_t*>(&prjaut);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b)), "TALVO-MIRDA V01.00");
  // The shift binds tighter than the or, so the low byte comes first and the high byte is added
  // above it: bytes 100 and 0 give 100. The field starts at the odd offset 31, which is possible
  // only because the record is packed.
  EXPECT_EQ(b[31] | b[32] << 8, 100);
  EXPECT_EQ(b[7691] | b[7692] << 8, 3);
  EXPECT_EQ(b[8045] | b[8046] << 8, 11);
  EXPECT_EQ(b[22459] | b[22460] << 8, 3);
  const auto* u = reinterpret_cast<const uint8_t*>(&autouser);
  EXPECT_EQ(u[45] | u[46] << 8, 110);
  const auto* c = reinterpret_cast<const uint8_t*>(&prg_conf);
  EXPECT_EQ(c[214] | c[215] << 8, 66);
  const auto* d = reinterpret_cast<const uint8_t*>(&dynaut);
  EXPECT_EQ(d[148] | d[149] << 8, 99);
  // A field added, removed or widened in front of one of these offsets shifts the bytes and fails
  // here, even when the tests that use field names still pass.
  EXPECT_EQ(d[561] | d[562] << 8, 0xFFFF);
}

}  // namespace
