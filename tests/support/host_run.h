// SPDX-License-Identifier: GPL-3.0-or-later
// The front-end's main with a command line ("mirda" and `args`), running `program`.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace pcfix {

inline int host_run(std::vector<std::string> args, int (*program)(int, char**)) {
  std::vector<char*> argv;
  args.insert(args.begin(), "mirda");
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return host_main(int(args.size()), argv.data(), program);
}

}  // namespace pcfix
