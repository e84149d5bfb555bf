// SPDX-License-Identifier: GPL-3.0-or-later
// A structure-aware mutator for inputs that begin with a project record (T_PRJAUT): the
// record keeps its length and gets its checksum set after every change, so that a
// mutation is read as a project instead of being refused at the length or checksum
// check. The record's fields are 16- and 32-bit values and short texts: besides byte-wise
// mutations of a window inside the record, whole fields are set to values at the edges
// of their ranges. What follows the record (the game target's key input) is mutated
// freely; without `mit_rest` the input is the record alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

#include "data/globals.h"
#include "data/records.h"
#include "fuzz_env.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace fz {

inline size_t projekt_mutieren(uint8_t* d, size_t n, size_t max, unsigned int seed, bool mit_rest) {
  constexpr size_t kLen = sizeof(T_PRJAUT);
  if (max < kLen) return LLVMFuzzerMutate(d, n, max);
  std::minstd_rand z(seed);
  if (n < kLen) {
    // Too short to hold a record: the built-in project with the input behind it.
    const size_t rest = !mit_rest ? 0 : n < max - kLen ? n : max - kLen;
    std::memmove(d + kLen, d, rest);
    std::memcpy(d, &prjaut, kLen);
    n = kLen + rest;
  }
  if (!mit_rest) n = kLen;
  const unsigned art = z() % (mit_rest ? 8 : 7);
  if (art < 3) {
    // Bytes of a window inside the record, the length kept.
    const size_t off = z() % (kLen - 4);
    size_t w = 1 + z() % 64;
    if (off + w > kLen - 4) w = kLen - 4 - off;
    uint8_t fenster[64];
    std::memcpy(fenster, d + off, w);
    const size_t neu = LLVMFuzzerMutate(fenster, w, w);
    std::memcpy(d + off, fenster, neu < w ? neu : w);
  } else if (art < 6) {
    // One field at an edge of its range (16 or 32 bits, at any byte: the record is packed).
    static const int32_t werte[] = {0, 1, 2, -1, -2, 3, 7, 8, 9, 10, 15, 16, 19, 20, 29, 30,
                                    31, 32, 63, 64, 99, 100, 127, 128, 255, 256, 479, 480,
                                    639, 640, 1000, 0x7FFF, -0x8000, 0xFFFF, 0x10000,
                                    0x7FFFFFFF, int32_t(0x80000000)};
    const int32_t v = werte[z() % (sizeof werte / sizeof werte[0])];
    const size_t breite = z() % 2 ? 2 : 4;
    const size_t off = z() % (kLen - 4 - breite);
    std::memcpy(d + off, &v, breite);
  } else if (mit_rest && (n > kLen || art == 7)) {
    // The input behind the record.
    n = kLen + LLVMFuzzerMutate(d + kLen, n - kLen, max - kLen);
  } else {
    // A text field: a run of bytes taken from elsewhere in the record.
    const size_t von = z() % (kLen - 4), nach = z() % (kLen - 4);
    size_t w = 1 + z() % 16;
    if (von + w > kLen - 4) w = kLen - 4 - von;
    if (nach + w > kLen - 4) w = kLen - 4 - nach;
    std::memmove(d + nach, d + von, w);
  }
  pruefsumme_setzen(d, kLen);
  return n;
}

}  // namespace fz
