// SPDX-License-Identifier: GPL-3.0-or-later
// The readable machine description: any text converted to a project record; a text that
// converts must give, written again as text with its own names, the same record back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "data/records.h"
#include "machine_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  const std::string text(reinterpret_cast<const char*>(d), n);
  static T_PRJAUT prj, wieder;
  std::string fehler;
  std::memset(static_cast<void*>(&prj), 0, sizeof prj);
  if (!machine_from_text(text, &prj, &fehler)) return 0;
  // The names as `convert --namen` takes them over: the text's own names, and a fixed
  // event name given up when the text gives it to another event.
  MachineNames names = machine_standard_names();
  MachineNames eigene;
  if (machine_names_read(text, &eigene, &fehler)) {
    for (const auto& [k, v] : eigene.picture) names.picture[k] = v;
    for (const auto& [k, v] : eigene.event) {
      for (auto it = names.event.begin(); it != names.event.end();)
        it = it->second == v ? names.event.erase(it) : std::next(it);
      names.event[k] = v;
    }
  }
  const std::string neu = machine_to_text(prj, names);
  std::memset(static_cast<void*>(&wieder), 0, sizeof wieder);
  if (!machine_from_text(neu, &wieder, &fehler)) std::abort();
  if (std::memcmp(&prj, &wieder, sizeof prj) != 0) std::abort();
  return 0;
}
