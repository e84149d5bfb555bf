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

// Written by sim_part_json and compared by sim_part_read before anything else is taken from the
// file, so both sides must use this one constant.
constexpr const char* kFormat = "mirda-simulate-part";
// The reader accepts exactly this number, with no range of older ones. Nearly every field is
// mandatory on reading, so a field added or renamed on one side alone makes existing parts fail
// with "is missing".
constexpr int kPartVersion = 1;

// ---------------------------------------------------------------------------------------
// Writing.

std::string text_json(const std::string& t) {
  // Bytes outside printable ASCII as \u00XX: the log's CP437 bytes read back as they were.
  std::string r = "\"";
  // The loop variable must be unsigned: with a signed char a byte such as 0x84 would be negative,
  // pass the test for < 0x20 and be printed as ffffff84.
  for (unsigned char c : t) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Six characters and the terminating zero fit: the byte 0x84 becomes a backslash, then
      // u0084.
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", unsigned(c));
      r += b;
    } else {
      r += char(c);
    }
  }
  return r + "\"";
}

std::string number_of(uint64_t v) { return std::to_string(v); }

// 17 significant digits are enough for a double to read back as the same value. Infinity and NaN
// have no JSON number form, and Access::d would refuse them, so they are written as 0.
std::string number_d(double d) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", std::isfinite(d) ? d : 0.0);
  return b;
}

// Tables of several dimensions are passed by the address of their first element and written flat,
// row after row. The reader fills them the same way, so the order of the dimensions is part of the
// format. With n = 0 the result is "[]".
template <typename T>
std::string json_list(const T* a, size_t n) {
  std::string r = "[";
  for (size_t i = 0; i < n; ++i) {
    if (i) r += ",";
    r += std::to_string(a[i]);
  }
  return r + "]";
}

std::string histo(const SimHisto& h) { return json_list(h.n.data(), h.n.size()); }

// ---------------------------------------------------------------------------------------
// Reading: a small JSON reader with bounds (a part is outside input).

struct JsonValue {
  // A fresh node is NUL, which is why the reader's branch for null need not set the kind.
  enum Kind { NUL, BOOL, NUMBER, TEXT, LIST, OBJECT } kind = NUL;
  bool b = false;
  // Kept as text because the target type is known only to Access. Turning it into a double here
  // would lose digits of large counts: 9007199254740993 (2^53 + 1) has no exact double.
  std::string number_of;  // the number as written
  std::string text;
  std::vector<JsonValue> items;
  // An object's names and values, in the order written (two lists: a list of pairs of
  // the type being defined is refused by some standard libraries).
  std::vector<std::string> names;
  std::vector<JsonValue> values;

  // A linear search; with a name written twice the first one counts. The pointer is into this
  // node's own vector, so it holds only as long as the node lives and its values are not added to.
  const JsonValue* field(const char* k) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == k) return &values[i];
    return nullptr;
  }
};

// A recursive descent over the whole text, with p as the only position. The text is held by
// reference and must outlive the reader. Each step returns false on failure, and the callers pass
// that straight up, so the tree may then be half built.
struct JsonReader {
  const std::string& t;
  size_t p = 0;
  std::string error;
  explicit JsonReader(const std::string& s) : t(s) {}

  void blank() {
    while (p < t.size() && (t[p] == ' ' || t[p] == '\n' || t[p] == '\r' || t[p] == '\t')) ++p;
  }
  // Only the first message is kept. The innermost step reports first, so an outer "a key expected"
  // does not hide the "an unknown escape" that caused it. Returning false lets callers write the
  // refusal as one statement.
  bool wrong(const char* was) {
    if (error.empty()) error = std::string(was) + " at byte " + std::to_string(p);
    return false;
  }
  // Expects w to be a fresh node, as it adds to the lists without clearing them. On success p
  // stands just behind the value; blanks after it are left to the caller.
  bool value(JsonValue* w, int depth) {
    // Bounds the recursion, so that input made of a long run of '[' cannot exhaust the stack. The
    // root has depth 0; the deepest value of a part, a number in a row of "batches", has depth 4
    // (root, stat, list, row, number).
    if (depth > 16) return wrong("nested too deeply");
    blank();
    if (p >= t.size()) return wrong("unexpected end");
    const char c = t[p];
    if (c == '{') {
      w->kind = JsonValue::OBJECT;
      ++p;
      blank();
      if (p < t.size() && t[p] == '}') {
        ++p;
        return true;
      }
      for (;;) {
        blank();
        std::string k;
        // text() needs p on the opening quote, so the quote is tested first; the order of the
        // three conditions matters.
        if (p >= t.size() || t[p] != '"' || !text(&k)) return wrong("a key expected");
        blank();
        if (p >= t.size() || t[p] != ':') return wrong("':' expected");
        ++p;
        // Name and value are added together to keep both lists the same length, which
        // JsonValue::field relies on.
        w->names.push_back(k);
        w->values.emplace_back();
        // The pointer to the new last element stays good during the call, because the recursion
        // adds only to the child's own lists. The next round may move the elements, but by then
        // this child is finished.
        if (!value(&w->values.back(), depth + 1)) return false;
        blank();
        // After a comma the loop demands another key, so a comma before the closing brace is
        // refused.
        if (p < t.size() && t[p] == ',') {
          ++p;
          continue;
        }
        if (p < t.size() && t[p] == '}') {
          ++p;
          return true;
        }
        return wrong("',' or '}' expected");
      }
    }
    if (c == '[') {
      w->kind = JsonValue::LIST;
      ++p;
      blank();
      if (p < t.size() && t[p] == ']') {
        ++p;
        return true;
      }
      for (;;) {
        // The element is added before it is read. An empty list has already returned above, so
        // "[]" does not leave a stray entry, while "[1,]" fails on the missing second value.
        w->items.emplace_back();
        if (!value(&w->items.back(), depth + 1)) return false;
        blank();
        if (p < t.size() && t[p] == ',') {
          ++p;
          continue;
        }
        if (p < t.size() && t[p] == ']') {
          ++p;
          return true;
        }
        return wrong("',' or ']' expected");
      }
    }
    if (c == '"') {
      w->kind = JsonValue::TEXT;
      return text(&w->text);
    }
    // compare() cuts the range at the end of the text, so a file that ends in "tr" is handled
    // without reading past it. What follows the word is judged by the caller, which accepts only a
    // separator or the end.
    if (t.compare(p, 4, "true") == 0 || t.compare(p, 5, "false") == 0) {
      w->kind = JsonValue::BOOL;
      w->b = t[p] == 't';
      p += w->b ? 4 : 5;
      return true;
    }
    if (t.compare(p, 4, "null") == 0) {
      p += 4;
      return true;
    }
    // Only the extent of the number is found here; its form is checked by Access when the field is
    // read. The limit of 40 characters leaves room for the 20 digits of the largest count and for
    // the "%.17g" form of number_d.
    const size_t a = p;
    while (p < t.size() && (std::strchr("+-.eE", t[p]) || (t[p] >= '0' && t[p] <= '9'))) ++p;
    if (p == a || p - a > 40) return wrong("a value expected");
    w->kind = JsonValue::NUMBER;
    w->number_of = t.substr(a, p - a);
    return true;
  }
  bool text(std::string* s) {
    ++p;  // the quote
    while (p < t.size() && t[p] != '"') {
      if (t[p] == '\\') {
        if (p + 1 >= t.size()) return wrong("unexpected end");
        const char e = t[p + 1];
        if (e == 'u') {
          // The escape takes six characters from the backslash on, and this test keeps the loop
          // over the four digits inside the text.
          if (p + 6 > t.size()) return wrong("unexpected end");
          unsigned v = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = t[p + 2 + size_t(i)];
            v = v * 16 + unsigned(h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : 99);
          }
          if (v > 0xFF) return wrong("a character above \\u00ff");
          s->push_back(char(v));
          p += 6;
          continue;
        }
        // The short forms \n, \t and the like are refused too; text_json does not write them, as
        // it gives control characters by their code.
        if (e != '"' && e != '\\' && e != '/') return wrong("an unknown escape");
        s->push_back(e);
        p += 2;
        continue;
      }
      s->push_back(t[p++]);
    }
    // The loop also ends at the end of the text, so a missing closing quote has to be told apart
    // here.
    if (p >= t.size()) return wrong("unexpected end");
    ++p;
    return true;
  }
};

// Typed access with one message for the first thing missing or out of range.
struct Access {
  // The first error stays and later ones do not replace it. Getters go on returning 0, an empty
  // text or a null pointer after a failure, so sim_part_read can fetch a long row of fields and
  // test ok() once.
  std::string error;
  bool ok() const { return error.empty(); }
  // A null or non-object o is allowed. If "stat" is missing, all look-ups in it get a null
  // pointer, and the message still names 'stat', because it was set first.
  const JsonValue* field(const JsonValue* o, const char* k) {
    const JsonValue* w = o && o->kind == JsonValue::OBJECT ? o->field(k) : nullptr;
    if (!w && error.empty()) error = std::string("'") + k + "' is missing";
    return w;
  }
  // Digits only, since strtoull by itself would also take blanks and a sign, and turn "-1" into a
  // huge count. 20 digits are the length of 18446744073709551615, the largest value; a larger
  // number of 20 digits is caught by ERANGE.
  uint64_t u(const JsonValue* w, const char* k) {
    if (!w || w->kind != JsonValue::NUMBER || w->number_of.empty() || w->number_of.size() > 20 ||
        w->number_of.find_first_not_of("0123456789") != std::string::npos) {
      if (error.empty()) error = std::string("'") + k + "' is not a whole number";
      return 0;
    }
    // strtoull sets errno only on failure, so a value left by an earlier call must be cleared
    // first.
    errno = 0;
    const unsigned long long v = std::strtoull(w->number_of.c_str(), nullptr, 10);
    if (errno == ERANGE && error.empty()) error = std::string("'") + k + "' is too large";
    return v;
  }
  // Looks the field up by name. The unnamed int only tells this overload from the one above, which
  // takes the value itself with the same two types; callers pass 0.
  uint64_t u(const JsonValue* o, const char* k, int) { return u(field(o, k), k); }
  // The sign is taken off a copy, so that u() can apply its digits-only check to the rest: "-5"
  // becomes "5", is read as 5 and returned as -5.
  int64_t i(const JsonValue* o, const char* k) {
    const JsonValue* w = field(o, k);
    if (w && w->kind == JsonValue::NUMBER && !w->number_of.empty() && w->number_of[0] == '-') {
      JsonValue pos = *w;
      pos.number_of.erase(0, 1);
      const uint64_t v = u(&pos, k);
      if (v > uint64_t(INT64_MAX) && error.empty()) error = std::string("'") + k + "' is too large";
      return -int64_t(v);
    }
    const uint64_t v = u(w, k);
    if (v > uint64_t(INT64_MAX) && error.empty()) error = std::string("'") + k + "' is too large";
    return int64_t(v);
  }
  double d(const JsonValue* o, const char* k) {
    const JsonValue* w = field(o, k);
    if (!w || w->kind != JsonValue::NUMBER) {
      if (error.empty()) error = std::string("'") + k + "' is not a number";
      return 0;
    }
    char* e = nullptr;
    const double v = std::strtod(w->number_of.c_str(), &e);
    // *e is not zero if strtod stopped before the end of the text, so "1.5-2" is refused although
    // it begins with a valid number. Durations may not be negative.
    if ((!e || *e || !std::isfinite(v) || v < 0) && error.empty())
      error = std::string("'") + k + "' is not a number of seconds";
    return v;
  }
  std::string s(const JsonValue* o, const char* k) {
    const JsonValue* w = field(o, k);
    if (w && w->kind == JsonValue::TEXT) return w->text;
    if (error.empty()) error = std::string("'") + k + "' is not a text";
    return "";
  }
  // A list of exactly n (n = SIZE_MAX: at most `max`) whole numbers.
  template <typename T>
  bool numbers(const JsonValue* o, const char* k, T* target, size_t n) {
    const JsonValue* w = field(o, k);
    if (!w) return false;
    // The length must match exactly, because target is a fixed array of n elements. On a mismatch
    // nothing is written to it.
    if (w->kind != JsonValue::LIST || w->items.size() != n) {
      if (error.empty()) error = std::string("'") + k + "' has the wrong number of entries";
      return false;
    }
    for (size_t x = 0; x < n; ++x) target[x] = T(u(&w->items[x], k));
    return ok();
  }
  // The list's length sets the histogram's size, so unlike the fixed tables it has only an upper
  // bound. An empty list is accepted here; whether it fits the counts is checked at the end of
  // sim_part_read.
  bool histo(const JsonValue* o, const char* k, SimHisto* h, size_t max) {
    const JsonValue* w = field(o, k);
    if (!w) return false;
    if (w->kind != JsonValue::LIST || w->items.size() > max) {
      if (error.empty()) error = std::string("'") + k + "' is not a histogram";
      return false;
    }
    h->n.resize(w->items.size());
    for (size_t x = 0; x < w->items.size(); ++x) h->n[x] = u(&w->items[x], k);
    return ok();
  }
  // A list of rows of `width` whole numbers each.
  bool lines_of(const JsonValue* o, const char* k, size_t width, size_t max,
              std::vector<std::vector<uint64_t>>* z) {
    const JsonValue* w = field(o, k);
    if (!w) return false;
    if (w->kind != JsonValue::LIST || w->items.size() > max) {
      if (error.empty()) error = std::string("'") + k + "' is not a list";
      return false;
    }
    for (const JsonValue& r : w->items) {
      if (r.kind != JsonValue::LIST || r.items.size() != width) {
        if (error.empty()) error = std::string("'") + k + "' has a row of the wrong width";
        return false;
      }
      z->emplace_back();
      for (const JsonValue& x : r.items) z->back().push_back(u(&x, k));
    }
    return ok();
  }
};

// Applies to the histograms, batches and stretches: 4194304 entries each. It is tested after the
// JSON has been parsed, so it limits what is taken over into the statistics, not the size of the
// tree.
constexpr size_t kListMax = size_t(1) << 22;  // entries of one list in a part

// The result serves only as yes or no: a non-null pointer if the name was found, null if not, in
// which case *s is left alone. Comparing with sim_strategy_name keeps reading and writing on the
// same names.
const char* strategy_from_name(const std::string& n, SimStrategy* s) {
  for (SimStrategy x : {SIM_AUTO, SIM_COLLECT, SIM_GAMBLE, SIM_RANDOM})
    if (n == sim_strategy_name(x)) {
      *s = x;
      return "";
    }
  return nullptr;
}

// Leading zeros are kept, because the reader insists on exactly 16 digits.
std::string hex16(uint64_t v) {
  char b[20];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

}  // namespace

// Takes the statistics of one shard together with the settings of the whole run: "games_of_run" is
// the total, while "games" under "stat" is this shard's share. The merge needs the first to see
// that parts belong together, the reader needs both to check the share.
std::string sim_part_json(const SimStats& s, const SimMachine& m, const SimOptions& o) {
  std::string j = "{\n";
  j += std::string("  \"format\": \"") + kFormat + "\",\n";
  j += "  \"version\": " + std::to_string(kPartVersion) + ",\n";
  j += "  \"shard\": " + std::to_string(o.shard_k) + ",\n";
  j += "  \"shards\": " + std::to_string(o.shard_n) + ",\n";
  j += "  \"games_of_run\": " + number_of(o.games) + ",\n";
  j += "  \"seed\": " + number_of(o.seed) + ",\n";
  j += std::string("  \"strategy\": \"") + sim_strategy_name(o.strategy) + "\",\n";
  j += std::string("  \"drawing\": ") + (o.draw ? "true" : "false") + ",\n";
  j += "  \"cycle_limit\": " + number_of(o.cycle_limit) + ",\n";
  j += "  \"machine\": {\n";
  j += "    \"name\": " + text_json(m.name) + ",\n";
  j += "    \"checksum\": \"" + hex16(m.sum) + "\",\n";
  j += "    \"game_price\": " + std::to_string(m.game_cost) + ",\n";
  j += "    \"payout_image\": " + json_list(&m.payout_picture[0][0], AUSSP_MAX * AUSSP_EINTR_MAX) + ",\n";
  j += "    \"payout_per_mille\": " + json_list(&m.payout_per_mille[0][0], AUSSP_MAX * AUSSP_EINTR_MAX) + ",\n";
  j += "    \"payout_win_index\": " + json_list(&m.payout_win_ind[0][0], AUSSP_MAX * AUSSP_EINTR_MAX) + ",\n";
  j += "    \"risk_entries\": " + json_list(m.risk_entries, RISIKO_MAX) + ",\n";
  j += "    \"win_lines\": [";
  // Each entry is one text, the row number, a blank and the words, for example "3 some words". The
  // reader splits it at the first blank, so the words may contain blanks themselves.
  for (auto it = m.win_line.begin(); it != m.win_line.end(); ++it)
    j += (it == m.win_line.begin() ? "" : ", ") + text_json(std::to_string(it->first) + " " + it->second);
  j += "]\n";
  j += "  },\n";
  j += "  \"stat\": {\n";
  // Puts a comma after every field, so the last field of "stat" cannot go through it; "log" is
  // therefore added by hand below.
  auto f = [&](const char* k, const std::string& v) { j += std::string("    \"") + k + "\": " + v + ",\n"; };
  f("games", number_of(s.games));
  f("cycles", number_of(s.cycles));
  f("ticks", number_of(s.ticks));
  f("inserted", number_of(s.inserted));
  f("paid_for_games", number_of(s.paid));
  f("won", number_of(s.won));
  f("taken_out", number_of(s.taken_out));
  f("credit_change", std::to_string(s.credit_diff));
  f("games_with_win", number_of(s.hits));
  f("longest_run_without_win", number_of(s.longest_no_win));
  f("special_normal", number_of(s.special_norm));
  f("special_multiplied", number_of(s.special_mult));
  f("series", number_of(s.series));
  f("series_games", number_of(s.series_games));
  f("series_won", number_of(s.series_won));
  f("reel_wins", json_list(s.reel_ind, GWERM_MAX + 1));
  f("payout_wins", json_list(s.payout_ind, GWERM_MAX + 1));
  f("risk_wins", json_list(s.risk_ind, GWERM_MAX + 1));
  f("payout_draws", json_list(&s.payout[0][0], AUSSP_MAX * AUSSP_EINTR_MAX));
  f("risk_results", json_list(&s.risk[0][0][0], RISIKO_MAX * RISIKO_STUF_MAX * RISIKO_STUF_MAX));
  f("risk_games", json_list(s.risk_games, RISIKO_MAX + 1));
  f("reports", number_of(s.reports));
  f("game_cycles", histo(s.game_cycles));
  f("game_ticks", histo(s.game_ticks));
  f("game_won", histo(s.game_win));
  // Batches are rows of [paid, won] and stretches rows of [games, paid, won]. The numbers have no
  // names in the file, so sim_part_read must take them in the same order.
  std::string b = "[";
  for (size_t i = 0; i < s.batches.size(); ++i)
    b += (i ? ",[" : "[") + number_of(s.batches[i].paid) + "," + number_of(s.batches[i].won) + "]";
  f("batches", b + "]");
  b = "[";
  for (size_t i = 0; i < s.stretches.size(); ++i)
    b += (i ? ",[" : "[") + number_of(s.stretches[i].games) + "," + number_of(s.stretches[i].paid) + "," +
         number_of(s.stretches[i].won) + "]";
  f("stretches", b + "]");
  f("system_calls", number_of(s.system_call_count));
  f("system_call_workers", number_of(s.system_call_worker_count));
  f("host_seconds", number_d(s.wall_seconds));
  f("host_seconds_slowest", number_d(s.wall_max));
  b = "[";
  for (size_t i = 0; i < s.log_head.size(); ++i) b += (i ? ", " : "") + text_json(s.log_head[i]);
  j += "    \"log\": " + b + "]\n";
  j += "  }\n}\n";
  return j;
}

// Works in three stages: the JSON syntax, then all fields through one Access, then checks of the
// values against each other. The three targets are reset at the start and filled as reading goes
// on, so after a false return they may hold part of the data and must not be used.
bool sim_part_read(const std::string& json, SimStats* s, SimMachine* m, SimOptions* o,
                    std::string* error) {
  *s = SimStats{};
  *m = SimMachine{};
  *o = SimOptions{};
  JsonValue w;
  JsonReader l(json);
  if (!l.value(&w, 0)) {
    *error = "not JSON: " + l.error;
    return false;
  }
  // value() stops behind the closing brace; without this test two parts joined in one file would
  // pass as the first of them.
  l.blank();
  if (l.p != json.size()) {
    *error = "not JSON: text after the end";
    return false;
  }
  Access z;
  // Format and version come before the other fields, so that a foreign file gets a plain message
  // and not a complaint about some missing field.
  if (w.kind != JsonValue::OBJECT || z.s(&w, "format") != kFormat) {
    *error = "not a partial result of mirda-tool simulate --shard";
    return false;
  }
  if (z.u(&w, "version", 0) != uint64_t(kPartVersion)) {
    *error = "a partial result of another version";
    return false;
  }
  o->shard_k = int(z.u(&w, "shard", 0));
  o->shard_n = int(z.u(&w, "shards", 0));
  o->games = z.u(&w, "games_of_run", 0);
  o->seed = z.u(&w, "seed", 0);
  if (!strategy_from_name(z.s(&w, "strategy"), &o->strategy) && z.ok()) z.error = "unknown strategy";
  const JsonValue* drawing = z.field(&w, "drawing");
  if (drawing && drawing->kind != JsonValue::BOOL && z.ok()) z.error = "'drawing' is not true or false";
  o->draw = drawing && drawing->b;
  o->cycle_limit = z.u(&w, "cycle_limit", 0);
  const JsonValue* mw = z.field(&w, "machine");
  m->name = z.s(mw, "name");
  const std::string sum = z.s(mw, "checksum");
  // The length and digits are checked beforehand because strtoull would quietly stop at the first
  // character that is not a hex digit.
  if (z.ok() && (sum.size() != 16 || sum.find_first_not_of("0123456789abcdef") != std::string::npos))
    z.error = "'checksum' is not 16 hex digits";
  m->sum = z.ok() ? std::strtoull(sum.c_str(), nullptr, 16) : 0;
  m->game_cost = int(z.u(mw, "game_price", 0));
  // Tables of the machine: signed values (-1 ends a block).
  auto table = [&](const char* k, int* target, size_t n) {
    const JsonValue* t = z.field(mw, k);
    if (!t) return;
    if (t->kind != JsonValue::LIST || t->items.size() != n) {
      if (z.ok()) z.error = std::string("'") + k + "' has the wrong number of entries";
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      // Access::i looks a value up by name, but list entries have none. Each entry is therefore
      // wrapped in an object with the single field k, which also puts the table's name into the
      // message.
      JsonValue x;
      x.kind = JsonValue::OBJECT;
      x.names.push_back(k);
      x.values.push_back(t->items[i]);
      const int64_t v = z.i(&x, k);
      // The range covers signed as well as unsigned 16-bit values, so the conversion to int below
      // cannot lose anything.
      if (v < -32768 || v > 65535) {
        if (z.ok()) z.error = std::string("'") + k + "' holds a value out of range";
        return;
      }
      target[i] = int(v);
    }
  };
  table("payout_image", &m->payout_picture[0][0], AUSSP_MAX * AUSSP_EINTR_MAX);
  table("payout_per_mille", &m->payout_per_mille[0][0], AUSSP_MAX * AUSSP_EINTR_MAX);
  table("payout_win_index", &m->payout_win_ind[0][0], AUSSP_MAX * AUSSP_EINTR_MAX);
  table("risk_entries", m->risk_entries, RISIKO_MAX);
  m->win_line.clear();
  // Looked up on the node directly and not through Access, so a part without "win_lines" is no
  // error and leaves the map empty.
  if (const JsonValue* wl = mw ? mw->field("win_lines") : nullptr) {
    if (wl->kind != JsonValue::LIST) {
      if (z.ok()) z.error = "'win_lines' is not a list";
    } else {
      for (const JsonValue& e : wl->items) {
        char* end_ptr = nullptr;
        const long row = e.kind == JsonValue::TEXT ? std::strtol(e.text.c_str(), &end_ptr, 10) : -1;
        // For "3 some words" strtol gives 3 and leaves end_ptr on the blank; the words start one
        // character later. For an entry that is not text row is -1, and the first condition
        // already refuses it. A second entry for the same row replaces the first.
        if (row < 0 || row >= GWERM_MAX || end_ptr == nullptr || *end_ptr != ' ') {
          if (z.ok()) z.error = "'win_lines' holds an entry that is no \"ROW words\"";
          break;
        }
        m->win_line[int(row)] = std::string(end_ptr + 1);
      }
    }
  }

  const JsonValue* st = z.field(&w, "stat");
  s->games = z.u(st, "games", 0);
  s->cycles = z.u(st, "cycles", 0);
  s->ticks = z.u(st, "ticks", 0);
  s->inserted = z.u(st, "inserted", 0);
  s->paid = z.u(st, "paid_for_games", 0);
  s->won = z.u(st, "won", 0);
  s->taken_out = z.u(st, "taken_out", 0);
  s->credit_diff = z.i(st, "credit_change");
  s->hits = z.u(st, "games_with_win", 0);
  s->longest_no_win = z.u(st, "longest_run_without_win", 0);
  s->special_norm = z.u(st, "special_normal", 0);
  s->special_mult = z.u(st, "special_multiplied", 0);
  s->series = z.u(st, "series", 0);
  s->series_games = z.u(st, "series_games", 0);
  s->series_won = z.u(st, "series_won", 0);
  z.numbers(st, "reel_wins", s->reel_ind, GWERM_MAX + 1);
  z.numbers(st, "payout_wins", s->payout_ind, GWERM_MAX + 1);
  z.numbers(st, "risk_wins", s->risk_ind, GWERM_MAX + 1);
  z.numbers(st, "payout_draws", &s->payout[0][0], AUSSP_MAX * AUSSP_EINTR_MAX);
  z.numbers(st, "risk_results", &s->risk[0][0][0], RISIKO_MAX * RISIKO_STUF_MAX * RISIKO_STUF_MAX);
  z.numbers(st, "risk_games", s->risk_games, RISIKO_MAX + 1);
  s->reports = z.u(st, "reports", 0);
  z.histo(st, "game_cycles", &s->game_cycles, kListMax);
  z.histo(st, "game_ticks", &s->game_ticks, kListMax);
  z.histo(st, "game_won", &s->game_win, kListMax);
  std::vector<std::vector<uint64_t>> lines_of;
  if (z.lines_of(st, "batches", 2, kListMax, &lines_of))
    for (const auto& r : lines_of) s->batches.push_back(SimBatch{r[0], r[1]});
  // The vector is used again with another width; rows left from the batches would otherwise be
  // taken for stretches.
  lines_of.clear();
  if (z.lines_of(st, "stretches", 3, kListMax, &lines_of))
    for (const auto& r : lines_of) s->stretches.push_back(SimStretch{r[0], r[1], r[2]});
  s->system_call_count = z.u(st, "system_calls", 0);
  s->system_call_worker_count = z.u(st, "system_call_workers", 0);
  s->wall_seconds = z.d(st, "host_seconds");
  s->wall_max = z.d(st, "host_seconds_slowest");
  const JsonValue* lg = z.field(st, "log");
  if (lg && (lg->kind != JsonValue::LIST || lg->items.size() > 64) && z.ok()) z.error = "'log' is not a list";
  if (lg && z.ok())
    for (const JsonValue& x : lg->items) {
      if (x.kind != JsonValue::TEXT) {
        z.error = "'log' holds something other than text";
        break;
      }
      s->log_head.push_back(x.text);
    }
  // A part is one worker's result.
  s->worker_batches.push_back(int32_t(s->batches.size()));
  s->worker_stretches.push_back(int32_t(s->stretches.size()));
  // The one place where the errors collected since the version check are acted on. It must come
  // before the checks below, which would otherwise judge zeros put in for unreadable fields.
  if (!z.ok()) {
    *error = z.error;
    return false;
  }
  // Shards count from 1. The merge relies on this test: it makes a table of shard_n entries and
  // uses shard_k - 1 as an index into it.
  if (o->shard_n < 1 || o->shard_n > 100000 || o->shard_k < 1 || o->shard_k > o->shard_n) {
    *error = "shard " + std::to_string(o->shard_k) + " of " + std::to_string(o->shard_n) +
              " is not a shard";
    return false;
  }
  // sim_games_share counts shards from 0, hence the - 1. A shard that was stopped early or holds
  // another shard's games is refused here.
  if (s->games != sim_games_share(o->games, o->shard_n, o->shard_k - 1)) {
    *error = "it holds " + std::to_string(s->games) + " games instead of its share of " +
              std::to_string(o->games);
    return false;
  }
  // Each game must appear once in each of the three histograms, and the values recorded there must
  // add up to the totals written separately. A count changed in only one of the two places is
  // noticed this way.
  if (s->game_cycles.sum() != s->games || s->game_ticks.sum() != s->games ||
      s->game_win.sum() != s->games || s->game_cycles.value_sum() != s->cycles ||
      s->game_ticks.value_sum() != s->ticks || s->game_win.value_sum() != s->won) {
    *error = "its histograms do not add up to its counts";
    return false;
  }
  return true;
}

// names runs parallel to jsons and is used for messages only, but needs an entry for each part.
// All checks come before the first addition: on failure *s is empty, and *m and *o are untouched.
bool sim_parts_merge(const std::vector<std::string>& jsons, const std::vector<std::string>& names,
                     SimStats* s, SimMachine* m, SimOptions* o, std::string* error) {
  *s = SimStats{};
  if (jsons.empty()) {
    *error = "no parts given";
    return false;
  }
  std::vector<SimStats> stat(jsons.size());
  std::vector<SimMachine> ma(jsons.size());
  std::vector<SimOptions> op(jsons.size());
  for (size_t i = 0; i < jsons.size(); ++i) {
    std::string f;
    if (!sim_part_read(jsons[i], &stat[i], &ma[i], &op[i], &f)) {
      *error = "'" + names[i] + "': " + f;
      return false;
    }
  }
  // The first part given is the measure for the others, whatever its shard number. Its shard_n is
  // at least 1, as sim_part_read has checked.
  const SimOptions& a = op[0];
  const int n = a.shard_n;
  // For each shard the index of its part, -1 while none is known. Parts given as shards 2, 3, 1 of
  // 3 lead to {2, 0, 1}, so stat[2] is added first, then stat[0] and stat[1].
  std::vector<int> wo(size_t(n), -1);
  for (size_t i = 0; i < jsons.size(); ++i) {
    const SimOptions& b = op[i];
    const char* differs = nullptr;
    if (ma[i].sum != ma[0].sum || ma[i].name != ma[0].name) differs = "the machine";
    else if (b.shard_n != n) differs = "the number of shards";
    else if (b.seed != a.seed) differs = "the seed";
    else if (b.strategy != a.strategy) differs = "the strategy";
    else if (b.games != a.games) differs = "the number of games";
    else if (b.draw != a.draw) differs = "drawing";
    else if (b.cycle_limit != a.cycle_limit) differs = "the cycle limit";
    else if (ma[i].win_line != ma[0].win_line) differs = "the names of the win rows (--namen)";
    if (differs) {
      *error = "'" + names[i] + "' belongs to another run than '" + names[0] + "' (" + differs + ")";
      return false;
    }
    // The index is in range because shard_k is at most the part's own shard_n, and that was just
    // found equal to n.
    int& slot = wo[size_t(b.shard_k - 1)];
    if (slot >= 0) {
      *error = "shard " + std::to_string(b.shard_k) + " of " + std::to_string(n) +
                " is given twice ('" + names[size_t(slot)] + "' and '" + names[i] + "')";
      return false;
    }
    slot = int(i);
  }
  // Names the first gap only. With more parts than shards the loop above has already stopped at a
  // shard given twice.
  for (int k = 0; k < n; ++k)
    if (wo[size_t(k)] < 0) {
      *error = "shard " + std::to_string(k + 1) + " of " + std::to_string(n) + " is missing";
      return false;
    }
  // Goes by shard number, so the order in which the files were given has no influence on the
  // result.
  for (int k = 0; k < n; ++k) sim_stats_merge(s, stat[size_t(wo[size_t(k)])]);
  *m = ma[0];
  *o = a;
  // The merged result stands for a run with one worker per shard. The shard numbers are cleared as
  // it is no longer a part; games, copied from the first part, is already the total of the run.
  o->worker = n;
  o->shard_k = o->shard_n = 0;
  return true;
}
