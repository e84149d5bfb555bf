// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the system's PCX import can read a PCX file: it decodes run-length coded
// pictures of 16 colours (four planes of one bit) whose plane lines are screen lines of
// 80 bytes; anything else would come out blank or garbled.
#pragma once

#include <string>

// False with the reason in one line (*reason) when the file at host path `path` is no
// PCX picture the import can read.
bool pcx_readable(const std::string& path, std::string* reason);
