// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of every report: the message formatted once, then handed to the receiver a
// test has set, or to the outputs of the user interface.
#include "base/fehler.h"

#include <cstdarg>
#include <cstdio>

int s_fehl_reg = 0;

namespace {

S_FEHL_EMPFAENGER empfaenger_ = nullptr;

}  // namespace

void s_fehl_empfaenger(S_FEHL_EMPFAENGER empfaenger) { empfaenger_ = empfaenger; }

int s_fehl(int level, const char* string, ...) {
  char ausgabe[S_FEHL_AUSGABE_LEN];

  va_list ap;
  va_start(ap, string);
  std::vsnprintf(ausgabe, sizeof ausgabe, string ? string : "", ap);
  va_end(ap);

  if (empfaenger_)
    empfaenger_(level, ausgabe);
  else
    s_fehl_ausgabe(level, ausgabe);
  return 0;
}
