// SPDX-License-Identifier: GPL-3.0-or-later
// Random values: the one generator of the program.
#include "base/zufall.h"

namespace {

uint32_t zuf_zustand = 1;

// One step of the generator: the next 15-bit output.
uint16_t zuf_schritt() {
  zuf_zustand = zuf_zustand * 22695477u + 1u;
  return static_cast<uint16_t>((zuf_zustand >> 16) & 0x7FFF);
}

}  // namespace

uint32_t zufall_zustand() { return zuf_zustand; }

void zufall_setze_zustand(uint32_t zustand) { zuf_zustand = zustand; }

uint16_t zufall_wert(uint16_t u_w, uint16_t o_w) {
  if (u_w == o_w) return o_w;
  const uint16_t n = o_w >= u_w ? static_cast<uint16_t>(o_w - u_w + 1)
                                : static_cast<uint16_t>(u_w - o_w + 1);
  const uint16_t r = zuf_schritt();
  // Width 65536 (bounds 0 and 65535) does not fit 16 bits: every output is in range.
  const uint16_t rest = n == 0 ? r : static_cast<uint16_t>(r % n);
  return static_cast<uint16_t>(u_w + rest);
}
