// SPDX-License-Identifier: GPL-3.0-or-later
// The readable machine description: writer and reader.
//
// The record is described by a table of fields: each field has an offset, up to two
// index dimensions and the columns of one element. A row of text gives the columns of
// one element; rows of zero bytes are left out, and so are trailing zero columns, since
// the reader starts from a record of zeros. The sequencer program and the display
// sequences get a program syntax of their own; whatever does not decode is written as
// raw words, so every word survives.
#include "machine_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/cp437.h"
#include "files/m_ls.h"
#include "reels.h"
#include "tool.h"

namespace {

using Sv = std::string_view;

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
      {"walzen", "walz_bkenn", OFF(walz_bkenn), 2, {WALZ_MAX, WALZ_POS_MAX}, 4, {vek('X', 1, 'k')}},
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
bool ist_schluesselwort(Sv s) {
  for (const char* k : kSchluesselwoerter)
    if (s == k) return true;
  return false;
}

bool ist_bezeichner(Sv s, bool bild) {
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
// Writing. Everything is appended to the one output text.

void dez(std::string& o, long long v) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  o.append(b, r.ptr);
}

// `stellen` upper-case hex digits, with leading zeros.
void hex(std::string& o, uint32_t v, int stellen) {
  static const char kZiffern[] = "0123456789ABCDEF";
  char b[8];
  for (int i = stellen; i-- > 0; v >>= 4) b[i] = kZiffern[v & 15];
  o.append(b, size_t(stellen));
}

// The names of the writer by number: a table for the small numbers, the map beyond.
class NamenTafel {
 public:
  explicit NamenTafel(const MachineNamen& n) : n_(n), bild_(kFeld), ereignis_(kFeld) {
    for (auto& [k, s] : n.bild)
      if (k >= 0 && k < kFeld) bild_[size_t(k)] = &s;
    for (auto& [k, s] : n.ereignis)
      if (k >= 0 && k < kFeld) ereignis_[size_t(k)] = &s;
    // symbols of more bits first: a word takes the largest symbol it holds
    for (auto& [b, s] : n.symbol)
      if (b != 0) symbole_.push_back({b, &s});
    std::stable_sort(symbole_.begin(), symbole_.end(), [](const auto& a, const auto& b) {
      return std::popcount(a.first) > std::popcount(b.first);
    });
  }
  // An identifier word as the symbols it holds and the bits beyond them ("kirsche|0x340");
  // false when it holds no symbol.
  bool kennung(uint32_t v, std::string& o) const {
    uint32_t rest = v;
    bool eins = false;
    for (auto& [b, s] : symbole_)
      if ((rest & b) == b) {
        if (eins) o += '|';
        o += *s;
        rest &= ~b;
        eins = true;
      }
    if (!eins) return false;
    if (rest != 0) {
      o += "|0x";
      hex(o, rest, 8);
    }
    return true;
  }
  const std::string* bild(int64_t v) const { return suchen(n_.bild, bild_, v); }
  const std::string* ereignis(int64_t v) const { return suchen(n_.ereignis, ereignis_, v); }

 private:
  static constexpr int kFeld = 1024;
  static const std::string* suchen(const std::map<int, std::string>& m,
                                   const std::vector<const std::string*>& t, int64_t v) {
    if (v < 0) return nullptr;
    if (v < kFeld) return t[size_t(v)];
    if (v > 0x7FFFFFFF) return nullptr;
    auto it = m.find(int(v));
    return it == m.end() ? nullptr : &it->second;
  }
  const MachineNamen& n_;
  std::vector<const std::string*> bild_, ereignis_;
  std::vector<std::pair<uint32_t, const std::string*>> symbole_;
};

void text_wert(std::string& o, const uint8_t* p, int n) {
  const void* nul = std::memchr(p, 0, size_t(n));
  bool roh = nul == nullptr;
  size_t len = roh ? size_t(n) : size_t(static_cast<const uint8_t*>(nul) - p);
  for (size_t i = len; !roh && i < size_t(n); ++i) roh = p[i] != 0;
  for (size_t i = 0; !roh && i < len; ++i) roh = p[i] < 0x20 || p[i] == 0x7F;
  if (roh) {
    o += "x\"";
    for (int i = 0; i < n; ++i) hex(o, p[i], 2);
    o += '"';
    return;
  }
  o += '"';
  for (char c : cp437::to_utf8(reinterpret_cast<const char*>(p), len)) {
    o += c;
    if (c == '"') o += c;
  }
  o += '"';
}

void zahl_wert(std::string& o, int64_t v, char typ, char kind, const NamenTafel& n) {
  if (kind == 'k' && v != 0 && n.kennung(uint32_t(v), o)) return;
  if (kind == 'b' || kind == 'e') {
    if (const std::string* s = kind == 'b' ? n.bild(v) : n.ereignis(v)) {
      o += *s;
      return;
    }
  }
  switch (typ) {
    case 'x':
      o += "0x";
      hex(o, uint32_t(v), 4);
      return;
    case 'X':
      o += "0x";
      hex(o, uint32_t(v), 8);
      return;
    case 'u':
      if (kind != 0 && v == 0xFFFF) {
        o += "-1";
        return;
      }
      dez(o, v);
      return;
    default: dez(o, v);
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

// The values of one element, separated by blanks, trailing zero values left out.
void zeile(std::string& o, const uint8_t* e, const Feld& f, const NamenTafel& n) {
  size_t ende = o.size();  // the text up to the last value that is not zero
  bool erster = true;
  auto trenner = [&]() {
    if (!erster) o += ' ';
    erster = false;
  };
  size_t off = 0;
  for (const Spalte& s : f.spalten) {
    const size_t pos = f.stride ? s.off : off;
    if (s.typ == 's') {
      trenner();
      text_wert(o, e + pos, s.len);
      for (int i = 0; i < s.len; ++i)
        if (e[pos + size_t(i)] != 0) {
          ende = o.size();
          break;
        }
    } else {
      const size_t w = spalten_breite(s) / size_t(s.len);
      for (int i = 0; i < s.len; ++i) {
        const int64_t x = lies_wert(e + pos + w * size_t(i), s.typ);
        trenner();
        zahl_wert(o, x, s.typ, s.kind, n);
        if (x != 0) ende = o.size();
      }
    }
    off += spalten_breite(s);
  }
  o.resize(ende);
}

void feld_schreiben(std::string& o, const T_PRJAUT& prj, const Feld& f, const NamenTafel& n) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&prj) + f.off;
  size_t breite = 0;
  for (const Spalte& s : f.spalten) breite += spalten_breite(s);
  const size_t stride = f.stride ? f.stride : breite;
  auto ist_null = [&](const uint8_t* e) {
    for (size_t i = 0; i < stride; ++i)
      if (e[i] != 0) return false;
    return true;
  };
  if (f.ndim == 0) {
    if (ist_null(base)) return;
    o += f.name;
    o += " = ";
    zeile(o, base, f, n);
    o += '\n';
    return;
  }
  if (f.spalten.size() > 1) {
    o += '#';
    for (const Spalte& c : f.spalten)
      if (c.name[0]) {
        o += ' ';
        o += c.name;
      }
    o += '\n';
  }
  // Rows by index; consecutive equal rows of the last index become one range.
  const int d0 = f.dim[0], d1 = f.ndim == 2 ? f.dim[1] : 1;
  const int aussen = f.ndim == 2 ? d0 : 1, innen = f.ndim == 2 ? d1 : d0;
  const bool bilali = std::strcmp(f.name, "bilali") == 0;
  const bool ergli = std::strcmp(f.name, "ergli") == 0;
  for (int a = 0; a < aussen; ++a)
    for (int b = 0; b < innen;) {
      const uint8_t* e = base + stride * size_t(a * innen + b);
      int bis = b;
      while (bis + 1 < innen &&
             std::memcmp(e, base + stride * size_t(a * innen + bis + 1), stride) == 0)
        ++bis;
      if (!ist_null(e)) {
        o += f.name;
        if (f.ndim == 2) {
          o += '[';
          dez(o, a);
          o += ']';
        }
        o += '[';
        dez(o, b);
        if (bis > b) {
          o += "..";
          dez(o, bis);
        }
        o += "] = ";
        zeile(o, e, f, n);
        const std::string* name = nullptr;
        if (bilali && bis == b) name = n.bild(b);
        if (ergli && bis == b) name = n.ereignis(b);
        if (name) {
          o += "   # ";
          o += *name;
        }
        o += '\n';
      }
      b = bis + 1;
    }
}

void wort_ps(std::string& o, uint16_t w, char kind, const NamenTafel& n) {
  if ((w & 0xFF00) == 0x0800) {
    o += '$';
    dez(o, w & 0xFF);
    return;
  }
  if (kind == 'b' && w < BILD_MAX)
    if (const std::string* s = n.bild(w)) {
      o += *s;
      return;
    }
  if (kind == 'k' && w < 7) {
    o += kArtNamen[w];
    return;
  }
  dez(o, w);
}

// A word of a `worte` line; `variable` writes the sequencer's variables as $k.
void roh(std::string& o, uint16_t w, bool variable) {
  o += ' ';
  if (variable && (w & 0xFF00) == 0x0800) {
    o += '$';
    dez(o, w & 0xFF);
  } else if (w >= 0x100) {
    o += "0x";
    hex(o, w, 4);
  } else {
    dez(o, w);
  }
}

void rohe_schreiben(std::string& o, std::vector<uint16_t>& rohe, bool variable) {
  for (size_t i = 0; i < rohe.size(); i += 12) {
    o += "  worte";
    for (size_t k = i; k < rohe.size() && k < i + 12; ++k) roh(o, rohe[k], variable);
    o += '\n';
  }
  rohe.clear();
}

void ps_schreiben(std::string& o, const T_PRJAUT& prj, const NamenTafel& n) {
  int ende = PS_DATEN_MAX;
  while (ende > 0 && prj.ps_daten[ende - 1] == 0) --ende;
  std::vector<uint16_t> rohe;
  for (int i = 0; i < ende;) {
    const uint16_t w = prj.ps_daten[i];
    const char* marke = w == 0x4000   ? "  start"
                        : w == 0x2000 ? "  schleife"
                        : w == 0x1000 ? "  ende"
                        : w == 0x8000 ? "  schluss"
                                      : nullptr;
    if ((w & 0xFE00) == 0x0200) {
      rohe_schreiben(o, rohe, true);
      o += "block ";
      dez(o, w & 0x1FF);
      o += '\n';
      ++i;
      continue;
    }
    if (marke) {
      rohe_schreiben(o, rohe, true);
      o += marke;
      o += '\n';
      ++i;
      continue;
    }
    if (w == 0x0400 && i + 2 < PS_DATEN_MAX) {
      const uint16_t L = prj.ps_daten[i + 1];
      if ((L & 0xFF00) != 0x0800 && L >= 3 && (L - 3) % 2 == 0 && i + L <= PS_DATEN_MAX) {
        rohe_schreiben(o, rohe, true);
        o += "    warte ";
        wort_ps(o, prj.ps_daten[i + 2], 0, n);
        for (int k = i + 3; k + 1 < i + L; k += 2) {
          o += k == i + 3 ? ": " : ", ";
          wort_ps(o, prj.ps_daten[k], 'b', n);
          o += ' ';
          wort_ps(o, prj.ps_daten[k + 1], 'k', n);
        }
        o += '\n';
        i += L;
        continue;
      }
    }
    rohe.push_back(w);
    ++i;
  }
  rohe_schreiben(o, rohe, true);
}

void bas_schreiben(std::string& o, const T_PRJAUT& prj, const NamenTafel& n) {
  int ende = BAS_DATEN_MAX;
  while (ende > 0 && prj.bas_daten[ende - 1] == 0) --ende;
  std::vector<uint16_t> rohe;
  for (int i = 0; i < ende;) {
    const uint16_t w = prj.bas_daten[i];
    if ((w & 0xFE00) == 0x0200) {
      rohe_schreiben(o, rohe, false);
      o += "block ";
      dez(o, w & 0x1FF);
      o += '\n';
      ++i;
      continue;
    }
    if (w == 0x0400 && i + 1 < BAS_DATEN_MAX) {
      const uint16_t L = prj.bas_daten[i + 1];
      if (L >= 2 && (L - 2) % 5 == 0 && i + L <= BAS_DATEN_MAX) {
        rohe_schreiben(o, rohe, false);
        o += "  folge\n";
        for (int k = i + 2; k + 4 < i + L; k += 5) {
          const uint16_t b = prj.bas_daten[k], art = prj.bas_daten[k + 3];
          o += "    ";
          const std::string* name = b < BILD_MAX ? n.bild(b) : nullptr;
          if (name)
            o += *name;
          else
            dez(o, b);
          o += ' ';
          dez(o, prj.bas_daten[k + 1]);
          o += ' ';
          dez(o, prj.bas_daten[k + 2]);
          o += ' ';
          if (art < 7)
            o += kArtNamen[art];
          else
            dez(o, art);
          o += ' ';
          dez(o, prj.bas_daten[k + 4]);
          o += '\n';
        }
        i += L;
        continue;
      }
    }
    rohe.push_back(w);
    ++i;
  }
  rohe_schreiben(o, rohe, false);
}

// ---------------------------------------------------------------------------------------
// Reading. Lines and words are views into the text; a line's quoted texts are decoded
// into one buffer that keeps its storage from line to line.

struct Token {
  Sv s;
  bool text = false;  // a quoted text (s holds CP437 bytes) or hex text
  bool hex = false;
  bool im_puffer = false;   // a text decoded into the line's buffer:
  size_t pos = 0, len = 0;  // its bytes there
};

struct Zerleger {
  std::vector<Token> t;
  std::string puffer;  // the decoded texts of the line
  std::string roh;     // one text as it stands between its quotes
};

int hex_ziffer(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits of a hex text as strtol reads them (it also takes a sign or a leading blank).
bool hex_byte(char a, char b, char* out) {
  const int x = hex_ziffer(a), y = hex_ziffer(b);
  if (x >= 0 && y >= 0) {
    *out = char(x * 16 + y);
    return true;
  }
  const char h[3] = {a, b, 0};
  char* e = nullptr;
  const long v = std::strtol(h, &e, 16);
  if (e == nullptr || *e != 0) return false;
  *out = char(v);
  return true;
}

// What a byte is to the tokenizer: part of a word, a blank, or a mark of its own.
enum Klasse : uint8_t { kWort, kLeer, kKommentar, kQuote, kZeichen };

constexpr std::array<uint8_t, 256> kKlassen = [] {
  std::array<uint8_t, 256> k{};
  k[' '] = k['\t'] = kLeer;
  k['#'] = kKommentar;
  k['"'] = kQuote;
  k['='] = k[':'] = k[','] = kZeichen;
  return k;
}();

uint8_t klasse(char c) { return kKlassen[static_cast<unsigned char>(c)]; }

// The bytes that end a word, and the ends of a line. strcspn() finds them without a
// comparison per byte; the line's view is followed by its CR, its LF or the NUL that
// ends the whole text, so the search never leaves the text.
const char kWortEnde[] = " \t=,:#\"\r\n";

bool zerlegen(Sv z, Zerleger& zl, std::string* error) {
  std::vector<Token>& out = zl.t;
  out.clear();
  zl.puffer.clear();
  const char* const p = z.data();
  const size_t n = z.size();
  size_t i = 0;
  while (i < n) {
    const char c = p[i];
    const uint8_t k = klasse(c);
    if (k == kLeer) {
      ++i;
      continue;
    }
    if (k == kKommentar) break;
    if (k == kQuote || (c == 'x' && i + 1 < n && p[i + 1] == '"')) {
      const bool hex = c == 'x';
      i += hex ? 2 : 1;
      // A text of ASCII without a doubled quote is its own code page 437 bytes: the token
      // is the text as it stands in the line.
      if (!hex) {
        const void* q0 = i < n ? std::memchr(p + i, '"', n - i) : nullptr;
        const size_t q = q0 ? size_t(static_cast<const char*>(q0) - p) : n;
        bool ascii = q0 != nullptr && !(q + 1 < n && p[q + 1] == '"');
        for (size_t a = i; ascii && a < q; ++a) ascii = static_cast<unsigned char>(p[a]) < 0x80;
        if (ascii) {
          Token t;
          t.s = Sv(p + i, q - i);
          t.text = true;
          out.push_back(t);
          i = q + 1;
          continue;
        }
      }
      std::string& s = zl.roh;
      s.clear();
      for (;;) {
        const void* q0 = i < n ? std::memchr(p + i, '"', n - i) : nullptr;
        if (q0 == nullptr) {
          *error = "a text without its closing quote";
          return false;
        }
        const size_t q = size_t(static_cast<const char*>(q0) - p);
        s.append(p + i, q - i);
        if (q + 1 < n && p[q + 1] == '"') {
          s += '"';
          i = q + 2;
          continue;
        }
        i = q + 1;
        break;
      }
      Token t;
      t.text = true;
      t.hex = hex;
      t.im_puffer = true;
      t.pos = zl.puffer.size();
      if (hex) {
        if (s.size() % 2 != 0) {
          *error = "a hex text needs two digits per byte";
          return false;
        }
        for (size_t h = 0; h < s.size(); h += 2) {
          char b;
          if (!hex_byte(s[h], s[h + 1], &b)) {
            *error = "bad hex digits '" + s.substr(h, 2) + "'";
            return false;
          }
          zl.puffer += b;
        }
      } else {
        // UTF-8 to code page 437, refusing what the code page lacks
        const std::string cp = cp437::from_utf8(s);
        size_t frage = 0, frage_cp = 0;
        for (char ch : s) frage += ch == '?';
        for (char ch : cp) frage_cp += ch == '?';
        if (frage != frage_cp) {
          *error = "a character that code page 437 cannot show";
          return false;
        }
        zl.puffer += cp;
      }
      t.len = zl.puffer.size() - t.pos;
      out.push_back(t);
      continue;
    }
    if (k == kZeichen) {
      out.push_back(Token{Sv(p + i, 1)});
      ++i;
      continue;
    }
    // A word runs to a blank or a mark; CR and NUL inside a line belong to it.
    size_t e = i + 1;
    for (;;) {
      e += std::strcspn(p + e, kWortEnde);
      if (e >= n || (p[e] != '\r' && p[e] != 0)) break;
      ++e;
    }
    if (e > n) e = n;
    out.push_back(Token{Sv(p + i, e - i)});
    i = e;
  }
  // The buffer has its final storage now: the texts' views.
  for (Token& t : out)
    if (t.im_puffer) t.s = Sv(zl.puffer.data() + t.pos, t.len);
  return true;
}

// A decimal number, or a hexadecimal one with 0x (a leading 0 is no octal mark). Read as
// strtoll reads it: up to a NUL byte, no overflow.
bool zahl(Sv s, int64_t* v) {
  if (s.empty()) return false;
  const size_t z = s[0] == '-' || s[0] == '+' ? 1 : 0;
  const bool hex = s.size() > z + 2 && s[z] == '0' && (s[z + 1] == 'x' || s[z + 1] == 'X');
  const size_t a = hex ? z + 2 : z;
  if (s.size() == z || !std::isxdigit(static_cast<unsigned char>(s[a]))) return false;
  // Up to 15 digits of the base, ending at the end or at a NUL (where strtoll stops): the
  // value directly. Another byte after the digits: no number, as strtoll finds too.
  const int basis = hex ? 16 : 10;
  int64_t x = 0;
  size_t i = a;
  for (; i < s.size() && i - a < 15; ++i) {
    const int d = hex_ziffer(s[i]);
    if (d < 0 || d >= basis) break;
    x = x * basis + d;
  }
  if (i == s.size() || s[i] == 0) {
    *v = s[0] == '-' ? -x : x;
    return true;
  }
  if (i - a < 15) return false;
  const Sv c = s.substr(0, s.find('\0'));
  char kurz[64];
  std::string lang;
  const char* p = kurz;
  if (c.size() < sizeof kurz) {
    std::memcpy(kurz, c.data(), c.size());
    kurz[c.size()] = 0;
  } else {
    lang.assign(c);
    p = lang.c_str();
  }
  char* e = nullptr;
  errno = 0;
  *v = std::strtoll(p, &e, hex ? 16 : 10);
  return e != nullptr && *e == 0 && errno == 0;
}

bool passt(char typ, int64_t v, std::string* error) {
  switch (typ) {
    case 'i':
      if (v >= -32768 && v <= 32767) return true;
      break;
    case 'u':
    case 'x':
      if (v >= -32768 && v <= 65535) return true;
      break;
    default:
      if (v >= -2147483648LL && v <= 4294967295LL) return true;
      break;
  }
  *error = fmt("%lld does not fit the field", (long long)v);
  return false;
}

// A value that passt() took.
void speichern(uint8_t* p, char typ, int64_t v) {
  if (typ == 'i' || typ == 'u' || typ == 'x') {
    const uint16_t x = uint16_t(v);
    std::memcpy(p, &x, 2);
  } else {
    const uint32_t x = uint32_t(v);
    std::memcpy(p, &x, 4);
  }
}

// The names a reading collects, kept in tables of their own: by number (each number has
// one name at most) and by name (open addressing, without an allocation per name). The
// names are views into the text; a name given as a quoted text is kept here.
class LeseNamen {
 public:
  // The number with the name, or -1.
  int nummer(bool bild, Sv name) const {
    const Platz& p = plaetze_[platz(bild, name)];
    return p.name.empty() ? -1 : p.nr;
  }
  bool name(bool bild, int v, Sv* name) const {
    const Sv n = bild ? bild_[v] : ereignis_[v];
    if (n.empty()) return false;
    *name = n;
    return true;
  }
  void eintragen(bool bild, int v, Sv name, bool eigen) {
    if (eigen) name = eigene_.emplace_back(name);
    (bild ? bild_.data() : ereignis_.data())[v] = name;
    plaetze_[platz(bild, name)] = Platz{name, v, bild};
  }
  // Symbols: their bits by name (0 when none), and the name of some bits.
  uint32_t symbol(Sv name) const {
    for (auto& [n, b] : symbole_)
      if (n == name) return b;
    return 0;
  }
  bool symbol_name(uint32_t bits, Sv* name) const {
    for (auto& [n, b] : symbole_)
      if (b == bits) return *name = n, true;
    return false;
  }
  void symbol_eintragen(Sv name, uint32_t bits, bool eigen) {
    if (eigen) name = eigene_.emplace_back(name);
    symbole_.emplace_back(name, bits);
  }

 private:
  struct Platz {
    Sv name;  // empty: free (a name is never empty)
    int nr = 0;
    bool bild = false;
  };
  // More places than numbers, which bounds the names: a free place is always found.
  static constexpr size_t kPlaetze = 512;
  static_assert(kPlaetze > BILD_MAX + ERGLI_MAX);
  size_t platz(bool bild, Sv name) const {
    size_t i = (std::hash<Sv>{}(name) * 2 + (bild ? 1 : 0)) & (kPlaetze - 1);
    while (!plaetze_[i].name.empty() && (plaetze_[i].bild != bild || plaetze_[i].name != name))
      i = (i + 1) & (kPlaetze - 1);
    return i;
  }
  std::array<Platz, kPlaetze> plaetze_{};
  std::array<Sv, BILD_MAX> bild_{};
  std::array<Sv, ERGLI_MAX> ereignis_{};
  std::vector<std::pair<Sv, uint32_t>> symbole_;
  std::deque<std::string> eigene_;
};

// The names of a caller's MachineNamen, with an index by name (-2 where the caller's table
// has a name for several numbers).
class MapNamen {
 public:
  explicit MapNamen(MachineNamen* n) : n_(n) {
    fuellen(n->bild, &bild_);
    fuellen(n->ereignis, &ereignis_);
  }
  int nummer(bool bild, Sv name) const {
    const Index& ix = bild ? bild_ : ereignis_;
    auto it = ix.find(name);
    return it == ix.end() ? -1 : it->second;
  }
  bool name(bool bild, int v, Sv* name) const {
    const auto& tab = bild ? n_->bild : n_->ereignis;
    auto it = tab.find(v);
    if (it == tab.end()) return false;
    *name = it->second;
    return true;
  }
  void eintragen(bool bild, int v, Sv name, bool) {
    auto neu = (bild ? n_->bild : n_->ereignis).emplace(v, std::string(name)).first;
    (bild ? bild_ : ereignis_).emplace(Sv(neu->second), v);
  }
  uint32_t symbol(Sv name) const {
    for (auto& [b, n] : n_->symbol)
      if (n == name) return b;
    return 0;
  }
  bool symbol_name(uint32_t bits, Sv* name) const {
    auto it = n_->symbol.find(bits);
    if (it == n_->symbol.end()) return false;
    *name = it->second;
    return true;
  }
  void symbol_eintragen(Sv name, uint32_t bits, bool) { n_->symbol.emplace(bits, std::string(name)); }

 private:
  using Index = std::unordered_map<Sv, int>;
  static void fuellen(const std::map<int, std::string>& tab, Index* ix) {
    for (auto& [k, s] : tab) {
      auto [it, neu] = ix->emplace(Sv(s), k);
      if (!neu && it->second != k) it->second = -2;
    }
  }
  MachineNamen* n_;
  Index bild_, ereignis_;
};

// One line of [namen] into the names N (LeseNamen or MapNamen).
template <typename N>
bool namen_zeile(const std::vector<Token>& t, N& namen, std::string* error) {
  // bild NAME = N   |   ereignis NAME = N   |   symbol NAME = BITS
  int64_t v;
  if (t.size() != 4 || (t[0].s != "bild" && t[0].s != "ereignis" && t[0].s != "symbol") ||
      t[2].s != "=" || !zahl(t[3].s, &v)) {
    *error = "a name line reads: bild NAME = N, ereignis NAME = N or symbol NAME = BITS";
    return false;
  }
  if (t[0].s == "symbol") {
    const Sv name = t[1].s;
    if (!ist_bezeichner(name, false)) {
      *error = "'" + std::string(name) + "' is no name (letters, digits, _)";
      return false;
    }
    if (v <= 0 || v > 0xFFFFFFFFLL) {
      *error = fmt("a symbol's identifier bits are 1 to 0xFFFFFFFF, not %lld", (long long)v);
      return false;
    }
    const uint32_t schon = namen.symbol(name);
    if (schon != 0 && schon != uint32_t(v)) {
      *error = "the symbol '" + std::string(name) + "' is given twice";
      return false;
    }
    Sv alt;
    if (namen.symbol_name(uint32_t(v), &alt)) {
      if (alt != name) {
        *error = fmt("the bits 0x%08X have the symbol name '%s' already", unsigned(v),
                     std::string(alt).c_str());
        return false;
      }
      return true;
    }
    namen.symbol_eintragen(name, uint32_t(v), t[1].text);
    return true;
  }
  const bool b = t[0].s == "bild";
  const Sv name = t[1].s;
  if (!ist_bezeichner(name, b)) {
    *error = "'" + std::string(name) +
             "' is no name (letters, digits, _; an image name no statement word)";
    return false;
  }
  if (v < 0 || v >= (b ? BILD_MAX : ERGLI_MAX)) {
    *error = fmt("%lld is no %s number", (long long)v, b ? "image" : "event");
    return false;
  }
  const int schon = namen.nummer(b, name);
  if (schon != -1 && schon != int(v)) {
    *error = "the name '" + std::string(name) + "' is given twice";
    return false;
  }
  Sv alt;
  if (namen.name(b, int(v), &alt)) {
    if (alt != name) {
      *error = fmt("%s %lld has the name '%s' already", b ? "image" : "event", (long long)v,
                   std::string(alt).c_str());
      return false;
    }
    return true;
  }
  // a quoted name lives in the line's buffer: the names keep their own copy
  namen.eintragen(b, int(v), name, t[1].text);
  return true;
}

// The next line of the text from *pos (without its LF and a CR before it); false at the end.
bool naechste_zeile(Sv text, size_t* pos, Sv* zeile) {
  if (*pos >= text.size()) return false;
  const char* p = text.data() + *pos;
  const size_t rest = text.size() - *pos;
  const char* nl = static_cast<const char*>(std::memchr(p, '\n', rest));
  size_t n = nl ? size_t(nl - p) : rest;
  *pos += nl ? n + 1 : n;
  if (n > 0 && p[n - 1] == '\r') --n;
  *zeile = Sv(p, n);
  return true;
}

template <typename F>
bool zeilen(Sv text, F f) {
  size_t pos = 0;
  int nr = 0;
  Sv z;
  while (naechste_zeile(text, &pos, &z))
    if (!f(++nr, z)) return false;
  return true;
}

// The number of the line that starts at `pos`.
int zeilen_nr(Sv text, size_t pos) {
  int nr = 1;
  for (const char* p = text.data(); const void* nl = std::memchr(p, '\n', size_t(text.data() + pos - p));) {
    ++nr;
    p = static_cast<const char*>(nl) + 1;
  }
  return nr;
}

bool sektion_kopf(Sv z, Sv* name) {
  const char* p = z.data();
  const size_t n = z.size();
  size_t a = 0;
  while (a < n && klasse(p[a]) == kLeer) ++a;
  if (a == n || p[a] != '[') return false;
  const void* e = std::memchr(p + a, ']', n - a);
  if (e == nullptr) return false;
  *name = Sv(p + a + 1, size_t(static_cast<const char*>(e) - (p + a + 1)));
  return true;
}

// The [namen] sections of a text. Only their lines are read: a section starts at a line
// "[namen]" (after blanks), which is found by searching the text for it, and runs to the
// next section header.
template <typename N>
bool namen_lesen(Sv text, N& namen, Zerleger& zl, std::string* error) {
  constexpr Sv kKopf = "[namen]";
  const char* const t = text.data();
  std::string fehler;
  size_t such = 0;
  while (such < text.size()) {
    const void* f = memmem(t + such, text.size() - such, kKopf.data(), kKopf.size());
    if (f == nullptr) break;
    const size_t k = size_t(static_cast<const char*>(f) - t);
    size_t anfang = k;
    while (anfang > 0 && klasse(t[anfang - 1]) == kLeer) --anfang;
    if (anfang > 0 && t[anfang - 1] != '\n') {
      such = k + 1;  // not a header
      continue;
    }
    // the lines after the header, up to the header of another section
    size_t pos = anfang;
    Sv z, s;
    naechste_zeile(text, &pos, &z);
    such = text.size();
    for (size_t zeile_pos = pos; naechste_zeile(text, &pos, &z); zeile_pos = pos) {
      if (sektion_kopf(z, &s)) {
        if (s == "namen") continue;
        such = zeile_pos;
        break;
      }
      if (!zerlegen(z, zl, &fehler) || (!zl.t.empty() && !namen_zeile(zl.t, namen, &fehler))) {
        *error = fmt("line %d: ", zeilen_nr(text, zeile_pos)) + fehler;
        return false;
      }
    }
  }
  return true;
}

// A reading's names and its values by name.
struct Leser {
  LeseNamen namen;

  // A number, or a name (with +N / -N) of the kind.
  bool wert(Sv s, char kind, int64_t* v, std::string* error) const {
    if (zahl(s, v)) return true;
    if (kind == 'k') {
      // identifier bits: symbol names and numbers joined by '|'
      uint32_t bits = 0;
      for (size_t a = 0; a <= s.size();) {
        size_t e = s.find('|', a);
        if (e == Sv::npos) e = s.size();
        const Sv teil = s.substr(a, e - a);
        int64_t z;
        if (zahl(teil, &z) && z >= 0 && z <= 0xFFFFFFFFLL) {
          bits |= uint32_t(z);
        } else if (const uint32_t b = namen.symbol(teil)) {
          bits |= b;
        } else {
          *error = "no symbol named '" + std::string(teil) + "' (symbol NAME = BITS in [namen])";
          return false;
        }
        a = e + 1;
      }
      *v = bits;
      return true;
    }
    if (kind == 'b' || kind == 'e') {
      size_t p = s.find_first_of("+-", 1);
      Sv name = s.substr(0, p);
      int64_t d = 0;
      if (p != Sv::npos && !zahl(s.substr(p), &d)) {
        *error = "bad number after the name in '" + std::string(s) + "'";
        return false;
      }
      const int nr = namen.nummer(kind == 'b', name);
      if (nr >= 0) {
        *v = nr + d;
        return true;
      }
      *error = std::string("no ") + (kind == 'b' ? "image" : "event") + " named '" +
               std::string(name) + "'";
      return false;
    }
    *error = "'" + std::string(s) + "' is not a number";
    return false;
  }
};

const Feld* feld_suchen(Sv name) {
  static const std::unordered_map<Sv, const Feld*> tafel = [] {
    std::unordered_map<Sv, const Feld*> m;
    for (const Feld& f : felder()) m[f.name] = &f;
    return m;
  }();
  auto it = tafel.find(name);
  return it == tafel.end() ? nullptr : it->second;
}

// Section numbers of the reader: the tables of kSektionen, then these.
constexpr int kKeine = -1, kNamen = 100, kPs = 10, kBas = 11;

int sektion_nr(Sv s) {
  if (s == "namen") return kNamen;
  for (int i = 0; i < int(std::size(kSektionen)); ++i)
    if (s == kSektionen[i]) return i;
  return kKeine;
}

// One value of a field row, checked, to be stored at `off` of each element of the row.
struct Eintrag {
  size_t off;
  char typ;  // as Spalte; 's' copies `text`
  int64_t v;
  Sv text;
};

}  // namespace

MachineNamen machine_standard_namen() {
  static const MachineNamen kNamen = [] {
    MachineNamen n;
    const std::pair<int, const char*> e[] = {
        {0, "ende"},        {1, "anleitung"},    {2, "einstellungen"}, {5, "programminfo"},
        {6, "auszahlen"},   {10, "stop_links"},  {11, "stop_rechts"},  {12, "start"},
        {13, "teilen"},     {15, "muenze_10pf"}, {16, "muenze_1dm"},   {17, "muenze_2dm"},
        {18, "muenze_5dm"}, {19, "blase_zu"},    {30, "taste"}};
    for (auto& [k, s] : e) n.ereignis[k] = s;
    for (int k = 20; k <= 29; ++k) n.ereignis[k] = "f" + std::to_string(k - 19);
    for (const ReelSymbol& s : reel_standard_symbols()) n.symbol[s.bits] = s.name;
    return n;
  }();
  return kNamen;
}

// The win lines of the reel words that read as one symbol (or *) per reel: the bit of line
// K set on exactly the stops that show the symbol. Their text, and the bits that the text
// gives back (so the words leave them out; a bit that is a symbol's own stays there).
std::string linien_text(const T_PRJAUT& prj, const MachineNamen& n, uint32_t* weg,
                        std::map<int, std::string>* worte = nullptr) {
  std::string o;
  *weg = 0;
  const int walzen = prj.walz_anz_akt < WALZ_MAX ? prj.walz_anz_akt : WALZ_MAX;
  if (walzen < 1) return o;
  int stops[WALZ_MAX];
  for (int r = 0; r < walzen; ++r) {
    stops[r] = int(prj.walz_bereich[r][1]) - int(prj.walz_bereich[r][0]) + 1;
    if (stops[r] < 1 || stops[r] > WALZ_POS_MAX) return o;
  }
  for (int k = 0; k < 32; ++k) {
    const uint32_t bit = 1u << (31 - k);
    bool da = false, geht = true;
    for (int r = 0; r < WALZ_MAX && geht; ++r)
      for (int st = 0; st < WALZ_POS_MAX; ++st) {
        const bool b = (prj.walz_bkenn[r][st] & bit) != 0;
        da = da || b;
        if (b && (r >= walzen || st >= stops[r])) geht = false;
      }
    if (!da || !geht) continue;
    std::string muster;
    for (int r = 0; r < walzen && geht; ++r) {
      bool alle = true;
      for (int st = 0; st < stops[r]; ++st) alle = alle && (prj.walz_bkenn[r][st] & bit) != 0;
      const std::string* name = nullptr;
      if (!alle)
        for (auto& [b, s] : n.symbol) {
          if (b == 0) continue;
          bool gleich = true;
          for (int st = 0; st < stops[r] && gleich; ++st)
            gleich = ((prj.walz_bkenn[r][st] & bit) != 0) == ((prj.walz_bkenn[r][st] & b) == b);
          if (gleich) {
            name = &s;
            break;
          }
        }
      if (!alle && name == nullptr) {
        geht = false;
        break;
      }
      muster += ' ';
      muster += alle ? std::string("*") : *name;
    }
    if (!geht) continue;
    bool eigen = false;  // a symbol's own bit
    for (auto& [b, s] : n.symbol) eigen = eigen || (b & bit) != 0;
    if (!eigen) *weg |= bit;
    if (worte != nullptr && k < WALZ_USL_MAX && prj.walz_usl[k] >= 0 && prj.walz_usl[k] < GWERM_MAX)
      worte->emplace(int(prj.walz_usl[k]), muster.substr(1));
    o += "gewinnlinie[";
    dez(o, k);
    o += "] =";
    o += muster;
    // what the line pays in normal games: its win row's first column
    const int zeile = k < WALZ_USL_MAX ? prj.walz_usl[k] : -1;
    if (zeile >= 0 && zeile < GWERM_MAX) {
      const T_GWERM g = prj.gwerm[zeile][0];
      o += "   # gwerm[";
      dez(o, zeile);
      o += "]:";
      if (g.geld_anz > 0) o += fmt(" %d,%02d DM", g.geld_anz / 10, (g.geld_anz % 10) * 10);
      if (g.sond_anz > 0) o += fmt(" %d SP", g.sond_anz);
      if (g.bearb_art & 0x4000) o += fmt(" risk ladder %d from step %d", g.bearb_art & 0xFF, g.bearb_para);
      if (g.bearb_art & 0x8000) o += fmt(" payout block %d", g.bearb_art & 0xFF);
    }
    o += '\n';
  }
  return o;
}

std::map<int, std::string> machine_gewinnlinien(const T_PRJAUT& prj, const MachineNamen& n) {
  std::map<int, std::string> worte;
  uint32_t weg = 0;
  linien_text(prj, n, &weg, &worte);
  return worte;
}

std::string machine_zu_text(const T_PRJAUT& prj_ein, const MachineNamen& n) {
  const NamenTafel tafel(n);
  uint32_t weg = 0;
  const std::string linien = linien_text(prj_ein, n, &weg);
  // The reel words without the bits the win lines give back.
  static T_PRJAUT ohne;
  const T_PRJAUT* pp = &prj_ein;
  if (weg != 0) {
    ohne = prj_ein;
    for (int r = 0; r < WALZ_MAX; ++r)
      for (int st = 0; st < WALZ_POS_MAX; ++st) ohne.walz_bkenn[r][st] &= ~weg;
    pp = &ohne;
  }
  const T_PRJAUT& prj = *pp;
  std::string o;
  o.reserve(64 * 1024);
  o += "# Machine description (mirda-tool convert); syntax in docs/machine-text.md\n";
  o += "\n[namen]\n";
  for (auto& [k, s] : n.bild) {
    o += "bild ";
    o += s;
    o += " = ";
    dez(o, k);
    o += '\n';
  }
  for (auto& [k, s] : n.ereignis) {
    o += "ereignis ";
    o += s;
    o += " = ";
    dez(o, k);
    o += '\n';
  }
  for (auto& [b, s] : n.symbol) {
    o += "symbol ";
    o += s;
    o += " = 0x";
    hex(o, b, 8);
    o += '\n';
  }
  for (const char* sek : kSektionen) {
    o += "\n[";
    o += sek;
    o += "]\n";
    for (const Feld& f : felder())
      if (std::strcmp(f.sektion, sek) == 0) feld_schreiben(o, prj, f, tafel);
    if (std::strcmp(sek, "walzen") == 0 && !linien.empty()) {
      o += "# win lines: the symbol of each reel (* any stop), the win row they pay\n";
      o += linien;
    }
    if (std::strcmp(sek, "ps_daten") == 0) ps_schreiben(o, prj, tafel);
    if (std::strcmp(sek, "bas_daten") == 0) bas_schreiben(o, prj, tafel);
  }
  const uint32_t summe = s_pruefsum(&prj_ein, offsetof(T_PRJAUT, pruefsum));
  if (prj.pruefsum != summe) {
    o += "\n[projekt]\n";
    o += "pruefsum = 0x";
    hex(o, prj.pruefsum, 8);
    o += "   # differs from the sum 0x";
    hex(o, summe, 8);
    o += " of the record\n";
  }
  return o;
}

bool machine_namen_lesen(const std::string& text, MachineNamen* n, std::string* error) {
  MapNamen namen(n);
  Zerleger zl;
  return namen_lesen(text, namen, zl, error);
}

bool machine_aus_text(const std::string& text, T_PRJAUT* prj, std::string* error) {
  Leser l;
  Zerleger zl;
  if (!namen_lesen(text, l.namen, zl, error)) return false;

  std::memset(prj, 0, sizeof *prj);
  auto* roh = reinterpret_cast<uint8_t*>(prj);
  bool pruef_gesetzt = false;
  int sektion = kKeine;
  std::string fehler;
  int fehler_zeile = 0;
  std::vector<Eintrag> eintraege;
  std::vector<uint16_t> paare;
  struct Linie {
    int zeile, k;
    std::vector<uint32_t> muster;  // per reel: the symbol's bits, 0 for *
  };
  std::vector<Linie> linien;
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
  auto ps_wert = [&](Sv s, char kind, uint16_t* w) {
    int64_t v;
    if (s.size() > 1 && s[0] == '$') {
      if (!zahl(s.substr(1), &v) || v < 0 || v > 255)
        return fehler = "bad variable " + std::string(s), false;
      *w = uint16_t(0x0800 + v);
      return true;
    }
    if (kind == 'k')
      for (int k = 0; k < 7; ++k)
        if (s == kArtNamen[k]) return *w = uint16_t(k), true;
    if (!l.wert(s, kind == 'k' ? 0 : kind, &v, &fehler)) return false;
    if (v < -32768 || v > 65535) return fehler = std::string(s) + " does not fit a word", false;
    *w = uint16_t(v);
    return true;
  };

  const bool ok = zeilen(text, [&](int nr, Sv z) {
    fehler_zeile = nr;
    Sv s;
    if (sektion_kopf(z, &s)) {
      if (sektion == kBas) folge_schliessen();
      const int neu = sektion_nr(s);
      if (neu == kKeine) return fehler = "unknown section [" + std::string(s) + "]", false;
      sektion = neu;
      return true;
    }
    if (sektion == kNamen) return true;  // read before, line by line
    if (!zerlegen(z, zl, &fehler)) return false;
    const std::vector<Token>& t = zl.t;
    if (t.empty()) return true;
    if (sektion == kKeine) return fehler = "a line before the first [section]", false;

    const bool zuweisung = t.size() >= 2 && t[1].s == "=";
    if ((sektion == kPs || sektion == kBas) && !zuweisung) {
      const Sv k = t[0].s;
      int64_t v;
      if (k == "block") {
        if (t.size() != 2 || !zahl(t[1].s, &v) || v < 0 || v > 511)
          return fehler = "block N needs a number 0-511", false;
        if (sektion == kPs) return ps_wort(uint16_t(0x0200 | v));
        folge_schliessen();
        return bas_wort(uint16_t(0x0200 | v));
      }
      if (k == "worte") {
        if (sektion == kBas) folge_schliessen();
        for (size_t i = 1; i < t.size(); ++i) {
          uint16_t w;
          if (sektion == kPs) {
            if (!ps_wert(t[i].s, 0, &w) || !ps_wort(w)) return false;
          } else {
            if (!zahl(t[i].s, &v) || v < 0 || v > 65535)
              return fehler = "'" + std::string(t[i].s) + "' is no word", false;
            if (!bas_wort(uint16_t(v))) return false;
          }
        }
        return true;
      }
      if (sektion == kPs) {
        const std::pair<const char*, uint16_t> marken[] = {
            {"start", 0x4000}, {"schleife", 0x2000}, {"ende", 0x1000}, {"schluss", 0x8000}};
        for (auto& [name, w] : marken)
          if (k == name) {
            if (t.size() != 1) return fehler = std::string(k) + " stands alone", false;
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
          paare.clear();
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
        return fehler = "unknown statement '" + std::string(k) + "' in [ps_daten]", false;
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
        if (v < 0 || v > 65535)
          return fehler = "'" + std::string(t[size_t(i)].s) + "' is no word", false;
        w[i] = uint16_t(v);
      }
      for (uint16_t x : w)
        if (!bas_wort(x)) return false;
      ++bas_eintraege;
      return true;
    }

    // A field: NAME[i][j] = values
    const Sv kopf = t[0].s;
    size_t ti = 1;
    // the index may have been split at ':' or ',' (not expected) -- take it as written
    if (ti >= t.size() || t[ti].s != "=") return fehler = "expected NAME = values", false;
    ++ti;
    const Sv name = kopf.substr(0, kopf.find('['));
    if (name == "gewinnlinie") {
      // gewinnlinie[K] = SYMBOL|* ... : the bit of win line K in the reel words of the
      // stops that show the symbol (every stop for *), one pattern per reel
      int64_t k;
      const size_t a = kopf.find('['), e = kopf.find(']');
      if (a == Sv::npos || e != kopf.size() - 1 || !zahl(kopf.substr(a + 1, e - a - 1), &k) ||
          k < 0 || k > 31)
        return fehler = "gewinnlinie[K] with a line K of 0-31", false;
      if (t.size() - ti < 1 || t.size() - ti > WALZ_MAX)
        return fehler = "gewinnlinie takes a symbol or * for each of 1-5 reels", false;
      Linie li{nr, int(k), {}};
      for (size_t i = ti; i < t.size(); ++i) {
        if (t[i].s != "*" && l.namen.symbol(t[i].s) == 0)
          return fehler = "no symbol named '" + std::string(t[i].s) + "' (symbol NAME = BITS in [namen])", false;
        li.muster.push_back(t[i].s == "*" ? 0u : l.namen.symbol(t[i].s));
      }
      linien.push_back(std::move(li));
      return true;
    }
    if (name == "pruefsum") {
      int64_t v;
      if (kopf != "pruefsum" || t.size() != 3 || !zahl(t[2].s, &v) || v < 0 || v > 0xFFFFFFFFLL)
        return fehler = "pruefsum = N", false;
      prj->pruefsum = uint32_t(v);
      pruef_gesetzt = true;
      return true;
    }
    const Feld* f = feld_suchen(name);
    if (f == nullptr) return fehler = "unknown field '" + std::string(name) + "'", false;
    auto falscher_index = [&]() { return fehler = "bad index in '" + std::string(kopf) + "'", false; };
    // indices
    int idx[2][2] = {{0, 0}, {0, 0}};
    int n_idx = 0;
    size_t p = name.size();
    while (p < kopf.size()) {
      if (kopf[p] != '[') return falscher_index();
      const size_t e = kopf.find(']', p);
      if (e == Sv::npos || n_idx >= 2) return falscher_index();
      const Sv in = kopf.substr(p + 1, e - p - 1);
      const size_t dd = in.find("..");
      int64_t a, b;
      if (dd == Sv::npos) {
        if (!zahl(in, &a)) return falscher_index();
        b = a;
      } else if (!zahl(in.substr(0, dd), &a) || !zahl(in.substr(dd + 2), &b) || b < a) {
        return fehler = "bad index range in '" + std::string(kopf) + "'", false;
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
    // The values of the row, checked once; then stored in each element of the range.
    eintraege.clear();
    size_t k = ti, off = 0;
    for (const Spalte& sp : f->spalten) {
      const size_t o = f->stride ? sp.off : off;
      off += spalten_breite(sp);
      if (sp.typ == 's') {
        if (k >= t.size()) break;
        if (!t[k].text) return fehler = "'" + std::string(t[k].s) + "' is not a text", false;
        if (t[k].hex ? t[k].s.size() != size_t(sp.len) : t[k].s.size() >= size_t(sp.len))
          return fehler = fmt("the text is longer than its %d bytes allow", sp.len), false;
        eintraege.push_back(Eintrag{o, 's', 0, t[k].s});
        ++k;
        continue;
      }
      const size_t w = spalten_breite(sp) / size_t(sp.len);
      for (int i = 0; i < sp.len && k < t.size(); ++i, ++k) {
        int64_t v;
        if (t[k].text) return fehler = "a number where a text stands", false;
        if (!l.wert(t[k].s, sp.kind, &v, &fehler)) return false;
        if (!passt(sp.typ, v, &fehler)) return false;
        eintraege.push_back(Eintrag{o + w * size_t(i), sp.typ, v, Sv()});
      }
    }
    if (k < t.size()) return fehler = "more values than the row has columns", false;
    size_t breite = 0;
    for (const Spalte& sp : f->spalten) breite += spalten_breite(sp);
    const size_t stride = f->stride ? f->stride : breite;
    const int d1 = f->ndim == 2 ? f->dim[1] : 1;
    for (int a = idx[0][0]; a <= idx[0][1]; ++a)
      for (int b = idx[1][0]; b <= idx[1][1]; ++b) {
        uint8_t* e = roh + f->off + stride * size_t(a * d1 + b);
        std::memset(e, 0, stride);
        for (const Eintrag& x : eintraege) {
          if (x.typ == 's')
            std::memcpy(e + x.off, x.text.data(), x.text.size());
          else
            speichern(e + x.off, x.typ, x.v);
        }
      }
    return true;
  });
  if (!ok) {
    *error = fmt("line %d: ", fehler_zeile) + fehler;
    return false;
  }
  folge_schliessen();
  // The win lines into the reel words, by the symbols the words show as written.
  if (!linien.empty()) {
    const int walzen = prj->walz_anz_akt < WALZ_MAX ? prj->walz_anz_akt : WALZ_MAX;
    uint32_t wort[WALZ_MAX][WALZ_POS_MAX];
    std::memcpy(wort, prj->walz_bkenn, sizeof wort);
    for (const Linie& li : linien) {
      if (int(li.muster.size()) != walzen) {
        *error = fmt("line %d: gewinnlinie[%d] names %zu reels, the machine has %d (walz_anz_akt)",
                     li.zeile, li.k, li.muster.size(), walzen);
        return false;
      }
      const uint32_t bit = 1u << (31 - li.k);
      for (int r = 0; r < walzen; ++r) {
        const int n = int(prj->walz_bereich[r][1]) - int(prj->walz_bereich[r][0]) + 1;
        for (int st = 0; st < n && st < WALZ_POS_MAX; ++st) {
          const uint32_t m = li.muster[size_t(r)];
          if (m == 0 || (wort[r][st] & m) == m) prj->walz_bkenn[r][st] |= bit;
        }
      }
    }
  }
  if (!pruef_gesetzt) prj->pruefsum = s_pruefsum(prj, offsetof(T_PRJAUT, pruefsum));
  return true;
}
