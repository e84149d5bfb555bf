// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool: builds the default game directory and analyses machines.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool.h"

namespace {

// Command-line front door: the first argument picks a row of a constant table, and that row's
// function gets the remaining arguments and supplies the exit status. The help text is printed
// from the same table, so a row added there is both callable and listed. Misuse ends with status 2
// and the help on stderr, while requested help goes to stdout with status 0.
struct Verb {
  const char* name;
  int (*run)(const std::vector<std::string>&);
  const char* summary;
};

// Row order is the order of the help list. The summary is printed as it stands and repeats the
// verb's name, so a rename has to change both strings.
const Verb kVerbs[] = {
    {"build-default", verb_build_default, "build-default DIR   write the default game directory"},
    {"simulate", verb_simulate, "simulate [--dir DIR] [--games N] ...   play games headless, report the payout"},
    {"merge", verb_merge, "merge [--json FILE] PART.json ...   the report of a run's shards (simulate --shard)"},
    {"check", verb_check, "check [--dir DIR] [FILE.PDA]   check a machine, list every finding"},
    {"convert", verb_convert, "convert IN OUT [options]   pictures, manuals, projects (PNG/SHB/PCX, TXT/ANL, PDA/TXT)"},
    {"reels", verb_reels, "reels DIR   render the reel pictures from the symbol pictures"},
    {"show", verb_show, "show DIR IMAGE [--off]   the machine picture with one image shown, as PNG"},
    {"lamp", verb_lamp, "lamp DIR NUM --base BASE --rect X,Y,W,H   a lamp's lit picture from its plate"},
    {"manual-plan", verb_manual_plan, "manual-plan DIR   the win plan of the reels as manual text lines"},
    {"palette", verb_palette, "palette [--dir DIR]   the machine in a window with the palette editor"},
    {"service", verb_service, "service DIR --lamps   replace the burnt-out lamps, keep the statistics"},
    {"pcx", verb_pcx, "pcx [--dir DIR] NAME   show a PCX source picture, space converts its colours"},
    {"icons", verb_icons, "icons DIR   write the program's desktop icon in the hicolor sizes"},
};

void usage(FILE* out) {
  std::fprintf(out, "usage: mirda-tool <verb> [options]\n\nverbs:\n");
  for (const Verb& v : kVerbs) std::fprintf(out, "  %s\n", v.summary);
  std::fprintf(out, "\n'mirda-tool <verb> --help' tells more about a verb.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  std::string verb = argv[1];
  // Tested before the table, so a row named "help" would never be reached.
  if (verb == "--help" || verb == "-h" || verb == "help") {
    usage(stdout);
    return 0;
  }
  // With nothing after the verb both pointers are equal and the vector is empty; for "reels DIR"
  // the verb finds DIR at index 0.
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const Verb& v : kVerbs)
    if (verb == v.name) return v.run(args);
  std::fprintf(stderr, "mirda-tool: unknown verb '%s'\n", verb.c_str());
  usage(stderr);
  return 2;
}
