// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool check: every check the game makes when it loads and plays a machine, made at
// once and listed, and the ones it leaves to luck.
//
// The files are read by the system's own loaders (project, colour table, pictures); their
// reports are switched off while the check runs and each failure is explained here
// instead. Everything the game only relies on (list ends, indices, references between
// tables, the sequencer and display programs) is checked against the rules of the routines
// that read it. A finding names the file, the field with its index and what is wrong.
#include <sys/stat.h>

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "check_simulate.h"
#include "app/bilali.h"
#include "app/m_main.h"
#include "base/cp437.h"
#include "data/globals.h"
#include "display/basaus.h"
#include "display/bild.h"
#include "display/klang.h"
#include "files/m_ls.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_host.h"
#include "tool.h"
#include "ui/anleit.h"
#include "ui/dateiwahl.h"
#include "ui/dialoge.h"
#include "ui/warnfeld.h"

namespace {

struct Pruefung {
  std::vector<CheckFinding>* out;
  std::string datei;  // the file the findings are about

  void add(const std::string& field, const std::string& text) const {
    out->push_back(CheckFinding{datei, field, text});
  }
};

// Size of a file of the game directory, -1 when it is missing.
long datei_groesse(const std::string& dos) {
  std::string host;
  if (!pc_host_resolve(dos.c_str(), &host)) return -1;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return long(st.st_size);
}

bool datei_lesen(const std::string& dos, std::vector<uint8_t>* data) {
  PC_FILE* f = pc_fopen(dos.c_str(), "rb");
  if (f == nullptr) return false;
  data->clear();
  uint8_t buf[4096];
  size_t n;
  while ((n = pc_fread(buf, 1, sizeof buf, f)) > 0) data->insert(data->end(), buf, buf + n);
  pc_fclose(f);
  return true;
}

// Why an image file does not load, by looking at it.
std::string bild_grund(const std::string& dos) {
  long n = datei_groesse(dos);
  if (n < 0) return "the file is missing";
  std::vector<uint8_t> d;
  if (!datei_lesen(dos, &d)) return "the file cannot be opened";
  if (d.size() < sizeof(T_BILD))
    return fmt("the file has %ld bytes, shorter than the 42-byte image header", n);
  T_BILD k;
  std::memcpy(&k, d.data(), sizeof k);
  long want = 42;
  if (k.sp_mode == 0) want += long(uint16_t(k.b * k.h * k.pl_anz));
  if (k.sp_mode == 1)
    for (int p = 0; p < 4; ++p)
      if (k.dat_pl[p] != 0) want += long(uint16_t(k.b * k.h));
  if (n < want) return fmt("the file has %ld bytes, its header asks for %ld", n, want);
  return "the image loader refuses it (no memory for its size?)";
}

// ---------------------------------------------------------------------------------------
// The image set as the set-up builds it, with the headers of the pictures.

struct Slot {
  bool eingetragen = false;  // entered into the image set
  int eintrag = -1;          // list position
  int bsp = -1;
  int mode = 0;
  int verw = -1;
  int x_off = 0, y_off = 0;
  bool bild = false;         // a loadable picture (own or shared)
  T_BILD kopf{};
  std::string datei;         // the picture file
};

struct Maschine {
  int autnum = 1;
  std::string pda;        // project file (DOS path)
  T_PRJAUT* prj = nullptr;
  bool halle = false;
  Slot slot[BILD_MAX];
  std::vector<CheckFinding>* out = nullptr;
  std::map<int, std::string> weg;  // images taken off (display kind 1) and by what
};

std::string bild_datei(const T_PRJAUT* prj, const char* name) {
  return std::string(prj->bild_pfad, strnlen(prj->bild_pfad, VERZ_LEN)) +
         std::string(name, strnlen(name, BILD_NAM_LEN)) +
         std::string(prj->bild_ext, strnlen(prj->bild_ext, EXT_LEN));
}

// Loads a picture with the system's loader; keeps its header.
bool bild_laden(Maschine& m, const char* name, T_BILD* kopf) {
  char n[BILD_NAM_LEN + 1] = {};
  std::memcpy(n, name, BILD_NAM_LEN);
  T_BILD* bz = s_bild_lad(n, m.autnum);
  if (bz == nullptr) return false;
  *kopf = *bz;
  s_bild_loesch(bz);
  return true;
}

void pruef_text(const Pruefung& p, const char* name, const char* s, size_t n) {
  if (strnlen(s, n) == n)
    p.add(name, fmt("the text fills all %zu bytes without a terminator", n));
}

// ---------------------------------------------------------------------------------------
// Image list (set-up rules and what the display needs).

// The game's own set-up of the image set (init_bilali) on a copy of the project: which
// entries it enters. The rules below explain why it leaves one out.
T_BIAUT* spiel_bildsatz(Maschine& m) {
  auto* sa = static_cast<T_BIAUT*>(pc_farmalloc(sizeof(T_BIAUT)));
  if (sa == nullptr) return nullptr;
  sa->max = BILD_MAX;
  sa->akt = sa->mode = 0;
  sa->x_off = sa->y_off = 0;
  for (T_BISA& b : sa->bildsatz) {
    b = T_BISA{};
    b.bsp = -1;
    b.anz_sperr = 6;
  }
  static T_PRJAUT kopie;
  kopie = *m.prj;  // the set-up rewrites the list's end
  autsa.autosatz[m.autnum] = sa;
  autsa.autoprj[m.autnum] = &kopie;
  const int rc = init_bilali(m.autnum);
  autsa.autoprj[m.autnum] = m.prj;
  if (rc != 0) return nullptr;  // no memory for a colour table: the set was released
  return sa;
}

void pruef_bilali(Maschine& m) {
  Pruefung p{m.out, m.pda};
  T_PRJAUT* prj = m.prj;
  const T_BIAUT* spiel = spiel_bildsatz(m);
  int ende = -1;
  for (int a = 0; a < BILD_MAX; ++a)
    if (prj->bilali[a].num == -2) {
      ende = a;
      break;
    }
  int n = ende;
  if (ende < 0) {
    n = prj->bilali_akt <= BILD_MAX ? prj->bilali_akt : BILD_MAX;
    p.add("bilali", fmt("the list has no end mark (num -2); the set-up then walks to "
                        "bilali_akt = %u",
                        unsigned(prj->bilali_akt)));
  }
  std::map<int, int> erst;  // image number -> first entry
  for (int a = 0; a < n; ++a) {
    const T_BILALI& e = prj->bilali[a];
    const std::string f = fmt("bilali[%d]", a);
    if (e.num == -1) continue;
    if (e.num < -2) {
      p.add(f + ".num", fmt("%d is neither an image number nor -1 (empty) or -2 (end)", e.num));
      continue;
    }
    if (e.num >= BILD_MAX) {
      p.add(f + ".num", fmt("%d is not below BILD_MAX (%d); the set-up skips the entry", e.num,
                            BILD_MAX));
      continue;
    }
    if (e.num != a)
      p.add(f + ".num", fmt("entry %d describes image %d; shared pictures (verw) rely on entry "
                            "k describing image k",
                            a, e.num));
    if (erst.count(e.num) != 0) {
      p.add(f + ".num", fmt("image %d is described a second time (first by bilali[%d])", e.num,
                            erst[e.num]));
      continue;
    }
    erst[e.num] = a;
    pruef_text(p, (f + ".name").c_str(), e.name, BILD_NAM_LEN);
    const int bsp = e.bsp;
    const bool bsp_ok = bsp == -1 || (bsp >= 0 && bsp <= 3) || (bsp >= 10 && bsp <= 13);
    if (!bsp_ok)
      p.add(f + ".bsp", fmt("storage mode %d is none of -1, 0-3, 10-13", bsp));
    if (e.mode != 0 && e.mode != 2)
      p.add(f + ".mode", fmt("raster mode %d is neither 0 (opaque) nor 2 (overlay)", e.mode));
    Slot& s = m.slot[e.num];
    s.eintrag = a;
    s.bsp = bsp;
    s.mode = e.mode;
    s.verw = e.verw;
    s.x_off = e.x_off;
    s.y_off = e.y_off;
    bool fehl = false;
    if (e.verw == -1) {
      if (bsp >= 0) {
        if (e.name[0] == 0) {
          p.add(f + ".name", "no file name for an image with its own picture (verw -1)");
          fehl = bsp <= 2;
        } else {
          s.datei = bild_datei(prj, e.name);
          // Pictures of storage modes 0-2 are loaded by the set-up; the others when shown.
          if (bild_laden(m, e.name, &s.kopf)) {
            s.bild = true;
          } else {
            Pruefung pb{m.out, s.datei};
            pb.add(fmt("image %d (bilali[%d])", e.num, a),
                   "cannot be loaded: " + bild_grund(s.datei));
            fehl = bsp <= 2;
          }
        }
      }
    } else if (bsp >= 0 && bsp <= 2) {
      // A shared picture: the set-up's three rules.
      if (bsp != 2)
        p.add(f + ".bsp", fmt("%d, but a shared picture (verw %d) needs storage mode 2", bsp,
                              e.verw)),
            fehl = true;
      if (e.verw < 0 || e.verw >= BILD_MAX) {
        p.add(f + ".verw", fmt("%d is no image number", e.verw));
        fehl = true;
      } else {
        const Slot& z = m.slot[e.verw];
        const T_BILALI& ze = prj->bilali[e.verw];
        if (ze.bsp != 2)
          p.add(f + ".verw", fmt("points at bilali[%d], whose storage mode is %d, not 2",
                                 int(e.verw), int(ze.bsp))),
              fehl = true;
        if (!(z.eingetragen && z.bild && z.eintrag < a))
          p.add(f + ".verw",
                fmt("image %d has no picture in memory when this entry is set up (it must be "
                    "an earlier entry whose picture loads)",
                    int(e.verw))),
              fehl = true;
        if (z.bild) {
          s.bild = true;
          s.kopf = z.kopf;
          s.datei = z.datei;
        }
      }
    } else if (bsp >= 0) {
      p.add(f + ".verw", fmt("%d, but only storage modes 0-2 can share a picture (bsp %d)",
                             int(e.verw), bsp));
      fehl = true;
    }
    if (bsp >= 0) {
      // the game's verdict; the rules above name the reason when it leaves an entry out
      const bool drin = spiel != nullptr ? spiel->bildsatz[e.num].bsp >= 0 : !fehl;
      if (!drin && !fehl)
        p.add(f, fmt("the set-up of the image set leaves image %d out", e.num));
      s.eingetragen = drin;
    }
    if (s.eingetragen && s.bild) {
      const int x = s.kopf.x + s.x_off, y = s.kopf.y + s.y_off;
      if (x < 0 || y < 0 || x + s.kopf.b > 80 || y + s.kopf.h > 480)
        p.add(f, fmt("image %d lies at columns %d-%d, lines %d-%d, outside the screen "
                     "(0-79, 0-479)",
                     e.num, x, x + s.kopf.b - 1, y, y + s.kopf.h - 1));
    }
  }
}

// An image number a table names: it must be in the image set.
bool bild_da(const Maschine& m, int bild) {
  return bild >= 0 && bild < BILD_MAX && m.slot[bild].eintrag >= 0 && m.slot[bild].bsp >= 0;
}

void braucht_bild(const Maschine& m, const std::string& field, int bild,
                  const char* wozu = "image") {
  Pruefung p{m.out, m.pda};
  if (bild < 0 || bild >= BILD_MAX)
    p.add(field, fmt("%s %d is no image number (0-299)", wozu, bild));
  else if (m.slot[bild].eintrag < 0 || m.slot[bild].bsp < 0)
    p.add(field, fmt("%s %d is not in the image list (bilali) as an image to show", wozu, bild));
  // (an entry that fails its own checks is reported once, at the entry)
}

// ---------------------------------------------------------------------------------------
// Display sequences (bas_daten): where the game finds a block and a sequence.

struct BasFund {
  int block_pos = -1;  // word of the block marker
  int seq_pos = -1;    // word of the sequence marker
  int seq_block = -1;  // block the sequence lies in
};

BasFund bas_such(const T_PRJAUT* prj, int block, int sequenz) {
  BasFund f;
  unsigned bloecke = 0;
  int i = 0;
  for (; i < BAS_DATEN_MAX; ++i) {
    if ((prj->bas_daten[i] & 0x200) == 0) continue;
    ++bloecke;
    if (bloecke > prj->bas_block_anz) return f;
    if (int(prj->bas_daten[i] & uint16_t(~0x200)) == block) break;
  }
  if (i >= BAS_DATEN_MAX) return f;
  f.block_pos = i;
  int zaehl = 0, akt_block = block;
  for (++i; i < BAS_DATEN_MAX; ++i) {
    uint16_t w = prj->bas_daten[i];
    if (w & 0x200) akt_block = int(w & uint16_t(~0x200));
    if (w != 0x400) continue;
    if (zaehl == sequenz) {
      f.seq_pos = i;
      f.seq_block = akt_block;
      return f;
    }
    ++zaehl;
  }
  return f;
}

// Whether the system's bas_aus finds the sequence (the entries it makes are dropped again).
bool bas_spiel(const Maschine& m, int block, int sequenz) {
  const int rc = bas_aus(m.autnum, block, sequenz);
  zykopl.bi_akt = 0;
  zykopl.blk_akt = 0;
  for (T_BZU_ANZ& z : bzu_anz) z.anf_bild = z.end_bild = z.zuf_bild = -1;
  return rc == 0;
}

void braucht_bas(const Maschine& m, const std::string& field, int block, int sequenz,
                 const char* wozu) {
  Pruefung p{m.out, m.pda};
  BasFund f = bas_such(m.prj, block, sequenz);
  const bool gefunden = bas_spiel(m, block, sequenz);
  if (!gefunden && f.seq_pos >= 0)
    p.add(field, fmt("display block %d, sequence %d (%s): the display does not find it", block,
                     sequenz, wozu));
  else if (f.block_pos < 0)
    p.add(field, fmt("display block %d (%s) is not in bas_daten", block, wozu));
  else if (f.seq_pos < 0)
    p.add(field, fmt("display block %d has no sequence %d (%s)", block, sequenz, wozu));
  else if (f.seq_block != block)
    p.add(field, fmt("display block %d has no sequence %d (%s): the game would show a "
                     "sequence of block %d instead",
                     block, sequenz, wozu, f.seq_block));
}

void pruef_bas(Maschine& m) {
  Pruefung p{m.out, m.pda};
  const T_PRJAUT* prj = m.prj;
  unsigned bloecke = 0;
  std::set<int> gesehen;
  int block = -1;
  bool ende = false;
  for (int i = 0; i < BAS_DATEN_MAX && !ende;) {
    const uint16_t w = prj->bas_daten[i];
    if (w & 0x200) {
      ++bloecke;
      if (bloecke > prj->bas_block_anz) {
        ende = true;
        break;
      }
      block = int(w & uint16_t(~0x200));
      if (!gesehen.insert(block).second)
        p.add(fmt("bas_daten[%d]", i),
              fmt("display block %d is stored a second time; the game finds the first", block));
      ++i;
      continue;
    }
    if (w == 0x400) {
      if (i + 1 >= BAS_DATEN_MAX) {
        p.add(fmt("bas_daten[%d]", i), "a sequence marker without a length word");
        break;
      }
      const uint16_t L = prj->bas_daten[i + 1];
      if (L < 2 || (L - 2) % 5 != 0) {
        p.add(fmt("bas_daten[%d]", i + 1),
              fmt("length %u of a sequence of block %d is not 2 + 5 x entries", unsigned(L),
                  block));
      }
      const int n = L >= 2 ? (L - 2) / 5 : 0;
      int einmal = 0;  // one-shot entries of the sequence
      if (i + L > BAS_DATEN_MAX) {
        p.add(fmt("bas_daten[%d]", i + 1),
              fmt("the sequence of block %d runs past the end of the list", block));
        break;
      }
      for (int k = 0; k < n; ++k) {
        const int e = i + 2 + 5 * k;
        for (int j = 0; j < 5; ++j) {
          const uint16_t v = prj->bas_daten[e + j];
          if (v == 0x400 || (v & 0x200))
            p.add(fmt("bas_daten[%d]", e + j),
                  fmt("entry word %u of block %d looks like a marker (0x400 or bit 9)",
                      unsigned(v), block));
        }
        const int bild = prj->bas_daten[e], mode = prj->bas_daten[e + 3],
                  zyk = prj->bas_daten[e + 4];
        braucht_bild(m, fmt("bas_daten[%d] (block %d)", e, block), bild);
        if ((mode == 1 || mode == 2) && bild < BILD_MAX && !m.weg.count(bild))
          m.weg[bild] = fmt("display block %d", block);
        if (mode != 2) ++einmal;
        if (mode > 6)
          p.add(fmt("bas_daten[%d] (block %d)", e + 3, block),
                fmt("display kind %d is none of 0-6", mode));
        if ((mode == 0 || mode == 1) && zyk > bild)
          for (int b = bild + 1; b <= zyk; ++b)
            if (!bild_da(m, b)) {
              braucht_bild(m, fmt("bas_daten[%d] (block %d, random range %d-%d)", e + 4, block,
                                  bild, zyk),
                           b);
              break;
            }
      }
      if (einmal > ZYKOPL_BI_MAX)
        p.add(fmt("bas_daten[%d]", i),
              fmt("a sequence of block %d enters %d images at once; the cycle copy list takes %d",
                  block, einmal, ZYKOPL_BI_MAX));
      i += L >= 2 ? L : 2;
      continue;
    }
    if (w != 0 && block >= 0)
      p.add(fmt("bas_daten[%d]", i),
            fmt("word %u of block %d is neither a marker nor part of a sequence", unsigned(w),
                block));
    ++i;
  }
  if (!ende)
    p.add("bas_daten", fmt("the list lacks the closing block marker after its %u blocks "
                           "(bas_block_anz)",
                           unsigned(prj->bas_block_anz)));
}

// ---------------------------------------------------------------------------------------
// Sequencer program (ps_daten).

constexpr uint16_t PS_S = 0x4000, PS_A = 0x2000, PS_E = 0x1000, PS_K = 0x8000,
                   PS_EINTR = 0x0400, PS_VAR = 0x0800;

bool ps_marke(uint16_t w) { return w == PS_S || w == PS_A || w == PS_E || w == PS_K; }

struct PsEintrag {
  int pos;     // word of the entry header
  int phase;   // 0 start, 1 loop, 2 end phase
  uint16_t W;  // the wait word (a literal or a variable)
  std::vector<uint16_t> paare;  // image and kind words
};

struct PsBlock {
  int kopf = -1;       // word of the header
  int schleife = 0;    // entries in the loop phase
  std::vector<std::pair<int, int>> paare_a, paare_e;  // literal pairs of loop and end phase
  std::vector<PsEintrag> eintraege;
};

// The block the sequencer finds for a request, or kopf -1.
PsBlock ps_such(const T_PRJAUT* prj, int block) {
  PsBlock b;
  unsigned kopf_anz = 0;
  for (int i = 0; i < PS_DATEN_MAX && kopf_anz < prj->ps_block_anz; ++i) {
    const uint16_t w = prj->ps_daten[i];
    if ((w & 0x200) == 0) continue;
    if (int(w & uint16_t(~0x200)) == block) {
      b.kopf = i;
      return b;
    }
    ++kopf_anz;
  }
  return b;
}

// Walks one block, reports what the sequencer would stumble over, collects its pairs.
void ps_block_pruef(Maschine& m, PsBlock* b) {
  Pruefung p{m.out, m.pda};
  const T_PRJAUT* prj = m.prj;
  const int nr = prj->ps_daten[b->kopf] & ~0x200;
  const uint16_t erwartet[4] = {PS_S, PS_A, PS_E, PS_K};
  const char* namen[4] = {"S (0x4000)", "A (0x2000)", "E (0x1000)", "K (0x8000)"};
  int phase = -1;  // index of the last marker seen
  int i = b->kopf + 1;
  auto wort_ok = [&](int pos, const char* was) {
    const uint16_t v = prj->ps_daten[pos];
    if ((v & 0xFF00) == PS_VAR) {
      if ((v & 0xFF) > 9)
        p.add(fmt("ps_daten[%d] (block %d)", pos, nr),
              fmt("%s refers to variable %d; there are 0-9", was, v & 0xFF));
      return false;  // a variable: its value is not known here
    }
    if (v >= 512 || ps_marke(v))
      p.add(fmt("ps_daten[%d] (block %d)", pos, nr),
            fmt("%s %u is not below 512 (or equals a marker): a later block search counts it "
                "as a header",
                was, unsigned(v)));
    return true;
  };
  while (i < PS_DATEN_MAX) {
    const uint16_t w = prj->ps_daten[i];
    if (ps_marke(w)) {
      int k = 0;
      while (erwartet[k] != w) ++k;
      if (k != phase + 1) {
        p.add(fmt("ps_daten[%d] (block %d)", i, nr),
              fmt("marker %s where %s is expected (order S, A, E, K, each once)", namen[k],
                  phase + 1 < 4 ? namen[phase + 1] : "nothing"));
        if (k <= phase) return;
      }
      phase = k;
      ++i;
      if (w == PS_K) return;
      continue;
    }
    if (w == PS_EINTR && phase >= 0) {
      if (i + 2 >= PS_DATEN_MAX) break;
      if (!wort_ok(i + 1, "the length")) return;  // a length from a variable: not followed
      const uint16_t L = prj->ps_daten[i + 1];
      if (L < 3 || (L - 3) % 2 != 0) {
        p.add(fmt("ps_daten[%d] (block %d)", i + 1, nr),
              fmt("entry length %u is not 3 + 2 x pairs", unsigned(L)));
        if (L < 3) return;
      }
      wort_ok(i + 2, "the wait");
      if (i + L > PS_DATEN_MAX) break;
      if (phase == 1) ++b->schleife;
      PsEintrag pe{i, phase, prj->ps_daten[i + 2], {}};
      for (int k = i + 3; k + 1 < i + L; k += 2) {
        pe.paare.push_back(uint16_t(prj->ps_daten[k]));
        pe.paare.push_back(uint16_t(prj->ps_daten[k + 1]));
      }
      if (phase >= 0 && phase <= 2) b->eintraege.push_back(pe);
      for (int k = i + 3; k + 1 < i + L; k += 2) {
        const bool bild_lit = wort_ok(k, "the image");
        const bool kop_lit = wort_ok(k + 1, "the display kind");
        const int bild = prj->ps_daten[k], kop = prj->ps_daten[k + 1];
        if (bild_lit) braucht_bild(m, fmt("ps_daten[%d] (block %d)", k, nr), bild);
        if (kop_lit && kop > 6)
          p.add(fmt("ps_daten[%d] (block %d)", k + 1, nr),
                fmt("display kind %d is none of 0-6", kop));
        if (bild_lit && kop_lit) {
          if (phase == 1) b->paare_a.push_back({bild, kop});
          if (phase == 2) b->paare_e.push_back({bild, kop});
        }
      }
      i += L;
      continue;
    }
    p.add(fmt("ps_daten[%d] (block %d)", i, nr),
          fmt("word %u is neither a marker nor an entry header: the sequencer reports an "
              "unknown block code and stops",
              unsigned(w)));
    return;
  }
  p.add(fmt("ps_daten (block %d)", nr), "the block runs to the end of the list without K");
}

void pruef_ps(Maschine& m, std::map<int, PsBlock>* bloecke) {
  Pruefung p{m.out, m.pda};
  const T_PRJAUT* prj = m.prj;
  unsigned kopf_anz = 0;
  for (int i = 0; i < PS_DATEN_MAX; ++i) {
    const uint16_t w = prj->ps_daten[i];
    if ((w & 0x200) == 0) continue;
    if (kopf_anz >= prj->ps_block_anz) break;
    ++kopf_anz;
    const int nr = w & ~0x200;
    if (bloecke->count(nr) != 0) {
      p.add(fmt("ps_daten[%d]", i),
            fmt("sequencer block %d is stored a second time; the game plays the first", nr));
      continue;
    }
    PsBlock b;
    b.kopf = i;
    ps_block_pruef(m, &b);
    (*bloecke)[nr] = b;
    // skip to the block's K so that its data words are not taken for headers here
    for (++i; i < PS_DATEN_MAX && prj->ps_daten[i] != PS_K; ++i) {
    }
  }
  if (kopf_anz < prj->ps_block_anz)
    p.add("ps_block_anz", fmt("%u blocks are announced, %u are stored",
                              unsigned(prj->ps_block_anz), kopf_anz));
}

// A block the game requests, with the laps it asks for.
void braucht_ps(Maschine& m, std::map<int, PsBlock>& bloecke, int block, int runden,
                const char* wozu) {
  Pruefung p{m.out, m.pda};
  PsBlock f = ps_such(m.prj, block);
  if (f.kopf < 0 || bloecke.count(block) == 0) {
    p.add("ps_daten", fmt("sequencer block %d (%s) is not stored within ps_block_anz blocks",
                          block, wozu));
    return;
  }
  if (runden > 0 && bloecke[block].schleife == 0)
    p.add(fmt("ps_daten[%d] (block %d)", f.kopf, block),
          fmt("the loop phase is repeated (%d extra laps, %s) but has no entries", runden,
              wozu));
}

// A block as one request plays it: the variables the request sets are known, the others
// keep whatever an earlier request left (not looked at). Images the entries switch must be
// in the image set; images taken off are noted for the removal check.
struct PsVar {
  bool bekannt[10] = {};
  uint16_t wert[10] = {};
  void setzen(int k, uint16_t v) { bekannt[k] = true, wert[k] = v; }
};

// Returns the pairs (image, kind) each phase switches under this request (0 start, 1 loop,
// 2 end phase), as far as the request's variables tell them.
using PsPaare = std::vector<std::pair<int, int>>;
void ps_kontext(Maschine& m, const PsBlock& b, const PsVar& v, const std::string& wozu,
                PsPaare phasen[3] = nullptr) {
  Pruefung p{m.out, m.pda};
  const int nr = m.prj->ps_daten[b.kopf] & ~0x200;
  // value of a word: false when it is a variable the request does not set
  auto wert = [&](uint16_t w, uint16_t* out, int* var) {
    *var = -1;
    if ((w & 0xFF00) == PS_VAR) {
      *var = w & 0xFF;
      if (*var > 9 || !v.bekannt[*var]) return false;
      *out = v.wert[*var];
      return true;
    }
    *out = w;
    return true;
  };
  for (const PsEintrag& e : b.eintraege) {
    uint16_t W;
    int var;
    if (wert(e.W, &W, &var) && W == 0xFFFF) continue;  // skipped entry
    for (size_t k = 0; k + 1 < e.paare.size(); k += 2) {
      uint16_t bild = 0, kop = 0;
      int vb, vk;
      const bool bb = wert(e.paare[k], &bild, &vb), kb = wert(e.paare[k + 1], &kop, &vk);
      if (bb && vb >= 0 && !bild_da(m, bild))
        p.add(fmt("ps_daten[%d] (block %d)", e.pos, nr),
              fmt("%s: variable %d gives image %d, which is not in the image list", wozu.c_str(),
                  vb, int(int16_t(bild))));
      if (kb && vk >= 0 && kop > 6)
        p.add(fmt("ps_daten[%d] (block %d)", e.pos, nr),
              fmt("%s: variable %d gives display kind %u", wozu.c_str(), vk, unsigned(kop)));
      if (bb && kb && (kop == 1 || kop == 2) && bild < BILD_MAX && !m.weg.count(bild))
        m.weg[bild] = fmt("sequencer block %d", nr);
      if (bb && kb && phasen != nullptr) phasen[e.phase].push_back({bild, kop});
    }
  }
}

// Every image that is taken off without a saved background must be a one-plane image:
// clearing or AND-NOT-ing several planes is no faithful removal (the game reports it).
void pruef_entfernen(Maschine& m) {
  Pruefung p{m.out, m.pda};
  for (auto& [bild, wer] : m.weg) {
    const Slot& s = m.slot[bild];
    if (s.bild && s.bsp >= 0 && s.bsp < 10 && s.kopf.pl_anz > 1)
      p.add(fmt("bilali[%d].bsp", s.eintrag),
            fmt("image %d is taken off by %s, has %d planes and storage mode %d: it needs a "
                "background save (storage mode 10-13) or a single plane",
                bild, wer.c_str(), int(s.kopf.pl_anz), s.bsp));
  }
}

// ---------------------------------------------------------------------------------------
// The machine's tables.

bool gewinn_ok(int g) { return g == -1 || (g >= 0 && g < GWERM_MAX); }

void pruef_tabellen(Maschine& m) {
  Pruefung p{m.out, m.pda};
  T_PRJAUT* prj = m.prj;

  // Texts.
  pruef_text(p, "aut_name", prj->aut_name, AUT_NAME_LEN);
  pruef_text(p, "bild_pfad", prj->bild_pfad, VERZ_LEN);
  pruef_text(p, "bild_ext", prj->bild_ext, EXT_LEN);
  pruef_text(p, "farb_pfadnam", prj->farb_pfadnam, PFAD_LEN);
  pruef_text(p, "sdat_pfadnam", prj->sdat_pfadnam, PFAD_LEN);
  pruef_text(p, "qbid_pfad", prj->qbid_pfad, VERZ_LEN);
  pruef_text(p, "qbid_ext", prj->qbid_ext, EXT_LEN);
  pruef_text(p, "anleit_pfad", prj->anleit_pfad, PFAD_LEN);

  // Paths: 8.3 names as the DOS services take them (a longer one names no file), inside
  // the game directory, their directories present.
  auto kein_83 = [](const std::string& pfad) {
    return !pc_host_dos_path_ok(pfad.c_str()) && pfad.find("..") == std::string::npos &&
           pfad.find(':') == std::string::npos && pfad[0] != '\\' && pfad[0] != '/';
  };
  auto nicht_83 = [&](const char* name, const std::string& pfad) {
    p.add(name, "\"" + cp437::to_utf8(pfad.c_str()) +
                    "\" is not a valid DOS path: every name at most 8 characters, a dot and "
                    "3 more (the program finds no such file)");
  };
  const std::pair<const char*, const char*> pfade[] = {
      {"bild_pfad", prj->bild_pfad}, {"farb_pfadnam", prj->farb_pfadnam},
      {"sdat_pfadnam", prj->sdat_pfadnam}, {"anleit_pfad", prj->anleit_pfad}};
  for (auto& [name, wert] : pfade) {
    const size_t n = std::strcmp(name, "bild_pfad") == 0 ? VERZ_LEN : PFAD_LEN;
    const std::string pfad(wert, strnlen(wert, n));
    std::string host;
    if (!pfad.empty() && kein_83(pfad))
      nicht_83(name, pfad);
    else if (pfad.empty() || !pc_host_resolve(pfad.c_str(), &host))
      p.add(name, "\"" + cp437::to_utf8(pfad.c_str()) +
                      "\" is no path inside the game directory, or a directory on the way is "
                      "missing");
  }
  // The picture names' parts: a directory and an extension around an 8-character name.
  const std::pair<const char*, std::string> teile[] = {
      {"bild_ext", "X" + std::string(prj->bild_ext, strnlen(prj->bild_ext, EXT_LEN))},
      {"qbid_pfad", std::string(prj->qbid_pfad, strnlen(prj->qbid_pfad, VERZ_LEN)) + "X"},
      {"qbid_ext", "X" + std::string(prj->qbid_ext, strnlen(prj->qbid_ext, EXT_LEN))}};
  for (auto& [name, probe] : teile)
    if (kein_83(probe)) nicht_83(name, probe.substr(probe[0] == 'X' ? 1 : 0,
                                                    probe.size() - 1));

  // Base pictures.
  braucht_bild(m, "base picture", 189);
  braucht_bild(m, "base picture", 190);

  // Event list.
  if (prj->ergli_akt > ERGLI_MAX)
    p.add("ergli_akt", fmt("%u events in use, the list holds %d", unsigned(prj->ergli_akt),
                           ERGLI_MAX));
  else if (prj->ergli_akt < 31)
    p.add("ergli_akt", fmt("%u events in use: the game's events %u-30 can never fire",
                           unsigned(prj->ergli_akt), unsigned(prj->ergli_akt)));
  const int n_ereig = prj->ergli_akt < ERGLI_MAX ? prj->ergli_akt : ERGLI_MAX;
  for (int e = 0; e < n_ereig; ++e) {
    const T_EREIGSA& r = prj->ergli[e];
    const std::string f = fmt("ergli[%d]", e);
    if (r.art & ~0x33u) p.add(f + ".art", fmt("unknown trigger bits 0x%X", r.art & ~0x33u));
    if ((r.art & 0x03) && (r.x1 > r.x2 || r.y1 > r.y2))
      p.add(f, fmt("the hot rectangle %d,%d-%d,%d is empty", r.x1, r.y1, r.x2, r.y2));
    if (r.c_code[2] != 0) p.add(f + ".c_code", "the third byte is not the terminator");
    if ((r.art & 0x20) && r.s_code == 0) p.add(f + ".s_code", "scan code trigger without a scan code");
  }
  if (n_ereig > 0 && (prj->ergli[0].sperr != 1 || (prj->ergli[0].art & 0x33) == 0))
    p.add("ergli[0]", "event 0 (end the program) is not enabled with a trigger: the program "
                      "cannot be ended");

  // Lamps that can burn out.
  const int nl = prj->lamp_durch[0][0];
  if (nl < 0 || nl >= LAMP_MAX) {
    p.add("lamp_durch[0][0]", fmt("%d lamps; the table has room for 0-%d", nl, LAMP_MAX - 1));
  } else {
    for (int k = 1; k <= nl; ++k) {
      braucht_bild(m, fmt("lamp_durch[0][%d]", k), prj->lamp_durch[0][k], "lamp");
      if (prj->lamp_durch[1][k] != -1)
        braucht_bild(m, fmt("lamp_durch[1][%d]", k), prj->lamp_durch[1][k], "second image");
    }
  }

  // Phase waits.
  int k_end = -1;
  for (int k = 0; k < PHW_MAX; ++k)
    if (prj->phw_zyk[k].gew_phase == -1) {
      k_end = k;
      break;
    }
  if (k_end < 0) p.add("phw_zyk", "no entry with gew_phase -1 ends the list");
  for (int k = 0; k < (k_end < 0 ? PHW_MAX : k_end); ++k) {
    const T_PHWZYK& w = prj->phw_zyk[k];
    if (w.zyk_min < 0 || w.zyk_max < w.zyk_min)
      p.add(fmt("phw_zyk[%d]", k), fmt("cycles %d-%d are no range", w.zyk_min, w.zyk_max));
    if (w.gew_phase < 0 || w.gew_phase > 3)
      p.add(fmt("phw_zyk[%d].gew_phase", k), fmt("%d is no win-report stage (0-3)", w.gew_phase));
  }

  // Reels.
  if (prj->walz_anz_akt > WALZ_MAX)
    p.add("walz_anz_akt", fmt("%u reels, at most %d", unsigned(prj->walz_anz_akt), WALZ_MAX));
  const int nw = prj->walz_anz_akt < WALZ_MAX ? prj->walz_anz_akt : WALZ_MAX;
  for (int r = 0; r < nw; ++r) {
    const int la = prj->walz_lauf_akt[r];
    if (la < 1 || la > WALZ_LAUF_MAX)
      p.add(fmt("walz_lauf_akt[%d]", r), fmt("%d spinning images, 1-%d are used", la,
                                             WALZ_LAUF_MAX));
    for (int i = 0; i < la && i < WALZ_LAUF_MAX; ++i)
      braucht_bild(m, fmt("walz_lauf_num[%d][%d]", r, i), prj->walz_lauf_num[r][i],
                   "spinning image");
    const int b0 = prj->walz_bereich[r][0], b1 = prj->walz_bereich[r][1];
    const int anz = b1 - b0 + 1;
    if (anz < 1 || anz > WALZ_POS_MAX) {
      p.add(fmt("walz_bereich[%d]", r), fmt("symbols %d-%d: 1-%d symbols are possible", b0, b1,
                                            WALZ_POS_MAX));
    } else {
      if (prj->walz_art[r] == 1 && anz < 2)
        p.add(fmt("walz_bereich[%d]", r), "a kind-1 reel needs at least two symbols");
      for (int s = 0; s < anz; ++s)
        if (!bild_da(m, b0 + s)) {
          braucht_bild(m, fmt("walz_bereich[%d] (symbol %d)", r, s), b0 + s, "symbol image");
        }
    }
    int ende = -1;
    for (int ph = 0; ph < WALZ_PHASE_MAX; ++ph)
      if (prj->walz_zyk_prj[r][ph][2] & 0x8000) {
        ende = ph;
        break;
      }
    if (ende < 0)
      p.add(fmt("walz_zyk_prj[%d]", r), "no end entry (flag 0x8000) among the 10 phase entries");
    for (int ph = 0; ph < (ende < 0 ? WALZ_PHASE_MAX : ende); ++ph)
      if (prj->walz_zyk_prj[r][ph][0] > prj->walz_zyk_prj[r][ph][1])
        p.add(fmt("walz_zyk_prj[%d][%d]", r, ph),
              fmt("least cycles %u above the greatest %u", unsigned(prj->walz_zyk_prj[r][ph][0]),
                  unsigned(prj->walz_zyk_prj[r][ph][1])));
  }
  // Key group windows: a window a phase opens must be closed by some phase, or its keys
  // stay enabled after the run.
  {
    bool auf[2] = {false, false}, zu[2] = {false, false};
    for (int r = 0; r < nw; ++r)
      for (int ph = 0; ph < WALZ_PHASE_MAX; ++ph) {
        const uint16_t fl = prj->walz_zyk_prj[r][ph][2];
        if (fl & 0x8000) break;
        auf[0] = auf[0] || (fl & 0x20);
        zu[0] = zu[0] || (fl & 0x80);
        auf[1] = auf[1] || (fl & 0x10);
        zu[1] = zu[1] || (fl & 0x40);
      }
    for (int g = 0; g < 2; ++g)
      if (auf[g] && !zu[g])
        p.add("walz_zyk_prj", fmt("a phase opens the window of key group %d (flag 0x%02X) but no "
                                  "phase closes it (0x%02X): its keys stay enabled",
                                  g, g == 0 ? 0x20 : 0x10, g == 0 ? 0x80 : 0x40));
  }
  for (int g = 0; g < WALZ_GRUP_MAX; ++g)
    for (int i = 0; i < WALZ_MAX; ++i) {
      const uint16_t e = prj->walz_ereig_num[g][i];
      if (e == 0xFFFF) break;
      if (e >= ERGLI_MAX || e >= prj->ergli_akt)
        p.add(fmt("walz_ereig_num[%d][%d]", g, i), fmt("event %u is not in the event list", e));
    }
  // Bits every reel can show on some symbol: only those can be common to the end symbols.
  uint32_t moeglich = nw > 0 ? 0xFFFFFFFFu : 0;
  for (int r = 0; r < nw; ++r) {
    const int b0 = prj->walz_bereich[r][0], anz = prj->walz_bereich[r][1] - b0 + 1;
    uint32_t oder = 0;
    for (int s = 0; s < anz && s < WALZ_POS_MAX; ++s) oder |= prj->walz_bkenn[r][s];
    moeglich &= oder;
  }
  for (int k = 0; k < 22; ++k) {
    const int g = prj->walz_usl[k];
    if (!gewinn_ok(g))
      p.add(fmt("walz_usl[%d]", k), fmt("win index %d is outside the win table (0-99)", g));
    else if (g >= 0 && (moeglich & (1u << (31 - k))) == 0)
      p.add(fmt("walz_usl[%d]", k),
            fmt("win index %d for bit %d, which no symbol of some reel carries: the win never "
                "comes",
                g, 31 - k));
  }

  // Win table.
  for (int z = 0; z < GWERM_MAX; ++z)
    for (int s = 0; s < GWERM_SPALT; ++s) {
      const T_GWERM& w = prj->gwerm[z][s];
      const std::string f = fmt("gwerm[%d][%d]", z, s);
      if (w.geld_anz < 0) p.add(f + ".geld_anz", fmt("negative money %d", w.geld_anz));
      if (w.sond_anz < 0) p.add(f + ".sond_anz", fmt("negative special games %d", w.sond_anz));
      const uint16_t a = w.bearb_art;
      if (a & 0x2000) {
        if (a & 0xC000)
          p.add(f + ".bearb_art", fmt("0x%04X: a display sequence together with a follow-up "
                                      "game gives display block %d",
                                      a, a & 0xDFFF));
        else
          braucht_bas(m, f + ".bearb_art", a & 0xDFFF, w.bearb_para, "a win display");
      }
      if (a & 0x8000) {
        const int b = a & 0x7FFF;
        if (b >= AUSSP_MAX)
          p.add(f + ".bearb_art", fmt("payout block %d does not exist (0-4)", b));
        else if (prj->aussp_gew_wert[b][0].bildnum == -1)
          p.add(f + ".bearb_art", fmt("payout block %d is empty", b));
      } else if (a & 0x4000) {
        const int l = a & 0xBFFF;
        if (l >= RISIKO_MAX)
          p.add(f + ".bearb_art", fmt("risk ladder %d does not exist (0-4)", l));
        else if (w.bearb_para < 0 || prj->risiko_zuli_eintr[l] <= w.bearb_para + 1)
          p.add(f + ".bearb_para",
                fmt("risk ladder %d has %d steps: start step %d has no step above, the game "
                    "would wait for the ladder forever",
                    l, prj->risiko_zuli_eintr[l], w.bearb_para));
      }
    }

  // Payout blocks.
  for (int b = 0; b < AUSSP_MAX; ++b) {
    int summe = 0, n = 0;
    for (; n < AUSSP_EINTR_MAX && prj->aussp_gew_wert[b][n].bildnum != -1; ++n) {
      const T_AUSSP_ZL& e = prj->aussp_gew_wert[b][n];
      const std::string f = fmt("aussp_gew_wert[%d][%d]", b, n);
      braucht_bild(m, f + ".bildnum", e.bildnum, "prize image");
      if (e.gew_war < 0) p.add(f + ".gew_war", fmt("negative weight %d", e.gew_war));
      summe += e.gew_war;
      if (!gewinn_ok(e.gew_ind))
        p.add(f + ".gew_ind", fmt("win index %d is outside the win table", e.gew_ind));
    }
    if (n > 0 && summe != 1000)
      p.add(fmt("aussp_gew_wert[%d]", b),
            fmt("the weights of the %d entries add up to %d, not 1000", n, summe));
  }

  // Risk ladders.
  for (int l = 0; l < RISIKO_MAX; ++l) {
    const int n = prj->risiko_zuli_eintr[l];
    if (n < 0 || n > RISIKO_STUF_MAX) {
      p.add(fmt("risiko_zuli_eintr[%d]", l), fmt("%d steps, at most %d", n, RISIKO_STUF_MAX));
      continue;
    }
    if (n == 0) continue;
    for (int k = 0; k < n; ++k) {
      const T_ZULI_BG& e = prj->risiko_zuli[l][k];
      const std::string f = fmt("risiko_zuli[%d][%d]", l, k);
      braucht_bild(m, f + ".bild_nl", e.bild_nl);
      braucht_bild(m, f + ".bild_l", e.bild_l, "lamp");
      braucht_bild(m, f + ".bild_sl", e.bild_sl);
      if (k > 0 && e.sond_gew < prj->risiko_zuli[l][k - 1].sond_gew)
        p.add(f + ".sond_gew", fmt("%d is below the step beneath (%d); the values count up from "
                                   "the bottom",
                                   e.sond_gew, prj->risiko_zuli[l][k - 1].sond_gew));
      if (k == 0 && e.teil_bearb != 0)
        p.add(f + ".teil_bearb", "a split on the bottom step would read the step below the ladder");
      if (e.autr_bearb < 0 || e.autr_bearb > 2)
        p.add(f + ".autr_bearb", fmt("%d is none of 0, 1, 2", e.autr_bearb));
      if (!gewinn_ok(e.gew_ind))
        p.add(f + ".gew_ind", fmt("win index %d is outside the win table", e.gew_ind));
    }
    for (int t = 0; t < 8; ++t) {
      const int lo = prj->risiko_zyk_werte[l][t][0], hi = prj->risiko_zyk_werte[l][t][1];
      const std::string f = fmt("risiko_zyk_werte[%d][%d]", l, t);
      if (lo < 0 || hi < lo) p.add(f, fmt("timer %d: %d-%d cycles is no range", t, lo, hi));
      else if ((t == 6 || t == 7) && lo < 1)
        p.add(f, fmt("timer %d must be at least 1 cycle (a 0 never runs out)", t));
    }
    const std::pair<const char*, int> grenzen[] = {{"risiko_teil_anz", int(prj->risiko_teil_anz[l])},
                                                   {"risiko_stuf_anz", int(prj->risiko_stuf_anz[l])},
                                                   {"risiko_sond_anz", int(prj->risiko_sond_anz[l])}};
    for (auto& [nm, wert] : grenzen)
      if (wert < 0) p.add(fmt("%s[%d]", nm, l), fmt("negative limit %d", wert));
  }

  // Counters.
  if (prj->zahl_anz_akt < 2 || prj->zahl_anz_akt > ZAHL_MAX)
    p.add("zahl_anz_akt", fmt("%u counters; the game shows counters 0 (special games) and 1 "
                              "(credit), at most %d",
                              unsigned(prj->zahl_anz_akt), ZAHL_MAX));
  const int nz = prj->zahl_anz_akt < ZAHL_MAX ? prj->zahl_anz_akt : ZAHL_MAX;
  for (int z = 0; z < nz; ++z) {
    const int st = prj->zahl_anz_zahl[z];
    if (st < 1 || st > ZAHL_STELL_MAX) {
      p.add(fmt("zahl_anz_zahl[%d]", z), fmt("%d digits, 1-%d are possible", st, ZAHL_STELL_MAX));
      continue;
    }
    for (int a = 0; a < st; ++a)
      for (int d = 0; d < 10; ++d) {
        const int bild = prj->zahl_erst_bnr[z][a] + d;
        if (!bild_da(m, bild)) {
          braucht_bild(m, fmt("zahl_erst_bnr[%d][%d] (digit %d)", z, a, d), bild, "digit image");
          break;
        }
        const Slot& s = m.slot[bild];
        if (s.bild) {
          const int x = s.kopf.x + s.x_off + prj->zahl_x_pos[z][a];
          const int y = s.kopf.y + s.y_off + prj->zahl_y_pos[z][a];
          if (x + s.kopf.b > 80 || y + s.kopf.h > 480) {
            p.add(fmt("zahl_x_pos[%d][%d]", z, a),
                  fmt("digit image %d is drawn at column %d, line %d, outside the screen", bild,
                      x, y));
            break;
          }
        }
      }
    // Modes the game uses: counter 0 modes 1-3, counter 1 modes 1-5.
    const int bis = z == 0 ? 3 : (z == 1 ? 5 : 0);
    for (int mode = 1; mode <= bis; ++mode) {
      if (prj->zahl_zyk_werte[z][mode][0] < 1)
        p.add(fmt("zahl_zyk_werte[%d][%d][0]", z, mode),
              fmt("step %d: the counter would never reach its target",
                  prj->zahl_zyk_werte[z][mode][0]));
      if (prj->zahl_zyk_werte[z][mode][2] < 0)
        p.add(fmt("zahl_zyk_werte[%d][%d][2]", z, mode),
              fmt("negative interval %d (taken as %u cycles)", prj->zahl_zyk_werte[z][mode][2],
                  unsigned(uint16_t(prj->zahl_zyk_werte[z][mode][2]))));
    }
  }

  // Display sequences: the list, then every sequence the game shows.
  pruef_bas(m);
  struct Soll {
    int block, von, bis;
    const char* wozu;
  };
  const Soll soll[] = {
      {0, 0, 3, "reel key lamps, group 0"}, {1, 0, 3, "reel key lamps, group 1"},
      {2, 0, 1, "automatic start"},         {3, 0, 1, "automatic gamble"},
      {4, 0, 1, "special-game lamp"},       {5, 0, 2, "special-game kind"},
      {6, 0, 3, "risk and end of evaluation"}, {7, 0, 0, "end of evaluation"},
      {8, 0, 1, "end of game"},             {10, 0, 3, "money"},
      {11, 0, 1, "insert money"},           {12, 0, 4, "start-up show"},
      {13, 0, 7, "speech bubble"},
  };
  for (const Soll& s : soll)
    for (int q = s.von; q <= s.bis; ++q)
      braucht_bas(m, "bas_daten", s.block, q, s.wozu);

  // Sequencer: the program, then every block the game plays.
  std::map<int, PsBlock> bloecke;
  pruef_ps(m, &bloecke);
  for (int b = 0; b < AUSSP_MAX; ++b) {
    if (prj->aussp_gew_wert[b][0].bildnum == -1) continue;
    const int ps = b == 4 ? 3 : b;
    braucht_ps(m, bloecke, ps, prj->aussp_uml[b], b == 0 ? "payout 0" : "a payout");
    if (bloecke.count(ps) == 0 || ps_such(prj, ps).kopf < 0) continue;
    const PsBlock& pb = bloecke[ps];
    for (int n = 0; n < AUSSP_EINTR_MAX && prj->aussp_gew_wert[b][n].bildnum != -1; ++n) {
      const int bild = prj->aussp_gew_wert[b][n].bildnum;
      PsVar v;
      if (b == 0) {
        for (int k = 0; k < 4; ++k) v.setzen(k, uint16_t(bild - 1 - k));
      } else {
        v.setzen(0, uint16_t(bild));
        if (b == 3) v.setzen(1, 2);
        if (b == 4) v.setzen(1, 0xFFFF);
      }
      PsPaare phasen[3];
      ps_kontext(m, pb, v, fmt("payout %d, prize %d (image %d)", b, n, bild), phasen);
      // Where the light stops: block 0 on the prize in its loop phase; the others climb in
      // the end phase to the prize (entry 0) or take off the image just below it.
      const int ph = b == 0 ? 1 : 2;
      const std::pair<int, int> stop = b == 0 || n == 0 ? std::pair{bild, 0} : std::pair{bild - 1, 1};
      if (std::find(phasen[ph].begin(), phasen[ph].end(), stop) == phasen[ph].end())
        p.add(fmt("aussp_gew_wert[%d][%d].bildnum", b, n),
              b == 0 ? fmt("the loop phase of sequencer block 0 never lights prize image %d, so "
                           "the light cannot stop on it",
                           bild)
                     : fmt("the end phase of sequencer block %d never %s image %d, so the light "
                           "does not stop at prize image %d",
                           ps, n == 0 ? "lights" : "takes off", stop.first, bild));
    }
  }
  // The fixed sequences with the variables they are started with.
  struct Fest {
    int block, runden, var1, var2;
    const char* wozu;
  };
  const Fest fest[] = {
      {4, 0, 2, 1, "no-win show"},          {5, 0, 2, 6, "attract show"},
      {6, 0, 3, -1, "attract show"},        {7, 5, 3, -1, "attract show"},
      {8, 6, 3, -1, "attract show"},        {9, 8, 4, -1, "attract show"},
      {10, 0, prj->zyk_werte[2], 1, "speech-bubble show"},
      {10, 0, prj->zyk_werte[3], 1, "speech-bubble show"},
  };
  for (const Fest& f : fest) {
    braucht_ps(m, bloecke, f.block, f.runden, f.wozu);
    if (bloecke.count(f.block) == 0 || ps_such(prj, f.block).kopf < 0) continue;
    PsVar v;
    v.setzen(1, uint16_t(f.var1));
    if (f.var2 >= 0) v.setzen(2, uint16_t(f.var2));
    ps_kontext(m, bloecke[f.block], v, f.wozu);
  }

  // Images the risk ladders flash.
  for (int l = 0; l < RISIKO_MAX; ++l)
    for (int k = 0; k < prj->risiko_zuli_eintr[l] && k < RISIKO_STUF_MAX; ++k) {
      const int b = prj->risiko_zuli[l][k].bild_l;
      if (b >= 0 && b < BILD_MAX && !m.weg.count(b)) m.weg[b] = fmt("risk ladder %d", l);
    }
  pruef_entfernen(m);

  // Events the player needs a key or a hot area for.
  const std::pair<int, const char*> noetig[] = {
      {1, "the manual"},     {2, "the settings"},   {6, "cash-out"},
      {10, "stop / gamble"}, {12, "start"},         {13, "split"},
      {15, "a 10 Pf coin"},  {16, "a 1 DM coin"},   {17, "a 2 DM coin"},
      {18, "a 5 DM coin"},   {19, "closing the speech bubble"}};
  for (auto& [e, was] : noetig) {
    if (e >= n_ereig) continue;
    const T_EREIGSA& r = prj->ergli[e];
    const bool maus = (r.art & 0x03) != 0;
    const bool zeichen = (r.art & 0x10) && (r.c_code[0] != 0 || r.c_code[1] != 0);
    const bool scan = (r.art & 0x20) && r.s_code != 0;
    if (!maus && !zeichen && !scan)
      p.add(fmt("ergli[%d]", e), fmt("no key and no hot area: nothing triggers %s", was));
  }
}

// ---------------------------------------------------------------------------------------
// Colour table, manual, dynamic data.

void pruef_farben(Maschine& m) {
  const std::string pfad(m.prj->farb_pfadnam, strnlen(m.prj->farb_pfadnam, PFAD_LEN));
  Pruefung p{m.out, pfad};
  const long n = datei_groesse(pfad);
  if (n < 0) {
    p.add("file", "the colour file is missing; the game makes a new table from the screen");
    return;
  }
  autsa.autodac[m.autnum] = &dacaut[m.autnum];
  const int rc = s_farb_lad(m.autnum);
  std::vector<uint8_t> d;
  datei_lesen(pfad, &d);
  const int gruppen = d.size() >= 2 ? d[0] | d[1] << 8 : -1;
  if (rc != 0 || gruppen < 1 || gruppen > DAC_GRUP_MAX || long(2 + 48 * gruppen) != n) {
    p.add("file", fmt("%ld bytes with a count of %d groups: a colour file holds a count of "
                      "1-%d and 48 bytes per group",
                      n, gruppen, DAC_GRUP_MAX));
    return;
  }
  for (int g = 0; g < gruppen; ++g)
    for (int c = 0; c < 48; ++c)
      if (d[2 + 48 * g + c] > 63) {
        p.add(fmt("group %d colour %d", g, c / 3),
              fmt("component %d is %d, the DAC takes 0-63", c % 3, d[2 + 48 * g + c]));
        break;
      }
}

void pruef_anleitung(Maschine& m) {
  const std::string pfad(m.prj->anleit_pfad, strnlen(m.prj->anleit_pfad, PFAD_LEN));
  Pruefung p{m.out, pfad};
  std::vector<uint8_t> d;
  if (datei_groesse(pfad) < 0 || !datei_lesen(pfad, &d)) {
    p.add("file", "the manual file is missing");
    return;
  }
  std::vector<CheckFinding> v;
  anl_pruefen(d, &v);
  for (CheckFinding& f : v) {
    f.datei = pfad;
    m.out->push_back(f);
  }
}

// Burnt-out lamps of the machine's dynamic data (told with the findings; no fault).
int g_lampen_aus = 0;

void pruef_dyn(Maschine& m) {
  const std::string pfad(m.prj->sdat_pfadnam, strnlen(m.prj->sdat_pfadnam, PFAD_LEN));
  const long n = datei_groesse(pfad);
  T_DYNAUT dyn = dynaut;
  Pruefung p{m.out, pfad};
  if (n >= 0) {
    std::vector<uint8_t> d;
    datei_lesen(pfad, &d);
    if (d.size() != sizeof(T_DYNAUT)) {
      p.add("file", fmt("%zu bytes, a dynamic data file has %zu; the game uses its built-in "
                        "values",
                        d.size(), sizeof(T_DYNAUT)));
      return;
    }
    std::memcpy(&dyn, d.data(), sizeof dyn);
    for (int k = 0; k < LAMP_MAX && dyn.lamp_durch[k] != -1; ++k) {
      ++g_lampen_aus;
      if (!bild_da(m, dyn.lamp_durch[k]))
        p.add(fmt("lamp_durch[%d]", k), fmt("burnt-out lamp %d is not in the image set",
                                            dyn.lamp_durch[k]));
      if (k == LAMP_MAX - 1) p.add("lamp_durch", "the list has no end mark -1");
    }
  } else {
    p.datei = m.pda + " (no " + pfad + " yet: the built-in dynamic data)";
  }
  // The players' game files the file dialog offers: user_pfad + name + user_ext.
  const std::string upfad(dyn.user_pfad, strnlen(dyn.user_pfad, VERZ_LEN));
  const std::string uext(dyn.user_ext, strnlen(dyn.user_ext, EXT_LEN));
  std::string host;
  if (!upfad.empty() && pc_host_resolve(upfad.c_str(), &host)) {
    std::vector<std::string> namen;
    if (DIR* d = ::opendir(host.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > uext.size() &&
            strcasecmp(name.c_str() + name.size() - uext.size(), uext.c_str()) == 0)
          namen.push_back(name);
      }
      ::closedir(d);
    }
    std::sort(namen.begin(), namen.end());
    for (const std::string& name : namen) {
      const std::string datei = upfad + name;
      Pruefung pu{m.out, datei};
      std::vector<uint8_t> u;
      if (!datei_lesen(datei, &u)) continue;
      if (u.size() != sizeof(T_DYNUSER)) {
        pu.add("file", fmt("%zu bytes, a game file has %zu: the game refuses it and plays on the "
                           "built-in values",
                           u.size(), sizeof(T_DYNUSER)));
        continue;
      }
      uint32_t gespeichert;
      std::memcpy(&gespeichert, u.data() + offsetof(T_DYNUSER, pruefsumme), 4);
      const uint32_t summe = s_pruefsum(u.data(), offsetof(T_DYNUSER, pruefsumme));
      if (gespeichert != summe)
        pu.add("pruefsumme", fmt("the stored checksum %u is not the sum %u: the game calls the "
                                 "file damaged and makes a new one",
                                 unsigned(gespeichert), unsigned(summe)));
    }
  } else {
    p.add("user_pfad", "\"" + cp437::to_utf8(upfad.c_str()) +
                           "\": the directory of the game files is missing or not inside the "
                           "game directory");
  }

  const int nw = m.prj->walz_anz_akt < WALZ_MAX ? m.prj->walz_anz_akt : WALZ_MAX;
  for (int r = 0; r < nw; ++r) {
    const int b = dyn.walz_end[r];
    if (b < m.prj->walz_bereich[r][0] || b > m.prj->walz_bereich[r][1])
      p.add(fmt("walz_end[%d]", r),
            fmt("the reel shows image %d at start, which is not one of its symbols %u-%u", b,
                unsigned(m.prj->walz_bereich[r][0]), unsigned(m.prj->walz_bereich[r][1])));
  }
}

// The dialog pictures of the hall against the element tables the dialogs are drawn with:
// element 0 is the frame (its rectangle the dialog's size), every element lies inside it.
void pruef_dialogbilder(Maschine& m) {
  Pruefung p{m.out, m.pda};
  struct Dialog {
    int bild;
    const T_EREIGDIA* tab;
    int n;
    const char* name;
  };
  const Dialog dialoge[] = {
      {15, ed_ereig, int(std::size(ed_ereig)), "settings"},
      {16, hl_ereig, int(std::size(hl_ereig)), "online manual"},
      {17, dn_ereig, int(std::size(dn_ereig)), "file selection"},
      {18, pi_ereig, int(std::size(pi_ereig)), "program information"},
      {19, ausg_ereig, int(std::size(ausg_ereig)), "output settings"},
  };
  {
    // the message box: its body picture holds the box, title, text area and buttons
    const Slot& s = m.slot[10];
    int x2 = 0, y2 = 0;
    for (const RCS_DATEN& r : wf_daten.dat) {
      x2 = std::max(x2, int(r.x2));
      y2 = std::max(y2, int(r.y2));
    }
    if (s.bild && (s.kopf.b * 8 <= x2 || s.kopf.h <= y2))
      p.add(fmt("bilali[%d]", s.eintrag),
            fmt("the message box picture is %d x %d pixels; the box reaches to %d, %d",
                s.kopf.b * 8, int(s.kopf.h), x2, y2));
  }
  for (const Dialog& d : dialoge) {
    const Slot& s = m.slot[d.bild];
    if (!s.bild) continue;  // reported with the image list
    const int w = s.kopf.b * 8, h = s.kopf.h;
    int x2 = 0, y2 = 0;
    for (int k = 0; k < d.n; ++k) {
      x2 = std::max(x2, int(d.tab[k].x2));
      y2 = std::max(y2, int(d.tab[k].y2));
    }
    if (w <= x2 || h <= y2)
      p.add(fmt("bilali[%d]", s.eintrag),
            fmt("the %s dialog's picture is %d x %d pixels; its elements reach to %d, %d", d.name,
                w, h, x2, y2));
  }
}

// Slots 0-9 of the hall hold the background saves; a save too large for memory goes to
// a file named after its slot. Two slots of one name (DOS names: case does not count) or
// a slot without a name put nested saves into one file, and the outer restore paints
// what the inner save held.
void pruef_rettungsplaetze(Maschine& m) {
  Pruefung p{m.out, m.pda};
  std::map<std::string, int> erster;
  for (int i = 0; i < H_RET_MAX; ++i) {
    const Slot& s = m.slot[i];
    const std::string feld = s.eintrag >= 0 ? fmt("bilali[%d].name", s.eintrag) : fmt("image %d", i);
    std::string name;
    if (s.eintrag >= 0) {
      const char* n = m.prj->bilali[s.eintrag].name;
      name.assign(n, strnlen(n, BILD_NAM_LEN));
    }
    if (name.empty()) {
      p.add(feld, fmt("background-save slot %d has no name: a save of it put on disk has no "
                      "file of its own",
                      i));
      continue;
    }
    std::string gross = name;
    for (char& c : gross)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    auto [it, neu] = erster.emplace(gross, i);
    if (!neu)
      p.add(feld, fmt("background-save slot %d has the name %s of slot %d: nested saves put on "
                      "disk go to one file, and the outer restore paints the inner save",
                      i, name.c_str(), it->second));
  }
}

// The files of the program itself, checked with the hall: the font and the configuration.
void pruef_system(Maschine& m) {
  pruef_dialogbilder(m);
  const std::string font = "RAVEDE\\FONT.SHB";
  Pruefung p{m.out, font};
  T_BILD* bz = s_bild_lad(font.c_str(), -1);
  if (bz == nullptr) {
    p.add("file", "the system font cannot be loaded: " + bild_grund(font) +
                      "; the program does not start without it");
  } else {
    // glyph k: column k % b, lines 16 * (k / b) .. + 15 of plane data 0
    const int b = bz->b, h = bz->h;
    const int zeichen = b > 0 && bild_pl_zeig(bz, 0) != nullptr ? (h / 16) * b : 0;
    if (zeichen < 256)
      p.add("file", fmt("%d columns and %d lines hold glyphs for %d characters, not 256", b, h,
                        zeichen < 0 ? 0 : zeichen));
    s_bild_loesch(bz);
  }
  const long n = datei_groesse(prgc_dat);
  if (n >= 0 && n != long(sizeof(T_PRG_CONF)))
    Pruefung{m.out, prgc_dat}.add(
        "file", fmt("%ld bytes, the configuration has %zu: the program says so at every start, "
                    "waits for a key and goes on with its built-in values",
                    n, sizeof(T_PRG_CONF)));
}

// ---------------------------------------------------------------------------------------

// Loads the project as the game does; on a checksum or reading failure the bytes are
// still checked when the length is right.
bool projekt_laden(Maschine& m, T_PRJAUT* roh) {
  Pruefung p{m.out, m.pda};
  const long n = datei_groesse(m.pda);
  if (n < 0) {
    p.add("file", "the project file is missing");
    return false;
  }
  if (n != long(sizeof(T_PRJAUT))) {
    p.add("file", fmt("%ld bytes, a project file has %zu", n, sizeof(T_PRJAUT)));
    return false;
  }
  std::snprintf(autp_pfad[m.autnum], PFAD_LEN, "%s", m.pda.c_str());
  std::vector<uint8_t> d;
  if (!datei_lesen(m.pda, &d) || d.size() != sizeof(T_PRJAUT)) {
    p.add("file", "the file cannot be read");
    return false;
  }
  std::memcpy(roh, d.data(), sizeof *roh);
  if (s_autoprj_lad(m.autnum) != 0) {
    if (m.autnum != 0)
      p.add("pruefsum", fmt("the stored checksum %u is not the sum %u of the record: the game "
                            "refuses the file as damaged",
                            unsigned(roh->pruefsum),
                            unsigned(s_pruefsum(roh, offsetof(T_PRJAUT, pruefsum)))));
    autsa.autoprj[m.autnum] = roh;
  }
  m.prj = autsa.autoprj[m.autnum];
  return true;
}

// ---------------------------------------------------------------------------------------
// Sounds: every file of the sound directory with the sound extension must name a trigger
// the machine can make, and read as a sound.

// A file name as the host gives it (UTF-8 where it is valid UTF-8) in code page 437, as
// the findings are written before they are shown.
std::string host_name_cp437(const std::string& n) {
  bool utf8 = true, ascii = true;
  for (size_t i = 0; i < n.size() && utf8;) {
    char32_t u = 0;
    size_t l = 1;
    utf8 = cp437::utf8_next(n, i, &u, &l);
    ascii = ascii && u < 0x80;
    i += l;
  }
  return utf8 && !ascii ? cp437::from_utf8(n) : n;
}

void pruef_toene(Maschine& m) {
  const T_PRJAUT* prj = m.prj;
  const std::string verz(prj->sound_pfad, strnlen(prj->sound_pfad, VERZ_LEN));
  const std::string ext(prj->sound_ext, strnlen(prj->sound_ext, EXT_LEN));
  const std::string muster = verz + "*" + ext;
  // Files with the sound extension whose names are no DOS names: the game never finds
  // them.
  std::string host;
  if (!verz.empty() && pc_host_resolve(verz.substr(0, verz.size() - (verz.back() == '\\')).c_str(), &host)) {
    if (DIR* d = ::opendir(host.c_str())) {
      std::vector<std::string> lang;
      while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == ".." || n.size() < ext.size() ||
            strcasecmp(n.c_str() + n.size() - ext.size(), ext.c_str()) != 0)
          continue;
        if (!pc_host_dos_path_ok((verz + n).c_str())) lang.push_back(n);
      }
      ::closedir(d);
      std::sort(lang.begin(), lang.end());
      for (const std::string& n : lang) {
        Pruefung p{m.out, verz + host_name_cp437(n)};
        p.add("name", "is not an 8.3 DOS name: the game never finds the file, it is never played");
      }
    }
  }
  PC_FFBLK ff;
  for (int r = pc_findfirst(muster.c_str(), &ff, 0); r == 0; r = pc_findnext(&ff)) {
    const std::string datei = verz + ff.name;
    Pruefung p{m.out, verz + host_name_cp437(ff.name)};
    std::string name = ff.name;
    name = name.substr(0, name.find('.'));
    KLANG_AUSL t;
    if (!klang_name_ausl(name.c_str(), &t)) {
      p.add("name", "matches no trigger (Enn, BbbSss, Pnn, Zn, ZnMm, WnLAUF, WnSTOP, Innn, "
                    "RlSss; docs/sounds.md): it is never played");
    } else {
      static const int kPhasen[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 20};
      switch (t.art) {
        case KLANG_EREIG:
          if (t.a >= prj->ergli_akt) p.add("name", fmt("event %d is not in the event list", t.a));
          break;
        case KLANG_BAS:
          if (bas_such(prj, t.a, t.b).seq_pos < 0)
            p.add("name", fmt("display block %d has no sequence %d", t.a, t.b));
          break;
        case KLANG_PHASE:
          if (std::find(std::begin(kPhasen), std::end(kPhasen), t.a) == std::end(kPhasen))
            p.add("name", fmt("the game has no phase %d", t.a));
          break;
        case KLANG_ZAEHL:
          if (t.a >= prj->zahl_anz_akt) p.add("name", fmt("the machine shows no counter %d", t.a));
          break;
        case KLANG_LAUF:
        case KLANG_STOP:
          if (t.a >= prj->walz_anz_akt) p.add("name", fmt("the machine has no reel %d", t.a));
          break;
        case KLANG_BILD:
          if (!bild_da(m, t.a)) p.add("name", fmt("image %d is not in the image list", t.a));
          break;
        case KLANG_RISIKO:
          if (t.a >= prj->risiko_anz_akt)
            p.add("name", fmt("the machine has no risk ladder %d", t.a));
          else if (t.b >= prj->risiko_zuli_eintr[t.a])
            p.add("name", fmt("risk ladder %d has no step %d", t.a, t.b));
          break;
      }
    }
    std::vector<uint8_t> d;
    PC_PCM pcm;
    std::string warum;
    if (!datei_lesen(datei, &d))
      p.add("file", "cannot be read");
    else if (!pc_host_sound_usable(d.data(), d.size(), &pcm, &warum))
      p.add("file", "cannot be played: " + warum);
  }
}

// Picture files of the machine's image directory that no entry of the image list names:
// told with the findings (a left-over or a picture an entry was meant to use), no fault.
std::vector<std::string> g_unbenutzt;

void unbenutzte_bilder(const Maschine& m) {
  const T_PRJAUT* prj = m.prj;
  std::set<std::string> namen;
  auto gross = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (int a = 0; a < BILD_MAX; ++a) {
    const T_BILALI& e = prj->bilali[a];
    if (e.num == -2) break;
    if (e.num == -1) continue;
    namen.insert(gross(std::string(e.name, strnlen(e.name, BILD_NAM_LEN))));
  }
  const std::string verz(prj->bild_pfad, strnlen(prj->bild_pfad, VERZ_LEN));
  const std::string ext(prj->bild_ext, strnlen(prj->bild_ext, EXT_LEN));
  PC_FFBLK ff;
  std::vector<std::string> v;
  for (int r = pc_findfirst((verz + "*" + ext).c_str(), &ff, 0); r == 0; r = pc_findnext(&ff)) {
    std::string name = ff.name;
    const size_t punkt = name.find('.');
    if (namen.count(gross(name.substr(0, punkt))) == 0) v.push_back(verz + ff.name);
  }
  std::sort(v.begin(), v.end());
  g_unbenutzt.insert(g_unbenutzt.end(), v.begin(), v.end());
}

void maschine_pruefen(Maschine& m) {
  static T_PRJAUT roh[2];
  if (!projekt_laden(m, &roh[m.autnum])) return;
  pruef_bilali(m);
  pruef_farben(m);
  pruef_toene(m);
  if (m.halle) {
    // The system pictures of the hall: message box and dialogs.
    for (int b : {10, 11, 12, 13, 15, 16, 17, 18, 19}) braucht_bild(m, "system picture", b);
    pruef_rettungsplaetze(m);
    pruef_system(m);
    return;
  }
  unbenutzte_bilder(m);
  pruef_tabellen(m);
  pruef_anleitung(m);
  pruef_dyn(m);
}

const char* const kHilfe =
    "usage: mirda-tool check [--dir DIR] [--no-simulate] [--games N] [--budget S]\n"
    "                        [--payout-min P] [--payout-max P] [FILE.PDA]\n\n"
    "Checks a machine at once: every check the game makes when it loads and plays it,\n"
    "and the ones it leaves to luck: the project file, image list and pictures, event\n"
    "list, lamps, phase waits, reels, win table, payouts, risk ladders, counters, the\n"
    "sequencer and display programs, the colour file, the manual, the dynamic data, the\n"
    "players' game files and the sound files (docs/sounds.md).\n"
    "Each finding is one line: file: field[index]: what is wrong. Picture files of the\n"
    "machine's image directory that no image-list entry names are listed as unused (no\n"
    "finding).\n\n"
    "  --dir DIR   the game directory (default: the current directory)\n"
    "  FILE.PDA    the project, a path inside the game directory (default: the hall\n"
    "              RAVEDE\\RAVEDE.PDA and the machine MIRDA\\MIRDA.PDA); the hall is\n"
    "              checked for its image list, its message box and dialog pictures\n"
    "              against the dialogs' element tables, the system font and the\n"
    "              program configuration\n\n"
    "The machine is also played in a simulation (seed 1, the machine's own automatic\n"
    "gamble, as mirda-tool simulate): 20,000 games first, then on, on all cores, while\n"
    "the payout ratio's 95 % confidence interval still crosses a bound, until 10 seconds\n"
    "are used. An interval wholly above the largest ratio allowed (100 %), or wholly\n"
    "below the smallest, is a finding; one that still crosses a bound at the end is\n"
    "\"undecided\", with the games it would take.\n\n"
    "  --no-simulate     no simulation\n"
    "  --games N         N games instead of 20,000 in the first round (and a quarter of N\n"
    "                    in each block after it)\n"
    "  --budget S        S seconds of wall time for the simulation instead of 10 (the\n"
    "                    first round is always played)\n"
    "  --payout-min P    the smallest payout ratio allowed, in per cent (default: none)\n"
    "  --payout-max P    the largest payout ratio allowed, in per cent (default 100)\n\n"
    "Exit status: 0 no findings, 1 findings, 2 misuse, 3 no findings but the payout ratio\n"
    "undecided.\n";

}  // namespace

bool check_directory(const std::string& dir, const std::string& pda,
                     std::vector<CheckFinding>* out) {
  pc_host_reset();
  pc_host_set_root(dir);
  ini_inidp();
  // The loaders' own reports stay silent: the check explains each failure itself.
  std::memset(ausg_steu, 0, sizeof ausg_steu);
  setgraphik(1);

  std::vector<std::string> dateien;
  if (pda.empty()) {
    dateien = {autp_pfad[0], autp_pfad[1]};
  } else {
    dateien = {pda};
  }
  for (const std::string& datei : dateien) {
    static Maschine m;
    m = Maschine{};
    m.out = out;
    m.pda = datei;
    m.halle = strcasecmp(datei.c_str(), "RAVEDE\\RAVEDE.PDA") == 0;
    m.autnum = m.halle ? 0 : 1;
    autsa.projek = m.halle ? 1 : 0;  // (only for the image-set rules; nothing is set up)
    maschine_pruefen(m);
  }
  setgraphik(0);
  // Replacement files of saves that were cut off (the next start of mirda removes them).
  std::vector<std::string> rest;
  if (pc_host_leftover_files(dir, &rest, false) > 0) {
    const bool busy = pc_host_dir_in_use(dir);
    for (const std::string& r : rest)
      out->push_back(CheckFinding{r, "file", busy ? "replacement file of a save (a program uses "
                                                    "the directory: maybe a save in progress)"
                                                  : "replacement file left by a save that was "
                                                    "cut off; the next start removes it"});
  }
  return true;
}

int verb_check(const std::vector<std::string>& args) {
  const std::string verb = "check";
  std::string dir = ".", pda;
  bool simulieren = true;
  uint64_t sim_spiele = CHECK_SIM_SPIELE;
  double budget = CHECK_SIM_BUDGET;
  double quote_min = -1, quote_max = 100;  // per cent; -1: no smallest ratio
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHilfe, stdout);
      return 0;
    }
    if (a == "--no-simulate") {
      simulieren = false;
    } else if (a == "--games") {
      char* ende = nullptr;
      const unsigned long long v =
          i + 1 < args.size() ? std::strtoull(args[i + 1].c_str(), &ende, 10) : 0;
      if (i + 1 >= args.size() || ende == args[i + 1].c_str() || *ende != 0 || v < 1000 ||
          v > 100000000ULL || args[i + 1][0] == '-') {
        tool_error(verb, "--games needs a number of games from 1000 to 100000000");
        return 2;
      }
      ++i;
      sim_spiele = v;
    } else if (a == "--budget") {
      char* ende = nullptr;
      const double v = i + 1 < args.size() ? std::strtod(args[i + 1].c_str(), &ende) : -1;
      if (i + 1 >= args.size() || ende == args[i + 1].c_str() || *ende != 0 || !(v >= 0) ||
          v > 86400) {
        tool_error(verb, "--budget needs seconds of wall time (0 to 86400)");
        return 2;
      }
      ++i;
      budget = v;
    } else if (a == "--payout-min" || a == "--payout-max") {
      char* ende = nullptr;
      const double v = i + 1 < args.size() ? std::strtod(args[i + 1].c_str(), &ende) : -1;
      if (i + 1 >= args.size() || ende == args[i + 1].c_str() || *ende != 0 || !(v >= 0) ||
          v > 1000) {
        tool_error(verb, a + " needs a payout ratio in per cent (0 to 1000)");
        return 2;
      }
      ++i;
      (a == "--payout-min" ? quote_min : quote_max) = v;
    } else if (a == "--dir") {
      if (i + 1 >= args.size()) {
        tool_error(verb, "--dir needs a directory");
        return 2;
      }
      dir = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      tool_error(verb, "unknown option " + a + " (see --help)");
      return 2;
    } else if (pda.empty()) {
      pda = a;
    } else {
      tool_error(verb, "more than one project file given");
      return 2;
    }
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    tool_error(verb, "no game directory " + dir);
    return 2;
  }
  // A project given as a host path that exists: its path inside the game directory.
  if (!pda.empty()) {
    char* voll = ::realpath(pda.c_str(), nullptr);
    char* wurzel = ::realpath(dir.c_str(), nullptr);
    if (voll != nullptr && wurzel != nullptr) {
      const std::string v = voll, w = std::string(wurzel) + "/";
      if (v.compare(0, w.size(), w) == 0) {
        pda = v.substr(w.size());
      } else if (pda[0] == '/') {
        std::free(voll);
        std::free(wurzel);
        tool_error(verb, pda + " lies outside the game directory " + dir);
        return 2;
      }
    }
    std::free(voll);
    std::free(wurzel);
  }
  for (char& c : pda)
    if (c == '/') c = '\\';
  if (quote_min > quote_max) {
    tool_error(verb, "--payout-min lies above --payout-max");
    return 2;
  }
  // The simulation plays the directory's machine while the files are checked; a given
  // project other than that machine is not simulated.
  const char* const maschine = "MIRDA\\MIRDA.PDA";
  simulieren = simulieren && (pda.empty() || strcasecmp(pda.c_str(), maschine) == 0);
  std::string sim_grund;
  const bool sim_moeglich = simulieren && sim_projekt_pruefen(dir, &sim_grund);
  CheckSim sim;
  if (sim_moeglich) check_sim_start(dir, sim_spiele, &sim);
  std::vector<CheckFinding> out;
  g_lampen_aus = 0;
  g_unbenutzt.clear();
  check_directory(dir, pda, &out);
  std::string sim_zeile;
  bool unentschieden = false;
  if (simulieren && !sim_moeglich) {
    sim_zeile = "simulation: not run, the machine cannot be played (" + sim_grund + ")";
  } else if (sim_moeglich) {
    CheckSimGrenzen g;
    g.min = quote_min;
    g.max = quote_max;
    g.budget = budget;
    CheckSimErgebnis e;
    if (!check_sim_ende(&sim, g, &e)) {
      out.push_back(CheckFinding{maschine, "simulation", "no result: " + sim.fehler});
    } else {
      const SimQuote& q = e.q;
      const double unten = 100 * sim_quote_unten(q), oben = 100 * (q.batch_mittel + q.halbbreite);
      sim_zeile = fmt("simulation: %llu games, payout ratio %.2f %% (95 %% confidence %.2f .. "
                      "%.2f %%)",
                      static_cast<unsigned long long>(e.spiele), 100 * q.quote, unten, oben);
      if (unten > quote_max)
        out.push_back(CheckFinding{
            maschine, "payout ratio",
            fmt("%.2f %% in %llu simulated games, the 95 %% confidence interval %.2f .. %.2f %% "
                "lies above %s%.4g %%%s",
                100 * q.quote, static_cast<unsigned long long>(e.spiele), unten, oben,
                quote_max == 100 ? "" : "the largest ratio allowed, ", quote_max,
                quote_max == 100 ? ": the machine pays out more than it takes" : "")});
      if (quote_min >= 0 && oben < quote_min)
        out.push_back(CheckFinding{
            maschine, "payout ratio",
            fmt("%.2f %% in %llu simulated games, the 95 %% confidence interval %.2f .. %.2f %% "
                "lies below the smallest ratio allowed, %.4g %%",
                100 * q.quote, static_cast<unsigned long long>(e.spiele), unten, oben,
                quote_min)});
      // An interval that still crosses a bound when the budget is used decides nothing:
      // a warning with the games it would take, and never "no findings".
      for (double b : {quote_max, quote_min}) {
        if (b < 0 || !(unten <= b && oben >= b)) continue;
        unentschieden = true;
        const uint64_t n = check_sim_spiele_noetig(e.spiele, q.batch_mittel, q.halbbreite, b / 100);
        sim_zeile += fmt("\nsimulation: undecided: the 95 %% confidence interval %.2f .. %.2f %% "
                         "still crosses %.4g %% after %llu games; ",
                         unten, oben, b, static_cast<unsigned long long>(e.spiele));
        sim_zeile += n == UINT64_MAX
                         ? std::string("no number of games decides it (the ratio lies on the bound)")
                         : fmt("about %llu games would decide (--budget S gives the simulation "
                               "more time)",
                               static_cast<unsigned long long>(n));
      }
    }
  }
  for (const CheckFinding& f : out)
    std::printf("%s: %s: %s\n", cp437::to_utf8(f.datei.c_str()).c_str(), f.feld.c_str(),
                f.text.c_str());
  for (const std::string& b : g_unbenutzt)
    std::printf("%s: unused: no entry of the image list names this picture\n",
                cp437::to_utf8(b.c_str()).c_str());
  if (g_lampen_aus > 0)
    std::printf("lamps: %d burnt out (mirda-tool service %s --lamps replaces them)\n",
                g_lampen_aus, dir.c_str());
  if (!sim_zeile.empty()) std::printf("%s\n", sim_zeile.c_str());
  if (out.empty() && unentschieden) {
    std::printf("undecided: no findings in the files, the payout ratio is not decided\n");
    return 3;
  }
  if (out.empty()) {
    std::printf("no findings\n");
    return 0;
  }
  std::printf("%zu finding%s\n", out.size(), out.size() == 1 ? "" : "s");
  return 1;
}
