// SPDX-License-Identifier: GPL-3.0-or-later
// Game directories for the simulation tests: the built-in project as hall and machine
// (the machine optionally changed first), the system font and, if asked, a picture for
// every image of the list. Built in a child process so that the test's own process keeps
// the system's globals at their start values for the run under test.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/m_main.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/musterverz.h"
#include "support/pc_fixture.h"

namespace simtest {

using Anpassung = void (*)(T_PRJAUT* prj);

// A new game directory (removed by pcfix::remove_tree); empty on failure.
inline std::string build_dir(bool pictures, Anpassung adjust = nullptr) {
  const std::string dir = pcfix::make_temp_dir();
  const pid_t pid = ::fork();
  if (pid < 0) return "";
  if (pid == 0) {
    pcfix::reset_platform(dir);
    static T_PRJAUT machine;
    std::memcpy(&machine, &prjaut, sizeof machine);
    if (adjust) adjust(&machine);
    const bool ok = musterverz::write(dir, machine, pictures ? musterverz::GROSS : musterverz::KEINE);
    _exit(ok ? 0 : 1);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
    pcfix::remove_tree(dir);
    return "";
  }
  return dir;
}

// Every reel result is win index 0, and win index 0 starts risk ladder 0 on step 1 in
// every column: each game ends in a risk game.
inline void gamble_every_game(T_PRJAUT* p) {
  for (int r = 0; r < WALZ_MAX; ++r)
    for (int k = 0; k < WALZ_POS_MAX; ++k) p->walz_bkenn[r][k] |= 0x80000000u;
  p->walz_usl[0] = 0;
  for (int s = 0; s < GWERM_SPALT; ++s) {
    p->gwerm[0][s].geld_anz = 0;
    p->gwerm[0][s].sond_anz = 0;
    p->gwerm[0][s].sond_art = 1;
    p->gwerm[0][s].bearb_art = 0x4000;
    p->gwerm[0][s].bearb_para = 1;
  }
}

// As above, and the ladder's time-out (timer 1) is drawn as 0: it never runs out, so a
// player who never presses a key waits on the ladder for ever.
inline void gamble_without_end(T_PRJAUT* p) {
  gamble_every_game(p);
  p->risiko_zyk_werte[0][1][0] = 0;
  p->risiko_zyk_werte[0][1][1] = 0;
}

}  // namespace simtest
