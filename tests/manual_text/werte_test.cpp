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

std::vector<std::string> zeilen_lesen() {
  std::ifstream f(std::string(MIRDA_SOURCE_DIR) + "/assets/mirda/anleitung.txt");
  std::vector<std::string> z;
  for (std::string s; std::getline(f, s);) z.push_back(s);
  return z;
}

// The lines after the first line that contains `anfang` up to the next blank line.
std::vector<std::string> block_nach(const std::vector<std::string>& z, const std::string& anfang) {
  std::vector<std::string> b;
  size_t i = 0;
  while (i < z.size() && z[i].find(anfang) == std::string::npos) ++i;
  for (++i; i < z.size() && !z[i].empty(); ++i) b.push_back(z[i]);
  return b;
}

// UTF-8 text from the code point column `von` (the manual's table columns count
// characters, and umlauts take two bytes).
std::string ab_spalte(const std::string& s, size_t von, size_t bis = std::string::npos) {
  size_t spalte = 0, i = 0, anfang = s.size(), ende = s.size();
  for (; i <= s.size(); ++i) {
    if (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (spalte == von) anfang = i;
    if (spalte == bis) {
      ende = i;
      break;
    }
    ++spalte;
  }
  if (anfang > s.size()) return "";
  return s.substr(anfang, ende - anfang);
}

std::string geld(int einheiten) {
  char b[16];
  std::snprintf(b, sizeof b, "%d,%02d", einheiten / 10, einheiten % 10 * 10);
  return b;
}

// What a ladder step is worth, as the manual writes it: "1,20" or "6 SP".
std::string stufenwert(int leiter, int stufe) {
  const int g = prjaut.risiko_zuli[leiter][stufe].gew_ind;
  if (g < 0) return "verloren";
  const T_GWERM w = prjaut.gwerm[g][0];
  return w.sond_anz != 0 ? std::to_string(w.sond_anz) + " SP" : geld(w.geld_anz);
}

// The manual's words for a cell of the win table.
std::vector<std::string> erwartet(const T_GWERM& w) {
  std::vector<std::string> e;
  if (w.geld_anz != 0) e.push_back(geld(w.geld_anz));
  if (w.sond_anz != 0) e.push_back(std::to_string(w.sond_anz) + " SP");
  if (w.bearb_art & 0x8000) {
    const char* namen[5] = {"Lichtkranz", "linke Leiter", "Preisleiste", "Gewinnplan",
                            "(nicht 1 Kirsche)"};
    e.push_back(namen[(w.bearb_art & 0x7FFF) % 5]);
  } else if (w.bearb_art & 0x4000) {
    const int l = w.bearb_art & 0xBFFF;
    const char* seite[3] = {"Risiko L ab ", "Risiko R ab ", "Risiko A "};
    e.push_back(seite[l % 3] + stufenwert(l, w.bearb_para));
  }
  return e;
}

bool gleich(const T_GWERM& a, const T_GWERM& b) {
  return a.geld_anz == b.geld_anz && a.sond_anz == b.sond_anz && a.sond_art == b.sond_art &&
         a.bearb_art == b.bearb_art && a.bearb_para == b.bearb_para;
}

// Rows of the win plan table in the order of the reel win lines (walz_usl), the columns
// "ohne Sonderspiele" from character 24 and "in Sonderspielen" from character 47.
TEST(Handbuchwerte, WinPlanShowsTheWinTable) {
  const auto z = zeilen_lesen();
  std::vector<std::string> tabelle;
  for (const std::string& s : block_nach(z, "ohne Sonderspiele      in Sonderspielen")) {
    if (s[0] == ' ' && !tabelle.empty()) {
      tabelle.back() += "\n" + s;  // a continuation line of the row above
      continue;
    }
    tabelle.push_back(s);
  }
  std::vector<int> zeilen;
  for (int k = 0; k < 22; ++k)
    if (prjaut.walz_usl[k] >= 0) zeilen.push_back(prjaut.walz_usl[k]);
  ASSERT_EQ(tabelle.size(), zeilen.size());
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const int g = zeilen[i];
    std::string ohne, mit;
    std::stringstream teile(tabelle[i]);
    for (std::string s; std::getline(teile, s);) {
      ohne += " " + ab_spalte(s, 24, 47);
      mit += " " + ab_spalte(s, 47);
    }
    const T_GWERM* w = prjaut.gwerm[g];
    for (const std::string& e : erwartet(w[0]))
      EXPECT_NE(ohne.find(e), std::string::npos) << tabelle[i] << ": '" << e << "' missing";
    if (mit.find("ebenso") != std::string::npos) {
      EXPECT_TRUE(gleich(w[1], w[0])) << tabelle[i];
    } else {
      for (const std::string& e : erwartet(w[1]))
        EXPECT_NE(mit.find(e), std::string::npos) << tabelle[i] << ": '" << e << "' missing";
    }
    // the text says: 1-9 and 10 and more pay alike, and so do doubled ones except where
    // a footnote (*) tells otherwise
    EXPECT_TRUE(gleich(w[1], w[2])) << tabelle[i];
    if (mit.find('*') == std::string::npos) {
      EXPECT_TRUE(gleich(w[1], w[3])) << tabelle[i];
    } else {
      // the footnote below the table names what doubled special games bring
      std::string fussnote;
      bool drin = false;
      for (const std::string& s : z) {
        if (s.rfind(" *  ", 0) == 0) drin = true;
        else if (drin && s.rfind("    ", 0) != 0) break;
        if (drin) fussnote += " " + s;
      }
      for (std::string e : erwartet(w[3])) {
        if (e.size() > 3 && e.compare(e.size() - 3, 3, " SP") == 0)
          e = e.substr(0, e.size() - 3) + (w[3].sond_art == 1 ? " " : " doppelte");
        EXPECT_NE(fussnote.find(e), std::string::npos) << fussnote << ": '" << e << "' missing";
      }
    }
  }
}

// The step table of chapter 4: steps 9 down to 0, the left ladder (0) and the right (1).
TEST(Handbuchwerte, LadderTableShowsTheSteps) {
  const auto z = zeilen_lesen();
  const auto t = block_nach(z, "Stufe              linke Leiter         rechte Leiter");
  ASSERT_EQ(t.size(), size_t(prjaut.risiko_zuli_eintr[0]));
  for (size_t i = 0; i < t.size(); ++i) {
    const int stufe = int(t.size() - 1 - i);
    EXPECT_EQ(std::stoi(t[i]), stufe) << t[i];
    for (int l = 0; l < 2; ++l) {
      const std::string spalte = l == 0 ? ab_spalte(t[i], 19, 40) : ab_spalte(t[i], 40);
      EXPECT_NE(spalte.find(stufenwert(l, stufe)), std::string::npos) << t[i] << " ladder " << l;
      const bool oben = stufe + 1 >= prjaut.risiko_zuli_eintr[l];
      const bool teilt = prjaut.risiko_zuli[l][stufe].teil_bearb != 0 && !oben && stufe > 0;
      EXPECT_EQ(spalte.find("teilen") != std::string::npos, teilt) << t[i] << " ladder " << l;
    }
  }
}

// Frequencies in the payout sections: a number with two blanks before it and two blanks
// or the end of the line after it (amounts and counts of special games carry a unit).
std::multiset<int> haeufigkeiten(const std::vector<std::string>& b) {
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

TEST(Handbuchwerte, PayoutSectionsShowTheWeights) {
  const auto z = zeilen_lesen();
  struct Abschnitt {
    const char* titel;
    std::vector<int> bloecke;
  };
  const Abschnitt abschnitte[] = {{"@[h] Der Lichtkranz", {0}},
                                  {"@[h] Die linke Leiter", {1}},
                                  {"@[h] Die Preisleiste", {2}},
                                  {"@[h] Der Gewinnplan", {3, 4}}};
  for (const Abschnitt& a : abschnitte) {
    std::multiset<int> soll;
    for (int b : a.bloecke)
      for (int e = 0; e < AUSSP_EINTR_MAX && prjaut.aussp_gew_wert[b][e].bildnum != -1; ++e)
        soll.insert(prjaut.aussp_gew_wert[b][e].gew_war);
    EXPECT_EQ(haeufigkeiten(block_nach(z, a.titel)), soll) << a.titel;
  }
}

}  // namespace
