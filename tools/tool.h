// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool: the verbs and what they share.
#pragma once

#include <string>
#include <vector>

// Each verb gets its own arguments (without the verb) and returns the exit status:
// 0 success, 1 findings or failure, 2 misuse.
int verb_build_default(const std::vector<std::string>& args);
int verb_simulate(const std::vector<std::string>& args);
int verb_merge(const std::vector<std::string>& args);
int verb_check(const std::vector<std::string>& args);
int verb_convert(const std::vector<std::string>& args);
int verb_palette(const std::vector<std::string>& args);
int verb_pcx(const std::vector<std::string>& args);
int verb_icons(const std::vector<std::string>& args);
int verb_service(const std::vector<std::string>& args);
int verb_reels(const std::vector<std::string>& args);
int verb_show(const std::vector<std::string>& args);
int verb_manual_plan(const std::vector<std::string>& args);

// The repository's assets folder (sources of the default machine and hall).
std::string tool_assets_dir();

// printf into a string, of any length.
std::string fmt(const char* f, ...) __attribute__((format(__printf__, 1, 2)));

// Prints "mirda-tool <verb>: <message>" on standard error.
void tool_error(const std::string& verb, const std::string& message);
