// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in dynamic data: stands in when the machine's dynamic data file is missing
// or unusable.

#include "data/globals.h"

namespace {

constexpr void text_setzen(char* ziel, const char* quelle) {
  while ((*ziel++ = *quelle++) != 0) {
  }
}

constexpr T_DYNAUT bau_dynaut() {
  T_DYNAUT d{};
  text_setzen(d.aut_name, "TALVO-MIRDA V01.00");
  d.aut_vers = 100;
  text_setzen(d.user_pfad, "MIRDA\\SPIELDAT\\");
  text_setzen(d.user_ext, ".USD");
  text_setzen(d.user_dnam, "DEMO");
  d.apn_phase = 99;
  d.lamp_durch[0] = -1;
  d.anleit_dru_def = 1;
  d.walz_gewinn = 0xFFFF;
  return d;
}

}  // namespace

constinit T_DYNAUT dynaut = bau_dynaut();

namespace {

// The reels start on the first symbol of each reel of the built-in project, so the first
// run without a dynamic data file shows real symbols. prjaut is constant-initialised, so
// it holds its values before this runs.
const bool walzen_gesetzt = [] {
  const unsigned anz = prjaut.walz_anz_akt < WALZ_MAX ? prjaut.walz_anz_akt : WALZ_MAX;
  for (unsigned r = 0; r < anz; ++r) {
    const uint16_t erst = prjaut.walz_bereich[r][0];
    dynaut.walz_start[r] = erst;
    dynaut.walz_end[r] = erst;
    dynaut.walz_akt[r] = erst;
  }
  return true;
}();

}  // namespace
