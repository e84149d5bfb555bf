// SPDX-License-Identifier: GPL-3.0-or-later
// Small machines built in code for the display tests: a temporary game directory with an
// image directory, machines 0 and 1 with empty image sets, reports going to the log only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/bild.h"
#include "display/hret.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "base/fehler.h"
#include "support/pc_fixture.h"

namespace machinetest {

// Colour numbers of a screen rectangle (pixels, corners included), row by row.
inline std::vector<uint8_t> screen(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> v;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) v.push_back(uint8_t(pc_host_pixel_colour(x, y)));
  return v;
}

// The bytes of one plane of the whole screen.
inline std::vector<uint8_t> plane(int p) {
  std::vector<uint8_t> v(80 * 480);
  vga_read_map(uint8_t(p));
  pc_vram_read_block(0, v.data(), v.size());
  return v;
}

class Machine : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    root_ = dir;
    std::filesystem::create_directories(root_ / "BILDER");
    std::filesystem::create_directories(root_ / "HALLE");
    std::filesystem::create_directories(root_ / "PCX");
    ASSERT_EQ(setgraphik(1), 0);
    std::strcpy(fehl_dat, "FEHLER.TXT");
    reports_to_log_only();
    for (int a = 0; a < 2; ++a) {
      prj_[a] = static_cast<T_PRJAUT*>(pc_farcalloc(1, sizeof(T_PRJAUT)));
      ASSERT_NE(prj_[a], nullptr);
      std::strcpy(prj_[a]->bild_pfad, a == 0 ? "HALLE\\" : "BILDER\\");
      std::strcpy(prj_[a]->bild_ext, ".SHB");
      std::strcpy(prj_[a]->qbid_pfad, "PCX\\");
      std::strcpy(prj_[a]->qbid_ext, ".PCX");
      std::strcpy(prj_[a]->farb_pfadnam, a == 0 ? "HALLE\\FARBEN.SHF" : "BILDER\\FARBEN.SHF");
      for (T_BILALI& e : prj_[a]->bilali) {
        e.num = -1;
        e.verw = -1;
      }
      prj_[a]->bilali_akt = BILD_MAX;
      autsa.autoprj[a] = prj_[a];
      autsa.autosatz[a] = static_cast<T_BIAUT*>(pc_farcalloc(1, sizeof(T_BIAUT)));
      ASSERT_NE(autsa.autosatz[a], nullptr);
      T_BIAUT* sa = autsa.autosatz[a];
      sa->max = BILD_MAX;
      for (T_BISA& s : sa->bildsatz) {
        s.bsp = -1;
        s.anz_sperr = 6;
      }
    }
    // Names of machine 0's background-save slots (file names of saves put on disk).
    for (int i = 0; i < H_RET_MAX; ++i)
      std::snprintf(autsa.autosatz[0]->bildsatz[i].name, BILD_NAM_LEN, "HRET%d", i);
    autsa.akt = autsa.angez = autsa.bearb = 1;
    autsa.projek = 0;
  }

  void TearDown() override {
    s_fehl_ende();
    // The machines own their pictures (shared ones once) and colour tables.
    for (int a = 0; a < 2; ++a) {
      T_BIAUT* sa = autsa.autosatz[a];
      if (sa) {
        for (int n = 0; n < BILD_MAX; ++n) {
          T_BILD* bz = sa->bildsatz[n].bilddaten;
          if (!bz || bz == H_RET_PLATTE) continue;
          for (int k = n; k < BILD_MAX; ++k)
            if (sa->bildsatz[k].bilddaten == bz) sa->bildsatz[k].bilddaten = nullptr;
          s_bild_loesch(bz);
        }
        pc_farfree(sa);
        autsa.autosatz[a] = nullptr;
      }
      pc_farfree(prj_[a]);
      autsa.autoprj[a] = nullptr;
      if (dacaut[a].akt > 0 && dacaut[a].buf[0]) pc_farfree(dacaut[a].buf[0]);
      dacaut[a].akt = 0;
    }
    PcFixture::TearDown();
  }

  // An image in memory at column x, line y, b columns, h lines, planes pl_m; every
  // present plane filled from `pattern`(plane, line, column).
  template <typename F>
  T_BILD* picture(unsigned pl_m, int x, int y, int b, int h, F pattern, unsigned kop = 0) {
    T_BILD* bz = bild_neu(kop, pl_m, x, y, b, h);
    EXPECT_NE(bz, nullptr);
    if (!bz) return nullptr;
    for (int p = 0; p < 4; ++p) {
      if (!(pl_m & (1u << p))) continue;
      for (int l = 0; l < h; ++l)
        for (int c = 0; c < b; ++c) *byte(bz, p, l, c) = uint8_t(pattern(p, l, c));
    }
    return bz;
  }

  // Address of plane p, line l, column c in either layout.
  static uint8_t* byte(T_BILD* bz, int p, int l, int c) {
    if (bz->sp_mode == 1) return bild_pl_zeig(bz, p) + l * bz->b + c;
    int before = 0;  // present planes below p
    for (int q = 0; q < p; ++q)
      if (bz->pl_mask & (1u << q)) ++before;
    uint8_t* d = bild_pl_zeig(bz, 0);
    if (bz->kop_mode == 0) return d + (l * bz->pl_anz + before) * bz->b + c;
    return d + (before * bz->h + l) * bz->b + c;
  }

  // Writes the image as file `name` of machine aut and releases it.
  void file(T_BILD* bz, const char* name, int aut = 1) {
    ASSERT_NE(bz, nullptr);
    ASSERT_EQ(s_bild_speich(bz, name, aut), 0);
    s_bild_loesch(bz);
  }

  // Sets slot num of machine aut up as the image-set set-up does for a list entry.
  T_BISA& slot(int aut, int num, int bsp, const char* name, int mode = 0, int x_off = 0,
               int y_off = 0) {
    T_BISA& s = autsa.autosatz[aut]->bildsatz[num];
    s.bsp = int16_t(bsp);
    s.mode = int16_t(mode);
    s.verw = -1;
    s.x_off = int16_t(x_off);
    s.y_off = int16_t(y_off);
    std::snprintf(s.name, BILD_NAM_LEN, "%s", name);
    return s;
  }

  // Host path of a DOS path of the game directory.
  std::filesystem::path host(const std::string& dos) const {
    std::string p = dos;
    for (char& c : p)
      if (c == '\\') c = '/';
    return root_ / p;
  }

  // The error log so far (UTF-8, as the log is written).
  std::string log() const {
    std::ifstream f(host("FEHLER.TXT"), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  int log_count(const std::string& utf8_text) const {
    const std::string l = log();
    int n = 0;
    for (size_t pos = l.find(utf8_text); pos != std::string::npos;
         pos = l.find(utf8_text, pos + 1))
      ++n;
    return n;
  }

  std::filesystem::path root_;
  T_PRJAUT* prj_[2] = {};
};

}  // namespace machinetest
