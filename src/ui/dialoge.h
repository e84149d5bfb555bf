// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the system: settings, output settings, program information, manual.
#pragma once

#include <cstdint>

struct T_EREIGDIA;

// Element tables and value lists (initialised data).
extern T_EREIGDIA ed_ereig[30];
extern T_EREIGDIA ausg_ereig[15];
extern T_EREIGDIA pi_ereig[4];
// The manual dialog: its 14 elements, then Home and End (first and last page).
inline constexpr int HL_EREIG_ANZ = 16;
extern T_EREIGDIA hl_ereig[HL_EREIG_ANZ];
extern char ed_df0[], ed_df1[], ed_df2[], ed_df3[], ed_df4[], ed_df5[];
extern char ausg_df0[], ausg_df1[], ausg_df2[], ausg_df3[];
extern char hl_df0[];

// Settings of the user: 1 when the dialog could not be shown, otherwise 0.
int dia_ein(int autnum);
// Output settings of manual printing: 1 when confirmed with Ok and taken over, else 0.
int dia_ausg(int autnum);
// Program information: 1 when the dialog could not be shown, otherwise 0.
int pi_ein(int autnum);
// Online manual with its print menu: 1 when the dialog could not be shown, otherwise 0.
int dia_hlp(int autnum);
