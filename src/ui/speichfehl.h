// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the player would lose: the game file, the machine's dynamic data, the program
// configuration (and the other records the file layer writes). Each failed save, after
// its routine's own report, is shown at once: a message box while the game is on the
// screen, and the platform's notice (the window's title, standard error in a headless
// run). The box needs no disk: its background stays in memory. Which files' last save
// failed is kept, so that the program's end can say so with its exit status.
#pragma once

// The save of DOS path `pfad` failed (its routine has logged why).
void s_speich_fehl(const char* pfad);
// The save of `pfad` succeeded: an earlier failure of that file is made good.
void s_speich_gut(const char* pfad);
// How many files' last save failed.
int s_speich_offen();
// The exit status of a program whose saves failed.
inline constexpr int SPEICH_FEHL_STATUS = 3;
// Texts of the reports of a failed save (one of them is in every such log line): a start
// keeps a log that holds one (as FEHLER.ALT beside it) instead of deleting it.
extern const char* const SPEICH_FEHL_LOG[2];

// The state of this unit as at program start (for a process that runs the program again).
void s_speich_anfang();
