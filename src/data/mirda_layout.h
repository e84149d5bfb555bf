// SPDX-License-Identifier: GPL-3.0-or-later
// The look of the default machine TALVO-MIRDA and of the hall RAVEDE in one place: the
// colour table, the roles of the colour numbers, and the layout of the machine's images
// (number -> role, position, size, planes), read by the project tables and by the
// drawing code of the builder alike.
#pragma once

#include <cstdint>

namespace mirda {

// ---------------------------------------------------------------------------------------
// Colours. One palette serves machine and dialogs. Colour n + 8 is the lit version of
// colour n where lamps are drawn (a lamp lights by setting plane 3 over its dark body).
//
// The system draws text in fixed colour numbers, which fixes several of them:
//   7 and 3 on the dialog pictures (labels, hot keys)         -> 7, 3 dark; 13 light grey
//   2 on 15, 7 on 15 (choices, list lines), 2 on 12 (selected) -> 15, 12 nearly white
//   12, 2, 13 on the check-mark boxes (off, on, locked)        -> boxes white (12): off is
//                                                                 an empty box, on a green
//                                                                 tick, locked a grey one
//   8 and 4 on 12 and on 0 (manual, normal and marked lines)   -> 8, 4 of middle luminance
//   15 on 11 (error line)                                      -> 11 a saturated red
enum Farbe : uint8_t {
  SCHWARZ = 0,      // outlines, check-mark boxes, marked manual lines
  DUNKELBLAU = 1,   // cabinet, blue lamp off
  GRUEN = 2,        // check mark on, choice texts; green lamp off
  DUNKELROT = 3,    // hot-key letters; red lamp off
  ORANGEROT = 4,    // emphasised manual lines; fruit red/orange
  VIOLETT = 5,      // plums, grapes
  BRAUN = 6,        // wood, gold shadow; amber lamp off
  TINTE = 7,        // text of dialogs and message box; white lamp off
  GRAU = 8,         // chrome shadow, normal manual text
  HELLBLAU = 9,     // title bars, glass; blue lamp lit
  HELLGRUEN = 10,   // green lamp lit, leaves
  ROT = 11,         // red lamp lit, cherries, sevens
  WEISS = 12,       // manual page, check mark off, highlights
  HELLGRAU = 13,    // dialog body, chrome, check mark locked
  GELB = 14,        // amber lamp lit, bells, lemons, gold
  CREME = 15,       // text fields and lists, white lamp lit, reel band
};

// Colour group 0, DAC values 0..63 (red, green, blue).
inline constexpr uint8_t kFarben[16][3] = {
    {0, 0, 0},     {0, 0, 34},    {12, 33, 12},  {34, 0, 0},
    {58, 2, 0},    {34, 6, 42},   {44, 28, 6},   {6, 8, 18},
    {29, 29, 29},  {24, 42, 63},  {20, 63, 20},  {55, 0, 0},
    {63, 63, 63},  {46, 46, 50},  {63, 56, 0},   {63, 63, 57},
};

// The colour table file holds 50 groups. Group 0 is the picture as drawn; group 1 is
// black (the game loop builds the picture in it before fading in); group 2 is the fade's
// working group (black until a fade overwrites it); groups 3..49 are ever darker versions
// of group 0 (group k at (50 - k) / 48 of its brightness) for darkening the picture.
inline constexpr int kFarbGruppen = 50;
constexpr uint8_t farbwert(int gruppe, int farbe, int anteil) {
  if (gruppe == 0) return kFarben[farbe][anteil];
  if (gruppe < 3) return 0;
  return uint8_t((kFarben[farbe][anteil] * (kFarbGruppen - gruppe) + 24) / 48);
}

// Text colour pairs the system uses (foreground on background), each of which must read
// well: the contrast ratio of the pair in colour group 0 is at least 4.5 : 1.
struct FarbPaar {
  uint8_t vg, hg;
  const char* wo;
};
inline constexpr FarbPaar kTextPaare[] = {
    {TINTE, HELLGRAU, "labels and message text on the dialog body"},
    {DUNKELROT, HELLGRAU, "hot-key letters on the dialog body and buttons"},
    {TINTE, HELLBLAU, "titles on the title bars"},
    {TINTE, CREME, "message lines on the text area; list lines"},
    {DUNKELROT, CREME, "edit field while editing"},
    {GRUEN, CREME, "text and number choices"},
    {GRUEN, WEISS, "selected list line; check mark on in its box"},
    {GRAU, WEISS, "manual text"},
    {ORANGEROT, WEISS, "manual headings"},
    {GRAU, SCHWARZ, "manual text, marked"},
    {ORANGEROT, SCHWARZ, "manual headings, marked"},
    {CREME, ROT, "error line"},
};

// The colours of the dialog pictures under the texts above.
inline constexpr uint8_t kDiaKoerper = HELLGRAU;   // body, labels, buttons
inline constexpr uint8_t kDiaTitel = HELLBLAU;     // title bar
inline constexpr uint8_t kDiaFeld = CREME;         // text area, fields, lists
inline constexpr uint8_t kDiaHaken = WEISS;        // check-mark boxes (off draws in it)
inline constexpr uint8_t kDiaSeite = WEISS;        // manual page

}  // namespace mirda

// ---------------------------------------------------------------------------------------
// The machine picture (640 x 480): image numbers and the values printed on the cabinet.
// Every image is drawn at the position in its own header (columns of 8 pixels, lines);
// the slots of the image list carry no offsets.
namespace mirda {

// Lamps are one-plane overlays (plane 3, slot mode 2) over their dark body in the base
// picture. Risk ladder 0 (left): step s has lamp 1 + s. Ladders 1 and 2 (right) share
// lamps 11-20: step 0 is lamp 11, step s > 0 lamp 21 - s, so that the payout ring's
// prizes 209-212 (lamps 17-20) are the steps 4..1 of the right ladder.
constexpr int lampe_links(int stufe) { return 1 + stufe; }
constexpr int lampe_rechts(int stufe) { return stufe == 0 ? 11 : 21 - stufe; }
inline constexpr int kLeiterStufen = 10;

enum Bild : int {
  L_SONDERSPIEL = 21,     // "Sonderspiele" lamp (special games running)
  L_GEWPLAN = 22,         // 22..27: the lamps of the win plan (lowest first)
  L_GELD_EINWERFEN = 28,  // "Bitte Geld einwerfen"
  L_AUTOSTART = 29,
  L_AUTORISIKO = 30,
  L_START = 31,           // lamp of the start plate (reel key group 0)
  L_STOP = 32,            // lamp of the stop plate (reel key group 1)
  L_SS_NORMAL = 33,       // kind of the special games: normal
  L_SS_MULTI = 34,        // kind of the special games: multiplied
  L_RISIKO = 35,          // lamp of the gamble plate
  L_TEILEN = 36,          // lamp of the split plate
  L_PREIS = 37,           // 37..39: the three prize lamps of the payout ring
  L_AUSZAHLEN = 40,       // lamp of the cash-out plate
  L_HOECHSTGRENZE = 41,   // credit limit reached
  L_MUENZANNAHME = 42,    // coins accepted
  L_SS_BLEIBT = 43,       // the last special game is kept
  B_VERLOREN_L = 47,      // lost gamble, left ladder
  B_VERLOREN_R = 48,      // lost gamble, right ladder
  L_KETTE = 50,           // 50..57: chase bulbs beside the title
  L_AUSSP = 60,           // 60..68: prize plates of the payout panel (lowest first)
  Z_SONDERSP = 70,        // 70..79: digits of the special-game counter
  Z_GELD = 80,            // 80..89: digits of the credit counter
  Z_GELD_ZEHNTEL = 90,    // 90..99: its last digit with the decimal comma and a 0
  W_SYMBOL0 = 101,        // reel 0: symbols 101..124, spinning 125..127
  W_SYMBOL1 = 128,        // reel 1: 128..151, spinning 152..154
  W_SYMBOL2 = 155,        // reel 2: 155..178, spinning 179..181
  B_OBEN = 189,           // base picture, upper half
  B_UNTEN = 190,          // base picture, lower half
  L_RING = 191,           // 191..212: the payout ring (some shared with other lamps)
  L_PFEIL_L = 222,        // 222..229: arrows beside the left ladder, steps 1..8
  L_PFEIL_R = 232,        // 232..239: arrows beside the right ladder, lamps 12..19
  L_GEWPLAN2 = 242,       // 242..247: the win-plan lamps again (files t22..t27)
  B_BANNER = 250,         // 250..259: banners over the reels (background restored)
  B_BLASE = 270,          // 271..277: the speech bubbles of modes 1..7
};

// Banners.
enum Banner : int {
  BN_GEWINN = 250,       // "Gewinn"
  BN_SONDERSPIELE = 251, // "100 Sonderspiele"
  BN_SCHADE = 252,       // no win
  BN_START1 = 253,       // start-up show, stages 1..4: 253..256
  BN_AUSZAHLUNG = 257,   // cash-out
  BN_PAUSE = 258,        // attract show: "Spiel mit!"
};

// Geometry of the picture (pixels).
inline constexpr int kLeiterY0 = 370;    // top line of step 0's row
inline constexpr int kLeiterDY = 28;     // rows of the ladders
inline constexpr int kLeiterLX = 24;     // left ladder: bulbs at x 24..55
inline constexpr int kLeiterRX = 584;    // right ladder: bulbs at x 584..615
inline constexpr int kWalzeX[3] = {168, 272, 376};
inline constexpr int kWalzeY = 100, kWalzeB = 96, kWalzeH = 120;
inline constexpr int kSymbolAbstand = 60;  // distance of two symbols on the reel band

// The event rectangles of the picture's plates and coins (pixels, inclusive).
struct Rechteck {
  int16_t x1, y1, x2, y2;
};
inline constexpr Rechteck kPlatteStart = {104, 424, 175, 459};
inline constexpr Rechteck kPlatteStop = {184, 424, 255, 459};
inline constexpr Rechteck kPlatteRisiko = {264, 424, 335, 459};
inline constexpr Rechteck kPlatteTeilen = {344, 424, 415, 459};
inline constexpr Rechteck kPlatteAuszahlen = {424, 424, 495, 459};
inline constexpr Rechteck kMuenze[4] = {  // 0,10 DM, 1 DM, 2 DM, 5 DM
    {516, 444, 539, 467}, {544, 444, 567, 467}, {572, 444, 595, 467}, {600, 444, 623, 467}};
inline constexpr Rechteck kSchildTitel = {152, 4, 487, 51};
inline constexpr Rechteck kFigur = {8, 400, 95, 477};
inline constexpr Rechteck kBlase = {144, 338, 487, 401};  // the speech bubbles' pictures

// Values of the steps of the ladders and of the prizes (money units of 0.10 DM and
// special games), shared by the tables of the project and the lettering of the cabinet.
struct Wert {
  int16_t geld, sond;
};
inline constexpr Wert kStufeLinks[kLeiterStufen] = {
    {0, 0}, {6, 0}, {12, 0}, {24, 0}, {48, 0}, {0, 3}, {0, 6}, {0, 12}, {0, 25}, {0, 50}};
inline constexpr Wert kStufeRechts[kLeiterStufen] = {
    {0, 0}, {3, 0}, {6, 0}, {12, 0}, {24, 0}, {0, 3}, {0, 6}, {0, 12}, {0, 25}, {0, 50}};
inline constexpr Wert kPanelPreis[9] = {{6, 0},   {10, 0},  {20, 0}, {30, 0},  {50, 0},
                                        {100, 0}, {0, 10},  {0, 25}, {0, 50}};
inline constexpr Wert kRingPreis[3] = {{100, 0}, {0, 100}, {200, 0}};  // lamps 37, 38, 39

// The win plan: one plate per lamp 22..27, lowest first; symbols by kind (below).
struct PlanZeile {
  int8_t symbol[3];  // kind per reel, -1 = any symbol
  Wert wert;         // what the plate promises without special games
  bool risiko;       // the win goes to the right ladder
};

// Symbol kinds of the reels; each has its identifier bit 31 - kind.
enum Symbol : int {
  S_SONNE = 0, S_SIEBEN = 1, S_KRONE = 2, S_BALKEN = 3, S_MELONE = 4, S_TRAUBE = 5,
  S_GLOCKE = 6, S_PFLAUME = 7, S_KIRSCHE = 8, SYMBOL_ARTEN = 9,
};

// The bands of the three reels: the symbol kind at each of the 24 positions (symbol
// image = first image of the reel + position; neighbours on the band are drawn above and
// below the symbol in the window).
inline constexpr int kBandLaenge = 24;
inline constexpr int8_t kBand[3][kBandLaenge] = {
    {S_KIRSCHE, S_GLOCKE, S_SONNE, S_PFLAUME, S_BALKEN, S_KIRSCHE, S_MELONE, S_TRAUBE,
     S_SIEBEN, S_GLOCKE, S_KIRSCHE, S_KRONE, S_PFLAUME, S_BALKEN, S_MELONE, S_KIRSCHE,
     S_TRAUBE, S_MELONE, S_GLOCKE, S_PFLAUME, S_KIRSCHE, S_SIEBEN, S_MELONE, S_BALKEN},
    {S_GLOCKE, S_KIRSCHE, S_PFLAUME, S_SONNE, S_TRAUBE, S_BALKEN, S_KIRSCHE, S_MELONE,
     S_GLOCKE, S_SIEBEN, S_PFLAUME, S_KRONE, S_TRAUBE, S_KIRSCHE, S_BALKEN, S_MELONE,
     S_KIRSCHE, S_GLOCKE, S_PFLAUME, S_KIRSCHE, S_TRAUBE, S_SIEBEN, S_MELONE, S_KRONE},
    {S_PFLAUME, S_MELONE, S_KIRSCHE, S_GLOCKE, S_SONNE, S_TRAUBE, S_BALKEN, S_PFLAUME,
     S_KRONE, S_MELONE, S_GLOCKE, S_SIEBEN, S_TRAUBE, S_KIRSCHE, S_PFLAUME, S_BALKEN,
     S_GLOCKE, S_MELONE, S_GLOCKE, S_TRAUBE, S_KRONE, S_SIEBEN, S_BALKEN, S_PFLAUME},
};

}  // namespace mirda
