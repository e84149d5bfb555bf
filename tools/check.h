// SPDX-License-Identifier: GPL-3.0-or-later
// The machine check of mirda-tool and the checks of single files it shares with convert.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One finding: the file (DOS path inside the game directory), the field with its index,
// and what is wrong (UTF-8).
struct CheckFinding {
  std::string file;
  std::string field;
  std::string text;
};

// Checks the project `pda` (a DOS path inside `dir`; empty: the hall and the machine of
// the default paths) with the files it names. Appends the findings.
bool check_directory(const std::string& dir, const std::string& pda,
                     std::vector<CheckFinding>* out);

// Checks a manual file (the bytes of an ANL file): header, line table, line records,
// references, print ranges and statistics fields. Findings carry no file name.
void anl_check(const std::vector<uint8_t>& anl, std::vector<CheckFinding>* out);
