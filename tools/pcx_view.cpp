// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool pcx: shows a PCX source picture through the system's PCX import; the space
// bar converts its colours to the system's order, F12 (the window's screenshot key)
// saves the screen as PNG, Esc ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/globals.h"
#include "display/pcx.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_host.h"
#include "pcx_readable.h"
#include "tool.h"
#include "palette_session.h"

namespace {

int pcx_program(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr) return 2;
  const std::string name = argv[1];
  if (tool_session_start("pcx") != 0) return 1;
  const T_PRJAUT* hall_of = autsa.autoprj[0];
  // The hall's path fields within their widths, as the import reads them.
  const std::string path =
      std::string(hall_of->qbid_pfad, strnlen(hall_of->qbid_pfad, sizeof hall_of->qbid_pfad - 1)) + name +
      std::string(hall_of->qbid_ext, strnlen(hall_of->qbid_ext, sizeof hall_of->qbid_ext - 1));
  std::string host, reason;
  // (A missing file is the import's own failure below.)
  if (pc_host_resolve(path.c_str(), &host) && ::access(host.c_str(), F_OK) == 0 &&
      !pcx_readable(host, &reason)) {
    setgraphik(0);
    std::fprintf(stderr, "mirda-tool pcx: %s: %s\n", path.c_str(), reason.c_str());
    return 1;
  }
  s_bild_l(0);
  // The import shows the picture and waits for a key; the space bar converts the colours.
  if (s_pcx_cop(name.c_str()) != 0) {
    setgraphik(0);
    std::fprintf(stderr, "mirda-tool pcx: cannot open %s\n", path.c_str());
    return 1;
  }
  // Further keys: the space bar converts once more, Esc (also after a close request) ends.
  for (;;) {
    const int c = pc_getch();
    if (c == 27) break;
    if (c == 0) {
      pc_getch();  // the scan code of a function key
      continue;
    }
    if (c == ' ') farb_wand(b_koor[0], b_koor[1], b_koor[2], b_koor[3]);
  }
  setgraphik(0);
  return 0;
}

const char* const kHelp =
    "usage: mirda-tool pcx [--dir DIR] [front-end options] NAME\n\n"
    "Shows the PCX source picture NAME of the game directory (the hall's qbid_pfad + NAME +\n"
    "qbid_ext, for the default hall BILDER\\NAME.PCX) in the machine's colours, through\n"
    "the system's PCX import. The space bar converts its colours to the system's order,\n"
    "F12 saves the screen as PNG (SCREENS\\SHOTnnnn.PNG; headless: the script's\n"
    "screenshot command), Esc ends.\n\n"
    "  --dir DIR      the game directory (default as for mirda)\n"
    "  --headless --script FILE, --scale N, --fullscreen   as for mirda\n\n"
    "Exit status: 0 done, 1 failure, 2 misuse.\n";

}  // namespace

int verb_pcx(const std::vector<std::string>& args) {
  int names = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (args[i] == "--dir" || args[i] == "--script" || args[i] == "--scale" ||
        args[i] == "--record") {
      ++i;
      continue;
    }
    if (!args[i].empty() && args[i][0] != '-') ++names;
  }
  if (names != 1) {
    tool_error("pcx", "usage: mirda-tool pcx [--dir DIR] NAME (see --help)");
    return 2;
  }
  return tool_session_run("pcx", args, pcx_program);
}
