// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-width number text.
#include "ui/strutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StrSchl, DigitsPaddingAndBlanks) {
  // Values wider than stellen keep only their low digits: 1234 in three places gives "234". With
  // pos 0, 1000 in three places leaves 000, which shrinks to a single "0"; zero places give an
  // empty string.
  struct { int stellen, pos; int32_t value; const char* want; } cases[] = {
      {2, 1, 1, " 1"},   {2, 2, 0, "00"},     {2, 0, 5, "5"},     {3, 1, 1234, "234"},
      {4, 2, 123, "0123"}, {4, 1, 0, "   0"}, {4, 0, 0, "0"},     {5, 0, 12345, "12345"},
      {4, 1, 12345, "2345"}, {1, 0, 7, "7"},  {3, 0, 1000, "0"},  {10, 0, 2147483647, "2147483647"},
      {12, 2, 2147483647, "002147483647"},    {0, 2, 5, ""},
  };
  for (auto f : cases) {
    char out[16];
    // The x filling makes a missing terminator or an unwritten place show up in the comparison.
    std::memset(out, 'x', sizeof out);
    str_schl(f.stellen, f.pos, f.value, out);
    EXPECT_STREQ(out, f.want) << f.stellen << " digits, pos " << f.pos << ", " << f.value;
  }
}

TEST(StrNl, LeadingZeros) {
  // A zero directly before the point or the end stays, so "000" becomes "  0", but "00a" loses
  // both. A leading blank stops the search, leaving " 05" unchanged.
  struct { int pos; const char* ein; const char* want; } cases[] = {
      {1, "000", "  0"},     {0, "007.50", "7.50"}, {1, "007.50", "  7.50"},
      {0, "0.5", "0.5"},     {1, "0.5", "0.5"},     {0, "0", "0"},
      {0, "", ""},           {0, "100", "100"},     {0, " 05", " 05"},
      {0, "0012", "12"},     {1, "00a", "  a"},
  };
  for (auto f : cases) {
    char s[16];
    // str_nl changes its argument in place, so each literal is copied into a writable buffer
    // first.
    std::strcpy(s, f.ein);
    str_nl(f.pos, s);
    EXPECT_STREQ(s, f.want) << "pos " << f.pos << " on '" << f.ein << "'";
  }
}

TEST(ZahlL, FirstRunOfDigits) {
  // A minus sign is skipped like other text, so "-12" gives 12; text without digits gives 0.
  struct { const char* ein; int32_t want; } cases[] = {
      {" 3", 3},    {"nach 10 Min.", 10}, {"", 0},          {"1.30", 1},
      {"-12", 12},  {"ohne", 0},          {"007", 7},       {"a1b2", 1},
      {"2147483647", 2147483647},
  };
  for (auto f : cases) EXPECT_EQ(zahl_l(f.ein), f.want) << "'" << f.ein << "'";
}

}  // namespace
