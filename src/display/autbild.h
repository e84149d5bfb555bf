// SPDX-License-Identifier: GPL-3.0-or-later
// Showing, removing, loading, releasing and locking the images of a machine.
//
// Every picture of a machine goes through aut_bild_anz: the slot's storage mode (bsp)
// decides how the image is fetched, whether the background under it is saved and whether
// it is released again after drawing; the slot's raster mode is added to the display kind.
#pragma once

// Display kinds of aut_bild_anz.
inline constexpr int ABA_EIN = 0;     // show: fetch, save background, draw, release
inline constexpr int ABA_AUS = 1;     // remove: restore background, or clear / AND-NOT
inline constexpr int ABA_ZEICH = 2;   // draw (OR with an overlay slot), no fetch, no background
inline constexpr int ABA_LADEN = 3;   // preload the image, draw nothing
inline constexpr int ABA_FREI = 4;    // release the image of a slot released after drawing
inline constexpr int ABA_SPERR = 5;   // lock the slot
inline constexpr int ABA_ENTSP = 6;   // unlock the slot

// Shows image slot `bildnum` of machine `autnum` with display kind `mode` at the extra
// offset x_off (columns), y_off (lines). 0 = done, 1 = stopped after a report.
int aut_bild_anz(int autnum, int bildnum, int x_off, int y_off, int mode);

// Whether a slot of storage mode `bsp` holds its image only while it is drawn (the
// display releases it afterwards): such a slot must be the only holder of its picture.
bool aut_bild_freigabe(int bsp);
