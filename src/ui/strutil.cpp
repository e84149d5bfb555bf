// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-width decimal text.
#include "ui/strutil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void str_schl(int stellen, int pos, int32_t wert, char* aus) {
  if (stellen < 0) stellen = 0;
  // 64-bit powers of ten: positions beyond the tenth digit show 0 instead of overflowing.
  int64_t t = 10;
  for (int i = stellen - 1; i >= 0; --i) {
    int64_t ziffer = 0;
    // t is ten times the place value of digit i, so the remainder drops the higher digits and the
    // division the lower ones: 407 gives 7, then 0, then 4.
    if (t <= 10000000000LL) ziffer = (static_cast<int64_t>(wert) % t) / (t / 10);
    aus[i] = static_cast<char>('0' + ziffer);
    // Growth ends at 10^11, where both tests fail, so t cannot overflow.
    if (t <= 10000000000LL) t *= 10;
  }
  aus[stellen] = 0;
  if (pos != 2) str_nl(pos, aus);
}

void str_nl(int pos, char* str) {
  if (str[0] == 0 || str[1] == 0) return;
  int n = 0;
  // The last digit before the end or a '.' survives: "000" becomes two blanks and a 0.
  while (str[n] == '0' && str[n + 1] != 0 && str[n + 1] != '.') {
    str[n] = ' ';
    ++n;
  }
  // Source and target overlap, hence memmove; the extra byte moves the NUL along.
  if (pos == 0 && n > 0) std::memmove(str, str + n, std::strlen(str + n) + 1);
}

int32_t zahl_l(const char* c) {
  if (c[0] == 0) return 0;
  while (*c != 0 && (*c < '0' || *c > '9')) ++c;
  uint32_t wert = 0;  // wraps like the 32-bit sum on overlong digit runs
  while (*c >= '0' && *c <= '9') {
    wert = wert * 10u + static_cast<uint32_t>(*c - '0');
    ++c;
  }
  return static_cast<int32_t>(wert);
}

int str_format(char* str_aus, int groesse, const char* str_ein, ...) {
  if (groesse <= 0) return 0;
  va_list ap;
  va_start(ap, str_ein);
  int n = std::vsnprintf(str_aus, static_cast<size_t>(groesse), str_ein, ap);
  va_end(ap);
  if (n < 0) {
    str_aus[0] = 0;
    return 0;
  }
  // vsnprintf returns the uncut length: 12 characters with groesse 8 give 7.
  return n < groesse ? n : groesse - 1;
}
