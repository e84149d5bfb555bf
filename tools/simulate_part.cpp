// SPDX-License-Identifier: GPL-3.0-or-later
// Partial results of a simulation spread over machines: shard K of N writes every count
// of its statistics as JSON; the merge reads the parts back, checks that they belong to
// one run and adds them up exactly, in shard order, as the workers of one machine are.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "simulate.h"

namespace {

constexpr const char* kFormat = "mirda-simulate-part";
constexpr int kTeilVersion = 1;

// ---------------------------------------------------------------------------------------
// Writing.

std::string text_json(const std::string& t) {
  // Bytes outside printable ASCII as \u00XX: the log's CP437 bytes read back as they were.
  std::string r = "\"";
  for (unsigned char c : t) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", unsigned(c));
      r += b;
    } else {
      r += char(c);
    }
  }
  return r + "\"";
}

std::string zahl(uint64_t v) { return std::to_string(v); }

std::string zahl_d(double d) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", std::isfinite(d) ? d : 0.0);
  return b;
}

template <typename T>
std::string liste(const T* a, size_t n) {
  std::string r = "[";
  for (size_t i = 0; i < n; ++i) {
    if (i) r += ",";
    r += std::to_string(a[i]);
  }
  return r + "]";
}

std::string histo(const SimHisto& h) { return liste(h.n.data(), h.n.size()); }

// ---------------------------------------------------------------------------------------
// Reading: a small JSON reader with bounds (a part is outside input).

struct JWert {
  enum Art { NUL, BOOL, ZAHL, TEXT, LISTE, OBJEKT } art = NUL;
  bool b = false;
  std::string zahl;  // the number as written
  std::string text;
  std::vector<JWert> liste;
  // An object's names and values, in the order written (two lists: a list of pairs of
  // the type being defined is refused by some standard libraries).
  std::vector<std::string> namen;
  std::vector<JWert> werte;

  const JWert* feld(const char* k) const {
    for (size_t i = 0; i < namen.size(); ++i)
      if (namen[i] == k) return &werte[i];
    return nullptr;
  }
};

struct JLeser {
  const std::string& t;
  size_t p = 0;
  std::string fehler;
  explicit JLeser(const std::string& s) : t(s) {}

  void leer() {
    while (p < t.size() && (t[p] == ' ' || t[p] == '\n' || t[p] == '\r' || t[p] == '\t')) ++p;
  }
  bool falsch(const char* was) {
    if (fehler.empty()) fehler = std::string(was) + " at byte " + std::to_string(p);
    return false;
  }
  bool wert(JWert* w, int tiefe) {
    if (tiefe > 16) return falsch("nested too deeply");
    leer();
    if (p >= t.size()) return falsch("unexpected end");
    const char c = t[p];
    if (c == '{') {
      w->art = JWert::OBJEKT;
      ++p;
      leer();
      if (p < t.size() && t[p] == '}') {
        ++p;
        return true;
      }
      for (;;) {
        leer();
        std::string k;
        if (p >= t.size() || t[p] != '"' || !text(&k)) return falsch("a key expected");
        leer();
        if (p >= t.size() || t[p] != ':') return falsch("':' expected");
        ++p;
        w->namen.push_back(k);
        w->werte.emplace_back();
        if (!wert(&w->werte.back(), tiefe + 1)) return false;
        leer();
        if (p < t.size() && t[p] == ',') {
          ++p;
          continue;
        }
        if (p < t.size() && t[p] == '}') {
          ++p;
          return true;
        }
        return falsch("',' or '}' expected");
      }
    }
    if (c == '[') {
      w->art = JWert::LISTE;
      ++p;
      leer();
      if (p < t.size() && t[p] == ']') {
        ++p;
        return true;
      }
      for (;;) {
        w->liste.emplace_back();
        if (!wert(&w->liste.back(), tiefe + 1)) return false;
        leer();
        if (p < t.size() && t[p] == ',') {
          ++p;
          continue;
        }
        if (p < t.size() && t[p] == ']') {
          ++p;
          return true;
        }
        return falsch("',' or ']' expected");
      }
    }
    if (c == '"') {
      w->art = JWert::TEXT;
      return text(&w->text);
    }
    if (t.compare(p, 4, "true") == 0 || t.compare(p, 5, "false") == 0) {
      w->art = JWert::BOOL;
      w->b = t[p] == 't';
      p += w->b ? 4 : 5;
      return true;
    }
    if (t.compare(p, 4, "null") == 0) {
      p += 4;
      return true;
    }
    const size_t a = p;
    while (p < t.size() && (std::strchr("+-.eE", t[p]) || (t[p] >= '0' && t[p] <= '9'))) ++p;
    if (p == a || p - a > 40) return falsch("a value expected");
    w->art = JWert::ZAHL;
    w->zahl = t.substr(a, p - a);
    return true;
  }
  bool text(std::string* s) {
    ++p;  // the quote
    while (p < t.size() && t[p] != '"') {
      if (t[p] == '\\') {
        if (p + 1 >= t.size()) return falsch("unexpected end");
        const char e = t[p + 1];
        if (e == 'u') {
          if (p + 6 > t.size()) return falsch("unexpected end");
          unsigned v = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = t[p + 2 + size_t(i)];
            v = v * 16 + unsigned(h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : 99);
          }
          if (v > 0xFF) return falsch("a character above \\u00ff");
          s->push_back(char(v));
          p += 6;
          continue;
        }
        if (e != '"' && e != '\\' && e != '/') return falsch("an unknown escape");
        s->push_back(e);
        p += 2;
        continue;
      }
      s->push_back(t[p++]);
    }
    if (p >= t.size()) return falsch("unexpected end");
    ++p;
    return true;
  }
};

// Typed access with one message for the first thing missing or out of range.
struct Zugriff {
  std::string fehler;
  bool ok() const { return fehler.empty(); }
  const JWert* feld(const JWert* o, const char* k) {
    const JWert* w = o && o->art == JWert::OBJEKT ? o->feld(k) : nullptr;
    if (!w && fehler.empty()) fehler = std::string("'") + k + "' is missing";
    return w;
  }
  uint64_t u(const JWert* w, const char* k) {
    if (!w || w->art != JWert::ZAHL || w->zahl.empty() || w->zahl.size() > 20 ||
        w->zahl.find_first_not_of("0123456789") != std::string::npos) {
      if (fehler.empty()) fehler = std::string("'") + k + "' is not a whole number";
      return 0;
    }
    errno = 0;
    const unsigned long long v = std::strtoull(w->zahl.c_str(), nullptr, 10);
    if (errno == ERANGE && fehler.empty()) fehler = std::string("'") + k + "' is too large";
    return v;
  }
  uint64_t u(const JWert* o, const char* k, int) { return u(feld(o, k), k); }
  int64_t i(const JWert* o, const char* k) {
    const JWert* w = feld(o, k);
    if (w && w->art == JWert::ZAHL && !w->zahl.empty() && w->zahl[0] == '-') {
      JWert pos = *w;
      pos.zahl.erase(0, 1);
      const uint64_t v = u(&pos, k);
      if (v > uint64_t(INT64_MAX) && fehler.empty()) fehler = std::string("'") + k + "' is too large";
      return -int64_t(v);
    }
    const uint64_t v = u(w, k);
    if (v > uint64_t(INT64_MAX) && fehler.empty()) fehler = std::string("'") + k + "' is too large";
    return int64_t(v);
  }
  double d(const JWert* o, const char* k) {
    const JWert* w = feld(o, k);
    if (!w || w->art != JWert::ZAHL) {
      if (fehler.empty()) fehler = std::string("'") + k + "' is not a number";
      return 0;
    }
    char* e = nullptr;
    const double v = std::strtod(w->zahl.c_str(), &e);
    if ((!e || *e || !std::isfinite(v) || v < 0) && fehler.empty())
      fehler = std::string("'") + k + "' is not a number of seconds";
    return v;
  }
  std::string s(const JWert* o, const char* k) {
    const JWert* w = feld(o, k);
    if (w && w->art == JWert::TEXT) return w->text;
    if (fehler.empty()) fehler = std::string("'") + k + "' is not a text";
    return "";
  }
  // A list of exactly n (n = SIZE_MAX: at most `max`) whole numbers.
  template <typename T>
  bool zahlen(const JWert* o, const char* k, T* ziel, size_t n) {
    const JWert* w = feld(o, k);
    if (!w) return false;
    if (w->art != JWert::LISTE || w->liste.size() != n) {
      if (fehler.empty()) fehler = std::string("'") + k + "' has the wrong number of entries";
      return false;
    }
    for (size_t x = 0; x < n; ++x) ziel[x] = T(u(&w->liste[x], k));
    return ok();
  }
  bool histo(const JWert* o, const char* k, SimHisto* h, size_t max) {
    const JWert* w = feld(o, k);
    if (!w) return false;
    if (w->art != JWert::LISTE || w->liste.size() > max) {
      if (fehler.empty()) fehler = std::string("'") + k + "' is not a histogram";
      return false;
    }
    h->n.resize(w->liste.size());
    for (size_t x = 0; x < w->liste.size(); ++x) h->n[x] = u(&w->liste[x], k);
    return ok();
  }
  // A list of rows of `breite` whole numbers each.
  bool zeilen(const JWert* o, const char* k, size_t breite, size_t max,
              std::vector<std::vector<uint64_t>>* z) {
    const JWert* w = feld(o, k);
    if (!w) return false;
    if (w->art != JWert::LISTE || w->liste.size() > max) {
      if (fehler.empty()) fehler = std::string("'") + k + "' is not a list";
      return false;
    }
    for (const JWert& r : w->liste) {
      if (r.art != JWert::LISTE || r.liste.size() != breite) {
        if (fehler.empty()) fehler = std::string("'") + k + "' has a row of the wrong width";
        return false;
      }
      z->emplace_back();
      for (const JWert& x : r.liste) z->back().push_back(u(&x, k));
    }
    return ok();
  }
};

constexpr size_t kListeMax = size_t(1) << 22;  // entries of one list in a part

const char* strategie_aus_name(const std::string& n, SimStrategie* s) {
  for (SimStrategie x : {SIM_AUTO, SIM_SAMMELN, SIM_RISIKO, SIM_ZUFALL})
    if (n == sim_strategie_name(x)) {
      *s = x;
      return "";
    }
  return nullptr;
}

std::string hex16(uint64_t v) {
  char b[20];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

}  // namespace

std::string sim_teil_json(const SimStat& s, const SimMaschine& m, const SimOptionen& o) {
  std::string j = "{\n";
  j += std::string("  \"format\": \"") + kFormat + "\",\n";
  j += "  \"version\": " + std::to_string(kTeilVersion) + ",\n";
  j += "  \"shard\": " + std::to_string(o.shard_k) + ",\n";
  j += "  \"shards\": " + std::to_string(o.shard_n) + ",\n";
  j += "  \"games_of_run\": " + zahl(o.spiele) + ",\n";
  j += "  \"seed\": " + zahl(o.saat) + ",\n";
  j += std::string("  \"strategy\": \"") + sim_strategie_name(o.strategie) + "\",\n";
  j += std::string("  \"drawing\": ") + (o.zeichnen ? "true" : "false") + ",\n";
  j += "  \"cycle_limit\": " + zahl(o.zyklus_grenze) + ",\n";
  j += "  \"machine\": {\n";
  j += "    \"name\": " + text_json(m.name) + ",\n";
  j += "    \"checksum\": \"" + hex16(m.summe) + "\",\n";
  j += "    \"game_price\": " + std::to_string(m.spiel_kosten) + ",\n";
  j += "    \"payout_image\": " + liste(&m.aussp_bild[0][0], AUSSP_MAX * AUSSP_EINTR_MAX) + ",\n";
  j += "    \"payout_per_mille\": " + liste(&m.aussp_promille[0][0], AUSSP_MAX * AUSSP_EINTR_MAX) + ",\n";
  j += "    \"payout_win_index\": " + liste(&m.aussp_gew_ind[0][0], AUSSP_MAX * AUSSP_EINTR_MAX) + ",\n";
  j += "    \"risk_entries\": " + liste(m.risiko_eintr, RISIKO_MAX) + ",\n";
  j += "    \"win_lines\": [";
  for (auto it = m.gewinnlinie.begin(); it != m.gewinnlinie.end(); ++it)
    j += (it == m.gewinnlinie.begin() ? "" : ", ") + text_json(std::to_string(it->first) + " " + it->second);
  j += "]\n";
  j += "  },\n";
  j += "  \"stat\": {\n";
  auto f = [&](const char* k, const std::string& v) { j += std::string("    \"") + k + "\": " + v + ",\n"; };
  f("games", zahl(s.spiele));
  f("cycles", zahl(s.zyklen));
  f("ticks", zahl(s.takte));
  f("inserted", zahl(s.eingeworfen));
  f("paid_for_games", zahl(s.bezahlt));
  f("won", zahl(s.gewonnen));
  f("taken_out", zahl(s.entnommen));
  f("credit_change", std::to_string(s.guthaben_diff));
  f("games_with_win", zahl(s.treffer));
  f("longest_run_without_win", zahl(s.laengste_niete));
  f("special_normal", zahl(s.sonder_norm));
  f("special_multiplied", zahl(s.sonder_mult));
  f("series", zahl(s.serien));
  f("series_games", zahl(s.serien_spiele));
  f("series_won", zahl(s.serien_gewonnen));
  f("reel_wins", liste(s.walz_ind, GWERM_MAX + 1));
  f("payout_wins", liste(s.aussp_ind, GWERM_MAX + 1));
  f("risk_wins", liste(s.risiko_ind, GWERM_MAX + 1));
  f("payout_draws", liste(&s.aussp[0][0], AUSSP_MAX * AUSSP_EINTR_MAX));
  f("risk_results", liste(&s.risiko[0][0][0], RISIKO_MAX * RISIKO_STUF_MAX * RISIKO_STUF_MAX));
  f("risk_games", liste(s.risiko_spiele, RISIKO_MAX + 1));
  f("reports", zahl(s.berichte));
  f("game_cycles", histo(s.spiel_zyklen));
  f("game_ticks", histo(s.spiel_takte));
  f("game_won", histo(s.spiel_gewinn));
  std::string b = "[";
  for (size_t i = 0; i < s.batches.size(); ++i)
    b += (i ? ",[" : "[") + zahl(s.batches[i].bezahlt) + "," + zahl(s.batches[i].gewonnen) + "]";
  f("batches", b + "]");
  b = "[";
  for (size_t i = 0; i < s.spur.size(); ++i)
    b += (i ? ",[" : "[") + zahl(s.spur[i].spiele) + "," + zahl(s.spur[i].bezahlt) + "," +
         zahl(s.spur[i].gewonnen) + "]";
  f("stretches", b + "]");
  f("system_calls", zahl(s.systemaufrufe));
  f("system_call_workers", zahl(s.systemaufrufe_worker));
  f("host_seconds", zahl_d(s.wand_sekunden));
  f("host_seconds_slowest", zahl_d(s.wand_max));
  b = "[";
  for (size_t i = 0; i < s.log_anfang.size(); ++i) b += (i ? ", " : "") + text_json(s.log_anfang[i]);
  j += "    \"log\": " + b + "]\n";
  j += "  }\n}\n";
  return j;
}

bool sim_teil_lesen(const std::string& json, SimStat* s, SimMaschine* m, SimOptionen* o,
                    std::string* fehler) {
  *s = SimStat{};
  *m = SimMaschine{};
  *o = SimOptionen{};
  JWert w;
  JLeser l(json);
  if (!l.wert(&w, 0)) {
    *fehler = "not JSON: " + l.fehler;
    return false;
  }
  l.leer();
  if (l.p != json.size()) {
    *fehler = "not JSON: text after the end";
    return false;
  }
  Zugriff z;
  if (w.art != JWert::OBJEKT || z.s(&w, "format") != kFormat) {
    *fehler = "not a partial result of mirda-tool simulate --shard";
    return false;
  }
  if (z.u(&w, "version", 0) != uint64_t(kTeilVersion)) {
    *fehler = "a partial result of another version";
    return false;
  }
  o->shard_k = int(z.u(&w, "shard", 0));
  o->shard_n = int(z.u(&w, "shards", 0));
  o->spiele = z.u(&w, "games_of_run", 0);
  o->saat = z.u(&w, "seed", 0);
  if (!strategie_aus_name(z.s(&w, "strategy"), &o->strategie) && z.ok()) z.fehler = "unknown strategy";
  const JWert* zeich = z.feld(&w, "drawing");
  if (zeich && zeich->art != JWert::BOOL && z.ok()) z.fehler = "'drawing' is not true or false";
  o->zeichnen = zeich && zeich->b;
  o->zyklus_grenze = z.u(&w, "cycle_limit", 0);
  const JWert* mw = z.feld(&w, "machine");
  m->name = z.s(mw, "name");
  const std::string summe = z.s(mw, "checksum");
  if (z.ok() && (summe.size() != 16 || summe.find_first_not_of("0123456789abcdef") != std::string::npos))
    z.fehler = "'checksum' is not 16 hex digits";
  m->summe = z.ok() ? std::strtoull(summe.c_str(), nullptr, 16) : 0;
  m->spiel_kosten = int(z.u(mw, "game_price", 0));
  // Tables of the machine: signed values (-1 ends a block).
  auto tabelle = [&](const char* k, int* ziel, size_t n) {
    const JWert* t = z.feld(mw, k);
    if (!t) return;
    if (t->art != JWert::LISTE || t->liste.size() != n) {
      if (z.ok()) z.fehler = std::string("'") + k + "' has the wrong number of entries";
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      JWert x;
      x.art = JWert::OBJEKT;
      x.namen.push_back(k);
      x.werte.push_back(t->liste[i]);
      const int64_t v = z.i(&x, k);
      if (v < -32768 || v > 65535) {
        if (z.ok()) z.fehler = std::string("'") + k + "' holds a value out of range";
        return;
      }
      ziel[i] = int(v);
    }
  };
  tabelle("payout_image", &m->aussp_bild[0][0], AUSSP_MAX * AUSSP_EINTR_MAX);
  tabelle("payout_per_mille", &m->aussp_promille[0][0], AUSSP_MAX * AUSSP_EINTR_MAX);
  tabelle("payout_win_index", &m->aussp_gew_ind[0][0], AUSSP_MAX * AUSSP_EINTR_MAX);
  tabelle("risk_entries", m->risiko_eintr, RISIKO_MAX);
  m->gewinnlinie.clear();
  if (const JWert* wl = mw ? mw->feld("win_lines") : nullptr) {
    if (wl->art != JWert::LISTE) {
      if (z.ok()) z.fehler = "'win_lines' is not a list";
    } else {
      for (const JWert& e : wl->liste) {
        char* ende = nullptr;
        const long zeile = e.art == JWert::TEXT ? std::strtol(e.text.c_str(), &ende, 10) : -1;
        if (zeile < 0 || zeile >= GWERM_MAX || ende == nullptr || *ende != ' ') {
          if (z.ok()) z.fehler = "'win_lines' holds an entry that is no \"ROW words\"";
          break;
        }
        m->gewinnlinie[int(zeile)] = std::string(ende + 1);
      }
    }
  }

  const JWert* st = z.feld(&w, "stat");
  s->spiele = z.u(st, "games", 0);
  s->zyklen = z.u(st, "cycles", 0);
  s->takte = z.u(st, "ticks", 0);
  s->eingeworfen = z.u(st, "inserted", 0);
  s->bezahlt = z.u(st, "paid_for_games", 0);
  s->gewonnen = z.u(st, "won", 0);
  s->entnommen = z.u(st, "taken_out", 0);
  s->guthaben_diff = z.i(st, "credit_change");
  s->treffer = z.u(st, "games_with_win", 0);
  s->laengste_niete = z.u(st, "longest_run_without_win", 0);
  s->sonder_norm = z.u(st, "special_normal", 0);
  s->sonder_mult = z.u(st, "special_multiplied", 0);
  s->serien = z.u(st, "series", 0);
  s->serien_spiele = z.u(st, "series_games", 0);
  s->serien_gewonnen = z.u(st, "series_won", 0);
  z.zahlen(st, "reel_wins", s->walz_ind, GWERM_MAX + 1);
  z.zahlen(st, "payout_wins", s->aussp_ind, GWERM_MAX + 1);
  z.zahlen(st, "risk_wins", s->risiko_ind, GWERM_MAX + 1);
  z.zahlen(st, "payout_draws", &s->aussp[0][0], AUSSP_MAX * AUSSP_EINTR_MAX);
  z.zahlen(st, "risk_results", &s->risiko[0][0][0], RISIKO_MAX * RISIKO_STUF_MAX * RISIKO_STUF_MAX);
  z.zahlen(st, "risk_games", s->risiko_spiele, RISIKO_MAX + 1);
  s->berichte = z.u(st, "reports", 0);
  z.histo(st, "game_cycles", &s->spiel_zyklen, kListeMax);
  z.histo(st, "game_ticks", &s->spiel_takte, kListeMax);
  z.histo(st, "game_won", &s->spiel_gewinn, kListeMax);
  std::vector<std::vector<uint64_t>> zeilen;
  if (z.zeilen(st, "batches", 2, kListeMax, &zeilen))
    for (const auto& r : zeilen) s->batches.push_back(SimBatch{r[0], r[1]});
  zeilen.clear();
  if (z.zeilen(st, "stretches", 3, kListeMax, &zeilen))
    for (const auto& r : zeilen) s->spur.push_back(SimSpur{r[0], r[1], r[2]});
  s->systemaufrufe = z.u(st, "system_calls", 0);
  s->systemaufrufe_worker = z.u(st, "system_call_workers", 0);
  s->wand_sekunden = z.d(st, "host_seconds");
  s->wand_max = z.d(st, "host_seconds_slowest");
  const JWert* lg = z.feld(st, "log");
  if (lg && (lg->art != JWert::LISTE || lg->liste.size() > 64) && z.ok()) z.fehler = "'log' is not a list";
  if (lg && z.ok())
    for (const JWert& x : lg->liste) {
      if (x.art != JWert::TEXT) {
        z.fehler = "'log' holds something other than text";
        break;
      }
      s->log_anfang.push_back(x.text);
    }
  // A part is one worker's result.
  s->worker_batches.push_back(int32_t(s->batches.size()));
  s->worker_spur.push_back(int32_t(s->spur.size()));
  if (!z.ok()) {
    *fehler = z.fehler;
    return false;
  }
  if (o->shard_n < 1 || o->shard_n > 100000 || o->shard_k < 1 || o->shard_k > o->shard_n) {
    *fehler = "shard " + std::to_string(o->shard_k) + " of " + std::to_string(o->shard_n) +
              " is not a shard";
    return false;
  }
  if (s->spiele != sim_spiele_anteil(o->spiele, o->shard_n, o->shard_k - 1)) {
    *fehler = "it holds " + std::to_string(s->spiele) + " games instead of its share of " +
              std::to_string(o->spiele);
    return false;
  }
  if (s->spiel_zyklen.summe() != s->spiele || s->spiel_takte.summe() != s->spiele ||
      s->spiel_gewinn.summe() != s->spiele || s->spiel_zyklen.wert_summe() != s->zyklen ||
      s->spiel_takte.wert_summe() != s->takte || s->spiel_gewinn.wert_summe() != s->gewonnen) {
    *fehler = "its histograms do not add up to its counts";
    return false;
  }
  return true;
}

bool sim_teile_merge(const std::vector<std::string>& jsons, const std::vector<std::string>& namen,
                     SimStat* s, SimMaschine* m, SimOptionen* o, std::string* fehler) {
  *s = SimStat{};
  if (jsons.empty()) {
    *fehler = "no parts given";
    return false;
  }
  std::vector<SimStat> stat(jsons.size());
  std::vector<SimMaschine> ma(jsons.size());
  std::vector<SimOptionen> op(jsons.size());
  for (size_t i = 0; i < jsons.size(); ++i) {
    std::string f;
    if (!sim_teil_lesen(jsons[i], &stat[i], &ma[i], &op[i], &f)) {
      *fehler = "'" + namen[i] + "': " + f;
      return false;
    }
  }
  const SimOptionen& a = op[0];
  const int n = a.shard_n;
  std::vector<int> wo(size_t(n), -1);
  for (size_t i = 0; i < jsons.size(); ++i) {
    const SimOptionen& b = op[i];
    const char* anders = nullptr;
    if (ma[i].summe != ma[0].summe || ma[i].name != ma[0].name) anders = "the machine";
    else if (b.shard_n != n) anders = "the number of shards";
    else if (b.saat != a.saat) anders = "the seed";
    else if (b.strategie != a.strategie) anders = "the strategy";
    else if (b.spiele != a.spiele) anders = "the number of games";
    else if (b.zeichnen != a.zeichnen) anders = "drawing";
    else if (b.zyklus_grenze != a.zyklus_grenze) anders = "the cycle limit";
    if (anders) {
      *fehler = "'" + namen[i] + "' belongs to another run than '" + namen[0] + "' (" + anders + ")";
      return false;
    }
    int& platz = wo[size_t(b.shard_k - 1)];
    if (platz >= 0) {
      *fehler = "shard " + std::to_string(b.shard_k) + " of " + std::to_string(n) +
                " is given twice ('" + namen[size_t(platz)] + "' and '" + namen[i] + "')";
      return false;
    }
    platz = int(i);
  }
  for (int k = 0; k < n; ++k)
    if (wo[size_t(k)] < 0) {
      *fehler = "shard " + std::to_string(k + 1) + " of " + std::to_string(n) + " is missing";
      return false;
    }
  for (int k = 0; k < n; ++k) sim_stat_merge(s, stat[size_t(wo[size_t(k)])]);
  *m = ma[0];
  *o = a;
  o->worker = n;
  o->shard_k = o->shard_n = 0;
  return true;
}
