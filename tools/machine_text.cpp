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
struct Column {
  const char* name;
  size_t off;
  char typ;
  int len;    // text width, or the count of a vector column
  char kind;
};

struct FieldDesc {
  const char* section_of;
  const char* name;
  size_t off;
  int ndim;      // index dimensions 0..2
  int dim[2];
  size_t stride;  // bytes per element
  std::vector<Column> columns;
};

#define OFF(f) offsetof(T_PRJAUT, f)

const std::vector<Column> kBilali = {
    {"num", 0, 'i', 1, 'b'}, {"mode", 2, 'i', 1, 0},  {"bsp", 4, 'i', 1, 0},
    {"verw", 6, 'i', 1, 'b'}, {"x_off", 8, 'i', 1, 0}, {"y_off", 10, 'i', 1, 0},
    {"name", 12, 's', BILD_NAM_LEN, 0}};
const std::vector<Column> kErgli = {
    {"sperr", 0, 'i', 1, 0}, {"art", 2, 'x', 1, 0},  {"x1", 4, 'i', 1, 0},
    {"y1", 6, 'i', 1, 0},    {"x2", 8, 'i', 1, 0},   {"y2", 10, 'i', 1, 0},
    {"c_code", 12, 's', 3, 0}, {"s_code", 15, 'i', 1, 0}};
const std::vector<Column> kPhw = {{"sp_phase", 0, 'i', 1, 0},
                                  {"gew_phase", 2, 'i', 1, 0},
                                  {"zyk_min", 4, 'i', 1, 0},
                                  {"zyk_max", 6, 'i', 1, 0}};
const std::vector<Column> kGwerm = {{"geld_anz", 0, 'i', 1, 0},
                                    {"sond_anz", 2, 'i', 1, 0},
                                    {"sond_art", 4, 'i', 1, 0},
                                    {"bearb_art", 6, 'x', 1, 0},
                                    {"bearb_para", 8, 'i', 1, 0}};
const std::vector<Column> kZuli = {
    {"bild_nl", 0, 'i', 1, 'b'},    {"bild_l", 2, 'i', 1, 'b'},     {"bild_sl", 4, 'i', 1, 'b'},
    {"sond_gew", 6, 'i', 1, 0},     {"teil_bearb", 8, 'i', 1, 0},   {"autr_bearb", 10, 'i', 1, 0},
    {"sond_bearb", 12, 'i', 1, 0},  {"gew_ind", 14, 'i', 1, 0}};
const std::vector<Column> kAussp = {
    {"bildnum", 0, 'i', 1, 'b'}, {"gew_war", 2, 'i', 1, 0}, {"gew_ind", 4, 'i', 1, 0}};

Column vec(char typ, int n, char kind = 0) { return Column{"", 0, typ, n, kind}; }
Column text(int n) { return Column{"", 0, 's', n, 0}; }

const std::vector<FieldDesc>& fields() {
  static const std::vector<FieldDesc> f = {
      {"projekt", "aut_name", OFF(aut_name), 0, {0, 0}, 0, {text(AUT_NAME_LEN)}},
      {"projekt", "aut_vers", OFF(aut_vers), 0, {0, 0}, 0, {vec('u', 1)}},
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
      {"projekt", "spiel_kosten", OFF(spiel_kosten), 0, {0, 0}, 0, {vec('u', 1)}},
      {"projekt", "sond_gewinn", OFF(sond_gewinn), 0, {0, 0}, 0, {vec('u', 1)}},
      {"projekt", "geld_einw_bis", OFF(geld_einw_bis), 0, {0, 0}, 0, {vec('u', 1)}},
      {"projekt", "zyk_werte", OFF(zyk_werte), 0, {0, 0}, 0, {vec('u', ZYK_WERTE_MAX)}},
      {"projekt", "anz_zyk_div", OFF(anz_zyk_div), 0, {0, 0}, 0, {vec('u', 1)}},
      {"projekt", "anz_zyk_funk", OFF(anz_zyk_funk), 0, {0, 0}, 0, {vec('u', 1)}},
      {"projekt", "anz_zyk_raus", OFF(anz_zyk_raus), 0, {0, 0}, 0, {vec('u', 1)}},
      {"projekt", "anz_zyk_speich", OFF(anz_zyk_speich), 0, {0, 0}, 0, {vec('u', 1)}},
      {"bilali", "bilali_max", OFF(bilali_max), 0, {0, 0}, 0, {vec('u', 1)}},
      {"bilali", "bilali_akt", OFF(bilali_akt), 0, {0, 0}, 0, {vec('u', 1)}},
      {"bilali", "bilali", OFF(bilali), 1, {BILD_MAX, 0}, sizeof(T_BILALI), kBilali},
      {"ergli", "ergli_max", OFF(ergli_max), 0, {0, 0}, 0, {vec('u', 1)}},
      {"ergli", "ergli_akt", OFF(ergli_akt), 0, {0, 0}, 0, {vec('u', 1)}},
      {"ergli", "ergli", OFF(ergli), 1, {ERGLI_MAX, 0}, sizeof(T_EREIGSA), kErgli},
      {"lampen", "lamp_durch", OFF(lamp_durch), 1, {2, 0}, 2 * LAMP_MAX, {vec('i', LAMP_MAX)}},
      {"phasen", "phw_zyk", OFF(phw_zyk), 1, {PHW_MAX, 0}, sizeof(T_PHWZYK), kPhw},
      {"walzen", "walz_anz_akt", OFF(walz_anz_akt), 0, {0, 0}, 0, {vec('u', 1)}},
      {"walzen", "walz_lauf_akt", OFF(walz_lauf_akt), 0, {0, 0}, 0, {vec('u', WALZ_MAX)}},
      {"walzen", "walz_stat_akt", OFF(walz_stat_akt), 0, {0, 0}, 0, {vec('u', WALZ_MAX)}},
      {"walzen", "walz_art", OFF(walz_art), 0, {0, 0}, 0, {vec('u', WALZ_MAX)}},
      {"walzen", "walz_lauf_num", OFF(walz_lauf_num), 1, {WALZ_MAX, 0}, 2 * WALZ_LAUF_MAX,
       {vec('u', WALZ_LAUF_MAX, 'b')}},
      {"walzen", "walz_bereich", OFF(walz_bereich), 1, {WALZ_MAX, 0}, 4, {vec('u', 2, 'b')}},
      {"walzen", "walz_zyk_prj", OFF(walz_zyk_prj), 2, {WALZ_MAX, WALZ_PHASE_MAX}, 6,
       {{"min", 0, 'u', 1, 0}, {"max", 2, 'u', 1, 0}, {"flags", 4, 'x', 1, 0}}},
      {"walzen", "walz_zyk_tast", OFF(walz_zyk_tast), 0, {0, 0}, 0, {vec('u', WALZ_MAX)}},
      {"walzen", "walz_ereig_num", OFF(walz_ereig_num), 1, {WALZ_GRUP_MAX, 0}, 2 * WALZ_MAX,
       {vec('u', WALZ_MAX, 'e')}},
      {"walzen", "walz_bkenn", OFF(walz_bkenn), 2, {WALZ_MAX, WALZ_POS_MAX}, 4, {vec('X', 1, 'k')}},
      {"walzen", "walz_usl", OFF(walz_usl), 0, {0, 0}, 0, {vec('i', WALZ_USL_MAX)}},
      {"gewinne", "gwerm", OFF(gwerm), 2, {GWERM_MAX, GWERM_SPALT}, sizeof(T_GWERM), kGwerm},
      {"zaehler", "zahl_anz_akt", OFF(zahl_anz_akt), 0, {0, 0}, 0, {vec('u', 1)}},
      {"zaehler", "zahl_anz_zahl", OFF(zahl_anz_zahl), 0, {0, 0}, 0, {vec('u', ZAHL_MAX)}},
      {"zaehler", "zahl_erst_bnr", OFF(zahl_erst_bnr), 1, {ZAHL_MAX, 0}, 2 * ZAHL_STELL_MAX,
       {vec('u', ZAHL_STELL_MAX, 'b')}},
      {"zaehler", "zahl_x_pos", OFF(zahl_x_pos), 1, {ZAHL_MAX, 0}, 2 * ZAHL_STELL_MAX,
       {vec('u', ZAHL_STELL_MAX)}},
      {"zaehler", "zahl_y_pos", OFF(zahl_y_pos), 1, {ZAHL_MAX, 0}, 2 * ZAHL_STELL_MAX,
       {vec('u', ZAHL_STELL_MAX)}},
      {"zaehler", "zahl_zyk_werte", OFF(zahl_zyk_werte), 2, {ZAHL_MAX, ZAHL_MODE_MAX}, 6,
       {{"schritt", 0, 'i', 1, 0}, {"start", 2, 'i', 1, 0}, {"intervall", 4, 'i', 1, 0}}},
      {"risiko", "risiko_anz_akt", OFF(risiko_anz_akt), 0, {0, 0}, 0, {vec('i', 1)}},
      {"risiko", "risiko_zuli_eintr", OFF(risiko_zuli_eintr), 0, {0, 0}, 0,
       {vec('i', RISIKO_MAX)}},
      {"risiko", "risiko_zuli", OFF(risiko_zuli), 2, {RISIKO_MAX, RISIKO_STUF_MAX},
       sizeof(T_ZULI_BG), kZuli},
      {"risiko", "risiko_teil_anz", OFF(risiko_teil_anz), 0, {0, 0}, 0, {vec('i', RISIKO_MAX)}},
      {"risiko", "risiko_stuf_anz", OFF(risiko_stuf_anz), 0, {0, 0}, 0, {vec('i', RISIKO_MAX)}},
      {"risiko", "risiko_sond_anz", OFF(risiko_sond_anz), 0, {0, 0}, 0, {vec('i', RISIKO_MAX)}},
      {"risiko", "risiko_zyk_werte", OFF(risiko_zyk_werte), 2, {RISIKO_MAX, RISIKO_ZYK_MAX}, 4,
       {{"min", 0, 'i', 1, 0}, {"max", 2, 'i', 1, 0}}},
      {"ausspielung", "aussp_uml", OFF(aussp_uml), 0, {0, 0}, 0, {vec('u', AUSSP_MAX)}},
      {"ausspielung", "aussp_gew_wert", OFF(aussp_gew_wert), 2, {AUSSP_MAX, AUSSP_EINTR_MAX},
       sizeof(T_AUSSP_ZL), kAussp},
      {"ps_daten", "ps_block_anz", OFF(ps_block_anz), 0, {0, 0}, 0, {vec('u', 1)}},
      {"bas_daten", "bas_block_anz", OFF(bas_block_anz), 0, {0, 0}, 0, {vec('u', 1)}},
  };
  return f;
}

const char* const kSections[] = {"projekt", "bilali",      "ergli",    "lampen",
                                  "phasen",  "walzen",      "gewinne",  "zaehler",
                                  "risiko",  "ausspielung", "ps_daten", "bas_daten"};

const char* const kLampModeNames[7] = {"ein", "aus", "blink", "laden", "frei", "sperr", "entsp"};

// Statements of the program sections; an image name cannot be one of them, since an
// entry of the display list begins with its image.
const char* const kKeywords[] = {"block", "start", "schleife", "ende",  "schluss",
                                          "warte", "folge", "worte",    "laenge"};
bool is_keyword(Sv s) {
  for (const char* k : kKeywords)
    if (s == k) return true;
  return false;
}

bool is_identifier(Sv s, bool picture) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return !(picture && is_keyword(s));
}

size_t column_width(const Column& s) {
  switch (s.typ) {
    case 's': return size_t(s.len);
    case 'U':
    case 'X': return 4 * size_t(s.len);
    default: return 2 * size_t(s.len);
  }
}

// ---------------------------------------------------------------------------------------
// Writing. Everything is appended to the one output text.

void dec(std::string& o, long long v) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  o.append(b, r.ptr);
}

// `digits_n` upper-case hex digits, with leading zeros.
void hex(std::string& o, uint32_t v, int digits_n) {
  static const char kDigits[] = "0123456789ABCDEF";
  char b[8];
  for (int i = digits_n; i-- > 0; v >>= 4) b[i] = kDigits[v & 15];
  o.append(b, size_t(digits_n));
}

}  // namespace

bool machine_win_words(const T_GWERM& g, std::string* words) {
  std::string& o = *words;
  o.clear();
  const unsigned art = g.bearb_art;
  // only the cells whose words give these very numbers back
  if (g.geld_anz < 0 || g.sond_anz < 0) return false;
  if (g.sond_anz > 0 ? g.sond_art != 1 && g.sond_art != 2 : g.sond_art != 0) return false;
  if (art == 0 && g.bearb_para != 0) return false;
  if ((art & 0x8000) && ((art & 0x7FFF) >= AUSSP_MAX || g.bearb_para != 0)) return false;
  if ((art & 0xC000) == 0x4000 &&
      ((art & 0x3FFF) >= RISIKO_MAX || g.bearb_para < 0 || g.bearb_para >= RISIKO_STUF_MAX))
    return false;
  if ((art & 0xE000) == 0x2000 && ((art & 0x1FFF) >= 512 || g.bearb_para < 0)) return false;
  if (art != 0 && (art & 0xE000) == 0) return false;
  auto part = [&](const std::string& s) {
    if (!o.empty()) o += " + ";
    o += s;
  };
  if (g.geld_anz > 0) part(fmt("%d,%d0 DM", g.geld_anz / 10, g.geld_anz % 10));
  if (g.sond_anz > 0) part(fmt(g.sond_art == 1 ? "%d SP" : "%d doppelte SP", g.sond_anz));
  if (art & 0x8000)
    part(fmt("ausspielung %u", art & 0x7FFF));
  else if (art & 0x4000)
    part(fmt("risiko %u ab %d", art & 0x3FFF, g.bearb_para));
  else if (art & 0x2000)
    part(fmt("anzeige %u folge %d", art & 0x1FFF, g.bearb_para));
  if (o.empty()) o = "nichts";
  return true;
}

namespace {

// `follow`: a risk game names what its start step pays (one step deep, as ladders may lead
// to one another).
std::string player_words(const T_PRJAUT& prj, int row, int col, bool follow) {
  if (row < 0 || row >= GWERM_MAX || col < 0 || col >= GWERM_SPALT) return "-";
  const T_GWERM g = prj.gwerm[row][col];
  std::string words;
  if (!machine_win_words(g, &words)) {
    // a cell of numbers: what it credits, as the machine credits it
    words.clear();
    if (g.geld_anz > 0) words = fmt("%d,%d0", g.geld_anz / 10, g.geld_anz % 10);
    if (g.sond_anz > 0)
      words += fmt("%s%d %sSP", words.empty() ? "" : " + ", g.sond_anz, g.sond_art == 1 ? "" : "doppelte ");
    return words.empty() ? "-" : words;
  }
  std::string o;
  size_t a = 0;
  while (a < words.size()) {
    size_t e = words.find(" + ", a);
    if (e == std::string::npos) e = words.size();
    std::string part = words.substr(a, e - a);
    a = e + 3;
    if (part == "nichts" || part.rfind("anzeige ", 0) == 0) continue;
    if (part.size() > 3 && part.compare(part.size() - 3, 3, " DM") == 0) {
      part.resize(part.size() - 3);  // the plan's money is in DM
    } else if (part.rfind("ausspielung ", 0) == 0) {
      part = "Aussp.";
    } else if (part.rfind("risiko ", 0) == 0) {
      const int l = (g.bearb_art & 0x3FFF), s = g.bearb_para;  // in range: the words say so
      const std::string then = follow ? player_words(prj, prj.risiko_zuli[l][s].gew_ind, col, false) : "-";
      part = then == "-" || then.find("Risiko") != std::string::npos ? "Risiko" : "Risiko ab " + then;
    }
    if (!o.empty()) o += " + ";
    o += part;
  }
  return o.empty() ? "-" : o;
}

}  // namespace

std::string machine_win_for_player(const T_PRJAUT& prj, int row, int col) {
  return player_words(prj, row, col, true);
}

namespace {

// The names of the writer by number: a table for the small numbers, the map beyond.
class NameTable {
 public:
  explicit NameTable(const MachineNames& n) : n_(n), image_(kFields), event_(kFields) {
    for (auto& [k, s] : n.picture)
      if (k >= 0 && k < kFields) image_[size_t(k)] = &s;
    for (auto& [k, s] : n.event)
      if (k >= 0 && k < kFields) event_[size_t(k)] = &s;
    // symbols of more bits first: a word takes the largest symbol it holds
    for (auto& [b, s] : n.symbol)
      if (b != 0) symbols_.push_back({b, &s});
    std::stable_sort(symbols_.begin(), symbols_.end(), [](const auto& a, const auto& b) {
      return std::popcount(a.first) > std::popcount(b.first);
    });
  }
  // An identifier word as the symbols it holds and the bits beyond them ("kirsche|0x340");
  // false when it holds no symbol.
  bool ident(uint32_t v, std::string& o) const {
    uint32_t rest = v;
    bool one_set = false;
    for (auto& [b, s] : symbols_)
      if ((rest & b) == b) {
        if (one_set) o += '|';
        o += *s;
        rest &= ~b;
        one_set = true;
      }
    if (!one_set) return false;
    if (rest != 0) {
      o += "|0x";
      hex(o, rest, 8);
    }
    return true;
  }
  const std::string* picture(int64_t v) const { return lookup(n_.picture, image_, v); }
  const std::string* event(int64_t v) const { return lookup(n_.event, event_, v); }

 private:
  static constexpr int kFields = 1024;
  static const std::string* lookup(const std::map<int, std::string>& m,
                                   const std::vector<const std::string*>& t, int64_t v) {
    if (v < 0) return nullptr;
    if (v < kFields) return t[size_t(v)];
    if (v > 0x7FFFFFFF) return nullptr;
    auto it = m.find(int(v));
    return it == m.end() ? nullptr : &it->second;
  }
  const MachineNames& n_;
  std::vector<const std::string*> image_, event_;
  std::vector<std::pair<uint32_t, const std::string*>> symbols_;
};

void text_value(std::string& o, const uint8_t* p, int n) {
  const void* nul = std::memchr(p, 0, size_t(n));
  bool raw = nul == nullptr;
  size_t len = raw ? size_t(n) : size_t(static_cast<const uint8_t*>(nul) - p);
  for (size_t i = len; !raw && i < size_t(n); ++i) raw = p[i] != 0;
  for (size_t i = 0; !raw && i < len; ++i) raw = p[i] < 0x20 || p[i] == 0x7F;
  if (raw) {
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

void number_value(std::string& o, int64_t v, char typ, char kind, const NameTable& n) {
  if (kind == 'k' && v != 0 && n.ident(uint32_t(v), o)) return;
  if (kind == 'b' || kind == 'e') {
    if (const std::string* s = kind == 'b' ? n.picture(v) : n.event(v)) {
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
      dec(o, v);
      return;
    default: dec(o, v);
  }
}

int64_t read_value(const uint8_t* p, char typ) {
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
void line_of(std::string& o, const uint8_t* e, const FieldDesc& f, const NameTable& n) {
  size_t end_at = o.size();  // the text up to the last value that is not zero
  bool first = true;
  auto separator_ = [&]() {
    if (!first) o += ' ';
    first = false;
  };
  size_t off = 0;
  for (const Column& s : f.columns) {
    const size_t pos = f.stride ? s.off : off;
    if (s.typ == 's') {
      separator_();
      text_value(o, e + pos, s.len);
      for (int i = 0; i < s.len; ++i)
        if (e[pos + size_t(i)] != 0) {
          end_at = o.size();
          break;
        }
    } else {
      const size_t w = column_width(s) / size_t(s.len);
      for (int i = 0; i < s.len; ++i) {
        const int64_t x = read_value(e + pos + w * size_t(i), s.typ);
        separator_();
        number_value(o, x, s.typ, s.kind, n);
        if (x != 0) end_at = o.size();
      }
    }
    off += column_width(s);
  }
  o.resize(end_at);
}

// `notes`: a comment for the first line of a row of a table with two indices, by row.
void field_write(std::string& o, const T_PRJAUT& prj, const FieldDesc& f, const NameTable& n,
                 const std::map<int, std::string>* notes = nullptr) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&prj) + f.off;
  size_t width = 0;
  for (const Column& s : f.columns) width += column_width(s);
  const size_t stride = f.stride ? f.stride : width;
  auto is_zero = [&](const uint8_t* e) {
    for (size_t i = 0; i < stride; ++i)
      if (e[i] != 0) return false;
    return true;
  };
  if (f.ndim == 0) {
    if (is_zero(base)) return;
    o += f.name;
    o += " = ";
    line_of(o, base, f, n);
    o += '\n';
    return;
  }
  if (f.off == OFF(gwerm)) {
    o += "# what a win pays, by column: [0] no special games, [1] 1-9 normal special games,\n"
         "# [2] 10 or more of them, [3] multiplied ones; in words, or the numbers\n"
         "# geld_anz sond_anz sond_art bearb_art bearb_para\n";
  } else if (f.columns.size() > 1) {
    o += '#';
    for (const Column& c : f.columns)
      if (c.name[0]) {
        o += ' ';
        o += c.name;
      }
    o += '\n';
  }
  // Rows by index; consecutive equal rows of the last index become one range.
  const int d0 = f.dim[0], d1 = f.ndim == 2 ? f.dim[1] : 1;
  const int outer = f.ndim == 2 ? d0 : 1, inner = f.ndim == 2 ? d1 : d0;
  const bool bilali = std::strcmp(f.name, "bilali") == 0;
  const bool ergli = std::strcmp(f.name, "ergli") == 0;
  const bool win = f.off == OFF(gwerm);
  std::string words;
  for (int a = 0; a < outer; ++a) {
    bool row_begun = false;
    for (int b = 0; b < inner;) {
      const uint8_t* e = base + stride * size_t(a * inner + b);
      int upto = b;
      while (upto + 1 < inner &&
             std::memcmp(e, base + stride * size_t(a * inner + upto + 1), stride) == 0)
        ++upto;
      if (!is_zero(e)) {
        o += f.name;
        if (f.ndim == 2) {
          o += '[';
          dec(o, a);
          o += ']';
        }
        o += '[';
        dec(o, b);
        if (upto > b) {
          o += "..";
          dec(o, upto);
        }
        o += "] = ";
        T_GWERM g;
        if (win) std::memcpy(&g, e, sizeof g);
        if (win && machine_win_words(g, &words))
          o += words;
        else
          line_of(o, e, f, n);
        const std::string* name = nullptr;
        if (bilali && upto == b) name = n.picture(b);
        if (ergli && upto == b) name = n.event(b);
        if (notes != nullptr && !row_begun) {
          auto it = notes->find(a);
          if (it != notes->end()) name = &it->second;
        }
        if (name) {
          o += "   # ";
          o += *name;
        }
        o += '\n';
        row_begun = true;
      }
      b = upto + 1;
    }
  }
}

void word_ps(std::string& o, uint16_t w, char kind, const NameTable& n) {
  if ((w & 0xFF00) == 0x0800) {
    o += '$';
    dec(o, w & 0xFF);
    return;
  }
  if (kind == 'b' && w < BILD_MAX)
    if (const std::string* s = n.picture(w)) {
      o += *s;
      return;
    }
  if (kind == 'k' && w < 7) {
    o += kLampModeNames[w];
    return;
  }
  dec(o, w);
}

// A word of a `worte` line; `variable` writes the sequencer's variables as $k.
void raw(std::string& o, uint16_t w, bool variable) {
  o += ' ';
  if (variable && (w & 0xFF00) == 0x0800) {
    o += '$';
    dec(o, w & 0xFF);
  } else if (w >= 0x100) {
    o += "0x";
    hex(o, w, 4);
  } else {
    dec(o, w);
  }
}

void raw_write(std::string& o, std::vector<uint16_t>& raw_bytes, bool variable) {
  for (size_t i = 0; i < raw_bytes.size(); i += 12) {
    o += "  worte";
    for (size_t k = i; k < raw_bytes.size() && k < i + 12; ++k) raw(o, raw_bytes[k], variable);
    o += '\n';
  }
  raw_bytes.clear();
}

void ps_write(std::string& o, const T_PRJAUT& prj, const NameTable& n) {
  int end_at = PS_DATEN_MAX;
  while (end_at > 0 && prj.ps_daten[end_at - 1] == 0) --end_at;
  std::vector<uint16_t> raw_bytes;
  for (int i = 0; i < end_at;) {
    const uint16_t w = prj.ps_daten[i];
    const char* label = w == 0x4000   ? "  start"
                        : w == 0x2000 ? "  schleife"
                        : w == 0x1000 ? "  ende"
                        : w == 0x8000 ? "  schluss"
                                      : nullptr;
    if ((w & 0xFE00) == 0x0200) {
      raw_write(o, raw_bytes, true);
      o += "block ";
      dec(o, w & 0x1FF);
      o += '\n';
      ++i;
      continue;
    }
    if (label) {
      raw_write(o, raw_bytes, true);
      o += label;
      o += '\n';
      ++i;
      continue;
    }
    if (w == 0x0400 && i + 2 < PS_DATEN_MAX) {
      const uint16_t L = prj.ps_daten[i + 1];
      if ((L & 0xFF00) != 0x0800 && L >= 3 && (L - 3) % 2 == 0 && i + L <= PS_DATEN_MAX) {
        raw_write(o, raw_bytes, true);
        o += "    warte ";
        word_ps(o, prj.ps_daten[i + 2], 0, n);
        for (int k = i + 3; k + 1 < i + L; k += 2) {
          o += k == i + 3 ? ": " : ", ";
          word_ps(o, prj.ps_daten[k], 'b', n);
          o += ' ';
          word_ps(o, prj.ps_daten[k + 1], 'k', n);
        }
        o += '\n';
        i += L;
        continue;
      }
    }
    raw_bytes.push_back(w);
    ++i;
  }
  raw_write(o, raw_bytes, true);
}

void bas_write(std::string& o, const T_PRJAUT& prj, const NameTable& n) {
  int end_at = BAS_DATEN_MAX;
  while (end_at > 0 && prj.bas_daten[end_at - 1] == 0) --end_at;
  std::vector<uint16_t> raw_bytes;
  for (int i = 0; i < end_at;) {
    const uint16_t w = prj.bas_daten[i];
    if ((w & 0xFE00) == 0x0200) {
      raw_write(o, raw_bytes, false);
      o += "block ";
      dec(o, w & 0x1FF);
      o += '\n';
      ++i;
      continue;
    }
    if (w == 0x0400 && i + 1 < BAS_DATEN_MAX) {
      const uint16_t L = prj.bas_daten[i + 1];
      if (L >= 2 && (L - 2) % 5 == 0 && i + L <= BAS_DATEN_MAX) {
        raw_write(o, raw_bytes, false);
        o += "  folge\n";
        for (int k = i + 2; k + 4 < i + L; k += 5) {
          const uint16_t b = prj.bas_daten[k], art = prj.bas_daten[k + 3];
          o += "    ";
          const std::string* name = b < BILD_MAX ? n.picture(b) : nullptr;
          if (name)
            o += *name;
          else
            dec(o, b);
          o += ' ';
          dec(o, prj.bas_daten[k + 1]);
          o += ' ';
          dec(o, prj.bas_daten[k + 2]);
          o += ' ';
          if (art < 7)
            o += kLampModeNames[art];
          else
            dec(o, art);
          o += ' ';
          dec(o, prj.bas_daten[k + 4]);
          o += '\n';
        }
        i += L;
        continue;
      }
    }
    raw_bytes.push_back(w);
    ++i;
  }
  raw_write(o, raw_bytes, false);
}

// ---------------------------------------------------------------------------------------
// Reading. Lines and words are views into the text; a line's quoted texts are decoded
// into one buffer that keeps its storage from line to line.

struct Token {
  Sv s;
  bool text = false;  // a quoted text (s holds CP437 bytes) or hex text
  bool hex = false;
  bool in_buffer = false;   // a text decoded into the line's buffer:
  size_t pos = 0, len = 0;  // its bytes there
};

struct Tokenizer {
  std::vector<Token> t;
  std::string buffer;  // the decoded texts of the line
  std::string raw;     // one text as it stands between its quotes
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits of a hex text as strtol reads them (it also takes a sign or a leading blank).
bool hex_byte(char a, char b, char* out) {
  const int x = hex_digit(a), y = hex_digit(b);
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
enum CharClass : uint8_t { kWord, kSpace, kComment, kQuoteChar, kChar };

constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> k{};
  k[' '] = k['\t'] = kSpace;
  k['#'] = kComment;
  k['"'] = kQuoteChar;
  k['='] = k[':'] = k[','] = kChar;
  return k;
}();

uint8_t char_class(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// The bytes that end a word, and the ends of a line. strcspn() finds them without a
// comparison per byte; the line's view is followed by its CR, its LF or the NUL that
// ends the whole text, so the search never leaves the text.
const char kWordEnd[] = " \t=,:#\"\r\n";

bool tokenize(Sv z, Tokenizer& tok, std::string* error) {
  std::vector<Token>& out = tok.t;
  out.clear();
  tok.buffer.clear();
  const char* const p = z.data();
  const size_t n = z.size();
  size_t i = 0;
  while (i < n) {
    const char c = p[i];
    const uint8_t k = char_class(c);
    if (k == kSpace) {
      ++i;
      continue;
    }
    if (k == kComment) break;
    if (k == kQuoteChar || (c == 'x' && i + 1 < n && p[i + 1] == '"')) {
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
      std::string& s = tok.raw;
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
      t.in_buffer = true;
      t.pos = tok.buffer.size();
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
          tok.buffer += b;
        }
      } else {
        // UTF-8 to code page 437, refusing what the code page lacks
        const std::string cp = cp437::from_utf8(s);
        size_t query = 0, query_cp = 0;
        for (char ch : s) query += ch == '?';
        for (char ch : cp) query_cp += ch == '?';
        if (query != query_cp) {
          *error = "a character that code page 437 cannot show";
          return false;
        }
        tok.buffer += cp;
      }
      t.len = tok.buffer.size() - t.pos;
      out.push_back(t);
      continue;
    }
    if (k == kChar) {
      out.push_back(Token{Sv(p + i, 1)});
      ++i;
      continue;
    }
    // A word runs to a blank or a mark; CR and NUL inside a line belong to it.
    size_t e = i + 1;
    for (;;) {
      e += std::strcspn(p + e, kWordEnd);
      if (e >= n || (p[e] != '\r' && p[e] != 0)) break;
      ++e;
    }
    if (e > n) e = n;
    out.push_back(Token{Sv(p + i, e - i)});
    i = e;
  }
  // The buffer has its final storage now: the texts' views.
  for (Token& t : out)
    if (t.in_buffer) t.s = Sv(tok.buffer.data() + t.pos, t.len);
  return true;
}

// A decimal number, or a hexadecimal one with 0x (a leading 0 is no octal mark). Read as
// strtoll reads it: up to a NUL byte, no overflow.
bool number_of(Sv s, int64_t* v) {
  if (s.empty()) return false;
  const size_t z = s[0] == '-' || s[0] == '+' ? 1 : 0;
  const bool hex = s.size() > z + 2 && s[z] == '0' && (s[z + 1] == 'x' || s[z + 1] == 'X');
  const size_t a = hex ? z + 2 : z;
  if (s.size() == z || !std::isxdigit(static_cast<unsigned char>(s[a]))) return false;
  // Up to 15 digits of the base, ending at the end or at a NUL (where strtoll stops): the
  // value directly. Another byte after the digits: no number, as strtoll finds too.
  const int radix = hex ? 16 : 10;
  int64_t x = 0;
  size_t i = a;
  for (; i < s.size() && i - a < 15; ++i) {
    const int d = hex_digit(s[i]);
    if (d < 0 || d >= radix) break;
    x = x * radix + d;
  }
  if (i == s.size() || s[i] == 0) {
    *v = s[0] == '-' ? -x : x;
    return true;
  }
  if (i - a < 15) return false;
  const Sv c = s.substr(0, s.find('\0'));
  char short_form[64];
  std::string too_long;
  const char* p = short_form;
  if (c.size() < sizeof short_form) {
    std::memcpy(short_form, c.data(), c.size());
    short_form[c.size()] = 0;
  } else {
    too_long.assign(c);
    p = too_long.c_str();
  }
  char* e = nullptr;
  errno = 0;
  *v = std::strtoll(p, &e, hex ? 16 : 10);
  return e != nullptr && *e == 0 && errno == 0;
}

bool fits(char typ, int64_t v, std::string* error) {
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

// A value that fits() took.
void store(uint8_t* p, char typ, int64_t v) {
  if (typ == 'i' || typ == 'u' || typ == 'x') {
    const uint16_t x = uint16_t(v);
    std::memcpy(p, &x, 2);
  } else {
    const uint32_t x = uint32_t(v);
    std::memcpy(p, &x, 4);
  }
}

// A cell of the win table in words: its parts joined by '+' (money "0,30 DM", special
// games "3 SP" or "3 doppelte SP", and one follow-up: "ausspielung B", "risiko L ab S" or
// "anzeige B folge F"), or "nichts". The limits keep every cell the words give inside the
// tables it names, so that the words and the five numbers are one cell each way.
constexpr int kDisplayBlocks = 512;
const char* const kWinWordsHelp =
    "0,30 DM, 3 SP, 3 doppelte SP, ausspielung B, risiko L ab S, anzeige B folge F, nichts";

// A decimal number of digits only.
bool digits_of(Sv s, int64_t* v) {
  if (s.empty() || s.size() > 9) return false;
  int64_t x = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    x = x * 10 + (c - '0');
  }
  *v = x;
  return true;
}

// The parts of words (tokens from `from` on) into *g. `field` names the cell in messages.
bool win_from_words(const std::vector<Token>& t, size_t from, T_GWERM* g, const std::string& field,
                    std::string* problem) {
  *g = T_GWERM{};
  bool money = false, games = false, follow = false, nothing = false;
  auto fail = [&](const std::string& m) { return *problem = field + ": " + m, false; };
  size_t i = from;
  while (i < t.size()) {
    size_t e = i;
    while (e < t.size() && !(t[e].s == "+" && !t[e].text)) ++e;
    const size_t n = e - i;
    if (n == 0) return fail("a '+' with no win before or after it");
    auto word = [&](size_t k) { return t[i + k].text ? Sv() : t[i + k].s; };
    std::string part;
    for (size_t k = i; k < e; ++k) {
      if (k > i && t[k].s != "," && t[k - 1].s != ",") part += ' ';
      part += std::string(t[k].s);
    }
    int64_t a = 0, b = 0;
    if (n == 1 && word(0) == "nichts") {
      nothing = true;
    } else if (word(n - 1) == "DM") {
      // marks, or marks "," and two digits of Pfennig in steps of 10
      int64_t pf = 0;
      const bool whole = n == 2 && digits_of(word(0), &a);
      const bool comma = n == 4 && digits_of(word(0), &a) && word(1) == "," &&
                         word(2).size() == 2 && digits_of(word(2), &pf);
      if (!whole && !comma) return fail("'" + part + "': money is written 0,30 DM or 3 DM");
      if (pf % 10 != 0) return fail("'" + part + "': money goes in steps of 0,10 DM");
      const int64_t units = a * 10 + pf / 10;
      if (units > 32767) return fail("'" + part + "': at most 3276,70 DM");
      if (money) return fail("money is given twice");
      money = true;
      g->geld_anz = int16_t(units);
    } else if (word(n - 1) == "SP") {
      const bool plain = n == 2 && digits_of(word(0), &a);
      const bool doubled = n == 3 && digits_of(word(0), &a) && word(1) == "doppelte";
      if (!plain && !doubled) return fail("'" + part + "': special games are written 3 SP or 3 doppelte SP");
      if (a < 1 || a > 32767) return fail("'" + part + "': 1 to 32767 special games");
      if (games) return fail("special games are given twice");
      games = true;
      g->sond_anz = int16_t(a);
      g->sond_art = doubled ? 2 : 1;
    } else if (word(0) == "ausspielung" || word(0) == "risiko" || word(0) == "anzeige") {
      if (follow) return fail("a win has one follow-up (ausspielung, risiko or anzeige), not two");
      follow = true;
      if (word(0) == "ausspielung") {
        if (n != 2 || !digits_of(word(1), &a)) return fail("'" + part + "': a payout is ausspielung B");
        if (a >= AUSSP_MAX) return fail(fmt("'%s': payout blocks are 0-%d", part.c_str(), AUSSP_MAX - 1));
        g->bearb_art = uint16_t(0x8000 + a);
      } else if (word(0) == "risiko") {
        if (n != 4 || !digits_of(word(1), &a) || word(2) != "ab" || !digits_of(word(3), &b))
          return fail("'" + part + "': a risk game is risiko L ab S (ladder L from step S)");
        if (a >= RISIKO_MAX) return fail(fmt("'%s': risk ladders are 0-%d", part.c_str(), RISIKO_MAX - 1));
        if (b >= RISIKO_STUF_MAX)
          return fail(fmt("'%s': a ladder's steps are 0-%d", part.c_str(), RISIKO_STUF_MAX - 1));
        g->bearb_art = uint16_t(0x4000 + a);
        g->bearb_para = int16_t(b);
      } else {
        if (n != 4 || !digits_of(word(1), &a) || word(2) != "folge" || !digits_of(word(3), &b))
          return fail("'" + part + "': a display sequence is anzeige B folge F (sequence F of block B)");
        if (a >= kDisplayBlocks) return fail(fmt("'%s': display blocks are 0-%d", part.c_str(), kDisplayBlocks - 1));
        if (b > 32767) return fail(fmt("'%s': sequences are 0-32767", part.c_str()));
        g->bearb_art = uint16_t(0x2000 + a);
        g->bearb_para = int16_t(b);
      }
    } else {
      return fail("'" + part + "' is no win (" + kWinWordsHelp + ")");
    }
    i = e + 1;
    if (e < t.size() && i == t.size()) return fail("a '+' with no win after it");
  }
  if (nothing && (money || games || follow)) return fail("nichts stands alone");
  if (!nothing && !money && !games && !follow) return fail(std::string("no win given (") + kWinWordsHelp + ")");
  return true;
}

// The names a reading collects, kept in tables of their own: by number (each number has
// one name at most) and by name (open addressing, without an allocation per name). The
// names are views into the text; a name given as a quoted text is kept here.
class ReadNames {
 public:
  // The number with the name, or -1.
  int number(bool picture, Sv name) const {
    const NameSlot& p = slots_[slot(picture, name)];
    return p.name.empty() ? -1 : p.nr;
  }
  bool name(bool picture, int v, Sv* name) const {
    const Sv n = picture ? image_[v] : event_[v];
    if (n.empty()) return false;
    *name = n;
    return true;
  }
  void enter(bool picture, int v, Sv name, bool own) {
    if (own) name = own_.emplace_back(name);
    (picture ? image_.data() : event_.data())[v] = name;
    slots_[slot(picture, name)] = NameSlot{name, v, picture};
  }
  // Symbols: their bits by name (0 when none), and the name of some bits.
  uint32_t symbol(Sv name) const {
    for (auto& [n, b] : symbols_)
      if (n == name) return b;
    return 0;
  }
  bool symbol_name(uint32_t bits, Sv* name) const {
    for (auto& [n, b] : symbols_)
      if (b == bits) return *name = n, true;
    return false;
  }
  void symbol_enter(Sv name, uint32_t bits, bool own) {
    if (own) name = own_.emplace_back(name);
    symbols_.emplace_back(name, bits);
  }

 private:
  struct NameSlot {
    Sv name;  // empty: free (a name is never empty)
    int nr = 0;
    bool picture = false;
  };
  // More places than numbers, which bounds the names: a free place is always found.
  static constexpr size_t kSlots = 512;
  static_assert(kSlots > BILD_MAX + ERGLI_MAX);
  size_t slot(bool picture, Sv name) const {
    size_t i = (std::hash<Sv>{}(name) * 2 + (picture ? 1 : 0)) & (kSlots - 1);
    while (!slots_[i].name.empty() && (slots_[i].picture != picture || slots_[i].name != name))
      i = (i + 1) & (kSlots - 1);
    return i;
  }
  std::array<NameSlot, kSlots> slots_{};
  std::array<Sv, BILD_MAX> image_{};
  std::array<Sv, ERGLI_MAX> event_{};
  std::vector<std::pair<Sv, uint32_t>> symbols_;
  std::deque<std::string> own_;
};

// The names of a caller's MachineNames, with an index by name (-2 where the caller's table
// has a name for several numbers).
class MapNames {
 public:
  explicit MapNames(MachineNames* n) : n_(n) {
    fill(n->picture, &image_);
    fill(n->event, &event_);
  }
  int number(bool picture, Sv name) const {
    const Index& ix = picture ? image_ : event_;
    auto it = ix.find(name);
    return it == ix.end() ? -1 : it->second;
  }
  bool name(bool picture, int v, Sv* name) const {
    const auto& tab = picture ? n_->picture : n_->event;
    auto it = tab.find(v);
    if (it == tab.end()) return false;
    *name = it->second;
    return true;
  }
  void enter(bool picture, int v, Sv name, bool) {
    auto fresh = (picture ? n_->picture : n_->event).emplace(v, std::string(name)).first;
    (picture ? image_ : event_).emplace(Sv(fresh->second), v);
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
  void symbol_enter(Sv name, uint32_t bits, bool) { n_->symbol.emplace(bits, std::string(name)); }

 private:
  using Index = std::unordered_map<Sv, int>;
  static void fill(const std::map<int, std::string>& tab, Index* ix) {
    for (auto& [k, s] : tab) {
      auto [it, fresh] = ix->emplace(Sv(s), k);
      if (!fresh && it->second != k) it->second = -2;
    }
  }
  MachineNames* n_;
  Index image_, event_;
};

// One line of [namen] into the names N (ReadNames or MapNames).
template <typename N>
bool names_line(const std::vector<Token>& t, N& names, std::string* error) {
  // bild NAME = N   |   ereignis NAME = N   |   symbol NAME = BITS
  int64_t v;
  if (t.size() != 4 || (t[0].s != "bild" && t[0].s != "ereignis" && t[0].s != "symbol") ||
      t[2].s != "=" || !number_of(t[3].s, &v)) {
    *error = "a name line reads: bild NAME = N, ereignis NAME = N or symbol NAME = BITS";
    return false;
  }
  if (t[0].s == "symbol") {
    const Sv name = t[1].s;
    if (!is_identifier(name, false)) {
      *error = "'" + std::string(name) + "' is no name (letters, digits, _)";
      return false;
    }
    if (v <= 0 || v > 0xFFFFFFFFLL) {
      *error = fmt("a symbol's identifier bits are 1 to 0xFFFFFFFF, not %lld", (long long)v);
      return false;
    }
    const uint32_t already = names.symbol(name);
    if (already != 0 && already != uint32_t(v)) {
      *error = "the symbol '" + std::string(name) + "' is given twice";
      return false;
    }
    Sv old_text;
    if (names.symbol_name(uint32_t(v), &old_text)) {
      if (old_text != name) {
        *error = fmt("the bits 0x%08X have the symbol name '%s' already", unsigned(v),
                     std::string(old_text).c_str());
        return false;
      }
      return true;
    }
    names.symbol_enter(name, uint32_t(v), t[1].text);
    return true;
  }
  const bool b = t[0].s == "bild";
  const Sv name = t[1].s;
  if (!is_identifier(name, b)) {
    *error = "'" + std::string(name) +
             "' is no name (letters, digits, _; an image name no statement word)";
    return false;
  }
  if (v < 0 || v >= (b ? BILD_MAX : ERGLI_MAX)) {
    *error = fmt("%lld is no %s number", (long long)v, b ? "image" : "event");
    return false;
  }
  const int already = names.number(b, name);
  if (already != -1 && already != int(v)) {
    *error = "the name '" + std::string(name) + "' is given twice";
    return false;
  }
  Sv old_text;
  if (names.name(b, int(v), &old_text)) {
    if (old_text != name) {
      *error = fmt("%s %lld has the name '%s' already", b ? "image" : "event", (long long)v,
                   std::string(old_text).c_str());
      return false;
    }
    return true;
  }
  // a quoted name lives in the line's buffer: the names keep their own copy
  names.enter(b, int(v), name, t[1].text);
  return true;
}

// The next line of the text from *pos (without its LF and a CR before it); false at the end.
bool next_line(Sv text, size_t* pos, Sv* line_of) {
  if (*pos >= text.size()) return false;
  const char* p = text.data() + *pos;
  const size_t rest = text.size() - *pos;
  const char* nl = static_cast<const char*>(std::memchr(p, '\n', rest));
  size_t n = nl ? size_t(nl - p) : rest;
  *pos += nl ? n + 1 : n;
  if (n > 0 && p[n - 1] == '\r') --n;
  *line_of = Sv(p, n);
  return true;
}

template <typename F>
bool lines_of(Sv text, F f) {
  size_t pos = 0;
  int nr = 0;
  Sv z;
  while (next_line(text, &pos, &z))
    if (!f(++nr, z)) return false;
  return true;
}

// The number of the line that starts at `pos`.
int line_no_of(Sv text, size_t pos) {
  int nr = 1;
  for (const char* p = text.data(); const void* nl = std::memchr(p, '\n', size_t(text.data() + pos - p));) {
    ++nr;
    p = static_cast<const char*>(nl) + 1;
  }
  return nr;
}

bool section_header(Sv z, Sv* name) {
  const char* p = z.data();
  const size_t n = z.size();
  size_t a = 0;
  while (a < n && char_class(p[a]) == kSpace) ++a;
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
bool names_read(Sv text, N& names, Tokenizer& tok, std::string* error) {
  constexpr Sv kHeader = "[namen]";
  const char* const t = text.data();
  std::string problem;
  size_t search_pos = 0;
  while (search_pos < text.size()) {
    const void* f = memmem(t + search_pos, text.size() - search_pos, kHeader.data(), kHeader.size());
    if (f == nullptr) break;
    const size_t k = size_t(static_cast<const char*>(f) - t);
    size_t head = k;
    while (head > 0 && char_class(t[head - 1]) == kSpace) --head;
    if (head > 0 && t[head - 1] != '\n') {
      search_pos = k + 1;  // not a header
      continue;
    }
    // the lines after the header, up to the header of another section
    size_t pos = head;
    Sv z, s;
    next_line(text, &pos, &z);
    search_pos = text.size();
    for (size_t line_pos = pos; next_line(text, &pos, &z); line_pos = pos) {
      if (section_header(z, &s)) {
        if (s == "namen") continue;
        search_pos = line_pos;
        break;
      }
      if (!tokenize(z, tok, &problem) || (!tok.t.empty() && !names_line(tok.t, names, &problem))) {
        *error = fmt("line %d: ", line_no_of(text, line_pos)) + problem;
        return false;
      }
    }
  }
  return true;
}

// A reading's names and its values by name.
struct TextReader {
  ReadNames names;

  // A number, or a name (with +N / -N) of the kind.
  bool value(Sv s, char kind, int64_t* v, std::string* error) const {
    if (number_of(s, v)) return true;
    if (kind == 'k') {
      // identifier bits: symbol names and numbers joined by '|'
      uint32_t bits = 0;
      for (size_t a = 0; a <= s.size();) {
        size_t e = s.find('|', a);
        if (e == Sv::npos) e = s.size();
        const Sv part = s.substr(a, e - a);
        int64_t z;
        if (number_of(part, &z) && z >= 0 && z <= 0xFFFFFFFFLL) {
          bits |= uint32_t(z);
        } else if (const uint32_t b = names.symbol(part)) {
          bits |= b;
        } else {
          *error = "no symbol named '" + std::string(part) + "' (symbol NAME = BITS in [namen])";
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
      if (p != Sv::npos && !number_of(s.substr(p), &d)) {
        *error = "bad number after the name in '" + std::string(s) + "'";
        return false;
      }
      const int nr = names.number(kind == 'b', name);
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

const FieldDesc* field_find(Sv name) {
  static const std::unordered_map<Sv, const FieldDesc*> table = [] {
    std::unordered_map<Sv, const FieldDesc*> m;
    for (const FieldDesc& f : fields()) m[f.name] = &f;
    return m;
  }();
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

// Section numbers of the reader: the tables of kSections, then these.
constexpr int kNone = -1, kNames = 100, kPs = 10, kBas = 11;

int section_no(Sv s) {
  if (s == "namen") return kNames;
  for (int i = 0; i < int(std::size(kSections)); ++i)
    if (s == kSections[i]) return i;
  return kNone;
}

// One value of a field row, checked, to be stored at `off` of each element of the row.
struct NameEntry {
  size_t off;
  char typ;  // as Column; 's' copies `text`
  int64_t v;
  Sv text;
};

}  // namespace

MachineNames machine_standard_names() {
  static const MachineNames kNames = [] {
    MachineNames n;
    const std::pair<int, const char*> e[] = {
        {0, "ende"},        {1, "anleitung"},    {2, "einstellungen"}, {5, "programminfo"},
        {6, "auszahlen"},   {10, "stop_links"},  {11, "stop_rechts"},  {12, "start"},
        {13, "teilen"},     {15, "muenze_10pf"}, {16, "muenze_1dm"},   {17, "muenze_2dm"},
        {18, "muenze_5dm"}, {19, "blase_zu"},    {30, "taste"}};
    for (auto& [k, s] : e) n.event[k] = s;
    for (int k = 20; k <= 29; ++k) n.event[k] = "f" + std::to_string(k - 19);
    for (const ReelSymbol& s : reel_standard_symbols()) n.symbol[s.bits] = s.name;
    return n;
  }();
  return kNames;
}

// The win lines of the reel words that read as one symbol (or *) per reel: the bit of line
// K set on exactly the stops that show the symbol. Their text, and the bits that the text
// gives back (so the words leave them out; a bit that is a symbol's own stays there).
std::string lines_text(const T_PRJAUT& prj, const MachineNames& n, uint32_t* gone,
                        std::map<int, std::string>* words = nullptr) {
  std::string o;
  *gone = 0;
  const int reels = prj.walz_anz_akt < WALZ_MAX ? prj.walz_anz_akt : WALZ_MAX;
  if (reels < 1) return o;
  int stops[WALZ_MAX];
  for (int r = 0; r < reels; ++r) {
    stops[r] = int(prj.walz_bereich[r][1]) - int(prj.walz_bereich[r][0]) + 1;
    if (stops[r] < 1 || stops[r] > WALZ_POS_MAX) return o;
  }
  for (int k = 0; k < 32; ++k) {
    const uint32_t bit = 1u << (31 - k);
    bool present = false, possible = true;
    for (int r = 0; r < WALZ_MAX && possible; ++r)
      for (int st = 0; st < WALZ_POS_MAX; ++st) {
        const bool b = (prj.walz_bkenn[r][st] & bit) != 0;
        present = present || b;
        if (b && (r >= reels || st >= stops[r])) possible = false;
      }
    if (!present || !possible) continue;
    std::string pattern;
    for (int r = 0; r < reels && possible; ++r) {
      bool all_set = true;
      for (int st = 0; st < stops[r]; ++st) all_set = all_set && (prj.walz_bkenn[r][st] & bit) != 0;
      const std::string* name = nullptr;
      if (!all_set)
        for (auto& [b, s] : n.symbol) {
          if (b == 0) continue;
          bool same = true;
          for (int st = 0; st < stops[r] && same; ++st)
            same = ((prj.walz_bkenn[r][st] & bit) != 0) == ((prj.walz_bkenn[r][st] & b) == b);
          if (same) {
            name = &s;
            break;
          }
        }
      if (!all_set && name == nullptr) {
        possible = false;
        break;
      }
      pattern += ' ';
      pattern += all_set ? std::string("*") : *name;
    }
    if (!possible) continue;
    bool own = false;  // a symbol's own bit
    for (auto& [b, s] : n.symbol) own = own || (b & bit) != 0;
    if (!own) *gone |= bit;
    if (words != nullptr && k < WALZ_USL_MAX && prj.walz_usl[k] >= 0 && prj.walz_usl[k] < GWERM_MAX)
      words->emplace(int(prj.walz_usl[k]), pattern.substr(1));
    o += "gewinnlinie[";
    dec(o, k);
    o += "] =";
    o += pattern;
    // what the line pays in normal games: its win row's first column
    const int line_of = k < WALZ_USL_MAX ? prj.walz_usl[k] : -1;
    if (line_of >= 0 && line_of < GWERM_MAX) {
      const T_GWERM g = prj.gwerm[line_of][0];
      std::string paid;
      if (!machine_win_words(g, &paid))
        paid = fmt("%d %d %d 0x%04X %d", g.geld_anz, g.sond_anz, g.sond_art, unsigned(g.bearb_art),
                    g.bearb_para);
      o += "   # gwerm[";
      dec(o, line_of);
      o += "]: ";
      o += paid;
    }
    o += '\n';
  }
  return o;
}

std::map<int, std::string> machine_win_lines(const T_PRJAUT& prj, const MachineNames& n) {
  std::map<int, std::string> words;
  uint32_t gone = 0;
  lines_text(prj, n, &gone, &words);
  return words;
}

// Who pays each row of the win table: the win lines (by their symbols), the payout entries
// and the risk steps that name it, for a comment beside the row.
std::map<int, std::string> win_row_users(const T_PRJAUT& prj, const std::map<int, std::string>& lines) {
  std::map<int, std::vector<std::string>> users;
  for (auto& [row, pattern] : lines) users[row].push_back(pattern);
  for (int b = 0; b < AUSSP_MAX; ++b)
    for (int e = 0; e < AUSSP_EINTR_MAX && prj.aussp_gew_wert[b][e].bildnum != -1; ++e) {
      const int row = prj.aussp_gew_wert[b][e].gew_ind;
      if (row >= 0 && row < GWERM_MAX) users[row].push_back(fmt("aussp_gew_wert[%d][%d]", b, e));
    }
  const int ladders = std::clamp<int>(prj.risiko_anz_akt, 0, RISIKO_MAX);
  for (int l = 0; l < ladders; ++l)
    for (int s = 0; s < std::clamp<int>(prj.risiko_zuli_eintr[l], 0, RISIKO_STUF_MAX); ++s) {
      const int row = prj.risiko_zuli[l][s].gew_ind;
      if (row >= 0 && row < GWERM_MAX) users[row].push_back(fmt("risiko_zuli[%d][%d]", l, s));
    }
  std::map<int, std::string> notes;
  for (auto& [row, v] : users) {
    std::string& s = notes[row];
    for (size_t i = 0; i < v.size() && i < 3; ++i) s += (i ? ", " : "") + v[i];
    if (v.size() > 3) s += ", ...";
  }
  return notes;
}

std::string machine_to_text(const T_PRJAUT& prj_in, const MachineNames& n) {
  const NameTable table(n);
  uint32_t gone = 0;
  std::map<int, std::string> patterns;
  const std::string lines = lines_text(prj_in, n, &gone, &patterns);
  const std::map<int, std::string> notes = win_row_users(prj_in, patterns);
  // The reel words without the bits the win lines give back.
  static T_PRJAUT without;
  const T_PRJAUT* pp = &prj_in;
  if (gone != 0) {
    without = prj_in;
    for (int r = 0; r < WALZ_MAX; ++r)
      for (int st = 0; st < WALZ_POS_MAX; ++st) without.walz_bkenn[r][st] &= ~gone;
    pp = &without;
  }
  const T_PRJAUT& prj = *pp;
  std::string o;
  o.reserve(64 * 1024);
  o += "# Machine description (mirda-tool convert); syntax in docs/machine-text.md\n";
  o += "\n[namen]\n";
  for (auto& [k, s] : n.picture) {
    o += "bild ";
    o += s;
    o += " = ";
    dec(o, k);
    o += '\n';
  }
  for (auto& [k, s] : n.event) {
    o += "ereignis ";
    o += s;
    o += " = ";
    dec(o, k);
    o += '\n';
  }
  for (auto& [b, s] : n.symbol) {
    o += "symbol ";
    o += s;
    o += " = 0x";
    hex(o, b, 8);
    o += '\n';
  }
  for (const char* sec : kSections) {
    o += "\n[";
    o += sec;
    o += "]\n";
    for (const FieldDesc& f : fields())
      if (std::strcmp(f.section_of, sec) == 0)
        field_write(o, prj, f, table, f.off == OFF(gwerm) ? &notes : nullptr);
    if (std::strcmp(sec, "walzen") == 0 && !lines.empty()) {
      o += "# win lines: the symbol of each reel (* any stop), the win row they pay\n";
      o += lines;
    }
    if (std::strcmp(sec, "ps_daten") == 0) ps_write(o, prj, table);
    if (std::strcmp(sec, "bas_daten") == 0) bas_write(o, prj, table);
  }
  const uint32_t sum = s_pruefsum(&prj_in, offsetof(T_PRJAUT, pruefsum));
  if (prj.pruefsum != sum) {
    o += "\n[projekt]\n";
    o += "pruefsum = 0x";
    hex(o, prj.pruefsum, 8);
    o += "   # differs from the sum 0x";
    hex(o, sum, 8);
    o += " of the record\n";
  }
  return o;
}

bool machine_names_read(const std::string& text, MachineNames* n, std::string* error) {
  MapNames names(n);
  Tokenizer tok;
  return names_read(text, names, tok, error);
}

bool machine_symbol_names(const std::string& file, MachineNames* names, std::string* error) {
  *names = machine_standard_names();
  if (file.empty()) return true;
  std::string text, why;
  MachineNames m;
  if (!tool_read_file(file, &text)) return *error = "cannot read " + file, false;
  if (!machine_names_read(text, &m, &why)) return *error = file + ": " + why, false;
  for (const auto& [bits, name] : m.symbol) {
    for (auto it = names->symbol.begin(); it != names->symbol.end();)
      it = it->second == name ? names->symbol.erase(it) : std::next(it);
    names->symbol[bits] = name;
  }
  return true;
}

bool machine_from_text(const std::string& text, T_PRJAUT* prj, std::string* error) {
  TextReader l;
  Tokenizer tok;
  if (!names_read(text, l.names, tok, error)) return false;

  std::memset(prj, 0, sizeof *prj);
  auto* raw = reinterpret_cast<uint8_t*>(prj);
  bool checksum_set = false;
  int section_of = kNone;
  std::string problem;
  int error_line = 0;
  std::vector<NameEntry> entries;
  std::vector<uint16_t> pairs;
  struct PlanLine {
    int line_of, k;
    std::vector<uint32_t> pattern;  // per reel: the symbol's bits, 0 for *
  };
  std::vector<PlanLine> lines;
  // program lists: write position, and the open sequence of the display list
  int ps_offset = 0, bas_pos = 0, bas_sequence = -1, bas_entries = 0;
  bool bas_length_fixed = false;
  auto sequence_close = [&]() {
    if (bas_sequence >= 0 && !bas_length_fixed) prj->bas_daten[bas_sequence + 1] = uint16_t(2 + 5 * bas_entries);
    bas_sequence = -1;
  };
  auto ps_word = [&](uint16_t w) {
    if (ps_offset >= PS_DATEN_MAX) return problem = "ps_daten holds 6000 words", false;
    prj->ps_daten[ps_offset++] = w;
    return true;
  };
  auto bas_word = [&](uint16_t w) {
    if (bas_pos >= BAS_DATEN_MAX) return problem = "bas_daten holds 1200 words", false;
    prj->bas_daten[bas_pos++] = w;
    return true;
  };
  // A word of the sequencer: $k, a kind name, an image name or a number.
  auto ps_value = [&](Sv s, char kind, uint16_t* w) {
    int64_t v;
    if (s.size() > 1 && s[0] == '$') {
      if (!number_of(s.substr(1), &v) || v < 0 || v > 255)
        return problem = "bad variable " + std::string(s), false;
      *w = uint16_t(0x0800 + v);
      return true;
    }
    if (kind == 'k')
      for (int k = 0; k < 7; ++k)
        if (s == kLampModeNames[k]) return *w = uint16_t(k), true;
    if (!l.value(s, kind == 'k' ? 0 : kind, &v, &problem)) return false;
    if (v < -32768 || v > 65535) return problem = std::string(s) + " does not fit a word", false;
    *w = uint16_t(v);
    return true;
  };

  const bool ok = lines_of(text, [&](int nr, Sv z) {
    error_line = nr;
    Sv s;
    if (section_header(z, &s)) {
      if (section_of == kBas) sequence_close();
      const int fresh = section_no(s);
      if (fresh == kNone) return problem = "unknown section [" + std::string(s) + "]", false;
      section_of = fresh;
      return true;
    }
    if (section_of == kNames) return true;  // read before, line by line
    if (!tokenize(z, tok, &problem)) return false;
    const std::vector<Token>& t = tok.t;
    if (t.empty()) return true;
    if (section_of == kNone) return problem = "a line before the first [section]", false;

    const bool assignment = t.size() >= 2 && t[1].s == "=";
    if ((section_of == kPs || section_of == kBas) && !assignment) {
      const Sv k = t[0].s;
      int64_t v;
      if (k == "block") {
        if (t.size() != 2 || !number_of(t[1].s, &v) || v < 0 || v > 511)
          return problem = "block N needs a number 0-511", false;
        if (section_of == kPs) return ps_word(uint16_t(0x0200 | v));
        sequence_close();
        return bas_word(uint16_t(0x0200 | v));
      }
      if (k == "worte") {
        if (section_of == kBas) sequence_close();
        for (size_t i = 1; i < t.size(); ++i) {
          uint16_t w;
          if (section_of == kPs) {
            if (!ps_value(t[i].s, 0, &w) || !ps_word(w)) return false;
          } else {
            if (!number_of(t[i].s, &v) || v < 0 || v > 65535)
              return problem = "'" + std::string(t[i].s) + "' is no word", false;
            if (!bas_word(uint16_t(v))) return false;
          }
        }
        return true;
      }
      if (section_of == kPs) {
        const std::pair<const char*, uint16_t> labels[] = {
            {"start", 0x4000}, {"schleife", 0x2000}, {"ende", 0x1000}, {"schluss", 0x8000}};
        for (auto& [name, w] : labels)
          if (k == name) {
            if (t.size() != 1) return problem = std::string(k) + " stands alone", false;
            return ps_word(w);
          }
        if (k == "warte") {
          // warte W [laenge L] [: bild art, bild art ...]
          size_t i = 1;
          uint16_t W, L = 0;
          bool has_length = false;
          if (i >= t.size() || !ps_value(t[i++].s, 0, &W)) {
            if (problem.empty()) problem = "warte needs a wait";
            return false;
          }
          if (i < t.size() && t[i].s == "laenge") {
            if (i + 1 >= t.size() || !ps_value(t[i + 1].s, 0, &L)) return false;
            has_length = true;
            i += 2;
          }
          pairs.clear();
          if (i < t.size()) {
            if (t[i].s != ":") return problem = "':' before the pairs of an entry", false;
            ++i;
            for (;;) {
              if (i + 1 >= t.size()) return problem = "a pair is an image and a display kind", false;
              uint16_t b, a;
              if (!ps_value(t[i].s, 'b', &b) || !ps_value(t[i + 1].s, 'k', &a)) return false;
              pairs.push_back(b);
              pairs.push_back(a);
              i += 2;
              if (i >= t.size()) break;
              if (t[i].s != ",") return problem = "',' between the pairs", false;
              ++i;
            }
          }
          if (!has_length) L = uint16_t(3 + pairs.size());
          if (!ps_word(0x0400) || !ps_word(L) || !ps_word(W)) return false;
          for (uint16_t w : pairs)
            if (!ps_word(w)) return false;
          return true;
        }
        return problem = "unknown statement '" + std::string(k) + "' in [ps_daten]", false;
      }
      // bas_daten
      if (k == "folge") {
        sequence_close();
        uint16_t L = 2;
        bool fixed = false;
        if (t.size() == 3 && t[1].s == "laenge" && number_of(t[2].s, &v) && v >= 0 && v <= 65535) {
          L = uint16_t(v);
          fixed = true;
        } else if (t.size() != 1) {
          return problem = "folge stands alone (or: folge laenge L)", false;
        }
        const int pos = bas_pos;
        if (!bas_word(0x0400) || !bas_word(L)) return false;
        bas_sequence = pos;  // its length word is written when the sequence ends
        bas_entries = 0;
        bas_length_fixed = fixed;
        return true;
      }
      if (bas_sequence < 0) return problem = "an entry outside a folge", false;
      if (t.size() != 5) return problem = "an entry is: image x_off y_off kind zyk_blk", false;
      uint16_t w[5];
      for (int i = 0; i < 5; ++i) {
        if (i == 3) {
          bool found = false;
          for (int a = 0; a < 7; ++a)
            if (t[3].s == kLampModeNames[a]) w[3] = uint16_t(a), found = true;
          if (found) continue;
        }
        if (!l.value(t[size_t(i)].s, i == 0 ? 'b' : 0, &v, &problem)) return false;
        if (v < 0 || v > 65535)
          return problem = "'" + std::string(t[size_t(i)].s) + "' is no word", false;
        w[i] = uint16_t(v);
      }
      for (uint16_t x : w)
        if (!bas_word(x)) return false;
      ++bas_entries;
      return true;
    }

    // A field: NAME[i][j] = values
    const Sv header = t[0].s;
    size_t ti = 1;
    // the index may have been split at ':' or ',' (not expected) -- take it as written
    if (ti >= t.size() || t[ti].s != "=") return problem = "expected NAME = values", false;
    ++ti;
    const Sv name = header.substr(0, header.find('['));
    if (name == "gewinnlinie") {
      // win_line[K] = SYMBOL|* ... : the bit of win line K in the reel words of the
      // stops that show the symbol (every stop for *), one pattern per reel
      int64_t k;
      const size_t a = header.find('['), e = header.find(']');
      if (a == Sv::npos || e != header.size() - 1 || !number_of(header.substr(a + 1, e - a - 1), &k) ||
          k < 0 || k > 31)
        return problem = "gewinnlinie[K] with a line K of 0-31", false;
      if (t.size() - ti < 1 || t.size() - ti > WALZ_MAX)
        return problem = "gewinnlinie takes a symbol or * for each of 1-5 reels", false;
      PlanLine li{nr, int(k), {}};
      for (size_t i = ti; i < t.size(); ++i) {
        if (t[i].s != "*" && l.names.symbol(t[i].s) == 0)
          return problem = "no symbol named '" + std::string(t[i].s) + "' (symbol NAME = BITS in [namen])", false;
        li.pattern.push_back(t[i].s == "*" ? 0u : l.names.symbol(t[i].s));
      }
      lines.push_back(std::move(li));
      return true;
    }
    if (name == "pruefsum") {
      int64_t v;
      if (header != "pruefsum" || t.size() != 3 || !number_of(t[2].s, &v) || v < 0 || v > 0xFFFFFFFFLL)
        return problem = "pruefsum = N", false;
      prj->pruefsum = uint32_t(v);
      checksum_set = true;
      return true;
    }
    const FieldDesc* f = field_find(name);
    if (f == nullptr) return problem = "unknown field '" + std::string(name) + "'", false;
    auto wrong_index = [&]() { return problem = "bad index in '" + std::string(header) + "'", false; };
    // indices
    int idx[2][2] = {{0, 0}, {0, 0}};
    int n_index = 0;
    size_t p = name.size();
    while (p < header.size()) {
      if (header[p] != '[') return wrong_index();
      const size_t e = header.find(']', p);
      if (e == Sv::npos || n_index >= 2) return wrong_index();
      const Sv in = header.substr(p + 1, e - p - 1);
      const size_t dd = in.find("..");
      int64_t a, b;
      if (dd == Sv::npos) {
        if (!number_of(in, &a)) return wrong_index();
        b = a;
      } else if (!number_of(in.substr(0, dd), &a) || !number_of(in.substr(dd + 2), &b) || b < a) {
        return problem = "bad index range in '" + std::string(header) + "'", false;
      }
      idx[n_index][0] = int(a);
      idx[n_index][1] = int(b);
      ++n_index;
      p = e + 1;
    }
    if (n_index != f->ndim) return problem = fmt("%s takes %d indices", f->name, f->ndim), false;
    for (int d = 0; d < n_index; ++d)
      if (idx[d][0] < 0 || idx[d][1] >= f->dim[d])
        return problem = fmt("index %d-%d outside 0-%d", idx[d][0], idx[d][1], f->dim[d] - 1),
               false;
    // The values of the row, checked once; then stored in each element of the range.
    entries.clear();
    size_t k = ti, off = 0;
    // A win-table cell in words rather than its five numbers.
    bool words = false;
    if (f->off == OFF(gwerm))
      for (size_t i = ti; i < t.size() && !words; ++i) {
        int64_t v;
        words = t[i].text || !number_of(t[i].s, &v);
      }
    if (words) {
      T_GWERM g;
      if (!win_from_words(t, ti, &g, std::string(header), &problem)) return false;
      entries.push_back(NameEntry{0, 'i', g.geld_anz, Sv()});
      entries.push_back(NameEntry{2, 'i', g.sond_anz, Sv()});
      entries.push_back(NameEntry{4, 'i', g.sond_art, Sv()});
      entries.push_back(NameEntry{6, 'x', g.bearb_art, Sv()});
      entries.push_back(NameEntry{8, 'i', g.bearb_para, Sv()});
      k = t.size();
    } else {
      for (const Column& sp : f->columns) {
        const size_t o = f->stride ? sp.off : off;
        off += column_width(sp);
        if (sp.typ == 's') {
          if (k >= t.size()) break;
          if (!t[k].text) return problem = "'" + std::string(t[k].s) + "' is not a text", false;
          if (t[k].hex ? t[k].s.size() != size_t(sp.len) : t[k].s.size() >= size_t(sp.len))
            return problem = fmt("the text is longer than its %d bytes allow", sp.len), false;
          entries.push_back(NameEntry{o, 's', 0, t[k].s});
          ++k;
          continue;
        }
        const size_t w = column_width(sp) / size_t(sp.len);
        for (int i = 0; i < sp.len && k < t.size(); ++i, ++k) {
          int64_t v;
          if (t[k].text) return problem = "a number where a text stands", false;
          if (!l.value(t[k].s, sp.kind, &v, &problem)) return false;
          if (!fits(sp.typ, v, &problem)) return false;
          entries.push_back(NameEntry{o + w * size_t(i), sp.typ, v, Sv()});
        }
      }
    }
    if (k < t.size()) return problem = "more values than the row has columns", false;
    size_t width = 0;
    for (const Column& sp : f->columns) width += column_width(sp);
    const size_t stride = f->stride ? f->stride : width;
    const int d1 = f->ndim == 2 ? f->dim[1] : 1;
    for (int a = idx[0][0]; a <= idx[0][1]; ++a)
      for (int b = idx[1][0]; b <= idx[1][1]; ++b) {
        uint8_t* e = raw + f->off + stride * size_t(a * d1 + b);
        std::memset(e, 0, stride);
        for (const NameEntry& x : entries) {
          if (x.typ == 's')
            std::memcpy(e + x.off, x.text.data(), x.text.size());
          else
            store(e + x.off, x.typ, x.v);
        }
      }
    return true;
  });
  if (!ok) {
    *error = fmt("line %d: ", error_line) + problem;
    return false;
  }
  sequence_close();
  // The win lines into the reel words, by the symbols the words show as written.
  if (!lines.empty()) {
    const int reels = prj->walz_anz_akt < WALZ_MAX ? prj->walz_anz_akt : WALZ_MAX;
    uint32_t word[WALZ_MAX][WALZ_POS_MAX];
    std::memcpy(word, prj->walz_bkenn, sizeof word);
    for (const PlanLine& li : lines) {
      if (int(li.pattern.size()) != reels) {
        *error = fmt("line %d: gewinnlinie[%d] names %zu reels, the machine has %d (walz_anz_akt)",
                     li.line_of, li.k, li.pattern.size(), reels);
        return false;
      }
      const uint32_t bit = 1u << (31 - li.k);
      for (int r = 0; r < reels; ++r) {
        const int n = int(prj->walz_bereich[r][1]) - int(prj->walz_bereich[r][0]) + 1;
        for (int st = 0; st < n && st < WALZ_POS_MAX; ++st) {
          const uint32_t m = li.pattern[size_t(r)];
          if (m == 0 || (word[r][st] & m) == m) prj->walz_bkenn[r][st] |= bit;
        }
      }
    }
  }
  if (!checksum_set) prj->pruefsum = s_pruefsum(prj, offsetof(T_PRJAUT, pruefsum));
  return true;
}
