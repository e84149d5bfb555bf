// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in user data: played on whenever no game file is loaded.
#include "data/globals.h"

namespace {

constexpr void text_setzen(char* ziel, const char* quelle) {
  while ((*ziel++ = *quelle++) != 0) {
  }
}

constexpr T_DYNUSER bau_autouser() {
  T_DYNUSER u{};
  text_setzen(u.aut_name, "TALVO-MIRDA V01.00");
  u.aut_vers = 100;
  u.risiko_auto = 1;
  u.start_auto = 1;
  u.sondersp_bis = 110;
  u.muenzsp_bis = 113;
  u.datei_speich = 4;  // every 300 s
  u.sprechblasen = 1;
  u.tast_belegung = 1;
  return u;
}

}  // namespace

constinit T_DYNUSER autouser = bau_autouser();
