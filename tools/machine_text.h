// SPDX-License-Identifier: GPL-3.0-or-later
// The readable machine description: one text file per machine with a named section for
// every table of the project record (docs/machine-text.md).
//
// machine_to_text writes a project as text; machine_from_text builds the record again.
// Every byte of the record is carried, so project -> text -> project gives the same file.
// Image and event numbers are written by name where the [namen] section names them.
#pragma once

#include <map>
#include <string>

#include "data/records.h"

struct MachineNames {
  std::map<int, std::string> picture;      // image number -> name
  std::map<int, std::string> event;  // event number -> name
  std::map<uint32_t, std::string> symbol;  // a reel symbol's identifier bits -> name
};

// The names of the system's fixed events (0 end, 1 manual, ..., 30 any key) and of the
// default machine's reel symbols (sonne 0x80000000 ... kirsche 0x00800000).
MachineNames machine_standard_names();

// Project -> text. `names` gives the names to use (see machine_names_read).
std::string machine_to_text(const T_PRJAUT& prj, const MachineNames& names);

// The win lines of a project that read as one symbol (or *) per reel, in words, by the win
// row they pay: 10 -> "kirsche * *".
std::map<int, std::string> machine_win_lines(const T_PRJAUT& prj, const MachineNames& names);

// What one cell of the win table pays, in the words of the description: its parts joined
// by " + " ("0,30 DM + 100 SP + anzeige 9 folge 0", "risiko 0 ab 5", "3 doppelte SP"),
// "nichts" for an empty cell. False for a cell that the words cannot give exactly (it is
// written as its five numbers then).
bool machine_win_words(const T_GWERM& g, std::string* words);

// What column `col` (0-3) of win row `row` pays as the player reads it in the manual: the
// words of machine_win_words without the display sequence and with money in DM as the
// number alone ("0,30 + 100 SP"), a payout draw as "Aussp." (Ausspielung), a risk game as
// "Risiko ab" and what its start step pays ("Risiko ab 2,40"; "Risiko" when that pays
// nothing); "-" for nothing.
std::string machine_win_for_player(const T_PRJAUT& prj, int row, int col);

// Text -> project. The checksum is computed unless the text sets pruefsum. False with
// "line N: ..." in *error.
bool machine_from_text(const std::string& text, T_PRJAUT* prj, std::string* error);

// Only the [namen] section of a description (to carry the names of an edited text over to
// a new one). False with a message on a malformed name line.
bool machine_names_read(const std::string& text, MachineNames* names, std::string* error);

// The symbol names of a machine for the tools that draw and name its reels: the default
// machine's, with the symbols that the [namen] section of the description in `file`
// declares over them (a bit pattern declared there takes that name; a standard name
// declared for other bits leaves its standard ones). An empty `file` gives the default
// machine's names. False with a message naming the file.
bool machine_symbol_names(const std::string& file, MachineNames* names, std::string* error);
