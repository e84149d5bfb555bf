// The built-in default machine "TALVO-MIRDA": the project record that stands in when the
// project path is "INTERN" and that the builder writes out as the machine's project file.
//
// The record is built at compile time by bau_prjaut() from the tables below; each table
// is one part of the machine (image list, event list, lamps, phase waits, reels, win
// table, counters, risk ladders, payout blocks, sequencer and display programs).
#include "data/globals.h"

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
// Image list: storage mode by range of image numbers. Numbers outside every range are
// empty entries. Image 299 is the end mark.
struct BildBereich {
  int von, bis;  // image numbers, inclusive
  int16_t bsp;   // storage mode
};
constexpr BildBereich kBildBereiche[] = {
    {1, 188, 2},    // lamps, payout panel, risk ladders, digits, reel symbols
    {189, 190, 3},  // the two base pictures, drawn once at the start of the loop
    {191, 247, 2},  // payout prizes, second lamp images
    {248, 269, 12}, // overlays that restore the background when removed
    {270, 298, 13}, // speech bubbles: loaded on demand, background restored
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
// Reels.
constexpr int kWalzAnz = 3;
constexpr int kWalzSymbole = 24;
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

// Symbol kinds: symbol s of every reel is kind s % 8, and kind j carries the win-line
// bit 31 - j, so three equal kinds win the row walz_usl[j].
constexpr int kSymbolArten = 8;
constexpr uint32_t kBitSprech1 = 1u << 9;
constexpr uint32_t kBitSprech2 = 1u << 8;
constexpr uint32_t kBitNachstart = 1u << 7;
constexpr uint32_t kBitStopVerz = 1u << 6;
constexpr int16_t kWalzUsl[kSymbolArten] = {0, 1, 2, 3, 4, 5, 6, 7};

// ---------------------------------------------------------------------------------------
// Win table: rows that differ from the empty cell. Column -1 fills all four columns.
struct Gewinn {
  int zeile, spalte;
  T_GWERM w;
};
constexpr uint16_t kBasGewinn = 0x2000 | 9;  // display block 9
constexpr Gewinn kGewinne[] = {
    {0, 0, {3, 100, 1, kBasGewinn, 0}},
    {0, 1, {30, 0, 0, kBasGewinn, 0}},
    {0, 2, {30, 0, 0, kBasGewinn, 0}},
    {0, 3, {3, 100, 2, kBasGewinn, 0}},
    {1, -1, {10, 0, 0, 0, 0}},
    {2, -1, {3, 0, 0, 0x8000 | 0, 0}},  // payout block 0
    {3, 0, {3, 0, 0, 0x4000 | 2, 6}},   // risk ladder 2 from step 6
    {3, 1, {6, 0, 0, 0x4000 | 0, 1}},
    {3, 2, {6, 0, 0, 0x4000 | 0, 1}},
    {3, 3, {6, 0, 0, 0x4000 | 0, 1}},
    {4, -1, {3, 0, 0, 0x8000 | 1, 0}},  // payout block 1
    {5, -1, {3, 0, 0, 0x8000 | 2, 0}},
    {6, -1, {3, 0, 0, 0x8000 | 3, 0}},
    {7, -1, {3, 0, 0, 0x8000 | 4, 0}},
    // risk ladder 0 results
    {50, -1, {6, 0, 0, 0, 0}},
    {51, -1, {12, 0, 0, 0, 0}},
    {52, -1, {24, 0, 0, 0, 0}},
    {53, -1, {48, 0, 0, 0, 0}},
    {54, -1, {0, 3, 1, 0, 0}},
    {55, -1, {0, 6, 1, 0, 0}},
    {56, -1, {0, 12, 1, 0, 0}},
    {57, -1, {0, 25, 1, 0, 0}},
    {58, -1, {0, 50, 1, 0, 0}},
    // risk ladders 1 and 2 results
    {60, -1, {6, 0, 0, 0, 0}},
    {61, -1, {12, 0, 0, 0, 0}},
    {62, -1, {24, 0, 0, 0, 0}},
    {63, -1, {48, 0, 0, 0, 0}},
    {64, -1, {0, 3, 1, 0, 0}},
    {65, -1, {0, 6, 1, 0, 0}},
    {66, -1, {0, 12, 1, 0, 0}},
    {67, -1, {0, 25, 1, 0, 0}},
    {68, -1, {0, 50, 1, 0, 0}},
    // payout prizes: start a risk game on ladder 0 at the step of the prize
    {80, -1, {0, 0, 0, 0x4000 | 0, 1}},
    {81, -1, {0, 0, 0, 0x4000 | 0, 2}},
    {82, -1, {0, 0, 0, 0x4000 | 0, 3}},
    {83, -1, {0, 0, 0, 0x4000 | 0, 4}},
    {84, -1, {0, 0, 0, 0x4000 | 0, 5}},
    {85, -1, {0, 0, 0, 0x4000 | 0, 6}},
    {86, -1, {0, 0, 0, 0x4000 | 0, 7}},
    {87, -1, {0, 0, 0, 0x4000 | 0, 8}},
    {88, -1, {0, 0, 0, 0x4000 | 0, 9}},
};

// ---------------------------------------------------------------------------------------
// Counters: 0 special games (3 digits), 1 credit (4 digits).
constexpr int kZahlAnz = 2;
struct Zaehler {
  uint16_t stellen;
  uint16_t erst_bnr[4];
  uint16_t x_pos[4];
  uint16_t y_pos[4];
  int16_t modi[6][3];  // per counting mode: step, start value, interval
};
constexpr Zaehler kZaehler[kZahlAnz] = {
    {3, {70, 70, 70, 0}, {0, 2, 4, 0}, {0, 0, 0, 0},
     {{1, 0, 0}, {1, 0, 1}, {1, 0, 1}, {1, 0, 3}, {1, 0, 0}, {1, 0, 0}}},
    {4, {80, 80, 80, 90}, {0, 2, 4, 6}, {0, 0, 0, 0},
     //  show       pay a game   win          coin        10 DM out     cash-out
     {{1, 0, 0}, {1, 60, 1}, {1, 0, 1}, {1, 0, 0}, {10, 50, 1}, {10, 0, 0}}},
};

// ---------------------------------------------------------------------------------------
// Risk ladders.
struct Stufe {
  int16_t lampe, sond_gew, teil, autr, gew_ind;
};
struct Leiter {
  int16_t eintr;
  int16_t bild_nl;
  Stufe stufen[10];
  int16_t teil_anz, stuf_anz, sond_anz;
};
constexpr int kLeiterAnz = 3;
constexpr Leiter kLeitern[kLeiterAnz] = {
    // ladder 0 (left): lamps 1-10
    {10, 47,
     {{1, 0, 0, 0, -1}, {2, 0, 0, 2, 50}, {3, 0, 0, 2, 51}, {4, 0, 0, 2, 52},
      {5, 0, 0, 2, 53}, {6, 3, 1, 2, 54}, {7, 6, 1, 2, 55}, {8, 12, 1, 2, 56},
      {9, 25, 1, 2, 57}, {10, 50, 1, 0, 58}},
     3, 9, 50},
    // ladders 1 and 2 (right): lamps 11-20
    {10, 48,
     {{11, 0, 0, 0, -1}, {12, 0, 0, 2, 60}, {13, 0, 0, 2, 61}, {14, 0, 0, 2, 62},
      {15, 0, 0, 2, 63}, {16, 3, 1, 2, 64}, {17, 6, 1, 2, 65}, {18, 12, 1, 2, 66},
      {19, 25, 1, 2, 67}, {20, 50, 1, 0, 68}},
     3, 9, 50},
    {10, 48,
     {{11, 0, 0, 0, -1}, {12, 0, 0, 1, 60}, {13, 0, 0, 1, 61}, {14, 0, 0, 1, 62},
      {15, 0, 0, 1, 63}, {16, 3, 1, 1, 64}, {17, 6, 1, 1, 65}, {18, 12, 1, 1, 66},
      {19, 25, 1, 1, 67}, {20, 50, 1, 0, 68}},
     3, 9, 50},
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
    {11,
     {{212, 447, 80}, {196, 447, 80}, {211, 20, 81}, {197, 20, 81}, {210, 10, 82},
      {198, 10, 82}, {209, 5, 83}, {199, 5, 83}, {202, 12, 84}, {206, 12, 85},
      {204, 12, 86}}},
    {9,
     {{2, 400, 80}, {3, 250, 81}, {4, 150, 82}, {5, 80, 83}, {6, 50, 84}, {7, 30, 85},
      {8, 20, 86}, {9, 12, 87}, {10, 8, 88}}},
    {9,
     {{2, 400, 80}, {3, 250, 81}, {4, 150, 82}, {5, 80, 83}, {6, 50, 84}, {7, 30, 85},
      {8, 20, 86}, {9, 12, 87}, {10, 8, 88}}},
    {9,
     {{2, 400, 80}, {3, 250, 81}, {4, 150, 82}, {5, 80, 83}, {6, 50, 84}, {7, 30, 85},
      {8, 20, 86}, {9, 12, 87}, {10, 8, 88}}},
    {9,
     {{2, 400, 80}, {3, 250, 81}, {4, 150, 82}, {5, 80, 83}, {6, 50, 84}, {7, 30, 85},
      {8, 20, 86}, {9, 12, 87}, {10, 8, 88}}},
};
constexpr uint16_t kAusspUml[AUSSP_MAX] = {10, 6, 6, 8, 8};

// ---------------------------------------------------------------------------------------
// Sequencer program: blocks 0-10.
constexpr uint16_t PS_KOPF = 0x0200, PS_S = 0x4000, PS_A = 0x2000, PS_E = 0x1000,
                   PS_K = 0x8000, PS_EINTR = 0x0400, PS_VAR = 0x0800;
constexpr int kPsBlockAnz = 11;
constexpr uint16_t kPsDaten[] = {
    // 0: payout 0; the end phase takes off the four images behind the prize
    PS_KOPF | 0, PS_S, PS_A, PS_EINTR, 3, 1, PS_E,
    PS_EINTR, 11, 1, PS_VAR | 0, 1, PS_VAR | 1, 1, PS_VAR | 2, 1, PS_VAR | 3, 1, PS_K,
    // 1-3: payouts 1-4; the end phase shows the prize image (variable 0)
    PS_KOPF | 1, PS_S, PS_A, PS_EINTR, 3, 1, PS_E, PS_EINTR, 5, 1, PS_VAR | 0, 0, PS_K,
    PS_KOPF | 2, PS_S, PS_A, PS_EINTR, 3, 1, PS_E, PS_EINTR, 5, 1, PS_VAR | 0, 0, PS_K,
    PS_KOPF | 3, PS_S, PS_EINTR, 3, PS_VAR | 1, PS_A, PS_EINTR, 3, 1, PS_E,
    PS_EINTR, 5, 1, PS_VAR | 0, 0, PS_K,
    // 4: no-win show; 5-9: attract shows; 10: speech-bubble show (wait = variable 1)
    PS_KOPF | 4, PS_S, PS_A, PS_EINTR, 3, PS_VAR | 1, PS_E, PS_K,
    PS_KOPF | 5, PS_S, PS_A, PS_EINTR, 3, PS_VAR | 1, PS_E, PS_K,
    PS_KOPF | 6, PS_S, PS_A, PS_EINTR, 3, PS_VAR | 1, PS_E, PS_K,
    PS_KOPF | 7, PS_S, PS_A, PS_EINTR, 3, PS_VAR | 1, PS_E, PS_K,
    PS_KOPF | 8, PS_S, PS_A, PS_EINTR, 3, PS_VAR | 1, PS_E, PS_K,
    PS_KOPF | 9, PS_S, PS_A, PS_EINTR, 3, PS_VAR | 1, PS_E, PS_K,
    PS_KOPF | 10, PS_S, PS_A, PS_EINTR, 3, PS_VAR | 1, PS_E, PS_K,
};

// ---------------------------------------------------------------------------------------
// Display sequences: blocks 0-13, by number of sequences; each sequence is empty.
constexpr uint16_t BAS_BLOCK = 0x0200, BAS_SEQ = 0x0400;
constexpr int kBasBlockAnz = 14;
constexpr int kBasSequenzen[kBasBlockAnz] = {
    4,  // 0 reel key group 0 lamps: off, on, off and on with automatic start
    4,  // 1 reel key group 1 lamps
    2,  // 2 automatic start
    2,  // 3 automatic gamble
    2,  // 4 special-game lamp
    3,  // 5 special-game kind
    4,  // 6 risk and end of evaluation
    1,  // 7 end of evaluation
    2,  // 8 end of game
    1,  // 9 win displays
    4,  // 10 money
    2,  // 11 insert money
    5,  // 12 start-up show
    8,  // 13 speech bubble
};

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
  n = 0;
  for (uint16_t w : kPsDaten) p.ps_daten[n++] = w;
  for (int k = 0; k < AUSSP_MAX; ++k) p.aussp_uml[k] = kAusspUml[k];

  // display sequences, ended by one block marker more
  p.bas_block_anz = kBasBlockAnz;
  n = 0;
  for (int b = 0; b < kBasBlockAnz; ++b) {
    p.bas_daten[n++] = static_cast<uint16_t>(BAS_BLOCK | b);
    for (int s = 0; s < kBasSequenzen[b]; ++s) {
      p.bas_daten[n++] = BAS_SEQ;
      p.bas_daten[n++] = 2;
    }
  }
  p.bas_daten[n] = BAS_BLOCK;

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
    for (int s = 0; s < kWalzSymbole; ++s) {
      int art = s % kSymbolArten;
      uint32_t bits = 1u << (31 - art);
      if (s % 5 == 0) bits |= kBitSprech1;
      if (s % 7 == 3) bits |= kBitSprech2;
      if (r == 0 && s % 4 == 1) bits |= kBitNachstart;
      if (s % 3 == 0) bits |= kBitStopVerz;
      p.walz_bkenn[r][s] = bits;
    }
  }
  for (int g = 0; g < WALZ_GRUP_MAX; ++g) {
    p.walz_ereig_num[g][0] = kWalzTaste;
    for (int i = 1; i < WALZ_MAX; ++i) p.walz_ereig_num[g][i] = 0xFFFF;
  }
  for (int k = 0; k < WALZ_USL_MAX; ++k) p.walz_usl[k] = k < kSymbolArten ? kWalzUsl[k] : -1;

  // win table
  for (const Gewinn& g : kGewinne)
    for (int s = 0; s < GWERM_SPALT; ++s)
      if (g.spalte == -1 || g.spalte == s) p.gwerm[g.zeile][s] = g.w;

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
    p.risiko_zuli_eintr[l] = L.eintr;
    for (int s = 0; s < L.eintr; ++s) {
      const Stufe& st = L.stufen[s];
      p.risiko_zuli[l][s] =
          T_ZULI_BG{L.bild_nl, st.lampe, st.lampe, st.sond_gew, st.teil, st.autr, 0, st.gew_ind};
    }
    p.risiko_teil_anz[l] = L.teil_anz;
    p.risiko_stuf_anz[l] = L.stuf_anz;
    p.risiko_sond_anz[l] = L.sond_anz;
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
