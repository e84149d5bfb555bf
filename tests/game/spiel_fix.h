// SPDX-License-Identifier: GPL-3.0-or-later
// Machines for the game-loop tests: a temporary game directory, the hall and the machine
// as copies of the built-in project with every image slot locked (nothing is drawn, so
// the tests see only the state), the built-in dynamic data, and the built-in user record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/m_main.h"
#include "app/spiel.h"
#include "app/tastgr.h"
#include "data/globals.h"
#include "data/records.h"
#include "files/userdat.h"
#include "graphics/mouse.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "base/fehler.h"
#include "support/pc_fixture.h"

namespace gametest {

inline std::vector<uint8_t> file_read(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void file_write(const std::filesystem::path& p, const void* d, size_t n) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(d), static_cast<std::streamsize>(n));
}

// A game file holding `u` with a correct checksum.
inline void game_file_write(const std::filesystem::path& p, T_DYNUSER u) {
  u.pruefsumme = 0;
  u.pruefsumme = s_userdat_summe(&u, offsetof(T_DYNUSER, pruefsumme));
  file_write(p, &u, sizeof u);
}

class Spiel : public PcFixture {
 protected:
  static constexpr int A = 1;

  void SetUp() override {
    PcFixture::SetUp();
    root_ = dir;
    std::filesystem::create_directories(root_ / "RAVEDE");
    std::filesystem::create_directories(root_ / "MIRDA" / "SPIELDAT");
    ASSERT_EQ(setgraphik(1), 0);
    ini_inidp();
    // No background save is held and the picture is not waiting to be built again.
    for (T_H_RET& h : h_ret_dat) h = {-1, -1, -1};
    bild_neuaufbau = 0;
    reports_to_log_only();
    for (int a = 0; a < 2; ++a) {
      prj_[a] = static_cast<T_PRJAUT*>(pc_farmalloc(sizeof(T_PRJAUT)));
      ASSERT_NE(prj_[a], nullptr);
      std::memcpy(prj_[a], &prjaut, sizeof(T_PRJAUT));
      autsa.autoprj[a] = prj_[a];
      T_BIAUT* sa = static_cast<T_BIAUT*>(pc_farcalloc(1, sizeof(T_BIAUT)));
      ASSERT_NE(sa, nullptr);
      sa->max = BILD_MAX;
      for (T_BISA& s : sa->bildsatz) {
        s.bsp = -1;
        s.verw = -1;
        s.anz_sperr = 5;  // locked: nothing is drawn
      }
      autsa.autosatz[a] = sa;
      dyn_[a] = static_cast<T_DYNAUT*>(pc_farmalloc(sizeof(T_DYNAUT)));
      ASSERT_NE(dyn_[a], nullptr);
      std::memcpy(dyn_[a], &dynaut, sizeof(T_DYNAUT));
      autsa.autodyn[a] = dyn_[a];
    }
    autsa.akt = autsa.angez = autsa.bearb = 1;
    autsa.projek = 0;
    stat_reset(A);
    spiel_zust_init(&zs_);
  }

  void TearDown() override { PcFixture::TearDown(); }

  T_PRJAUT* prj() { return autsa.autoprj[A]; }
  T_DYNAUT* dyn() { return autsa.autodyn[A]; }
  T_DYNUSER* usr() { return autsa.autouser[A]; }

  // One pass of the loop with event `e` (default: a clock tick).
  void pass(int e = EREIG_TAKT) {
    dyn()->ereig = static_cast<int16_t>(e);
    spiel_zyklus(A, &zs_);
  }
  // Passes with clock ticks until `fertig` holds, at most `max`; the number of passes.
  template <typename F>
  int bis(F fertig, int max = 5000) {
    int n = 0;
    while (!fertig() && n < max) {
      pass();
      ++n;
    }
    return n;
  }

  // Puts the machine into phase `ph` as if it had just been entered.
  void new_phase(int ph) {
    dyn()->phase = static_cast<uint16_t>(ph);
    dyn()->phasen_zyk = 0;
    zs_.phasen_merk = -1;
  }

  // Credit and special games as the counters hold them (the counters count from their
  // targets, so both are set together).
  void guthaben(int n) {
    usr()->muenzsp_akt = static_cast<uint16_t>(n);
    dyn()->zahl_soll[1] = dyn()->zahl_ist[1] = static_cast<uint16_t>(n);
    dyn()->zahl_phase[1] = 0;
  }
  void special_games(int n) {
    usr()->sondersp_akt = static_cast<uint16_t>(n);
    usr()->sondersp_art = n ? 1 : 0;
    dyn()->zahl_soll[0] = dyn()->zahl_ist[0] = static_cast<uint16_t>(n);
    dyn()->zahl_phase[0] = 0;
  }

  // Probes for the display sequences: every sequence s of block b (b < 14, s < 10) is made
  // to lock image 100 + 10 b + s (display kind 5 takes effect even on a slot that shows
  // nothing), so the sequences a pass has shown can be read off the image slots.
  static int probe_picture(int block, int seq) { return 100 + 10 * block + seq; }
  void probes_install() {
    T_PRJAUT* p = prj();
    std::memset(p->bas_daten, 0, sizeof p->bas_daten);
    int n = 0;
    for (int b = 0; b < 14; ++b) {
      p->bas_daten[n++] = static_cast<uint16_t>(0x200 | b);
      for (int q = 0; q < 10; ++q) {
        const uint16_t e[] = {0x400, 7, static_cast<uint16_t>(probe_picture(b, q)), 0, 0, 5, 0};
        for (uint16_t w : e) p->bas_daten[n++] = w;
      }
    }
    p->bas_daten[n] = 0x200;
    p->bas_block_anz = 14;
    probes_remove();
  }
  void probes_remove() {
    for (int b = 0; b < 14; ++b)
      for (int q = 0; q < 10; ++q) autsa.autosatz[A]->bildsatz[probe_picture(b, q)].anz_sperr = 6;
  }
  // The sequences of `block` shown since the last look, as a list of sequence numbers;
  // the probes are cleared.
  std::vector<int> shown(int block) {
    std::vector<int> v;
    for (int q = 0; q < 10; ++q) {
      T_BISA& s = autsa.autosatz[A]->bildsatz[probe_picture(block, q)];
      if (s.anz_sperr == 5) v.push_back(q);
      s.anz_sperr = 6;
    }
    return v;
  }
  using Folge = std::vector<int>;

  // Keys for the modal waits (box, dialogs), pushed before the call.
  void key(uint8_t ch) {
    uint8_t sc = 0, c = 0;
    ASSERT_TRUE(pc_host_key_for_char(ch, &sc, &c));
    ASSERT_TRUE(pc_host_push_key(sc, c));
  }
  void key_name(const char* name) {
    uint8_t sc = 0, c = 0;
    ASSERT_TRUE(pc_host_key_by_name(name, &sc, &c));
    ASSERT_TRUE(pc_host_push_key(sc, c));
  }

  std::filesystem::path game_file(const char* name = "DEMO") {
    return root_ / "MIRDA" / "SPIELDAT" / (std::string(name) + ".USD");
  }
  std::string log_text() {
    s_fehl_ende();
    auto v = file_read(root_ / "RAVEDE" / "FEHLER.TXT");
    return std::string(v.begin(), v.end());
  }

  std::filesystem::path root_;
  T_PRJAUT* prj_[2] = {};
  T_DYNAUT* dyn_[2] = {};
  T_SPIEL_ZUST zs_{};
};

}  // namespace gametest
