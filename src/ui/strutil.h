// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-width decimal text: numbers to digits with leading zeros, blanks or neither, and
// the first number found in a text.
#pragma once

#include "base/cp437.h"

#include <cstdint>

// Writes exactly `stellen` digits of `wert` (the value modulo 10^stellen; meant to be
// non-negative) and a NUL into `aus`, which holds at least stellen + 1 bytes. pos 2 keeps
// the leading zeros; any other pos passes the text to str_nl with that pos.
void str_schl(int stellen, int pos, int32_t wert, char* aus);

// In a text of at least two characters, turns every leading '0' that is followed by a
// character other than the end or '.' into a blank; with pos 0 the blanks are then
// removed (the text moves left), with pos 1 they stay.
void str_nl(int pos, char* str);

// The value of the first run of decimal digits in `c`; 0 for an empty text or one
// without digits. Signs are not recognised.
int32_t zahl_l(const char* c);

// Formats `str_ein` with the values into `str_aus` (at most groesse bytes, NUL included;
// the text is cut to fit) and returns the number of characters stored.
int str_format(char* str_aus, int groesse, const char* str_ein, ...)
    __attribute__((format(__printf__, 3, 4)));
CP437_PRINTF_CHECKED(int, str_format, (char* str_aus, int groesse), (str_aus, groesse))
