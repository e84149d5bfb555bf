// SPDX-License-Identifier: GPL-3.0-or-later
// Sessions of mirda-tool on the stand-in PC with the game's front-end (palette, pcx).
#pragma once

#include <string>
#include <vector>

// Runs `program` like the game: the front-end options in `args` (--dir, --headless,
// --script, --scale, ...; one further argument goes to the program as argv[1]).
int tool_session_run(const char* verb, const std::vector<std::string>& args,
                     int (*program)(int, char**));

// The start-up of the game up to the machines: paths, graphics, font, mouse, attribute
// controller, the hall and machine 1 set up. 0 = done; 1 after a message on stderr.
int tool_session_start(const char* verb);

// Draws the machine picture as the game loop shows it at its start (base pictures, the
// reels' end images, the counters).
void tool_machine_show();
