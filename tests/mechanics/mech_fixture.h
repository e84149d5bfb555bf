// SPDX-License-Identifier: GPL-3.0-or-later
// Small machines for the mechanics tests: a temporary game directory for the error log,
// machine 1 with an empty project, dynamic and user record, every image slot locked (so
// preloading and releasing draw nothing), and the cycle copy list observed pass by pass.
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
#include "display/bild.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "mechanics/m_vm.h"
#include "base/zufall.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "base/fehler.h"
#include "support/pc_fixture.h"

namespace mechtest {

// One one-shot entry of the cycle copy list.
struct Entry {
  int picture;
  int kop;
  int x;
  int y;
  bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.picture << "," << e.kop << "," << e.x << "," << e.y << "}";
}

// Sets the random generator so that its next output is `r` (0-32767).
inline void next_random(uint16_t r) {
  // 22695477 * inv == 1 (mod 2^32)
  uint32_t inv = 1;
  for (int i = 0; i < 5; ++i) inv *= 2u - 22695477u * inv;
  uint32_t fresh = (uint32_t(r & 0x7FFF) << 16) | 0x1234u;
  zufall_setze_zustand((fresh - 1u) * inv);
}

class Mech : public PcFixture {
 protected:
  static constexpr int A = 1;

  void SetUp() override {
    if (prj != nullptr) Mech::TearDown();  // set up anew inside a test: release the last
    PcFixture::SetUp();
    root_ = dir;
    std::strcpy(fehl_dat, "FEHLER.TXT");
    reports_to_log_only();
    prj = static_cast<T_PRJAUT*>(pc_farcalloc(1, sizeof(T_PRJAUT)));
    dyn = static_cast<T_DYNAUT*>(pc_farcalloc(1, sizeof(T_DYNAUT)));
    usr = static_cast<T_DYNUSER*>(pc_farcalloc(1, sizeof(T_DYNUSER)));
    satz = static_cast<T_BIAUT*>(pc_farcalloc(1, sizeof(T_BIAUT)));
    ASSERT_TRUE(prj && dyn && usr && satz);
    satz->max = BILD_MAX;
    for (T_BISA& s : satz->bildsatz) {
      s.bsp = 1;
      s.verw = -1;
      s.anz_sperr = 5;  // locked: nothing is fetched or drawn
    }
    prj->ergli_akt = ERGLI_MAX;
    dyn->ereig = -1;
    dyn->walz_gewinn = 0xFFFF;
    dyn->gew_ind = -1;
    dyn->ps_akt_phase = 0x8000;
    autsa.autoprj[A] = prj;
    autsa.autodyn[A] = dyn;
    autsa.autouser[A] = usr;
    autsa.autosatz[A] = satz;
    autsa.akt = autsa.angez = autsa.bearb = A;
    zykopl.bi_akt = 0;
    zykopl.blk_akt = 0;
  }

  void TearDown() override {
    s_fehl_ende();
    // Some tests set the fixture up anew for each case of a table: every set-up's records
    // are released here, and a second tear-down finds nothing left.
    if (satz != nullptr)
      for (T_BISA& s : satz->bildsatz) {
        if (s.verw == -1) s_bild_loesch(s.bilddaten);
        s.bilddaten = nullptr;
      }
    autsa.autoprj[A] = nullptr;
    autsa.autodyn[A] = nullptr;
    autsa.autouser[A] = nullptr;
    autsa.autosatz[A] = nullptr;
    pc_farfree(prj);
    pc_farfree(dyn);
    pc_farfree(usr);
    pc_farfree(satz);
    prj = nullptr;
    dyn = nullptr;
    usr = nullptr;
    satz = nullptr;
    PcFixture::TearDown();
  }

  // The one-shot entries the pass has made; empties the list as the end of a pass does.
  std::vector<Entry> pass_end() {
    std::vector<Entry> v;
    for (int i = 0; i < zykopl.bi_akt; ++i)
      v.push_back({zykopl.bi_num[i], zykopl.bi_kop[i], zykopl.bi_x_off[i], zykopl.bi_y_off[i]});
    zykopl.bi_akt = 0;
    return v;
  }

  // The error log so far (UTF-8, as the log is written).
  std::string log() const {
    std::ifstream f(root_ / "FEHLER.TXT", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  int log_count(const std::string& text) const {
    const std::string l = log();
    int n = 0;
    for (size_t p = l.find(text); p != std::string::npos; p = l.find(text, p + 1)) ++n;
    return n;
  }

  std::filesystem::path root_;
  T_PRJAUT* prj = nullptr;
  T_DYNAUT* dyn = nullptr;
  T_DYNUSER* usr = nullptr;
  T_BIAUT* satz = nullptr;
};

}  // namespace mechtest
