// SPDX-License-Identifier: GPL-3.0-or-later
// Planar images: store (load, save, release) and blitter (draw, take from the screen).
#include "display/bild.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "base/fehler.h"

namespace {

// ---------------------------------------------------------------------------------------
// Plane blocks of sp_mode 1 images beyond the first present plane. The slot dat_pl[p] of
// such a plane holds (index + 1) << 16; the table keeps the block and the image it
// belongs to, so a slot value that did not come from here (a stale or foreign header)
// never reaches memory.
struct PL_BLOCK {
  const T_BILD* kopf;
  uint8_t* dat;
  int plane;
};
constexpr int PL_TAB_MAX = 8192;
PL_BLOCK pl_tab[PL_TAB_MAX];
int pl_tab_such = 0;  // where the search for a free entry starts

// Slot value of the plane that lies in the header's own block: offset 42, segment 0.
constexpr uint32_t SLOT_IM_KOPF = BILD_KOPF;

uint32_t pl_tab_ein(const T_BILD* kopf, int plane, uint8_t* dat) {
  for (int n = 0; n < PL_TAB_MAX; ++n) {
    const int i = (pl_tab_such + n) % PL_TAB_MAX;
    if (pl_tab[i].dat == nullptr) {
      pl_tab[i] = {kopf, dat, plane};
      pl_tab_such = (i + 1) % PL_TAB_MAX;
      return uint32_t(i + 1) << 16;
    }
  }
  return 0;
}

PL_BLOCK* pl_tab_such_ein(const T_BILD* kopf, int plane, uint32_t slot) {
  if ((slot & 0xFFFF) != 0) return nullptr;
  const uint32_t i = (slot >> 16) - 1;
  if (i >= uint32_t(PL_TAB_MAX)) return nullptr;
  PL_BLOCK* e = &pl_tab[i];
  if (e->dat == nullptr || e->kopf != kopf || e->plane != plane) return nullptr;
  return e;
}

// ---------------------------------------------------------------------------------------
// Images taken while nothing is drawn, their blocks allocated as for a full load but
// their plane data not read: loaded from a file (the header checked against it, the data
// left in the file until it is first used: bild_pl_zeig, s_bild_speich, s_bild_schreib)
// or taken from the screen by bild_les_ohne_zeichnen (the bytes left there; a use gets
// zeroed planes and the picture is built anew). Searched from the newest, which an image
// released after drawing is.
struct UNGELADEN {
  const T_BILD* bild;
  T_BILD kopf;          // the header as the file holds it
  bool vom_schirm;      // taken from the screen, not loaded from a file
  char pfad[PFAD_LEN];  // the file
};
constexpr int UNGELADEN_MAX = 2048;
UNGELADEN ungeladen[UNGELADEN_MAX];
int ungeladen_anz = 0;

int ungeladen_such(const T_BILD* bz) {
  for (int i = ungeladen_anz - 1; i >= 0; --i)
    if (ungeladen[i].bild == bz) return i;
  return -1;
}

// pfad NULL: an image whose bytes were left on the screen.
void ungeladen_ein(const T_BILD* bz, const T_BILD& kopf, const char* pfad) {
  UNGELADEN& e = ungeladen[ungeladen_anz++];
  e.bild = bz;
  e.kopf = kopf;
  e.vom_schirm = pfad == nullptr;
  if (pfad != nullptr) std::memcpy(e.pfad, pfad, PFAD_LEN);
  else e.pfad[0] = '\0';
}

void ungeladen_weg(int i) {
  ungeladen[i] = ungeladen[ungeladen_anz - 1];
  --ungeladen_anz;
}

void nachladen(int i);
uint8_t* pl_zeiger(const T_BILD* bz, int p);

// The data of bz, read now if it is still in the file.
inline void geladen(const T_BILD* bz) {
  if (ungeladen_anz == 0) return;
  const int i = ungeladen_such(bz);
  if (i >= 0) nachladen(i);
}

int erste_plane(const T_BILD* bz) {
  for (int p = 0; p < 4; ++p)
    if (bz->dat_pl[p] != 0) return p;
  return -1;
}

int bits(unsigned maske) {
  int n = 0;
  for (int p = 0; p < 4; ++p)
    if (maske & (1u << p)) ++n;
  return n;
}

const char* const MSG_OEFFNEN =
    "Fehler in Routine %s|2|Die Datei %s|kann nicht geöffnet werden !|1|Abbruch"_cp437;
const char* const MSG_SPEICHER =
    "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch"_cp437;
const char* const MSG_LESEN =
    "Fehler in Routine %s|2|Die Datei %s|kann nicht gelesen werden !|1|Abbruch"_cp437;
const char* const MSG_NULL =
    "Fehler in Routine %s|1|Zeiger auf die Bilddaten ist NULL !|1|Abbruch"_cp437;
const char* const MSG_ERZEUGEN =
    "Fehler in Routine %s|2|Eine neue Datei %s|kann nicht erzeugt werden !|1|Abbruch"_cp437;
const char* const MSG_SCHREIBEN =
    "Fehler in Routine %s|2|Die Datei %s|kann nicht gespeichet werden !|1|Abbruch"_cp437;

// Text field of a record: at most n bytes, terminated or not.
int feld_len(const char* s, size_t n) { return int(strnlen(s, n)); }

// The file path of an image: machine aut's bild_pfad + name + bild_ext, or the name itself
// for aut -1 (also when the machine has no project).
// (Pieces joined as snprintf into PFAD_LEN bytes would: cut at PFAD_LEN - 1, terminated.)
void bild_pfad(char* pfad, const char* name, int aut) {
  if (name == nullptr) name = "";
  const T_PRJAUT* pr = (aut >= 0 && aut < AUT_MAX) ? autsa.autoprj[aut] : nullptr;
  size_t l = 0;
  auto an = [&](const char* t, size_t n) {
    if (n > PFAD_LEN - 1 - l) n = PFAD_LEN - 1 - l;
    std::memcpy(pfad + l, t, n);
    l += n;
  };
  if (aut != -1 && pr != nullptr) {
    an(pr->bild_pfad, size_t(feld_len(pr->bild_pfad, VERZ_LEN)));
    an(name, std::strlen(name));
    an(pr->bild_ext, size_t(feld_len(pr->bild_ext, EXT_LEN)));
  } else {
    an(name, std::strlen(name));
  }
  pfad[l] = '\0';
}

// Releases what an image holds: the plane blocks of sp_mode 1 (all present planes but the
// first), then the header's block.
void bild_frei(T_BILD* bz) {
  if (ungeladen_anz != 0) {
    const int i = ungeladen_such(bz);
    if (i >= 0) ungeladen_weg(i);
  }
  if (bz->sp_mode == 1) {
    const int erste = erste_plane(bz);
    for (int p = erste + 1; erste >= 0 && p < 4; ++p) {
      if (bz->dat_pl[p] == 0) continue;
      PL_BLOCK* e = pl_tab_such_ein(bz, p, bz->dat_pl[p]);
      if (e == nullptr) continue;
      pc_farfree(e->dat);
      *e = {nullptr, nullptr, 0};
    }
  }
  pc_farfree(bz);
}

// A new image of b x h bytes per plane for the planes of pl_m, storage chosen by size:
// sp_mode 0 up to BILD_SP0_MAX bytes, else sp_mode 1 (a block of header + first plane and a
// block for every further plane). Data zeroed. NULL after the memory report for `routine`.
// With `nullen` false only the header is zeroed: the caller fills every data byte.
T_BILD* bild_anlegen(const char* routine, unsigned kop_m, unsigned pl_m, int x, int y, int b,
                     int h, bool nullen = true) {
  const int pl_anz = bits(pl_m);
  const int32_t plane = int32_t(b) * int32_t(h);
  const int32_t gesamt = BILD_KOPF + plane * pl_anz;
  // Sizes the 16-bit blocks cannot hold count as a shortage of memory.
  const bool geht = b >= 0 && h >= 0 && b <= 0x7FFF && h <= 0x7FFF &&
                    (gesamt <= int32_t(BILD_SP0_MAX) || BILD_KOPF + plane <= 0xFFFF);
  if (!geht) {
    s_fehl(1, MSG_SPEICHER, routine);
    return nullptr;
  }
  const uint16_t sp_mode = gesamt <= int32_t(BILD_SP0_MAX) ? 0 : 1;
  const uint32_t kopf_block = uint32_t(sp_mode == 0 ? gesamt : BILD_KOPF + plane);
  T_BILD* bz = static_cast<T_BILD*>(pc_farmalloc(kopf_block));
  if (bz == nullptr) {
    s_fehl(1, MSG_SPEICHER, routine);
    return nullptr;
  }
  std::memset(bz, 0, nullen ? kopf_block : uint32_t(BILD_KOPF));
  bz->kop_mode = uint16_t(kop_m);
  bz->sp_mode = sp_mode;
  bz->pl_anz = uint16_t(pl_anz);
  bz->pl_mask = uint16_t(pl_m);
  bz->x = int16_t(x);
  bz->y = int16_t(y);
  bz->b = int16_t(b);
  bz->h = int16_t(h);
  if (sp_mode == 0) {
    bz->dat_pl[0] = SLOT_IM_KOPF;
    return bz;
  }
  bool erste = true;
  for (int p = 0; p < 4; ++p) {
    if (!(pl_m & (1u << p))) continue;
    if (erste) {
      bz->dat_pl[p] = SLOT_IM_KOPF;
      erste = false;
      continue;
    }
    uint8_t* dat = static_cast<uint8_t*>(pc_farmalloc(uint32_t(plane)));
    const uint32_t slot = dat ? pl_tab_ein(bz, p, dat) : 0;
    if (slot == 0) {
      if (dat) pc_farfree(dat);
      s_fehl(1, MSG_SPEICHER, routine);
      bild_frei(bz);
      return nullptr;
    }
    if (nullen) std::memset(dat, 0, size_t(plane));
    bz->dat_pl[p] = slot;
  }
  return bz;
}

// Lines of a plane's data: start of line l of the r-th present plane (plane p).
struct QUELLE {
  uint8_t* basis;    // sp_mode 0: data block; sp_mode 1: the plane's block
  int32_t schritt;   // bytes from one line of the plane to the next
};

QUELLE plane_quelle(const T_BILD* bz, int p, int r) {
  const int32_t b = bz->b;
  if (bz->sp_mode == 1) return {pl_zeiger(bz, p), b};
  uint8_t* dat = pl_zeiger(bz, 0);
  if (bz->kop_mode == 0) return {dat + int32_t(r) * b, b * bz->pl_anz};
  return {dat + int32_t(r) * b * bz->h, b};
}

// z[i] = z[i] | q[i] (oder) or z[i] & ~q[i] for n bytes, 32 and then 8 at a time.
void verknuepfen(uint8_t* z, const uint8_t* q, size_t n, bool oder) {
  const uint64_t k = oder ? 0 : ~uint64_t(0);  // AND NOT: z & ~q = (z | q) ^ q
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    uint64_t a[4], b[4];
    std::memcpy(a, z + i, 32);
    std::memcpy(b, q + i, 32);
    for (int j = 0; j < 4; ++j) a[j] = (a[j] | b[j]) ^ (b[j] & k);
    std::memcpy(z + i, a, 32);
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, z + i, 8);
    std::memcpy(&b, q + i, 8);
    a = (a | b) ^ (b & k);
    std::memcpy(z + i, &a, 8);
  }
  for (; i < n; ++i) z[i] = oder ? uint8_t(z[i] | q[i]) : uint8_t(z[i] & ~q[i]);
}

}  // namespace

void s_bild_pfad(char* pfad, const char* name, int aut) { bild_pfad(pfad, name, aut); }

namespace {

// Memory of plane p as bild_pl_zeig gives it, without reading data still in the file.
uint8_t* pl_zeiger(const T_BILD* bz, int p) {
  if (bz == nullptr || p < 0 || p > 3) return nullptr;
  uint8_t* im_kopf = reinterpret_cast<uint8_t*>(const_cast<T_BILD*>(bz)) + BILD_KOPF;
  if (bz->sp_mode == 0) return p == 0 ? im_kopf : nullptr;
  if (bz->sp_mode != 1 || bz->dat_pl[p] == 0) return nullptr;
  if (p == erste_plane(bz)) return im_kopf;
  PL_BLOCK* e = pl_tab_such_ein(bz, p, bz->dat_pl[p]);
  return e ? e->dat : nullptr;
}

// The plane data of a checked header from fp (positioned after the header) into the
// blocks of bz. False when a read fails.
bool daten_lesen(T_BILD* bz, PC_FILE* fp) {
  const size_t plane = size_t(bz->b) * size_t(bz->h);
  if (bz->sp_mode == 0) {
    const size_t daten = plane * bz->pl_anz;
    return daten == 0 || pc_fread(pl_zeiger(bz, 0), daten, 1, fp) == 1;
  }
  for (int p = 0; p < 4; ++p) {
    if (bz->dat_pl[p] == 0) continue;
    uint8_t* ziel = pl_zeiger(bz, p);
    if (ziel == nullptr) return false;
    if (plane > 0 && pc_fread(ziel, plane, 1, fp) != 1) return false;
  }
  return true;
}

// Reads the data of entry i of the images loaded without it. A file that no longer holds
// the data its header promised is reported, and the image keeps zeroed data.
void nachladen(int i) {
  UNGELADEN e;
  std::memcpy(&e, &ungeladen[i], sizeof e);
  ungeladen_weg(i);
  T_BILD* bz = const_cast<T_BILD*>(e.bild);
  bool gut = false;
  PC_FILE* fp = e.vom_schirm ? nullptr : pc_fopen(e.pfad, "rb");
  if (fp != nullptr) {
    long laenge = -1;
    if (pc_fseek(fp, 0, SEEK_END) == 0) laenge = pc_ftell(fp);
    pc_fseek(fp, 0, SEEK_SET);
    const int64_t plane = int64_t(e.kopf.b) * int64_t(e.kopf.h);
    const int64_t daten = e.kopf.pl_anz > 0 ? plane * e.kopf.pl_anz : 0;
    T_BILD kopf;
    gut = laenge == long(BILD_KOPF) + daten && pc_fread(&kopf, BILD_KOPF, 1, fp) == 1 &&
          std::memcmp(&kopf, &e.kopf, BILD_KOPF) == 0 && daten_lesen(bz, fp);
    pc_fclose(fp);
  }
  if (gut) return;
  const size_t plane = size_t(bz->b) * size_t(bz->h);
  for (int p = 0; p < 4; ++p) {
    uint8_t* d = pl_zeiger(bz, p);
    if (d != nullptr) std::memset(d, 0, bz->sp_mode == 0 ? plane * bz->pl_anz : plane);
  }
  if (e.vom_schirm)
    bild_neuaufbau = 1;  // the screen has changed since: it is drawn again
  else
    s_fehl(1, MSG_LESEN, "s_bild_lad", e.pfad);
}

}  // namespace

uint8_t* bild_pl_zeig(const T_BILD* bz, int p) {
  geladen(bz);
  return pl_zeiger(bz, p);
}

T_BILD* bild_neu(unsigned kop_m, unsigned pl_m, int x, int y, int b, int h) {
  return bild_anlegen("bild_neu", kop_m, pl_m, x, y, b, h);
}

// ---------------------------------------------------------------------------------------
// Store.

T_BILD* s_bild_lad(const char* name, int aut) {
  static const char* const routine = "s_bild_lad";
  char pfad[PFAD_LEN];
  bild_pfad(pfad, name, aut);

  PC_FILE* fp = pc_fopen(pfad, "rb");
  if (fp == nullptr) {
    s_fehl(1, MSG_OEFFNEN, routine, pfad);
    return nullptr;
  }
  long laenge = -1;
  if (pc_fseek(fp, 0, SEEK_END) == 0) laenge = pc_ftell(fp);
  pc_fseek(fp, 0, SEEK_SET);

  T_BILD kopf;
  if (pc_fread(&kopf, BILD_KOPF, 1, fp) != 1) {
    pc_fclose(fp);
    s_fehl(1, MSG_LESEN, routine, pfad);
    return nullptr;
  }

  if (kopf.sp_mode != 0 && kopf.sp_mode != 1) {
    // Unknown storage: the bare header, no data.
    T_BILD* bz = static_cast<T_BILD*>(pc_farmalloc(BILD_KOPF));
    pc_fclose(fp);
    if (bz == nullptr) {
      s_fehl(1, MSG_SPEICHER, routine);
      return nullptr;
    }
    *bz = kopf;
    return bz;
  }

  // The header must describe the file: sizes the 16-bit blocks can hold, plane count and
  // mask in agreement, and exactly the data the file holds.
  // In 64 bits: width times height times four planes does not fit 32 bits.
  const int64_t plane = int64_t(kopf.b) * int64_t(kopf.h);
  const unsigned maske = kopf.pl_mask & 0x0Fu;
  int vorh = bits(maske);
  if (kopf.sp_mode == 1) {
    unsigned slots = 0;
    for (int p = 0; p < 4; ++p)
      if (kopf.dat_pl[p] != 0) slots |= 1u << p;
    if (slots != maske) vorh = -1;
  }
  const int64_t daten = vorh > 0 ? plane * vorh : 0;
  const int64_t block = BILD_KOPF + (kopf.sp_mode == 0 ? daten : (vorh > 0 ? plane : 0));
  const bool stimmt = kopf.b >= 0 && kopf.h >= 0 && vorh >= 0 && kopf.pl_anz == vorh &&
                      block <= 0xFFFF && laenge == long(BILD_KOPF) + daten;
  if (!stimmt) {
    pc_fclose(fp);
    s_fehl(1, MSG_LESEN, routine, pfad);
    return nullptr;
  }

  T_BILD* bz = static_cast<T_BILD*>(pc_farmalloc(uint32_t(block)));
  if (bz == nullptr) {
    pc_fclose(fp);
    s_fehl(1, MSG_SPEICHER, routine);
    return nullptr;
  }
  *bz = kopf;
  uint8_t* im_kopf = reinterpret_cast<uint8_t*>(bz) + BILD_KOPF;
  // Nothing is drawn: the data stays in the file until it is used.
  const bool lesen = pc_vram_shown() || ungeladen_anz == UNGELADEN_MAX;

  if (kopf.sp_mode == 0) {
    bz->dat_pl[0] = SLOT_IM_KOPF;
    if (lesen && daten > 0 && pc_fread(im_kopf, size_t(daten), 1, fp) != 1) {
      pc_fclose(fp);
      s_fehl(1, MSG_LESEN, routine, pfad);
      bild_frei(bz);
      return nullptr;
    }
    pc_fclose(fp);
    if (!lesen) ungeladen_ein(bz, kopf, pfad);
    return bz;
  }

  // sp_mode 1: planes in ascending order as they come; the first after the header, every
  // further one in a block of its own. Slots are filled as blocks are taken, so a failure
  // releases exactly what was taken.
  for (int p = 0; p < 4; ++p) bz->dat_pl[p] = 0;
  bool erste = true;
  for (int p = 0; p < 4; ++p) {
    if (kopf.dat_pl[p] == 0) continue;
    uint8_t* ziel;
    if (erste) {
      bz->dat_pl[p] = SLOT_IM_KOPF;
      ziel = im_kopf;
      erste = false;
    } else {
      ziel = static_cast<uint8_t*>(pc_farmalloc(uint32_t(plane)));
      const uint32_t slot = ziel ? pl_tab_ein(bz, p, ziel) : 0;
      if (slot == 0) {
        if (ziel) pc_farfree(ziel);
        pc_fclose(fp);
        s_fehl(1, MSG_SPEICHER, routine);
        bild_frei(bz);
        return nullptr;
      }
      bz->dat_pl[p] = slot;
    }
    if (lesen && plane > 0 && pc_fread(ziel, size_t(plane), 1, fp) != 1) {
      pc_fclose(fp);
      s_fehl(1, MSG_LESEN, routine, pfad);
      bild_frei(bz);
      return nullptr;
    }
  }
  pc_fclose(fp);
  if (!lesen) ungeladen_ein(bz, kopf, pfad);
  return bz;
}

int s_bild_speich(T_BILD* bz, const char* name, int aut) {
  static const char* const routine = "s_bild_speich";
  char pfad[PFAD_LEN];
  bild_pfad(pfad, name, aut);
  const int prj = aut == -1 ? 0 : aut;
  if (bz == nullptr || prj < 0 || prj >= AUT_MAX || autsa.autoprj[prj] == nullptr) {
    s_fehl(1, MSG_NULL, routine);
    return 1;
  }
  geladen(bz);
  // A new file beside the old one, put in its place only when every byte is on disk: a
  // failed or interrupted write leaves the previous image file whole.
  PC_FILE* fp = pc_fopen_replace(pfad);
  if (fp == nullptr) {
    s_fehl(1, MSG_ERZEUGEN, routine, pfad);
    return 1;
  }
  const size_t plane = size_t(bz->b > 0 ? bz->b : 0) * size_t(bz->h > 0 ? bz->h : 0);
  bool gut = true;
  if (bz->sp_mode == 0) {
    gut = pc_fwrite(bz, BILD_KOPF + plane * bz->pl_anz, 1, fp) == 1;
  } else if (bz->sp_mode == 1) {
    const int erste = erste_plane(bz);
    gut = pc_fwrite(bz, BILD_KOPF + (erste >= 0 ? plane : 0), 1, fp) == 1;
    for (int p = erste + 1; gut && erste >= 0 && p < 4; ++p) {
      if (bz->dat_pl[p] == 0) continue;
      const uint8_t* dat = pl_zeiger(bz, p);
      if (dat == nullptr) {
        gut = false;
        break;
      }
      if (plane > 0) gut = pc_fwrite(dat, plane, 1, fp) == 1;
    }
  }
  if (pc_fclose_replace(fp, gut) != 0) gut = false;
  if (!gut) {
    s_fehl(1, MSG_SCHREIBEN, routine, pfad);
    return 1;
  }
  return 0;
}

int s_bild_loesch(T_BILD* bz) {
  if (bz != nullptr) bild_frei(bz);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Blitter.

int s_bild_schreib(T_BILD* bz, int x_off, int y_off, int mode) {
  static const char* const routine = "s_bild_schreib";
  if (bz == nullptr) {
    s_fehl(1, MSG_NULL, routine);
    return 1;
  }
  // Destination in 16 bits, as the image's own position.
  const int16_t ziel_x = int16_t(bz->x + x_off);
  const int16_t ziel_y = int16_t(bz->y + y_off);
  if (ziel_x >= b_breite || ziel_y >= b_hoehe) {
    s_fehl(1, MSG_NULL, routine);
    return 1;
  }
  // Nothing is shown (drawing switched off): what follows only writes the planes.
  if (!pc_vram_shown()) return 0;
  if (mode < 0 || mode > 3 || bz->kop_mode > 1 || bz->sp_mode > 1) return 0;
  const int b = bz->b;
  const int h = bz->h;
  const unsigned maske = bz->pl_mask & 0x0Fu;
  if (b <= 0 || h <= 0 || maske == 0) return 0;
  if (bz->sp_mode == 0 && bz->pl_anz != bits(maske)) return 0;
  geladen(bz);

  // Clipping: left and top cut off, right and bottom edges of the screen.
  const int q_x = ziel_x < 0 ? -ziel_x : 0;
  const int q_y = ziel_y < 0 ? -ziel_y : 0;
  const int s_x = ziel_x < 0 ? 0 : ziel_x;
  const int s_y = ziel_y < 0 ? 0 : ziel_y;
  int breite = b - q_x;
  if (s_x + breite > b_breite) breite = b_breite - s_x;
  int zeilen = h - q_y;
  if (s_y + zeilen > b_hoehe) zeilen = b_hoehe - s_y;
  if (breite <= 0 || zeilen <= 0) return 0;

  QUELLE quelle[4];
  int rang = 0;
  for (int p = 0; p < 4; ++p) {
    quelle[p] = {nullptr, 0};
    if (!(maske & (1u << p))) continue;
    quelle[p] = plane_quelle(bz, p, rang++);
  }

  auto quell_zeile = [&](int p, int l) -> const uint8_t* {
    return quelle[p].basis + int32_t(q_y + l) * quelle[p].schritt + q_x;
  };
  const uint32_t ziel0 = uint32_t(s_y) * uint32_t(b_breite) + uint32_t(s_x);

  if (mode <= 1) {
    // Copy and clear: each plane's rectangle in one go. The planes are independent, so
    // the order of the lines between planes does not change the picture.
    static const uint8_t nullen[0x10000] = {};
    for (int p = 0; p < 4; ++p) {
      if (quelle[p].basis == nullptr) continue;
      vga_map_mask(uint8_t(1u << p));
      if (ziel0 > 0xFFFFu) continue;
      if (mode == 0)
        pc_vram_write_rect(uint16_t(ziel0), size_t(b_breite), quell_zeile(p, 0),
                           size_t(quelle[p].schritt), size_t(breite), size_t(zeilen));
      else
        pc_vram_write_rect(uint16_t(ziel0), size_t(b_breite), nullen, 0, size_t(breite),
                           size_t(zeilen));
    }
    return 0;
  }

  // OR and AND-NOT: each plane's lines read, combined and written back with the plane
  // chosen once for reading and writing. A line touches only its plane, so the order of
  // the lines between planes does not change the picture, and the registers and latches
  // end as after line by line.
  if (vga_direkt()) {
    // Writes store their byte: the plane's whole rectangle read, combined and written in
    // one go each. The last byte read is the same as line by line, so are the latches.
    static uint8_t flaeche[0x10000];
    // Lines that end inside video memory.
    int n_zeilen = 0;
    if (ziel0 + uint32_t(breite) <= 0x10000u) {
      const uint32_t weitere = (0x10000u - ziel0 - uint32_t(breite)) / uint32_t(b_breite);
      n_zeilen = weitere + 1 < uint32_t(zeilen) ? int(weitere + 1) : zeilen;
    }
    if (bz->sp_mode == 0 && bz->kop_mode == 0 && rang > 1 && q_x == 0 && breite == b &&
        n_zeilen > 0) {
      // Line-interleaved planes drawn whole: every plane's rectangle read into a block
      // laid out as the image's lines, the block combined in one go, the planes written
      // back. The planes do not touch each other, so the picture is the one plane by
      // plane gives; the latches are then set as that leaves them: the last plane's byte
      // at the last offset as it was before its write, the others' as written.
      static uint8_t block[4 * 0x10000];
      const uint8_t* dat = pl_zeiger(bz, 0);
      const size_t schritt = size_t(b) * bz->pl_anz;
      int letzte = 0;
      for (int p = 0; p < 4; ++p) {
        if (quelle[p].basis == nullptr) continue;
        vga_read_map(uint8_t(p));
        pc_vram_read_rect(uint16_t(ziel0), size_t(b_breite), block + (quelle[p].basis - dat),
                          schritt, size_t(breite), size_t(n_zeilen));
        letzte = p;
      }
      const size_t ende = size_t(n_zeilen - 1) * schritt + size_t(breite) - 1;
      const uint8_t vorher = block[size_t(quelle[letzte].basis - dat) + ende];
      verknuepfen(block, dat + size_t(q_y) * schritt, size_t(n_zeilen) * schritt, mode == 2);
      for (int p = 0; p < 4; ++p) {
        if (quelle[p].basis == nullptr) continue;
        vga_map_mask(uint8_t(1u << p));
        pc_vram_write_rect(uint16_t(ziel0), size_t(b_breite), block + (quelle[p].basis - dat),
                           schritt, size_t(breite), size_t(n_zeilen));
      }
      const uint16_t letzt_adr =
          uint16_t(ziel0 + uint32_t(n_zeilen - 1) * uint32_t(b_breite) + uint32_t(breite) - 1);
      const uint8_t nachher = block[size_t(quelle[letzte].basis - dat) + ende];
      pc_vram_write(letzt_adr, vorher);
      pc_vram_read(letzt_adr);
      pc_vram_write(letzt_adr, nachher);
      return 0;
    }
    for (int p = 0; p < 4; ++p) {
      if (quelle[p].basis == nullptr) continue;
      vga_map_mask(uint8_t(1u << p));
      vga_read_map(uint8_t(p));
      if (n_zeilen == 0) continue;
      pc_vram_read_rect(uint16_t(ziel0), size_t(b_breite), flaeche, size_t(breite),
                        size_t(breite), size_t(n_zeilen));
      const uint8_t* q = quell_zeile(p, 0);
      const size_t schritt = size_t(quelle[p].schritt);
      if (schritt == size_t(breite)) {
        // Source lines one after the other as in the buffer: all in one go.
        verknuepfen(flaeche, q, size_t(breite) * size_t(n_zeilen), mode == 2);
      } else {
        uint8_t* z = flaeche;
        for (int l = 0; l < n_zeilen; ++l, z += breite, q += schritt)
          verknuepfen(z, q, size_t(breite), mode == 2);
      }
      pc_vram_write_rect(uint16_t(ziel0), size_t(b_breite), flaeche, size_t(breite),
                         size_t(breite), size_t(n_zeilen));
    }
    return 0;
  }
  uint8_t puffer[256];
  for (int p = 0; p < 4; ++p) {
    if (quelle[p].basis == nullptr) continue;
    vga_map_mask(uint8_t(1u << p));
    vga_read_map(uint8_t(p));
    for (int l = 0; l < zeilen; ++l) {
      const uint32_t ziel = ziel0 + uint32_t(l) * uint32_t(b_breite);
      if (ziel + uint32_t(breite) > 0x10000u) break;
      const uint8_t* src = quell_zeile(p, l);
      for (int n = 0; n < breite;) {
        const int stueck = breite - n < 256 ? breite - n : 256;
        const uint16_t adr = uint16_t(ziel + uint32_t(n));
        pc_vram_read_block(adr, puffer, size_t(stueck));
        if (mode == 2)
          for (int i = 0; i < stueck; ++i) puffer[i] = uint8_t(puffer[i] | src[n + i]);
        else
          for (int i = 0; i < stueck; ++i) puffer[i] = uint8_t(puffer[i] & ~src[n + i]);
        pc_vram_write_block(adr, puffer, size_t(stueck));
        n += stueck;
      }
    }
  }
  return 0;
}

namespace {

// s_bild_les; with `nehmen` false the bytes are left on the screen (see
// bild_les_ohne_zeichnen).
T_BILD* bild_les(unsigned kop_m, unsigned pl_m, int x1, int y1, int x2, int y2, bool nehmen) {
  const int erste_sp = x1 / 8;
  const int end_sp = x2 % 8 == 0 ? x2 / 8 : x2 / 8 + 1;
  const int b = end_sp - erste_sp;
  const int h = y2 - y1 + 1;
  // Data not zeroed: every byte is read from the screen or set to 0 below.
  const bool lesbar = kop_m <= 1 && b != 0 && h != 0;
  T_BILD* bz = bild_anlegen("s_bild_les", kop_m, pl_m & 0xFFFFu, erste_sp, y1, b, h, !lesbar);
  if (bz == nullptr || !lesbar) return bz;
  if (ungeladen_anz == UNGELADEN_MAX) nehmen = true;

  // The lines [l0, l1) and columns [von, bis) inside the screen area and video memory;
  // bytes outside them read as 0.
  const int von = erste_sp < 0 ? 0 : erste_sp;
  const int bis = end_sp > b_breite ? b_breite : end_sp;
  const int l0 = y1 < 0 ? (-y1 < h ? -y1 : h) : 0;
  int l1 = b_hoehe - y1 < h ? b_hoehe - y1 : h;
  if (bis <= von || l1 < l0) l1 = l0;
  while (l1 > l0 && int64_t(y1 + l1 - 1) * b_breite + bis > 0x10000) --l1;

  QUELLE ziel[4];
  int rang = 0;
  for (int p = 0; p < 4; ++p) {
    ziel[p] = {nullptr, 0};
    if (pl_m & (1u << p)) ziel[p] = plane_quelle(bz, p, rang++);
  }
  // Plane by plane: reading does not change the screen, so the order of the lines between
  // planes does not matter; the registers end as after line-by-line reading.
  int32_t letzt = -1;  // the last byte read
  for (int p = 0; p < 4; ++p) {
    if (ziel[p].basis == nullptr) continue;
    uint8_t* const basis = ziel[p].basis;
    const int32_t schritt = ziel[p].schritt;
    for (int l = 0; nehmen && l < h; ++l) {
      uint8_t* z = basis + int32_t(l) * schritt;
      if (l < l0 || l >= l1) {
        std::memset(z, 0, size_t(b));
      } else {
        if (von > erste_sp) std::memset(z, 0, size_t(von - erste_sp));
        if (end_sp > bis) std::memset(z + (bis - erste_sp), 0, size_t(end_sp - bis));
      }
    }
    vga_read_map(uint8_t(p));
    if (l1 <= l0) continue;
    const uint32_t adr = uint32_t(y1 + l0) * uint32_t(b_breite) + uint32_t(von);
    if (adr > 0xFFFFu) continue;
    if (!nehmen) {
      letzt = int32_t(adr) + (l1 - l0 - 1) * b_breite + (bis - von) - 1;
      continue;
    }
    pc_vram_read_rect(uint16_t(adr), size_t(b_breite),
                      ziel[p].basis + int32_t(l0) * ziel[p].schritt + (von - erste_sp),
                      size_t(ziel[p].schritt), size_t(bis - von), size_t(l1 - l0));
  }
  if (!nehmen) {
    // The latches as the reads leave them: loaded from every plane at the last byte.
    if (letzt >= 0) pc_vram_read(uint16_t(letzt));
    ungeladen_ein(bz, *bz, nullptr);
  }
  return bz;
}

}  // namespace

T_BILD* s_bild_les(unsigned kop_m, unsigned pl_m, int x1, int y1, int x2, int y2) {
  return bild_les(kop_m, pl_m, x1, y1, x2, y2, true);
}

T_BILD* bild_les_ohne_zeichnen(unsigned kop_m, unsigned pl_m, int x1, int y1, int x2,
                               int y2) {
  return bild_les(kop_m, pl_m, x1, y1, x2, y2, pc_vram_shown());
}

void s_bild_anfang() {
  for (PL_BLOCK& b : pl_tab) b = PL_BLOCK{};
  pl_tab_such = 0;
  ungeladen_anz = 0;
}
