// SPDX-License-Identifier: GPL-3.0-or-later
// Display sequences of the project: looking a sequence up in bas_daten and entering it
// into the cycle copy list.
#include "display/basaus.h"

#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/klang.h"
#include "display/zykl.h"
#include "base/fehler.h"

namespace {

constexpr uint16_t kBlockBit = 0x200;
constexpr uint16_t kSequenz = 0x400;

}  // namespace

int bas_aus(int autnum, int block, int sequenz) {
  const T_PRJAUT* prj =
      (autnum >= 0 && autnum < AUT_MAX) ? autsa.autoprj[autnum] : nullptr;
  if (prj == nullptr) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|4|In der Liste bas_daten[..]|konnte die "
           "gesuchte Block-|kennung %d (sequenz %d)|nicht gefunden werden !|1|Weiter",
           "bas_aus", block, sequenz);
    return 1;
  }
  // The list lies unaligned inside the packed project record: read it word by word.
  const auto d = [prj](int k) -> uint16_t { return prj->bas_daten[k]; };

  // Find the block marker.
  int i = 0;
  unsigned bloecke = 0;
  bool gefunden = false;
  for (; i < BAS_DATEN_MAX; ++i) {
    if ((d(i) & kBlockBit) == 0) continue;
    ++bloecke;
    if (bloecke > prj->bas_block_anz) break;  // past the closing marker
    if (int(d(i) & uint16_t(~kBlockBit)) == block) {
      gefunden = true;
      break;
    }
  }
  if (!gefunden) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|4|In der Liste bas_daten[..]|konnte die "
           "gesuchte Block-|kennung %d (sequenz %d)|nicht gefunden werden !|1|Weiter",
           "bas_aus", block, sequenz);
    return 1;
  }

  // Find the sequence marker; the count runs on into later blocks.
  int seq = -1;
  int zaehl = 0;
  for (++i; i < BAS_DATEN_MAX; ++i) {
    if (d(i) != kSequenz) continue;
    if (zaehl == sequenz) {
      seq = i;
      break;
    }
    ++zaehl;
  }
  if (seq < 0 || seq + 1 >= BAS_DATEN_MAX) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|4|In der Liste bas_daten[..]|im Block %d "
           "konnte die|gesuchte sequenz %d|nicht gefunden werden !|1|Weiter",
           "bas_aus", block, sequenz);
    return 1;
  }

  // Enter the entries; the list ends the sequence where it ends.
  unsigned n = uint16_t(d(seq + 1) - 2) / 5u;
  const unsigned platz = unsigned(BAS_DATEN_MAX - (seq + 2)) / 5u;
  if (n > platz) n = platz;
  for (unsigned k = 0; k < n; ++k) {
    const int e = seq + 2 + int(5 * k);
    zykl_eintr(autnum, int16_t(d(e)), int16_t(d(e + 1)), int16_t(d(e + 2)), int16_t(d(e + 3)),
               int16_t(d(e + 4)));
  }
  if (pc_sound_on) klang_bas(autnum, block, sequenz);
  return 0;
}
