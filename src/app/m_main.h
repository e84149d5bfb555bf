// SPDX-License-Identifier: GPL-3.0-or-later
// Program start-up and shutdown.
#pragma once

// The program: start-up, the game loop on machine 1, shutdown. The host front-end calls
// it with the arguments meant for the program (a single argument skips the memory test).
int mirda_main(int argc, char** argv);

// Sets the fixed paths: error log, memory protocol, program configuration, project files.
void ini_inidp();

// Sets up machine autnum: image set, project, colour table and images, dynamic data.
// 0 = done, 1 = no memory for the image set. Ends the program when the project cannot
// be loaded.
int init_auto(int autnum);

// Writes the dynamic data of machine autnum (machine 0 saves nothing). Always 0.
int exit_auto(int autnum);

// The regular end after the game: the dynamic data of the played machine (exit_auto of
// autsa.akt, then of the hall), text mode, the configuration written, the EMS pages
// released. Returns the program's exit status; the caller ends the program with it
// (mirda_main returns it, a close handler passes it to pc_exit). A second call while the
// first is running (a close request during the end) does nothing and returns 0.
int prg_ende();

// The end without the machines' data: text mode, configuration written, EMS released
// (the start-up's own stops, no VGA or no font). Returns the exit status.
int prg_abschluss();
