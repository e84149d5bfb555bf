// SPDX-License-Identifier: GPL-3.0-or-later
// Manual files: the text source, the canonical file layout, and the check of a file.
#include "manual_text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "check.h"
#include "base/cp437.h"
#include "files/m_ls.h"
#include "data/records.h"
#include "ui/anleit.h"
#include "ui/dialoge.h"
#include "tool.h"

namespace {

// Used when the text has no @zeilenlaenge directive.
constexpr int kDefaultLineLength = 69;

// Strict UTF-8 -> CP437: false for a character the code page lacks or a broken sequence.
bool to_cp437(const std::string& s, std::string* out) {
  // On false, *out holds the characters converted so far, so a caller must not use it then.
  out->clear();
  for (size_t i = 0; i < s.size();) {
    char32_t u;
    size_t len;
    if (!cp437::utf8_next(s, i, &u, &len)) return false;
    const int b = cp437::from_unicode(u);
    // Zero is refused along with the failures: a NUL inside a line would end its text early, and
    // anl_to_text rejects such a record.
    if (b <= 0) return false;
    *out += char(b);
    i += len;
  }
  return true;
}

// Accepts letters, digits, '_', '-' and '.', but not digits alone: references and ranges try
// as_number first, so a label "12" could never be reached, while "12a" can.
bool is_name(const std::string& s) {
  if (s.empty()) return false;
  bool digits = true;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
      return false;
    if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
  }
  return !digits;
}

// A decimal number, or a hexadecimal one with 0x (a leading 0 is no octal mark).
bool as_number(const std::string& s, long long* v) {
  // The whole string must be a number: "010" gives 10, "0x10" gives 16, and "0x", "12 " and a
  // value beyond 64 bits give false. *v may be written even then.
  if (s.empty()) return false;
  const size_t z = s[0] == '-' || s[0] == '+' ? 1 : 0;
  const bool hex = s.size() > z + 2 && s[z] == '0' && (s[z + 1] == 'x' || s[z + 1] == 'X');
  // strtoll would skip leading blanks by itself; asking for a digit right after the optional sign
  // refuses those. A letter that passes here in a decimal number still fails below, because
  // strtoll stops at it.
  if (s.size() == z || !std::isxdigit(static_cast<unsigned char>(s[hex ? z + 2 : z]))) return false;
  char* end = nullptr;
  errno = 0;
  *v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
  return end != nullptr && *end == 0 && errno == 0;
}

// memcpy is used because header fields need not lie on their natural boundary (the 32-bit ones at
// 2, 6 and 10 do not). Neither function checks pos; the caller must have sized d first.
void put16(std::vector<uint8_t>& d, size_t pos, uint16_t v) { std::memcpy(&d[pos], &v, 2); }
void put32(std::vector<uint8_t>& d, size_t pos, uint32_t v) { std::memcpy(&d[pos], &v, 4); }

// One line of the manual as parsed, before the labels are resolved. A reference by name waits in
// reference_name until the whole text is read and then overwrites verweis.
struct ManualLine {
  uint16_t kind = 0;
  std::string text;  // CP437
  std::string reference_name;
  // 0xFFFF means that the line refers to nothing; it is also the value stored in the file.
  long long verweis = 0xFFFF;
  int source_line = 0;  // source line
};

struct PrintRange {
  std::string from_name, to_name;
  long long from = 0, to = 0;
  int source_line = 0;
};

// Header fields that a text may set explicitly (working fields and their kin).
struct HeaderField {
  // `off` is the byte position in the file and `width` is 2 or 4; the readers and writers treat
  // anything other than 2 as 4.
  const char* name;
  size_t off;
  int width;
};
// Writing, reading back and checking all go through this table. The fields cover bytes 20 to 49
// without a gap; the range starts follow at 50 and the range ends at 130.
const HeaderField kHeader[] = {
    {"x1", 20, 2},         {"y1", 22, 2},       {"x2", 24, 2},
    {"y2", 26, 2},         {"xa", 28, 2},       {"ya", 30, 2},
    {"zeil_max", 32, 4},   {"zeil_len_akt", 36, 2}, {"zeil_angez", 38, 4},
    {"mark_anf", 42, 4},   {"mark_end", 46, 4},
};
// The value a field has when the text does not name it. anl_to_text leaves out fields with this
// value and anl_from_text puts it back, so both must use the same defaults.
int64_t header_default(const HeaderField& f) {
  return f.off == 42 || f.off == 46 ? int64_t(ANL_KEIN_MARK) : 0;
}
// The value is sign-extended: the bytes FF FF of a 2-byte field read as -1, are written as "-1" in
// the text, and become FF FF again through put16.
int64_t read_le(const std::vector<uint8_t>& d, size_t off, int width) {
  if (width == 2) {
    int16_t v;
    std::memcpy(&v, &d[off], 2);
    return v;
  }
  int32_t v;
  std::memcpy(&v, &d[off], 4);
  return v;
}
// The caller must have made sure that off + 4 lies inside d; the same holds for read_u16 with 2
// bytes.
uint32_t read_u32(const std::vector<uint8_t>& d, size_t off) {
  uint32_t v;
  std::memcpy(&v, &d[off], 4);
  return v;
}
uint16_t read_u16(const std::vector<uint8_t>& d, size_t off) {
  uint16_t v;
  std::memcpy(&v, &d[off], 2);
  return v;
}

}  // namespace

// The sum covers the bytes from kopflen to the end, so changes to the header or the offsets do not
// alter it. The result is 0 for a short file, a kopflen outside the file, or a manual without
// lines, where kopflen equals the file size.
uint32_t anl_checksum(const std::vector<uint8_t>& anl) {
  if (anl.size() < ANL_ZEIL_OFFSET) return 0;
  const uint32_t kopflen = read_u32(anl, 6);
  if (kopflen >= anl.size()) return 0;
  return s_pruefsum(anl.data() + kopflen, uint32_t(anl.size() - kopflen));
}

int anl_text_width() {
  // The dialog stands centred on whole columns; its element 1 is the text area.
  const int bx = 8 * ((80 - hl_ereig[0].x2 / 8) / 2);
  // Both edges are rounded down to whole columns before subtracting, which can differ from
  // dividing the width: with bx 16, x1 15 and x2 104 this gives 15 - 3 = 12, while (104 - 15) / 8
  // gives 11.
  return (bx + hl_ereig[1].x2) / 8 - (bx + hl_ereig[1].x1) / 8;
}

// Works in passes: parse the lines, resolve labels, check widths, then lay out the file. It stops
// at the first problem. *anl is untouched until the layout begins, but the size limit is tested
// after that, so the caller must ignore *anl on false.
bool anl_from_text(const std::string& text, std::vector<uint8_t>* anl, std::string* error) {
  std::vector<ManualLine> lines;
  std::vector<PrintRange> print(20);
  std::vector<bool> print_set(20, false);
  // Label to zero-based line index. Only text lines count; directives and "@#" comments take no
  // index.
  std::map<std::string, long long> labels;
  long long version = 1, zeil_len = kDefaultLineLength;
  bool checksum_set = false;
  long long stored_checksum = 0;
  std::map<std::string, long long> header;

  int nr = 0;
  size_t pos = 0;
  // The loop ends when the text is used up, so a final newline adds no empty line: "a\n" is one
  // line and "a\n\n" is two.
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string z = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    ++nr;
    if (!z.empty() && z.back() == '\r') z.pop_back();
    auto problem = [&](const std::string& m) {
      *error = fmt("line %d: ", nr) + m;
      return false;
    };
    // A carriage return is a line end; inside a line no manual text can hold it.
    if (z.find('\r') != std::string::npos) return problem("a carriage return inside the line");
    ManualLine line;
    line.source_line = nr;
    std::string raw;
    // Dropping one '@' leaves the rest as plain text, so "@@[x]" gives "@[x]". This test has to
    // come before the general '@' branch, which would take the line for a directive.
    if (z.rfind("@@", 0) == 0) {
      raw = z.substr(1);
    } else if (z.rfind("@#", 0) == 0) {
      continue;
    } else if (z.rfind("@[", 0) == 0) {
      size_t close_at = z.find(']');
      if (close_at == std::string::npos) return problem("'@[' without ']'");
      std::string attr = z.substr(2, close_at - 2);
      raw = z.substr(close_at + 1);
      // Exactly one blank is removed and further ones belong to the text: "@[h]  x" gives " x".
      // With nothing after ']' the line is empty but keeps its attributes.
      if (!raw.empty()) {
        if (raw[0] != ' ') return problem("a blank must follow ']' before the text");
        raw.erase(0, 1);
      }
      size_t a = 0;
      // `<=` together with the step to size + 1 handles the last piece once: for "h,:a" (size 4),
      // a goes 0, 2, 5. An empty list runs once and its empty piece is skipped.
      while (a <= attr.size()) {
        size_t k = attr.find(',', a);
        std::string t = attr.substr(a, k == std::string::npos ? std::string::npos : k - a);
        a = k == std::string::npos ? attr.size() + 1 : k + 1;
        while (!t.empty() && t[0] == ' ') t.erase(0, 1);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (t.empty()) continue;
        long long v;
        if (t == "h") {
          line.kind = 2;
        } else if (t.rfind("art=", 0) == 0) {
          if (!as_number(t.substr(4), &v) || v < 0 || v > 0xFFFF)
            return problem("art=N needs a number 0-65535");
          line.kind = uint16_t(v);
        } else if (t[0] == ':') {
          std::string n = t.substr(1);
          if (!is_name(n)) return problem("bad label '" + n + "'");
          if (labels.count(n)) return problem("label '" + n + "' is defined twice");
          // The line is appended only after its attributes are parsed, so the present size is the
          // index it will get. One line may carry several labels.
          labels[n] = (long long)lines.size();
        } else if (t[0] == '>') {
          std::string n = t.substr(1);
          if (as_number(n, &v)) {
            // The number is not compared with the number of lines, so a reference past the end
            // survives the conversion; anl_check reports it.
            if (v < 0 || v > 0xFFFF) return problem("a reference is a line 0-65535");
            line.verweis = v;
          } else if (is_name(n)) {
            // Only the name is kept here because the label may be defined further down.
            line.reference_name = n;
          } else {
            return problem("bad reference '" + n + "'");
          }
        } else {
          return problem("unknown line attribute '" + t + "'");
        }
      }
    } else if (!z.empty() && z[0] == '@') {
      // directives
      std::vector<std::string> w;
      size_t a = 1;
      while (a < z.size()) {
        while (a < z.size() && z[a] == ' ') ++a;
        if (a >= z.size()) break;
        size_t e = z.find(' ', a);
        w.push_back(z.substr(a, e == std::string::npos ? std::string::npos : e - a));
        a = e == std::string::npos ? z.size() : e;
      }
      long long v;
      if (w.empty()) return problem("empty directive (write '@@' for a line beginning with '@')");
      // Each branch tests the word count before it touches the arguments, and as_number fills v as
      // part of the condition. A known directive with a bad argument therefore falls through to
      // the general message at the end.
      if (w[0] == "version" && w.size() == 2 && as_number(w[1], &v) && v >= 0 && v <= 0xFFFF) {
        version = v;
      } else if (w[0] == "zeilenlaenge" && w.size() == 2 && as_number(w[1], &v) && v >= 1 &&
                 v <= 32767) {
        // The limit is 32767 because the field is read back as a signed 16-bit number.
        zeil_len = v;
      } else if (w[0] == "pruefsumme" && w.size() == 2 && as_number(w[1], &v) && v >= 0 &&
                 v <= 0xFFFFFFFFLL) {
        // A separate flag is needed because 0 is a valid checksum to ask for.
        checksum_set = true;
        stored_checksum = v;
      } else if (w[0] == "kopf" && w.size() == 3 && as_number(w[2], &v)) {
        bool found = false;
        for (const HeaderField& f : kHeader) found = found || w[1] == f.name;
        if (!found) return problem("unknown header field '" + w[1] + "'");
        header[w[1]] = v;
      } else if (w[0] == "druck" && w.size() == 4 && as_number(w[1], &v) && v >= 0 && v < 20) {
        PrintRange d;
        d.source_line = nr;
        long long x;
        if (as_number(w[2], &x)) d.from = x;
        else if (is_name(w[2])) d.from_name = w[2];
        else return problem("bad range start '" + w[2] + "'");
        if (as_number(w[3], &x)) d.to = x;
        else if (is_name(w[3])) d.to_name = w[3];
        else return problem("bad range end '" + w[3] + "'");
        // A second @druck with the same number replaces the first.
        print[size_t(v)] = d;
        print_set[size_t(v)] = true;
      } else {
        return problem("unknown or malformed directive '" + z + "'");
      }
      continue;
    } else {
      raw = z;
    }
    // From here on one byte is one character, which the width check and the stored text length
    // rely on.
    if (!to_cp437(raw, &line.text))
      return problem("a character that code page 437 cannot show, or broken UTF-8");
    lines.push_back(line);
  }

  // References and ranges by label.
  for (ManualLine& line : lines)
    if (!line.reference_name.empty()) {
      if (!labels.count(line.reference_name)) {
        *error = fmt("line %d: no label '%s'", line.source_line, line.reference_name.c_str());
        return false;
      }
      line.verweis = labels[line.reference_name];
    }
  for (PrintRange& d : print) {
    // The pairs hold pointers into d, so the resolved index lands in the range itself. Ranges
    // given by number or not at all have empty names and are passed over.
    for (auto [name, target] : {std::pair{&d.from_name, &d.from}, std::pair{&d.to_name, &d.to}})
      if (!name->empty()) {
        if (!labels.count(*name)) {
          *error = fmt("line %d: no label '%s'", d.source_line, name->c_str());
          return false;
        }
        *target = labels[*name];
      }
  }

  // Every line fits the manual dialog's text area: the dialog shows the first
  // min(line length, area width) characters of a line and cuts off the rest (a
  // statistics line loses its "$" on screen).
  const int area = anl_text_width();
  // This has to wait for the end of the text, since @zeilenlaenge may stand after the lines it
  // applies to.
  const int visible_max = int(zeil_len) < area ? int(zeil_len) : area;
  for (const ManualLine& line : lines) {
    const size_t width = line.text.size() - (!line.text.empty() && line.text[0] == '$' ? 1 : 0);
    if (width > size_t(visible_max)) {
      *error = fmt("line %d: %zu characters, wider than the %d of the manual dialog's text area",
                   line.source_line, width, visible_max);
      return false;
    }
  }

  // The file: header, offsets, records.
  const uint32_t n = uint32_t(lines.size());
  // kopflen is the fixed header plus one 4-byte offset per line; the line records start right
  // behind it.
  const uint32_t kopflen = ANL_ZEIL_OFFSET + 4 * n;
  std::vector<uint8_t>& d = *anl;
  d.assign(kopflen, 0);
  std::vector<uint32_t> offs;
  uint32_t textlen = 0;
  for (const ManualLine& line : lines) {
    // Offsets count from kopflen, not from the start of the file. The line "Hallo" takes 6 bytes
    // of record head, 5 of text and 1 NUL, so the next offset is 12 higher.
    offs.push_back(textlen);
    const uint32_t len = uint32_t(sizeof(ANLEIT_ZEIL) + line.text.size() + 1);
    if (line.text.size() > 0xFFFF) {
      *error = fmt("line %d: the line is too long", line.source_line);
      return false;
    }
    d.resize(d.size() + len, 0);
    // Taken only after the resize, which may move the buffer. The resize also fills with zeros,
    // and that supplies the NUL behind the text.
    uint8_t* r = &d[kopflen + textlen];
    const uint16_t kind = line.kind, verw = uint16_t(line.verweis), tl = uint16_t(line.text.size());
    std::memcpy(r, &kind, 2);
    std::memcpy(r + 2, &verw, 2);
    std::memcpy(r + 4, &tl, 2);
    std::memcpy(r + 6, line.text.data(), line.text.size());
    textlen += len;
  }
  // A line costs at least 11 bytes with its offset, so a file that passes has fewer than 6000
  // lines and a label's index fits the 16 bits of verweis.
  if (d.size() >= 65536) {
    *error = fmt("the manual would have %zu bytes; a manual file is below 65536", d.size());
    return false;
  }
  put16(d, 0, uint16_t(version));
  put32(d, 6, kopflen);
  put32(d, 10, textlen);
  // The field holds the index of the last line, not the count: 3 lines give 2 and an empty manual
  // gives -1.
  put32(d, 14, uint32_t(int32_t(n) - 1));
  put16(d, 18, uint16_t(zeil_len));
  for (const HeaderField& f : kHeader) {
    const int64_t v = header.count(f.name) ? header[f.name] : header_default(f);
    // The cast keeps the bits of negative values, so -1 becomes FFFF or FFFFFFFF.
    if (f.width == 2) put16(d, f.off, uint16_t(v));
    else put32(d, f.off, uint32_t(v));
  }
  for (int k = 0; k < 20; ++k) {
    put32(d, 50 + 4 * size_t(k), uint32_t(int32_t(print[size_t(k)].from)));
    put32(d, 130 + 4 * size_t(k), uint32_t(int32_t(print[size_t(k)].to)));
  }
  for (uint32_t i = 0; i < n; ++i) put32(d, ANL_ZEIL_OFFSET + 4 * i, offs[i]);
  // Comes last because anl_checksum reads kopflen from the header and sums the finished records.
  put32(d, 2, checksum_set ? uint32_t(stored_checksum) : anl_checksum(d));
  return true;
}

// Accepts only the layout that anl_from_text writes, with records back to back in line order,
// because the text has no way to express gaps or shared records. *out is written only after the
// checks have passed.
bool anl_to_text(const std::vector<uint8_t>& d, std::string* out, std::string* error) {
  if (d.size() < ANL_ZEIL_OFFSET) {
    *error = fmt("%zu bytes, shorter than the %d-byte manual header", d.size(), ANL_ZEIL_OFFSET);
    return false;
  }
  const uint32_t kopflen = read_u32(d, 6), textlen = read_u32(d, 10);
  const int32_t zeil_anz = int32_t(read_u32(d, 14));
  // The sum is done in 64 bits so that a huge line count cannot wrap round to a matching value.
  // Once this holds, the whole offset table lies inside the file.
  if (zeil_anz < -1 || int64_t(kopflen) != ANL_ZEIL_OFFSET + 4 * (int64_t(zeil_anz) + 1) ||
      kopflen > d.size()) {
    *error = fmt("kopflen %u does not match %lld lines: not the layout this converter writes",
                 kopflen, (long long)zeil_anz + 1);
    return false;
  }
  if (uint64_t(kopflen) + textlen != d.size()) {
    *error = fmt("kopflen %u + textlen %u is not the file length %zu", kopflen, textlen, d.size());
    return false;
  }
  struct Rec {
    uint16_t kind, verweis;
    std::string text;
  };
  std::vector<Rec> recs;
  uint32_t expected = 0;
  for (int32_t i = 0; i <= zeil_anz; ++i) {
    const uint32_t off = read_u32(d, ANL_ZEIL_OFFSET + 4 * size_t(i));
    // Each record must begin where the last one ended, and its head must fit in the file before
    // the fields are read.
    if (off != expected || uint64_t(kopflen) + off + sizeof(ANLEIT_ZEIL) > d.size()) {
      *error = fmt("line %d: its record is not where the previous one ends", i);
      return false;
    }
    const size_t r = kopflen + off;
    Rec rec{read_u16(d, r), read_u16(d, r + 2), {}};
    const uint16_t tl = read_u16(d, r + 4);
    const size_t t = r + sizeof(ANLEIT_ZEIL);
    // The bounds test comes first because the other two read d. A NUL inside the text would make
    // the stored length disagree with the terminated string.
    if (t + tl >= d.size() || d[t + tl] != 0 ||
        std::memchr(&d[t], 0, tl) != nullptr) {
      *error = fmt("line %d: textlen %u is not the length of its text", i, tl);
      return false;
    }
    rec.text.assign(reinterpret_cast<const char*>(&d[t]), tl);
    // A line break would split the record into two lines when the text is read back.
    for (char c : rec.text)
      if (c == '\n' || c == '\r') {
        *error = fmt("line %d: the text holds a line break", i);
        return false;
      }
    recs.push_back(rec);
    expected = off + uint32_t(sizeof(ANLEIT_ZEIL)) + tl + 1;
  }
  if (uint64_t(kopflen) + expected != d.size()) {
    *error = "bytes after the last line record";
    return false;
  }

  // Lines that get a label: reference targets and range ends inside the manual.
  std::set<int64_t> targets;
  for (const Rec& r : recs)
    if (r.verweis != 0xFFFF && r.verweis <= zeil_anz) targets.insert(r.verweis);
  int32_t from[20], to[20];
  for (int k = 0; k < 20; ++k) {
    from[k] = int32_t(read_u32(d, 50 + 4 * size_t(k)));
    to[k] = int32_t(read_u32(d, 130 + 4 * size_t(k)));
    if (from[k] != 0 || to[k] != 0) {
      if (from[k] >= 0 && from[k] <= zeil_anz) targets.insert(from[k]);
      if (to[k] >= 0 && to[k] <= zeil_anz) targets.insert(to[k]);
    }
  }
  // Targets are written as "L" and the zero-based index, so the first line is L0; numbers outside
  // the manual stay plain. Labels let lines be inserted later without renumbering the references.
  auto ref = [&](int64_t z) {
    return targets.count(z) ? fmt("L%lld", (long long)z) : fmt("%lld", (long long)z);
  };

  std::string& o = *out;
  o = "@# manual source (mirda-tool convert); syntax in docs/manual-text.md\n";
  o += fmt("@version %u\n", read_u16(d, 0));
  o += fmt("@zeilenlaenge %d\n", int(int16_t(read_u16(d, 18))));
  // Written only when the stored sum differs from the computed one; otherwise an edited text would
  // carry a stale sum instead of getting a new one.
  if (read_u32(d, 2) != anl_checksum(d)) o += fmt("@pruefsumme %u\n", read_u32(d, 2));
  for (const HeaderField& f : kHeader) {
    const int64_t v = read_le(d, f.off, f.width);
    if (v != header_default(f)) o += fmt("@kopf %s %lld\n", f.name, (long long)v);
  }
  for (int k = 0; k < 20; ++k)
    if (from[k] != 0 || to[k] != 0)
      o += fmt("@druck %d %s %s\n", k, ref(from[k]).c_str(), ref(to[k]).c_str());
  for (int32_t i = 0; i <= zeil_anz; ++i) {
    const Rec& r = recs[size_t(i)];
    std::vector<std::string> attr;
    if (r.kind == 2) attr.push_back("h");
    else if (r.kind != 0) attr.push_back(fmt("art=%u", r.kind));
    if (targets.count(i)) attr.push_back(fmt(":L%d", i));
    if (r.verweis != 0xFFFF) attr.push_back(">" + ref(r.verweis));
    const std::string t = cp437::to_utf8(r.text.c_str());
    if (!attr.empty()) {
      o += "@[";
      for (size_t k = 0; k < attr.size(); ++k) o += (k ? "," : "") + attr[k];
      o += "]";
      // The blank is the one that anl_from_text removes after ']'. A text beginning with '@' needs
      // no doubling here, since what follows ']' is taken as it stands.
      if (!t.empty()) o += " " + t;
    } else if (!t.empty() && t[0] == '@') {
      o += "@" + t;
    } else {
      o += t;
    }
    o += "\n";
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The check of a manual file: what the viewer and the printing rely on.

void anl_check(const std::vector<uint8_t>& d, std::vector<CheckFinding>* out) {
  // Findings are collected instead of stopping at the first one; the function returns early only
  // for the file size limits and for a header that does not match the file.
  auto add = [&](const std::string& field, const std::string& text) {
    out->push_back(CheckFinding{"", field, text});
  };
  if (d.size() >= 65536) {
    add("file", fmt("%zu bytes; a manual file must be below 65536", d.size()));
    return;
  }
  if (d.size() < ANL_ZEIL_OFFSET) {
    add("file", fmt("%zu bytes, shorter than the %d-byte header", d.size(), ANL_ZEIL_OFFSET));
    return;
  }
  const uint32_t kopflen = read_u32(d, 6);
  const int32_t zeil_anz = int32_t(read_u32(d, 14));
  const int16_t zeil_len = int16_t(read_u16(d, 18));
  if (zeil_anz < 0) add("zeil_anz", fmt("%d: the manual has no line", zeil_anz));
  if (zeil_len < 1) add("zeil_len", fmt("line length %d", zeil_len));
  // Looser than anl_to_text: extra bytes between the offsets and the records are accepted. The
  // return is needed because the loop below would otherwise read offsets beyond the file.
  if (int64_t(kopflen) < ANL_ZEIL_OFFSET + 4 * (int64_t(zeil_anz) + 1) || kopflen > d.size()) {
    add("kopflen", fmt("%u: the header and the offsets of %lld lines need %lld bytes, the file "
                       "has %zu",
                       kopflen, (long long)zeil_anz + 1,
                       (long long)(ANL_ZEIL_OFFSET + 4 * (int64_t(zeil_anz) + 1)), d.size()));
    return;
  }
  for (const HeaderField& f : kHeader) {
    const int64_t v = read_le(d, f.off, f.width);
    if (v != header_default(f))
      add(f.name, fmt("%lld: a working field of the viewer, %lld in a manual file", (long long)v,
                      (long long)header_default(f)));
  }
  bool lines_ok = true;
  for (int32_t i = 0; i <= zeil_anz; ++i) {
    const uint32_t off = read_u32(d, ANL_ZEIL_OFFSET + 4 * size_t(i));
    // Added in 64 bits, so a very large offset cannot wrap round to a position inside the file.
    const uint64_t r = uint64_t(kopflen) + off;
    if (r + sizeof(ANLEIT_ZEIL) > d.size()) {
      add(fmt("zeil_offset[%d]", i), fmt("%u points outside the file", off));
      lines_ok = false;
      continue;
    }
    if (uint64_t(uint16_t(kopflen + off)) != r)
      add(fmt("zeil_offset[%d]", i), "kopflen + offset exceeds 16 bits");
    const size_t t = size_t(r) + sizeof(ANLEIT_ZEIL);
    // A record head may end exactly at the end of the file; then d[t] does not exist, so the
    // position is tested before the search for the NUL.
    const void* nul = t < d.size() ? std::memchr(&d[t], 0, d.size() - t) : nullptr;
    if (nul == nullptr) {
      add(fmt("line %d", i), "the text is not terminated inside the file");
      lines_ok = false;
      continue;
    }
    const std::string text(reinterpret_cast<const char*>(&d[t]),
                           static_cast<const uint8_t*>(nul) - &d[t]);
    const uint16_t verweis = read_u16(d, size_t(r) + 2);
    if (verweis != 0xFFFF && int32_t(verweis) > zeil_anz)
      add(fmt("line %d .verweis", i),
          fmt("refers to line %u; the manual's last line is %d", verweis, zeil_anz));
    if (!text.empty() && text[0] == '$') {
      const std::string rest = text.substr(1);
      if (rest.size() >= 70)
        add(fmt("line %d", i), fmt("a statistics line of %zu characters; at most 69", rest.size()));
      // The first '$' marks a statistics line and a second one starts its field. Without a second
      // one there is nothing more to check.
      const size_t f = rest.find('$');
      if (f == std::string::npos) continue;
      if (f + 13 > rest.size()) {
        add(fmt("line %d", i), "the statistics field is cut short (13 characters: $kk aa bb cc)");
        continue;
      }
      // Gives -1 unless both characters are digits. It reads up to rest[f + 11], so the length
      // test above must come first.
      auto number_of = [&](size_t p) {
        const char a = rest[p], b = rest[p + 1];
        if (!std::isdigit(static_cast<unsigned char>(a)) ||
            !std::isdigit(static_cast<unsigned char>(b)))
          return -1;
        return (a - '0') * 10 + (b - '0');
      };
      // The field "$07 02 11 00" gives kind 7, aa 2, bb 11 and cc 0, which is payout [2][11] and
      // within the arrays.
      const int kk = number_of(f + 1), aa = number_of(f + 4), bb = number_of(f + 7), cc = number_of(f + 10);
      const std::string fld = fmt("line %d (statistics field)", i);
      if (kk < 0 || kk > 8) {
        add(fld, fmt("kind '%s' is none of 00-08", rest.substr(f + 1, 2).c_str()));
        continue;
      }
      // Kinds 0 to 5 pass without a look at the indices. Kinds 6 to 8 need all three as digits,
      // even where the kind uses only one or two of them.
      if (kk >= 6 && (aa < 0 || bb < 0 || cc < 0)) {
        add(fld, "the indices aa, bb, cc are not two digits each");
        continue;
      }
      if (kk == 6 && aa >= 24) add(fld, fmt("reel win index %d, below 24", aa));
      if (kk == 7 && (aa >= 5 || bb >= 15))
        add(fld, fmt("payout [%d][%d], the arrays are [5][15]", aa, bb));
      if (kk == 8 && (aa >= 3 || bb >= 15 || cc >= 15))
        add(fld, fmt("risk [%d][%d][%d], the arrays are [3][15][15]", aa, bb, cc));
      // 29 characters before the field plus 40 for the figures make exactly 69; 30 would make 70.
      if (f > 29) add(fld, fmt("the text before the field (%zu characters) and the figures (up "
                               "to 40) do not fit into 69",
                               f));
    }
  }
  (void)lines_ok;
  // Only ranges 1 to 4 are checked; 0 and 5 to 19 are left alone. An unused range of 0 to 0 passes
  // as long as the manual has a line.
  for (int k = 1; k <= 4; ++k) {
    const int32_t from = int32_t(read_u32(d, 50 + 4 * size_t(k)));
    const int32_t to = int32_t(read_u32(d, 130 + 4 * size_t(k)));
    if (from < 0 || to > zeil_anz || from > to)
      add(fmt("dru_mark_anf[%d]..dru_mark_end[%d]", k, k),
          fmt("print range %d-%d is not inside the lines 0-%d", from, to, zeil_anz));
  }
}
