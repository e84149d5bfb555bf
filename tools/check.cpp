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

// Binds the shared findings list to one file name, so that a check states the field and the text
// alone. The list belongs to the caller and is borrowed through the pointer, which is why add can
// be const and still append. Findings keep the order of the calls, and verb_check prints them in
// that order.
struct CheckContext {
  std::vector<CheckFinding>* out;
  std::string file;  // the file the findings are about

  void add(const std::string& field, const std::string& text) const {
    out->push_back(CheckFinding{file, field, text});
  }
};

// Size of a file of the game directory, -1 when it is missing.
long file_length(const std::string& dos) {
  // Three failures share the -1: a DOS path that does not resolve to a host path, a failing stat,
  // and something that is not a regular file. A directory with the expected name therefore counts
  // as missing, while an empty file gives 0.
  std::string host;
  if (!pc_host_resolve(dos.c_str(), &host)) return -1;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return long(st.st_size);
}

// On failure *data stays as it was. check_colours and check_dyn ignore the result and hand in a
// fresh vector, so for them an unreadable file looks like one of 0 bytes and fails their size
// tests.
bool file_read(const std::string& dos, std::vector<uint8_t>* data) {
  std::string d;
  if (!tool_dos_read(dos, &d)) return false;
  data->assign(d.begin(), d.end());
  return true;
}

// Why an image file does not load, by looking at it.
std::string picture_base(const std::string& dos) {
  // Called after the system's loader has refused the picture or font, to find the reason. The
  // tests run from the simplest cause to the least certain: missing, unreadable, shorter than a
  // header, shorter than the header asks for. The last line is what remains when none of them
  // applies.
  long n = file_length(dos);
  if (n < 0) return "the file is missing";
  std::vector<uint8_t> d;
  if (!file_read(dos, &d)) return "the file cannot be opened";
  // This length test must come before the memcpy, which reads a whole header from the buffer.
  if (d.size() < sizeof(T_BILD))
    return fmt("the file has %ld bytes, shorter than the 42-byte image header", n);
  T_BILD k;
  std::memcpy(&k, d.data(), sizeof k);
  long want = 42;
  // The pixel size is cut to 16 bits before it is added: 80 x 480 with 4 planes is 153600, which
  // counts as 153600 - 131072 = 22528, so 22570 bytes are wanted. In mode 1 the cut applies to
  // each plane, and 80 x 480 = 38400 fits; a plane whose dat_pl is 0 adds nothing.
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
  // Takes the verdict of the game's own set-up when there is one. Entries that share a picture
  // test it on the image they refer to, which works because check_bilali goes through the list
  // from the front.
  bool entered = false;  // entered into the image set
  // Stays -1 for an image that no list entry describes. have_picture and needs_picture test this
  // before they trust the other members.
  int entry = -1;          // list position
  int bsp = -1;
  int mode = 0;
  int verw = -1;
  int x_off = 0, y_off = 0;
  bool picture = false;         // a loadable picture (own or shared)
  // Widths and x positions count byte columns of 8 pixels, heights and y positions count lines:
  // the screen is 80 x 480 in these units. An image that shares a picture gets a copy of that
  // picture's header.
  T_BILD header{};
  std::string file;         // the picture file
};

// The state that the checks of one project share. project_load sets prj, check_bilali fills slot
// from the image list, and the table checks then look images up in slot. While they walk the
// programs they note removed images in gone, which check_removal reads at the end. A check that
// runs before check_bilali would find every slot empty and report each image it needs.
struct MachineFiles {
  int autnum = 1;
  std::string pda;        // project file (DOS path)
  T_PRJAUT* prj = nullptr;
  bool hall_of = false;
  Slot slot[BILD_MAX];
  std::vector<CheckFinding>* out = nullptr;
  // The first program found to take an image off is kept and later ones are ignored, so an image
  // gets at most one removal finding however many sequences clear it.
  std::map<int, std::string> gone;  // images taken off (display kind 1) and by what
};

// The three parts are simply joined: the path field carries its own closing backslash and the
// extension its own dot. strnlen bounds each part by its field, because a text that fills its
// field has no terminator.
std::string picture_file(const T_PRJAUT* prj, const char* name) {
  return std::string(prj->bild_pfad, strnlen(prj->bild_pfad, VERZ_LEN)) +
         std::string(name, strnlen(name, BILD_NAM_LEN)) +
         std::string(prj->bild_ext, strnlen(prj->bild_ext, EXT_LEN));
}

// Loads a picture with the system's loader; keeps its header.
bool picture_load(MachineFiles& m, const char* name, T_BILD* header) {
  // The name field may use all its BILD_NAM_LEN bytes without a terminator. The buffer is one byte
  // longer and zeroed, so the loader gets a terminated string in that case too.
  char n[BILD_NAM_LEN + 1] = {};
  std::memcpy(n, name, BILD_NAM_LEN);
  T_BILD* bz = s_bild_lad(n, m.autnum);
  if (bz == nullptr) return false;
  *header = *bz;
  // The image is released again at once; the checks need nothing but the header copied on the line
  // before. Of a large machine no more than one picture is held here at a time.
  s_bild_loesch(bz);
  return true;
}

// A text of n - 1 characters still passes, since its last byte is the terminator. When strnlen
// returns the full field size, no zero byte was found, and code that treats the field as a C
// string would read on into the next one.
void check_text(const CheckContext& p, const char* name, const char* s, size_t n) {
  if (strnlen(s, n) == n)
    p.add(name, fmt("the text fills all %zu bytes without a terminator", n));
}

// ---------------------------------------------------------------------------------------
// Image list (set-up rules and what the display needs).

// The game's own set-up of the image set (init_bilali) on a copy of the project: which
// entries it enters. The rules below explain why it leaves one out.
T_BIAUT* game_picture_set(MachineFiles& m) {
  // Lets the real set-up decide. An empty set and a copy of the project are hooked into autsa,
  // init_bilali runs, and the original project is hooked in again. The set stays registered in
  // autsa.autosatz. A null result means there is no verdict, and check_bilali then relies on its
  // own rules.
  auto* sa = static_cast<T_BIAUT*>(pc_farmalloc(sizeof(T_BIAUT)));
  if (sa == nullptr) return nullptr;
  sa->max = BILD_MAX;
  sa->akt = sa->mode = 0;
  sa->x_off = sa->y_off = 0;
  for (T_BISA& b : sa->bildsatz) {
    b = T_BISA{};
    // Storage mode -1 marks a slot as not entered. After the set-up, check_bilali reads a mode of
    // 0 or more as "the game took this image", so each slot has to start from -1.
    b.bsp = -1;
    b.anz_sperr = 6;
  }
  static T_PRJAUT backup;
  backup = *m.prj;  // the set-up rewrites the list's end
  autsa.autosatz[m.autnum] = sa;
  // The set-up reaches the project through autsa and changes the list in place. With the copy
  // hooked in, the checks that follow still see the list as the file holds it, including a missing
  // end mark.
  autsa.autoprj[m.autnum] = &backup;
  const int rc = init_bilali(m.autnum);
  autsa.autoprj[m.autnum] = m.prj;
  if (rc != 0) return nullptr;  // no memory for a colour table: the set was released
  return sa;
}

// Has to run before the other checks, which look images up in m.slot. Each entry is judged twice:
// by the rules written out here, which can name a reason, and by the game's set-up, whose verdict
// counts. An entry the game drops although no rule objected gets a general finding, so a gap
// between the two shows up.
void check_bilali(MachineFiles& m) {
  CheckContext p{m.out, m.pda};
  T_PRJAUT* prj = m.prj;
  const T_BIAUT* game_set = game_picture_set(m);
  int end_at = -1;
  for (int a = 0; a < BILD_MAX; ++a)
    if (prj->bilali[a].num == -2) {
      end_at = a;
      break;
    }
  int n = end_at;
  // With an end mark at entry 120 the entries 0 to 119 are checked. Without one the count comes
  // from bilali_akt, capped at BILD_MAX, because a damaged project may hold a larger number than
  // the array has entries.
  if (end_at < 0) {
    n = prj->bilali_akt <= BILD_MAX ? prj->bilali_akt : BILD_MAX;
    p.add("bilali", fmt("the list has no end mark (num -2); the set-up then walks to "
                        "bilali_akt = %u",
                        unsigned(prj->bilali_akt)));
  }
  // Detects an image described twice. The second entry is reported and passed over before it
  // touches m.slot, so the slot keeps the data of the first one.
  std::map<int, int> first_entry;  // image number -> first entry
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
    // A finding, but no reason to skip the entry. The sharing rules further down index the list
    // directly with an image number, so they look at the right entry just when entry k describes
    // image k.
    if (e.num != a)
      p.add(f + ".num", fmt("entry %d describes image %d; shared pictures (verw) rely on entry "
                            "k describing image k",
                            a, e.num));
    if (first_entry.count(e.num) != 0) {
      p.add(f + ".num", fmt("image %d is described a second time (first by bilali[%d])", e.num,
                            first_entry[e.num]));
      continue;
    }
    first_entry[e.num] = a;
    check_text(p, (f + ".name").c_str(), e.name, BILD_NAM_LEN);
    const int bsp = e.bsp;
    const bool example_ok = bsp == -1 || (bsp >= 0 && bsp <= 3) || (bsp >= 10 && bsp <= 13);
    if (!example_ok)
      p.add(f + ".bsp", fmt("storage mode %d is none of -1, 0-3, 10-13", bsp));
    if (e.mode != 0 && e.mode != 2)
      p.add(f + ".mode", fmt("raster mode %d is neither 0 (opaque) nor 2 (overlay)", e.mode));
    // The slot is filled before the picture is tested and keeps its data when a test fails. Tables
    // that name this image then find an entry, and the one fault is not repeated for each of them.
    // A storage mode of -1 still makes the image count as not available.
    Slot& s = m.slot[e.num];
    s.entry = a;
    s.bsp = bsp;
    s.mode = e.mode;
    s.verw = e.verw;
    s.x_off = e.x_off;
    s.y_off = e.y_off;
    // Set when a rule has already reported why the set-up leaves this entry out. It suppresses the
    // general finding further down and serves as the verdict itself when the game's set could not
    // be built.
    bool missing = false;
    if (e.verw == -1) {
      if (bsp >= 0) {
        if (e.name[0] == 0) {
          p.add(f + ".name", "no file name for an image with its own picture (verw -1)");
          // An entry in storage mode 3 or 10-13 can enter the set without its picture, because
          // that is loaded when shown. A missing name or file is a finding in either case, but
          // explains an absence from the set in modes 0-2 alone.
          missing = bsp <= 2;
        } else {
          s.file = picture_file(prj, e.name);
          // Pictures of storage modes 0-2 are loaded by the set-up; the others when shown.
          if (picture_load(m, e.name, &s.header)) {
            s.picture = true;
          } else {
            CheckContext pb{m.out, s.file};
            pb.add(fmt("image %d (bilali[%d])", e.num, a),
                   "cannot be loaded: " + picture_base(s.file));
            missing = bsp <= 2;
          }
        }
      }
    } else if (bsp >= 0 && bsp <= 2) {
      // A shared picture: the set-up's three rules.
      if (bsp != 2)
        p.add(f + ".bsp", fmt("%d, but a shared picture (verw %d) needs storage mode 2", bsp,
                              e.verw)),
            missing = true;
      // The range test guards the two array accesses in the other branch. It covers values below
      // -1 as well, since -1 itself means an own picture and was handled earlier.
      if (e.verw < 0 || e.verw >= BILD_MAX) {
        p.add(f + ".verw", fmt("%d is no image number", e.verw));
        missing = true;
      } else {
        // Slots are filled in list order, so a reference to a later image meets an untouched slot.
        // If entry 7 shares image 9, slot 9 still says "not entered, no picture", and the entry is
        // reported even though image 9 loads correctly afterwards.
        const Slot& z = m.slot[e.verw];
        const T_BILALI& ze = prj->bilali[e.verw];
        if (ze.bsp != 2)
          p.add(f + ".verw", fmt("points at bilali[%d], whose storage mode is %d, not 2",
                                 int(e.verw), int(ze.bsp))),
              missing = true;
        if (!(z.entered && z.picture && z.entry < a))
          p.add(f + ".verw",
                fmt("image %d has no picture in memory when this entry is set up (it must be "
                    "an earlier entry whose picture loads)",
                    int(e.verw))),
              missing = true;
        if (z.picture) {
          s.picture = true;
          s.header = z.header;
          s.file = z.file;
        }
      }
    } else if (bsp >= 0) {
      p.add(f + ".verw", fmt("%d, but only storage modes 0-2 can share a picture (bsp %d)",
                             int(e.verw), bsp));
      missing = true;
    }
    if (bsp >= 0) {
      // the game's verdict; the rules above name the reason when it leaves an entry out
      const bool inside = game_set != nullptr ? game_set->bildsatz[e.num].bsp >= 0 : !missing;
      if (!inside && !missing)
        p.add(f, fmt("the set-up of the image set leaves image %d out", e.num));
      s.entered = inside;
    }
    if (s.entered && s.picture) {
      // The header's position and the entry's offset add up. With header x 70, offset 5 and a
      // width of 10 columns the image would end at 85, beyond 80, and the finding names columns
      // 75-84. Images the set-up left out are not tested.
      const int x = s.header.x + s.x_off, y = s.header.y + s.y_off;
      if (x < 0 || y < 0 || x + s.header.b > 80 || y + s.header.h > 480)
        p.add(f, fmt("image %d lies at columns %d-%d, lines %d-%d, outside the screen "
                     "(0-79, 0-479)",
                     e.num, x, x + s.header.b - 1, y, y + s.header.h - 1));
    }
  }
}

// An image number a table names: it must be in the image set.
bool have_picture(const MachineFiles& m, int picture) {
  // The range test comes first so that any number from a table can be passed in, negative or far
  // too large. It asks for a list entry with a storage mode; whether the picture file loads was
  // checked at the entry.
  return picture >= 0 && picture < BILD_MAX && m.slot[picture].entry >= 0 && m.slot[picture].bsp >= 0;
}

// Makes the same tests as have_picture, but separately, so that the finding can tell a number out
// of range from an image the list does not offer. The finding belongs to the project file, because
// the fault lies in the table that names the image.
void needs_picture(const MachineFiles& m, const std::string& field, int picture,
                  const char* what_for = "image") {
  CheckContext p{m.out, m.pda};
  if (picture < 0 || picture >= BILD_MAX)
    p.add(field, fmt("%s %d is no image number (0-299)", what_for, picture));
  else if (m.slot[picture].entry < 0 || m.slot[picture].bsp < 0)
    p.add(field, fmt("%s %d is not in the image list (bilali) as an image to show", what_for, picture));
  // (an entry that fails its own checks is reported once, at the entry)
}

// ---------------------------------------------------------------------------------------
// Display sequences (bas_daten): where the game finds a block and a sequence.

struct BasFinding {
  // The three values tell how far the search came. A negative block_offset means no such block, a
  // negative seq_pos means the block exists but too few sequences follow it, and a seq_block other
  // than the wanted block means the count ran on into another block.
  int block_offset = -1;  // word of the block marker
  int seq_pos = -1;    // word of the sequence marker
  int seq_block = -1;  // block the sequence lies in
};

// Follows the game's way of searching and not the stored structure. It finds the block by its
// marker, then counts sequence markers from there without stopping at the next block. If a block
// holds two sequences, a request for sequence 2 ends at the first sequence of the block behind it,
// and seq_block gives that block's number.
BasFinding bas_find(const T_PRJAUT* prj, int block, int sequenz) {
  BasFinding f;
  unsigned blocks = 0;
  int i = 0;
  for (; i < BAS_DATEN_MAX; ++i) {
    // Bit 9 alone makes a word a block marker, the other bits are the block's number. The search
    // does not step over sequence data, so a data word with this bit counts as a marker too;
    // check_bas reports such words for that reason.
    if ((prj->bas_daten[i] & 0x200) == 0) continue;
    ++blocks;
    // The announced count limits the search. With bas_block_anz = 3 the fourth marker closes the
    // list, and a block stored behind it is not found.
    if (blocks > prj->bas_block_anz) return f;
    if (int(prj->bas_daten[i] & uint16_t(~0x200)) == block) break;
  }
  if (i >= BAS_DATEN_MAX) return f;
  f.block_offset = i;
  int counter = 0, current_block = block;
  for (++i; i < BAS_DATEN_MAX; ++i) {
    uint16_t w = prj->bas_daten[i];
    if (w & 0x200) current_block = int(w & uint16_t(~0x200));
    if (w != 0x400) continue;
    if (counter == sequenz) {
      f.seq_pos = i;
      f.seq_block = current_block;
      return f;
    }
    ++counter;
  }
  return f;
}

// Whether the system's bas_aus finds the sequence (the entries it makes are dropped again).
bool bas_game(const MachineFiles& m, int block, int sequenz) {
  // A successful bas_aus enters images into the cycle lists as if they were to be shown. The
  // counters and ranges are set back after each probe; otherwise the many probes of one run would
  // pile up entries and a later one could meet a full list.
  const int rc = bas_aus(m.autnum, block, sequenz);
  zykopl.bi_akt = 0;
  zykopl.blk_akt = 0;
  for (T_BZU_ANZ& z : bzu_anz) z.anf_bild = z.end_bild = z.zuf_bild = -1;
  return rc == 0;
}

// Asks both the walk of bas_find and the display routine. A refusal by the display gets its own
// finding only where the walk does find the sequence; in the other cases the walk knows the more
// exact reason. The last branch catches a sequence that is found, but in another block.
void needs_bas(const MachineFiles& m, const std::string& field, int block, int sequenz,
                 const char* what_for) {
  CheckContext p{m.out, m.pda};
  BasFinding f = bas_find(m.prj, block, sequenz);
  const bool found_it = bas_game(m, block, sequenz);
  if (!found_it && f.seq_pos >= 0)
    p.add(field, fmt("display block %d, sequence %d (%s): the display does not find it", block,
                     sequenz, what_for));
  else if (f.block_offset < 0)
    p.add(field, fmt("display block %d (%s) is not in bas_daten", block, what_for));
  else if (f.seq_pos < 0)
    p.add(field, fmt("display block %d has no sequence %d (%s)", block, sequenz, what_for));
  else if (f.seq_block != block)
    p.add(field, fmt("display block %d has no sequence %d (%s): the game would show a "
                     "sequence of block %d instead",
                     block, sequenz, what_for, f.seq_block));
}

// Steps from sequence to sequence by the stored lengths, whereas bas_find looks at every word.
// Reading the list this way shows which words are data, so markers hidden among them can be told
// apart. The loop ends normally at the marker that exceeds bas_block_anz; end_at records that this
// closing marker was met.
void check_bas(MachineFiles& m) {
  CheckContext p{m.out, m.pda};
  const T_PRJAUT* prj = m.prj;
  unsigned blocks = 0;
  std::set<int> seen;
  int block = -1;
  bool end_at = false;
  for (int i = 0; i < BAS_DATEN_MAX && !end_at;) {
    const uint16_t w = prj->bas_daten[i];
    if (w & 0x200) {
      ++blocks;
      if (blocks > prj->bas_block_anz) {
        end_at = true;
        break;
      }
      block = int(w & uint16_t(~0x200));
      if (!seen.insert(block).second)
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
      // The length counts the marker and the length word as well as the entries of five words:
      // three entries give 2 + 15 = 17. A length of 18 is reported, and the three whole entries in
      // it are still checked.
      if (L < 2 || (L - 2) % 5 != 0) {
        p.add(fmt("bas_daten[%d]", i + 1),
              fmt("length %u of a sequence of block %d is not 2 + 5 x entries", unsigned(L),
                  block));
      }
      const int n = L >= 2 ? (L - 2) / 5 : 0;
      int once = 0;  // one-shot entries of the sequence
      // Reported before any entry is read, because the loop below trusts the length and would
      // index past the end of bas_daten. The walk ends here: without a usable length there is no
      // telling where the next sequence starts.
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
        const int picture = prj->bas_daten[e], mode = prj->bas_daten[e + 3],
                  cycle = prj->bas_daten[e + 4];
        needs_picture(m, fmt("bas_daten[%d] (block %d)", e, block), picture);
        // Kinds 1 and 2 take an image off the screen. The image is noted for check_removal, which
        // can judge it once all programs have been walked.
        if ((mode == 1 || mode == 2) && picture < BILD_MAX && !m.gone.count(picture))
          m.gone[picture] = fmt("display block %d", block);
        // Entries of kind 2 are left out of this count, all others are set against the capacity of
        // the cycle copy list after the loop.
        if (mode != 2) ++once;
        if (mode > 6)
          p.add(fmt("bas_daten[%d] (block %d)", e + 3, block),
                fmt("display kind %d is none of 0-6", mode));
        // For kinds 0 and 1 a fifth word above the image number is the upper end of a random
        // choice. Image 40 with 43 may show any of 40 to 43, so 41, 42 and 43 are needed too. The
        // first gap is reported and ends the search; a value not above the image means no range.
        if ((mode == 0 || mode == 1) && cycle > picture)
          for (int b = picture + 1; b <= cycle; ++b)
            if (!have_picture(m, b)) {
              needs_picture(m, fmt("bas_daten[%d] (block %d, random range %d-%d)", e + 4, block,
                                  picture, cycle),
                           b);
              break;
            }
      }
      if (once > ZYKOPL_BI_MAX)
        p.add(fmt("bas_daten[%d]", i),
              fmt("a sequence of block %d enters %d images at once; the cycle copy list takes %d",
                  block, once, ZYKOPL_BI_MAX));
      // A length below 2 would leave the index where it is or move it onto the length word.
      // Stepping over marker and length word instead keeps the walk moving forward.
      i += L >= 2 ? L : 2;
      continue;
    }
    // Zero words are accepted as filling, and so is anything ahead of the first block marker,
    // where block is still -1.
    if (w != 0 && block >= 0)
      p.add(fmt("bas_daten[%d]", i),
            fmt("word %u of block %d is neither a marker nor part of a sequence", unsigned(w),
                block));
    ++i;
  }
  if (!end_at)
    p.add("bas_daten", fmt("the list lacks the closing block marker after its %u blocks "
                           "(bas_block_anz)",
                           unsigned(prj->bas_block_anz)));
}

// ---------------------------------------------------------------------------------------
// Sequencer program (ps_daten).

constexpr uint16_t PS_S = 0x4000, PS_A = 0x2000, PS_E = 0x1000, PS_K = 0x8000,
                   PS_EINTR = 0x0400, PS_VAR = 0x0800;

// Compares whole words, not single bits. A word that merely contains one of these bits among
// others is no marker.
bool ps_label(uint16_t w) { return w == PS_S || w == PS_A || w == PS_E || w == PS_K; }

// One entry as ps_block_check read it, kept so that ps_context can go through it again with the
// variables of each request. Words are stored raw: one with 0x08 in its high byte stands for a
// variable, not for an image or a kind.
struct PsEntry {
  int pos;     // word of the entry header
  int phase;   // 0 start, 1 loop, 2 end phase
  uint16_t W;  // the wait word (a literal or a variable)
  // A flat list with image and display kind in turn, so its size is even: two pairs give four
  // words.
  std::vector<uint16_t> pairs;  // image and kind words
};

struct PsBlock {
  int header = -1;       // word of the header
  // needs_ps compares this with the laps a request asks for, as repeating a loop without entries
  // does nothing.
  int loop_entries = 0;    // entries in the loop phase
  std::vector<std::pair<int, int>> pairs_a, pairs_e;  // literal pairs of loop and end phase
  std::vector<PsEntry> entries;
};

// The block the sequencer finds for a request, or kopf -1.
PsBlock ps_find(const T_PRJAUT* prj, int block) {
  // Takes every word with bit 9 for a header, including data words, and gives up once ps_block_anz
  // headers have passed. A data word 520 (512 + 8) would be found as block 8 and would also use up
  // one of the announced blocks.
  PsBlock b;
  unsigned header_count = 0;
  for (int i = 0; i < PS_DATEN_MAX && header_count < prj->ps_block_anz; ++i) {
    const uint16_t w = prj->ps_daten[i];
    if ((w & 0x200) == 0) continue;
    if (int(w & uint16_t(~0x200)) == block) {
      b.header = i;
      return b;
    }
    ++header_count;
  }
  return b;
}

// Walks one block, reports what the sequencer would stumble over, collects its pairs.
void ps_block_check(MachineFiles& m, PsBlock* b) {
  // Follows the block word by word in the order S, A, E, K. Literal images and kinds are checked
  // here; variables are left to ps_context, which knows their values for each request. The walk
  // goes on after a fault as long as the next word's place is still certain, and otherwise ends
  // with the entries collected so far.
  CheckContext p{m.out, m.pda};
  const T_PRJAUT* prj = m.prj;
  const int nr = prj->ps_daten[b->header] & ~0x200;
  const uint16_t expected[4] = {PS_S, PS_A, PS_E, PS_K};
  const char* names[4] = {"S (0x4000)", "A (0x2000)", "E (0x1000)", "K (0x8000)"};
  int phase = -1;  // index of the last marker seen
  int i = b->header + 1;
  // Returns true for a literal, even one it has just reported, and false for a variable. A high
  // byte of 0x08 marks a variable with its number in the low byte: 0x0803 is variable 3. Callers
  // must not use the word as a number after false.
  auto word_ok = [&](int pos, const char* was) {
    const uint16_t v = prj->ps_daten[pos];
    if ((v & 0xFF00) == PS_VAR) {
      if ((v & 0xFF) > 9)
        p.add(fmt("ps_daten[%d] (block %d)", pos, nr),
              fmt("%s refers to variable %d; there are 0-9", was, v & 0xFF));
      return false;  // a variable: its value is not known here
    }
    if (v >= 512 || ps_label(v))
      p.add(fmt("ps_daten[%d] (block %d)", pos, nr),
            fmt("%s %u is not below 512 (or equals a marker): a later block search counts it "
                "as a header",
                was, unsigned(v)));
    return true;
  };
  while (i < PS_DATEN_MAX) {
    const uint16_t w = prj->ps_daten[i];
    if (ps_label(w)) {
      int k = 0;
      while (expected[k] != w) ++k;
      // phase holds the index of the last marker, so the next one must be phase + 1. If E follows
      // S directly, the missing A is reported and the walk goes on in the end phase. A marker that
      // repeats or goes back ends the walk, since the phases can no longer be told apart.
      if (k != phase + 1) {
        p.add(fmt("ps_daten[%d] (block %d)", i, nr),
              fmt("marker %s where %s is expected (order S, A, E, K, each once)", names[k],
                  phase + 1 < 4 ? names[phase + 1] : "nothing"));
        if (k <= phase) return;
      }
      phase = k;
      ++i;
      if (w == PS_K) return;
      continue;
    }
    if (w == PS_EINTR && phase >= 0) {
      if (i + 2 >= PS_DATEN_MAX) break;
      if (!word_ok(i + 1, "the length")) return;  // a length from a variable: not followed
      const uint16_t L = prj->ps_daten[i + 1];
      // The length covers the entry header, the length word, the wait and two words for each pair:
      // two pairs give 3 + 4 = 7. A length of 8 is reported and its two whole pairs are still
      // read. Below 3 the walk stops, because stepping on by such a length would land inside the
      // entry, or at 0 not move at all.
      if (L < 3 || (L - 3) % 2 != 0) {
        p.add(fmt("ps_daten[%d] (block %d)", i + 1, nr),
              fmt("entry length %u is not 3 + 2 x pairs", unsigned(L)));
        if (L < 3) return;
      }
      word_ok(i + 2, "the wait");
      // An entry that reaches past the array is not read. Leaving the loop leads to the finding at
      // the end, that the block runs out without its K marker.
      if (i + L > PS_DATEN_MAX) break;
      if (phase == 1) ++b->loop_entries;
      PsEntry pe{i, phase, prj->ps_daten[i + 2], {}};
      for (int k = i + 3; k + 1 < i + L; k += 2) {
        pe.pairs.push_back(uint16_t(prj->ps_daten[k]));
        pe.pairs.push_back(uint16_t(prj->ps_daten[k + 1]));
      }
      if (phase >= 0 && phase <= 2) b->entries.push_back(pe);
      for (int k = i + 3; k + 1 < i + L; k += 2) {
        const bool picture_lit = word_ok(k, "the image");
        const bool copy_lit = word_ok(k + 1, "the display kind");
        const int picture = prj->ps_daten[k], copies = prj->ps_daten[k + 1];
        // Only a literal can be checked on its own. For a variable the word holds the variable's
        // number, and looking that up as an image would give a false finding.
        if (picture_lit) needs_picture(m, fmt("ps_daten[%d] (block %d)", k, nr), picture);
        if (copy_lit && copies > 6)
          p.add(fmt("ps_daten[%d] (block %d)", k + 1, nr),
                fmt("display kind %d is none of 0-6", copies));
        if (picture_lit && copy_lit) {
          if (phase == 1) b->pairs_a.push_back({picture, copies});
          if (phase == 2) b->pairs_e.push_back({picture, copies});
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

// Walks the stored blocks once and keeps the first of each number in *blocks for the checks of
// single requests. A block's data is passed over up to its K marker, so these headers are counted
// by structure, unlike in ps_find.
void check_ps(MachineFiles& m, std::map<int, PsBlock>* blocks) {
  CheckContext p{m.out, m.pda};
  const T_PRJAUT* prj = m.prj;
  unsigned header_count = 0;
  for (int i = 0; i < PS_DATEN_MAX; ++i) {
    const uint16_t w = prj->ps_daten[i];
    if ((w & 0x200) == 0) continue;
    if (header_count >= prj->ps_block_anz) break;
    ++header_count;
    const int nr = w & ~0x200;
    if (blocks->count(nr) != 0) {
      p.add(fmt("ps_daten[%d]", i),
            fmt("sequencer block %d is stored a second time; the game plays the first", nr));
      continue;
    }
    PsBlock b;
    b.header = i;
    ps_block_check(m, &b);
    (*blocks)[nr] = b;
    // skip to the block's K so that its data words are not taken for headers here
    for (++i; i < PS_DATEN_MAX && prj->ps_daten[i] != PS_K; ++i) {
    }
  }
  // Announcing fewer blocks than are stored is no finding, since the scan stops at ps_block_anz.
  // Announcing more is one.
  if (header_count < prj->ps_block_anz)
    p.add("ps_block_anz", fmt("%u blocks are announced, %u are stored",
                              unsigned(prj->ps_block_anz), header_count));
}

// A block the game requests, with the laps it asks for.
void needs_ps(MachineFiles& m, std::map<int, PsBlock>& blocks, int block, int round_to,
                const char* what_for) {
  CheckContext p{m.out, m.pda};
  PsBlock f = ps_find(m.prj, block);
  // Both views must agree. ps_find searches as the game does and can be misled by data words; the
  // map holds the blocks that were really walked. Testing the map first also keeps blocks[block]
  // below from creating an empty entry.
  if (f.header < 0 || blocks.count(block) == 0) {
    p.add("ps_daten", fmt("sequencer block %d (%s) is not stored within ps_block_anz blocks",
                          block, what_for));
    return;
  }
  if (round_to > 0 && blocks[block].loop_entries == 0)
    p.add(fmt("ps_daten[%d] (block %d)", f.header, block),
          fmt("the loop phase is repeated (%d extra laps, %s) but has no entries", round_to,
              what_for));
}

// A block as one request plays it: the variables the request sets are known, the others
// keep whatever an earlier request left (not looked at). Images the entries switch must be
// in the image set; images taken off are noted for the removal check.
struct PsVar {
  // value[k] counts only where known[k] is set. A variable the request leaves alone is skipped by
  // ps_context, since its value would depend on what was played before.
  bool known[10] = {};
  uint16_t value[10] = {};
  void set_value(int k, uint16_t v) { known[k] = true, value[k] = v; }
};

// Returns the pairs (image, kind) each phase switches under this request (0 start, 1 loop,
// 2 end phase), as far as the request's variables tell them.
using PsPairs = std::vector<std::pair<int, int>>;
// Plays a block's entries with one request's variables filled in. Faults in literal words were
// reported by ps_block_check, so findings here concern words that came from a variable. Images
// taken off are noted in m.gone, and with phases given the caller gets the resolved pairs, indexed
// by the entry's phase.
void ps_context(MachineFiles& m, const PsBlock& b, const PsVar& v, const std::string& what_for,
                PsPairs phases[3] = nullptr) {
  CheckContext p{m.out, m.pda};
  const int nr = m.prj->ps_daten[b.header] & ~0x200;
  // value of a word: false when it is a variable the request does not set
  auto value = [&](uint16_t w, uint16_t* out, int* var) {
    *var = -1;
    // *var tells where the value came from: -1 for a literal, else the variable's number. On false
    // *out is left untouched, so a caller has to test the result before it uses the value.
    if ((w & 0xFF00) == PS_VAR) {
      *var = w & 0xFF;
      if (*var > 9 || !v.known[*var]) return false;
      *out = v.value[*var];
      return true;
    }
    *out = w;
    return true;
  };
  for (const PsEntry& e : b.entries) {
    uint16_t W;
    int var;
    // A wait of 0xFFFF drops the entry. Payout 4 makes use of this: it gives variable 1 that
    // value, so entries of the shared block that wait by variable 1 fall away and their pairs are
    // not checked.
    if (value(e.W, &W, &var) && W == 0xFFFF) continue;  // skipped entry
    for (size_t k = 0; k + 1 < e.pairs.size(); k += 2) {
      uint16_t picture = 0, copies = 0;
      int vb, vk;
      const bool bb = value(e.pairs[k], &picture, &vb), kb = value(e.pairs[k + 1], &copies, &vk);
      // Variables are 16-bit words without a sign, so a number counted below zero comes out large
      // and fails have_picture: image 2 minus 4 is stored as 65534. The int16_t cast in the text
      // turns it back into -2.
      if (bb && vb >= 0 && !have_picture(m, picture))
        p.add(fmt("ps_daten[%d] (block %d)", e.pos, nr),
              fmt("%s: variable %d gives image %d, which is not in the image list", what_for.c_str(),
                  vb, int(int16_t(picture))));
      if (kb && vk >= 0 && copies > 6)
        p.add(fmt("ps_daten[%d] (block %d)", e.pos, nr),
              fmt("%s: variable %d gives display kind %u", what_for.c_str(), vk, unsigned(copies)));
      if (bb && kb && (copies == 1 || copies == 2) && picture < BILD_MAX && !m.gone.count(picture))
        m.gone[picture] = fmt("sequencer block %d", nr);
      // A pair is passed on when both words are known, literal or not. The payout check searches
      // these lists for the pair that stops the light.
      if (bb && kb && phases != nullptr) phases[e.phase].push_back({picture, copies});
    }
  }
}

// Every image that is taken off without a saved background must be a one-plane image:
// clearing or AND-NOT-ing several planes is no faithful removal (the game reports it).
void check_removal(MachineFiles& m) {
  // Relies on m.gone being complete, so check_tables calls it after the display sequences, the
  // sequencer blocks and the risk ladders. Storage modes 10-13 pass whatever their number of
  // planes, as do images whose picture did not load.
  CheckContext p{m.out, m.pda};
  for (auto& [picture, who] : m.gone) {
    const Slot& s = m.slot[picture];
    if (s.picture && s.bsp >= 0 && s.bsp < 10 && s.header.pl_anz > 1)
      p.add(fmt("bilali[%d].bsp", s.entry),
            fmt("image %d is taken off by %s, has %d planes and storage mode %d: it needs a "
                "background save (storage mode 10-13) or a single plane",
                picture, who.c_str(), int(s.header.pl_anz), s.bsp));
  }
}

// ---------------------------------------------------------------------------------------
// The machine's tables.

bool win_ok(int g) { return g == -1 || (g >= 0 && g < GWERM_MAX); }

// Goes through the project's tables in turn, using the image slots that check_bilali filled.
// Counts read from the project are reported when too large and then cut to the array size, so the
// loops stay inside their arrays whatever the file holds. The order matters near the end: the
// programs and ladders collect removed images, and check_removal judges them.
void check_tables(MachineFiles& m) {
  CheckContext p{m.out, m.pda};
  T_PRJAUT* prj = m.prj;

  // Texts.
  check_text(p, "aut_name", prj->aut_name, AUT_NAME_LEN);
  check_text(p, "bild_pfad", prj->bild_pfad, VERZ_LEN);
  check_text(p, "bild_ext", prj->bild_ext, EXT_LEN);
  check_text(p, "farb_pfadnam", prj->farb_pfadnam, PFAD_LEN);
  check_text(p, "sdat_pfadnam", prj->sdat_pfadnam, PFAD_LEN);
  check_text(p, "qbid_pfad", prj->qbid_pfad, VERZ_LEN);
  check_text(p, "qbid_ext", prj->qbid_ext, EXT_LEN);
  check_text(p, "anleit_pfad", prj->anleit_pfad, PFAD_LEN);

  // Paths: 8.3 names as the DOS services take them (a longer one names no file), inside
  // the game directory, their directories present.
  auto not_8_3 = [](const std::string& path) {
    // True for a path whose names alone are at fault. Paths with "..", a colon or a leading slash
    // or backslash are turned away here, so they get the other message, about leaving the game
    // directory.
    return !pc_host_dos_path_ok(path.c_str()) && path.find("..") == std::string::npos &&
           path.find(':') == std::string::npos && path[0] != '\\' && path[0] != '/';
  };
  auto not_83 = [&](const char* name, const std::string& path) {
    p.add(name, "\"" + cp437::to_utf8(path.c_str()) +
                    "\" is not a valid DOS path: every name at most 8 characters, a dot and "
                    "3 more (the program finds no such file)");
  };
  const std::pair<const char*, const char*> paths[] = {
      {"bild_pfad", prj->bild_pfad}, {"farb_pfadnam", prj->farb_pfadnam},
      {"sdat_pfadnam", prj->sdat_pfadnam}, {"anleit_pfad", prj->anleit_pfad}};
  for (auto& [name, value] : paths) {
    // The fields differ in length, and the bound passed to strnlen must match the field, or an
    // unterminated path would take in bytes of its neighbour.
    const size_t n = std::strcmp(name, "bild_pfad") == 0 ? VERZ_LEN : PFAD_LEN;
    const std::string path(value, strnlen(value, n));
    std::string host;
    if (!path.empty() && not_8_3(path))
      not_83(name, path);
    else if (path.empty() || !pc_host_resolve(path.c_str(), &host))
      p.add(name, "\"" + cp437::to_utf8(path.c_str()) +
                      "\" is no path inside the game directory, or a directory on the way is "
                      "missing");
  }
  // The picture names' parts: a directory and an extension around an 8-character name.
  const std::pair<const char*, std::string> parts[] = {
      {"bild_ext", "X" + std::string(prj->bild_ext, strnlen(prj->bild_ext, EXT_LEN))},
      {"qbid_pfad", std::string(prj->qbid_pfad, strnlen(prj->qbid_pfad, VERZ_LEN)) + "X"},
      {"qbid_ext", "X" + std::string(prj->qbid_ext, strnlen(prj->qbid_ext, EXT_LEN))}};
  // An extension such as .ABCD is no path in itself. As X.ABCD it can be judged like a file name,
  // and the added X is cut off again for the message.
  for (auto& [name, probe] : parts)
    if (not_8_3(probe)) not_83(name, probe.substr(probe[0] == 'X' ? 1 : 0,
                                                    probe.size() - 1));

  // Base pictures.
  needs_picture(m, "base picture", 189);
  needs_picture(m, "base picture", 190);

  // Event list.
  if (prj->ergli_akt > ERGLI_MAX)
    p.add("ergli_akt", fmt("%u events in use, the list holds %d", unsigned(prj->ergli_akt),
                           ERGLI_MAX));
  else if (prj->ergli_akt < 31)
    p.add("ergli_akt", fmt("%u events in use: the game's events %u-30 can never fire",
                           unsigned(prj->ergli_akt), unsigned(prj->ergli_akt)));
  const int n_events = prj->ergli_akt < ERGLI_MAX ? prj->ergli_akt : ERGLI_MAX;
  for (int e = 0; e < n_events; ++e) {
    const T_EREIGSA& r = prj->ergli[e];
    const std::string f = fmt("ergli[%d]", e);
    // The mask 0x33 covers the triggers tested in this function: 0x01 and 0x02 use the hot
    // rectangle, 0x10 the characters, 0x20 the scan code. Any other bit is reported.
    if (r.art & ~0x33u) p.add(f + ".art", fmt("unknown trigger bits 0x%X", r.art & ~0x33u));
    if ((r.art & 0x03) && (r.x1 > r.x2 || r.y1 > r.y2))
      p.add(f, fmt("the hot rectangle %d,%d-%d,%d is empty", r.x1, r.y1, r.x2, r.y2));
    if (r.c_code[2] != 0) p.add(f + ".c_code", "the third byte is not the terminator");
    if ((r.art & 0x20) && r.s_code == 0) p.add(f + ".s_code", "scan code trigger without a scan code");
  }
  // Both conditions are needed: sperr must be 1, and at least one trigger bit must be set.
  if (n_events > 0 && (prj->ergli[0].sperr != 1 || (prj->ergli[0].art & 0x33) == 0))
    p.add("ergli[0]", "event 0 (end the program) is not enabled with a trigger: the program "
                      "cannot be ended");

  // Lamps that can burn out.
  const int nl = prj->lamp_durch[0][0];
  // Element 0 holds the number of lamps and the lamps start at element 1. That leaves LAMP_MAX - 1
  // places, and a count equal to LAMP_MAX would already make the loop read one element too far.
  if (nl < 0 || nl >= LAMP_MAX) {
    p.add("lamp_durch[0][0]", fmt("%d lamps; the table has room for 0-%d", nl, LAMP_MAX - 1));
  } else {
    for (int k = 1; k <= nl; ++k) {
      needs_picture(m, fmt("lamp_durch[0][%d]", k), prj->lamp_durch[0][k], "lamp");
      // -1 in the second row stands for a lamp without a second image and is accepted.
      if (prj->lamp_durch[1][k] != -1)
        needs_picture(m, fmt("lamp_durch[1][%d]", k), prj->lamp_durch[1][k], "second image");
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
  // Without an end entry the whole table is checked, so that a missing end mark does not hide
  // wrong ranges.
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
      needs_picture(m, fmt("walz_lauf_num[%d][%d]", r, i), prj->walz_lauf_num[r][i],
                   "spinning image");
    const int b0 = prj->walz_bereich[r][0], b1 = prj->walz_bereich[r][1];
    // Both ends of the range belong to the reel: images 20-31 are 12 symbols. If the end lies
    // below the start, the count is 0 or negative and the range is reported instead of walked.
    const int stop_count = b1 - b0 + 1;
    if (stop_count < 1 || stop_count > WALZ_POS_MAX) {
      p.add(fmt("walz_bereich[%d]", r), fmt("symbols %d-%d: 1-%d symbols are possible", b0, b1,
                                            WALZ_POS_MAX));
    } else {
      if (prj->walz_art[r] == 1 && stop_count < 2)
        p.add(fmt("walz_bereich[%d]", r), "a kind-1 reel needs at least two symbols");
      for (int s = 0; s < stop_count; ++s)
        if (!have_picture(m, b0 + s)) {
          needs_picture(m, fmt("walz_bereich[%d] (symbol %d)", r, s), b0 + s, "symbol image");
        }
    }
    int end_at = -1;
    for (int ph = 0; ph < WALZ_PHASE_MAX; ++ph)
      if (prj->walz_zyk_prj[r][ph][2] & 0x8000) {
        end_at = ph;
        break;
      }
    if (end_at < 0)
      p.add(fmt("walz_zyk_prj[%d]", r), "no end entry (flag 0x8000) among the 10 phase entries");
    for (int ph = 0; ph < (end_at < 0 ? WALZ_PHASE_MAX : end_at); ++ph)
      if (prj->walz_zyk_prj[r][ph][0] > prj->walz_zyk_prj[r][ph][1])
        p.add(fmt("walz_zyk_prj[%d][%d]", r, ph),
              fmt("least cycles %u above the greatest %u", unsigned(prj->walz_zyk_prj[r][ph][0]),
                  unsigned(prj->walz_zyk_prj[r][ph][1])));
  }
  // Key group windows: a window a phase opens must be closed by some phase, or its keys
  // stay enabled after the run.
  {
    // Collected over all reels and not for each one, because one reel may open a window that
    // another closes. Group 0 opens with 0x20 and closes with 0x80, group 1 uses 0x10 and 0x40.
    bool opens[2] = {false, false}, closes[2] = {false, false};
    for (int r = 0; r < nw; ++r)
      for (int ph = 0; ph < WALZ_PHASE_MAX; ++ph) {
        const uint16_t fl = prj->walz_zyk_prj[r][ph][2];
        if (fl & 0x8000) break;
        opens[0] = opens[0] || (fl & 0x20);
        closes[0] = closes[0] || (fl & 0x80);
        opens[1] = opens[1] || (fl & 0x10);
        closes[1] = closes[1] || (fl & 0x40);
      }
    for (int g = 0; g < 2; ++g)
      if (opens[g] && !closes[g])
        p.add("walz_zyk_prj", fmt("a phase opens the window of key group %d (flag 0x%02X) but no "
                                  "phase closes it (0x%02X): its keys stay enabled",
                                  g, g == 0 ? 0x20 : 0x10, g == 0 ? 0x80 : 0x40));
  }
  for (int g = 0; g < WALZ_GRUP_MAX; ++g)
    for (int i = 0; i < WALZ_MAX; ++i) {
      const uint16_t e = prj->walz_ereig_num[g][i];
      // 0xFFFF ends a row early. It has to be tested before the range check, which would otherwise
      // report it as an unknown event.
      if (e == 0xFFFF) break;
      if (e >= ERGLI_MAX || e >= prj->ergli_akt)
        p.add(fmt("walz_ereig_num[%d][%d]", g, i), fmt("event %u is not in the event list", e));
    }
  // Bits every reel can show on some symbol: only those can be common to the end symbols.
  uint32_t possible_bits = nw > 0 ? 0xFFFFFFFFu : 0;
  // OR joins the symbols of one reel, AND joins the reels. If one reel can show bits 0110 and
  // another 0011, only 0010 can be common to both. A bit missing here cannot appear on all reels
  // at once, so a win that depends on it does not come.
  for (int r = 0; r < nw; ++r) {
    const int b0 = prj->walz_bereich[r][0], stop_count = prj->walz_bereich[r][1] - b0 + 1;
    uint32_t bits_any = 0;
    for (int s = 0; s < stop_count && s < WALZ_POS_MAX; ++s) bits_any |= prj->walz_bkenn[r][s];
    possible_bits &= bits_any;
  }
  for (int k = 0; k < 22; ++k) {
    const int g = prj->walz_usl[k];
    if (!win_ok(g))
      p.add(fmt("walz_usl[%d]", k), fmt("win index %d is outside the win table (0-99)", g));
    else if (g >= 0 && (possible_bits & (1u << (31 - k))) == 0)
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
      // The upper bits of bearb_art choose the kind of follow-up and the rest is a number. 0x2000
      // asks for a display sequence with bearb_para as the sequence. Removing just that bit leaves
      // the other kinds inside the block number: 0xA001 becomes 0x8001, which is no display block.
      if (a & 0x2000) {
        if (a & 0xC000)
          p.add(f + ".bearb_art", fmt("0x%04X: a display sequence together with a follow-up "
                                      "game gives display block %d",
                                      a, a & 0xDFFF));
        else
          needs_bas(m, f + ".bearb_art", a & 0xDFFF, w.bearb_para, "a win display");
      }
      if (a & 0x8000) {
        // If the ladder bit is set as well, it stays in the number: 0xC001 gives 0x4001 = 16385,
        // and the range test catches it before the array is read.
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
    int sum = 0, n = 0;
    // An image number of -1 ends the entries of a block. A block whose first entry is -1 is empty
    // and its sum is not tested; any other must reach exactly 1000.
    for (; n < AUSSP_EINTR_MAX && prj->aussp_gew_wert[b][n].bildnum != -1; ++n) {
      const T_AUSSP_ZL& e = prj->aussp_gew_wert[b][n];
      const std::string f = fmt("aussp_gew_wert[%d][%d]", b, n);
      needs_picture(m, f + ".bildnum", e.bildnum, "prize image");
      if (e.gew_war < 0) p.add(f + ".gew_war", fmt("negative weight %d", e.gew_war));
      sum += e.gew_war;
      if (!win_ok(e.gew_ind))
        p.add(f + ".gew_ind", fmt("win index %d is outside the win table", e.gew_ind));
    }
    if (n > 0 && sum != 1000)
      p.add(fmt("aussp_gew_wert[%d]", b),
            fmt("the weights of the %d entries add up to %d, not 1000", n, sum));
  }

  // Risk ladders.
  for (int l = 0; l < RISIKO_MAX; ++l) {
    const int n = prj->risiko_zuli_eintr[l];
    if (n < 0 || n > RISIKO_STUF_MAX) {
      p.add(fmt("risiko_zuli_eintr[%d]", l), fmt("%d steps, at most %d", n, RISIKO_STUF_MAX));
      continue;
    }
    // A ladder of 0 steps is not in use, so its timers and limits are not checked either.
    if (n == 0) continue;
    for (int k = 0; k < n; ++k) {
      const T_ZULI_BG& e = prj->risiko_zuli[l][k];
      const std::string f = fmt("risiko_zuli[%d][%d]", l, k);
      needs_picture(m, f + ".bild_nl", e.bild_nl);
      needs_picture(m, f + ".bild_l", e.bild_l, "lamp");
      needs_picture(m, f + ".bild_sl", e.bild_sl);
      // Equal neighbours pass, only a drop is reported. Testing k > 0 first keeps the index from
      // going to -1 on the bottom step.
      if (k > 0 && e.sond_gew < prj->risiko_zuli[l][k - 1].sond_gew)
        p.add(f + ".sond_gew", fmt("%d is below the step beneath (%d); the values count up from "
                                   "the bottom",
                                   e.sond_gew, prj->risiko_zuli[l][k - 1].sond_gew));
      if (k == 0 && e.teil_bearb != 0)
        p.add(f + ".teil_bearb", "a split on the bottom step would read the step below the ladder");
      if (e.autr_bearb < 0 || e.autr_bearb > 2)
        p.add(f + ".autr_bearb", fmt("%d is none of 0, 1, 2", e.autr_bearb));
      if (!win_ok(e.gew_ind))
        p.add(f + ".gew_ind", fmt("win index %d is outside the win table", e.gew_ind));
    }
    for (int t = 0; t < 8; ++t) {
      const int lo = prj->risiko_zyk_werte[l][t][0], hi = prj->risiko_zyk_werte[l][t][1];
      const std::string f = fmt("risiko_zyk_werte[%d][%d]", l, t);
      // A range from 0 is accepted for timers 0 to 5, while 6 and 7 must start at 1 or more.
      if (lo < 0 || hi < lo) p.add(f, fmt("timer %d: %d-%d cycles is no range", t, lo, hi));
      else if ((t == 6 || t == 7) && lo < 1)
        p.add(f, fmt("timer %d must be at least 1 cycle (a 0 never runs out)", t));
    }
    const std::pair<const char*, int> bounds[] = {{"risiko_teil_anz", int(prj->risiko_teil_anz[l])},
                                                   {"risiko_stuf_anz", int(prj->risiko_stuf_anz[l])},
                                                   {"risiko_sond_anz", int(prj->risiko_sond_anz[l])}};
    for (auto& [nm, value] : bounds)
      if (value < 0) p.add(fmt("%s[%d]", nm, l), fmt("negative limit %d", value));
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
        // The ten digits are consecutive images from the first one: with 120 as the first, digit 7
        // is image 127. The loop leaves at the first fault, so each place of the counter gives at
        // most one finding instead of up to ten.
        const int picture = prj->zahl_erst_bnr[z][a] + d;
        if (!have_picture(m, picture)) {
          needs_picture(m, fmt("zahl_erst_bnr[%d][%d] (digit %d)", z, a, d), picture, "digit image");
          break;
        }
        const Slot& s = m.slot[picture];
        if (s.picture) {
          // The place's own position is added on top of the picture's position and the list
          // entry's offset. All three count in the same units, byte columns across and lines down.
          const int x = s.header.x + s.x_off + prj->zahl_x_pos[z][a];
          const int y = s.header.y + s.y_off + prj->zahl_y_pos[z][a];
          if (x + s.header.b > 80 || y + s.header.h > 480) {
            p.add(fmt("zahl_x_pos[%d][%d]", z, a),
                  fmt("digit image %d is drawn at column %d, line %d, outside the screen", picture,
                      x, y));
            break;
          }
        }
      }
    // Modes the game uses: counter 0 modes 1-3, counter 1 modes 1-5.
    const int upto = z == 0 ? 3 : (z == 1 ? 5 : 0);
    for (int mode = 1; mode <= upto; ++mode) {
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
  check_bas(m);
  // Both ends are included: {13, 0, 7} asks for the eight sequences 0 to 7 of display block 13.
  // Each one is looked up by needs_bas, which sees what check_bas cannot: a sequence that is well
  // formed but absent.
  struct ExpectedRange {
    int block, from_, upto;
    const char* what_for;
  };
  const ExpectedRange expected_range[] = {
      {0, 0, 3, "reel key lamps, group 0"}, {1, 0, 3, "reel key lamps, group 1"},
      {2, 0, 1, "automatic start"},         {3, 0, 1, "automatic gamble"},
      {4, 0, 1, "special-game lamp"},       {5, 0, 2, "special-game kind"},
      {6, 0, 3, "risk and end of evaluation"}, {7, 0, 0, "end of evaluation"},
      {8, 0, 1, "end of game"},             {10, 0, 3, "money"},
      {11, 0, 1, "insert money"},           {12, 0, 4, "start-up show"},
      {13, 0, 7, "speech bubble"},
  };
  for (const ExpectedRange& s : expected_range)
    for (int q = s.from_; q <= s.upto; ++q)
      needs_bas(m, "bas_daten", s.block, q, s.what_for);

  // Sequencer: the program, then every block the game plays.
  std::map<int, PsBlock> blocks;
  check_ps(m, &blocks);
  for (int b = 0; b < AUSSP_MAX; ++b) {
    if (prj->aussp_gew_wert[b][0].bildnum == -1) continue;
    // Payouts 0 to 3 play the sequencer block of their own number, and payout 4 shares block 3.
    // The two uses differ in variable 1, which is set below.
    const int ps = b == 4 ? 3 : b;
    needs_ps(m, blocks, ps, prj->aussp_uml[b], b == 0 ? "payout 0" : "a payout");
    if (blocks.count(ps) == 0 || ps_find(prj, ps).header < 0) continue;
    const PsBlock& pb = blocks[ps];
    for (int n = 0; n < AUSSP_EINTR_MAX && prj->aussp_gew_wert[b][n].bildnum != -1; ++n) {
      const int picture = prj->aussp_gew_wert[b][n].bildnum;
      PsVar v;
      if (b == 0) {
        // The four variables take the images just below the prize, counting down: for prize image
        // 60 they are 59, 58, 57 and 56. The prize itself is not among them, so the block's own
        // literal words have to light it.
        for (int k = 0; k < 4; ++k) v.set_value(k, uint16_t(picture - 1 - k));
      } else {
        v.set_value(0, uint16_t(picture));
        if (b == 3) v.set_value(1, 2);
        if (b == 4) v.set_value(1, 0xFFFF);
      }
      PsPairs phases[3];
      ps_context(m, pb, v, fmt("payout %d, prize %d (image %d)", b, n, picture), phases);
      // Where the light stops: block 0 on the prize in its loop phase; the others climb in
      // the end phase to the prize (entry 0) or take off the image just below it.
      const int ph = b == 0 ? 1 : 2;
      // The pair that must appear for the light to stop. For payout 1 and prize 2 with image 75 it
      // is (74, 1), the image below taken off; for prize 0 with image 75 it is (75, 0), the prize
      // lit.
      const std::pair<int, int> stop = b == 0 || n == 0 ? std::pair{picture, 0} : std::pair{picture - 1, 1};
      if (std::find(phases[ph].begin(), phases[ph].end(), stop) == phases[ph].end())
        p.add(fmt("aussp_gew_wert[%d][%d].bildnum", b, n),
              b == 0 ? fmt("the loop phase of sequencer block 0 never lights prize image %d, so "
                           "the light cannot stop on it",
                           picture)
                     : fmt("the end phase of sequencer block %d never %s image %d, so the light "
                           "does not stop at prize image %d",
                           ps, n == 0 ? "lights" : "takes off", stop.first, picture));
    }
  }
  // The fixed sequences with the variables they are started with.
  struct FixedLength {
    // round_to holds the extra laps of the loop phase and var1 the value of variable 1. A negative
    // var2 leaves variable 2 unset, so words that use it are skipped and not guessed. The
    // speech-bubble block appears twice, because two different waits from zyk_werte can start it.
    int block, round_to, var1, var2;
    const char* what_for;
  };
  const FixedLength fixed_lengths[] = {
      {4, 0, 2, 1, "no-win show"},          {5, 0, 2, 6, "attract show"},
      {6, 0, 3, -1, "attract show"},        {7, 5, 3, -1, "attract show"},
      {8, 6, 3, -1, "attract show"},        {9, 8, 4, -1, "attract show"},
      {10, 0, prj->zyk_werte[2], 1, "speech-bubble show"},
      {10, 0, prj->zyk_werte[3], 1, "speech-bubble show"},
  };
  for (const FixedLength& f : fixed_lengths) {
    needs_ps(m, blocks, f.block, f.round_to, f.what_for);
    if (blocks.count(f.block) == 0 || ps_find(prj, f.block).header < 0) continue;
    PsVar v;
    v.set_value(1, uint16_t(f.var1));
    if (f.var2 >= 0) v.set_value(2, uint16_t(f.var2));
    ps_context(m, blocks[f.block], v, f.what_for);
  }

  // Images the risk ladders flash.
  for (int l = 0; l < RISIKO_MAX; ++l)
    for (int k = 0; k < prj->risiko_zuli_eintr[l] && k < RISIKO_STUF_MAX; ++k) {
      // The ladder lamps count as taken off, although no display or sequencer program names them
      // as such. They have to be entered before check_removal runs. Images already noted keep the
      // first reason.
      const int b = prj->risiko_zuli[l][k].bild_l;
      if (b >= 0 && b < BILD_MAX && !m.gone.count(b)) m.gone[b] = fmt("risk ladder %d", l);
    }
  check_removal(m);

  // Events the player needs a key or a hot area for.
  const std::pair<int, const char*> needed[] = {
      {1, "the manual"},     {2, "the settings"},   {6, "cash-out"},
      {10, "stop / gamble"}, {12, "start"},         {13, "split"},
      {15, "a 10 Pf coin"},  {16, "a 1 DM coin"},   {17, "a 2 DM coin"},
      {18, "a 5 DM coin"},   {19, "closing the speech bubble"}};
  for (auto& [e, was] : needed) {
    // An event beyond the list was reported with ergli_akt, and its entry must not be read.
    if (e >= n_events) continue;
    const T_EREIGSA& r = prj->ergli[e];
    const bool mouse = (r.art & 0x03) != 0;
    // A trigger bit alone is not enough: the matching code must be set too. One of the three ways
    // suffices, so an event without a key passes as long as it has a hot area.
    const bool chars = (r.art & 0x10) && (r.c_code[0] != 0 || r.c_code[1] != 0);
    const bool scan = (r.art & 0x20) && r.s_code != 0;
    if (!mouse && !chars && !scan)
      p.add(fmt("ergli[%d]", e), fmt("no key and no hot area: nothing triggers %s", was));
  }
}

// ---------------------------------------------------------------------------------------
// Colour table, manual, dynamic data.

void check_colours(MachineFiles& m) {
  const std::string path(m.prj->farb_pfadnam, strnlen(m.prj->farb_pfadnam, PFAD_LEN));
  CheckContext p{m.out, path};
  const long n = file_length(path);
  if (n < 0) {
    p.add("file", "the colour file is missing; the game makes a new table from the screen");
    return;
  }
  // The loader writes into the table this pointer names, so it has to be set before s_farb_lad.
  autsa.autodac[m.autnum] = &dacaut[m.autnum];
  const int rc = s_farb_lad(m.autnum);
  std::vector<uint8_t> d;
  file_read(path, &d);
  // The count is stored with its low byte first. -1 stands for a file too short to hold one and
  // fails the test below along with 0.
  const int groups = d.size() >= 2 ? d[0] | d[1] << 8 : -1;
  // The size must match exactly: three groups need 2 + 3 x 48 = 146 bytes. The loops below index
  // the bytes by this count, so nothing is read unless the test passes.
  if (rc != 0 || groups < 1 || groups > DAC_GRUP_MAX || long(2 + 48 * groups) != n) {
    p.add("file", fmt("%ld bytes with a count of %d groups: a colour file holds a count of "
                      "1-%d and 48 bytes per group",
                      n, groups, DAC_GRUP_MAX));
    return;
  }
  for (int g = 0; g < groups; ++g)
    for (int c = 0; c < 48; ++c)
      if (d[2 + 48 * g + c] > 63) {
        // Byte c of a group is component c % 3 of colour c / 3: byte 7 is component 1 of colour 2.
        // One finding per group is enough, hence the break.
        p.add(fmt("group %d colour %d", g, c / 3),
              fmt("component %d is %d, the DAC takes 0-63", c % 3, d[2 + 48 * g + c]));
        break;
      }
}

void check_manual(MachineFiles& m) {
  const std::string path(m.prj->anleit_pfad, strnlen(m.prj->anleit_pfad, PFAD_LEN));
  CheckContext p{m.out, path};
  std::vector<uint8_t> d;
  const long n = file_length(path);
  if (n < 0) {
    p.add("file", "the manual file is missing");
    return;
  }
  if (!file_read(path, &d)) {
    p.add("file", fmt("%ld bytes: the manual file cannot be read", n));
    return;
  }
  std::vector<CheckFinding> v;
  anl_check(d, &v);
  // anl_check sees bytes and no path, so the file name is filled in here before the findings join
  // the others.
  for (CheckFinding& f : v) {
    f.file = path;
    m.out->push_back(f);
  }
}

// Burnt-out lamps of the machine's dynamic data (told with the findings; no fault).
int g_lamps_off = 0;

// Works on a local copy of the dynamic data that starts with the built-in values. A file of the
// right size replaces them; with no file the built-in values are checked, and the findings say so
// in their file name. A file of the wrong size ends the check here.
void check_dyn(MachineFiles& m) {
  const std::string path(m.prj->sdat_pfadnam, strnlen(m.prj->sdat_pfadnam, PFAD_LEN));
  const long n = file_length(path);
  T_DYNAUT dyn = dynaut;
  CheckContext p{m.out, path};
  if (n >= 0) {
    std::vector<uint8_t> d;
    file_read(path, &d);
    if (d.size() != sizeof(T_DYNAUT)) {
      p.add("file", fmt("%zu bytes, a dynamic data file has %zu; the game uses its built-in "
                        "values",
                        d.size(), sizeof(T_DYNAUT)));
      return;
    }
    std::memcpy(&dyn, d.data(), sizeof dyn);
    // -1 ends the list. The lamps are counted for a note after the findings and do not affect the
    // exit status. A list that fills the whole array is reported for its missing end mark.
    for (int k = 0; k < LAMP_MAX && dyn.lamp_durch[k] != -1; ++k) {
      ++g_lamps_off;
      if (!have_picture(m, dyn.lamp_durch[k]))
        p.add(fmt("lamp_durch[%d]", k), fmt("burnt-out lamp %d is not in the image set",
                                            dyn.lamp_durch[k]));
      if (k == LAMP_MAX - 1) p.add("lamp_durch", "the list has no end mark -1");
    }
  } else {
    p.file = m.pda + " (no " + path + " yet: the built-in dynamic data)";
  }
  // The players' game files the file dialog offers: user_pfad + name + user_ext.
  const std::string up_path(dyn.user_pfad, strnlen(dyn.user_pfad, VERZ_LEN));
  const std::string uext(dyn.user_ext, strnlen(dyn.user_ext, EXT_LEN));
  std::string host;
  if (!up_path.empty() && pc_host_resolve(up_path.c_str(), &host)) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(host.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // The name must be longer than the extension, so a file called just by the extension is
        // passed over. Case is ignored, since the host may hold the names in either.
        if (name.size() > uext.size() &&
            strcasecmp(name.c_str() + name.size() - uext.size(), uext.c_str()) == 0)
          names.push_back(name);
      }
      ::closedir(d);
    }
    // readdir gives names in no fixed order. Sorting makes two runs over the same directory print
    // the same lines.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string file = up_path + name;
      CheckContext pu{m.out, file};
      std::vector<uint8_t> u;
      if (!file_read(file, &u)) continue;
      if (u.size() != sizeof(T_DYNUSER)) {
        pu.add("file", fmt("%zu bytes, a game file has %zu: the game refuses it and plays on the "
                           "built-in values",
                           u.size(), sizeof(T_DYNUSER)));
        continue;
      }
      uint32_t saved;
      // The checksum is copied out because a byte buffer need not be aligned for a 32-bit read.
      // The sum covers the bytes ahead of the checksum field, not the field itself. The size test
      // above makes sure that the field lies inside the buffer.
      std::memcpy(&saved, u.data() + offsetof(T_DYNUSER, pruefsumme), 4);
      const uint32_t sum = s_pruefsum(u.data(), offsetof(T_DYNUSER, pruefsumme));
      if (saved != sum)
        pu.add("pruefsumme", fmt("the stored checksum %u is not the sum %u: the game calls the "
                                 "file damaged and makes a new one",
                                 unsigned(saved), unsigned(sum)));
    }
  } else {
    p.add("user_pfad", "\"" + cp437::to_utf8(up_path.c_str()) +
                           "\": the directory of the game files is missing or not inside the "
                           "game directory");
  }

  const int nw = m.prj->walz_anz_akt < WALZ_MAX ? m.prj->walz_anz_akt : WALZ_MAX;
  for (int r = 0; r < nw; ++r) {
    const int b = dyn.walz_end[r];
    // walz_end holds an image number, not a stop number, so it is compared with the reel's image
    // range directly.
    if (b < m.prj->walz_bereich[r][0] || b > m.prj->walz_bereich[r][1])
      p.add(fmt("walz_end[%d]", r),
            fmt("the reel shows image %d at start, which is not one of its symbols %u-%u", b,
                unsigned(m.prj->walz_bereich[r][0]), unsigned(m.prj->walz_bereich[r][1])));
  }
}

// The dialog pictures of the hall against the element tables the dialogs are drawn with:
// element 0 is the frame (its rectangle the dialog's size), every element lies inside it.
void check_dialog_pictures(MachineFiles& m) {
  CheckContext p{m.out, m.pda};
  struct Dialog {
    int picture;
    const T_EREIGDIA* tab;
    int n;
    const char* name;
  };
  const Dialog dialogs[] = {
      {15, ed_ereig, int(std::size(ed_ereig)), "settings"},
      {16, hl_ereig, int(std::size(hl_ereig)), "online manual"},
      {17, dn_ereig, int(std::size(dn_ereig)), "file selection"},
      {18, pi_ereig, int(std::size(pi_ereig)), "program information"},
      {19, ausg_ereig, int(std::size(ausg_ereig)), "output settings"},
  };
  {
    // the message box: its body picture holds the box, title, text area and buttons
    const Slot& s = m.slot[10];
    // The largest coordinates of all parts of the box are found first and compared once. They are
    // the last pixel used, so the picture must be one larger: a box reaching x = 319 needs 320
    // pixels, or 40 byte columns.
    int x2 = 0, y2 = 0;
    for (const RCS_DATEN& r : wf_daten.dat) {
      x2 = std::max(x2, int(r.x2));
      y2 = std::max(y2, int(r.y2));
    }
    if (s.picture && (s.header.b * 8 <= x2 || s.header.h <= y2))
      p.add(fmt("bilali[%d]", s.entry),
            fmt("the message box picture is %d x %d pixels; the box reaches to %d, %d",
                s.header.b * 8, int(s.header.h), x2, y2));
  }
  for (const Dialog& d : dialogs) {
    const Slot& s = m.slot[d.picture];
    if (!s.picture) continue;  // reported with the image list
    const int w = s.header.b * 8, h = s.header.h;
    int x2 = 0, y2 = 0;
    for (int k = 0; k < d.n; ++k) {
      x2 = std::max(x2, int(d.tab[k].x2));
      y2 = std::max(y2, int(d.tab[k].y2));
    }
    if (w <= x2 || h <= y2)
      p.add(fmt("bilali[%d]", s.entry),
            fmt("the %s dialog's picture is %d x %d pixels; its elements reach to %d, %d", d.name,
                w, h, x2, y2));
  }
}

// Slots 0-9 of the hall hold the background saves; a save too large for memory goes to
// a file named after its slot. Two slots of one name (DOS names: case does not count) or
// a slot without a name put nested saves into one file, and the outer restore paints
// what the inner save held.
void check_save_slots(MachineFiles& m) {
  // Compares the names as DOS would. The upper-case form serves as the key, while the finding
  // shows the name as it is written in the list.
  CheckContext p{m.out, m.pda};
  std::map<std::string, int> first;
  for (int i = 0; i < H_RET_MAX; ++i) {
    const Slot& s = m.slot[i];
    const std::string field = s.entry >= 0 ? fmt("bilali[%d].name", s.entry) : fmt("image %d", i);
    std::string name;
    if (s.entry >= 0) {
      const char* n = m.prj->bilali[s.entry].name;
      name.assign(n, strnlen(n, BILD_NAM_LEN));
    }
    if (name.empty()) {
      p.add(field, fmt("background-save slot %d has no name: a save of it put on disk has no "
                      "file of its own",
                      i));
      continue;
    }
    std::string large = name;
    for (char& c : large)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // emplace keeps an existing key, so first goes on naming the lowest slot with that name. If
    // slots 2, 5 and 7 share a name, both 5 and 7 are reported against slot 2.
    auto [it, fresh] = first.emplace(large, i);
    if (!fresh)
      p.add(field, fmt("background-save slot %d has the name %s of slot %d: nested saves put on "
                      "disk go to one file, and the outer restore paints the inner save",
                      i, name.c_str(), it->second));
  }
}

// The files of the program itself, checked with the hall: the font and the configuration.
void check_system(MachineFiles& m) {
  check_dialog_pictures(m);
  const std::string font = "RAVEDE\\FONT.SHB";
  CheckContext p{m.out, font};
  T_BILD* bz = s_bild_lad(font.c_str(), -1);
  if (bz == nullptr) {
    p.add("file", "the system font cannot be loaded: " + picture_base(font) +
                      "; the program does not start without it");
  } else {
    // glyph k: column k % b, lines 16 * (k / b) .. + 15 of plane data 0
    const int b = bz->b, h = bz->h;
    // A row of glyphs is 16 lines high and holds one glyph per byte column. The builder's font has
    // 32 columns and 128 lines: 128 / 16 x 32 = 256. Lines that do not fill a whole row are lost
    // in the division.
    const int chars = b > 0 && bild_pl_zeig(bz, 0) != nullptr ? (h / 16) * b : 0;
    if (chars < 256)
      p.add("file", fmt("%d columns and %d lines hold glyphs for %d characters, not 256", b, h,
                        chars < 0 ? 0 : chars));
    s_bild_loesch(bz);
  }
  const long n = file_length(prgc_dat);
  // A missing configuration gives n = -1 and is no finding; the file is judged by its size alone.
  if (n >= 0 && n != long(sizeof(T_PRG_CONF)))
    CheckContext{m.out, prgc_dat}.add(
        "file", fmt("%ld bytes, the configuration has %zu: the program says so at every start, "
                    "waits for a key and goes on with its built-in values",
                    n, sizeof(T_PRG_CONF)));
}

// ---------------------------------------------------------------------------------------

// Loads the project as the game does; on a checksum or reading failure the bytes are
// still checked when the length is right.
bool project_load(MachineFiles& m, T_PRJAUT* raw) {
  // The size is tested first because the bytes are copied straight into the record. The record is
  // read twice: raw for the checks, then by the game's loader for its verdict. When the loader
  // refuses, raw is hooked in, so one run can report the damage and all other faults. raw must
  // outlive this call, as autsa and m.prj may point at it.
  CheckContext p{m.out, m.pda};
  const long n = file_length(m.pda);
  if (n < 0) {
    p.add("file", "the project file is missing");
    return false;
  }
  if (n != long(sizeof(T_PRJAUT))) {
    p.add("file", fmt("%ld bytes, a project file has %zu", n, sizeof(T_PRJAUT)));
    return false;
  }
  // The loader takes its path from this table and not from an argument, so the project to be
  // checked has to be entered first.
  std::snprintf(autp_pfad[m.autnum], PFAD_LEN, "%s", m.pda.c_str());
  std::vector<uint8_t> d;
  if (!file_read(m.pda, &d) || d.size() != sizeof(T_PRJAUT)) {
    p.add("file", "the file cannot be read");
    return false;
  }
  std::memcpy(raw, d.data(), sizeof *raw);
  if (s_autoprj_lad(m.autnum) != 0) {
    if (m.autnum != 0)
      p.add("pruefsum", fmt("the stored checksum %u is not the sum %u of the record: the game "
                            "refuses the file as damaged",
                            unsigned(raw->pruefsum),
                            unsigned(s_pruefsum(raw, offsetof(T_PRJAUT, pruefsum)))));
    autsa.autoprj[m.autnum] = raw;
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
  // The bytes are decoded until one is not valid UTF-8. Invalid names are returned as they are,
  // and so are plain ASCII names, which read the same in both codes; the rest are converted.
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

// Looks at the directory twice. The host listing finds names DOS cannot express, which the DOS
// search would miss. The DOS search then yields the files the game can find, and each must name an
// existing trigger and hold a sound that can be used.
void check_sounds(MachineFiles& m) {
  const T_PRJAUT* prj = m.prj;
  const std::string dir_path(prj->sound_pfad, strnlen(prj->sound_pfad, VERZ_LEN));
  const std::string ext(prj->sound_ext, strnlen(prj->sound_ext, EXT_LEN));
  const std::string pattern = dir_path + "*" + ext;
  // Files with the sound extension whose names are no DOS names: the game never finds
  // them.
  std::string host;
  // A trailing backslash is cut off before the directory is resolved: the comparison gives 1 or 0,
  // which is subtracted from the length. The empty path is excluded first, because back() needs at
  // least one character.
  if (!dir_path.empty() && pc_host_resolve(dir_path.substr(0, dir_path.size() - (dir_path.back() == '\\')).c_str(), &host)) {
    if (DIR* d = ::opendir(host.c_str())) {
      std::vector<std::string> too_long;
      while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == ".." || n.size() < ext.size() ||
            strcasecmp(n.c_str() + n.size() - ext.size(), ext.c_str()) != 0)
          continue;
        if (!pc_host_dos_path_ok((dir_path + n).c_str())) too_long.push_back(n);
      }
      ::closedir(d);
      std::sort(too_long.begin(), too_long.end());
      for (const std::string& n : too_long) {
        CheckContext p{m.out, dir_path + host_name_cp437(n)};
        p.add("name", "is not an 8.3 DOS name: the game never finds the file, it is never played");
      }
    }
  }
  PC_FFBLK ff;
  for (int r = pc_findfirst(pattern.c_str(), &ff, 0); r == 0; r = pc_findnext(&ff)) {
    const std::string file = dir_path + ff.name;
    CheckContext p{m.out, dir_path + host_name_cp437(ff.name)};
    std::string name = ff.name;
    // The trigger is the part ahead of the first dot. klang_name_ausl splits it into a kind and
    // the numbers t.a and t.b, which are then held against the project's own counts.
    name = name.substr(0, name.find('.'));
    KLANG_AUSL t;
    if (!klang_name_ausl(name.c_str(), &t)) {
      p.add("name", "matches no trigger (Enn, BbbSss, Pnn, Zn, ZnMm, WnLAUF, WnSTOP, Innn, "
                    "RlSss; docs/sounds.md): it is never played");
    } else {
      // The phase numbers accepted for a phase sound. There are gaps, 10 and 12 among them, so a
      // list is searched instead of a range.
      static const int kPhases[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 20};
      switch (t.art) {
        case KLANG_EREIG:
          if (t.a >= prj->ergli_akt) p.add("name", fmt("event %d is not in the event list", t.a));
          break;
        case KLANG_BAS:
          if (bas_find(prj, t.a, t.b).seq_pos < 0)
            p.add("name", fmt("display block %d has no sequence %d", t.a, t.b));
          break;
        case KLANG_PHASE:
          if (std::find(std::begin(kPhases), std::end(kPhases), t.a) == std::end(kPhases))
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
          if (!have_picture(m, t.a)) p.add("name", fmt("image %d is not in the image list", t.a));
          break;
        case KLANG_RISIKO:
          // The ladder's number is tested before its step, because the second test uses it as an
          // index.
          if (t.a >= prj->risiko_anz_akt)
            p.add("name", fmt("the machine has no risk ladder %d", t.a));
          else if (t.b >= prj->risiko_zuli_eintr[t.a])
            p.add("name", fmt("risk ladder %d has no step %d", t.a, t.b));
          break;
      }
    }
    std::vector<uint8_t> d;
    PC_PCM pcm;
    std::string why;
    // Done for a file with a wrong name too, so both faults show in one run. An unreadable file is
    // not examined further.
    if (!file_read(file, &d))
      p.add("file", "cannot be read");
    else if (!pc_host_sound_usable(d.data(), d.size(), &pcm, &why))
      p.add("file", "cannot be played: " + why);
  }
}

// Picture files of the machine's image directory that no entry of the image list names:
// told with the findings (a left-over or a picture an entry was meant to use), no fault.
std::vector<std::string> g_unused;

// Gathers the picture names of the image list and keeps the files whose name is not among them.
// Both sides are put in capitals, because DOS names ignore case. The result goes to g_unused,
// which verb_check prints apart from the findings, so a left-over picture does not change the exit
// status.
void unused_pictures(const MachineFiles& m) {
  const T_PRJAUT* prj = m.prj;
  std::set<std::string> names;
  auto large = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (int a = 0; a < BILD_MAX; ++a) {
    const T_BILALI& e = prj->bilali[a];
    if (e.num == -2) break;
    // An empty place may lie between used entries, so it is skipped, while the end mark stops the
    // loop.
    if (e.num == -1) continue;
    names.insert(large(std::string(e.name, strnlen(e.name, BILD_NAM_LEN))));
  }
  const std::string dir_path(prj->bild_pfad, strnlen(prj->bild_pfad, VERZ_LEN));
  const std::string ext(prj->bild_ext, strnlen(prj->bild_ext, EXT_LEN));
  PC_FFBLK ff;
  std::vector<std::string> v;
  for (int r = pc_findfirst((dir_path + "*" + ext).c_str(), &ff, 0); r == 0; r = pc_findnext(&ff)) {
    std::string name = ff.name;
    const size_t dot_at = name.find('.');
    if (names.count(large(name.substr(0, dot_at))) == 0) v.push_back(dir_path + ff.name);
  }
  std::sort(v.begin(), v.end());
  g_unused.insert(g_unused.end(), v.begin(), v.end());
}

void machine_check(MachineFiles& m) {
  // Static, with one record for each machine number, because the global project table may go on
  // pointing here after this function returns.
  static T_PRJAUT raw[2];
  // Without a project there is nothing to look up, and the finding from project_load stands alone.
  // After it the image list comes first, as every check that names images reads its slots. The
  // hall returns early, because its play tables are not used.
  if (!project_load(m, &raw[m.autnum])) return;
  check_bilali(m);
  check_colours(m);
  check_sounds(m);
  if (m.hall_of) {
    // The system pictures of the hall: message box and dialogs.
    for (int b : {10, 11, 12, 13, 15, 16, 17, 18, 19}) needs_picture(m, "system picture", b);
    check_save_slots(m);
    check_system(m);
    return;
  }
  unused_pictures(m);
  check_tables(m);
  check_manual(m);
  check_dyn(m);
}

const char* const kHelp =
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

// Sets up the game directory and built-in data, then checks one project or both. The default paths
// are copied into strings, because project_load writes to the table they come from. The result is
// true in any case; faults are told through *out.
bool check_directory(const std::string& dir, const std::string& pda,
                     std::vector<CheckFinding>* out) {
  // The order matters: the reset would undo a root set before it, and the built-in values have to
  // be in place before the project paths are read from autp_pfad.
  pc_host_reset();
  pc_host_set_root(dir);
  ini_inidp();
  // The loaders' own reports stay silent: the check explains each failure itself.
  std::memset(ausg_steu, 0, sizeof ausg_steu);
  setgraphik(1);

  std::vector<std::string> files;
  if (pda.empty()) {
    files = {autp_pfad[0], autp_pfad[1]};
  } else {
    files = {pda};
  }
  for (const std::string& file : files) {
    static MachineFiles m;
    // The object is static and serves both projects, so it is cleared each time. Otherwise the
    // machine would inherit the hall's image slots and removed images.
    m = MachineFiles{};
    m.out = out;
    m.pda = file;
    // The hall is recognised by its path, in any case of letters. This decides between machine
    // numbers 0 and 1 and between the two sets of checks; any other path is checked as a playable
    // machine.
    m.hall_of = strcasecmp(file.c_str(), "RAVEDE\\RAVEDE.PDA") == 0;
    m.autnum = m.hall_of ? 0 : 1;
    autsa.projek = m.hall_of ? 1 : 0;  // (only for the image-set rules; nothing is set up)
    machine_check(m);
  }
  setgraphik(0);
  // Replacement files of saves that were cut off (the next start of mirda removes them).
  std::vector<std::string> rest;
  if (pc_host_leftover_files(dir, &rest, false) > 0) {
    // The same kind of file can mean two things. While a program uses the directory it may belong
    // to a save that is still running, so the wording depends on the lock.
    const bool busy = pc_host_dir_in_use(dir);
    for (const std::string& r : rest)
      out->push_back(CheckFinding{r, "file", busy ? "replacement file of a save (a program uses "
                                                    "the directory: maybe a save in progress)"
                                                  : "replacement file left by a save that was "
                                                    "cut off; the next start removes it"});
  }
  return true;
}

// Reads the options, brings the project path into DOS form, then lets the simulation run beside
// the file checks and joins it afterwards. Notes on the simulation, unlisted pictures and lamps
// are printed but not counted. Findings take precedence over an undecided ratio, so status 3 needs
// an empty list.
int verb_check(const std::vector<std::string>& args) {
  const std::string verb = "check";
  std::string dir = ".", pda;
  bool run_simulation = true;
  uint64_t sim_games = CHECK_SIM_GAMES;
  double budget = CHECK_SIM_BUDGET;
  double ratio_min = -1, ratio_max = 100;  // per cent; -1: no smallest ratio
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--no-simulate") {
      run_simulation = false;
    } else if (a == "--games") {
      char* end_at = nullptr;
      const unsigned long long v =
          i + 1 < args.size() ? std::strtoull(args[i + 1].c_str(), &end_at, 10) : 0;
      // The end pointer tells apart no number at all (it did not move) and trailing text (it does
      // not stand on the terminator). strtoull accepts a minus sign and wraps the value round, so
      // a leading '-' is refused explicitly.
      if (i + 1 >= args.size() || end_at == args[i + 1].c_str() || *end_at != 0 || v < 1000 ||
          v > 100000000ULL || args[i + 1][0] == '-') {
        tool_error(verb, "--games needs a number of games from 1000 to 100000000");
        return 2;
      }
      ++i;
      sim_games = v;
    } else if (a == "--budget") {
      char* end_at = nullptr;
      const double v = i + 1 < args.size() ? std::strtod(args[i + 1].c_str(), &end_at) : -1;
      // Written as !(v >= 0) and not v < 0, because strtod also reads "nan", for which both
      // comparisons are false. The same form guards the payout ratios below.
      if (i + 1 >= args.size() || end_at == args[i + 1].c_str() || *end_at != 0 || !(v >= 0) ||
          v > 86400) {
        tool_error(verb, "--budget needs seconds of wall time (0 to 86400)");
        return 2;
      }
      ++i;
      budget = v;
    } else if (a == "--payout-min" || a == "--payout-max") {
      char* end_at = nullptr;
      const double v = i + 1 < args.size() ? std::strtod(args[i + 1].c_str(), &end_at) : -1;
      if (i + 1 >= args.size() || end_at == args[i + 1].c_str() || *end_at != 0 || !(v >= 0) ||
          v > 1000) {
        tool_error(verb, a + " needs a payout ratio in per cent (0 to 1000)");
        return 2;
      }
      ++i;
      (a == "--payout-min" ? ratio_min : ratio_max) = v;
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
    // realpath returns null for a path that does not exist, so a DOS path with backslashes
    // normally passes through unchanged. Its results come from malloc and are released on both
    // ways out; free accepts the null.
    char* full_path = ::realpath(pda.c_str(), nullptr);
    char* root = ::realpath(dir.c_str(), nullptr);
    if (full_path != nullptr && root != nullptr) {
      // The slash at the end of the root keeps a directory with a longer name from matching:
      // /g/ab/X.PDA does not lie inside /g/a. What remains after the root is the path inside the
      // game directory.
      const std::string v = full_path, w = std::string(root) + "/";
      if (v.compare(0, w.size(), w) == 0) {
        // A relative path that exists outside the directory is not an error: it is kept as given
        // and read as a path inside the game directory. An absolute one cannot be read that way
        // and is refused.
        pda = v.substr(w.size());
      } else if (pda[0] == '/') {
        std::free(full_path);
        std::free(root);
        tool_error(verb, pda + " lies outside the game directory " + dir);
        return 2;
      }
    }
    std::free(full_path);
    std::free(root);
  }
  for (char& c : pda)
    if (c == '/') c = '\\';
  if (ratio_min > ratio_max) {
    tool_error(verb, "--payout-min lies above --payout-max");
    return 2;
  }
  // The simulation plays the directory's machine while the files are checked; a given
  // project other than that machine is not simulated.
  const char* const machine = "MIRDA\\MIRDA.PDA";
  run_simulation = run_simulation && (pda.empty() || strcasecmp(pda.c_str(), machine) == 0);
  std::string sim_reason;
  const bool sim_possible = run_simulation && sim_project_check(dir, &sim_reason);
  CheckSim sim;
  // Started ahead of the file checks, and sim has to stay alive until check_sim_finish. There is
  // no return between the two calls, so a simulation once started is also finished.
  if (sim_possible) check_sim_start(dir, sim_games, &sim);
  std::vector<CheckFinding> out;
  g_lamps_off = 0;
  g_unused.clear();
  check_directory(dir, pda, &out);
  std::string sim_line;
  bool any_undecided = false;
  if (run_simulation && !sim_possible) {
    sim_line = "simulation: not run, the machine cannot be played (" + sim_reason + ")";
  } else if (sim_possible) {
    CheckSimBounds g;
    g.min = ratio_min;
    g.max = ratio_max;
    g.budget = budget;
    CheckSimResult e;
    if (!check_sim_finish(&sim, g, &e)) {
      out.push_back(CheckFinding{machine, "simulation", "no result: " + sim.error});
    } else {
      const SimRatio& q = e.q;
      // The simulation gives fractions, the bounds are in per cent. A mean of 0.96 with a half
      // width of 0.015 puts the upper end at 97.5.
      const double below = 100 * sim_ratio_low(q), upper = 100 * (q.batch_mean_ratio + q.half_width);
      sim_line = fmt("simulation: %llu games, payout ratio %.2f %% (95 %% confidence %.2f .. "
                      "%.2f %%)",
                      static_cast<unsigned long long>(e.games), 100 * q.quote, below, upper);
      // The whole interval must lie beyond the bound. With the bound at 100, an interval of 100.3
      // .. 102.0 is a finding, while 98.5 .. 101.2 is left to the undecided case below.
      if (below > ratio_max)
        out.push_back(CheckFinding{
            machine, "payout ratio",
            fmt("%.2f %% in %llu simulated games, the 95 %% confidence interval %.2f .. %.2f %% "
                "lies above %s%.4g %%%s",
                100 * q.quote, static_cast<unsigned long long>(e.games), below, upper,
                ratio_max == 100 ? "" : "the largest ratio allowed, ", ratio_max,
                ratio_max == 100 ? ": the machine pays out more than it takes" : "")});
      if (ratio_min >= 0 && upper < ratio_min)
        out.push_back(CheckFinding{
            machine, "payout ratio",
            fmt("%.2f %% in %llu simulated games, the 95 %% confidence interval %.2f .. %.2f %% "
                "lies below the smallest ratio allowed, %.4g %%",
                100 * q.quote, static_cast<unsigned long long>(e.games), below, upper,
                ratio_min)});
      // An interval that still crosses a bound when the budget is used decides nothing:
      // a warning with the games it would take, and never "no findings".
      for (double b : {ratio_max, ratio_min}) {
        // A negative bound means that no smallest ratio was given. An interval that just touches
        // the bound counts as crossing, so for each bound either the finding above or this warning
        // can apply, not both.
        if (b < 0 || !(below <= b && upper >= b)) continue;
        any_undecided = true;
        const uint64_t n = check_sim_games_needed(e.games, q.batch_mean_ratio, q.half_width, b / 100);
        sim_line += fmt("\nsimulation: undecided: the 95 %% confidence interval %.2f .. %.2f %% "
                         "still crosses %.4g %% after %llu games; ",
                         below, upper, b, static_cast<unsigned long long>(e.games));
        // UINT64_MAX is not a count here but the answer that no number of games suffices, so it
        // gets its own wording.
        sim_line += n == UINT64_MAX
                         ? std::string("no number of games decides it (the ratio lies on the bound)")
                         : fmt("about %llu games would decide (--budget S gives the simulation "
                               "more time)",
                               static_cast<unsigned long long>(n));
      }
    }
  }
  for (const CheckFinding& f : out)
    std::printf("%s: %s: %s\n", cp437::to_utf8(f.file.c_str()).c_str(), f.field.c_str(),
                f.text.c_str());
  for (const std::string& b : g_unused)
    std::printf("%s: unused: no entry of the image list names this picture\n",
                cp437::to_utf8(b.c_str()).c_str());
  if (g_lamps_off > 0)
    std::printf("lamps: %d burnt out (mirda-tool service %s --lamps replaces them)\n",
                g_lamps_off, dir.c_str());
  if (!sim_line.empty()) std::printf("%s\n", sim_line.c_str());
  // Reached with an empty list alone, so a run with findings and an undecided ratio ends with
  // status 1. The undecided line itself was already printed with the simulation's result.
  if (out.empty() && any_undecided) {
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
