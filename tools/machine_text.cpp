// The readable machine description: writer and reader.
//
// The record is described by a table of fields: each field has an offset, up to two
// index dimensions and the columns of one element. A row of text gives the columns of
// one element; rows of zero bytes are left out, and so are trailing zero columns, since
// the reader starts from a record of zeros. The sequencer program and the display
// sequences get a program syntax of their own; whatever does not decode is written as
// raw words, so every word survives.
#include "machine_text.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/cp437.h"
#include "files/m_ls.h"

namespace {

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// Column types: i int16, u uint16, x uint16 written in hex, U uint32, X uint32 in hex,
// s text of `len` bytes. Kind: 'b' an image number, 'e' an event number, 0 plain.
struct Spalte {
  const char* name;
  size_t off;
  char typ;
  int len;    // text width, or the count of a vector column
  char kind;
};

struct Feld {
  const char* sektion;
  const char* name;
  size_t off;
  int ndim;      // index dimensions 0..2
  int dim[2];
  size_t stride;  // bytes per element
  std::vector<Spalte> spalten;
};

#define OFF(f) offsetof(T_PRJAUT, f)

const std::vector<Spalte> kBilali = {
    {"num", 0, 'i', 1, 'b'}, {"mode", 2, 'i', 1, 0},  {"bsp", 4, 'i', 1, 0},
    {"verw", 6, 'i', 1, 'b'}, {"x_off", 8, 'i', 1, 0}, {"y_off", 10, 'i', 1, 0},
    {"name", 12, 's', BILD_NAM_LEN, 0}};
const std::vector<Spalte> kErgli = {
    {"sperr", 0, 'i', 1, 0}, {"art", 2, 'x', 1, 0},  {"x1", 4, 'i', 1, 0},
    {"y1", 6, 'i', 1, 0},    {"x2", 8, 'i', 1, 0},   {"y2", 10, 'i', 1, 0},
    {"c_code", 12, 's', 3, 0}, {"s_code", 15, 'i', 1, 0}};
const std::vector<Spalte> kPhw = {{"sp_phase", 0, 'i', 1, 0},
                                  {"gew_phase", 2, 'i', 1, 0},
                                  {"zyk_min", 4, 'i', 1, 0},
                                  {"zyk_max", 6, 'i', 1, 0}};
const std::vector<Spalte> kGwerm = {{"geld_anz", 0, 'i', 1, 0},
                                    {"sond_anz", 2, 'i', 1, 0},
                                    {"sond_art", 4, 'i', 1, 0},
                                    {"bearb_art", 6, 'x', 1, 0},
                                    {"bearb_para", 8, 'i', 1, 0}};
const std::vector<Spalte> kZuli = {
    {"bild_nl", 0, 'i', 1, 'b'},    {"bild_l", 2, 'i', 1, 'b'},     {"bild_sl", 4, 'i', 1, 'b'},
    {"sond_gew", 6, 'i', 1, 0},     {"teil_bearb", 8, 'i', 1, 0},   {"autr_bearb", 10, 'i', 1, 0},
    {"sond_bearb", 12, 'i', 1, 0},  {"gew_ind", 14, 'i', 1, 0}};
const std::vector<Spalte> kAussp = {
    {"bildnum", 0, 'i', 1, 'b'}, {"gew_war", 2, 'i', 1, 0}, {"gew_ind", 4, 'i', 1, 0}};

Spalte vek(char typ, int n, char kind = 0) { return Spalte{"", 0, typ, n, kind}; }
Spalte text(int n) { return Spalte{"", 0, 's', n, 0}; }

const std::vector<Feld>& felder() {
  static const std::vector<Feld> f = {
      {"projekt", "aut_name", OFF(aut_name), 0, {0, 0}, 0, {text(AUT_NAME_LEN)}},
      {"projekt", "aut_vers", OFF(aut_vers), 0, {0, 0}, 0, {vek('u', 1)}},
      {"projekt", "ser_num", OFF(ser_num), 0, {0, 0}, 0, {text(SER_NUM_LEN)}},
      {"projekt", "bild_pfad", OFF(bild_pfad), 0, {0, 0}, 0, {text(VERZ_LEN)}},
      {"projekt", "bild_ext", OFF(bild_ext), 0, {0, 0}, 0, {text(EXT_LEN)}},
      {"projekt", "sound_pfad", OFF(sound_pfad), 0, {0, 0}, 0, {text(VERZ_LEN)}},
      {"projekt", "sound_ext", OFF(sound_ext), 0, {0, 0}, 0, {text(EXT_LEN)}},
      {"projekt", "farb_pfadnam", OFF(farb_pfadnam), 0, {0, 0}, 0, {text(PFAD_LEN)}},
      {"projekt", "sdat_pfadnam", OFF(sdat_pfadnam), 0, {0, 0}, 0, {text(PFAD_LEN)}},
      {"projekt", "qbid_pfad", OFF(qbid_pfad), 0, {0, 0}, 0, {text(VERZ_LEN)}},
      {"projekt", "qbid_ext", OFF(qbid_ext), 0, {0, 0}, 0, {text(EXT_LEN)}},
      {"projekt", "anleit_pfad", OFF(anleit_pfad), 0, {0, 0}, 0, {text(PFAD_LEN)}},
      {"projekt", "spiel_kosten", OFF(spiel_kosten), 0, {0, 0}, 0, {vek('u', 1)}},
      {"projekt", "sond_gewinn", OFF(sond_gewinn), 0, {0, 0}, 0, {vek('u', 1)}},
      {"projekt", "geld_einw_bis", OFF(geld_einw_bis), 0, {0, 0}, 0, {vek('u', 1)}},
      {"projekt", "zyk_werte", OFF(zyk_werte), 0, {0, 0}, 0, {vek('u', ZYK_WERTE_MAX)}},
      {"projekt", "anz_zyk_div", OFF(anz_zyk_div), 0, {0, 0}, 0, {vek('u', 1)}},
      {"projekt", "anz_zyk_funk", OFF(anz_zyk_funk), 0, {0, 0}, 0, {vek('u', 1)}},
      {"projekt", "anz_zyk_raus", OFF(anz_zyk_raus), 0, {0, 0}, 0, {vek('u', 1)}},
      {"projekt", "anz_zyk_speich", OFF(anz_zyk_speich), 0, {0, 0}, 0, {vek('u', 1)}},
      {"bilali", "bilali_max", OFF(bilali_max), 0, {0, 0}, 0, {vek('u', 1)}},
      {"bilali", "bilali_akt", OFF(bilali_akt), 0, {0, 0}, 0, {vek('u', 1)}},
      {"bilali", "bilali", OFF(bilali), 1, {BILD_MAX, 0}, sizeof(T_BILALI), kBilali},
      {"ergli", "ergli_max", OFF(ergli_max), 0, {0, 0}, 0, {vek('u', 1)}},
      {"ergli", "ergli_akt", OFF(ergli_akt), 0, {0, 0}, 0, {vek('u', 1)}},
      {"ergli", "ergli", OFF(ergli), 1, {ERGLI_MAX, 0}, sizeof(T_EREIGSA), kErgli},
      {"lampen", "lamp_durch", OFF(lamp_durch), 1, {2, 0}, 2 * LAMP_MAX, {vek('i', LAMP_MAX)}},
      {"phasen", "phw_zyk", OFF(phw_zyk), 1, {PHW_MAX, 0}, sizeof(T_PHWZYK), kPhw},
      {"walzen", "walz_anz_akt", OFF(walz_anz_akt), 0, {0, 0}, 0, {vek('u', 1)}},
      {"walzen", "walz_lauf_akt", OFF(walz_lauf_akt), 0, {0, 0}, 0, {vek('u', WALZ_MAX)}},
      {"walzen", "walz_stat_akt", OFF(walz_stat_akt), 0, {0, 0}, 0, {vek('u', WALZ_MAX)}},
      {"walzen", "walz_art", OFF(walz_art), 0, {0, 0}, 0, {vek('u', WALZ_MAX)}},
      {"walzen", "walz_lauf_num", OFF(walz_lauf_num), 1, {WALZ_MAX, 0}, 2 * WALZ_LAUF_MAX,
       {vek('u', WALZ_LAUF_MAX, 'b')}},
      {"walzen", "walz_bereich", OFF(walz_bereich), 1, {WALZ_MAX, 0}, 4, {vek('u', 2, 'b')}},
      {"walzen", "walz_zyk_prj", OFF(walz_zyk_prj), 2, {WALZ_MAX, WALZ_PHASE_MAX}, 6,
       {{"min", 0, 'u', 1, 0}, {"max", 2, 'u', 1, 0}, {"flags", 4, 'x', 1, 0}}},
      {"walzen", "walz_zyk_tast", OFF(walz_zyk_tast), 0, {0, 0}, 0, {vek('u', WALZ_MAX)}},
      {"walzen", "walz_ereig_num", OFF(walz_ereig_num), 1, {WALZ_GRUP_MAX, 0}, 2 * WALZ_MAX,
       {vek('u', WALZ_MAX, 'e')}},
      {"walzen", "walz_bkenn", OFF(walz_bkenn), 2, {WALZ_MAX, WALZ_POS_MAX}, 4, {vek('X', 1)}},
      {"walzen", "walz_usl", OFF(walz_usl), 0, {0, 0}, 0, {vek('i', WALZ_USL_MAX)}},
      {"gewinne", "gwerm", OFF(gwerm), 2, {GWERM_MAX, GWERM_SPALT}, sizeof(T_GWERM), kGwerm},
      {"zaehler", "zahl_anz_akt", OFF(zahl_anz_akt), 0, {0, 0}, 0, {vek('u', 1)}},
      {"zaehler", "zahl_anz_zahl", OFF(zahl_anz_zahl), 0, {0, 0}, 0, {vek('u', ZAHL_MAX)}},
      {"zaehler", "zahl_erst_bnr", OFF(zahl_erst_bnr), 1, {ZAHL_MAX, 0}, 2 * ZAHL_STELL_MAX,
       {vek('u', ZAHL_STELL_MAX, 'b')}},
      {"zaehler", "zahl_x_pos", OFF(zahl_x_pos), 1, {ZAHL_MAX, 0}, 2 * ZAHL_STELL_MAX,
       {vek('u', ZAHL_STELL_MAX)}},
      {"zaehler", "zahl_y_pos", OFF(zahl_y_pos), 1, {ZAHL_MAX, 0}, 2 * ZAHL_STELL_MAX,
       {vek('u', ZAHL_STELL_MAX)}},
      {"zaehler", "zahl_zyk_werte", OFF(zahl_zyk_werte), 2, {ZAHL_MAX, ZAHL_MODE_MAX}, 6,
       {{"schritt", 0, 'i', 1, 0}, {"start", 2, 'i', 1, 0}, {"intervall", 4, 'i', 1, 0}}},
      {"risiko", "risiko_anz_akt", OFF(risiko_anz_akt), 0, {0, 0}, 0, {vek('i', 1)}},
      {"risiko", "risiko_zuli_eintr", OFF(risiko_zuli_eintr), 0, {0, 0}, 0,
       {vek('i', RISIKO_MAX)}},
      {"risiko", "risiko_zuli", OFF(risiko_zuli), 2, {RISIKO_MAX, RISIKO_STUF_MAX},
       sizeof(T_ZULI_BG), kZuli},
      {"risiko", "risiko_teil_anz", OFF(risiko_teil_anz), 0, {0, 0}, 0, {vek('i', RISIKO_MAX)}},
      {"risiko", "risiko_stuf_anz", OFF(risiko_stuf_anz), 0, {0, 0}, 0, {vek('i', RISIKO_MAX)}},
      {"risiko", "risiko_sond_anz", OFF(risiko_sond_anz), 0, {0, 0}, 0, {vek('i', RISIKO_MAX)}},
      {"risiko", "risiko_zyk_werte", OFF(risiko_zyk_werte), 2, {RISIKO_MAX, RISIKO_ZYK_MAX}, 4,
       {{"min", 0, 'i', 1, 0}, {"max", 2, 'i', 1, 0}}},
      {"ausspielung", "aussp_uml", OFF(aussp_uml), 0, {0, 0}, 0, {vek('u', AUSSP_MAX)}},
      {"ausspielung", "aussp_gew_wert", OFF(aussp_gew_wert), 2, {AUSSP_MAX, AUSSP_EINTR_MAX},
       sizeof(T_AUSSP_ZL), kAussp},
      {"ps_daten", "ps_block_anz", OFF(ps_block_anz), 0, {0, 0}, 0, {vek('u', 1)}},
      {"bas_daten", "bas_block_anz", OFF(bas_block_anz), 0, {0, 0}, 0, {vek('u', 1)}},
  };
  return f;
}

const char* const kSektionen[] = {"projekt", "bilali",      "ergli",    "lampen",
                                  "phasen",  "walzen",      "gewinne",  "zaehler",
                                  "risiko",  "ausspielung", "ps_daten", "bas_daten"};

const char* const kArtNamen[7] = {"ein", "aus", "blink", "laden", "frei", "sperr", "entsp"};

// Statements of the program sections; an image name cannot be one of them, since an
// entry of the display list begins with its image.
const char* const kSchluesselwoerter[] = {"block", "start", "schleife", "ende",  "schluss",
                                          "warte", "folge", "worte",    "laenge"};

bool ist_schluesselwort(const std::string& s) {
  for (const char* k : kSchluesselwoerter)
    if (s == k) return true;
  return false;
}

bool ist_bezeichner(const std::string& s, bool bild) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return !(bild && ist_schluesselwort(s));
}

size_t spalten_breite(const Spalte& s) {
  switch (s.typ) {
    case 's': return size_t(s.len);
    case 'U':
    case 'X': return 4 * size_t(s.len);
    default: return 2 * size_t(s.len);
  }
}

// ---------------------------------------------------------------------------------------
// Writing.

std::string text_wert(const uint8_t* p, int n) {
  const void* nul = std::memchr(p, 0, size_t(n));
  bool roh = nul == nullptr;
  size_t len = roh ? size_t(n) : size_t(static_cast<const uint8_t*>(nul) - p);
  for (size_t i = len; !roh && i < size_t(n); ++i) roh = p[i] != 0;
  for (size_t i = 0; !roh && i < len; ++i) roh = p[i] < 0x20 || p[i] == 0x7F;
  if (roh) {
    std::string s = "x\"";
    for (int i = 0; i < n; ++i) s += fmt("%02X", p[i]);
    return s + "\"";
  }
  std::string u = cp437::to_utf8(reinterpret_cast<const char*>(p), len);
  std::string s = "\"";
  for (char c : u) s += c == '"' ? std::string("\"\"") : std::string(1, c);
  return s + "\"";
}

std::string zahl_wert(int64_t v, char typ, char kind, const MachineNamen& n) {
  if (kind == 'b' && v >= 0 && n.bild.count(int(v))) return n.bild.at(int(v));
  if (kind == 'e' && v >= 0 && n.ereignis.count(int(v))) return n.ereignis.at(int(v));
  switch (typ) {
    case 'x': return fmt("0x%04X", unsigned(v));
    case 'X': return fmt("0x%08X", unsigned(v));
    case 'u':
      if (kind != 0 && v == 0xFFFF) return "-1";
      return fmt("%lld", (long long)v);
    default: return fmt("%lld", (long long)v);
  }
}

int64_t lies_wert(const uint8_t* p, char typ) {
  switch (typ) {
    case 'i': {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 'u':
    case 'x': {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// The values of one element, trailing zero values left out.
std::vector<std::string> zeile(const uint8_t* e, const Feld& f, const MachineNamen& n) {
  std::vector<std::string> v;
  std::vector<bool> null;
  size_t off = 0;
  for (const Spalte& s : f.spalten) {
    const size_t o = f.stride ? s.off : off;
    if (s.typ == 's') {
      v.push_back(text_wert(e + o, s.len));
      bool z = true;
      for (int i = 0; i < s.len; ++i) z = z && e[o + size_t(i)] == 0;
      null.push_back(z);
    } else {
      const size_t w = spalten_breite(s) / size_t(s.len);
      for (int i = 0; i < s.len; ++i) {
        const int64_t x = lies_wert(e + o + w * size_t(i), s.typ);
        v.push_back(zahl_wert(x, s.typ, s.kind, n));
        null.push_back(x == 0);
      }
    }
    off += spalten_breite(s);
  }
  while (!v.empty() && null.back()) v.pop_back(), null.pop_back();
  return v;
}

std::string spalten_kopf(const Feld& f) {
  std::string s = "#";
  for (const Spalte& c : f.spalten)
    if (c.name[0]) s += std::string(" ") + c.name;
  return s;
}

void feld_schreiben(std::string& o, const T_PRJAUT& prj, const Feld& f, const MachineNamen& n) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&prj) + f.off;
  size_t breite = 0;
  for (const Spalte& s : f.spalten) breite += spalten_breite(s);
  const size_t stride = f.stride ? f.stride : breite;
  auto ist_null = [&](const uint8_t* e) {
    for (size_t i = 0; i < stride; ++i)
      if (e[i] != 0) return false;
    return true;
  };
  auto verbinden = [](const std::vector<std::string>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? " " : "") + v[i];
    return s;
  };
  if (f.ndim == 0) {
    if (ist_null(base)) return;
    o += std::string(f.name) + " = " + verbinden(zeile(base, f, n)) + "\n";
    return;
  }
  if (f.spalten.size() > 1) o += spalten_kopf(f) + "\n";
  // Rows by index; consecutive equal rows of the last index become one range.
  const int d0 = f.dim[0], d1 = f.ndim == 2 ? f.dim[1] : 1;
  const int aussen = f.ndim == 2 ? d0 : 1, innen = f.ndim == 2 ? d1 : d0;
  for (int a = 0; a < aussen; ++a)
    for (int b = 0; b < innen;) {
      const uint8_t* e = base + stride * size_t(a * innen + b);
      int bis = b;
      while (bis + 1 < innen &&
             std::memcmp(e, base + stride * size_t(a * innen + bis + 1), stride) == 0)
        ++bis;
      if (!ist_null(e)) {
        const std::string r = bis > b ? fmt("[%d..%d]", b, bis) : fmt("[%d]", b);
        std::string z = std::string(f.name) + (f.ndim == 2 ? fmt("[%d]", a) : "") + r + " = " +
                        verbinden(zeile(e, f, n));
        if (std::strcmp(f.name, "bilali") == 0 && bis == b && n.bild.count(b))
          z += "   # " + n.bild.at(b);
        if (std::strcmp(f.name, "ergli") == 0 && bis == b && n.ereignis.count(b))
          z += "   # " + n.ereignis.at(b);
        o += z + "\n";
      }
      b = bis + 1;
    }
}

std::string wort_ps(uint16_t w, char kind, const MachineNamen& n) {
  if ((w & 0xFF00) == 0x0800) return fmt("$%d", w & 0xFF);
  if (kind == 'b' && w < BILD_MAX && n.bild.count(w)) return n.bild.at(w);
  if (kind == 'k' && w < 7) return kArtNamen[w];
  return fmt("%u", unsigned(w));
}

std::string roh(uint16_t w) {
  if ((w & 0xFF00) == 0x0800) return fmt("$%d", w & 0xFF);
  return w >= 0x100 ? fmt("0x%04X", unsigned(w)) : fmt("%u", unsigned(w));
}

void ps_schreiben(std::string& o, const T_PRJAUT& prj, const MachineNamen& n) {
  int ende = PS_DATEN_MAX;
  while (ende > 0 && prj.ps_daten[ende - 1] == 0) --ende;
  std::vector<uint16_t> rohe;
  auto rohe_aus = [&]() {
    for (size_t i = 0; i < rohe.size(); i += 12) {
      o += "  worte";
      for (size_t k = i; k < rohe.size() && k < i + 12; ++k) o += " " + roh(rohe[k]);
      o += "\n";
    }
    rohe.clear();
  };
  for (int i = 0; i < ende;) {
    const uint16_t w = prj.ps_daten[i];
    std::string s;
    int len = 1;
    if ((w & 0xFE00) == 0x0200) {
      s = fmt("block %d", w & 0x1FF);
    } else if (w == 0x4000) {
      s = "  start";
    } else if (w == 0x2000) {
      s = "  schleife";
    } else if (w == 0x1000) {
      s = "  ende";
    } else if (w == 0x8000) {
      s = "  schluss";
    } else if (w == 0x0400 && i + 2 < PS_DATEN_MAX) {
      const uint16_t L = prj.ps_daten[i + 1];
      if ((L & 0xFF00) != 0x0800 && L >= 3 && (L - 3) % 2 == 0 && i + L <= PS_DATEN_MAX) {
        len = L;
        s = "    warte " + wort_ps(prj.ps_daten[i + 2], 0, n);
        for (int k = i + 3; k + 1 < i + L; k += 2)
          s += std::string(k == i + 3 ? ": " : ", ") + wort_ps(prj.ps_daten[k], 'b', n) + " " +
               wort_ps(prj.ps_daten[k + 1], 'k', n);
      }
    }
    if (s.empty()) {
      rohe.push_back(w);
      ++i;
      continue;
    }
    rohe_aus();
    o += s + "\n";
    i += len;
  }
  rohe_aus();
}

void bas_schreiben(std::string& o, const T_PRJAUT& prj, const MachineNamen& n) {
  int ende = BAS_DATEN_MAX;
  while (ende > 0 && prj.bas_daten[ende - 1] == 0) --ende;
  std::vector<uint16_t> rohe;
  auto rohe_aus = [&]() {
    for (size_t i = 0; i < rohe.size(); i += 12) {
      o += "  worte";
      for (size_t k = i; k < rohe.size() && k < i + 12; ++k)
        o += fmt(rohe[k] >= 0x100 ? " 0x%04X" : " %u", unsigned(rohe[k]));
      o += "\n";
    }
    rohe.clear();
  };
  for (int i = 0; i < ende;) {
    const uint16_t w = prj.bas_daten[i];
    if ((w & 0xFE00) == 0x0200) {
      rohe_aus();
      o += fmt("block %d\n", w & 0x1FF);
      ++i;
      continue;
    }
    if (w == 0x0400 && i + 1 < BAS_DATEN_MAX) {
      const uint16_t L = prj.bas_daten[i + 1];
      if (L >= 2 && (L - 2) % 5 == 0 && i + L <= BAS_DATEN_MAX) {
        rohe_aus();
        o += "  folge\n";
        for (int k = i + 2; k + 4 < i + L; k += 5) {
          const uint16_t b = prj.bas_daten[k], art = prj.bas_daten[k + 3];
          o += "    " + (b < BILD_MAX && n.bild.count(b) ? n.bild.at(b) : fmt("%u", unsigned(b)));
          o += fmt(" %u %u ", unsigned(prj.bas_daten[k + 1]), unsigned(prj.bas_daten[k + 2]));
          o += art < 7 ? kArtNamen[art] : fmt("%u", unsigned(art));
          o += fmt(" %u\n", unsigned(prj.bas_daten[k + 4]));
        }
        i += L;
        continue;
      }
    }
    rohe.push_back(w);
    ++i;
  }
  rohe_aus();
}

// ---------------------------------------------------------------------------------------
// Reading.

struct Token {
  std::string s;
  bool text = false;  // a quoted text (s holds CP437 bytes) or hex text
  bool hex = false;
};

bool zerlegen(const std::string& z, std::vector<Token>* out, std::string* error) {
  out->clear();
  size_t i = 0;
  while (i < z.size()) {
    const char c = z[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    if (c == '"' || (c == 'x' && i + 1 < z.size() && z[i + 1] == '"')) {
      const bool hex = c == 'x';
      i += hex ? 2 : 1;
      std::string s;
      for (;;) {
        if (i >= z.size()) {
          *error = "a text without its closing quote";
          return false;
        }
        if (z[i] == '"') {
          if (i + 1 < z.size() && z[i + 1] == '"') {
            s += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        s += z[i++];
      }
      Token t;
      t.text = true;
      t.hex = hex;
      if (hex) {
        if (s.size() % 2 != 0) {
          *error = "a hex text needs two digits per byte";
          return false;
        }
        for (size_t k = 0; k < s.size(); k += 2) {
          char* e = nullptr;
          const std::string h = s.substr(k, 2);
          const long v = std::strtol(h.c_str(), &e, 16);
          if (e == nullptr || *e != 0) {
            *error = "bad hex digits '" + h + "'";
            return false;
          }
          t.s += char(v);
        }
      } else {
        // UTF-8 to code page 437, refusing what the code page lacks
        std::string cp = cp437::from_utf8(s);
        size_t frage = 0, frage_cp = 0;
        for (char ch : s) frage += ch == '?';
        for (char ch : cp) frage_cp += ch == '?';
        if (frage != frage_cp) {
          *error = "a character that code page 437 cannot show";
          return false;
        }
        t.s = cp;
      }
      out->push_back(t);
      continue;
    }
    if (c == '=' || c == ':' || c == ',') {
      out->push_back(Token{std::string(1, c)});
      ++i;
      continue;
    }
    size_t e = i;
    while (e < z.size() && z[e] != ' ' && z[e] != '\t' && z[e] != '=' && z[e] != ',' &&
           z[e] != ':' && z[e] != '#' && z[e] != '"')
      ++e;
    out->push_back(Token{z.substr(i, e - i)});
    i = e;
  }
  return true;
}

// A decimal number, or a hexadecimal one with 0x (a leading 0 is no octal mark).
bool zahl(const std::string& s, int64_t* v) {
  if (s.empty()) return false;
  const size_t z = s[0] == '-' || s[0] == '+' ? 1 : 0;
  const bool hex = s.size() > z + 2 && s[z] == '0' && (s[z + 1] == 'x' || s[z + 1] == 'X');
  if (s.size() == z || !std::isxdigit(static_cast<unsigned char>(s[hex ? z + 2 : z]))) return false;
  char* e = nullptr;
  errno = 0;
  *v = std::strtoll(s.c_str(), &e, hex ? 16 : 10);
  return e != nullptr && *e == 0 && errno == 0;
}

struct Leser {
  MachineNamen namen;
  std::map<std::string, int> bild_nr, ereignis_nr;

  // A number, or a name (with +N / -N) of the kind.
  bool wert(const std::string& s, char kind, int64_t* v, std::string* error) const {
    if (zahl(s, v)) return true;
    if (kind == 'b' || kind == 'e') {
      size_t p = s.find_first_of("+-", 1);
      std::string name = s.substr(0, p);
      int64_t d = 0;
      if (p != std::string::npos && !zahl(s.substr(p), &d)) {
        *error = "bad number after the name in '" + s + "'";
        return false;
      }
      const auto& tab = kind == 'b' ? bild_nr : ereignis_nr;
      auto it = tab.find(name);
      if (it != tab.end()) {
        *v = it->second + d;
        return true;
      }
      *error = std::string("no ") + (kind == 'b' ? "image" : "event") + " named '" + name + "'";
      return false;
    }
    *error = "'" + s + "' is not a number";
    return false;
  }
};

bool speichern(uint8_t* p, char typ, int64_t v, std::string* error) {
  switch (typ) {
    case 'i':
      if (v < -32768 || v > 32767) break;
      {
        int16_t x = int16_t(v);
        std::memcpy(p, &x, 2);
      }
      return true;
    case 'u':
    case 'x':
      if (v < -32768 || v > 65535) break;
      {
        uint16_t x = uint16_t(v);
        std::memcpy(p, &x, 2);
      }
      return true;
    default:
      if (v < -2147483648LL || v > 4294967295LL) break;
      {
        uint32_t x = uint32_t(v);
        std::memcpy(p, &x, 4);
      }
      return true;
  }
  *error = fmt("%lld does not fit the field", (long long)v);
  return false;
}

bool namen_zeile(const std::vector<Token>& t, MachineNamen* n, std::string* error) {
  // bild NAME = N   |   ereignis NAME = N
  int64_t v;
  if (t.size() != 4 || (t[0].s != "bild" && t[0].s != "ereignis") || t[2].s != "=" ||
      !zahl(t[3].s, &v)) {
    *error = "a name line reads: bild NAME = N  or  ereignis NAME = N";
    return false;
  }
  const bool bild = t[0].s == "bild";
  if (!ist_bezeichner(t[1].s, bild)) {
    *error = "'" + t[1].s + "' is no name (letters, digits, _; an image name no statement word)";
    return false;
  }
  if (v < 0 || v >= (bild ? BILD_MAX : ERGLI_MAX)) {
    *error = fmt("%lld is no %s number", (long long)v, bild ? "image" : "event");
    return false;
  }
  auto& tab = bild ? n->bild : n->ereignis;
  for (auto& [k, name] : tab)
    if (name == t[1].s && k != int(v)) {
      *error = "the name '" + t[1].s + "' is given twice";
      return false;
    }
  auto alt = tab.find(int(v));
  if (alt != tab.end() && alt->second != t[1].s) {
    *error = fmt("%s %lld has the name '%s' already", bild ? "image" : "event", (long long)v,
                 alt->second.c_str());
    return false;
  }
  tab[int(v)] = t[1].s;
  return true;
}

template <typename F>
bool zeilen(const std::string& text, F f) {
  size_t pos = 0;
  int nr = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string z = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    ++nr;
    if (!z.empty() && z.back() == '\r') z.pop_back();
    if (!f(nr, z)) return false;
  }
  return true;
}

bool sektion_kopf(const std::string& z, std::string* name) {
  size_t a = z.find_first_not_of(" \t");
  if (a == std::string::npos || z[a] != '[') return false;
  size_t e = z.find(']', a);
  if (e == std::string::npos) return false;
  *name = z.substr(a + 1, e - a - 1);
  return true;
}

}  // namespace

MachineNamen machine_standard_namen() {
  MachineNamen n;
  const std::pair<int, const char*> e[] = {
      {0, "ende"},        {1, "anleitung"},    {2, "einstellungen"}, {5, "programminfo"},
      {6, "auszahlen"},   {10, "stop_links"},  {11, "stop_rechts"},  {12, "start"},
      {13, "teilen"},     {15, "muenze_10pf"}, {16, "muenze_1dm"},   {17, "muenze_2dm"},
      {18, "muenze_5dm"}, {19, "blase_zu"},    {30, "taste"}};
  for (auto& [k, s] : e) n.ereignis[k] = s;
  for (int k = 20; k <= 29; ++k) n.ereignis[k] = fmt("f%d", k - 19);
  return n;
}

std::string machine_zu_text(const T_PRJAUT& prj, const MachineNamen& n) {
  std::string o;
  o += "# Machine description (mirda-tool convert); syntax in docs/machine-text.md\n";
  o += "\n[namen]\n";
  for (auto& [k, s] : n.bild) o += fmt("bild %s = %d\n", s.c_str(), k);
  for (auto& [k, s] : n.ereignis) o += fmt("ereignis %s = %d\n", s.c_str(), k);
  for (const char* sek : kSektionen) {
    o += std::string("\n[") + sek + "]\n";
    for (const Feld& f : felder())
      if (std::strcmp(f.sektion, sek) == 0) feld_schreiben(o, prj, f, n);
    if (std::strcmp(sek, "ps_daten") == 0) ps_schreiben(o, prj, n);
    if (std::strcmp(sek, "bas_daten") == 0) bas_schreiben(o, prj, n);
  }
  const uint32_t summe = s_pruefsum(&prj, offsetof(T_PRJAUT, pruefsum));
  if (prj.pruefsum != summe) {
    o += "\n[projekt]\n";
    o += fmt("pruefsum = 0x%08X   # differs from the sum 0x%08X of the record\n",
             unsigned(prj.pruefsum), unsigned(summe));
  }
  return o;
}

bool machine_namen_lesen(const std::string& text, MachineNamen* n, std::string* error) {
  std::string sektion;
  std::string fehler;
  int fehler_zeile = 0;
  const bool ok = zeilen(text, [&](int nr, const std::string& z) {
    std::string s;
    if (sektion_kopf(z, &s)) {
      sektion = s;
      return true;
    }
    if (sektion != "namen") return true;
    std::vector<Token> t;
    if (!zerlegen(z, &t, &fehler)) return fehler_zeile = nr, false;
    if (t.empty()) return true;
    if (!namen_zeile(t, n, &fehler)) return fehler_zeile = nr, false;
    return true;
  });
  if (!ok) *error = fmt("line %d: ", fehler_zeile) + fehler;
  return ok;
}

bool machine_aus_text(const std::string& text, T_PRJAUT* prj, std::string* error) {
  Leser l;
  if (!machine_namen_lesen(text, &l.namen, error)) return false;
  for (auto& [k, s] : l.namen.bild) l.bild_nr[s] = k;
  for (auto& [k, s] : l.namen.ereignis) l.ereignis_nr[s] = k;

  std::memset(prj, 0, sizeof *prj);
  auto* roh = reinterpret_cast<uint8_t*>(prj);
  bool pruef_gesetzt = false;
  std::string sektion;
  std::string fehler;
  int fehler_zeile = 0;
  // program lists: write position, and the open sequence of the display list
  int ps_pos = 0, bas_pos = 0, bas_folge = -1, bas_eintraege = 0;
  bool bas_laenge_fest = false;
  auto folge_schliessen = [&]() {
    if (bas_folge >= 0 && !bas_laenge_fest) prj->bas_daten[bas_folge + 1] = uint16_t(2 + 5 * bas_eintraege);
    bas_folge = -1;
  };
  auto ps_wort = [&](uint16_t w) {
    if (ps_pos >= PS_DATEN_MAX) return fehler = "ps_daten holds 6000 words", false;
    prj->ps_daten[ps_pos++] = w;
    return true;
  };
  auto bas_wort = [&](uint16_t w) {
    if (bas_pos >= BAS_DATEN_MAX) return fehler = "bas_daten holds 1200 words", false;
    prj->bas_daten[bas_pos++] = w;
    return true;
  };
  // A word of the sequencer: $k, a kind name, an image name or a number.
  auto ps_wert = [&](const std::string& s, char kind, uint16_t* w) {
    int64_t v;
    if (s.size() > 1 && s[0] == '$') {
      if (!zahl(s.substr(1), &v) || v < 0 || v > 255) return fehler = "bad variable " + s, false;
      *w = uint16_t(0x0800 + v);
      return true;
    }
    if (kind == 'k')
      for (int k = 0; k < 7; ++k)
        if (s == kArtNamen[k]) return *w = uint16_t(k), true;
    if (!l.wert(s, kind == 'k' ? 0 : kind, &v, &fehler)) return false;
    if (v < -32768 || v > 65535) return fehler = s + " does not fit a word", false;
    *w = uint16_t(v);
    return true;
  };

  const bool ok = zeilen(text, [&](int nr, const std::string& z) {
    fehler_zeile = nr;
    std::string s;
    if (sektion_kopf(z, &s)) {
      if (sektion == "bas_daten") folge_schliessen();
      bool bekannt = s == "namen";
      for (const char* k : kSektionen) bekannt = bekannt || s == k;
      if (!bekannt) return fehler = "unknown section [" + s + "]", false;
      sektion = s;
      return true;
    }
    std::vector<Token> t;
    if (!zerlegen(z, &t, &fehler)) return false;
    if (t.empty() || sektion == "namen") return true;
    if (sektion.empty()) return fehler = "a line before the first [section]", false;

    const bool zuweisung = t.size() >= 2 && t[1].s == "=";
    if ((sektion == "ps_daten" || sektion == "bas_daten") && !zuweisung) {
      const std::string& k = t[0].s;
      int64_t v;
      if (k == "block") {
        if (t.size() != 2 || !zahl(t[1].s, &v) || v < 0 || v > 511)
          return fehler = "block N needs a number 0-511", false;
        if (sektion == "ps_daten") return ps_wort(uint16_t(0x0200 | v));
        folge_schliessen();
        return bas_wort(uint16_t(0x0200 | v));
      }
      if (k == "worte") {
        if (sektion == "bas_daten") folge_schliessen();
        for (size_t i = 1; i < t.size(); ++i) {
          uint16_t w;
          if (sektion == "ps_daten") {
            if (!ps_wert(t[i].s, 0, &w) || !ps_wort(w)) return false;
          } else {
            if (!zahl(t[i].s, &v) || v < 0 || v > 65535)
              return fehler = "'" + t[i].s + "' is no word", false;
            if (!bas_wort(uint16_t(v))) return false;
          }
        }
        return true;
      }
      if (sektion == "ps_daten") {
        const std::pair<const char*, uint16_t> marken[] = {
            {"start", 0x4000}, {"schleife", 0x2000}, {"ende", 0x1000}, {"schluss", 0x8000}};
        for (auto& [name, w] : marken)
          if (k == name) {
            if (t.size() != 1) return fehler = k + " stands alone", false;
            return ps_wort(w);
          }
        if (k == "warte") {
          // warte W [laenge L] [: bild art, bild art ...]
          size_t i = 1;
          uint16_t W, L = 0;
          bool laenge = false;
          if (i >= t.size() || !ps_wert(t[i++].s, 0, &W)) {
            if (fehler.empty()) fehler = "warte needs a wait";
            return false;
          }
          if (i < t.size() && t[i].s == "laenge") {
            if (i + 1 >= t.size() || !ps_wert(t[i + 1].s, 0, &L)) return false;
            laenge = true;
            i += 2;
          }
          std::vector<uint16_t> paare;
          if (i < t.size()) {
            if (t[i].s != ":") return fehler = "':' before the pairs of an entry", false;
            ++i;
            for (;;) {
              if (i + 1 >= t.size()) return fehler = "a pair is an image and a display kind", false;
              uint16_t b, a;
              if (!ps_wert(t[i].s, 'b', &b) || !ps_wert(t[i + 1].s, 'k', &a)) return false;
              paare.push_back(b);
              paare.push_back(a);
              i += 2;
              if (i >= t.size()) break;
              if (t[i].s != ",") return fehler = "',' between the pairs", false;
              ++i;
            }
          }
          if (!laenge) L = uint16_t(3 + paare.size());
          if (!ps_wort(0x0400) || !ps_wort(L) || !ps_wort(W)) return false;
          for (uint16_t w : paare)
            if (!ps_wort(w)) return false;
          return true;
        }
        return fehler = "unknown statement '" + k + "' in [ps_daten]", false;
      }
      // bas_daten
      if (k == "folge") {
        folge_schliessen();
        uint16_t L = 2;
        bool fest = false;
        if (t.size() == 3 && t[1].s == "laenge" && zahl(t[2].s, &v) && v >= 0 && v <= 65535) {
          L = uint16_t(v);
          fest = true;
        } else if (t.size() != 1) {
          return fehler = "folge stands alone (or: folge laenge L)", false;
        }
        const int pos = bas_pos;
        if (!bas_wort(0x0400) || !bas_wort(L)) return false;
        bas_folge = pos;  // its length word is written when the sequence ends
        bas_eintraege = 0;
        bas_laenge_fest = fest;
        return true;
      }
      if (bas_folge < 0) return fehler = "an entry outside a folge", false;
      if (t.size() != 5) return fehler = "an entry is: image x_off y_off kind zyk_blk", false;
      uint16_t w[5];
      for (int i = 0; i < 5; ++i) {
        if (i == 3) {
          bool gef = false;
          for (int a = 0; a < 7; ++a)
            if (t[3].s == kArtNamen[a]) w[3] = uint16_t(a), gef = true;
          if (gef) continue;
        }
        if (!l.wert(t[size_t(i)].s, i == 0 ? 'b' : 0, &v, &fehler)) return false;
        if (v < 0 || v > 65535) return fehler = "'" + t[size_t(i)].s + "' is no word", false;
        w[i] = uint16_t(v);
      }
      for (uint16_t x : w)
        if (!bas_wort(x)) return false;
      ++bas_eintraege;
      return true;
    }

    // A field: NAME[i][j] = values
    std::string kopf = t[0].s;
    size_t ti = 1;
    // the index may have been split at ':' or ',' (not expected) -- take it as written
    if (ti >= t.size() || t[ti].s != "=") return fehler = "expected NAME = values", false;
    ++ti;
    std::string name = kopf.substr(0, kopf.find('['));
    const Feld* f = nullptr;
    for (const Feld& x : felder())
      if (name == x.name) f = &x;
    if (name == "pruefsum") {
      int64_t v;
      if (kopf != "pruefsum" || t.size() != 3 || !zahl(t[2].s, &v) || v < 0 || v > 0xFFFFFFFFLL)
        return fehler = "pruefsum = N", false;
      prj->pruefsum = uint32_t(v);
      pruef_gesetzt = true;
      return true;
    }
    if (f == nullptr) return fehler = "unknown field '" + name + "'", false;
    // indices
    int idx[2][2] = {{0, 0}, {0, 0}};
    int n_idx = 0;
    size_t p = name.size();
    while (p < kopf.size()) {
      if (kopf[p] != '[') return fehler = "bad index in '" + kopf + "'", false;
      size_t e = kopf.find(']', p);
      if (e == std::string::npos || n_idx >= 2) return fehler = "bad index in '" + kopf + "'", false;
      std::string in = kopf.substr(p + 1, e - p - 1);
      size_t dd = in.find("..");
      int64_t a, b;
      if (dd == std::string::npos) {
        if (!zahl(in, &a)) return fehler = "bad index in '" + kopf + "'", false;
        b = a;
      } else if (!zahl(in.substr(0, dd), &a) || !zahl(in.substr(dd + 2), &b) || b < a) {
        return fehler = "bad index range in '" + kopf + "'", false;
      }
      idx[n_idx][0] = int(a);
      idx[n_idx][1] = int(b);
      ++n_idx;
      p = e + 1;
    }
    if (n_idx != f->ndim) return fehler = fmt("%s takes %d indices", f->name, f->ndim), false;
    for (int d = 0; d < n_idx; ++d)
      if (idx[d][0] < 0 || idx[d][1] >= f->dim[d])
        return fehler = fmt("index %d-%d outside 0-%d", idx[d][0], idx[d][1], f->dim[d] - 1),
               false;
    size_t breite = 0;
    for (const Spalte& sp : f->spalten) breite += spalten_breite(sp);
    const size_t stride = f->stride ? f->stride : breite;
    const int d1 = f->ndim == 2 ? f->dim[1] : 1;
    for (int a = idx[0][0]; a <= idx[0][1]; ++a)
      for (int b = idx[1][0]; b <= idx[1][1]; ++b) {
        uint8_t* e = roh + f->off + stride * size_t(a * d1 + b);
        std::memset(e, 0, stride);
        size_t k = ti, off = 0;
        for (const Spalte& sp : f->spalten) {
          const size_t o = f->stride ? sp.off : off;
          off += spalten_breite(sp);
          if (sp.typ == 's') {
            if (k >= t.size()) break;
            if (!t[k].text) return fehler = "'" + t[k].s + "' is not a text", false;
            if (t[k].hex ? t[k].s.size() != size_t(sp.len) : t[k].s.size() >= size_t(sp.len))
              return fehler = fmt("the text is longer than its %d bytes allow", sp.len), false;
            std::memcpy(e + o, t[k].s.data(), t[k].s.size());
            ++k;
            continue;
          }
          const size_t w = spalten_breite(sp) / size_t(sp.len);
          for (int i = 0; i < sp.len && k < t.size(); ++i, ++k) {
            int64_t v;
            if (t[k].text) return fehler = "a number where a text stands", false;
            if (!l.wert(t[k].s, sp.kind, &v, &fehler)) return false;
            if (!speichern(e + o + w * size_t(i), sp.typ, v, &fehler)) return false;
          }
        }
        if (k < t.size()) return fehler = "more values than the row has columns", false;
      }
    return true;
  });
  if (!ok) {
    *error = fmt("line %d: ", fehler_zeile) + fehler;
    return false;
  }
  folge_schliessen();
  if (!pruef_gesetzt) prj->pruefsum = s_pruefsum(prj, offsetof(T_PRJAUT, pruefsum));
  return true;
}
