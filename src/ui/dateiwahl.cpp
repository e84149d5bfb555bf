// SPDX-License-Identifier: GPL-3.0-or-later
// File selection dialog datlad_bearb.
#include "ui/dateiwahl.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/records.h"
#include "platform/pc.h"
#include "ui/dialog.h"
#include "base/fehler.h"

// Elements: sperr, art, x1, y1, x2, y2, c_code, s_code, obj_art, obj_verw.
T_EREIGDIA dn_ereig[9] = {
    {0, 0x00, 0, 0, 225, 166, {0, 0, 0}, 0, 0, 0},            // frame
    {0, 0x00, 5, 4, 219, 24, {0, 0, 0}, 0, 8, 0},             // title
    {1, 0x11, 132, 144, 198, 159, {13, 0, 0}, 0, 101, 0},     // Ok
    {1, 0x11, 25, 144, 91, 159, {'a', 'A', 0}, 0, 100, 0},    // cancel
    {0, 0x00, 11, 32, 196, 109, {0, 0, 0}, 0, 6, 0},          // list of files
    {1, 0x21, 203, 30, 215, 42, {0, 0, 0}, 0x48, 30, 4},      // previous line
    {1, 0x21, 203, 100, 215, 111, {0, 0, 0}, 0x50, 31, 4},    // next line
    {1, 0x01, 11, 32, 196, 109, {0, 0, 0}, 0, 32, 4},         // clicked line
    {1, 0x11, 133, 118, 197, 133, {' ', 0, 0}, 0, 5, 1},      // name field
};

// The list: 24-byte lines, at most 100, five shown; a selection goes into element 8.
DIA_MZANF dn_df0 = {24, 100, 5, 24, 0, 0, 0, 0, -1, 1, 8, nullptr};
// The name field: 8 file-name characters.
DIA_EDITF dn_df1 = {8, 1, ""};

namespace {

constexpr int DN_BILD = 17;
constexpr int DN_NAME_MAX = 8;

// Base name of a directory entry: up to the first point, at most 8 characters.
void basisname(const char* name, char* aus) {
  int n = 0;
  while (n < DN_NAME_MAX && name[n] != 0 && name[n] != '.') {
    aus[n] = name[n];
    ++n;
  }
  aus[n] = 0;
}

// A list line: base name padded to 9 characters, then dd.mm.yy hh:mm.
void zeile_bauen(const PC_FFBLK& ff, char* zeile, int len) {
  char basis[DN_NAME_MAX + 1];
  basisname(ff.name, basis);
  const int tag = ff.fdate & 0x1F, monat = (ff.fdate >> 5) & 0x0F;
  const int jahr = ((ff.fdate >> 9) + 80) % 100;
  const int stunde = (ff.ftime >> 11) & 0x1F, minute = (ff.ftime >> 5) & 0x3F;
  std::snprintf(zeile, size_t(len), "%-9s%02d.%02d.%02d %02d:%02d", basis, tag, monat, jahr,
                stunde, minute);
}

// Copies at most max characters of quelle and terminates the copy.
void text_kopie(char* ziel, const char* quelle, size_t max) {
  const size_t n = strnlen(quelle, max);
  std::memcpy(ziel, quelle, n);
  ziel[n] = 0;
}

int speicher_fehlt() {
  s_fehl(0, "%s",
         "!|2|Nicht genug Arbeitsspeicher um|die Dateinamen im Dialog anzeigen zu können !|1|Abbruch"_cp437.c_str());
  return 1;
}

}  // namespace

int datlad_bearb(int autnum, const char* ueb, const char* pfad, char* dnam, const char* ext) {
  DIA_MZANF& l = dn_df0;

  // 1. Count the matching files.
  char muster[PFAD_LEN];
  // Directory and extension are fields of records read from files: taken within their
  // widths.
  std::snprintf(muster, sizeof muster, "%.*s*%.*s", int(strnlen(pfad, VERZ_LEN - 1)), pfad,
                int(strnlen(ext, EXT_LEN - 1)), ext);
  PC_FFBLK ff;
  int anz = 0;
  for (int r = pc_findfirst(muster, &ff, 0); r == 0; r = pc_findnext(&ff)) ++anz;

  // 2. The name field starts with the default name.
  text_kopie(dn_df1.str, dnam, DN_NAME_MAX);

  l.akt_str_len = l.max_str_len;
  l.akt_zeil_sel = -1;
  if (anz == 0) {
    // 3. An empty list; a block of one line all the same.
    l.akt_str_anz = 0;
    l.akt_zeil_angez = 0;
    l.akt_zeil_anf = l.akt_zeil_end = 0;
    l.str_dat = static_cast<char*>(pc_farcalloc(1, uint32_t(l.max_str_len)));
    if (l.str_dat == nullptr) return speicher_fehlt();
  } else {
    // 4. Files found: at most max_str_anz lines, in directory order.
    if (anz > l.max_str_anz) {
      s_fehl(0,
             "!|2|Zu viele Dateinamen(%d) um alle|im Dateiauswahlfeld darstellen zu können !|1|Ok"_cp437,
             anz);
      anz = l.max_str_anz;
    }
    l.akt_str_anz = int16_t(anz);
    l.akt_zeil_angez = l.max_zeil_angez;
    l.str_dat = static_cast<char*>(pc_farcalloc(uint32_t(anz), uint32_t(l.akt_str_len)));
    if (l.str_dat == nullptr) return speicher_fehlt();
    int i = 0;
    for (int r = pc_findfirst(muster, &ff, 0); r == 0 && i < anz; r = pc_findnext(&ff), ++i) {
      zeile_bauen(ff, l.str_dat + i * l.akt_str_len, l.akt_str_len);
      char basis[DN_NAME_MAX + 1];
      basisname(ff.name, basis);
      if (std::strncmp(basis, dnam, DN_NAME_MAX + 1) == 0) {
        l.akt_zeil_sel = int16_t(i);
        std::strcpy(dn_df1.str, basis);
      }
    }
    // Files that went away between the two searches leave no empty lines behind.
    l.akt_str_anz = int16_t(i);

    // 5. The visible window.
    if (l.akt_str_anz > l.akt_zeil_angez && l.akt_zeil_sel >= 0) {
      l.akt_zeil_anf = l.akt_zeil_sel;
      l.akt_zeil_end = int16_t(l.akt_zeil_anf + l.akt_zeil_angez - 1);
      if (l.akt_zeil_end > l.akt_str_anz - 1) {
        l.akt_zeil_end = int16_t(l.akt_str_anz - 1);
        l.akt_zeil_anf = int16_t(l.akt_zeil_end - l.akt_zeil_angez + 1);
      }
    } else {
      l.akt_zeil_anf = 0;
      if (l.akt_str_anz <= l.akt_zeil_angez) {
        l.akt_zeil_end = int16_t(l.akt_str_anz - 1);
        l.akt_zeil_angez = l.akt_str_anz;
      } else {
        l.akt_zeil_end = int16_t(l.akt_zeil_angez - 1);
      }
    }
  }

  // 6. Run the dialog until it ends with a name in the field. An empty list's free space
  // says what to do (three static texts behind the dialog's own elements).
  static char hinweis[3][24] = {"Noch keine Datei da:", "Namen tippen, Enter", "ist Ok, Esc Abbruch."};
  T_EREIGDIA tab[12];
  std::memcpy(tab, dn_ereig, sizeof dn_ereig);
  for (int i = 0; i < 3; ++i)
    tab[9 + i] = T_EREIGDIA{0, 0x00, int16_t(dn_ereig[4].x1 + 4), int16_t(dn_ereig[4].y1 + 8 + 20 * i), 0, 0,
                            {0, 0, 0}, 0, DIA_TEXT, int16_t(2 + i)};
  const int tab_anz = l.akt_str_anz == 0 ? 12 : 9;
  int16_t werte[5] = {0, 1, 0, 0, 0};
  void* austr[5] = {&dn_df0, &dn_df1, hinweis[0], hinweis[1], hinweis[2]};
  int erg;
  for (;;) {
    erg = dail_bearb(autnum, DN_BILD, tab_anz, tab, austr, werte, ueb);
    if (erg == -1) break;
    if (dn_df1.str[0] != 0) break;
    s_fehl(0, "%s",
           "!|2|Der Dateiname ist ungültig !|Bitte geben Sie einen gültigen Dateinamen ein !|1|Ok"_cp437.c_str());
  }

  // 7. Release the lines; Ok hands the name back. A second click on the selected line
  // (a double click) confirms it as Ok does: the name field holds that line's name.
  pc_farfree(l.str_dat);
  l.str_dat = nullptr;
  if (erg == 101 || erg == 32) {
    text_kopie(dnam, dn_df1.str, DN_NAME_MAX);
    return 0;
  }
  return 1;
}
