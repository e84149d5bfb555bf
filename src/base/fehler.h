// SPDX-License-Identifier: GPL-3.0-or-later
// Error reporting: every error, configuration error and note of the system goes through
// s_fehl. The kind selects the outputs from the table ausg_steu: log file, message box,
// bottom screen line. The report is a service of the floor that every layer calls; its
// outputs belong to the user interface (ui/fehlaus.cpp), which shows a box that may
// itself report: that call loop is by design, and s_fehl_reg keeps it finite.
#pragma once

#include "base/cp437.h"

// Number of s_fehl calls running; 0 whenever no report is being handled. A report that
// arrives while another one runs ends the program (text on standard output, a key).
extern int s_fehl_reg;

// While > 0 the reports are written to the log only and never count as nested: set around
// work that a report's own output does (the background save of its box), whose failure
// is handled where it happens. While 2 not even the log is written (the failure has been
// logged once already).
extern int s_fehl_leise;

// Formats `string` (a message string with printf placeholders; by convention the first
// value is the reporting routine's name) and, as ausg_steu says for kind `level` (0-9),
// appends it with date and time to the log file fehl_dat, shows it in a message box
// and/or on the bottom screen line. Always returns 0.
int s_fehl(int level, const char* string, ...) __attribute__((format(__printf__, 2, 3)));
CP437_PRINTF_CHECKED(int, s_fehl, (int level), (level))

// The longest formatted report (terminator included); a longer one is cut.
inline constexpr int S_FEHL_AUSGABE_LEN = 255;

// The outputs of one formatted report of kind `level`, as ausg_steu says (defined with
// the user interface, in ui/fehlaus.cpp).
void s_fehl_ausgabe(int level, const char* ausgabe);

// A receiver that takes every report in place of the outputs of the table (used by test
// programs that look at the reports of the routines they drive): it gets the kind and
// the formatted message string. nullptr, the start value, gives the outputs back.
using S_FEHL_EMPFAENGER = void (*)(int level, const char* ausgabe);
void s_fehl_empfaenger(S_FEHL_EMPFAENGER empfaenger);

// Flushes and closes the log stream (the program's end); the next report opens it again.
void s_fehl_ende();
