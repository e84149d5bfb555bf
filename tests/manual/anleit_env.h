// SPDX-License-Identifier: GPL-3.0-or-later
// Test set-up of the online manual: a stand-in PC in graphics mode, a font whose glyphs
// name their character, a hall without pictures (so message boxes and dialogs draw
// nothing but still wait for their keys), machine 1 on the built-in records, and a
// builder of manual files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "data/globals.h"
#include "display/autbild.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "support/pc_fixture.h"
#include "ui/anleit.h"
#include "base/fehler.h"

struct ManualLineRec {
  uint16_t art = 0;
  uint16_t verweis = 0xFFFF;
  std::string text;
};

// A manual file of the given lines (line length zeil_len, predefined print ranges).
inline std::string manual_file(const std::vector<ManualLineRec>& lines, int16_t zeil_len = 60,
                                std::vector<std::pair<int32_t, int32_t>> ranges = {}) {
  ANLEIT_KOPF k{};
  const uint32_t n = uint32_t(lines.size());
  k.anl_vers = 1;
  k.kopflen = ANL_ZEIL_OFFSET + 4 * n;
  k.zeil_anz = int32_t(n) - 1;
  k.zeil_len = zeil_len;
  k.mark_anf = k.mark_end = ANL_KEIN_MARK;
  for (size_t i = 0; i < ranges.size() && i < 20; ++i) {
    k.dru_mark_anf[i] = ranges[i].first;
    k.dru_mark_end[i] = ranges[i].second;
  }
  std::string text, tab;
  for (const ManualLineRec& z : lines) {
    const uint32_t off = uint32_t(text.size());
    tab.append(reinterpret_cast<const char*>(&off), 4);
    ANLEIT_ZEIL r{z.art, z.verweis, uint16_t(z.text.size())};
    text.append(reinterpret_cast<const char*>(&r), sizeof r);
    text += z.text;
    text += '\0';
  }
  k.textlen = uint32_t(text.size());
  return std::string(reinterpret_cast<const char*>(&k), sizeof k) + tab + text;
}

// Lines "Zeile 0" ... "Zeile n-1".
inline std::vector<ManualLineRec> numbered_lines(int n) {
  std::vector<ManualLineRec> z(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) z[size_t(i)].text = "Zeile " + std::to_string(i);
  return z;
}

class ManualDialogTest : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    // Every test starts from the records as the program starts with them, whatever the
    // test before left in them (a failed load, a margin, a header format).
    static const T_DYNAUT dyn0 = dynaut;
    static const T_DYNUSER usr0 = autouser;
    static const T_PRG_CONF conf0 = prg_conf;
    static const T_PRJAUT prj0 = prjaut;
    dynaut = dyn0;
    autouser = usr0;
    prg_conf = conf0;
    prjaut = prj0;
    anleit_kopf_rt[1] = nullptr;
    ASSERT_EQ(setgraphik(1), 0);
    // Glyph of k: line 0 is k itself, lines 1..15 are 0x81; the blank has no ink.
    font_z = bild_neu(0, 0x01, 0, 0, 16, 256);
    ASSERT_NE(font_z, nullptr);
    uint8_t* f = bild_pl_zeig(font_z, 0);
    for (int k = 0; k < 256; ++k)
      for (int i = 0; i < 16; ++i)
        f[(k / 16) * 256 + (k % 16) + i * 16] = k == ' ' ? 0 : (i == 0 ? uint8_t(k) : 0x81);
    hall_ = new T_BIAUT{};
    hall_->max = BILD_MAX;
    for (T_BISA& s : hall_->bildsatz) {
      s.bsp = -1;
      s.verw = -1;
      s.anz_sperr = ABA_SPERR;  // locked: shown and fetched as nothing, no report
    }
    autsa.autosatz[0] = hall_;
    autsa.autoprj[0] = autsa.autoprj[1] = &prjaut;
    autsa.autodyn[1] = &dynaut;
    autsa.autouser[1] = &autouser;
    autsa.akt = autsa.angez = autsa.bearb = 1;
    prg_conf.h_ret_save = 0;
    std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
    mkdirs("RAVEDE");
    mkdirs("ANLEIT.SAV");
  }
  void TearDown() override {
    s_fehl_ende();
    PcFixture::TearDown();
  }

  void manual(const std::string& bytes) { write_file("MIRDA/MIRDA.ANL", bytes); }
  ANLEIT_KOPF* header() const { return anleit_kopf_rt[1]; }

  std::vector<std::string> log_lines() {
    s_fehl_ende();
    std::vector<std::string> z;
    std::string all_of_it = read_file("RAVEDE/FEHLER.TXT");
    size_t a = 0;
    // Machine 0 of the fixture has no pictures: what the message box and the dialogs say
    // about the ones they miss is left out.
    for (size_t e; (e = all_of_it.find('\n', a)) != std::string::npos; a = e + 1) {
      std::string line = all_of_it.substr(a, e - a);  // (the log is UTF-8)
      if (line.find("Projektierungsfehler in Routine aut_bild_anz|") != std::string::npos &&
          line.find("Automat=0 ") != std::string::npos)
        continue;
      z.push_back(line);
    }
    return z;
  }

  // Byte of plane p at byte column x, pixel row y.
  static uint8_t ebene(int p, int x, int y) {
    vga_read_map(uint8_t(p));
    return pc_vram_read(uint16_t(y * 80 + x));
  }
  // Fills planes 0 and 1 of the whole screen with a pattern, planes 2 and 3 with 0.
  static void pattern() {
    for (int p = 0; p < 4; ++p) {
      vga_map_mask(uint8_t(1 << p));
      for (int o = 0; o < 80 * 480; ++o) pc_vram_write(uint16_t(o), p < 2 ? uint8_t(0x5A + p) : 0);
    }
    vga_map_mask(0x0F);
  }
  // The characters of a shown text row: line 0 of each cell in the text plane, read back
  // as glyph codes (inverted or not), blank for an empty cell.
  static std::string line_read(int x, int y, int n, int p, bool inverted) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      uint8_t b = ebene(p, x + i, y);
      if (inverted) b = uint8_t(~b);
      s += b == 0 ? ' ' : char(b);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  T_BIAUT* hall_ = nullptr;
};
