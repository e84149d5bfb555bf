// SPDX-License-Identifier: GPL-3.0-or-later
// Manual files (ANL) and their readable text source.
//
// The text source is UTF-8, one manual line per text line; lines beginning with "@" carry
// directives or line attributes (docs/manual-text.md). anl_from_text makes the manual file
// in its canonical layout (header, line offsets, line records one after another);
// anl_to_text writes such a file back as text, so that text -> ANL -> text -> ANL gives the
// same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Characters across the manual dialog's text area.
int anl_text_width();

// Text source -> manual file. False with "line N: ..." in *error; a line wider than the
// text area shows (the line length or the area, whichever is less) is refused.
bool anl_from_text(const std::string& utf8_text, std::vector<uint8_t>* anl, std::string* error);

// Manual file -> text source. False when the file is not a manual in the canonical layout
// (the reason in *error), since then no text gives the same bytes back.
bool anl_to_text(const std::vector<uint8_t>& anl, std::string* utf8_text, std::string* error);

// The checksum stored in pruefsumm of the files made here: the signed-byte sum of the
// text part (the bytes from kopflen on).
uint32_t anl_checksum(const std::vector<uint8_t>& anl);
