// The built-in default machine "TALVO-MIRDA".
#include "data/globals.h"

namespace {

constexpr void text_setzen(char* ziel, const char* quelle) {
  while ((*ziel++ = *quelle++) != 0) {
  }
}

constexpr T_PRJAUT bau_prjaut() {
  T_PRJAUT p{};
  text_setzen(p.aut_name, "TALVO-MIRDA V01.00");
  p.aut_vers = 100;
  return p;
}

}  // namespace

constinit T_PRJAUT prjaut = bau_prjaut();
