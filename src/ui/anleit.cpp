// SPDX-License-Identifier: GPL-3.0-or-later
// The online manual: loading, display in the manual dialog, its actions, the line output
// with statistics fields, and printing to a printer port or a print file.
//
// The loaded manual is the whole file in one block (anleit_kopf_rt[autnum]); its length
// is kept beside it, and every line offset and text read from the block is checked
// against that length (a NUL after the block ends the last text).
#include "ui/anleit.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "ui/dateiwahl.h"
#include "base/fehler.h"
#include "ui/strutil.h"
#include "ui/warnfeld.h"

namespace {

// Length of each machine's loaded block (without the closing NUL).
uint32_t anleit_groesse[AUT_MAX] = {};

constexpr int kStatPuffer = 70;  // work buffer of a "$" line
constexpr int kFeldLen = 13;     // "$" kk s aa s bb s cc s

T_DYNAUT* dyn_von(int autnum) {
  return autnum >= 0 && autnum < AUT_MAX ? autsa.autodyn[autnum] : nullptr;
}

// The loaded manual of the machine, nullptr when none.
ANLEIT_KOPF* kopf_von(int autnum) {
  const T_DYNAUT* dyn = dyn_von(autnum);
  if (dyn == nullptr || dyn->anleit_status != 2) return nullptr;
  return anleit_kopf_rt[autnum];
}

// Line record n of the manual, nullptr when n is no line or its record lies outside.
const ANLEIT_ZEIL* zeile(int autnum, const ANLEIT_KOPF* k, int64_t n) {
  if (n < 0 || n > k->zeil_anz) return nullptr;
  const uint32_t groesse = anleit_groesse[autnum];
  const uint64_t tab = ANL_ZEIL_OFFSET + uint64_t(n) * 4;
  // the offset table lies between the header and the text part
  if (tab + 4 > groesse || tab + 4 > k->kopflen) return nullptr;
  const auto* block = reinterpret_cast<const uint8_t*>(k);
  uint32_t off;
  std::memcpy(&off, block + tab, 4);
  const uint64_t pos = uint64_t(k->kopflen) + off;
  if (pos + sizeof(ANLEIT_ZEIL) > groesse) return nullptr;
  return reinterpret_cast<const ANLEIT_ZEIL*>(block + pos);
}

const char* zeil_text(const ANLEIT_ZEIL* z) {
  return reinterpret_cast<const char*>(z) + sizeof(ANLEIT_ZEIL);
}

// Scroll clamp after a move down or a top line set from outside.
void klemme_unten(ANLEIT_KOPF* k) {
  if (int64_t(k->zeil_angez) + k->zeil_max > k->zeil_anz)
    k->zeil_angez = int32_t(int64_t(k->zeil_anz) - k->zeil_max + 1);
}

void klemme_oben(ANLEIT_KOPF* k) {
  if (k->zeil_angez < 0) k->zeil_angez = 0;
}

// Loads the manual of the machine. 0 = loaded or a read error (reported), 1 = not
// found, not opened or no memory (reported).
int anleit_lad(int autnum, T_DYNAUT* dyn) {
  // a block whose release was skipped (the status was reset from outside) goes first
  if (anleit_kopf_rt[autnum] != nullptr) {
    pc_farfree(anleit_kopf_rt[autnum]);
    anleit_kopf_rt[autnum] = nullptr;
    anleit_groesse[autnum] = 0;
  }
  dyn->anleit_status = 1;
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  char pfad[PFAD_LEN] = {};
  if (prj != nullptr) std::memcpy(pfad, prj->anleit_pfad, PFAD_LEN - 1);

  PC_FFBLK ff;
  if (pfad[0] == 0 || pc_findfirst(pfad, &ff, 0) != 0) {
    s_fehl(0, "Fehler in Routine %s|3|Die Anleitungsdatei|%s|kann nicht gefunden werden !|1|Abbruch",
           "anleit_ausg", pfad);
    return 1;
  }
  PC_FILE* f = pc_fopen(pfad, "rb");
  if (f == nullptr) {
    s_fehl(0, "Fehler in Routine %s|4|Die Anleitungsdatei|%s|kann zum Laden nicht|geöffnet werden !|1|Abbruch"_cp437,
           "anleit_ausg", pfad);
    return 1;
  }
  // The block holds at least a whole header, and one NUL more than the file.
  const uint32_t groesse = ff.size;
  const uint32_t platz = (groesse < sizeof(ANLEIT_KOPF) ? uint32_t(sizeof(ANLEIT_KOPF)) : groesse) + 1;
  auto* block = static_cast<uint8_t*>(groesse < 0xFFFFFFFFu ? pc_farmalloc(platz) : nullptr);
  if (block == nullptr) {
    pc_fclose(f);
    s_fehl(0, "Fehler in Routine %s|2|Nicht genug Arbeitsspeicher um|die Anleitungsdatei zu laden !|1|Abbruch",
           "anleit_erz");
    return 1;
  }
  std::memset(block, 0, platz);
  if (pc_fread(block, 1, groesse, f) != groesse) {
    s_fehl(0, "Fehler in Routine %s|3|Die Anleitungsdatei|%s|kann nicht gelesen werden !|1|Abbruch",
           "anleit_erz", pfad);
    pc_fclose(f);
    pc_farfree(block);
    return 0;
  }
  pc_fclose(f);
  auto* k = reinterpret_cast<ANLEIT_KOPF*>(block);
  anleit_kopf_rt[autnum] = k;
  anleit_groesse[autnum] = groesse;
  dyn->anleit_status = 2;
  k->zeil_angez = dyn->anleit_zeil_angez;
  klemme_unten(k);
  return 0;
}

// Makes sure the manual is loaded: the loaded manual, or nullptr with *res the result
// of a failed load (0 when it failed before and is not tried again).
ANLEIT_KOPF* anleit_bereit(int autnum, T_DYNAUT* dyn, int* res) {
  *res = 0;
  if (dyn->anleit_status == 2 && anleit_kopf_rt[autnum] == nullptr) dyn->anleit_status = 0;
  if (dyn->anleit_status == 0) *res = anleit_lad(autnum, dyn);
  return kopf_von(autnum);
}

// Text area of the manual dialog.
void anleit_zeig(int autnum, ANLEIT_KOPF* k, int x1, int y1, int x2, int y2) {
  x1 /= 8;
  x2 /= 8;
  if (x1 != k->x1 || y1 != k->y1 || x2 != k->x2 || y2 != k->y2) {
    const int breite = x2 - x1;
    k->zeil_len_akt = int16_t(k->zeil_len < breite ? k->zeil_len : breite);
    k->zeil_max = (y2 - y1) / 16;
    k->xa = int16_t(x1 + (breite - k->zeil_len_akt));
    k->ya = int16_t(y1 + ((y2 - y1) - 16 * k->zeil_max));
    k->x1 = int16_t(x1);
    k->y1 = int16_t(y1);
    k->x2 = int16_t(x2);
    k->y2 = int16_t(y2);
    // Now that the page size is known: a top line kept from a longer manual shows the
    // last page, not an empty one past the end.
    klemme_unten(k);
    klemme_oben(k);
  }
  for (int64_t i = 0; i < k->zeil_max; ++i) {
    const int64_t y = k->ya + 16 * i;
    if (y >= b_hoehe) break;  // rows below the screen are never drawn
    const int64_t n = int64_t(k->zeil_angez) + i;
    const ANLEIT_ZEIL* z = zeile(autnum, k, n);
    const char* text = z != nullptr ? zeil_text(z) : "";
    const bool betont = z != nullptr && z->zeilenart == 2;
    const bool markiert = z != nullptr && k->mark_anf != ANL_KEIN_MARK &&
                          k->mark_end != ANL_KEIN_MARK && k->mark_anf <= n && n <= k->mark_end;
    // planes of the blank pass and of the text pass; inverted unless marked
    unsigned char pl1 = 0x08, pl2 = 0x04;
    if (betont != markiert) {
      pl1 = 0x04;
      pl2 = 0x08;
    }
    const unsigned char inv = markiert ? 1 : 0;
    zeil_len_aus(autnum, 0, k->xa, int(y), pl1, inv, "", k->zeil_len_akt);
    zeil_len_aus(autnum, 0, k->xa, int(y), pl2, inv, text, k->zeil_len_akt);
  }
}

// Two decimal digits at s; false when they are not digits.
bool zwei_ziffern(const char* s, int* wert) {
  if (s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return false;
  *wert = (s[0] - '0') * 10 + (s[1] - '0');
  return true;
}

// Figures of a statistics field into `aus` (at most `platz` bytes). False when the field
// is not one (an unknown kind, indices beyond the arrays, no records).
bool stat_feld(int autnum, const char* feld, char* aus, int platz) {
  int kk, aa, bb, cc;
  if (!zwei_ziffern(feld + 1, &kk) || feld[3] == 0 || !zwei_ziffern(feld + 4, &aa) ||
      feld[6] == 0 || !zwei_ziffern(feld + 7, &bb) || feld[9] == 0 ||
      !zwei_ziffern(feld + 10, &cc))
    return false;
  const T_DYNUSER* u = autsa.autouser[autnum];
  const T_DYNAUT* d = autsa.autodyn[autnum];
  if (u == nullptr || d == nullptr) return false;
  switch (kk) {
    case 0: {
      const int32_t t[3] = {d->spiel_zeit_akt, int32_t(u->g_spielzeit + uint32_t(d->spiel_zeit_akt)),
                            int32_t(d->g_spielzeit + uint32_t(d->spiel_zeit_akt))};
      long h[3], m[3], s[3];
      for (int i = 0; i < 3; ++i) {
        h[i] = long(t[i] / 3600);
        m[i] = long(t[i] % 3600 / 60);
        s[i] = long(t[i] % 60);
      }
      str_format(aus, platz, " %3ld:%2ld:%2ld    %3ld:%2ld:%2ld    %3ld:%2ld:%2ld  ", h[0], m[0],
                 s[0], h[1], m[1], s[1], h[2], m[2], s[2]);
      return true;
    }
    case 1:
      str_format(aus, platz, " %9ld    %9ld    %9ld", long(int32_t(u->spiel_anz)),
                 long(int32_t(u->g_spiel_anz)), long(int32_t(d->g_spiel_anz)));
      return true;
    case 2:
      str_format(aus, platz, "     %5d        %5d        %5d", u->sondersp_norm_gew,
                 u->g_sondersp_norm_gew, d->g_sondersp_norm_gew);
      return true;
    case 3:
      str_format(aus, platz, "     %5d        %5d        %5d", u->sondersp_mult_gew,
                 u->g_sondersp_mult_gew, d->g_sondersp_mult_gew);
      return true;
    case 4:
    case 5: {
      const unsigned v[3] = {kk == 4 ? u->geld_eingew : u->geld_gew,
                             kk == 4 ? u->g_geld_eingew : u->g_geld_gew,
                             kk == 4 ? d->g_geld_eingew : d->g_geld_gew};
      str_format(aus, platz, "  %5d.%1d0 DM  %5d.%1d0 DM  %5d.%1d0 DM", v[0] / 10, v[0] % 10,
                 v[1] / 10, v[1] % 10, v[2] / 10, v[2] % 10);
      return true;
    }
    case 6:
      if (aa >= WALZ_USL_MAX) return false;
      str_format(aus, platz, "     %5d        %5d         %5d", u->walz_gew[aa], u->g_walz_gew[aa],
                 d->g_walz_gew[aa]);
      return true;
    case 7:
      if (aa >= AUSSP_MAX || bb >= AUSSP_EINTR_MAX) return false;
      str_format(aus, platz, "     %5d        %5d         %5d", u->aussp_gew[aa][bb],
                 u->g_aussp_gew[aa][bb], d->g_aussp_gew[aa][bb]);
      return true;
    case 8:
      if (aa >= RISIKO_STAT_LEIT || bb >= RISIKO_STUF_MAX || cc >= RISIKO_STUF_MAX) return false;
      str_format(aus, platz, "     %5d        %5d         %5d", u->risiko_gew[aa][bb][cc],
                 u->g_risiko_gew[aa][bb][cc], d->g_risiko_gew[aa][bb][cc]);
      return true;
    default:
      return false;
  }
}

// The printer port's status has one of the not-ready bits.
bool nicht_bereit(uint8_t status) { return (status & (0x01 | 0x08 | 0x20)) != 0; }

const char* const kNichtBereit = "!|2|Drucker nicht bereit !|Druck abbrechen ?|2|Ja|(N)ein";

uint8_t drucker(uint8_t befehl, uint8_t zeichen) {
  PC_REGS r = {};
  r.h.ah = befehl;
  r.h.al = zeichen;
  r.x.dx = prg_conf.dru_port;
  pc_int86(0x17, &r);
  return r.h.ah;
}

// The page header line 0 filled with day, month, year and page. The format comes from
// the configuration file: only integer conversions take the four values; any other
// conversion is copied as text. Field widths and precisions are held to the width of a
// header line, and the line comes out no longer than that: a configured "%999999999d"
// costs no time and fills no more than one line.
void kopf_zeile(char* aus, int platz, const char* fmt, const int werte[4]) {
  if (platz > DRU_UEB_LEN + 1) platz = DRU_UEB_LEN + 1;
  // A digit string of the format as a number, at most DRU_UEB_LEN.
  auto zahl = [&](int& j) {
    int n = 0;
    while (j < DRU_UEB_LEN && fmt[j] >= '0' && fmt[j] <= '9') {
      if (n <= DRU_UEB_LEN) n = n * 10 + (fmt[j] - '0');
      ++j;
    }
    return n < DRU_UEB_LEN ? n : DRU_UEB_LEN;
  };
  int o = 0, w = 0;
  for (int i = 0; fmt[i] != 0 && i < DRU_UEB_LEN && o < platz - 1;) {
    if (fmt[i] == '%' && i + 1 < DRU_UEB_LEN && fmt[i + 1] == '%') {
      aus[o++] = '%';
      i += 2;
      continue;
    }
    if (fmt[i] == '%') {
      char spez[24] = {'%'};
      int sl = 1;
      int j = i + 1;
      while (j < DRU_UEB_LEN && fmt[j] != 0 && std::strchr("-+ 0#", fmt[j]) != nullptr) {
        if (sl < 8) spez[sl++] = fmt[j];
        ++j;
      }
      const bool breite = j < DRU_UEB_LEN && fmt[j] >= '0' && fmt[j] <= '9';
      const int b = zahl(j);
      bool genau = false;
      int g = 0;
      if (j < DRU_UEB_LEN && fmt[j] == '.') {
        ++j;
        genau = true;
        g = zahl(j);
      }
      if (j < DRU_UEB_LEN && (fmt[j] == 'd' || fmt[j] == 'i' || fmt[j] == 'u') && w < 4) {
        if (breite) sl += std::snprintf(spez + sl, sizeof spez - size_t(sl), "%d", b);
        if (genau) sl += std::snprintf(spez + sl, sizeof spez - size_t(sl), ".%d", g);
        spez[sl++] = 'd';
        spez[sl] = 0;
        o += str_format(aus + o, platz - o, spez, werte[w++]);
        if (o > platz - 1) o = platz - 1;
        i = j + 1;
        continue;
      }
    }
    aus[o++] = fmt[i++];
  }
  aus[o] = 0;
}

int sende_text(int ausgabe, const char* s) {
  for (; *s != 0; ++s)
    if (dru_dat_aus(ausgabe, *s)) return 1;
  return 0;
}

// Printing of the selected range.
int anleit_druck(int autnum, int ausgabe, T_DYNAUT* dyn) {
  T_PRG_CONF& c = prg_conf;
  if (ausgabe == 2) {
    c.dru_nam[DNAM_LEN - 1] = 0;
    char pfad[VERZ_LEN], ext[EXT_LEN];
    std::memcpy(pfad, c.dru_pfad, VERZ_LEN);
    pfad[VERZ_LEN - 1] = 0;
    std::memcpy(ext, c.dru_ext, EXT_LEN);
    ext[EXT_LEN - 1] = 0;
    if (datlad_bearb(autnum, "Online-Anleitung speichern", pfad, c.dru_nam, ext) != 0) return 0;
  }
  int res;
  ANLEIT_KOPF* k = anleit_bereit(autnum, dyn, &res);
  if (k == nullptr) return res;

  int64_t anf, end;
  const unsigned wahl = dyn->anleit_dru_def;
  if (wahl == 0) {
    if (k->mark_anf == ANL_KEIN_MARK || k->mark_end == ANL_KEIN_MARK) {
      s_warnfeld("!|4|Sie müssen direkt im Anleitungstext durch|anklicken mit der rechten Maustaste einen|Druckbereich markieren, wenn Sie diese|Druckfunktion benutzen möchten !|1|Abbruch"_cp437);
      return 0;
    }
    anf = k->mark_anf;
    end = k->mark_end;
  } else if (wahl < 20) {
    anf = k->dru_mark_anf[wahl];
    end = k->dru_mark_end[wahl];
  } else {
    return 0;
  }
  // a range from the file is kept within the lines the block can hold
  const int64_t tab_ende = k->kopflen < anleit_groesse[autnum] ? k->kopflen : anleit_groesse[autnum];
  const int64_t letzte = (tab_ende - ANL_ZEIL_OFFSET) / 4 - 1;
  if (anf < 0) anf = 0;
  if (end > k->zeil_anz) end = k->zeil_anz;
  if (end > letzte) end = letzte;

  if (ausgabe == 1) {
    for (;;) {
      drucker(1, 0);
      if (!nicht_bereit(drucker(2, 0))) break;
      if (s_warnfeld_esc(kNichtBereit, 1) == 1) return 0;
    }
  } else {
    char datei[PFAD_LEN];
    std::snprintf(datei, sizeof datei, "%.*s%.*s%.*s", VERZ_LEN - 1, c.dru_pfad, DNAM_LEN - 1,
                  c.dru_nam, EXT_LEN - 1, c.dru_ext);
    std::memcpy(c.dru_datei, datei, PFAD_LEN);
    anleit_fp_rt = pc_fopen(c.dru_datei, "at");
    if (anleit_fp_rt == nullptr) {
      s_fehl(0, "!|3|Die Anleitungsdatei|%s|kann nicht geöffnet werden !|1|Abbruch"_cp437,
             c.dru_datei);
      return 0;
    }
  }

  int ergebnis = 0;
  PC_DATE heute;
  pc_getdate(&heute);
  unsigned z = 0;
  int seite = 0;
  for (int64_t n = anf; n <= end && ergebnis == 0; ++n) {
    if (z == 0 && c.dru_ueb == 1) {
      char kopf[2 * DRU_UEB_LEN + 40];
      const int werte[4] = {heute.day, heute.month, heute.year, seite};
      kopf_zeile(kopf, sizeof kopf, c.dru_ueb_str[0], werte);
      char zweite[DRU_UEB_LEN + 1] = {};
      std::memcpy(zweite, c.dru_ueb_str[1], DRU_UEB_LEN);
      if (sende_text(ausgabe, kopf) || dru_dat_aus(ausgabe, 10) || sende_text(ausgabe, zweite) ||
          dru_dat_aus(ausgabe, 10)) {
        ergebnis = 1;
        break;
      }
      z += 2;
    }
    const ANLEIT_ZEIL* zl = zeile(autnum, k, n);
    if (zeil_len_aus(autnum, ausgabe, 0, 0, 0, 0, zl != nullptr ? zeil_text(zl) : "",
                     k->zeil_len_akt)) {
      ergebnis = 1;
      break;
    }
    z += 1;
    if (z >= c.dru_seit) {
      if (dru_dat_aus(ausgabe, 12)) {
        ergebnis = 1;
        break;
      }
      z = 0;
      seite += 1;
    }
  }
  if (ergebnis == 0 && dru_dat_aus(ausgabe, 12)) ergebnis = 1;
  if (anleit_fp_rt != nullptr) {
    pc_fclose(anleit_fp_rt);
    anleit_fp_rt = nullptr;
  }
  return ergebnis;
}

// The text font's plane (font_z, not NULL) as PrintChar_pl reads its glyphs: b glyph
// columns a line, `groesse` bytes in all; dat NULL when the font has no usable data.
struct FONT_PL {
  const uint8_t* dat;
  int32_t b;
  int32_t groesse;
};

FONT_PL font_pl() {
  const T_BILD* f = font_z;
  const uint8_t* dat = bild_pl_zeig(f, 0);
  const int32_t b = f->b;
  if (dat == nullptr || b <= 0 || f->h < 0) return {nullptr, 0, 0};
  return {dat, b, f->sp_mode == 0 ? b * f->h * f->pl_anz : b * f->h};
}

// Characters z[0..n) at byte columns x, x + 1, ... of pixel row y into the planes of
// `plane` (the glyph's complement when invers is 0), as PrintChar_pl draws them one after
// the other with a font present: a character off the screen or without a glyph is left
// out. Each run of adjacent characters goes in one rectangle of 16 lines; every byte of
// it is written once and a write does not depend on another, so the picture is the one
// character by character gives. Returns the number drawn.
int zeichen_pl(const unsigned char* z, int n, int x, int y, unsigned char plane,
               unsigned char invers) {
  if (y >= b_hoehe || y < 0) return 0;
  const FONT_PL f = font_pl();
  if (f.dat == nullptr) return 0;
  constexpr int kReihe = 128;  // line pitch of the run's picture
  uint8_t bild[16 * kReihe];
  const uint8_t umkehr = invers ? 0x00 : 0xFF;
  const uint32_t zeile = uint32_t(y) * uint32_t(b_breite);
  int gezeichnet = 0;
  int anf = 0;     // column of the run's first character
  int laenge = 0;  // characters in the run
  for (int j = 0; j <= n; ++j) {
    const int sp = x + j;
    const uint8_t* g = nullptr;
    if (j < n && sp >= 0 && sp < b_breite) {
      const int32_t start = int32_t(z[j]) / f.b * f.b * 16 + int32_t(z[j]) % f.b;
      if (start + 15 * f.b < f.groesse) g = f.dat + start;
    }
    if (laenge > 0 && (g == nullptr || laenge == kReihe)) {
      vga_map_mask(plane);
      const uint32_t off = zeile + uint32_t(anf);
      if (off + 15u * uint32_t(b_breite) + uint32_t(laenge) <= 0x10000u) {
        pc_vram_write_rect(uint16_t(off), size_t(b_breite), bild, kReihe, size_t(laenge), 16);
      } else {
        // Lines past the last offset wrap around to the start of video memory.
        for (int k = 0; k < laenge; ++k)
          for (int i = 0; i < 16; ++i)
            pc_vram_write(uint16_t(off + uint32_t(k) + uint32_t(i) * uint32_t(b_breite)),
                          bild[i * kReihe + k]);
      }
      gezeichnet += laenge;
      laenge = 0;
    }
    if (g == nullptr) continue;
    if (laenge == 0) anf = sp;
    uint8_t* ziel = bild + laenge;
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) ziel[i * kReihe] = uint8_t(g[i * f.b] ^ umkehr);
    ++laenge;
  }
  return gezeichnet;
}

}  // namespace

int anleit_ausg(int autnum, int ausgabe, int x1, int y1, int x2, int y2) {
  T_DYNAUT* dyn = dyn_von(autnum);
  if (dyn == nullptr) return 1;
  if (ausgabe == 1 || ausgabe == 2) return anleit_druck(autnum, ausgabe, dyn);
  int res;
  ANLEIT_KOPF* k = anleit_bereit(autnum, dyn, &res);
  if (k == nullptr) return res;
  anleit_zeig(autnum, k, x1, y1, x2, y2);
  return 0;
}

void anleit_aktion(int autnum, int art) {
  ANLEIT_KOPF* k = kopf_von(autnum);
  if (k == nullptr) return;
  const int64_t n = int64_t(k->zeil_angez) + (int(m_ypos) - int(k->ya)) / 16;
  switch (art) {
    case 20:
      k->zeil_angez -= 1;
      klemme_oben(k);
      break;
    case 21:
      k->zeil_angez += 1;
      klemme_unten(k);
      break;
    case 22:
      k->zeil_angez = int32_t(int64_t(k->zeil_angez) - k->zeil_max);
      klemme_oben(k);
      break;
    case 23:
      k->zeil_angez = int32_t(int64_t(k->zeil_angez) + k->zeil_max);
      klemme_unten(k);
      break;
    case 27:  // Home: the first page
      k->zeil_angez = 0;
      break;
    case 28:  // End: the last page, the manual's last line in the bottom row
      k->zeil_angez = k->zeil_anz;
      klemme_unten(k);
      break;
    case 24: {
      const ANLEIT_ZEIL* z = zeile(autnum, k, n);
      if (z != nullptr && z->verweis != 0xFFFF) {
        k->zeil_angez = z->verweis;
        klemme_unten(k);
      }
      break;
    }
    case 25: {
      if (zeile(autnum, k, n) == nullptr) break;
      const int32_t nz = int32_t(n);
      if (k->mark_anf == ANL_KEIN_MARK || k->mark_end == ANL_KEIN_MARK) {
        k->mark_anf = k->mark_end = nz;
      } else if (nz == k->mark_anf || nz == k->mark_end) {
        k->mark_anf = k->mark_end = ANL_KEIN_MARK;
      } else if (nz < k->mark_anf) {
        k->mark_anf = nz;
      } else if (nz > k->mark_end) {
        k->mark_end = nz;
      } else {
        const int64_t h = (int64_t(k->mark_end) - k->mark_anf + 1) / 2;
        if (k->mark_anf + h < nz)
          k->mark_end = nz;
        else
          k->mark_anf = nz;
      }
      break;
    }
    default:
      break;
  }
}

void anleit_pos_merk(int autnum) {
  T_DYNAUT* dyn = dyn_von(autnum);
  ANLEIT_KOPF* k = kopf_von(autnum);
  if (dyn != nullptr && k != nullptr) dyn->anleit_zeil_angez = k->zeil_angez;
}

void anleit_frei(int autnum) {
  T_DYNAUT* dyn = dyn_von(autnum);
  ANLEIT_KOPF* k = kopf_von(autnum);
  if (k == nullptr) return;
  dyn->anleit_zeil_angez = k->zeil_angez;
  pc_farfree(k);
  anleit_kopf_rt[autnum] = nullptr;
  anleit_groesse[autnum] = 0;
  dyn->anleit_status = 0;
}

int zeil_len_aus(int autnum, int ausgabe, int x, int y, unsigned char plane,
                 unsigned char invers, const char* string, int len) {
  const bool druck = ausgabe != 0;
  if (druck)
    for (unsigned i = 0; i < prg_conf.dru_rand; ++i)
      if (dru_dat_aus(ausgabe, ' ')) return 1;

  char puffer[kStatPuffer + 40];
  const bool stat = string[0] == '$';
  const char* s = string;
  if (stat) {
    std::strncpy(puffer, string + 1, kStatPuffer - 1);
    puffer[kStatPuffer - 1] = 0;
    s = puffer;
  }
  // On the screen the characters are collected and drawn together at the end (a missing
  // font is reported character by character, as PrintChar_pl does).
  const bool sammeln = !druck && font_z != nullptr;
  unsigned char reihe[128];
  int n_reihe = 0;
  auto zeichnen = [&](unsigned char c, int j) {
    if (!sammeln) {
      PrintChar_pl(c, x + j, y, plane, invers);
      return;
    }
    if (n_reihe == int(sizeof reihe)) {
      zeichen_pl(reihe, n_reihe, x + j - n_reihe, y, plane, invers);
      n_reihe = 0;
    }
    reihe[n_reihe++] = c;
    if (j == len - 1) zeichen_pl(reihe, n_reihe, x + j + 1 - n_reihe, y, plane, invers);
  };
  for (int j = 0; j < len; ++j) {
    if (stat && puffer[j] == '$') {
      char zahlen[48];
      const bool gueltig = autnum >= 0 && autnum < AUT_MAX &&
                           std::strlen(puffer + j) >= size_t(kFeldLen - 1) &&
                           stat_feld(autnum, puffer + j, zahlen, sizeof zahlen);
      puffer[j] = 0;
      if (gueltig) str_format(puffer + j, int(sizeof puffer) - j, "%s", zahlen);
    }
    const char ch = s[j];
    if (ch == 0) {
      if (druck) return dru_dat_aus(ausgabe, 10);
      for (; j < len; ++j) zeichnen(' ', j);
      return 0;
    }
    if (druck) {
      if (dru_dat_aus(ausgabe, ch)) return 1;
    } else {
      zeichnen(static_cast<unsigned char>(ch), j);
    }
  }
  if (druck) return dru_dat_aus(ausgabe, 10);
  return 0;
}

int PrintChar_pl(unsigned char zeichen, int x, int y, unsigned char plane, unsigned char invers) {
  if (font_z == nullptr) {
    s_fehl(1, "Fehler in Routine %s|1|Zeiger auf Textfontzeiger ist NULL !|1|Abbruch",
           "PrintChar_pl");
    return 1;
  }
  return zeichen_pl(&zeichen, 1, x, y, plane, invers) == 1 ? 0 : 1;
}

int dru_dat_aus(int ausgabe, char zeichen) {
  if (ausgabe == 1) {
    while (nicht_bereit(drucker(0, static_cast<uint8_t>(zeichen))))
      if (s_warnfeld_esc(kNichtBereit, 1) == 1) return 1;
  } else if (ausgabe == 2 && anleit_fp_rt != nullptr) {
    pc_fputc_print(static_cast<unsigned char>(zeichen), anleit_fp_rt);
  }
  return 0;
}

void anleit_anfang() {
  for (uint32_t& g : anleit_groesse) g = 0;
}
