// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds of the default machine, made by code (no recorded samples).
#pragma once

#include <string>
#include <vector>

struct DEFAULT_SOUND {
  std::string name;            // the trigger's file name without extension ("E15")
  const char* what;            // what it is heard for
  std::vector<double> samples; // 44100 per second, full scale 1.0
};

// Every sound of the default machine, by its trigger.
std::vector<DEFAULT_SOUND> default_sounds();
// Writes them as Creative Voice files into the host directory `dir` (MIRDA/SOUNDS).
bool write_default_sounds(const std::string& dir, std::string* error);
