// SPDX-License-Identifier: GPL-3.0-or-later
// Game mechanics: payout selection, reel run, win evaluation, counters, risk ladder and
// the pause play sequencer.
//
// Every routine works on one machine, reached through autsa and `autnum`; none of them
// draws: image changes go into the cycle copy list (zykl_eintr) or are started as display
// sequences of the project (bas_aus) and appear when the game loop plays the list out at
// the end of the pass. Each routine does one cycle's work per call and reads the event of
// the pass from the dynamic data's `ereig` (-1 timer cycle).
//
// Sequencer position: ps_blz_rt[autnum] (data/globals.h) stands for the dynamic data's
// `ps_blz` slot: the index into the project's `ps_daten` of the first word after the
// running block's header; `ps_akt_zeig` and the `merk_ph_*` positions count from there.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------
// Payout selection and fixed display sequences.
//
// art 0-4, gewinn -1: draw an entry of payout block `art` (per-mille weights) and set up
// the sequencer so that its light stops on the drawn prize; gewinn 0-14 names the entry
// without a draw. The entry's win index is left in `aussp_gewinn` and the payout
// statistics are counted.
// art 5: request display sequence `gewinn` (4 no-win show, 5-9 attract shows, 10 speech
// bubble show); win index and statistics stay as they are.
// Any other art (or art 5 without a sequence number) requests nothing and leaves
// `aussp_gewinn` at 0xFFFF, so that no prize is credited.
// The caller then runs paus_spiel once per cycle until it returns 0.
void aussp_set(int autnum, int art, int gewinn);

// Draws one entry of payout block rili_num (0-4) of machine autnum by the entries'
// probabilities in per mille; the index of the drawn entry. When the weights leave the
// draw unassigned (or the block number is out of range) the fault is logged and 0 is
// returned.
int zuf_gew_erm(int autnum, int rili_num);

// ---------------------------------------------------------------------------------------
// Reel run. The first call of a run is made with `phasen_zyk` 0 and draws every reel's
// phase durations and positions; each call then moves every reel by one cycle. Returns 1
// while a reel is still running, 0 in the call in which all reels have finished: then
// `walz_gewinn` (0xFFFF = none) and `sprech_mode` hold the result.
int walz_lauf(int autnum);

// Win index of the identifier bits `bkenn` common to all end symbols (-1 = none), and the
// speech-bubble mode they choose (0, 1 or 2).
int walz_gew_ind(int autnum, uint32_t bkenn);
int walz_sprech_mode(uint32_t bkenn);

// ---------------------------------------------------------------------------------------
// Win evaluation. `ind` is taken as a 16-bit value (0xFFFF from walz_gewinn or
// aussp_gewinn is -1). ind >= 0 starts evaluating win index `ind`; -1 continues the evaluation
// of `gew_ind` after a counter has finished. Sets the game loop's phase: 2 finished,
// 3 money counting, 4 special games counting, 5 payout running, 6 risk game running.
// Always 0.
int gewinn_ausw(int autnum, int ind);

// Column of the win table for the current special-game state (0-3).
int gewinn_spalte(int autnum);

// ---------------------------------------------------------------------------------------
// Counters (0 special games, 1 credit).
//
// zaehl_set changes the stored value at once by counting mode `mode` with amount `wert`
// and starts the display counting towards it:
//   counter 0: 0 show, 1 credit normal special games, 2 credit multiplied ones, 3 use up
//              one special game;
//   counter 1: 0 show, 1 pay one game, 2 credit money won, 3 insert a coin, 4 take out
//              `wert` units, 5 take out everything.
// zaehl_bearb moves every counting counter one cycle on and enters changed digit images
// into the cycle copy list; called once per pass before the list is played out. Always 0.
void zaehl_set(int autnum, int zaehler, int mode, int wert);
int zaehl_bearb(int autnum);
// Money units the credit counter gave out by modes 4 and 5 since the program started (taken
// out, or the credit above the limit): counted where the money leaves, so that a balance
// of what came in and went out (the simulation's) can show a drift.
extern uint64_t zaehl_geld_aus;

// ---------------------------------------------------------------------------------------
// Risk ladder. Called once per cycle while the game loop is in its risk phase; returns
// the ladder's phase (`risiko_phase`): 0 idle, 2 gambling, 3 split running, 4 finished
// (`risiko_gewinn` then holds the win index to credit, -1 = nothing).
int risiko_bearb(int autnum);

// ---------------------------------------------------------------------------------------
// Pause play sequencer: plays block `ps_set_block` of the project's `ps_daten` as
// requested in the `ps_set_*` fields. One call is one cycle; 1 while the block runs,
// 0 when it has finished or cannot be played.
int paus_spiel(int autnum);
