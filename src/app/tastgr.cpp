// SPDX-License-Identifier: GPL-3.0-or-later
// Key groups and the statistics reset.
#include "app/tastgr.h"

#include <cstring>

#include "data/globals.h"

namespace {

// Switches fixed sets of a project's events on or off and gives a machine a zeroed statistics
// record; an out-of-range machine number leaves everything unchanged.
constexpr int kGruppe0[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
constexpr int kGruppe1[] = {0, 1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 19};
// These five also stand in kGruppe1, so the later call wins: group 2 with mode 0, then group 1
// with mode 1, leaves event 15 enabled.
constexpr int kGruppe2[] = {2, 15, 16, 17, 18};

template <int N>
void gruppe_setzen(T_PRJAUT* prj, const int (&gruppe)[N], int mode) {
  // The list values index ergli directly, so a number added to a list must be a valid index there.
  for (int e : gruppe) prj->ergli[e].sperr = static_cast<int16_t>(mode);
}

}  // namespace

void tast_gr_bearb(int autnum, int gruppe, int mode) {
  if (autnum < 0 || autnum >= AUT_MAX) return;
  T_PRJAUT* prj = autsa.autoprj[autnum];
  if (prj == nullptr) return;
  switch (gruppe) {
    case 0: gruppe_setzen(prj, kGruppe0, mode); break;
    case 1: gruppe_setzen(prj, kGruppe1, mode); break;
    case 2: gruppe_setzen(prj, kGruppe2, mode); break;
    default: break;
  }
}

void stat_reset(int autnum) {
  if (autnum < 0 || autnum >= AUT_MAX) return;
  // Machines reset here share one record: resetting machine 1 also clears the figures of machine 0
  // if that points to autouser.
  autsa.autouser[autnum] = &autouser;
  T_DYNUSER& u = autouser;
  u.spielzeit = 0;
  u.spiel_anz = 0;
  u.sondersp_norm_gew = 0;
  u.sondersp_mult_gew = 0;
  u.geld_eingew = 0;
  u.geld_gew = 0;
  std::memset(u.walz_gew, 0, sizeof u.walz_gew);
  std::memset(u.aussp_gew, 0, sizeof u.aussp_gew);
  std::memset(u.risiko_gew, 0, sizeof u.risiko_gew);
  // Fields are cleared by name, so a counter added to the record keeps its old value until it gets
  // a line here.
  u.g_spielzeit = 0;
  u.g_spiel_anz = 0;
  u.g_sondersp_norm_gew = 0;
  u.g_sondersp_mult_gew = 0;
  u.g_geld_eingew = 0;
  u.g_geld_gew = 0;
  std::memset(u.g_walz_gew, 0, sizeof u.g_walz_gew);
  std::memset(u.g_aussp_gew, 0, sizeof u.g_aussp_gew);
  std::memset(u.g_risiko_gew, 0, sizeof u.g_risiko_gew);
}
