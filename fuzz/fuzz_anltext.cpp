// SPDX-License-Identifier: GPL-3.0-or-later
// The readable manual source: any text converted to a manual file; what converts must
// convert back to a text that gives the same bytes again. Any bytes as a manual file
// converted to text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "manual_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  const std::string text(reinterpret_cast<const char*>(d), n);
  std::vector<uint8_t> anl;
  std::string fehler;
  if (anl_from_text(text, &anl, &fehler)) {
    std::string zurueck;
    if (!anl_to_text(anl, &zurueck, &fehler)) std::abort();
    std::vector<uint8_t> wieder;
    if (!anl_from_text(zurueck, &wieder, &fehler) || wieder != anl) std::abort();
  }
  std::vector<uint8_t> roh(d, d + n);
  std::string t;
  anl_to_text(roh, &t, &fehler);
  return 0;
}
