// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the system: settings, output settings, program information and the
// online manual, each a table for the dialog engine.
#include "ui/dialoge.h"

#include "base/cp437.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/basaus.h"
#include "graphics/mouse.h"
#include "ui/dialog.h"
#include "ui/strutil.h"

// Element records: sperr, art, x1, y1, x2, y2, c_code, s_code, obj_art, obj_verw.
// Elements with keys or a scan code also answer to a left click.
#define D_RAHMEN(w, h) {0, 0x00, 0, 0, (w), (h), {0, 0, 0}, 0, 0, 0}
#define D_ANZ(art, k, x1, y1, x2, y2) {0, 0x00, x1, y1, x2, y2, {0, 0, 0}, 0, art, k}
#define D_TASTE(art, k, x1, y1, x2, y2, c0, c1) \
  {1, 0x11, x1, y1, x2, y2, {char(c0), char(c1), 0}, 0, art, k}
#define D_SCAN(art, k, x1, y1, x2, y2, sc) {1, 0x21, x1, y1, x2, y2, {0, 0, 0}, sc, art, k}
#define D_MAUS(art, k, x1, y1, x2, y2, bits) {1, bits, x1, y1, x2, y2, {0, 0, 0}, 0, art, k}

// ---------------------------------------------------------------------------------------
// Value lists: entries one after the other, closed by an empty entry.
char ed_df0[] = "\x1f\0\x1f\0";
char ed_df1[] = " 3\0 6\0" "12\0" "25\0" "50\0";
char ed_df2[] = " 2\0 4\0" "10\0" "20\0" "40\0";
char ed_df3[] = "113\0" "200\0" "300\0" "400\0" "500\0" "600\0" "700\0" "800\0" "900\0" "990\0";
char ed_df4[] = "110\0" "200\0" "300\0" "400\0" "500\0" "600\0" "700\0" "800\0" "900\0" "990\0";
char ed_df5[] =
    "     aus    \0"
    "jedes Spiel \0"
    "nach 1 Min. \0"
    "nach 2 Min. \0"
    "nach 5 Min. \0"
    "nach 10 Min.\0"
    "nach 20 Min.\0"
    "nach 60 Min.\0";
char ausg_df0[] = "Datei ...      \0Drucker an LPT1\0Drucker an LPT2\0";
char ausg_df1[] = "\x1f\0\x1f\0";
char ausg_df2[] = " 0\0 1\0 2\0 3\0 4\0 5\0 6\0 7\0 8\0 9\0" "10\0" "11\0" "12\0" "13\0" "14\0";
char ausg_df3[] = "10\0" "20\0" "30\0" "40\0" "50\0" "52\0" "54\0" "56\0" "58\0" "60\0" "61\0"
                  "62\0" "63\0" "64\0" "65\0" "66\0" "67\0" "68\0" "69\0" "70\0" "71\0" "72\0"
                  "73\0" "74\0" "75\0";
char hl_df0[] =
    "markierten Bereich...              \0"
    "gesamte Online-Anleitung...        \0"
    "Inhaltsverzeichnis...              \0"
    "Tastenbelegung...                  \0"
    "gesamte Spielstatistik...          \0";

// ---------------------------------------------------------------------------------------
// Settings of the user (image 15, 344 x 211; the labels are part of the picture).
T_EREIGDIA ed_ereig[30] = {
    D_RAHMEN(343, 210),
    D_ANZ(3, 0, 155, 34, 165, 45),                 // 1 automatic gamble
    D_TASTE(10, 1, 154, 34, 165, 45, 'u', 'U'),
    D_ANZ(3, 1, 322, 34, 332, 45),                 // 3 gamble in special games
    D_TASTE(10, 3, 321, 34, 332, 45, 'o', 'O'),
    D_ANZ(2, 2, 125, 54, 148, 69),                 // 5 left ladder threshold
    D_TASTE(10, 5, 153, 54, 165, 60, 'l', 0),
    D_TASTE(11, 5, 153, 63, 165, 69, 'L', 0),
    D_ANZ(2, 3, 292, 54, 315, 69),                 // 8 right ladder threshold
    D_TASTE(10, 8, 320, 54, 332, 60, 'r', 0),
    D_TASTE(11, 8, 320, 63, 332, 69, 'R', 0),
    D_ANZ(3, 4, 155, 88, 165, 99),                 // 11 automatic start
    D_TASTE(10, 11, 154, 88, 165, 99, 'k', 'K'),
    D_ANZ(3, 5, 322, 88, 332, 99),                 // 13 automatic coins
    D_TASTE(10, 13, 321, 88, 332, 99, 'g', 'G'),
    D_ANZ(2, 6, 125, 108, 156, 123),               // 15 special games up to
    D_TASTE(10, 15, 161, 108, 173, 114, 's', 0),
    D_TASTE(11, 15, 161, 117, 173, 123, 'S', 0),
    D_ANZ(2, 7, 284, 108, 315, 123),               // 18 credit up to (/ 10)
    D_TASTE(10, 18, 320, 108, 332, 114, 'm', 0),
    D_TASTE(11, 18, 320, 117, 332, 123, 'M', 0),
    D_ANZ(1, 8, 216, 140, 315, 155),               // 21 automatic save
    D_TASTE(10, 21, 320, 140, 332, 146, 'd', 0),
    D_TASTE(11, 21, 320, 149, 332, 155, 'D', 0),
    D_ANZ(3, 9, 120, 164, 130, 175),               // 24 speech bubbles
    D_TASTE(10, 24, 119, 164, 130, 175, 'p', 'P'),
    D_ANZ(3, 10, 322, 164, 332, 175),              // 26 key help
    D_TASTE(10, 26, 321, 164, 332, 175, 'i', 'I'),
    D_TASTE(100, 0, 66, 189, 135, 204, 'a', 'A'),  // 28 cancel
    D_TASTE(101, 0, 214, 189, 283, 204, 13, 0),    // 29 Ok
};

// Output settings of manual printing (image 19, 288 x 126).
T_EREIGDIA ausg_ereig[15] = {
    D_RAHMEN(287, 125),
    D_ANZ(8, 0, 5, 4, 283, 24),
    D_TASTE(101, 0, 172, 104, 241, 119, 13, 0),
    D_TASTE(100, 0, 46, 104, 115, 119, 'a', 'A'),
    D_ANZ(1, 0, 120, 31, 260, 46),                 // 4 output target
    D_TASTE(10, 4, 265, 31, 277, 37, 'd', 0),
    D_TASTE(11, 4, 265, 40, 277, 46, 'D', 0),
    D_ANZ(3, 1, 112, 56, 122, 67),                 // 7 page header
    D_TASTE(10, 7, 111, 56, 122, 67, 0x81, 0x9A),  // ü, Ü
    D_ANZ(2, 2, 237, 54, 260, 69),                 // 9 left margin
    D_TASTE(10, 9, 265, 54, 277, 60, 'r', 0),
    D_TASTE(11, 9, 265, 63, 277, 69, 'R', 0),
    D_ANZ(2, 3, 237, 77, 260, 92),                 // 12 lines per page
    D_TASTE(10, 12, 265, 77, 277, 83, 'z', 0),
    D_TASTE(11, 12, 265, 86, 277, 92, 'Z', 0),
};

// Program information (image 18, 272 x 196).
T_EREIGDIA pi_ereig[4] = {
    D_RAHMEN(271, 195),
    D_ANZ(9, 0, 7, 87, 260, 104),
    D_ANZ(9, 1, 152, 129, 0, 0),                   // drawn from its top-left corner
    D_TASTE(101, 0, 106, 175, 175, 195, 13, 0),
};

// Online manual (image 16, 561 x 333).
T_EREIGDIA hl_ereig[HL_EREIG_ANZ] = {
    D_RAHMEN(560, 332),
    D_ANZ(7, 0, 4, 26, 531, 304),                  // 1 text area
    D_TASTE(101, 0, 446, 311, 530, 326, 13, 0),
    D_SCAN(20, 1, 539, 26, 551, 38, 0x48),         // line up
    D_SCAN(21, 1, 539, 292, 551, 303, 0x50),       // line down
    D_SCAN(22, 1, 539, 42, 551, 169, 0x49),        // page up
    D_SCAN(23, 1, 539, 171, 551, 288, 0x51),       // page down
    D_MAUS(24, 1, 4, 26, 531, 304, 0x01),          // follow a reference
    D_MAUS(25, 1, 4, 26, 531, 304, 0x02),          // mark a print range
    D_TASTE(26, 1, 342, 311, 426, 326, 'd', 'D'),  // print
    D_ANZ(1, 0, 17, 311, 314, 326),                // 10 print selection
    D_TASTE(10, 10, 320, 311, 332, 317, 'b', 0),
    D_TASTE(11, 10, 320, 320, 332, 326, 'B', 0),
    D_ANZ(8, 0, 5, 4, 554, 24),
    // Keys only: Home and End go to the first and the last page.
    {1, 0x20, 0, 0, 0, 0, {0, 0, 0}, 0x47, 27, 1},
    {1, 0x20, 0, 0, 0, 0, {0, 0, 0}, 0x4F, 28, 1},
};

#undef D_RAHMEN
#undef D_ANZ
#undef D_TASTE
#undef D_SCAN
#undef D_MAUS

namespace {

constexpr int ED_BILD = 15, HL_BILD = 16, PI_BILD = 18, AUSG_BILD = 19;
constexpr int ED_SPRECHBL_TASTE = 25;

}  // namespace

int dia_ein(int autnum) {
  T_DYNUSER* u = autsa.autouser[autnum];
  int16_t werte[11];
  void* austr[11];
  // 1.-3. Values from the user data; the speech bubbles stay on and locked.
  werte[0] = int16_t(u->risiko_auto);
  werte[1] = int16_t(u->risiko_sondersp);
  werte[2] = int16_t(u->risiko_links);
  werte[3] = int16_t(u->risiko_rechts);
  werte[4] = int16_t(u->start_auto);
  werte[5] = int16_t(u->auto_geldeinw);
  werte[6] = int16_t(u->sondersp_bis);
  werte[7] = int16_t(uint16_t(u->muenzsp_bis / 10));
  werte[8] = int16_t(u->datei_speich);
  u->sprechblasen = 1;
  ed_ereig[ED_SPRECHBL_TASTE].sperr = 0;
  werte[9] = int16_t(u->sprechblasen);
  werte[10] = int16_t(u->tast_belegung);
  austr[0] = austr[1] = austr[4] = austr[5] = austr[9] = austr[10] = ed_df0;
  austr[2] = ed_df1;
  austr[3] = ed_df2;
  austr[6] = ed_df3;
  austr[7] = ed_df4;
  austr[8] = ed_df5;

  // 4. Run the dialog.
  const int erg = dail_bearb(autnum, ED_BILD, 30, ed_ereig, austr, werte, "");

  // 5. Ok: the values become the settings.
  if (erg == 101) {
    u = autsa.autouser[autnum];
    u->risiko_auto = uint16_t(werte[0]);
    u->risiko_sondersp = uint16_t(werte[1]);
    u->risiko_links = uint16_t(werte[2]);
    u->risiko_rechts = uint16_t(werte[3]);
    u->start_auto = uint16_t(werte[4]);
    u->auto_geldeinw = uint16_t(werte[5]);
    u->sondersp_bis = uint16_t(werte[6]);
    u->muenzsp_bis = uint16_t(uint16_t(werte[7]) * 10);
    u->datei_speich = uint16_t(werte[8]);
    u->sprechblasen = uint16_t(werte[9]);
    u->tast_belegung = uint16_t(werte[10]);
    bas_aus(autnum, 3, u->risiko_auto == 1 ? 1 : 0);
    bas_aus(autnum, 2, u->start_auto == 1 ? 1 : 0);
  }
  // 6.
  if (erg == -1) return 1;
  s_m_stop();
  return 0;
}

int dia_ausg(int autnum) {
  int16_t werte[4];
  void* austr[4] = {ausg_df0, ausg_df1, ausg_df2, ausg_df3};
  werte[0] = prg_conf.dru_ausgabe == 2 ? int16_t(0) : int16_t(prg_conf.dru_port + 1);
  werte[1] = int16_t(prg_conf.dru_ueb);
  werte[2] = int16_t(prg_conf.dru_rand);
  werte[3] = int16_t(prg_conf.dru_seit);

  const int erg =
      dail_bearb(autnum, AUSG_BILD, 15, ausg_ereig, austr, werte, "Ausgabeeinstellungen");
  s_m_stop();
  if (erg != 101) return 0;

  if (werte[0] == 0) {
    prg_conf.dru_ausgabe = 2;
  } else {
    prg_conf.dru_ausgabe = 1;
    prg_conf.dru_port = uint16_t(werte[0] - 1);
  }
  prg_conf.dru_ueb = uint16_t(werte[1]);
  prg_conf.dru_rand = uint16_t(werte[2]);
  prg_conf.dru_seit = uint16_t(werte[3]);
  return 1;
}

int pi_ein(int autnum) {
  static char text0[] = "eine Spielautomatensimulation";
  static char vers[7];
  // " 1.00": the major version with its leading zero blanked, the minor one with zeros.
  str_schl(2, 1, 1, vers);
  vers[2] = '.';
  str_schl(2, 2, 0, vers + 3);
  int16_t werte[2] = {0, 1};
  void* austr[2] = {text0, vers};
  const int erg = dail_bearb(autnum, PI_BILD, 4, pi_ereig, austr, werte, "");
  if (erg == -1) return 1;
  s_m_stop();
  return 0;
}

int dia_hlp(int autnum) {
  int16_t werte[1];
  void* austr[1] = {hl_df0};
  werte[0] = int16_t(autsa.autodyn[autnum]->anleit_dru_def);
  const int erg =
      dail_bearb(autnum, HL_BILD, HL_EREIG_ANZ, hl_ereig, austr, werte, "Online-Anleitung");
  if (erg == -1) return 1;
  autsa.autodyn[autnum]->anleit_dru_def = uint16_t(werte[0]);
  s_m_stop();
  return 0;
}
