// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437 texts: compile-time literals and the conversions of outside text.
#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace {

TEST(Cp437, LiteralsAndTheWayBack) {
  EXPECT_STREQ("Überprüfen ß"_cp437, "\x9A" "berpr\x81" "fen \xE1");
  EXPECT_EQ(cp437::to_utf8("gr\x94\xE1" "er"), "größer");
  EXPECT_EQ(cp437::from_utf8("Grüße ½ €"), "Gr\x81\xE1" "e \xAB ?");
}

// Outside text (scripts, typed text, manual sources): broken, overlong, surrogate and
// out-of-range sequences are refused, so no control character is smuggled in.
TEST(Cp437, BadUtf8IsRefused) {
  struct Case {
    const char* text;
    bool gut;
  };
  const Case cases[] = {
      {"\xC3\xA4", true},              // ä
      {"\xE2\x95\x90", true},          // ═
      {"\xC0\x8D", false},             // overlong CR
      {"\xC0\x80", false},             // overlong NUL
      {"\xE0\x80\x8A", false},         // overlong LF
      {"\xF0\x80\x80\x8A", false},     // overlong LF, four bytes
      {"\xED\xA0\x80", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\xC3", false},                 // cut short
      {"\xC3\x41", false},             // no continuation byte
      {"\xFF", false},
  };
  for (const Case& f : cases) {
    const std::string s = f.text;
    char32_t u = 0;
    std::size_t len = 0;
    EXPECT_EQ(cp437::utf8_next(s, 0, &u, &len), f.gut) << testing::PrintToString(s);
  }
  EXPECT_EQ(cp437::from_utf8("a\xC0\x8D" "b"), "a??b");
}

}  // namespace
