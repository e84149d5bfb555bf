// SPDX-License-Identifier: GPL-3.0-or-later
// Palette editor for the colour groups of the machine on display: pick a colour with the
// mouse, change its red, green and blue values with keys, page through the groups, copy
// a palette between groups, blank a group. The groups stay in memory.
#pragma once

#include "data/records.h"

// Runs the editor until the right mouse button ends it.
void farb_aend();

// Lists colour group `gruppe`: its number and the 16 DAC registers now set.
void farb_aus(int gruppe);

// Prints one DAC register (number Nr) on line Farbe of the list, in colour 15 - Farbe on
// background Farbe.
void PrintDac(DACREG DReg, unsigned char Nr, unsigned char Farbe);

// Adds Inkr (modulo 256) to component Komp (0 red, 1 green, 2 blue) of *DRegP; a value
// above 63 becomes 0. Writes the register to DAC register Nr and prints it.
void ChangeDacReg(DACREG* DRegP, unsigned char Nr, int Komp, unsigned char Inkr);
