// SPDX-License-Identifier: GPL-3.0-or-later
// The pause play sequencer: plays the small display programs of the project's word list
// ps_daten (running lights of the payouts, start-up, attract, no-win and bubble shows).
//
// A block: header 0x0200 + n, S marker, start-phase entries, A marker, loop-phase
// entries, E marker, end-phase entries, K marker. An entry: 0x0400, length L, wait W,
// then (L - 3) / 2 pairs of image number and display kind; 0x0800 + k in the place of
// L, W, an image or a kind stands for variable k of the request.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/globals.h"
#include "display/zykl.h"
#include "mechanics/m_vm.h"
#include "base/fehler.h"

namespace {

constexpr uint16_t PS_KOPF = 0x0200;   // block header bit
constexpr uint16_t PS_EINTR = 0x0400;  // entry header
constexpr uint16_t PS_VAR = 0x0800;    // variable reference 0x0800 + k
constexpr uint16_t PS_S = 0x4000;
constexpr uint16_t PS_A = 0x2000;
constexpr uint16_t PS_E = 0x1000;
constexpr uint16_t PS_K = 0x8000;
constexpr uint16_t PS_UEBERGEHEN = 0xFFFF;  // wait value: skip the entry
constexpr int PS_VAR_ANZ = 10;

// Word at position `pos` of the running block. A position outside the word list reads
// as the block's end, so a block without its K marker stops at the end of the list.
uint16_t ps_wort(const T_PRJAUT* prj, int autnum, uint32_t pos) {
  uint32_t i = uint32_t(ps_blz_rt[autnum]) + pos;
  return i < PS_DATEN_MAX ? prj->ps_daten[i] : PS_K;
}

// First position behind the word list, counted from the running block.
uint32_t ps_listenende(int autnum) {
  return ps_blz_rt[autnum] < PS_DATEN_MAX ? PS_DATEN_MAX - ps_blz_rt[autnum] : 0;
}

// A data word with variables replaced.
uint16_t ps_wert(const T_DYNAUT* dyn, uint16_t w) {
  if (w >= PS_VAR && w < PS_VAR + PS_VAR_ANZ) return dyn->ps_set_var[w - PS_VAR];
  return w;
}

// The stop keys of a payout are off again once its block has finished.
void ps_tasten_aus(T_PRJAUT* prj) {
  prj->ergli[10].sperr = 0;
  prj->ergli[11].sperr = 0;
  prj->ergli[12].sperr = 0;
}

// Leaves the sequencer finished after a report, so that the next request starts cleanly.
int ps_abbruch(T_PRJAUT* prj, T_DYNAUT* dyn) {
  dyn->ps_akt_phase = PS_K;
  dyn->ps_set_phase = PS_K;
  dyn->ps_akt_zyk = 0;
  ps_tasten_aus(prj);
  return 0;
}

// The block search as it goes through the list: the first of the first ps_block_anz
// headers with number `block`; its start (the word after the header) into *start.
bool ps_kopf_such(const T_PRJAUT* prj, uint16_t block, uint32_t* start) {
  unsigned kopf_anz = 0;
  for (uint32_t i = 0; i < PS_DATEN_MAX && kopf_anz < prj->ps_block_anz; ++i) {
    uint16_t w = prj->ps_daten[i];
    if ((w & PS_KOPF) == 0) continue;
    if (uint16_t(w & ~PS_KOPF) == block) {
      *start = i + 1;
      return true;
    }
    ++kopf_anz;
  }
  return false;
}

// Marker positions of the block starting at `start`, up to the first K; missing markers
// point at the block's end.
struct PS_MARKEN {
  uint16_t s, a, e, k;
};
PS_MARKEN ps_marken(const T_PRJAUT* prj, uint32_t start) {
  const auto wort = [prj, start](uint32_t p) -> uint16_t {
    return start + p < PS_DATEN_MAX ? prj->ps_daten[start + p] : PS_K;
  };
  uint32_t ende = start < PS_DATEN_MAX ? PS_DATEN_MAX - start : 0;
  uint32_t pos_k = ende;
  for (uint32_t p = 0; p < ende; ++p) {
    if (wort(p) == PS_K) {
      pos_k = p;
      break;
    }
  }
  PS_MARKEN m = {uint16_t(pos_k), uint16_t(pos_k), uint16_t(pos_k), uint16_t(pos_k)};
  bool s = false, a = false, e = false;
  for (uint32_t p = 0; p < pos_k; ++p) {
    uint16_t w = wort(p);
    if (w == PS_S && !s) {
      m.s = uint16_t(p);
      s = true;
    } else if (w == PS_A && !a) {
      m.a = uint16_t(p);
      a = true;
    } else if (w == PS_E && !e) {
      m.e = uint16_t(p);
      e = true;
    }
  }
  return m;
}

// The blocks found so far, per machine: what the search and the marker scan gave for
// them, and how much of the list they looked at. The index keeps a copy of the list it
// was made from; a block is taken from it only while that part of the list and the
// block count are unchanged, otherwise the index starts anew. Block numbers up to
// kPsDirekt are found in one step, up to kPsBloecke blocks are kept; others are searched.
constexpr int kPsDirekt = 64;
constexpr int kPsBloecke = 64;
struct PS_INDEX {
  bool gemacht = false;
  uint16_t block_anz = 0;
  uint8_t daten[sizeof(uint16_t) * PS_DATEN_MAX] = {};
  int16_t direkt[kPsDirekt] = {};  // entry of block n, -1 none
  int n = 0;
  struct {
    uint16_t num;
    uint16_t start;
    uint32_t grenze;  // words [0, grenze) of the list decide this entry
    PS_MARKEN m;
  } bl[kPsBloecke] = {};
};
PS_INDEX ps_index[AUT_MAX];

const uint8_t* ps_liste(const T_PRJAUT* prj) {
  return reinterpret_cast<const uint8_t*>(prj) + offsetof(T_PRJAUT, ps_daten);
}

// The entry of `block` in machine autnum's index, made now if need be; -1 when the block
// is not kept (not found, or no room: the caller searches the list itself).
int ps_index_such(const T_PRJAUT* prj, int autnum, uint16_t block) {
  PS_INDEX& x = ps_index[autnum];
  const auto neu = [&x, prj] {
    x.gemacht = true;
    x.block_anz = prj->ps_block_anz;
    x.n = 0;
    for (int16_t& d : x.direkt) d = -1;
    std::memcpy(x.daten, ps_liste(prj), sizeof x.daten);
  };
  if (!x.gemacht || x.block_anz != prj->ps_block_anz) neu();
  int k = -1;
  if (block < kPsDirekt) {
    k = x.direkt[block];
  } else {
    for (int j = 0; j < x.n && k < 0; ++j)
      if (x.bl[j].num == block) k = j;
  }
  if (k >= 0) {
    if (std::memcmp(x.daten, ps_liste(prj), sizeof(uint16_t) * x.bl[k].grenze) == 0) return k;
    neu();  // the list has changed
  }
  if (x.n == kPsBloecke) return -1;
  uint32_t start = 0;
  if (!ps_kopf_such(prj, block, &start)) return -1;
  const PS_MARKEN m = ps_marken(prj, start);
  const uint32_t grenze = std::min<uint32_t>(PS_DATEN_MAX, start + m.k + 1u);
  // The entry is made from the list as it is now: the copy must agree with it there.
  if (std::memcmp(x.daten, ps_liste(prj), sizeof(uint16_t) * grenze) != 0) neu();
  k = x.n++;
  x.bl[k].num = block;
  x.bl[k].start = uint16_t(start);
  x.bl[k].m = m;
  x.bl[k].grenze = grenze;
  if (block < kPsDirekt) x.direkt[block] = int16_t(k);
  return k;
}

// Finds block ps_set_block and notes the positions of its markers. false = not stored.
bool ps_block_suchen(T_PRJAUT* prj, T_DYNAUT* dyn, int autnum) {
  const int k = ps_index_such(prj, autnum, dyn->ps_set_block);
  uint32_t start = 0;
  PS_MARKEN m;
  if (k >= 0) {
    start = ps_index[autnum].bl[k].start;
    m = ps_index[autnum].bl[k].m;
  } else {
    if (!ps_kopf_such(prj, dyn->ps_set_block, &start)) return false;
    m = ps_marken(prj, start);
  }
  ps_blz_rt[autnum] = uint16_t(start);
  dyn->merk_ph_s = m.s;
  dyn->merk_ph_a = m.a;
  dyn->merk_ph_e = m.e;
  dyn->merk_ph_k = m.k;
  return true;
}

// Position after advancing by `schritte` words, kept within the list.
uint16_t ps_weiter(int autnum, uint32_t pos, uint32_t schritte) {
  uint32_t ende = ps_listenende(autnum);
  uint32_t neu = pos + schritte;
  return uint16_t(neu > ende ? ende : neu);
}

}  // namespace

int paus_spiel(int autnum) {
  T_PRJAUT* prj = autsa.autoprj[autnum];
  T_DYNAUT* dyn = autsa.autodyn[autnum];

  // 1. Stop keys.
  if (dyn->ereig == 10 || dyn->ereig == 11 || dyn->ereig == 12) {
    if (dyn->ps_stop_tast_mode == 0) {
      dyn->ps_set_phase = PS_E;
    } else if (dyn->ps_stop_tast_mode == 1) {
      dyn->ps_akt_schleife = 1;
    }
  }

  // 2. Start of a requested block (not while the running one is in its start phase).
  if (dyn->ps_set_phase == PS_S && dyn->ps_akt_phase != PS_S) {
    dyn->phasen_zyk = 0;
    dyn->ps_akt_zeig = 0;
    dyn->ps_akt_zyk = 0;
    dyn->ps_akt_phase = PS_S;
    dyn->ps_akt_schleife = 0;
    if (!ps_block_suchen(prj, dyn, autnum)) {
      s_fehl(2,
             "Projektierungsfehler in Routine %s|3|In der Liste ps_daten[..]|kann der "
             "Datenblock %d|nicht gefunden werden !|1|Weiter",
             "paus_spiel", int(dyn->ps_set_block));
      return ps_abbruch(prj, dyn);
    }
  }

  // 3. Forced end: go on with the end phase (a wait in progress is served first).
  if (dyn->ps_set_phase == PS_E && (dyn->ps_akt_phase == PS_S || dyn->ps_akt_phase == PS_A)) {
    dyn->ps_akt_schleife = 0;
    dyn->ps_akt_zeig = ps_weiter(autnum, dyn->merk_ph_e, 1);
    dyn->ps_akt_phase = dyn->ps_set_phase = PS_E;
  }

  // 4. Markers, each tested once in this order. A finished sequencer stays on its K
  // marker; it also counts as there when its position is not (after a report, or with
  // a position loaded from a file), and so does one that never ran (phase 0).
  bool fertig = dyn->ps_akt_phase != PS_S && dyn->ps_akt_phase != PS_A &&
                dyn->ps_akt_phase != PS_E;
  if (!fertig && ps_wort(prj, autnum, dyn->ps_akt_zeig) == PS_S) {
    dyn->ps_akt_zeig = ps_weiter(autnum, dyn->ps_akt_zeig, 1);
    dyn->ps_akt_schleife = dyn->ps_set_schleife;
    dyn->ps_akt_phase = dyn->ps_set_phase = PS_S;
  }
  if (!fertig && ps_wort(prj, autnum, dyn->ps_akt_zeig) == PS_A) {
    dyn->ps_akt_zeig = ps_weiter(autnum, dyn->ps_akt_zeig, 1);
    dyn->ps_akt_phase = dyn->ps_set_phase = PS_A;
  }
  if (!fertig && ps_wort(prj, autnum, dyn->ps_akt_zeig) == PS_E) {
    if (dyn->ps_set_phase == PS_A && dyn->ps_akt_schleife > 0) {
      dyn->ps_akt_schleife = uint16_t(dyn->ps_akt_schleife - 1);
      dyn->ps_akt_zeig = ps_weiter(autnum, dyn->merk_ph_a, 1);
    } else {
      dyn->ps_akt_schleife = 0;
      dyn->ps_akt_zeig = ps_weiter(autnum, dyn->ps_akt_zeig, 1);
      dyn->ps_akt_phase = dyn->ps_set_phase = PS_E;
    }
  }
  if (fertig || ps_wort(prj, autnum, dyn->ps_akt_zeig) == PS_K) {
    dyn->ps_akt_phase = dyn->ps_set_phase = PS_K;
    if (dyn->ps_akt_zyk > 0) {
      dyn->ps_akt_zyk = uint16_t(dyn->ps_akt_zyk - 1);
      return 1;
    }
    dyn->ps_akt_zyk = 0;
    ps_tasten_aus(prj);
    return 0;
  }

  // 5. Entries.
  uint16_t w = ps_wort(prj, autnum, dyn->ps_akt_zeig);
  if (w != PS_EINTR) {
    s_fehl(2,
           "Projektierungsfehler in Routine %s|2|Bei der Bearbeitung wurde eine|unbekannte "
           "Blockkennung (%d) gefunden !|1|Weiter",
           "paus_spiel", int(w));
    return ps_abbruch(prj, dyn);
  }
  if (dyn->ps_akt_zyk > 0) {
    dyn->ps_akt_zyk = uint16_t(dyn->ps_akt_zyk - 1);
    return 1;
  }
  for (;;) {
    uint32_t pos = dyn->ps_akt_zeig;
    uint16_t lang = ps_wert(dyn, ps_wort(prj, autnum, pos + 1));
    uint16_t warte = ps_wert(dyn, ps_wort(prj, autnum, pos + 2));
    // An entry is at least its three head words long; a shorter length would never
    // move the position on.
    if (lang < 3) lang = 3;

    bool stop = false;
    bool zyklus_ende = false;
    if (warte != PS_UEBERGEHEN) {
      unsigned paare = (lang - 3u) / 2u;
      for (unsigned k = 0; k < paare; ++k) {
        uint16_t bild = ps_wert(dyn, ps_wort(prj, autnum, pos + 3 + 2 * k));
        uint16_t kop = ps_wert(dyn, ps_wort(prj, autnum, pos + 4 + 2 * k));
        zykl_eintr(autnum, bild, 0, 0, kop, 0);
        if (dyn->ps_akt_phase == PS_S) {
          if (bild == dyn->ps_set_s_stop_bild && kop == dyn->ps_set_s_stop_kop) {
            dyn->ps_akt_zeig = dyn->merk_ph_a;
            stop = true;
          }
        } else if (dyn->ps_akt_phase == PS_A) {
          if ((dyn->ps_akt_schleife == 0 ||
               (dyn->ps_stop_tast_mode == 1 && dyn->ps_akt_schleife == 1)) &&
              bild == dyn->ps_set_a_stop_bild && kop == dyn->ps_set_a_stop_kop) {
            dyn->ps_akt_zeig = dyn->merk_ph_e;
            dyn->ps_akt_schleife = 0;
            stop = true;
          }
        } else if (dyn->ps_akt_phase == PS_E) {
          if (bild == dyn->ps_set_e_stop_bild && kop == dyn->ps_set_e_stop_kop) {
            dyn->ps_akt_zeig = dyn->merk_ph_k;
            stop = true;
          }
        }
        if (stop) break;
      }
      if (warte > 0) {
        dyn->ps_akt_zyk = uint16_t(warte - 1);
        zyklus_ende = true;
      } else {
        dyn->ps_akt_zyk = 0;
      }
    }
    if (!stop) dyn->ps_akt_zeig = ps_weiter(autnum, pos, lang);
    if (stop || zyklus_ende || ps_wort(prj, autnum, dyn->ps_akt_zeig) != PS_EINTR) return 1;
  }
}
