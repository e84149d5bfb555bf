// SPDX-License-Identifier: GPL-3.0-or-later
// Import of 16-colour run-length encoded PCX source pictures onto the screen, the colour
// conversion to the system's colour order, and whole-screen fills.
#include "display/pcx.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "base/fehler.h"

namespace {

// Colour k of a source picture becomes colour tabelle[k].
const int tabelle[16] = {7, 5, 6, 9, 10, 14, 4, 13, 12, 3, 8, 1, 2, 11, 15, 0};

void map_mask(uint8_t m) {
  pc_disable();
  pc_outp(0x3C4, 2);
  pc_outp(0x3C5, m);
  pc_enable();
}

// The screen area of one plane, in bytes.
unsigned bild_bytes() { return unsigned(b_breite) * unsigned(b_hoehe); }

void fuell(uint8_t muster) {
  uint8_t zeile[256];
  std::memset(zeile, muster, sizeof zeile);
  const unsigned n = bild_bytes();
  for (unsigned off = 0; off < n; off += sizeof zeile) {
    const unsigned k = n - off < sizeof zeile ? n - off : unsigned(sizeof zeile);
    pc_vram_write_block(uint16_t(off), zeile, k);
  }
}

// Buffered byte reader over the open file.
struct Leser {
  PC_FILE* fp;
  uint8_t buf[4096];
  size_t pos, len;
};

bool lies_byte(Leser& l, uint8_t& c) {
  if (l.pos == l.len) {
    l.len = pc_fread(l.buf, 1, sizeof l.buf, l.fp);
    l.pos = 0;
    if (l.len == 0) return false;
  }
  c = l.buf[l.pos++];
  return true;
}

}  // namespace

int s_pcx_cop(const char* name) {
  char pfad[PFAD_LEN];
  const T_PRJAUT* prj = autsa.autoprj[0];
  // The path fields are read within their widths (a field may fill its bytes).
  const int len = std::snprintf(pfad, sizeof pfad, "%.*s%s%.*s",
                                prj ? int(sizeof prj->qbid_pfad) - 1 : 0, prj ? prj->qbid_pfad : "",
                                name ? name : "", prj ? int(sizeof prj->qbid_ext) - 1 : 0,
                                prj ? prj->qbid_ext : "");
  PC_FILE* fp = nullptr;
  if (len >= 0 && len < int(sizeof pfad)) fp = pc_fopen(pfad, "rb");
  if (fp == nullptr) {
    s_fehl(1, "Fehler in Routine %s|2|Die Datei %s|kann nicht geöffnet werden !|1|Abbruch"_cp437,
           "s_pcx_cop", pfad);
    return 1;
  }
  PCX_HEAD kopf;
  if (pc_fread(&kopf, sizeof kopf, 1, fp) != 1 || kopf.bp_zeile <= 0) {
    // Too short for a header, or no plane line width: nothing to decode.
    pc_fclose(fp);
    s_fehl(1, "Fehler in Routine %s|2|Die Datei %s|kann nicht gelesen werden !|1|Abbruch",
           "s_pcx_cop", pfad);
    return 1;
  }
  const unsigned bpz = unsigned(kopf.bp_zeile);
  // Lines that fit into the screen area of video memory.
  unsigned zeilen_max = bild_bytes() / bpz;
  const unsigned zeilen = kopf.ver_auf < 0 ? 0u
                          : unsigned(kopf.ver_auf) < zeilen_max ? unsigned(kopf.ver_auf)
                                                                : zeilen_max;

  Leser l;
  l.fp = fp;
  l.pos = l.len = 0;
  unsigned plane = 0, zeile = 0, spalte = 0;
  map_mask(1);
  uint8_t c = 0;
  while (zeile < zeilen && lies_byte(l, c)) {
    unsigned anz = 1;
    uint8_t wert = c;
    if (c >= 0xC0) {
      anz = c & 0x3F;
      if (!lies_byte(l, wert)) break;
    }
    // A run ends at the end of the plane line; the rest of it is dropped.
    if (anz > bpz - spalte) anz = bpz - spalte;
    const uint32_t off = zeile * bpz + spalte;
    for (unsigned k = 0; k < anz; ++k) pc_vram_write(uint16_t(off + k), wert);
    spalte += anz;
    if (spalte == bpz) {
      spalte = 0;
      if (++plane == 4) {
        plane = 0;
        ++zeile;
      }
      map_mask(uint8_t(1u << plane));
    }
  }
  map_mask(0x0F);
  pc_fclose(fp);

  // A key; the space bar converts the colours of the whole screen.
  PC_REGS r{};
  r.h.ah = 0x00;
  pc_int86(0x16, &r);
  if (r.h.al == ' ') farb_wand(b_koor[0], b_koor[1], b_koor[2], b_koor[3]);
  return 0;
}

void farb_wand(int x1, int y1, int x2, int y2) {
  // Only pixels of the screen exist.
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > b_breite * 8 - 1) x2 = b_breite * 8 - 1;
  if (y2 > b_hoehe - 1) y2 = b_hoehe - 1;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) setpix(x, y, uint8_t(tabelle[getpix(x, y) & 0x0F]));
}

void s_bild(int farbe, int muster) {
  map_mask(uint8_t(farbe));
  fuell(uint8_t(muster));
  map_mask(0x0F);
}

void s_bild_l(int farbe) {
  map_mask(0x0F);
  fuell(0x00);
  map_mask(uint8_t(farbe & 0x0F));
  fuell(0xFF);
  map_mask(0x0F);
}
