// SPDX-License-Identifier: GPL-3.0-or-later
// Following the game directory's files while the program runs (a front-end that
// previews a machine as its author edits it: PcFrontEnd::watch).
#pragma once

// Whether a file the program has read was changed, replaced or removed from outside
// since the last look: the layer looks at most once every PC_WATCH_TICKS timer ticks of
// machine time, and only when the front-end follows the files (false otherwise). The
// files it saw changed are read again on their next open.
inline constexpr unsigned PC_WATCH_TICKS = 9;  // about half a second
bool pc_files_changed();

// The file `path` (a DOS path as the program opened it) changed into something the
// program cannot use: from now on it reads as it was before the change that
// pc_files_changed last reported, until the file changes again. False when the layer
// holds no such earlier content (the file is new, gone, or was not read before).
bool pc_file_keep_previous(const char* path);

// Whether the last look of pc_files_changed that saw changes saw `path` (a DOS path as
// the program opened it) changed.
bool pc_file_changed_last(const char* path);
