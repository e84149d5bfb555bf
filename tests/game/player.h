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

namespace gametest {

inline bool build_game_dir(const std::string& dir) {
  pcfix::reset_platform(dir);
  return musterverz::write(dir, prjaut, musterverz::KLEIN);
}

// The player: a list of steps, each a condition on the running program and the key to
// give when it holds. Between steps nothing is typed. A run that has not come to its end
// by `limit_ticks` is closed (and so shows as a failure in the files it leaves).
struct PlayerStep {
  std::function<bool()> when;
  const char* key;  // script key name; nullptr: a close request
};

inline std::vector<PlayerStep>& player_steps() {
  static std::vector<PlayerStep> s;
  return s;
}
inline size_t& player_pos() {
  static size_t p = 0;
  return p;
}
inline uint32_t& player_limit() {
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

inline void player_pump(int64_t, bool) {
  if (pc_ticks() > player_limit()) {
    pc_host_request_close();
    return;
  }
  if (pc_host_keys_waiting() > 0) return;
  auto& s = player_steps();
  size_t& p = player_pos();
  if (p >= s.size() || !s[p].when()) return;
  uint8_t sc = 0, ch = 0;
  if (s[p].key == nullptr)
    pc_host_request_close();
  else if (pc_host_key_by_name(s[p].key, &sc, &ch))
    pc_host_push_key(sc, ch);
  ++p;
}

inline void player_start(std::vector<PlayerStep> steps, uint32_t limit_ticks) {
  player_steps() = std::move(steps);
  player_pos() = 0;
  player_limit() = limit_ticks;
  pc_host_set_pump(player_pump);
}

// State of the played machine (null before it is set up).
inline T_DYNAUT* dyn1() { return autsa.autodyn[1]; }
inline T_DYNUSER* usr1() { return autsa.autouser[1]; }
inline bool in_game(int phase) {
  return dyn1() && usr1() && !modal() && dyn1()->phase == phase;
}

}  // namespace gametest
