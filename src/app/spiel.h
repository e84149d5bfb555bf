// SPDX-License-Identifier: GPL-3.0-or-later
// The game loop of a machine, its phases, and the close request of the platform.
//
// s_men_spiel runs machine `autnum` from the moment its picture is shown until the user
// ends the program. Every pass of the loop is one cycle: it waits for a key, a click on a
// hot area or a clock tick, records it in the dynamic data's `ereig`, acts on the events
// of the user interface, runs one step of the current phase and ends with the counters and
// the cycle copy list. The pieces of a pass are routines of their own so that a caller can
// drive the loop one pass at a time with a given event.
#pragma once

#include <cstdint>

#include "platform/pc.h"

// ---------------------------------------------------------------------------------------
// The loop's own state for the duration of one call (not saved).
struct T_SPIEL_ZUST {
  int16_t gaus_merk;             // 1 = cash-out requested (event 6), taken up by phase 0
  int16_t m_butt_bet;            // 1 = a click fired an event, buttons not released since
  int16_t ende;                  // 1 = leave the loop after this pass
  int16_t leerlast_mess;         // passes whose idle polls were summed
  int16_t sondersp_art_merk;     // special-game kind shown last
  int16_t sondersp_schalt_akt;   // 1 = the special-game lamp may be lit in this phase
  int16_t sondersp_schalt_merk;  // value of sondersp_schalt_akt shown last
  int16_t phasen_merk;           // phase at the previous pass
  int16_t mode;                  // answer of the save question at the end
  int16_t mx, my, mb;            // mouse position and buttons at the end of the last pass
  PC_TIME t1;                    // time of day of the last tick
  int32_t sek1;                  // calendar time of the previous game start
  int32_t sek2;                  // calendar time of the current game start
  int32_t sek_diff;              // automatic save interval in seconds
};

// Values of the dynamic data's `ereig`.
inline constexpr int16_t EREIG_KEINS = -2;  // nothing happened yet in this pass
inline constexpr int16_t EREIG_TAKT = -1;   // clock tick

// Fixed event numbers of the event list.
inline constexpr int EREIG_ENDE = 0;
inline constexpr int EREIG_ANLEIT = 1;
inline constexpr int EREIG_EINST = 2;
inline constexpr int EREIG_PRGINFO = 5;
inline constexpr int EREIG_AUSZAHL = 6;
inline constexpr int EREIG_STOP_L = 10;
inline constexpr int EREIG_STOP_R = 11;
inline constexpr int EREIG_START = 12;
inline constexpr int EREIG_TEILEN = 13;
inline constexpr int EREIG_MUENZ_1 = 15;
inline constexpr int EREIG_MUENZ_10 = 16;
inline constexpr int EREIG_MUENZ_20 = 17;
inline constexpr int EREIG_MUENZ_50 = 18;
inline constexpr int EREIG_BLASE_ZU = 19;
inline constexpr int EREIG_TASTE = 30;

// 1 for the events whose keys close the speech bubble and take effect (end, manual,
// settings, cash-out), although the bubble has the main keys off.
bool spiel_blasen_taste(int ereig);

// Phases of the dynamic data's `phase`.
inline constexpr int PHASE_START = 0;      // game start
inline constexpr int PHASE_WALZEN = 1;     // reels running
inline constexpr int PHASE_AUSW_ENDE = 2;  // evaluation finished
inline constexpr int PHASE_GELD = 3;       // money being counted
inline constexpr int PHASE_SONDER = 4;     // special games being counted
inline constexpr int PHASE_AUSSP = 5;      // payout sequence running
inline constexpr int PHASE_RISIKO = 6;     // risk game running
inline constexpr int PHASE_NIETE = 7;      // no-win sequence
inline constexpr int PHASE_AUSZAHL = 8;    // cash-out
inline constexpr int PHASE_BLASE = 9;      // speech bubble
inline constexpr int PHASE_GUTHABEN = 11;  // waiting for credit
inline constexpr int PHASE_SPIELENDE = 13; // end of game
inline constexpr int PHASE_VORSPIEL = 20;  // start-up show
inline constexpr int PHASE_WARTEN = 99;    // inserted wait

// ---------------------------------------------------------------------------------------
// The game loop. Preconditions: the machine's image set, project, colour table and
// dynamic data are set up and the screen is in graphics mode; the loop sets up the user
// data itself. Returns when the user has ended the program (after the fade out); the
// result carries no meaning (0).
int s_men_spiel(int autnum);

// Start values of the loop state.
void spiel_zust_init(T_SPIEL_ZUST* zs);

// Entry of the loop: key groups, start-up show requested, machine picture built and faded
// in, program information shown once (unless `prg_info` is false, as for the simulation,
// which has nobody to answer it), built-in user record with cleared statistics,
// automatic-mode lamps and counters shown, play-time clocks started.
void spiel_eintritt(int autnum, T_SPIEL_ZUST* zs, bool prg_info = true);

// Key search over the event list for a key with character `zeichen` and scan code
// `scan`: the number of the first matching enabled record, or EREIG_KEINS when no record
// matches or the first matching record is disabled (it swallows the key).
int spiel_taste_such(int autnum, int zeichen, int scan);

// Mouse search with the position and buttons in m_xpos, m_ypos, m_butt: one event per
// press (the buttons must be released before the next one fires); disabled records are
// skipped. Returns the event number, or EREIG_KEINS.
int spiel_maus_such(int autnum, T_SPIEL_ZUST* zs);

// Waits for the event of the pass (key, click or clock tick; with step mode on only keys
// and clicks) and leaves it in `ereig`; counts the idle polls in `raus_akt`.
void spiel_ereig_warten(int autnum, T_SPIEL_ZUST* zs);

// The rest of a pass with the event in `ereig`: idle measurement, mouse reading, interface
// events, cycle counts, end of a wait, the phase step, the phase waits, the automatic-mode
// keys, the special-game lamps, the counters and the cycle copy list.
void spiel_zyklus(int autnum, T_SPIEL_ZUST* zs);

// One pass: spiel_ereig_warten, then spiel_zyklus.
void spiel_durchlauf(int autnum, T_SPIEL_ZUST* zs);

// The interface events of a pass (dialogs, cash-out request, coins, automatic coin, the
// end question).
void spiel_ereig_bearb(int autnum, T_SPIEL_ZUST* zs);

// The step of the current phase (phase 99 and unknown phases have none).
void spiel_phase(int autnum, T_SPIEL_ZUST* zs);

// The phase waits: on the pass that enters a phase, inserts the wait of the first
// matching entry of the project's phase-wait list (phase 99).
void spiel_phasen_wart(int autnum);

// The end question (event 0) with the save question; sets zs->ende when the program is
// to end.
void spiel_ende_frage(int autnum, T_SPIEL_ZUST* zs);

// ---------------------------------------------------------------------------------------
// The game file of the record in use.
//
// A game file belongs to the record in use when that record was loaded from it or saved
// to it in this run. Saving without asking (automatic save, close request) writes the
// current game file only when it belongs to the record in use or does not exist yet, so a
// file the run neither loaded nor saved is never overwritten.

// Notes that the record in use now belongs to the current game file (after a load or a
// save that succeeded).
void spiel_datei_merk(int autnum);

// The record in use belongs to no game file (a new run of the loop).
void spiel_datei_vergiss(int autnum);

// Builds the machine picture again (after something was drawn over the screen without a
// background save): base images, reels, automatic-mode lamps, counters; the special-game
// lamps follow in the same pass.
void spiel_bild_neu(int autnum, T_SPIEL_ZUST* zs);

// 1 = the current game file belongs to the record in use, 0 = not.
int spiel_datei_eigen(int autnum);

// 1 = the record in use may be saved to the current game file without asking.
int spiel_datei_frei(int autnum);

// Saves the record in use to the current game file without asking when that is allowed.
// 0 = saved, 1 = not allowed, nothing to save, or failed (reported by the save).
int spiel_datei_sicher(int autnum);

// ---------------------------------------------------------------------------------------
// Close request (window closed, signal, end of a script). The handler for
// pc_set_close_handler: saves the game file when that is allowed (spiel_datei_sicher on
// the machine being played), then runs the regular end of the program and does not return.
// It may be called from any modal wait; a second request during the shutdown is ignored.
void spiel_schliessen();
// At the start of a run of the program: no close request is being handled.
void spiel_schliessen_bereit();

// The state of this unit as at program start (for a process that runs the program again).
void spiel_anfang();
