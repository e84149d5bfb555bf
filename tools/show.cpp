// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool show DIR IMAGE [--off]: the whole machine picture with one image shown (or
// shown and taken off again: its place as the player sees it unlit), as a PNG, so that an
// author sees a changed picture in place without playing to it.
#include <cstdio>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/globals.h"
#include "display/autbild.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "host/png.h"
#include "palette_session.h"
#include "platform/pc.h"
#include "tool.h"

namespace {

int g_picture = -1;
bool g_off = false;
std::string g_png;
std::string g_error;

int show_program(int, char**) {
  if (tool_session_start("show") != 0) return 1;
  const T_BIAUT* set = autsa.autosatz[1];
  if (g_picture < 0 || g_picture >= BILD_MAX || set == nullptr || set->bildsatz[g_picture].bsp < 0) {
    setgraphik(0);
    g_error = "image " + std::to_string(g_picture) + " is not in the machine's image set";
    return 1;
  }
  s_farb_ein(0);
  tool_machine_show();
  const bool ok = aut_bild_anz(1, g_picture, 0, 0, ABA_EIN) == 0 &&
                  (!g_off || aut_bild_anz(1, g_picture, 0, 0, ABA_AUS) == 0);
  if (!ok) {
    setgraphik(0);
    g_error = "image " + std::to_string(g_picture) + " cannot be shown (see RAVEDE\\FEHLER.TXT)";
    return 1;
  }
  if (!screenshot_write(g_png)) {
    setgraphik(0);
    g_error = "cannot write " + g_png;
    return 1;
  }
  setgraphik(0);
  return 0;
}

const char* const kHelp =
    "usage: mirda-tool show DIR IMAGE [--off] [--png FILE.png]\n\n"
    "Writes the whole machine picture of the game directory DIR as the game shows it at\n"
    "its start (base pictures, reels, counters), with image IMAGE (its number in the image\n"
    "list) shown over it, as a PNG of 640 x 480 (default IMAGE.png, e.g. 22.png). A lamp\n"
    "is shown lit: its lit picture over the unlit plate that the base picture holds.\n\n"
    "  --off          show the image and take it off again, as the game switches it off:\n"
    "                 its place as the player sees it unlit\n"
    "  --png FILE     the PNG to write\n\n"
    "Exit status: 0 done, 1 failure, 2 misuse.\n";

}  // namespace

int verb_show(const std::vector<std::string>& args) {
  const std::string verb = "show";
  std::vector<std::string> free_names;
  g_off = false;
  g_png.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--off") {
      g_off = true;
    } else if (a == "--png") {
      if (i + 1 >= args.size()) return tool_error(verb, "--png needs a file"), 2;
      g_png = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      tool_error(verb, "unknown option " + a + " (see --help)");
      return 2;
    } else {
      free_names.push_back(a);
    }
  }
  char* end_at = nullptr;
  const long n = free_names.size() == 2 ? std::strtol(free_names[1].c_str(), &end_at, 10) : -1;
  if (free_names.size() != 2 || end_at == free_names[1].c_str() || *end_at != 0 || n < 0 || n >= BILD_MAX) {
    tool_error(verb, "usage: mirda-tool show DIR IMAGE [--off] [--png FILE.png] (IMAGE 0-299)");
    return 2;
  }
  g_picture = int(n);
  if (g_png.empty()) g_png = std::to_string(n) + ".png";
  // An absolute path: the session runs with the game directory as its root.
  if (g_png[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) g_png = std::string(cwd) + "/" + g_png;
  }
  g_error.clear();
  const int rc = tool_session_run("show", {"--headless", "--dir", free_names[0]}, show_program);
  if (!g_error.empty()) tool_error(verb, g_error);
  if (rc == 0 && g_error.empty()) std::printf("%s written\n", g_png.c_str());
  return g_error.empty() ? rc : 1;
}
