// SPDX-License-Identifier: GPL-3.0-or-later
// Memory preparation at start, release at the end, and the memory dump.
#pragma once

// Clears the machine set's record pointers, the background-save and random-image tables,
// and reserves EMS pages when the configuration asks for it (text messages).
void speich_vorb();
// Releases the EMS pages reserved by speich_vorb. Returns 0 (the program's exit status).
int speich_freig();
// Writes the image lists (speich 0) or the background-save table (speich 1) of machine
// autnum to the protocol stream prot_fp; kenn 1 writes nothing. Always 0.
int speich_ausgabe(int autnum, int kenn, int speich, const char* str);
