// SPDX-License-Identifier: GPL-3.0-or-later
// A complete small game directory for whole runs of the program, written with the
// system's own routines: the hall and the machine as the built-in project, the program
// configuration, the system font, and a small picture for every image the list names.
// And a player for headless runs: a pump that waits for the machine to reach a state and
// then gives the next input, so the run does not depend on how long a sequence lasts.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/m_main.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/musterverz.h"
#include "support/pc_fixture.h"

namespace spieltest {

inline bool spielverz_bauen(const std::string& dir) {
  pcfix::reset_platform(dir);
  return musterverz::schreiben(dir, prjaut, musterverz::KLEIN);
}

// The player: a list of steps, each a condition on the running program and the key to
// give when it holds. Between steps nothing is typed. A run that has not come to its end
// by `grenze_ticks` is closed (and so shows as a failure in the files it leaves).
struct SpielerSchritt {
  std::function<bool()> bedingung;
  const char* taste;  // script key name; nullptr: a close request
};

inline std::vector<SpielerSchritt>& spieler_schritte() {
  static std::vector<SpielerSchritt> s;
  return s;
}
inline size_t& spieler_pos() {
  static size_t p = 0;
  return p;
}
inline uint32_t& spieler_grenze() {
  static uint32_t g = 0;
  return g;
}

// A modal screen (box, dialog) waits: it shows the mouse pointer while it waits, the game
// loop never does.
inline bool modal() {
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  return m.show_count >= 0;
}

inline void spieler_pumpe(int64_t, bool) {
  if (pc_ticks() > spieler_grenze()) {
    pc_host_request_close();
    return;
  }
  if (pc_host_keys_waiting() > 0) return;
  auto& s = spieler_schritte();
  size_t& p = spieler_pos();
  if (p >= s.size() || !s[p].bedingung()) return;
  uint8_t sc = 0, ch = 0;
  if (s[p].taste == nullptr)
    pc_host_request_close();
  else if (pc_host_key_by_name(s[p].taste, &sc, &ch))
    pc_host_push_key(sc, ch);
  ++p;
}

inline void spieler_start(std::vector<SpielerSchritt> schritte, uint32_t grenze_ticks) {
  spieler_schritte() = std::move(schritte);
  spieler_pos() = 0;
  spieler_grenze() = grenze_ticks;
  pc_host_set_pump(spieler_pumpe);
}

// State of the played machine (null before it is set up).
inline T_DYNAUT* dyn1() { return autsa.autodyn[1]; }
inline T_DYNUSER* usr1() { return autsa.autouser[1]; }
inline bool im_spiel(int phase) {
  return dyn1() && usr1() && !modal() && dyn1()->phase == phase;
}

}  // namespace spieltest
