// SPDX-License-Identifier: GPL-3.0-or-later
// List sizes of the machine data model.
#pragma once

// Image numbers per machine (also the size of the image load list and of the image set).
#define BILD_MAX 300
// Event records of a project's event list.
#define ERGLI_MAX 35
// Machine numbers of the machine set; colour tables exist for machines 0 and 1 only.
#define AUT_MAX 6
#define DAC_AUT_MAX 2
// Colour groups per machine, screen colours per group.
#define DAC_GRUP_MAX 50
#define DAC_FARB_ANZ 16
// Text widths (terminator included).
#define AUT_NAME_LEN 31
#define SER_NUM_LEN 18
#define VERZ_LEN 81   // directory texts
#define EXT_LEN 5     // extensions ".SHB"
#define PFAD_LEN 93   // complete file paths
#define BILD_NAM_LEN 9  // image base names
#define DNAM_LEN 9      // base names of game and print files
#define DRU_UEB_LEN 80  // page header lines of the manual print
// Lamps that can burn out (row 0 entry 0 is the count).
#define LAMP_MAX 50
// Cycle constants.
#define ZYK_WERTE_MAX 50
// Phase-wait entries.
#define PHW_MAX 30
// Sequencer program and display-sequence list, in words.
#define PS_DATEN_MAX 6000
#define BAS_DATEN_MAX 1200
// Reels.
#define WALZ_MAX 5
#define WALZ_LAUF_MAX 6      // run images per reel
#define WALZ_PHASE_MAX 10    // phase entries per reel
#define WALZ_POS_MAX 50      // identifier words per reel
#define WALZ_GRUP_MAX 2      // reel key groups
#define WALZ_USL_MAX 24      // identifier bits / reel win indices
// Win table: rows (win indices) by columns (special-game state).
#define GWERM_MAX 100
#define GWERM_SPALT 4
// Counters.
#define ZAHL_MAX 5
#define ZAHL_STELL_MAX 5
#define ZAHL_MODE_MAX 10
// Risk ladders.
#define RISIKO_MAX 5
#define RISIKO_STUF_MAX 15
#define RISIKO_ZYK_MAX 20
#define RISIKO_STAT_LEIT 3   // ladders counted in the risk statistics
// Payout blocks.
#define AUSSP_MAX 5
#define AUSSP_EINTR_MAX 15
// Cycle copy list.
#define ZYKOPL_BI_MAX 50
#define ZYKOPL_BLK_MAX 30
// Random image choices and background saves.
#define BZU_MAX 10
#define H_RET_MAX 10
// EMS page offsets remembered.
#define EMS_OFF_MAX 10
// Unused dialog word list of the dynamic data.
#define DIA_PT_MAX 14
// Output control table of error reports: [2][5] triples.
#define AUSG_STEU_ANZ 10
