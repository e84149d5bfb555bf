// SPDX-License-Identifier: GPL-3.0-or-later
// The readable manual source, given the smallest texts that once broke its round trip:
// what converts comes back as the same bytes, what cannot come back is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "manual_text.h"
#include "ui/anleit.h"

namespace {

TEST(AnlText, ManualTextWithControlCharactersInsideIsRefused) {
  // A carriage return inside a line, written as it is or as an overlong UTF-8 sequence,
  // was taken into the line's text, and the manual made from it was refused on the way
  // back.
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"CR inside a line", "a\rb", false},
      {"CRs inside an emphasised line", "@zeilenlaenge 40\n@[h] Titel]\r\r\r Verweis\n", false},
      // Overlong and other invalid UTF-8 that decoded to a control character or to nothing
      // the code page has.
      {"overlong CR", "\xC0\x8D", false},
      {"overlong LF", "a\xE0\x80\x8A" "b", false},
      {"overlong NUL", "a\xC0\x80" "b", false},
      {"surrogate", "a\xED\xA0\x80" "b", false},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80" "b", false},
      {"umlauts", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\n", true},
      {"CR LF line ends", "a\r\nb\r\n", true},
      {"LF line ends", "a\nb\n", true},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    std::vector<uint8_t> anl;
    std::string error;
    ASSERT_EQ(anl_from_text(f.text, &anl, &error), f.valid) << error;
    if (!f.valid) {
      EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
      continue;
    }
    std::string back;
    ASSERT_TRUE(anl_to_text(anl, &back, &error)) << error;
    std::vector<uint8_t> again;
    ASSERT_TRUE(anl_from_text(back, &again, &error)) << error;
    EXPECT_TRUE(again == anl);
  }
}

TEST(AnlText, ManualFileWithTheLargestLineCountIsRefused) {
  // A header whose number of the last line is the largest 32-bit value: the count of
  // lines in the refusal (and in the check's finding) overflowed.
  for (uint32_t zeil_anz : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
    SCOPED_TRACE(zeil_anz);
    std::vector<uint8_t> anl(ANL_ZEIL_OFFSET + 8, 0);
    std::memcpy(anl.data() + 14, &zeil_anz, 4);
    std::string text, error;
    EXPECT_FALSE(anl_to_text(anl, &text, &error));
    EXPECT_FALSE(error.empty());
    std::vector<CheckFinding> findings;  // the check of the tool reports it too
    anl_check(anl, &findings);
    EXPECT_FALSE(findings.empty());
  }
}

}  // namespace

namespace {

// Lines wider than the manual dialog shows them are refused with their line: the text
// area has 65 columns (a statistics line loses its "$" on screen), and a smaller line
// length of the manual narrows it.
TEST(AnlText, LinesWiderThanTheTextAreaAreRefused) {
  ASSERT_EQ(anl_text_width(), 66);
  struct Case {
    std::string text;
    const char* message;  // nullptr: converts
  } cases[] = {
      {"@zeilenlaenge 65\nkurz\n" + std::string(65, 'x') + "\n", nullptr},
      {"@zeilenlaenge 65\nkurz\n" + std::string(66, 'x') + "\n",
       "line 3: 66 characters, wider than the 65 of the manual dialog's text area"},
      {"@zeilenlaenge 65\n$" + std::string(65, 'x') + "\n", nullptr},
      {"@zeilenlaenge 40\n" + std::string(41, 'x') + "\n", "line 2: 41 characters, wider than the 40"},
      {std::string(67, 'x') + "\n", "line 1: 67 characters, wider than the 66"},
  };
  for (const Case& f : cases) {
    std::vector<uint8_t> anl;
    std::string error;
    const bool ok = anl_from_text(f.text, &anl, &error);
    if (f.message == nullptr) {
      EXPECT_TRUE(ok) << error;
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(f.message), std::string::npos) << error;
    }
  }
}

}  // namespace
