// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of mirda (cli.cpp).
#pragma once

#include <string>

struct HostOptions {
  std::string dir;            // --dir
  bool headless = false;      // --headless
  std::string script;         // --script FILE
  std::string record;         // --record FILE
  std::string audio;          // --audio FILE.wav (headless)
  int scale = 0;              // --scale N (0: from mirda.ini)
  bool fullscreen = false;    // --fullscreen
  bool realtime = false;      // --realtime
  bool watch = false;         // --watch
  bool help = false;          // --help
  std::string program_arg;    // the single argument for the program (empty: none)
  bool has_program_arg = false;
};

extern const char* const HOST_USAGE;

// Parses the command line. 0 = fine; 2 = unusable (message in *error).
int host_parse_args(int argc, char** argv, HostOptions* o, std::string* error);
