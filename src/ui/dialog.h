// SPDX-License-Identifier: GPL-3.0-or-later
// The table-driven dialog engine that runs every dialog of the system.
#pragma once

#include <cstdint>

struct T_EREIGDIA;

#pragma pack(push, 1)
// An edit field (element kind 5).
struct DIA_EDITF {
  int16_t max_str_len;  // most characters, and the width of the field
  int16_t zul_zeich;    // accepted characters: the text input's mode
  char str[81];         // the text
};
// A scrolling list of fixed-length lines (element kind 6).
struct DIA_MZANF {
  int16_t max_str_len;     // length of one line slot, NUL included
  int16_t max_str_anz;     // most lines the list may hold
  int16_t max_zeil_angez;  // most lines shown at once
  int16_t akt_str_len;     // distance in bytes between two lines in str_dat
  int16_t akt_str_anz;     // lines in the list
  int16_t akt_zeil_angez;  // lines shown; 0 shows nothing
  int16_t akt_zeil_anf;    // first line shown
  int16_t akt_zeil_end;    // last line shown (inclusive)
  int16_t akt_zeil_sel;    // selected line, -1 none
  int16_t sond_bearb;      // 1 = copy the selection into the edit field sond_para
  int16_t sond_para;       // index of a kind-5 element in the same table
  char* str_dat;           // the line texts, line i at str_dat + i * akt_str_len
};
#pragma pack(pop)

// Element kinds (obj_art).
inline constexpr int16_t DIA_RAHMEN = 0;     // frame: x2, y2 = size - 1
inline constexpr int16_t DIA_TEXTWAHL = 1;   // text choice
inline constexpr int16_t DIA_ZAHLWAHL = 2;   // number choice
inline constexpr int16_t DIA_HAKEN = 3;      // check mark
inline constexpr int16_t DIA_EDIT = 5;       // edit field
inline constexpr int16_t DIA_LISTE = 6;      // scrolling list
inline constexpr int16_t DIA_ANLEIT = 7;     // manual text area
inline constexpr int16_t DIA_TITEL = 8;      // title
inline constexpr int16_t DIA_TEXT = 9;       // static text
inline constexpr int16_t DIA_NAECHST = 10;   // next value of a display element
inline constexpr int16_t DIA_VORHER = 11;    // previous value
inline constexpr int16_t DIA_ANL_HOCH = 20;  // manual: line up
inline constexpr int16_t DIA_ANL_RUNTER = 21;
inline constexpr int16_t DIA_ANL_SEIT_HOCH = 22;
inline constexpr int16_t DIA_ANL_SEIT_RUNTER = 23;
inline constexpr int16_t DIA_ANL_VERWEIS = 24;
inline constexpr int16_t DIA_ANL_MARK = 25;
inline constexpr int16_t DIA_ANL_DRUCK = 26;
inline constexpr int16_t DIA_ANL_ANFANG = 27;  // manual: the first page
inline constexpr int16_t DIA_ANL_ENDE = 28;    // manual: the last page
inline constexpr int16_t DIA_LIST_HOCH = 30;   // list: previous line
inline constexpr int16_t DIA_LIST_RUNTER = 31; // list: next line
inline constexpr int16_t DIA_LIST_KLICK = 32;  // list: clicked line (again: ends the dialog)
inline constexpr int16_t DIA_ABBRUCH = 100;    // ending kinds are 100 and above
inline constexpr int16_t DIA_OK = 101;

// Runs one modal dialog: background image bildnum of machine 0, obj_anz elements in ereig
// (element 0 the frame), values werte[k] and far pointers austr[k] (value lists, DIA_EDITF,
// DIA_MZANF or texts), title ueb for kind 8. Returns the obj_art of the element that ended
// the dialog (100, 101, ... or 32), or -1 when the dialog could not be shown.
int dail_bearb(int autnum, int bildnum, int obj_anz, T_EREIGDIA* ereig, void** austr,
               int16_t* werte, const char* ueb);

// Value-list helpers of the engine: number of entries of a list (closed by an empty
// entry), and entry i (a walk past the end gives the closing empty entry).
int dia_list_anz(const char* liste);
const char* dia_list_eintr(const char* liste, int i);
