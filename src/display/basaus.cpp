// SPDX-License-Identifier: GPL-3.0-or-later
// Display sequences of the project: looking a sequence up in bas_daten and entering it
// into the cycle copy list.
//
// The list is searched as it lies: the first bas_block_anz words with the block bit are
// the blocks, the first of them with the wanted number is the block, and its sequences
// are the sequence markers after it, counted on into later blocks. That search is done
// once per machine and kept as an index (block -> its first sequence marker, sequence
// markers in order); the index holds a copy of the list it was made from and is made
// again whenever the part of the list a lookup depends on (up to the marker found; all
// of it for a lookup that finds nothing) or the block count differs from that copy, so
// it gives what the search through the list gives at every call.
#include "display/basaus.h"

#include <cstddef>
#include <cstring>

#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/klang.h"
#include "display/zykl.h"
#include "base/fehler.h"

namespace {

constexpr uint16_t kBlockBit = 0x200;
constexpr uint16_t kSequenz = 0x400;

// Block numbers below this are found in one step; others by a search of the blocks.
constexpr int kDirekt = 64;

struct BasIndex {
  bool gemacht = false;
  uint16_t block_anz = 0;
  uint8_t daten[sizeof(uint16_t) * BAS_DATEN_MAX] = {};  // the list the index was made from
  // Blocks in list order: number and the place in seq_pos of the first marker after it.
  int n_bloecke = 0;
  uint16_t block_num[BAS_DATEN_MAX] = {};
  uint16_t block_seq[BAS_DATEN_MAX] = {};
  int16_t direkt[kDirekt] = {};  // first block with number n, -1 for none
  // Positions of the sequence markers, ascending.
  int n_seq = 0;
  uint16_t seq_pos[BAS_DATEN_MAX] = {};
};

BasIndex bas_index[AUT_MAX];

const uint8_t* liste_von(const T_PRJAUT* prj) {
  return reinterpret_cast<const uint8_t*>(prj) + offsetof(T_PRJAUT, bas_daten);
}

uint16_t wort(const uint8_t* liste, int k) {
  uint16_t w;
  std::memcpy(&w, liste + sizeof(uint16_t) * size_t(k), sizeof w);
  return w;
}

void index_machen(BasIndex& x, const T_PRJAUT* prj) {
  const uint8_t* liste = liste_von(prj);
  std::memcpy(x.daten, liste, sizeof x.daten);
  x.block_anz = prj->bas_block_anz;
  x.n_bloecke = 0;
  x.n_seq = 0;
  for (int16_t& d : x.direkt) d = -1;
  unsigned bloecke = 0;
  bool bloecke_offen = true;  // still within the first bas_block_anz block words
  for (int i = 0; i < BAS_DATEN_MAX; ++i) {
    const uint16_t w = wort(x.daten, i);
    if (w == kSequenz) x.seq_pos[x.n_seq++] = uint16_t(i);
    if (!bloecke_offen || (w & kBlockBit) == 0) continue;
    if (++bloecke > x.block_anz) {
      bloecke_offen = false;  // past the closing marker
      continue;
    }
    const uint16_t num = uint16_t(w & uint16_t(~kBlockBit));
    x.block_num[x.n_bloecke] = num;
    x.block_seq[x.n_bloecke] = uint16_t(x.n_seq);  // markers after i: from here on
    if (num < kDirekt && x.direkt[num] < 0) x.direkt[num] = int16_t(x.n_bloecke);
    ++x.n_bloecke;
  }
  x.gemacht = true;
}

// The first block numbered `block`, or -1.
int block_such(const BasIndex& x, int block) {
  if (block < 0 || block > 0xFFFF) return -1;
  if (block < kDirekt) return x.direkt[block];
  for (int b = 0; b < x.n_bloecke; ++b)
    if (x.block_num[b] == block) return b;
  return -1;
}

// Position of the sequence marker of `sequenz` in block `block`: -1 block not found, -2
// sequence not found.
int seq_such(const BasIndex& x, int block, int sequenz) {
  const int b = block_such(x, block);
  if (b < 0) return -1;
  if (sequenz < 0 || sequenz >= x.n_seq - int(x.block_seq[b])) return -2;
  return x.seq_pos[x.block_seq[b] + sequenz];
}

}  // namespace

int bas_aus(int autnum, int block, int sequenz) {
  const T_PRJAUT* prj =
      (autnum >= 0 && autnum < AUT_MAX) ? autsa.autoprj[autnum] : nullptr;
  int seq = -1;
  if (prj != nullptr) {
    BasIndex& x = bas_index[autnum];
    if (!x.gemacht || x.block_anz != prj->bas_block_anz) index_machen(x, prj);
    seq = seq_such(x, block, sequenz);
    // What was found depends on the list up to the marker only; what was not, on all.
    const size_t teil = seq >= 0 ? sizeof(uint16_t) * size_t(seq + 1) : sizeof x.daten;
    if (std::memcmp(x.daten, liste_von(prj), teil) != 0) {
      index_machen(x, prj);
      seq = seq_such(x, block, sequenz);
    }
  }
  if (seq == -1) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|4|In der Liste bas_daten[..]|konnte die "
           "gesuchte Block-|kennung %d (sequenz %d)|nicht gefunden werden !|1|Weiter",
           "bas_aus", block, sequenz);
    return 1;
  }
  if (seq < 0 || seq + 1 >= BAS_DATEN_MAX) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|4|In der Liste bas_daten[..]|im Block %d "
           "konnte die|gesuchte sequenz %d|nicht gefunden werden !|1|Weiter",
           "bas_aus", block, sequenz);
    return 1;
  }

  // Enter the entries; the list ends the sequence where it ends.
  const auto d = [prj](int k) -> uint16_t { return prj->bas_daten[k]; };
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
