// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool: the verbs and what they share.
#pragma once

#include <cstddef>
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
int verb_lamp(const std::vector<std::string>& args);
int verb_manual_plan(const std::vector<std::string>& args);

// The repository's assets folder (sources of the default machine and hall).
std::string tool_assets_dir();

// The largest host file a verb reads whole, unless it names a bound of its own.
inline constexpr size_t kToolFileMax = size_t(256) << 20;

// The whole of the host file `path` into *data: a regular file of at most `max` bytes,
// its length checked before any of it is read. False with errno set: ENOENT for a missing
// file, EINVAL for a directory, FIFO or device (opened without blocking), EFBIG for a
// larger file, else the error of the open or the read. *data is then unspecified.
bool tool_read_file(const std::string& path, std::string* data, size_t max = kToolFileMax);

// The whole of a file of the game directory at the DOS path `dos`, read through the
// stand-in PC's DOS layer as the system reads it. False when it cannot be opened or read.
bool tool_dos_read(const std::string& dos, std::string* data);

// printf into a string, of any length.
std::string fmt(const char* f, ...) __attribute__((format(__printf__, 1, 2)));

// Prints "mirda-tool <verb>: <message>" on standard error.
void tool_error(const std::string& verb, const std::string& message);
