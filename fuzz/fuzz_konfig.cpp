// SPDX-License-Identifier: GPL-3.0-or-later
// Program configuration: any bytes as the configuration file, then (with an EMS driver)
// the memory preparation, the output settings dialog with the input that follows the record, and
// the manual printed the way the configuration says.
#include <cstdint>

#include "data/globals.h"
#include "files/m_ls.h"
#include "fuzz_env.h"
#include "memory/m_sp.h"
#include "ui/anleit.h"
#include "ui/dialoge.h"
#include "platform/pc_probe.h"

namespace {

void konfig(void*) {
  // An EMS driver, so that the configuration's EMS settings have something to work on.
  pc_host_ems_install(128);
  if (!fz::maschine(1, true)) return;
  dia_ausg(1);
  anleit_ausg(1, 0, 16, 48, 623, 431);
  anleit_ausg(1, prg_conf.dru_ausgabe == 2 ? 2 : 1, 0, 0, 0, 0);
  anleit_frei(1);
  s_pconf_speich();
  speich_freig();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  const size_t satz = n < 380 ? n : 380;
  fz::neustart(d + satz, n - satz);
  fz::datei("RAVEDE/RAVEDE.PRC", d, satz);
  fz::lauf(konfig, nullptr);
  return 0;
}
