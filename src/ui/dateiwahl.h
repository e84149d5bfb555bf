// SPDX-License-Identifier: GPL-3.0-or-later
// File selection dialog: picks or types the base name of a file in a fixed directory
// with a fixed extension.
#pragma once

#include <cstdint>

struct T_EREIGDIA;
struct DIA_MZANF;
struct DIA_EDITF;

extern T_EREIGDIA dn_ereig[9];
extern DIA_MZANF dn_df0;  // the list of files
extern DIA_EDITF dn_df1;  // the name field

// ueb: title; pfad: directory ending with a backslash; ext: extension with its point;
// dnam: in the default base name, out the chosen one (at most 8 characters, 9 bytes).
// 0 = a name was chosen with Ok and stored in dnam; 1 = cancelled or not shown.
int datlad_bearb(int autnum, const char* ueb, const char* pfad, char* dnam, const char* ext);
