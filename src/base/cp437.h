// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437 texts written as readable UTF-8 in the source.
//
//   const char* t = "Überprüfen"_cp437;   // CP437 bytes, NUL-terminated, static storage
//
// The conversion runs at compile time; a character that code page 437 cannot show is a
// compile error. cp437_to_utf8() converts back at the host boundary (text console,
// test messages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace cp437 {

// The upper half of code page 437 (0x80..0xFF) as Unicode code points.
inline constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Code point of one CP437 byte (control codes below 0x20 map to themselves).
constexpr char32_t to_unicode(unsigned char c) {
  return c < 0x80 ? char32_t(c) : kHigh[c - 0x80];
}

// CP437 byte of a code point; -1 when code page 437 has no such character.
constexpr int from_unicode(char32_t u) {
  if (u < 0x80) return int(u);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == u) return 0x80 + i;
  return -1;
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

// Number of code points (without the terminator) of a NUL-terminated UTF-8 literal.
template <std::size_t N>
consteval std::size_t code_points(const char (&s)[N]) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

template <std::size_t M>
struct Text {
  char bytes[M + 1]{};
  constexpr operator const char*() const { return bytes; }
  constexpr const char* c_str() const { return bytes; }
  static constexpr std::size_t size() { return M; }
};

template <Utf8Literal L>
consteval auto convert() {
  constexpr std::size_t M = code_points(L.bytes);
  Text<M> out{};
  std::size_t o = 0;
  for (std::size_t i = 0; L.bytes[i] != 0;) {
    unsigned char c = static_cast<unsigned char>(L.bytes[i]);
    char32_t u;
    std::size_t len;
    if (c < 0x80) { u = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { u = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; len = 3; }
    else { u = c & 0x07; len = 4; }
    for (std::size_t k = 1; k < len; ++k)
      u = (u << 6) | (static_cast<unsigned char>(L.bytes[i + k]) & 0x3F);
    int b = from_unicode(u);
    if (b < 0) throw "character not in code page 437";  // compile-time error
    out.bytes[o++] = static_cast<char>(b);
    i += len;
  }
  out.bytes[o] = 0;
  return out;
}

template <Utf8Literal L>
inline constexpr auto kText = convert<L>();

// CP437 bytes to UTF-8 (for the host's text console and for readable test output).
inline std::string to_utf8(const char* s, std::size_t n = std::string::npos) {
  std::string out;
  for (std::size_t i = 0; s[i] != 0 && i < n; ++i) {
    char32_t u = to_unicode(static_cast<unsigned char>(s[i]));
    if (u < 0x80) out += char(u);
    else if (u < 0x800) { out += char(0xC0 | (u >> 6)); out += char(0x80 | (u & 0x3F)); }
    else { out += char(0xE0 | (u >> 12)); out += char(0x80 | ((u >> 6) & 0x3F)); out += char(0x80 | (u & 0x3F)); }
  }
  return out;
}

// One UTF-8 sequence of outside text at s[i]: its code point and length. False for a
// broken sequence, an overlong form (which would smuggle in control characters such as
// CR or NUL), a surrogate or a value above U+10FFFF.
inline bool utf8_next(const std::string& s, std::size_t i, char32_t* u, std::size_t* len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  char32_t v;
  std::size_t n;
  if (c < 0x80) { v = c; n = 1; }
  else if ((c & 0xE0) == 0xC0) { v = c & 0x1F; n = 2; }
  else if ((c & 0xF0) == 0xE0) { v = c & 0x0F; n = 3; }
  else if ((c & 0xF8) == 0xF0) { v = c & 0x07; n = 4; }
  else return false;
  if (i + n > s.size()) return false;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char f = static_cast<unsigned char>(s[i + k]);
    if ((f & 0xC0) != 0x80) return false;
    v = (v << 6) | (f & 0x3F);
  }
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kLeast[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  *u = v;
  *len = n;
  return true;
}

// UTF-8 text typed at run time (host keyboard, script files) to CP437; characters the
// code page lacks, and broken sequences (byte by byte), become '?'.
inline std::string from_utf8(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    char32_t u;
    std::size_t len;
    if (!utf8_next(s, i, &u, &len)) {
      out += '?';
      ++i;
      continue;
    }
    int b = from_unicode(u);
    out += b < 0 ? '?' : char(b);
    i += len;
  }
  return out;
}

}  // namespace cp437

namespace cp437 {

// A literal of the system's texts: its CP437 bytes (NUL-terminated, static storage),
// and, in its type, the text it was written as, so that a printf-style routine can check
// the format against its values at compile time (see printf_check below).
template <Utf8Literal L>
struct Literal {
  constexpr operator const char*() const { return kText<L>.bytes; }
  constexpr const char* c_str() const { return kText<L>.bytes; }
};

// The value a printf-style routine takes for an argument: a literal as its bytes, every
// other value as it is.
template <class T>
constexpr T printf_value(T v) { return v; }
template <Utf8Literal L>
constexpr const char* printf_value(Literal<L> v) { return v; }

// What a value passed to a printf-style routine is, after the promotions of a call.
enum class Art { Int, Long, LongLong, Double, Text, Pointer, Other };

template <class T>
consteval Art printf_art() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool> || std::is_enum_v<U>) return Art::Int;
  else if constexpr (std::is_integral_v<U>) {
    // long by its type first: where it has the size of int (wasm32) %ld still takes it.
    if constexpr (std::is_same_v<U, long> || std::is_same_v<U, unsigned long>) return Art::Long;
    else if constexpr (sizeof(U) <= sizeof(int)) return Art::Int;
    else return Art::LongLong;
  } else if constexpr (std::is_floating_point_v<U>) return Art::Double;
  else if constexpr (std::is_pointer_v<U>) {
    using Z = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_same_v<Z, char> || std::is_same_v<Z, signed char> ||
                  std::is_same_v<Z, unsigned char>)
      return Art::Text;
    else return Art::Pointer;
  } else return Art::Other;
}

template <class T>
struct PrintfArtOf { static constexpr Art art = printf_art<T>(); };
template <Utf8Literal L>
struct PrintfArtOf<Literal<L>> { static constexpr Art art = Art::Text; };

// True when the printf format `f` takes exactly the values of the kinds `arten` (n of
// them), in their order: every conversion (a `*` width or precision takes an int) has a
// value of its kind, no value is left over; %n is never allowed.
consteval bool printf_passt(const char* f, const Art* arten, std::size_t n) {
  std::size_t k = 0;
  auto nimm = [&](Art a) {
    if (k >= n) return false;
    return arten[k++] == a;
  };
  for (std::size_t i = 0; f[i] != 0; ++i) {
    if (f[i] != '%') continue;
    ++i;
    if (f[i] == '%') continue;
    while (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0') ++i;
    if (f[i] == '*') {
      if (!nimm(Art::Int)) return false;
      ++i;
    } else {
      while (f[i] >= '0' && f[i] <= '9') ++i;
    }
    if (f[i] == '.') {
      ++i;
      if (f[i] == '*') {
        if (!nimm(Art::Int)) return false;
        ++i;
      } else {
        while (f[i] >= '0' && f[i] <= '9') ++i;
      }
    }
    int laenge = 0;  // 0 none, 1 l, 2 ll, 3 z, -1 h or hh
    if (f[i] == 'h') {
      laenge = -1;
      ++i;
      if (f[i] == 'h') ++i;
    } else if (f[i] == 'l') {
      laenge = 1;
      ++i;
      if (f[i] == 'l') {
        laenge = 2;
        ++i;
      }
    } else if (f[i] == 'z') {
      laenge = 3;
      ++i;
    }
    const char c = f[i];
    if (c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'o' || c == 'c') {
      const Art a = laenge == 1 || laenge == 3 ? Art::Long : laenge == 2 ? Art::LongLong : Art::Int;
      if (c == 'c' && laenge != 0) return false;
      if (!nimm(a)) return false;
    } else if (c == 's') {
      if (laenge != 0 || !nimm(Art::Text)) return false;
    } else if (c == 'p') {
      if (k >= n || (arten[k] != Art::Pointer && arten[k] != Art::Text)) return false;
      ++k;
    } else if (c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G') {
      if (laenge != 0 && laenge != 1) return false;
      if (!nimm(Art::Double)) return false;
    } else {
      return false;  // %n, an unknown conversion or a format that ends after '%'
    }
  }
  return k == n;
}

template <Utf8Literal L, class... A>
consteval bool printf_check() {
  constexpr Art arten[sizeof...(A) + 1] = {PrintfArtOf<A>::art..., Art::Other};
  return printf_passt(kText<L>.bytes, arten, sizeof...(A));
}

// A literal without values has no conversions at all (not even %%): it is then passed
// as the value of a "%s" format, which prints it unchanged.
template <Utf8Literal L>
consteval bool ohne_prozent() {
  for (std::size_t i = 0; kText<L>.bytes[i] != 0; ++i)
    if (kText<L>.bytes[i] == '%') return false;
  return true;
}

}  // namespace cp437

// "Text mit Umlauten"_cp437 -> the CP437 bytes (converts to const char*, static
// storage); printf-style routines given one check its format at compile time.
template <cp437::Utf8Literal L>
constexpr cp437::Literal<L> operator""_cp437() {
  return {};
}

// Declares, beside a printf-style routine NAME(FIXED..., const char* fmt, ...), the
// overload that takes a literal of the system's texts as its format, checks the format
// against the values at compile time and calls the routine.
#define CP437_PRINTF_CHECKED(ret, name, params, args)                                   \
  template <cp437::Utf8Literal L, class... A>                                          \
  inline ret name(CP437_UNPAREN params, cp437::Literal<L> fmt, A... werte) {           \
    static_assert(cp437::printf_check<L, A...>(),                                      \
                  "the format does not fit the values given with it");                 \
    if constexpr (sizeof...(A) == 0) {                                                 \
      static_assert(cp437::ohne_prozent<L>(), "a format without values has no %");     \
      return name(CP437_UNPAREN args, "%s", static_cast<const char*>(fmt));            \
    } else {                                                                           \
      return name(CP437_UNPAREN args, static_cast<const char*>(fmt),                   \
                  cp437::printf_value(werte)...);                                      \
    }                                                                                  \
  }
#define CP437_UNPAREN(...) __VA_ARGS__
