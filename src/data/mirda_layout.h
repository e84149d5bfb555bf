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
//   12, 2, 13 on the check-mark boxes (off, on, locked)        -> boxes black (0)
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
    {58, 2, 0},    {34, 6, 42},   {40, 22, 4},   {6, 8, 18},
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
    {WEISS, SCHWARZ, "check mark off in its box"},
    {GRUEN, SCHWARZ, "check mark on in its box"},
    {HELLGRAU, SCHWARZ, "check mark locked in its box"},
    {GRUEN, WEISS, "selected list line"},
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
inline constexpr uint8_t kDiaHaken = SCHWARZ;      // check-mark boxes
inline constexpr uint8_t kDiaSeite = WEISS;        // manual page

}  // namespace mirda
