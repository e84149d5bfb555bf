// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in default machine "TALVO-MIRDA": the project record that stands in when the
// project path is "INTERN" and that the builder writes out as the machine's project file.
//
// The record is built at compile time by bau_prjaut() from the tables below; each table
// is one part of the machine (image list, event list, lamps, phase waits, reels, win
// table, counters, risk ladders, payout blocks, sequencer and display programs).
#include <initializer_list>

#include "data/globals.h"
#include "data/mirda_layout.h"

namespace {

// ---------------------------------------------------------------------------------------
// Helpers for building the record.

constexpr void text_setzen(char* ziel, const char* quelle) {
  while ((*ziel++ = *quelle++) != 0) {
  }
}

// "t" followed by the number in decimal.
constexpr void bildname_setzen(char* ziel, int num) {
  char ziff[4] = {};
  int n = 0;
  do {
    ziff[n++] = static_cast<char>('0' + num % 10);
    num /= 10;
  } while (num > 0 && n < 3);
  int p = 0;
  ziel[p++] = 't';
  while (n > 0) ziel[p++] = ziff[--n];
  ziel[p] = 0;
}

// ---------------------------------------------------------------------------------------
// Image list: which images exist, with storage mode and raster mode. Numbers outside every
// range are empty entries. Image 299 is the end mark.
constexpr int16_t LAMPE = 2;  // raster mode of lamps: OR on, AND-NOT off
struct BildBereich {
  int von, bis;   // image numbers, inclusive
  int16_t bsp;    // storage mode
  int16_t mode;   // raster mode
};
constexpr BildBereich kBildBereiche[] = {
    {1, 43, 2, LAMPE},      // ladders, win plan, indicator and plate lamps, prize lamps
    {47, 48, 2, LAMPE},     // lost-gamble marks
    {50, 57, 2, LAMPE},     // chase bulbs of the title
    {60, 68, 2, LAMPE},     // payout panel
    {70, 99, 2, 0},         // counter digits
    {101, 124, 3, 0},       // reel 0 symbols: loaded when a run needs them
    {125, 127, 2, 0},       // reel 0 spinning
    {128, 151, 3, 0},       // reel 1
    {152, 154, 2, 0},
    {155, 178, 3, 0},       // reel 2
    {179, 181, 2, 0},
    {189, 190, 3, 0},       // the two base pictures, drawn once at the start of the loop
    {191, 212, 2, LAMPE},   // payout ring
    {222, 229, 2, LAMPE},   // arrows beside the left ladder
    {232, 239, 2, LAMPE},   // arrows beside the right ladder
    {242, 247, 2, LAMPE},   // the win-plan lamps again
    {250, 258, 13, 0},      // banners: loaded when shown, background restored
    {271, 277, 13, 0},      // speech bubbles
};
constexpr int kBildEnde = 299;

// Slots without a file of their own that share the picture of another image.
struct BildVerw {
  int num, verw;
};
constexpr BildVerw kBildVerw[] = {
    {196, 7},  {197, 8},  {198, 9},  {199, 10}, {202, 37}, {204, 38},
    {206, 39}, {209, 17}, {210, 18}, {211, 19}, {212, 20},
};

// Slots that load the file of another number (second images of burnt-out lamps 22-27).
struct BildDatei {
  int num, datei;
};
constexpr BildDatei kBildDatei[] = {
    {242, 22}, {243, 23}, {244, 24}, {245, 25}, {246, 26}, {247, 27},
};

// ---------------------------------------------------------------------------------------
// Event list: the fixed event numbers; every hot rectangle is the whole screen.
struct Ereignis {
  int nr;
  int16_t sperr;
  uint16_t art;
  const char* tasten;  // up to two key characters
  int16_t s_code;
};
constexpr int kErgliAkt = 31;
constexpr Ereignis kEreignisse[] = {
    {0, 1, 0x10, "qQ", 0},   // end the program
    {1, 0, 0x10, "hH", 0},   // online manual
    {2, 0, 0x10, "eE", 0},   // settings
    {3, 0, 0x10, "sS", 0},
    {4, 0, 0x10, "iI", 0},
    {5, 0, 0x10, "pP", 0},   // program information
    {6, 0, 0x10, "aA", 0},   // cash out
    {7, 0, 0x00, "", 0},
    {8, 0, 0x00, "", 0},
    {9, 0, 0x00, "", 0},
    {10, 0, 0x11, "<>", 0},  // stop / gamble
    {11, 0, 0x11, "-_", 0},  // stop / gamble
    {12, 0, 0x11, " ", 0},   // start, reel stop
    {13, 0, 0x12, " ", 0},   // split
    {14, 0, 0x10, "", 0},
    {15, 0, 0x10, "0", 0},   // 1 money unit
    {16, 0, 0x10, "1", 0},   // 10 money units
    {17, 0, 0x10, "2", 0},   // 20 money units
    {18, 0, 0x12, "5", 0},   // 50 money units
    {19, 0, 0x11, "\r", 0},  // close the speech bubble
    {20, 0, 0x20, "", 59},   // key group 0: F1..F10
    {21, 0, 0x20, "", 60},
    {22, 0, 0x20, "", 61},
    {23, 0, 0x20, "", 62},
    {24, 0, 0x20, "", 63},
    {25, 0, 0x20, "", 64},
    {26, 0, 0x20, "", 65},
    {27, 0, 0x20, "", 66},
    {28, 0, 0x20, "", 67},
    {29, 0, 0x20, "", 68},
    {30, 1, 0x10, "??", 0},  // any key: key-assignment help
};
constexpr int16_t kSchirmX2 = 640, kSchirmY2 = 480;

// ---------------------------------------------------------------------------------------
// Lamps that can burn out, with the second image that goes out with each (-1 none).
struct Lampe {
  int16_t bild, zweit;
};
constexpr Lampe kLampen[] = {
    {1, -1},   {2, 222},  {3, 223},  {4, 224},  {5, 225},  {6, 226},  {7, 227},
    {8, 228},  {9, 229},  {10, -1},  {11, -1},  {12, 232}, {13, 233}, {14, 234},
    {15, 235}, {16, 236}, {17, 237}, {18, 238}, {19, 239}, {20, -1},  {21, -1},
    {22, 242}, {23, 243}, {24, 244}, {25, 245}, {26, 246}, {27, 247}, {28, -1},
    {37, -1},  {38, -1},  {39, -1},
};

// Phase waits (sp_phase, gew_phase, cycles).
struct PhasenWarte {
  int16_t sp_phase, gew_phase, zyk;
};
constexpr PhasenWarte kPhasenWarten[] = {
    {3, 1, 18}, {4, 1, 18}, {5, 1, 20}, {6, 1, 20}, {2, 1, 30}, {3, 2, 18},
    {4, 2, 18}, {5, 2, 20}, {6, 2, 20}, {2, 2, 30}, {3, 3, 18}, {4, 3, 18},
    {5, 3, 20}, {6, 3, 20}, {2, 3, 30}, {2, 0, 30}, {7, 0, 30}, {9, 0, 18},
};

// Cycle constants: auto-key window, wait before the reels start, bubble wait bounds.
constexpr uint16_t kZykWerte[] = {80, 40, 10, 70};

// ---------------------------------------------------------------------------------------
// Reels. The phase lists are the machine's timing; the symbols of each reel follow the
// bands of the layout (symbol image = first image + position).
constexpr int kWalzAnz = 3;
constexpr int kWalzSymbole = mirda::kBandLaenge;
struct Walze {
  uint16_t art;
  uint16_t erst, letzt;   // symbol images
  uint16_t lauf[3];       // spinning images
  uint16_t zyk_tast;
  uint16_t phasen[6][3];  // min, max, flags; the entry with bit 15 ends the list
};
constexpr uint16_t kPhEnde = 0x8000;
constexpr Walze kWalzen[kWalzAnz] = {
    // reel 0: stop symbol with the group-0 window, then on to the end symbol on a key
    {1, 101, 124, {125, 126, 127}, 0,
     {{1, 1, 0x01}, {18, 24, 0x02}, {30, 30, 0x24}, {60, 65, 0x82}, {1, 1, 0x08},
      {0, 0, kPhEnde}}},
    // reels 1 and 2: spin, then spin on with the group-1 window open
    {2, 128, 151, {152, 153, 154}, 8,
     {{1, 1, 0x01}, {105, 112, 0x02}, {14, 22, 0x12}, {1, 1, 0x48}, {0, 0, kPhEnde},
      {0, 0, 0}}},
    {2, 155, 178, {179, 180, 181}, 0,
     {{1, 1, 0x01}, {62, 68, 0x02}, {18, 18, 0x12}, {1, 1, 0x48}, {0, 0, kPhEnde},
      {0, 0, 0}}},
};
constexpr uint16_t kWalzTaste = 12;  // event of both reel key groups

// Win lines: identifier bit 31 - k wins row walz_usl[k]. Lines 0..8 are three equal
// symbols of kind k; line 9 two cherries on reels 0 and 1; line 10 a cherry on reel 0.
constexpr int kLinie2Kirschen = 9, kLinie1Kirsche = 10, kLinien = 11;
constexpr uint32_t linie(int k) { return 1u << (31 - k); }
constexpr uint32_t kBitSprech1 = 1u << 9;     // two suns and no third: "knapp vorbei"
constexpr uint32_t kBitSprech2 = 1u << 8;     // sevens, bars and crowns on all reels
constexpr uint32_t kBitNachstart = 1u << 7;   // reel 0 stops that start again by themselves
constexpr uint32_t kBitStopVerz = 1u << 6;    // suns and crowns keep reel 1 spinning

constexpr uint32_t symbol_bits(int r, int art) {
  using namespace mirda;
  uint32_t b = linie(art);
  const bool kirsche = art == S_KIRSCHE;
  if (r == 0 && kirsche) b |= linie(kLinie2Kirschen) | linie(kLinie1Kirsche);
  if (r == 1) b |= linie(kLinie1Kirsche) | (kirsche ? linie(kLinie2Kirschen) : 0);
  if (r == 2) b |= linie(kLinie1Kirsche) | linie(kLinie2Kirschen);
  if ((r < 2 && art == S_SONNE) || (r == 2 && art != S_SONNE)) b |= kBitSprech1;
  if (art == S_SIEBEN || art == S_BALKEN || art == S_KRONE) b |= kBitSprech2;
  if (r == 0 && (art == S_GLOCKE || art == S_PFLAUME || art == S_MELONE || art == S_TRAUBE))
    b |= kBitNachstart;
  if (art == S_SONNE || art == S_KRONE) b |= kBitStopVerz;
  return b;
}

// ---------------------------------------------------------------------------------------
// Win table. Rows: 0..10 the reel lines; 20..48 the payout prizes; 50..58 and 60..68 the
// results of the left and right ladders. Column -1 fills all four columns; column 13
// the special-game columns 1..3.
constexpr uint16_t ANZ = 0x2000, RISIKO = 0x4000, AUSSP = 0x8000;
constexpr uint16_t kGewinnBlock = 9;  // display block of the win displays
// Sequences of the win displays (display block 9).
enum GewinnAnzeige : int16_t {
  GA_SONDERSPIELE = 0, GA_SIEBEN = 1, GA_3KIRSCHEN = 2, GA_2KIRSCHEN = 3, GA_1KIRSCHE = 4,
  GA_BALKEN = 5, GA_GEWINN = 6, GA_SONNE = 7, GA_ANZAHL = 8,
};
constexpr int SS = 13;  // the special-game columns
constexpr int16_t NORMAL = 1, DOPPELT = 2;
constexpr uint16_t anz(GewinnAnzeige) { return ANZ | kGewinnBlock; }
struct Gewinn {
  int zeile, spalte;
  T_GWERM w;
};
constexpr int kRingZeile = 20;    // 20..23 left ladder steps 6..9, 24..27 right steps 1..4
constexpr int kRingPreisZeile = 28;  // 28..30 prize lamps 37..39
constexpr int kLinksZeile = 31;   // 31..39 payout block 1: left ladder steps 1..9
constexpr int kPanelZeile = 40;   // 40..48 payout block 2: the panel's prizes
constexpr int kLeiterLZeile = 50; // 50..58 left ladder results, steps 1..9
constexpr int kLeiterRZeile = 60; // 60..68 right ladder results
constexpr Gewinn kGewinne[] = {
    // three suns: 100 special games, or 3.00 DM while special games run
    {0, 0, {3, 100, NORMAL, anz(GA_SONDERSPIELE), GA_SONDERSPIELE}},
    {0, 1, {30, 0, 0, anz(GA_SONNE), GA_SONNE}},
    {0, 2, {30, 0, 0, anz(GA_SONNE), GA_SONNE}},
    {0, 3, {3, 100, DOPPELT, anz(GA_SONDERSPIELE), GA_SONDERSPIELE}},
    // three sevens: the left ladder from 3 special games; 20 DM in special games
    {1, 0, {0, 0, 0, RISIKO | 0, 5}},
    {1, SS, {200, 0, 0, anz(GA_SIEBEN), GA_SIEBEN}},
    // three crowns: the big payout
    {2, -1, {3, 0, 0, AUSSP | 0, 0}},
    // three bars: the automatic right ladder from 6 special games; 10 DM in special games
    {3, 0, {3, 0, 0, RISIKO | 2, 6}},
    {3, SS, {100, 0, 0, anz(GA_BALKEN), GA_BALKEN}},
    // melons, grapes, bells, plums: payouts 1..4
    {4, -1, {0, 0, 0, AUSSP | 1, 0}},
    {5, -1, {0, 0, 0, AUSSP | 2, 0}},
    {6, -1, {0, 0, 0, AUSSP | 3, 0}},
    {7, -1, {0, 0, 0, AUSSP | 4, 0}},
    // cherries: three, two, one
    {8, 0, {0, 0, 0, RISIKO | 1, 4}},
    {8, SS, {120, 0, 0, anz(GA_3KIRSCHEN), GA_3KIRSCHEN}},
    {9, 0, {0, 0, 0, RISIKO | 1, 3}},
    {9, SS, {60, 0, 0, anz(GA_2KIRSCHEN), GA_2KIRSCHEN}},
    {10, 0, {3, 0, 0, anz(GA_1KIRSCHE), GA_1KIRSCHE}},
    {10, SS, {30, 0, 0, anz(GA_1KIRSCHE), GA_1KIRSCHE}},
};

// ---------------------------------------------------------------------------------------
// Counters: 0 special games (3 digits), 1 credit (4 digits, the last one with ",x0").
constexpr int kZahlAnz = 2;
struct Zaehler {
  uint16_t stellen;
  uint16_t erst_bnr[4];
  uint16_t x_pos[4];
  uint16_t y_pos[4];
  int16_t modi[6][3];  // per counting mode: step, start value, interval
};
constexpr Zaehler kZaehler[kZahlAnz] = {
    //   show       normal      multiplied  use one     -           -
    {3, {70, 70, 70, 0}, {0, 3, 6, 0}, {0, 0, 0, 0},
     {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 3}, {1, 0, 0}, {1, 0, 0}}},
    //   show       pay a game   win         coin        10 DM out     cash-out
    {4, {80, 80, 80, 90}, {0, 3, 6, 9}, {0, 0, 0, 0},
     {{1, 0, 0}, {1, 60, 1}, {1, 0, 0}, {10, 0, 0}, {10, 50, 1}, {10, 0, 0}}},
};

// ---------------------------------------------------------------------------------------
// Risk ladders: 0 on the left (lamps 1-10), 1 and 2 on the right (lamps 11, 20..12). The
// values of the steps are those printed beside the lamps.
constexpr int kLeiterAnz = 3;
constexpr int16_t kTeilAb = 6;  // steps from which the split key splits
struct Leiter {
  bool rechts;
  int16_t bild_nl;
  int16_t autr;       // automatic gamble on the steps below the top
  int16_t gew_ind0;   // win index of step 1
};
constexpr Leiter kLeitern[kLeiterAnz] = {
    {false, mirda::B_VERLOREN_L, 2, kLeiterLZeile},
    {true, mirda::B_VERLOREN_R, 2, kLeiterRZeile},
    {true, mirda::B_VERLOREN_R, 1, kLeiterRZeile},
};
// Timers 0-7 (min, max), the same for every ladder.
constexpr int16_t kRisikoZyk[8][2] = {
    {40, 46}, {90, 90}, {6, 6}, {6, 6}, {4, 4}, {20, 20}, {20, 25}, {20, 25},
};

// ---------------------------------------------------------------------------------------
// Payout blocks (image, per mille, win index); each block's weights add up to 1000.
struct Aussp {
  int anz;
  T_AUSSP_ZL e[AUSSP_EINTR_MAX];
};
constexpr Aussp kAusspBloecke[AUSSP_MAX] = {
    // 0: the ring; its prizes are ladder steps (risk from there) and the lamps 37-39
    {11,
     {{212, 447, kRingZeile + 4}, {196, 447, kRingZeile + 0}, {211, 20, kRingZeile + 5},
      {197, 20, kRingZeile + 1}, {210, 10, kRingZeile + 6}, {198, 10, kRingZeile + 2},
      {209, 5, kRingZeile + 7}, {199, 5, kRingZeile + 3}, {202, 12, kRingPreisZeile + 0},
      {206, 12, kRingPreisZeile + 2}, {204, 12, kRingPreisZeile + 1}}},
    // 1: the left ladder's lamps 2-10
    {9,
     {{2, 400, kLinksZeile + 0}, {3, 250, kLinksZeile + 1}, {4, 150, kLinksZeile + 2},
      {5, 80, kLinksZeile + 3}, {6, 50, kLinksZeile + 4}, {7, 30, kLinksZeile + 5},
      {8, 20, kLinksZeile + 6}, {9, 12, kLinksZeile + 7}, {10, 8, kLinksZeile + 8}}},
    // 2: the payout panel
    {9,
     {{60, 300, kPanelZeile + 0}, {61, 250, kPanelZeile + 1}, {62, 180, kPanelZeile + 2},
      {63, 120, kPanelZeile + 3}, {64, 70, kPanelZeile + 4}, {65, 40, kPanelZeile + 5},
      {66, 25, kPanelZeile + 6}, {67, 10, kPanelZeile + 7}, {68, 5, kPanelZeile + 8}}},
    // 3 and 4: the win plan; the prize is the win of the plate (4 leaves out the lowest)
    {6, {{242, 500, 10}, {243, 250, 9}, {244, 150, 8}, {245, 60, 1}, {246, 30, 3}, {247, 10, 0}}},
    {5, {{243, 450, 9}, {244, 300, 8}, {245, 150, 1}, {246, 70, 3}, {247, 30, 0}}},
};
constexpr uint16_t kAusspUml[AUSSP_MAX] = {10, 6, 6, 8, 8};

// ---------------------------------------------------------------------------------------
// Sequencer program (blocks 0-10) and display sequences (blocks 0-13) are written by the
// builders below into the record.
constexpr uint16_t PS_KOPF = 0x0200, PS_S = 0x4000, PS_A = 0x2000, PS_E = 0x1000,
                   PS_K = 0x8000, PS_EINTR = 0x0400, PS_VAR = 0x0800;
constexpr uint16_t AN = 0, AUS = 1;
constexpr int kPsBlockAnz = 11;
constexpr uint16_t BAS_BLOCK = 0x0200, BAS_SEQ = 0x0400;
constexpr int kBasBlockAnz = 14;
constexpr uint16_t BLINK = 2;

// A writer of word lists.
struct Worte {
  uint16_t* w;
  int n = 0, max;
  constexpr void operator()(uint16_t v) {
    if (n < max) w[n] = v;
    ++n;
  }
};

// Sequencer entry: wait, then pairs of (image, kind).
struct PsPaar {
  uint16_t bild, kop;
};
constexpr void ps_eintrag(Worte& o, uint16_t warte, const PsPaar* p, int anz) {
  o(PS_EINTR);
  o(uint16_t(3 + 2 * anz));
  o(warte);
  for (int i = 0; i < anz; ++i) {
    o(p[i].bild);
    o(p[i].kop);
  }
}
constexpr void ps_eintrag(Worte& o, uint16_t warte, std::initializer_list<PsPaar> p) {
  o(PS_EINTR);
  o(uint16_t(3 + 2 * p.size()));
  o(warte);
  for (const PsPaar& q : p) {
    o(q.bild);
    o(q.kop);
  }
}
// One entry switching a whole range of images.
constexpr void ps_bereich(Worte& o, uint16_t warte, int von, int bis, uint16_t kop) {
  PsPaar p[24] = {};
  int n = 0;
  for (int b = von; b <= bis && n < 24; ++b) p[n++] = PsPaar{uint16_t(b), kop};
  ps_eintrag(o, warte, p, n);
}

// Payouts 1-4: a single light circles over `bilder` (lowest prize first) and stops at
// random; the end phase shows the prize (variable 0) and the light climbs from the bottom
// to it, taking each lamp it leaves off again. A lamp above the prize on which the circling
// stopped stays lit until the evaluation ends (display block 7, or block 10 at the next
// game). Entries of the image `var1_bild` wait variable 1 (skipped when it holds 0xFFFF).
constexpr void ps_kletter(Worte& o, int block, const int* bilder, int n, int var1_bild) {
  o(uint16_t(PS_KOPF | block));
  o(PS_S);
  for (int i = 0; i < n; ++i) ps_eintrag(o, 0, {{uint16_t(bilder[i]), AUS}});
  o(PS_A);
  for (int i = 0; i < n; ++i) {
    const uint16_t w = bilder[i] == var1_bild ? uint16_t(PS_VAR | 1) : uint16_t(2);
    ps_eintrag(o, w, {{uint16_t(bilder[(i + n - 1) % n]), AUS}, {uint16_t(bilder[i]), AN}});
  }
  o(PS_E);
  ps_eintrag(o, 12, {{uint16_t(bilder[n - 1]), AUS}, {uint16_t(PS_VAR | 0), AN}});
  for (int i = 0; i < n; ++i) {
    const uint16_t w = bilder[i] == var1_bild ? uint16_t(PS_VAR | 1) : uint16_t(4);
    if (i == 0)
      ps_eintrag(o, w, {{uint16_t(bilder[0]), AN}});
    else
      ps_eintrag(o, w, {{uint16_t(bilder[i]), AN}, {uint16_t(bilder[i - 1]), AUS}});
  }
  o(PS_K);
}

constexpr void bau_ps(Worte& o) {
  using namespace mirda;
  // 0: payout 0, the ring 191..212: a light with a tail of four laps round; in the last
  // lap it stops on the prize, and the end phase takes the tail (variables 0-3) off.
  o(PS_KOPF | 0);
  o(PS_S);
  ps_bereich(o, 0, 191, 212, AUS);
  o(PS_A);
  for (int b = 191; b <= 212; ++b)
    ps_eintrag(o, 1, {{uint16_t(b), AN}, {uint16_t(191 + (b - 191 + 18) % 22), AUS}});
  o(PS_E);
  ps_eintrag(o, 30, {{PS_VAR | 0, AUS}, {PS_VAR | 1, AUS}, {PS_VAR | 2, AUS}, {PS_VAR | 3, AUS}});
  o(PS_K);
  // 1-3: payouts 1-4.
  const int links[9] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
  ps_kletter(o, 1, links, 9, -1);
  const int panel[9] = {60, 61, 62, 63, 64, 65, 66, 67, 68};
  ps_kletter(o, 2, panel, 9, -1);
  const int plan[6] = {242, 243, 244, 245, 246, 247};
  ps_kletter(o, 3, plan, 6, 242);
  // 4: no win: the banner for a moment.
  o(PS_KOPF | 4);
  o(PS_S);
  o(PS_A);
  ps_eintrag(o, 10, {{BN_SCHADE, AN}});
  o(PS_E);
  ps_eintrag(o, PS_VAR | 1, {{BN_SCHADE, AUS}});
  o(PS_K);
  // 5: attract show: the chase bulbs run round, the arrows of the left ladder climb.
  o(PS_KOPF | 5);
  o(PS_S);
  o(PS_A);
  for (int i = 0; i < 8; ++i)
    ps_eintrag(o, PS_VAR | 1, {{uint16_t(L_KETTE + i), AN}, {uint16_t(L_PFEIL_L + i), AN},
                               {uint16_t(L_KETTE + (i + 7) % 8), AUS}, {uint16_t(L_PFEIL_L + (i + 7) % 8), AUS}});
  o(PS_E);
  ps_eintrag(o, PS_VAR | 2, {{L_KETTE + 7, AUS}, {L_PFEIL_L + 7, AUS}});
  o(PS_K);
  // 6: the ladders light from the bottom to the top (start-up stage 1, attract).
  o(PS_KOPF | 6);
  o(PS_S);
  o(PS_A);
  for (int s = 0; s < kLeiterStufen; ++s)
    ps_eintrag(o, PS_VAR | 1, {{uint16_t(lampe_links(s)), AN}, {uint16_t(lampe_rechts(s)), AN}});
  for (int s = 0; s < kLeiterStufen; ++s)
    ps_eintrag(o, PS_VAR | 1, {{uint16_t(lampe_links(s)), AUS}, {uint16_t(lampe_rechts(s)), AUS}});
  o(PS_E);
  o(PS_K);
  // 7: the chase bulbs blink in pairs.
  o(PS_KOPF | 7);
  o(PS_S);
  o(PS_A);
  ps_eintrag(o, PS_VAR | 1, {{L_KETTE + 0, AN}, {L_KETTE + 2, AN}, {L_KETTE + 4, AN}, {L_KETTE + 6, AN},
                             {L_KETTE + 1, AUS}, {L_KETTE + 3, AUS}, {L_KETTE + 5, AUS}, {L_KETTE + 7, AUS}});
  ps_eintrag(o, PS_VAR | 1, {{L_KETTE + 1, AN}, {L_KETTE + 3, AN}, {L_KETTE + 5, AN}, {L_KETTE + 7, AN},
                             {L_KETTE + 0, AUS}, {L_KETTE + 2, AUS}, {L_KETTE + 4, AUS}, {L_KETTE + 6, AUS}});
  o(PS_E);
  ps_bereich(o, 0, L_KETTE, L_KETTE + 7, AUS);
  o(PS_K);
  // 8: the payout panel and the win plan blink.
  o(PS_KOPF | 8);
  o(PS_S);
  o(PS_A);
  ps_eintrag(o, PS_VAR | 1, {{L_AUSSP + 0, AN}, {L_AUSSP + 2, AN}, {L_AUSSP + 4, AN}, {L_AUSSP + 6, AN},
                             {L_AUSSP + 8, AN}, {L_AUSSP + 1, AUS}, {L_AUSSP + 3, AUS}, {L_AUSSP + 5, AUS},
                             {L_AUSSP + 7, AUS}});
  ps_eintrag(o, PS_VAR | 1, {{L_AUSSP + 1, AN}, {L_AUSSP + 3, AN}, {L_AUSSP + 5, AN}, {L_AUSSP + 7, AN},
                             {L_AUSSP + 0, AUS}, {L_AUSSP + 2, AUS}, {L_AUSSP + 4, AUS}, {L_AUSSP + 6, AUS},
                             {L_AUSSP + 8, AUS}});
  o(PS_E);
  ps_bereich(o, 0, L_AUSSP, L_AUSSP + 8, AUS);
  o(PS_K);
  // 9: the ring's own lamps and the arrows of the right ladder run.
  o(PS_KOPF | 9);
  o(PS_S);
  o(PS_A);
  {
    const int eigene[11] = {191, 192, 193, 194, 195, 200, 201, 203, 205, 207, 208};
    for (int i = 0; i < 11; ++i)
      ps_eintrag(o, PS_VAR | 1 , {{uint16_t(eigene[i]), AN}, {uint16_t(eigene[(i + 10) % 11]), AUS}});
    o(PS_E);
    ps_eintrag(o, 0, {{208, AUS}});
  }
  o(PS_K);
  // 10: the speech bubble stays for variable 1 cycles.
  o(PS_KOPF | 10);
  o(PS_S);
  o(PS_A);
  ps_eintrag(o, PS_VAR | 1, {});
  o(PS_E);
  o(PS_K);
}

// Display sequences: entries (image, x, y, kind, blink period or range end).
struct BasEintrag {
  uint16_t bild, kop, blk;
};
constexpr void bas_seq(Worte& o, std::initializer_list<BasEintrag> e) {
  o(BAS_SEQ);
  o(uint16_t(2 + 5 * e.size()));
  for (const BasEintrag& q : e) {
    o(q.bild);
    o(0);
    o(0);
    o(q.kop);
    o(q.blk);
  }
}
// A sequence switching image ranges off (and the listed extra entries first).
constexpr void bas_aus_seq(Worte& o, std::initializer_list<BasEintrag> vorher,
                           std::initializer_list<int> bereiche) {
  int n = int(vorher.size());
  const int* r = bereiche.begin();
  for (size_t i = 0; i + 1 < bereiche.size(); i += 2) n += r[i + 1] - r[i] + 1;
  o(BAS_SEQ);
  o(uint16_t(2 + 5 * n));
  for (const BasEintrag& q : vorher) {
    o(q.bild), o(0), o(0), o(q.kop), o(q.blk);
  }
  for (size_t i = 0; i + 1 < bereiche.size(); i += 2)
    for (int b = r[i]; b <= r[i + 1]; ++b) {
      o(uint16_t(b)), o(0), o(0), o(AUS), o(0);
    }
}

constexpr void bau_bas(Worte& o) {
  using namespace mirda;
  auto blink = [](int bild, int periode) { return BasEintrag{uint16_t(bild), BLINK, uint16_t(periode)}; };
  auto an = [](int bild) { return BasEintrag{uint16_t(bild), AN, 0}; };
  auto aus = [](int bild) { return BasEintrag{uint16_t(bild), AUS, 0}; };
  // 0, 1: the lamps of the start and stop plates while their key group may stop a reel:
  // off, on (blinking), and the same with automatic start. These lamps only ever blink,
  // so stopping the blink takes them off.
  for (int g = 0; g < 2; ++g) {
    const int l = g == 0 ? L_START : L_STOP;
    o(uint16_t(BAS_BLOCK | g));
    bas_seq(o, {blink(l, 0)});
    bas_seq(o, {blink(l, 3)});
    bas_seq(o, {blink(l, 0)});
    bas_seq(o, {blink(l, 1)});
  }
  // 2 automatic start, 3 automatic gamble, 4 special games: off, on.
  const int lampe[3] = {L_AUTOSTART, L_AUTORISIKO, L_SONDERSPIEL};
  for (int b = 0; b < 3; ++b) {
    o(uint16_t(BAS_BLOCK | (2 + b)));
    bas_seq(o, {aus(lampe[b])});
    bas_seq(o, {an(lampe[b])});
  }
  // 5: kind of the special games: none, normal, multiplied.
  o(BAS_BLOCK | 5);
  bas_seq(o, {aus(L_SS_NORMAL), aus(L_SS_MULTI)});
  bas_seq(o, {an(L_SS_NORMAL), aus(L_SS_MULTI)});
  bas_seq(o, {aus(L_SS_NORMAL), an(L_SS_MULTI)});
  // 6: risk: end, start (gamble plate blinks, split plate on), and with automatic gamble.
  o(BAS_BLOCK | 6);
  bas_seq(o, {blink(L_RISIKO, 0), aus(L_RISIKO), aus(L_TEILEN)});
  bas_seq(o, {blink(L_RISIKO, 2), an(L_TEILEN)});
  bas_seq(o, {blink(L_RISIKO, 0), aus(L_RISIKO), aus(L_TEILEN)});
  bas_seq(o, {an(L_RISIKO), an(L_TEILEN)});
  // 7: end of the evaluation: the ladders, prize lamps, win displays and banners off.
  o(BAS_BLOCK | 7);
  bas_aus_seq(o,
              {blink(L_GEWPLAN + 0, 0), blink(L_GEWPLAN + 1, 0), blink(L_GEWPLAN + 2, 0),
               blink(L_GEWPLAN + 3, 0), blink(L_GEWPLAN + 4, 0), blink(L_GEWPLAN + 5, 0),
               aus(BN_GEWINN), aus(BN_SONDERSPIELE), aus(B_VERLOREN_L), aus(B_VERLOREN_R)},
              {1, 20, L_PREIS, L_PREIS + 2});
  // 8: end of the game: the last special game is kept, or not.
  o(BAS_BLOCK | 8);
  bas_seq(o, {blink(L_SS_BLEIBT, 0)});
  bas_seq(o, {blink(L_SS_BLEIBT, 4)});
  // 9: the win displays: the plate of the win plan blinks, the banner shows.
  o(BAS_BLOCK | 9);
  bas_seq(o, {blink(L_GEWPLAN + 5, 3), an(BN_SONDERSPIELE)});  // 100 special games
  bas_seq(o, {blink(L_GEWPLAN + 3, 3), an(BN_GEWINN)});        // three sevens
  bas_seq(o, {blink(L_GEWPLAN + 2, 3), an(BN_GEWINN)});        // three cherries
  bas_seq(o, {blink(L_GEWPLAN + 1, 3), an(BN_GEWINN)});        // two cherries
  bas_seq(o, {blink(L_GEWPLAN + 0, 3), an(BN_GEWINN)});        // one cherry
  bas_seq(o, {blink(L_GEWPLAN + 4, 3), an(BN_GEWINN)});        // three bars
  bas_seq(o, {an(BN_GEWINN)});                                 // any other win
  bas_seq(o, {blink(L_GEWPLAN + 5, 3), an(BN_GEWINN)});        // three suns in special games
  // 10: money: above the coin limit, coins accepted (both at a game start: the prize lamps
  // of the last payout and the ladder lamps of an attract show cut short off), credit limit
  // reached, cash-out.
  o(BAS_BLOCK | 10);
  bas_aus_seq(o, {aus(L_MUENZANNAHME), blink(L_HOECHSTGRENZE, 0), blink(L_AUSZAHLEN, 0)},
              {L_AUSSP, L_AUSSP + 8, L_GEWPLAN2, L_GEWPLAN2 + 5, 1, 20});
  bas_aus_seq(o, {an(L_MUENZANNAHME), blink(L_HOECHSTGRENZE, 0), blink(L_AUSZAHLEN, 0)},
              {L_AUSSP, L_AUSSP + 8, L_GEWPLAN2, L_GEWPLAN2 + 5, 1, 20});
  bas_seq(o, {blink(L_HOECHSTGRENZE, 2)});
  bas_seq(o, {blink(L_AUSZAHLEN, 2)});
  // 11: insert money: off (and the lamps of the attract shows and the banner with the
  // keys off), on with the banner that names the coin, start and manual keys.
  o(BAS_BLOCK | 11);
  bas_aus_seq(o, {blink(L_GELD_EINWERFEN, 0), aus(BN_PAUSE)},
              {L_KETTE, L_KETTE + 7, L_PFEIL_L, L_PFEIL_L + 7, 191, 195, 200, 201, 203, 203,
               205, 205, 207, 208});
  bas_seq(o, {blink(L_GELD_EINWERFEN, 4), an(BN_PAUSE)});
  // 12: the banners of the start-up show: end, stages 1..4.
  o(BAS_BLOCK | 12);
  bas_seq(o, {aus(BN_START1 + 3)});
  bas_seq(o, {an(BN_START1)});
  bas_seq(o, {aus(BN_START1), an(BN_START1 + 1)});
  bas_seq(o, {aus(BN_START1 + 1), an(BN_START1 + 2)});
  bas_seq(o, {aus(BN_START1 + 2), an(BN_START1 + 3)});
  // 13: speech bubbles: off, modes 1..7.
  o(BAS_BLOCK | 13);
  bas_aus_seq(o, {}, {B_BLASE + 1, B_BLASE + 7});
  for (int m = 1; m <= 7; ++m) bas_seq(o, {an(B_BLASE + m)});
  o(BAS_BLOCK);  // one block marker more ends the list
}

// ---------------------------------------------------------------------------------------

constexpr T_PRJAUT bau_prjaut() {
  T_PRJAUT p{};
  text_setzen(p.aut_name, "TALVO-MIRDA V01.00");
  p.aut_vers = 100;
  text_setzen(p.ser_num, " ");
  text_setzen(p.bild_pfad, "MIRDA\\BILDER\\");
  text_setzen(p.bild_ext, ".SHB");
  text_setzen(p.sound_pfad, "MIRDA\\SOUNDS\\");
  text_setzen(p.sound_ext, ".VOC");
  text_setzen(p.farb_pfadnam, "MIRDA\\MIRDA.SHF");
  text_setzen(p.sdat_pfadnam, "MIRDA\\MIRDA.SHD");
  text_setzen(p.qbid_pfad, "BILDER\\");
  text_setzen(p.qbid_ext, ".PCX");
  text_setzen(p.anleit_pfad, "MIRDA\\MIRDA.ANL");

  // image list
  p.bilali_max = BILD_MAX;
  p.bilali_akt = 0;
  for (int k = 0; k < BILD_MAX; ++k) {
    T_BILALI& e = p.bilali[k];
    e.num = -1;
    e.verw = -1;
    for (const BildBereich& b : kBildBereiche)
      if (k >= b.von && k <= b.bis) {
        e.num = static_cast<int16_t>(k);
        e.bsp = b.bsp;
        e.mode = b.mode;
        bildname_setzen(e.name, k);
      }
  }
  for (const BildVerw& v : kBildVerw) {
    T_BILALI& e = p.bilali[v.num];
    e.bsp = 2;
    e.verw = static_cast<int16_t>(v.verw);
    e.name[0] = 0;
  }
  for (const BildDatei& d : kBildDatei) bildname_setzen(p.bilali[d.num].name, d.datei);
  p.bilali[kBildEnde].num = -2;
  p.bilali[kBildEnde].name[0] = 0;

  // event list
  p.ergli_max = ERGLI_MAX;
  p.ergli_akt = kErgliAkt;
  for (const Ereignis& e : kEreignisse) {
    T_EREIGSA& r = p.ergli[e.nr];
    r.sperr = e.sperr;
    r.art = e.art;
    r.x1 = 0;
    r.y1 = 0;
    r.x2 = kSchirmX2;
    r.y2 = kSchirmY2;
    for (int i = 0; i < 2 && e.tasten[i] != 0; ++i) r.c_code[i] = e.tasten[i];
    r.s_code = e.s_code;
  }

  // lamps that can burn out
  constexpr int nlamp = sizeof(kLampen) / sizeof(kLampen[0]);
  p.lamp_durch[0][0] = nlamp;
  p.lamp_durch[1][0] = -1;
  for (int k = 1; k < LAMP_MAX; ++k) p.lamp_durch[1][k] = -1;
  for (int k = 0; k < nlamp; ++k) {
    p.lamp_durch[0][k + 1] = kLampen[k].bild;
    p.lamp_durch[1][k + 1] = kLampen[k].zweit;
  }

  p.spiel_kosten = 3;
  p.sond_gewinn = 30;
  p.geld_einw_bis = 300;
  for (int k = 0; k < 4; ++k) p.zyk_werte[k] = kZykWerte[k];

  // phase waits, ended by gew_phase -1
  int n = 0;
  for (const PhasenWarte& w : kPhasenWarten)
    p.phw_zyk[n++] = T_PHWZYK{w.sp_phase, w.gew_phase, w.zyk, w.zyk};
  p.phw_zyk[n] = T_PHWZYK{-1, -1, 0, 0};

  p.anz_zyk_div = 1;
  p.anz_zyk_funk = 1;
  p.anz_zyk_raus = 9;
  p.anz_zyk_speich = 18;

  // sequencer program
  p.ps_block_anz = kPsBlockAnz;
  Worte ps{p.ps_daten, 0, PS_DATEN_MAX};
  bau_ps(ps);
  if (ps.n > PS_DATEN_MAX) throw "the sequencer program does not fit into ps_daten";
  for (int k = 0; k < AUSSP_MAX; ++k) p.aussp_uml[k] = kAusspUml[k];

  // display sequences, ended by one block marker more
  p.bas_block_anz = kBasBlockAnz;
  Worte bas{p.bas_daten, 0, BAS_DATEN_MAX};
  bau_bas(bas);
  if (bas.n > BAS_DATEN_MAX) throw "the display sequences do not fit into bas_daten";

  // reels
  p.walz_anz_akt = kWalzAnz;
  for (int r = 0; r < kWalzAnz; ++r) {
    const Walze& w = kWalzen[r];
    p.walz_lauf_akt[r] = 3;
    p.walz_stat_akt[r] = kWalzSymbole;
    p.walz_art[r] = w.art;
    for (int i = 0; i < 3; ++i) p.walz_lauf_num[r][i] = w.lauf[i];
    p.walz_bereich[r][0] = w.erst;
    p.walz_bereich[r][1] = w.letzt;
    for (int ph = 0; ph < 6; ++ph)
      for (int i = 0; i < 3; ++i) p.walz_zyk_prj[r][ph][i] = w.phasen[ph][i];
    p.walz_zyk_tast[r] = w.zyk_tast;
    for (int s = 0; s < kWalzSymbole; ++s) p.walz_bkenn[r][s] = symbol_bits(r, mirda::kBand[r][s]);
  }
  for (int g = 0; g < WALZ_GRUP_MAX; ++g) {
    p.walz_ereig_num[g][0] = kWalzTaste;
    for (int i = 1; i < WALZ_MAX; ++i) p.walz_ereig_num[g][i] = 0xFFFF;
  }
  for (int k = 0; k < WALZ_USL_MAX; ++k) p.walz_usl[k] = int16_t(k < kLinien ? k : -1);

  // win table: the reel lines, then the prizes and the ladder results, which pay the same
  // in every column
  for (const Gewinn& g : kGewinne)
    for (int s = 0; s < GWERM_SPALT; ++s)
      if (g.spalte == -1 || g.spalte == s || (g.spalte == SS && s > 0)) p.gwerm[g.zeile][s] = g.w;
  auto ueberall = [&p](int zeile, T_GWERM w) {
    for (int s = 0; s < GWERM_SPALT; ++s) p.gwerm[zeile][s] = w;
  };
  auto wert = [](mirda::Wert w) {
    return w.sond > 0 ? T_GWERM{0, w.sond, NORMAL, 0, 0} : T_GWERM{w.geld, 0, 0, 0, 0};
  };
  auto risiko_ab = [](int leiter, int stufe) {
    return T_GWERM{0, 0, 0, uint16_t(RISIKO | leiter), int16_t(stufe)};
  };
  for (int s = 1; s < mirda::kLeiterStufen; ++s) {
    ueberall(kLeiterLZeile + s - 1, wert(mirda::kStufeLinks[s]));
    ueberall(kLeiterRZeile + s - 1, wert(mirda::kStufeRechts[s]));
  }
  // the top step pays at once: there is no step above it to gamble for
  const int oben = mirda::kLeiterStufen - 1;
  for (int i = 0; i < 4; ++i) {
    const int s = 6 + i;
    ueberall(kRingZeile + i, s < oben ? risiko_ab(0, s) : wert(mirda::kStufeLinks[s]));
    ueberall(kRingZeile + 4 + i, risiko_ab(1, 1 + i));
  }
  for (int i = 0; i < 3; ++i) {
    T_GWERM w = wert(mirda::kRingPreis[i]);
    if (w.sond_anz > 0) w.sond_art = DOPPELT;  // the ring's special games are multiplied
    w.bearb_art = anz(GA_GEWINN);
    w.bearb_para = GA_GEWINN;
    ueberall(kRingPreisZeile + i, w);
  }
  for (int s = 1; s <= oben; ++s)
    ueberall(kLinksZeile + s - 1, s < oben ? risiko_ab(0, s) : wert(mirda::kStufeLinks[s]));
  for (int i = 0; i < 9; ++i) {
    T_GWERM w = wert(mirda::kPanelPreis[i]);
    w.bearb_art = anz(GA_GEWINN);
    w.bearb_para = GA_GEWINN;
    ueberall(kPanelZeile + i, w);
  }

  // counters
  p.zahl_anz_akt = kZahlAnz;
  for (int z = 0; z < kZahlAnz; ++z) {
    const Zaehler& c = kZaehler[z];
    p.zahl_anz_zahl[z] = c.stellen;
    for (int a = 0; a < c.stellen; ++a) {
      p.zahl_erst_bnr[z][a] = c.erst_bnr[a];
      p.zahl_x_pos[z][a] = c.x_pos[a];
      p.zahl_y_pos[z][a] = c.y_pos[a];
    }
    // modes the system never requests count in single steps at once
    for (int m = 0; m < ZAHL_MODE_MAX; ++m) {
      p.zahl_zyk_werte[z][m][0] = 1;
      if (m < 6)
        for (int i = 0; i < 3; ++i) p.zahl_zyk_werte[z][m][i] = c.modi[m][i];
    }
  }

  // risk ladders
  p.risiko_anz_akt = kLeiterAnz;
  for (int l = 0; l < kLeiterAnz; ++l) {
    const Leiter& L = kLeitern[l];
    p.risiko_zuli_eintr[l] = mirda::kLeiterStufen;
    for (int s = 0; s < mirda::kLeiterStufen; ++s) {
      const int16_t lampe = int16_t(L.rechts ? mirda::lampe_rechts(s) : mirda::lampe_links(s));
      const mirda::Wert w = L.rechts ? mirda::kStufeRechts[s] : mirda::kStufeLinks[s];
      const int16_t teil = s >= kTeilAb ? 1 : 0;
      const int16_t autr = s == mirda::kLeiterStufen - 1 ? 0 : L.autr;
      const int16_t ind = s == 0 ? -1 : int16_t(L.gew_ind0 + s - 1);
      p.risiko_zuli[l][s] = T_ZULI_BG{L.bild_nl, lampe, lampe, w.sond, teil, autr, 0, ind};
    }
    p.risiko_teil_anz[l] = 3;
    p.risiko_stuf_anz[l] = mirda::kLeiterStufen - 1;
    p.risiko_sond_anz[l] = 50;
    for (int t = 0; t < 8; ++t) {
      p.risiko_zyk_werte[l][t][0] = kRisikoZyk[t][0];
      p.risiko_zyk_werte[l][t][1] = kRisikoZyk[t][1];
    }
  }

  // payout blocks, each ended by an entry with image -1
  for (int b = 0; b < AUSSP_MAX; ++b) {
    const Aussp& a = kAusspBloecke[b];
    for (int i = 0; i < a.anz; ++i) p.aussp_gew_wert[b][i] = a.e[i];
    if (a.anz < AUSSP_EINTR_MAX) p.aussp_gew_wert[b][a.anz] = T_AUSSP_ZL{-1, 0, 0};
  }

  p.pruefsum = 0;
  return p;
}

}  // namespace

constinit T_PRJAUT prjaut = bau_prjaut();
