// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool palette: the machine in a window with the system's palette editor; on
// leaving the editor the tool asks whether to write the colour table, and writes it with
// the colour file routine.
//
// mirda-tool pcx (pcx_view.cpp) starts its session the same way; both run on the
// stand-in PC through the front-end of the game (window, or headless with a script).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/m_main.h"
#include "base/cp437.h"
#include "data/globals.h"
#include "display/autbild.h"
#include "display/bild.h"
#include "display/zykl.h"
#include "files/m_ls.h"
#include "graphics/mouse.h"
#include "ui/paledit.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "host/host.h"
#include "mechanics/m_vm.h"
#include "platform/pc.h"
#include "palette_session.h"
#include "tool.h"
#include "ui/warnfeld.h"

int tool_session_start(const char* verb) {
  ini_inidp();
  if (setgraphik(1) != 0) {
    std::fprintf(stderr, "mirda-tool %s: no VGA\n", verb);
    return 1;
  }
  font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  if (font_z == nullptr) {
    setgraphik(0);
    std::fprintf(stderr, "mirda-tool %s: the font RAVEDE\\FONT.SHB cannot be loaded\n", verb);
    return 1;
  }
  maus_vorh = int16_t(s_maus_test());
  s_farb_init();
  init_auto(0);
  autsa.akt = autsa.angez = autsa.bearb = 1;
  autsa.projek = 0;
  if (init_auto(1) != 0) {
    setgraphik(0);
    std::fprintf(stderr, "mirda-tool %s: no memory for the machine's image set\n", verb);
    return 1;
  }
  autsa.autouser[1] = &autouser;
  return 0;
}

int tool_session_run(const char* verb, const std::vector<std::string>& args,
                     int (*program)(int, char**)) {
  std::vector<std::string> a = {std::string("mirda-tool ") + verb};
  a.insert(a.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  return host_main(int(argv.size() - 1), argv.data(), program);
}

// The machine picture as the game loop shows it at its start.
void tool_machine_show() {
  const int a = 1;
  aut_bild_anz(a, 189, 0, 0, 0);
  aut_bild_anz(a, 190, 0, 0, 0);
  const T_PRJAUT* prj = autsa.autoprj[a];
  const T_DYNAUT* dyn = autsa.autodyn[a];
  const int nw = prj->walz_anz_akt < WALZ_MAX ? prj->walz_anz_akt : WALZ_MAX;
  for (int r = 0; r < nw; ++r) aut_bild_anz(a, dyn->walz_end[r], 0, 0, 0);
  zaehl_set(a, 0, 0, 0);
  zaehl_set(a, 1, 0, 0);
  zaehl_bearb(a);
  zykl_bearb(a);
}

namespace {

int palette_program(int, char**) {
  if (tool_session_start("palette") != 0) return 1;
  tool_machine_show();
  T_DACAUT& dac = dacaut[1];
  const size_t n = size_t(dac.akt) * sizeof(T_DACBUF);
  std::vector<uint8_t> before(n);
  if (n > 0) std::memcpy(before.data(), dac.buf[0], n);

  farb_aend();

  // What the colour file routine would write: the groups with the screen in the current one.
  std::vector<uint8_t> after(before);
  if (n > 0) {
    std::memcpy(after.data(), dac.buf[0], n);
    GetDac(0, 16, after.data() + size_t(dac.grup) * sizeof(T_DACBUF));
  }
  const bool changed = after != before;
  int rc = 0;
  bool save_it = false;
  if (pc_close_requested()) {
    // A close request asks nothing and loses nothing: changed colours are written.
    save_it = changed;
  } else {
    save_it = s_warnfeld("Farbtabelle|2|Soll die Farbtabelle in die Farbdatei|"
                           "geschrieben werden ?|2|(J)a|(N)ein"_cp437) == 1;
  }
  if (save_it && s_farb_speich(1) != 0) rc = 1;
  setgraphik(0);
  if (rc != 0)
    std::fprintf(stderr, "mirda-tool palette: cannot write the colour file %s\n",
                 autsa.autoprj[1]->farb_pfadnam);
  else if (save_it)
    std::printf("colour table written to %s\n", autsa.autoprj[1]->farb_pfadnam);
  return rc;
}

const char* const kHelp =
    "usage: mirda-tool palette [--dir DIR] [front-end options]\n\n"
    "Shows the machine of the game directory in a window with the palette editor of the\n"
    "system: click a pixel to pick its colour, then r g b (R G B) raise (lower) its red,\n"
    "green and blue, < and > page through the colour groups, q copies the palette, z puts\n"
    "the copy into the current group, l blanks it, 0 goes to group 0, Esc picks again;\n"
    "the right mouse button leaves the editor. Then the tool asks whether to write the\n"
    "colour table into the machine's colour file (a closed window writes changed colours\n"
    "without asking).\n\n"
    "  --dir DIR      the game directory (default as for mirda)\n"
    "  --headless --script FILE, --scale N, --fullscreen   as for mirda\n\n"
    "Exit status: 0 done, 1 failure, 2 misuse.\n";

}  // namespace

int verb_palette(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    const bool with_value = args[i] == "--dir" || args[i] == "--script" || args[i] == "--scale" ||
                          args[i] == "--record";
    if (with_value) {
      ++i;
      continue;
    }
    if (args[i].empty() || args[i][0] != '-') {
      tool_error("palette", "no argument '" + args[i] + "' expected (see --help)");
      return 2;
    }
  }
  return tool_session_run("palette", args, palette_program);
}
