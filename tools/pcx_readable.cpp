// SPDX-License-Identifier: GPL-3.0-or-later
#include "pcx_readable.h"

#include <cstdio>
#include <fstream>

#include "display/pcx.h"

// Reads just the header at the start of the file and tests its fields in turn; the first mismatch
// decides the reason, so later tests can rely on the earlier ones. On success *reason stays
// untouched, and the picture data behind the header is not examined.
bool pcx_readable(const std::string& path, std::string* reason) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *reason = "cannot open it";
    return false;
  }
  PCX_HEAD k{};
  if (!f.read(reinterpret_cast<char*>(&k), sizeof k)) {
    *reason = "shorter than a PCX header (128 bytes)";
    return false;
  }
  char b[160];
  if (k.id != 10) {
    std::snprintf(b, sizeof b, "not a PCX picture (first byte %u, not 10)", unsigned(k.id));
  } else if (k.code != 1) {
    std::snprintf(b, sizeof b, "not run-length coded (encoding %u); the import reads only that",
                  unsigned(k.code));
  } else if (k.bp_pixel != 1 || k.planes != 4) {
    // Bits per pixel over all planes: 1 plane of 8 bits gives 8, reported as 1 << 8 = 256 colours.
    // From 31 on the text says "too many", which keeps the shift within the width of unsigned.
    const unsigned bits = unsigned(k.bp_pixel) * unsigned(k.planes);
    std::snprintf(b, sizeof b,
                  "%u plane%s of %u bit%s (%s colours); the import reads only 16 colours in "
                  "4 planes of 1 bit",
                  unsigned(k.planes), k.planes == 1 ? "" : "s", unsigned(k.bp_pixel),
                  k.bp_pixel == 1 ? "" : "s",
                  bits < 31 ? std::to_string(1u << bits).c_str() : "too many");
  } else if (k.bp_zeile != 80) {
    std::snprintf(b, sizeof b,
                  "%d bytes per plane line; the import lays every line on a screen line of "
                  "80 bytes (640 pixels)",
                  int(k.bp_zeile));
  } else if (k.ver_auf < 1) {
    std::snprintf(b, sizeof b, "no lines to decode (the line count field is %d)", int(k.ver_auf));
  } else {
    return true;
  }
  *reason = b;
  return false;
}
