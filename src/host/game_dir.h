// SPDX-License-Identifier: GPL-3.0-or-later
// The game directory of a front-end: where it is, and the installed default that fills
// a new one (game_dir.cpp).
#pragma once

#include <string>

#include "host/cli.h"

// The game directory: --dir, else the current directory when it holds RAVEDE or MIRDA,
// else ${XDG_DATA_HOME:-~/.local/share}/talvo-mirda, filled on first use from the
// installed default game directory (`seed`; empty: looked up beside the program).
// Returns false with a message when no directory can be used.
bool host_game_dir(const HostOptions& o, const std::string& argv0, std::string* dir,
                   std::string* error);
// The installed default game directory for the program at argv0 ("" when none).
std::string host_default_game_dir(const std::string& argv0);
// Copies the tree `from` into `to` (created); existing files are kept.
bool host_copy_tree(const std::string& from, const std::string& to);
