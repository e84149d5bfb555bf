// SPDX-License-Identifier: GPL-3.0-or-later
// The player's game files: one T_DYNUSER record with checksum.
#pragma once

#include <cstdint>

// Lets the user choose a game file and loads it: 0 = loaded, autsa.autouser[autnum]
// points at the new record; 1 = cancelled, missing, unusable or no memory.
int s_userdat_lad(int autnum);
// Saves autsa.autouser[autnum]; daus 1 = choose the name in the file dialog first (asks
// before overwriting another existing file), otherwise the current name. 0 = saved.
int s_userdat_speich(int autnum, int daus);

// 32-bit sum of the first n bytes, each taken as a signed 8-bit value.
uint32_t s_userdat_summe(const void* daten, uint32_t n);

// The state of this unit as at program start (for a process that runs the program again).
// The game-file records it loaded are released.
void s_userdat_anfang();
