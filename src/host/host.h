// SPDX-License-Identifier: GPL-3.0-or-later
// mirda's run on the stand-in PC (host.cpp): the window or headless front-end made from
// the command line. Its services have a header each: cli.h (command line), game_dir.h
// (game directory), window.h, audio.h, signals.h.
#pragma once

// The whole run: parses the command line, sets up the platform and the front-end, calls
// `program` with argv[0] and the program's own argument, and returns the exit status.
int host_main(int argc, char** argv, int (*program)(int, char**));
