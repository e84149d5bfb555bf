// SPDX-License-Identifier: GPL-3.0-or-later
// The system's global state at program start, for fixtures: every test sets up what it
// needs instead of inheriting what the test before it left behind (a test program may
// run all its tests in one process).
#pragma once

namespace systest {

// Puts the system's global data back to the values it had when the program started:
// the built-in records, the machine set, the configuration, the cycle copy list, the
// background-save and random-image tables, the file paths, the report switches, the
// element tables of the dialogs, the video variables, the random generator (state 1)
// and the game files the records belong to (none).
// What the previous test still held is released first: the error log is closed, the
// loaded manuals and the font are freed. Call it before the platform is reset.
void reset_system();

}  // namespace systest
