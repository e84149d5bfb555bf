// SPDX-License-Identifier: GPL-3.0-or-later
// The default machine TALVO-MIRDA as data: its colours, the facts its tables must keep,
// the payout programs played out, and the game directory the builder writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/mirda_layout.h"
#include "data/records.h"
#include "display/bild.h"
#include "mechanics/m_vm.h"
#include "mechanics/mech_fixture.h"
#include "support/pc_fixture.h"
#include "ui/anleit.h"
#include "ui/dateiwahl.h"
#include "ui/dialoge.h"
#include "ui/warnfeld.h"

namespace {

const T_PRJAUT& P = prjaut;

// ---------------------------------------------------------------------------------------
// Colours: every fixed text colour pair reads well (WCAG contrast of at least 4.5 : 1).

double leuchtdichte(int colour) {
  double l = 0;
  const double weight[3] = {0.2126, 0.7152, 0.0722};
  for (int a = 0; a < 3; ++a) {
    double s = mirda::kFarben[colour][a] / 63.0;
    double lin = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    l += weight[a] * lin;
  }
  return l;
}

double kontrast(int a, int b) {
  double la = leuchtdichte(a), lb = leuchtdichte(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

TEST(MachineColours, TextPairsHaveEnoughContrast) {
  for (const mirda::FarbPaar& p : mirda::kTextPaare)
    EXPECT_GE(kontrast(p.vg, p.hg), 4.5) << int(p.vg) << " on " << int(p.hg) << ": " << p.wo;
  // The pairs the system draws, on the colours the hall pictures put under them.
  const int paare[][2] = {
      {7, mirda::kDiaKoerper}, {3, mirda::kDiaKoerper}, {7, mirda::kDiaTitel},
      {2, 15},  {2, mirda::kDiaHaken},
      {7, 15},  {2, 12},  {8, 12},  {4, 12},  {8, 0},  {4, 0},  {15, 11},
  };
  for (auto& p : paare) EXPECT_GE(kontrast(p[0], p[1]), 4.5) << p[0] << " on " << p[1];
  // Check marks: off (12) is drawn in the box's own colour and looks empty; locked (13)
  // is a tick that shows but is plainly fainter than an active one (2).
  EXPECT_EQ(+mirda::kDiaHaken, 12);
  EXPECT_GE(kontrast(13, mirda::kDiaHaken), 1.5);
  EXPECT_LT(kontrast(13, mirda::kDiaHaken), kontrast(2, mirda::kDiaHaken) / 2);
  // Lamps light by plane 3: the lit colour of every dark lamp colour is brighter.
  for (int n = 1; n < 8; ++n) EXPECT_GT(leuchtdichte(n + 8), leuchtdichte(n)) << n;
}

TEST(MachineColours, GroupsOneAndTwoAreBlackTheOthersDarker) {
  for (int f = 0; f < 16; ++f)
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(mirda::farbwert(0, f, a), mirda::kFarben[f][a]);
      EXPECT_EQ(mirda::farbwert(1, f, a), 0);
      EXPECT_EQ(mirda::farbwert(2, f, a), 0);
      for (int g = 4; g < mirda::kFarbGruppen; ++g)
        EXPECT_LE(mirda::farbwert(g, f, a), mirda::farbwert(g - 1, f, a)) << g;
    }
}

// ---------------------------------------------------------------------------------------
// The fixed facts of the supplied machine.

bool in_picture_list_of(int b) {
  return b >= 0 && b < BILD_MAX && P.bilali[b].num == b && P.bilali[b].bsp >= 0;
}

TEST(MachineData, FixedFactsHold) {
  // image list
  for (int k : {196, 197, 198, 199, 202, 204, 206, 209, 210, 211, 212}) {
    EXPECT_EQ(+P.bilali[k].bsp, 2) << k;
    EXPECT_EQ(P.bilali[k].name[0], 0) << k;
  }
  const int verw[][2] = {{196, 7},  {199, 10}, {202, 37}, {204, 38},
                         {206, 39}, {209, 17}, {212, 20}};
  for (auto& v : verw) EXPECT_EQ(+P.bilali[v[0]].verw, v[1]);
  for (int k = 242; k <= 247; ++k) EXPECT_EQ(std::string(P.bilali[k].name), "t" + std::to_string(k - 220));
  EXPECT_EQ(+P.bilali[299].num, -2);
  for (int k = 0; k < 299; ++k) {
    const T_BILALI& e = P.bilali[k];
    if (e.num < 0) continue;
    EXPECT_EQ(+e.num, k);
    EXPECT_TRUE(e.bsp == 2 || e.bsp == 3 || e.bsp == 12 || e.bsp == 13) << k;
  }
  // payout blocks 0 and 1
  const int b0[11][2] = {{212, 447}, {196, 447}, {211, 20}, {197, 20}, {210, 10}, {198, 10},
                         {209, 5},   {199, 5},   {202, 12}, {206, 12}, {204, 12}};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(+P.aussp_gew_wert[0][i].bildnum, b0[i][0]);
    EXPECT_EQ(+P.aussp_gew_wert[0][i].gew_war, b0[i][1]);
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(+P.aussp_gew_wert[1][i].bildnum, 2 + i);
  const int uml[5] = {10, 6, 6, 8, 8};
  for (int b = 0; b < 5; ++b) EXPECT_EQ(+P.aussp_uml[b], uml[b]);
  // risk ladder 0
  const int sond[10] = {0, 0, 0, 0, 0, 3, 6, 12, 25, 50};
  EXPECT_EQ(+P.risiko_zuli_eintr[0], 10);
  for (int s = 0; s < 10; ++s) {
    const T_ZULI_BG& z = P.risiko_zuli[0][s];
    EXPECT_EQ(+z.bild_l, s + 1);
    EXPECT_EQ(+z.sond_gew, sond[s]);
    EXPECT_EQ(+z.gew_ind, s == 0 ? -1 : 49 + s);
    EXPECT_EQ(+z.bild_nl, 47);
  }
  for (int l = 0; l < 3; ++l) EXPECT_EQ(+P.risiko_zuli[l][0].teil_bearb, 0) << l;
  const int zyk[8][2] = {{40, 46}, {90, 90}, {6, 6}, {6, 6}, {4, 4}, {20, 20}, {20, 25}, {20, 25}};
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(+P.risiko_zyk_werte[0][t][0], zyk[t][0]);
    EXPECT_EQ(+P.risiko_zyk_werte[0][t][1], zyk[t][1]);
  }
  // credit counter
  EXPECT_EQ(+P.zahl_anz_zahl[1], 4);
  const int ziffer0[4] = {80, 80, 80, 90};
  for (int a = 0; a < 4; ++a) EXPECT_EQ(+P.zahl_erst_bnr[1][a], ziffer0[a]);
  EXPECT_EQ(+P.zahl_zyk_werte[1][1][1], 60);
  EXPECT_EQ(+P.zahl_zyk_werte[1][4][1], 50);
  // prices, limits, program sizes
  EXPECT_EQ(+P.spiel_kosten, 3);
  EXPECT_EQ(+P.geld_einw_bis, 300);
  const int zw[4] = {80, 40, 10, 70};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(+P.zyk_werte[k], zw[k]);
  EXPECT_EQ(+P.ps_block_anz, 11);
  EXPECT_EQ(+P.bas_block_anz, 14);
  // win table rows 0, 2, 3
  struct Zelle {
    int line, column, geld, sond, art;
    unsigned bearb;
    int para;
  };
  const Zelle zellen[] = {{0, 0, 3, 100, 1, 0x2009, 0}, {0, 1, 30, 0, -1, 0xFFFFFFFF, -1},
                          {2, 0, 3, 0, 0, 0x8000, 0},  {2, 3, 3, 0, 0, 0x8000, 0},
                          {3, 0, 3, 0, 0, 0x4002, 6}};
  for (const Zelle& z : zellen) {
    const T_GWERM& w = P.gwerm[z.line][z.column];
    SCOPED_TRACE(testing::Message() << "row " << z.line << " column " << z.column);
    EXPECT_EQ(+w.geld_anz, z.geld);
    EXPECT_EQ(+w.sond_anz, z.sond);
    if (z.art >= 0) { EXPECT_EQ(+w.sond_art, z.art); }
    if (z.bearb != 0xFFFFFFFF) { EXPECT_EQ(+w.bearb_art, z.bearb); }
    if (z.para >= 0) { EXPECT_EQ(+w.bearb_para, z.para); }
  }
  // row 0 column 3: multiplied special games
  EXPECT_GT(+P.gwerm[0][3].sond_anz, 0);
  EXPECT_NE(+P.gwerm[0][3].sond_art, 1);
}

// Each payout block's weights add up to 1000 and the block ends with image -1; every image
// any table names is in the image list.
TEST(MachineData, PayoutWeightsAndNamedImages) {
  for (int b = 0; b < AUSSP_MAX; ++b) {
    int summe = 0, n = 0;
    while (n < AUSSP_EINTR_MAX && P.aussp_gew_wert[b][n].bildnum != -1) {
      summe += P.aussp_gew_wert[b][n].gew_war;
      EXPECT_TRUE(in_picture_list_of(P.aussp_gew_wert[b][n].bildnum)) << b << "," << n;
      ++n;
    }
    EXPECT_GT(n, 0) << b;
    EXPECT_EQ(summe, 1000) << "block " << b;
  }
  for (int l = 0; l < 3; ++l)
    for (int s = 0; s < P.risiko_zuli_eintr[l]; ++s) {
      const T_ZULI_BG& z = P.risiko_zuli[l][s];
      for (int b : {+z.bild_nl, +z.bild_l, +z.bild_sl}) EXPECT_TRUE(in_picture_list_of(b)) << l << "," << s;
    }
  for (int z = 0; z < P.zahl_anz_akt; ++z)
    for (int a = 0; a < P.zahl_anz_zahl[z]; ++a)
      for (int d = 0; d < 10; ++d) EXPECT_TRUE(in_picture_list_of(P.zahl_erst_bnr[z][a] + d)) << z << "," << a;
  for (int r = 0; r < P.walz_anz_akt; ++r) {
    for (int b = P.walz_bereich[r][0]; b <= P.walz_bereich[r][1]; ++b) EXPECT_TRUE(in_picture_list_of(b)) << b;
    for (int k = 0; k < P.walz_lauf_akt[r]; ++k) EXPECT_TRUE(in_picture_list_of(P.walz_lauf_num[r][k]));
  }
  for (int k = 1; k <= P.lamp_durch[0][0]; ++k) {
    EXPECT_TRUE(in_picture_list_of(P.lamp_durch[0][k])) << k;
    if (P.lamp_durch[1][k] != -1) { EXPECT_TRUE(in_picture_list_of(P.lamp_durch[1][k])) << k; }
  }
}

// Every win the machine can reach leads somewhere that exists: ladders with a step above
// the start, payout blocks with entries, win displays that are in display block 9.
TEST(MachineData, EveryReachableWinHasItsFollowUp) {
  std::set<int> lines;
  for (int k = 0; k < WALZ_USL_MAX; ++k)
    if (P.walz_usl[k] >= 0) lines.insert(P.walz_usl[k]);
  for (int b = 0; b < AUSSP_MAX; ++b)
    for (int n = 0; n < AUSSP_EINTR_MAX && P.aussp_gew_wert[b][n].bildnum != -1; ++n)
      lines.insert(P.aussp_gew_wert[b][n].gew_ind);
  for (int l = 0; l < 3; ++l)
    for (int s = 0; s < P.risiko_zuli_eintr[l]; ++s)
      if (P.risiko_zuli[l][s].gew_ind >= 0) lines.insert(P.risiko_zuli[l][s].gew_ind);
  // sequences of display block 9
  static uint16_t bas[BAS_DATEN_MAX];
  std::memcpy(bas, P.bas_daten, sizeof bas);
  int seq9 = 0;
  for (int i = 0, block = -1; i < BAS_DATEN_MAX; ++i) {
    if (bas[i] == 0x0400 && (i + 1 >= BAS_DATEN_MAX || bas[i + 1] < 2)) {
      ADD_FAILURE() << "sequence at word " << i << " without a length";
      break;
    }
    if (bas[i] & 0x0200) block = bas[i] & ~0x0200;
    else if (bas[i] == 0x0400 && block == 9) {
      ++seq9;
      i += bas[i + 1] - 1;
    } else if (bas[i] == 0x0400) {
      i += bas[i + 1] - 1;
    }
  }
  EXPECT_GE(seq9, 1);
  int wins = 0;
  for (int z : lines) {
    ASSERT_GE(z, 0);
    ASSERT_LT(z, GWERM_MAX);
    for (int s = 0; s < GWERM_SPALT; ++s) {
      const T_GWERM& w = P.gwerm[z][s];
      SCOPED_TRACE(testing::Message() << "row " << z << " column " << s);
      const unsigned a = w.bearb_art;
      if (w.geld_anz || w.sond_anz || a) ++wins;
      if (a & 0x8000) {
        const unsigned b = a & 0x7FFF;
        ASSERT_LT(b, unsigned(AUSSP_MAX));
        EXPECT_NE(+P.aussp_gew_wert[b][0].bildnum, -1);
      } else if (a & 0x4000) {
        const unsigned l = a & 0xBFFF;
        ASSERT_LT(l, 3u);
        EXPECT_GE(+w.bearb_para, 0);
        EXPECT_LT(w.bearb_para + 1, +P.risiko_zuli_eintr[l]) << "no step above the start";
      } else if (a & 0x2000) {
        EXPECT_EQ(a & 0xDFFF, 9u);
        EXPECT_LT(+w.bearb_para, seq9);
      } else {
        EXPECT_EQ(a, 0u);
      }
      EXPECT_GE(+w.geld_anz, 0);
      EXPECT_GE(+w.sond_anz, 0);
    }
  }
  EXPECT_GT(wins, 40);
}

// No display sequence enters more one-shot entries than a pass can take with the other
// entries of the same pass (counters, the other blocks of the phase).
TEST(MachineData, DisplaySequencesFitIntoAPass) {
  static uint16_t bas[BAS_DATEN_MAX];
  std::memcpy(bas, P.bas_daten, sizeof bas);
  int sequences = 0;
  for (int i = 0; i < BAS_DATEN_MAX; ++i) {
    if (bas[i] != 0x0400) continue;
    ASSERT_LT(i + 1, BAS_DATEN_MAX);
    ASSERT_GE(bas[i + 1], 2) << "sequence at word " << i;
    const int n = (bas[i + 1] - 2) / 5;
    EXPECT_LE(n, 40) << "sequence at word " << i;
    ++sequences;
    i += bas[i + 1] - 1;
  }
  EXPECT_GT(sequences, 40);
}

// ---------------------------------------------------------------------------------------
// The payout programs played out: for every prize of every payout block the light ends
// on that prize alone, with or without a stop key, and nothing is reported.

class MachineAussp : public mechtest::Mech {};

// Plays the requested sequence to its end; returns the images left lit.
std::set<int> play(mechtest::Mech& m, int autnum, T_DYNAUT* dyn, int stop_cycle,
                        int* cycles) {
  std::set<int> an;
  int c = 0;
  int r;
  do {
    dyn->ereig = c == stop_cycle ? 12 : -1;
    r = paus_spiel(autnum);
    for (int i = 0; i < zykopl.bi_akt; ++i) {
      if (zykopl.bi_kop[i] == 0) an.insert(zykopl.bi_num[i]);
      if (zykopl.bi_kop[i] == 1) an.erase(zykopl.bi_num[i]);
    }
    zykopl.bi_akt = 0;
    ++c;
  } while (r == 1 && c < 20000);
  (void)m;
  *cycles = c;
  return an;
}

TEST_F(MachineAussp, EveryPrizeEndsLitAlone) {
  *prj = prjaut;
  for (int b = 0; b < AUSSP_MAX; ++b)
    for (int e = 0; e < AUSSP_EINTR_MAX && prj->aussp_gew_wert[b][e].bildnum != -1; ++e)
      for (int stop : {-1, 30}) {
        SCOPED_TRACE(testing::Message() << "block " << b << " entry " << e << " stop " << stop);
        mechtest::next_random(uint16_t(e * 997 + b * 31 + (stop > 0 ? 5 : 0)));
        aussp_set(A, b, e);
        int cycles = 0;
        std::set<int> an = play(*this, A, dyn, stop, &cycles);
        EXPECT_LT(cycles, 20000);
        // The prize is lit; besides it at most the lamp above it on which the circling
        // light stopped (climbing payouts), which the end of the evaluation takes off.
        const int price = prj->aussp_gew_wert[b][e].bildnum;
        EXPECT_TRUE(an.count(price));
        an.erase(price);
        if (b == 0) {
          EXPECT_TRUE(an.empty());
        } else {
          EXPECT_LE(an.size(), 1u);
          for (int rest : an) {
            // without a key the circling stopped on the drawn image, else where the key came
            if (stop < 0) { EXPECT_EQ(rest, +dyn->ps_set_a_stop_bild); }
            EXPECT_GT(rest, price);
          }
        }
        EXPECT_EQ(+dyn->ps_akt_phase, 0x8000);
      }
  // The fixed shows run to their end and leave nothing lit.
  for (int s = 4; s <= 10; ++s) {
    SCOPED_TRACE(s);
    aussp_set(A, 5, s);
    int cycles = 0;
    std::set<int> an = play(*this, A, dyn, -1, &cycles);
    EXPECT_LT(cycles, 2000);
    EXPECT_TRUE(an.empty());
  }
  EXPECT_EQ(log(), "");
}

TEST_F(MachineAussp, BubbleAndNoWinStayLongEnoughToRead) {
  // The built default machine (build/game): a speech bubble shows at least 2.5 s (18.2
  // cycles a second) from a new player's first game on, "Leider nichts" at least 1.5 s.
  const std::string d = pcfix::read_host_file(std::string(MIRDA_BINARY_DIR) + "/game/MIRDA/MIRDA.PDA");
  ASSERT_EQ(d.size(), sizeof(T_PRJAUT));
  std::memcpy(prj, d.data(), sizeof(T_PRJAUT));
  struct Case {
    int folge;
    uint32_t games;
    int min_cycles;
  };
  const Case cases[] = {{10, 0, 46}, {10, 1, 46}, {10, 100, 46}, {4, 0, 28}};
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "sequence " << f.folge << " after " << f.games << " games");
    usr->g_spiel_anz = f.games;
    aussp_set(A, 5, f.folge);
    int cycles = 0;
    play(*this, A, dyn, -1, &cycles);
    EXPECT_GE(cycles, f.min_cycles);
    EXPECT_LT(cycles, 100);
  }
}

// ---------------------------------------------------------------------------------------
// The game directory the builder writes.

std::string werkzeug() {
  char pfad[4096];
  ssize_t n = ::readlink("/proc/self/exe", pfad, sizeof pfad - 1);
  if (n <= 0) return "";
  pfad[n] = 0;
  return (std::filesystem::path(pfad).parent_path() / "mirda-tool").string();
}

class MachineDirectory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(pcfix::make_temp_dir());
    const std::string tool = werkzeug();
    ASSERT_TRUE(std::filesystem::exists(tool)) << "mirda-tool is built beside the tests: " << tool;
    const std::string cmd = "'" + tool + "' build-default '" + *dir_ + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() {
    pcfix::remove_tree(*dir_);
    delete dir_;
  }
  void SetUp() override {
    pcfix::reset_platform(*dir_);
    autsa.autoprj[0] = &hall_;
    autsa.autoprj[1] = &prjaut;
    std::snprintf(hall_.bild_pfad, sizeof hall_.bild_pfad, "RAVEDE\\");
    std::snprintf(hall_.bild_ext, sizeof hall_.bild_ext, ".SHB");
  }
  std::string file(const std::string& rel) const {
    return pcfix::read_host_file(*dir_ + "/" + rel);
  }
  static std::string* dir_;
  T_PRJAUT hall_{};
};
std::string* MachineDirectory::dir_ = nullptr;

TEST_F(MachineDirectory, EveryImageOfTheListExistsAndLoads) {
  int geladen = 0;
  for (int k = 0; k < BILD_MAX; ++k) {
    const T_BILALI& e = prjaut.bilali[k];
    if (e.num < 0 || e.verw != -1) continue;
    T_BILD* bz = s_bild_lad(e.name, 1);
    ASSERT_NE(bz, nullptr) << "image " << k << " (" << e.name << ")";
    EXPECT_GE(+bz->x, 0);
    EXPECT_LE(bz->x + bz->b, 80) << k;
    EXPECT_GE(+bz->y, 0);
    EXPECT_LE(bz->y + bz->h, 480) << k;
    if (e.mode == 2) { EXPECT_EQ(+bz->pl_mask, 8) << "lamp " << k << " lights by plane 3"; }
    s_bild_loesch(bz);
    ++geladen;
  }
  EXPECT_GT(geladen, 150);
}

TEST_F(MachineDirectory, HallPicturesHaveTheirSizes) {
  struct Soll {
    int num, b, h, y;
  };
  const Soll want[] = {{10, 52, 138, 0},  {11, 52, 25, 113}, {12, 52, 25, 113},
                       {13, 52, 25, 113}, {15, 43, 211, 0},  {16, 71, 333, 0},
                       {17, 29, 167, 0},  {18, 34, 196, 0},  {19, 36, 126, 0}};
  for (const Soll& s : want) {
    T_BILD* bz = s_bild_lad(("t" + std::to_string(s.num)).c_str(), 0);
    ASSERT_NE(bz, nullptr) << s.num;
    EXPECT_EQ(+bz->b, s.b) << s.num;
    EXPECT_EQ(+bz->h, s.h) << s.num;
    EXPECT_EQ(+bz->x, 0) << s.num;
    EXPECT_EQ(+bz->y, s.y) << s.num;
    EXPECT_EQ(+bz->pl_mask, 15) << s.num;
    s_bild_loesch(bz);
  }
}

TEST_F(MachineDirectory, ColourFilesHoldFiftyGroups) {
  for (const char* f : {"MIRDA/MIRDA.SHF", "RAVEDE/RAVEDE.SHF"}) {
    const std::string d = file(f);
    ASSERT_EQ(d.size(), 2u + 50 * 48) << f;
    EXPECT_EQ(uint8_t(d[0]) | uint8_t(d[1]) << 8, 50);
    for (int c = 0; c < 16; ++c)
      for (int a = 0; a < 3; ++a) EXPECT_EQ(uint8_t(d[2 + 3 * c + a]), mirda::kFarben[c][a]);
  }
}

// MIRDA.PDA is the built-in project but for the event list, whose plates and coins have
// their own rectangles with the left-click bit; the keys are those of the built-in list.
TEST_F(MachineDirectory, MachineProjectDiffersOnlyInItsHotRectangles) {
  const std::string d = file("MIRDA/MIRDA.PDA");
  ASSERT_EQ(d.size(), sizeof(T_PRJAUT));
  static T_PRJAUT m;
  std::memcpy(&m, d.data(), sizeof m);
  for (int e : {6, 10, 11, 12, 13, 15, 16, 17, 18}) {
    const T_EREIGSA& r = m.ergli[e];
    SCOPED_TRACE(e);
    EXPECT_TRUE(r.art & 0x01);
    if (e == 13) continue;  // below
    EXPECT_EQ(r.art & 0xF0, prjaut.ergli[e].art & 0xF0);
    EXPECT_EQ(std::memcmp(r.c_code, prjaut.ergli[e].c_code, 3), 0);
    EXPECT_LT(r.x2 - r.x1, 639);
    EXPECT_GE(+r.x1, 0);
    EXPECT_LE(+r.y2, 479);
  }
  // Keys of its own: Esc asks the end question, F1 opens the manual, t splits; each is
  // reached by the key search before any other record takes it.
  const struct {
    int zeichen, scan, ereig;
  } keys[] = {{27, 0x01, 0}, {0, 0x3B, 1}, {'t', 0x14, 13}, {'T', 0x14, 13}, {' ', 0x39, 12}};
  for (const auto& t : keys) {
    SCOPED_TRACE(t.scan);
    int gefunden = -1;
    for (int a = 0; a < m.ergli_akt && gefunden < 0; ++a) {
      const T_EREIGSA& r = m.ergli[a];
      const bool z = (r.art & 0x10) && t.zeichen != 0 &&
                     (t.zeichen == r.c_code[0] || t.zeichen == r.c_code[1]);
      const bool s = (r.art & 0x20) && r.s_code == t.scan;
      if (z || s) gefunden = a;
    }
    EXPECT_EQ(gefunden, t.ereig);
  }
  // the speech bubbles' area: the pictures of the bubbles and the character
  EXPECT_LE(+m.ergli[19].x1, mirda::kFigur.x1);
  EXPECT_LE(+m.ergli[19].y1, mirda::kBlase.y1);
  EXPECT_GE(+m.ergli[19].x2, mirda::kBlase.x2);
  EXPECT_GE(+m.ergli[19].y2, mirda::kFigur.y2);
  // the start plate's rectangle: a click on it starts the game
  EXPECT_LE(+m.ergli[12].x1, mirda::kPlatteStart.x1);
  EXPECT_GE(+m.ergli[12].x2, mirda::kPlatteStart.x2);
  // times a player can read: the bubble's shortest wait, the no-win banner's and the dead
  // wait before it
  EXPECT_EQ(+m.zyk_werte[2], 46);
  EXPECT_EQ(+m.zyk_werte[3], +prjaut.zyk_werte[3]);
  int w = 0;
  for (int i = 0; i < PS_DATEN_MAX; ++i)
    if (m.ps_daten[i] != prjaut.ps_daten[i]) {
      EXPECT_EQ(+m.ps_daten[i], 26) << i;
      ++w;
    }
  EXPECT_EQ(w, 1);
  // everything else is the built-in project
  static T_PRJAUT a;
  a = prjaut;
  std::memcpy(a.ergli, m.ergli, sizeof a.ergli);
  std::memcpy(a.zyk_werte, m.zyk_werte, sizeof a.zyk_werte);
  std::memcpy(a.ps_daten, m.ps_daten, sizeof a.ps_daten);
  std::memcpy(a.phw_zyk, m.phw_zyk, sizeof a.phw_zyk);
  a.pruefsum = m.pruefsum;
  EXPECT_EQ(std::memcmp(&a, &m, sizeof a), 0);
}

// The colour number of pixel (x, y) of an image (relative to the image).
int colour_at(const T_BILD* bz, int x, int y) {
  int v = 0, vorher = 0;
  for (int p = 0; p < 4; ++p) {
    if (!(bz->pl_mask & (1 << p))) continue;
    const uint8_t* line;
    if (bz->sp_mode == 0) {
      const uint8_t* d = bild_pl_zeig(bz, 0);
      line = bz->kop_mode == 0 ? d + (size_t(y) * bz->pl_anz + vorher) * bz->b
                                : d + (size_t(vorher) * bz->h + y) * bz->b;
    } else {
      line = bild_pl_zeig(bz, p) + size_t(y) * bz->b;
    }
    if (line[x / 8] & (0x80 >> (x % 8))) v |= 1 << p;
    ++vorher;
  }
  return v;
}

// Under every element that draws text, the dialog pictures have the colour the text
// colours were chosen for: check-mark boxes, value fields, lists and edit fields, the
// manual's page (planes 0 and 1 clear), the title and text areas of the message box.
TEST_F(MachineDirectory, DialogPicturesCarryTheirElementsAtTheirRectangles) {
  struct Dialog {
    int picture;
    const T_EREIGDIA* e;
    int n;
  };
  const Dialog dialoge[] = {{15, ed_ereig, 30}, {19, ausg_ereig, 15}, {18, pi_ereig, 4},
                            {16, hl_ereig, HL_EREIG_ANZ}, {17, dn_ereig, 9}};
  for (const Dialog& d : dialoge) {
    T_BILD* bz = s_bild_lad(("t" + std::to_string(d.picture)).c_str(), 0);
    ASSERT_NE(bz, nullptr) << d.picture;
    EXPECT_EQ(+bz->b, (d.e[0].x2 + 8) / 8) << d.picture;
    EXPECT_EQ(+bz->h, d.e[0].y2 + 1) << d.picture;
    for (int i = 1; i < d.n; ++i) {
      const T_EREIGDIA& e = d.e[i];
      SCOPED_TRACE(testing::Message() << "image " << d.picture << " element " << i);
      int want = -1;
      if (e.obj_art == 3) want = mirda::kDiaHaken;
      if (e.obj_art == 1 || e.obj_art == 2 || e.obj_art == 5 || e.obj_art == 6) want = mirda::kDiaFeld;
      if (e.obj_art == 8) want = mirda::kDiaTitel;
      if (e.obj_art == 9) want = mirda::kDiaKoerper;
      if (e.obj_art >= 100) want = mirda::kDiaKoerper;  // the face of an end button
      const int x2 = e.x2 == 0 ? e.x1 + 7 : e.x2;       // a text drawn from its corner
      const int y2 = e.x2 == 0 ? e.y1 + 15 : e.y2;
      const int mx = (e.x1 + x2) / 2, my = (e.y1 + y2) / 2;
      if (e.obj_art == 7) {
        for (int y = e.y1; y <= e.y2; y += 7)
          for (int x = e.x1; x <= e.x2; x += 5) EXPECT_EQ(colour_at(bz, x, y) & 3, 0) << x << "," << y;
        EXPECT_EQ(colour_at(bz, mx, my), mirda::kDiaSeite);
      } else if (want >= 0 && e.obj_art < 100) {
        // the whole rectangle but its one-pixel rim
        for (int y = e.y1 + 1; y < y2; ++y)
          for (int x = e.x1 + 1; x < x2; ++x) ASSERT_EQ(colour_at(bz, x, y), want) << x << "," << y;
      } else if (want >= 0) {
        EXPECT_EQ(colour_at(bz, e.x1 + 4, my), want);
      }
    }
    s_bild_loesch(bz);
  }
  // The message box: body with title bar and text area; the button rows show their buttons
  // at the rectangles of the layout table.
  T_BILD* box = s_bild_lad("t10", 0);
  ASSERT_NE(box, nullptr);
  for (int r = 1; r <= 2; ++r) {
    const RCS_DATEN& d = wf_daten.dat[r];
    const int want = r == 1 ? mirda::kDiaTitel : mirda::kDiaFeld;
    for (int y = d.y1 + 1; y < d.y2; ++y)
      for (int x = d.x1 + 1; x < d.x2; ++x) ASSERT_EQ(colour_at(box, x, y), want) << r << ": " << x << "," << y;
  }
  s_bild_loesch(box);
  const int first[4] = {0, 3, 4, 6};
  for (int k = 1; k <= 3; ++k) {
    T_BILD* reihe = s_bild_lad(("t" + std::to_string(10 + k)).c_str(), 0);
    ASSERT_NE(reihe, nullptr);
    for (int j = 0; j < k; ++j) {
      const RCS_DATEN& d = wf_daten.dat[first[k] + j];
      const int y = (d.y1 + d.y2) / 2 - reihe->y;
      // the face inside, the black rim just outside the button
      EXPECT_EQ(colour_at(reihe, (d.x1 + d.x2) / 2, y), mirda::kDiaKoerper) << k << "," << j;
      EXPECT_EQ(colour_at(reihe, d.x1 - 1, y), mirda::SCHWARZ) << k << "," << j;
      EXPECT_EQ(colour_at(reihe, d.x2 + 1, y), mirda::SCHWARZ) << k << "," << j;
    }
    s_bild_loesch(reihe);
  }
}

// The manual: every statistics kind 0-8, emphasised headings, references inside the
// manual, and the print ranges 1-4.
TEST_F(MachineDirectory, ManualHasContentsStatisticsAndPrintRanges) {
  const std::string d = file("MIRDA/MIRDA.ANL");
  ASSERT_GT(d.size(), sizeof(ANLEIT_KOPF));
  ASSERT_LT(d.size(), 65536u);
  ANLEIT_KOPF k;
  std::memcpy(&k, d.data(), sizeof k);
  ASSERT_GT(+k.zeil_anz, 100);
  EXPECT_EQ(+k.mark_anf, ANL_KEIN_MARK);
  EXPECT_LE(+k.zeil_len, 66);  // fits the manual dialog's text area
  std::set<int> arten;
  int betont = 0, references = 0;
  for (int32_t i = 0; i <= k.zeil_anz; ++i) {
    uint32_t off;
    std::memcpy(&off, d.data() + ANL_ZEIL_OFFSET + 4 * i, 4);
    const size_t pos = k.kopflen + off;
    ASSERT_LT(pos + sizeof(ANLEIT_ZEIL), d.size());
    ANLEIT_ZEIL z;
    std::memcpy(&z, d.data() + pos, sizeof z);
    const std::string text(d.data() + pos + sizeof z);
    EXPECT_LE(int(text.size()), +k.zeil_len) << i;
    if (z.zeilenart == 2) ++betont;
    if (z.verweis != 0xFFFF) {
      ++references;
      EXPECT_LE(int32_t(z.verweis), +k.zeil_anz) << i;
    }
    if (!text.empty() && text[0] == '$') {
      const size_t f = text.find('$', 1);
      ASSERT_NE(f, std::string::npos) << i;
      ASSERT_LE(f + 13, text.size()) << i;
      arten.insert(std::atoi(text.substr(f + 1, 2).c_str()));
    }
  }
  for (int a = 0; a <= 8; ++a) EXPECT_TRUE(arten.count(a)) << "statistics kind " << a;
  EXPECT_GE(betont, 10);
  EXPECT_GE(references, 10);
  for (int r = 1; r <= 4; ++r) {
    EXPECT_GE(+k.dru_mark_anf[r], 0) << r;
    EXPECT_GE(+k.dru_mark_end[r], +k.dru_mark_anf[r]) << r;
    EXPECT_LE(+k.dru_mark_end[r], +k.zeil_anz) << r;
  }
  EXPECT_EQ(+k.dru_mark_anf[1], 0);
  EXPECT_GE(+k.dru_mark_end[1], k.zeil_anz - 1);
}

}  // namespace
