// SPDX-License-Identifier: GPL-3.0-or-later
// The figures the manual prints for the win plan, the risk ladders and the payouts are
// those of the built-in machine: a change of its tables that the text does not follow
// fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/globals.h"

namespace {

std::vector<std::string> lines_read() {
  std::ifstream f(std::string(MIRDA_SOURCE_DIR) + "/assets/mirda/anleitung.txt");
  std::vector<std::string> z;
  for (std::string s; std::getline(f, s);) z.push_back(s);
  return z;
}

// The lines after the first line that contains `start` up to the next blank line.
std::vector<std::string> block_after(const std::vector<std::string>& z, const std::string& start) {
  std::vector<std::string> b;
  size_t i = 0;
  while (i < z.size() && z[i].find(start) == std::string::npos) ++i;
  for (++i; i < z.size() && !z[i].empty(); ++i) b.push_back(z[i]);
  return b;
}

// UTF-8 text from the code point column `from` (the manual's table columns count
// characters, and umlauts take two bytes).
std::string from_column(const std::string& s, size_t from, size_t upto = std::string::npos) {
  size_t column = 0, i = 0, start = s.size(), end_at = s.size();
  for (; i <= s.size(); ++i) {
    if (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (column == from) start = i;
    if (column == upto) {
      end_at = i;
      break;
    }
    ++column;
  }
  if (start > s.size()) return "";
  return s.substr(start, end_at - start);
}

std::string geld(int units) {
  char b[16];
  std::snprintf(b, sizeof b, "%d,%02d", units / 10, units % 10 * 10);
  return b;
}

// What a ladder step is worth, as the manual writes it: "1,20" or "6 SP".
std::string step_value(int leiter, int stufe) {
  const int g = prjaut.risiko_zuli[leiter][stufe].gew_ind;
  if (g < 0) return "verloren";
  const T_GWERM w = prjaut.gwerm[g][0];
  return w.sond_anz != 0 ? std::to_string(w.sond_anz) + " SP" : geld(w.geld_anz);
}

// The manual's words for a cell of the win table.
std::vector<std::string> expected(const T_GWERM& w) {
  std::vector<std::string> e;
  if (w.geld_anz != 0) e.push_back(geld(w.geld_anz));
  if (w.sond_anz != 0) e.push_back(std::to_string(w.sond_anz) + " SP");
  if (w.bearb_art & 0x8000) {
    const char* names[5] = {"Lichtkranz", "linke Leiter", "Preisleiste", "Gewinnplan",
                            "(nicht 1 Kirsche)"};
    e.push_back(names[(w.bearb_art & 0x7FFF) % 5]);
  } else if (w.bearb_art & 0x4000) {
    const int l = w.bearb_art & 0xBFFF;
    const char* page[3] = {"Risiko L ab ", "Risiko R ab ", "Risiko A "};
    e.push_back(page[l % 3] + step_value(l, w.bearb_para));
  }
  return e;
}

bool equal(const T_GWERM& a, const T_GWERM& b) {
  return a.geld_anz == b.geld_anz && a.sond_anz == b.sond_anz && a.sond_art == b.sond_art &&
         a.bearb_art == b.bearb_art && a.bearb_para == b.bearb_para;
}

// Rows of the win plan table in the order of the reel win lines (walz_usl), the columns
// "ohne Sonderspiele" from character 24 and "in Sonderspielen" from character 47.
TEST(ManualTextFigures, WinPlanShowsTheWinTable) {
  const auto z = lines_read();
  std::vector<std::string> table;
  for (const std::string& s : block_after(z, "ohne Sonderspiele      in Sonderspielen")) {
    if (s[0] == ' ' && !table.empty()) {
      table.back() += "\n" + s;  // a continuation line of the row above
      continue;
    }
    table.push_back(s);
  }
  std::vector<int> lines;
  for (int k = 0; k < 22; ++k)
    if (prjaut.walz_usl[k] >= 0) lines.push_back(prjaut.walz_usl[k]);
  ASSERT_EQ(table.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const int g = lines[i];
    std::string without, with_;
    std::stringstream parts(table[i]);
    for (std::string s; std::getline(parts, s);) {
      without += " " + from_column(s, 24, 47);
      with_ += " " + from_column(s, 47);
    }
    const T_GWERM* w = prjaut.gwerm[g];
    for (const std::string& e : expected(w[0]))
      EXPECT_NE(without.find(e), std::string::npos) << table[i] << ": '" << e << "' missing";
    if (with_.find("ebenso") != std::string::npos) {
      EXPECT_TRUE(equal(w[1], w[0])) << table[i];
    } else {
      for (const std::string& e : expected(w[1]))
        EXPECT_NE(with_.find(e), std::string::npos) << table[i] << ": '" << e << "' missing";
    }
    // the text says: 1-9 and 10 and more pay alike, and so do doubled ones except where
    // a footnote (*) tells otherwise
    EXPECT_TRUE(equal(w[1], w[2])) << table[i];
    if (with_.find('*') == std::string::npos) {
      EXPECT_TRUE(equal(w[1], w[3])) << table[i];
    } else {
      // the footnote below the table names what doubled special games bring
      std::string footnote;
      bool inside = false;
      for (const std::string& s : z) {
        if (s.rfind(" *  ", 0) == 0) inside = true;
        else if (inside && s.rfind("    ", 0) != 0) break;
        if (inside) footnote += " " + s;
      }
      for (std::string e : expected(w[3])) {
        if (e.size() > 3 && e.compare(e.size() - 3, 3, " SP") == 0)
          e = e.substr(0, e.size() - 3) + (w[3].sond_art == 1 ? " " : " doppelte");
        EXPECT_NE(footnote.find(e), std::string::npos) << footnote << ": '" << e << "' missing";
      }
    }
  }
}

// The step table of chapter 4: steps 9 down to 0, the left ladder (0) and the right (1).
TEST(ManualTextFigures, LadderTableShowsTheSteps) {
  const auto z = lines_read();
  const auto t = block_after(z, "Stufe              linke Leiter         rechte Leiter");
  ASSERT_EQ(t.size(), size_t(prjaut.risiko_zuli_eintr[0]));
  for (size_t i = 0; i < t.size(); ++i) {
    const int stufe = int(t.size() - 1 - i);
    EXPECT_EQ(std::stoi(t[i]), stufe) << t[i];
    for (int l = 0; l < 2; ++l) {
      const std::string column = l == 0 ? from_column(t[i], 19, 40) : from_column(t[i], 40);
      EXPECT_NE(column.find(step_value(l, stufe)), std::string::npos) << t[i] << " ladder " << l;
      const bool top = stufe + 1 >= prjaut.risiko_zuli_eintr[l];
      const bool splits = prjaut.risiko_zuli[l][stufe].teil_bearb != 0 && !top && stufe > 0;
      EXPECT_EQ(column.find("teilen") != std::string::npos, splits) << t[i] << " ladder " << l;
    }
  }
}

// Frequencies in the payout sections: a number with two blanks before it and two blanks
// or the end of the line after it (amounts and counts of special games carry a unit).
std::multiset<int> frequencies(const std::vector<std::string>& b) {
  std::multiset<int> m;
  for (const std::string& s : b)
    for (size_t i = 2; i < s.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(s[i])) || s[i - 1] != ' ' || s[i - 2] != ' ')
        continue;
      size_t e = i;
      while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
      if (e == s.size() || s.compare(e, 2, "  ") == 0) m.insert(std::stoi(s.substr(i, e - i)));
      i = e;
    }
  return m;
}

TEST(ManualTextFigures, PayoutSectionsShowTheWeights) {
  const auto z = lines_read();
  struct Section {
    const char* title;
    std::vector<int> blocks;
  };
  const Section sections[] = {{"@[h] Der Lichtkranz", {0}},
                                  {"@[h] Die linke Leiter", {1}},
                                  {"@[h] Die Preisleiste", {2}},
                                  {"@[h] Der Gewinnplan", {3, 4}}};
  for (const Section& a : sections) {
    std::multiset<int> wanted;
    for (int b : a.blocks)
      for (int e = 0; e < AUSSP_EINTR_MAX && prjaut.aussp_gew_wert[b][e].bildnum != -1; ++e)
        wanted.insert(prjaut.aussp_gew_wert[b][e].gew_war);
    EXPECT_EQ(frequencies(block_after(z, a.title)), wanted) << a.title;
  }
}

}  // namespace
