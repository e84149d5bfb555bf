// SPDX-License-Identifier: GPL-3.0-or-later
// The machine files: program configuration, colour tables, projects and dynamic data.
//
// Every routine returns 0 on success and 1 after it has reported the failure itself.
// Record files are replaced as a whole: a new file is written beside the old one and put
// in its place only when every byte of it is on disk.
#pragma once

#include <cstdint>

// Program configuration prgc_dat <-> prg_conf. The load prints its messages as text
// lines and waits for a key (the screen is still in text mode); on failure the built-in
// values stay.
int s_pconf_lad();
int s_pconf_speich();

// Colour table of machine autnum (0 or 1) from / to the project's farb_pfadnam: a count
// of groups and 48 bytes per group. The load switches group 0 on.
int s_farb_lad(int autnum);
int s_farb_speich(int autnum);

// Project file autp_pfad[autnum] (with checksum). Machine 0's messages are text lines.
int s_autoprj_lad(int autnum);
int s_autoprj_speich(int autnum);

// Dynamic data file (the project's sdat_pfadnam). The load locks the images of the
// burnt-out lamps again.
int s_autodyn_lad(int autnum);
int s_autodyn_speich(int autnum);

// Checksum of project and game files: the sum of the first n bytes, each taken as a
// signed byte, in 32-bit arithmetic.
uint32_t s_pruefsum(const void* data, uint32_t n);
