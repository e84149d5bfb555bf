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
#include "platform/pc_host.h"
#include "support/pc_fixture.h"

namespace simtest {

inline void bild_schreiben(const char* pfad, int x, int y, int b, int h, int saat) {
  T_BILD* bz = bild_neu(0, 0xF, x, y, b, h);
  if (!bz) return;
  const size_t ebene = size_t(b) * h;
  for (int p = 0; p < 4; ++p) {
    uint8_t* d = bild_pl_zeig(bz, bz->sp_mode == 1 ? p : 0);
    if (!d || (bz->sp_mode == 0 && p > 0)) continue;
    const size_t n = bz->sp_mode == 1 ? ebene : ebene * 4;
    for (size_t i = 0; i < n; ++i) d[i] = uint8_t(i * 37 + saat * 11 + p);
  }
  s_bild_speich(bz, pfad, -1);
  s_bild_loesch(bz);
}

using Anpassung = void (*)(T_PRJAUT* prj);

// A new game directory (removed by pcfix::remove_tree); empty on failure.
inline std::string verz_bauen(bool bilder, Anpassung anpassen = nullptr) {
  const std::string dir = pcfix::make_temp_dir();
  const pid_t pid = ::fork();
  if (pid < 0) return "";
  if (pid == 0) {
    for (const char* sub : {"/RAVEDE", "/MIRDA", "/MIRDA/BILDER", "/MIRDA/SPIELDAT", "/ANLEIT.SAV"})
      ::mkdir((dir + sub).c_str(), 0755);
    pcfix::reset_platform(dir);
    ini_inidp();
    static T_PRJAUT maschine;
    std::memcpy(&maschine, &prjaut, sizeof maschine);
    if (anpassen) anpassen(&maschine);
    autsa.autoprj[0] = &prjaut;
    autsa.autoprj[1] = &maschine;
    T_BILD* font = bild_neu(0, 1, 0, 0, 32, 128);
    if (!font) _exit(1);
    bool ok = s_bild_speich(font, "RAVEDE\\FONT.SHB", -1) == 0;
    s_bild_loesch(font);
    ok = ok && s_pconf_speich() == 0 && s_autoprj_speich(0) == 0 && s_autoprj_speich(1) == 0;
    for (int k = 0; bilder && ok && k < BILD_MAX; ++k) {
      const T_BILALI& e = maschine.bilali[k];
      if (e.num != k || e.name[0] == 0) continue;
      char pfad[PFAD_LEN];
      std::snprintf(pfad, sizeof pfad, "%s%.8s%s", maschine.bild_pfad, e.name, maschine.bild_ext);
      if (k == 189 || k == 190)
        bild_schreiben(pfad, 0, 0, 80, 480, k);
      else if (k >= 101 && k < 189)
        bild_schreiben(pfad, 20 + (k % 3) * 10, 200, 8, 64, k);
      else
        bild_schreiben(pfad, (k * 2) % 78, (k / 39) * 40, 2, 16, k);
    }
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
inline void risiko_jedes_spiel(T_PRJAUT* p) {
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
inline void risiko_ohne_ende(T_PRJAUT* p) {
  risiko_jedes_spiel(p);
  p->risiko_zyk_werte[0][1][0] = 0;
  p->risiko_zyk_werte[0][1][1] = 0;
}

}  // namespace simtest
