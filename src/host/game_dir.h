// SPDX-License-Identifier: GPL-3.0-or-later
// The game directory of a front-end: where it is, and the installed default that fills
// a new one (game_dir.cpp).
#pragma once

#include <string>

#include "host/cli.h"

// The game directory: --dir, else the current directory when it holds RAVEDE or MIRDA,
// else ${XDG_DATA_HOME:-~/.local/share}/talvo-mirda (created). For that one, `seed`
// (when given) gets the installed default game directory that fills and updates it
// (host_update_game_dir; "" when none is installed). Returns false with a message when
// no directory can be used.
bool host_game_dir(const HostOptions& o, const std::string& argv0, std::string* dir,
                   std::string* error, std::string* seed = nullptr);
// The installed default game directory for the program at argv0 ("" when none): game/
// beside the program in a build tree, else the installed data's game/.
std::string host_default_game_dir(const std::string& argv0);
// Copies the tree `from` into `to` (created); existing files are kept.
bool host_copy_tree(const std::string& from, const std::string& to);
// The version stamp of a game directory: a hidden file whose first line is the version
// of the program that built the directory's machine.
inline constexpr const char* HOST_VERSION_STAMP = ".mirda.version";
// Whether dotted version a is newer than b ("1.10" > "1.9" > "1.0" = "1" > "").
bool host_version_newer(const std::string& a, const std::string& b);
// Fills the game directory `dir` from the installed default `seed` when it holds no game
// yet, and brings it up to date when the installed default carries a newer version stamp:
// files it lacks are copied and the machine's static files (projects, pictures, colour
// tables, manual, sounds, symbol pictures) replaced; the player's game files, the dynamic
// data, the program configuration, mirda.ini and everything else of the player's stay.
// *message says what was renewed ("" when nothing). False (and *error) when the
// directory cannot be filled; true with *error when the game can play on but the update
// failed (it is tried again at the next start). Call it with the directory's lock held.
bool host_update_game_dir(const std::string& dir, const std::string& seed, std::string* message,
                          std::string* error);
