// SPDX-License-Identifier: GPL-3.0-or-later
// The cycle copy list: the queue through which the mechanics change the machine picture.
//
// One-shot entries are carried out at the next pass of the game loop and dropped; blink
// entries stay and switch their image on and off every zyk_blk + 1 passes until stopped.
// The list itself (zykopl) and the random choices (bzu_anz) are global data of the model.
#pragma once

// Enters an image change. mode 2: blink entry (zyk_blk > 0 starts, zyk_blk <= 0 stops
// every blink entry of bildnum and takes its image off). Other modes: a one-shot entry
// with display kind `mode`; with mode 0 or 1 and zyk_blk > bildnum, bildnum..zyk_blk is a
// range for a random choice. 0 = done or nothing to do, 1 = refused after a report.
int zykl_eintr(int autnum, int bildnum, int x_off, int y_off, int mode, int zyk_blk);

// Plays the list out for machine autnum (blink switches, then the one-shot entries in
// the order entered) and empties the one-shot part. Always 0.
int zykl_bearb(int autnum);
