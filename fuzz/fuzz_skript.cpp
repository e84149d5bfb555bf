// SPDX-License-Identifier: GPL-3.0-or-later
// Scripts of the headless front-end: any text parsed; a script that parses is played
// (without its screenshots, whose names may point anywhere) while the program waits.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_env.h"
#include "host/script.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  std::vector<ScriptCmd> cmds;
  std::string fehler;
  const std::string text(reinterpret_cast<const char*>(d), n);
  if (!script_parse(text, &cmds, &fehler)) {
    fz::ergebnis_abgewiesen(fehler);
    return 0;
  }
  std::vector<ScriptCmd> ohne;
  for (const ScriptCmd& c : cmds)
    if (c.kind != SC_SCREENSHOT && !(c.kind == SC_WAIT && c.n > 2000)) ohne.push_back(c);
  fz::neustart(nullptr, 0);
  script_play(ohne, false, fz::verz());
  pc_host_set_pump(script_pump);
  for (int i = 0; i < 4000 && !script_done(); ++i) {
    pc_host_clear_keys();
    pc_host_advance_ticks(1);
  }
  pc_host_set_pump(nullptr);
  fz::ergebnis(script_done());
  return 0;
}
