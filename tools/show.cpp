// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool show DIR IMAGE [--off]: the whole machine picture with one image shown (or
// shown and taken off again: its place as the player sees it unlit), as a PNG, so that an
// author sees a changed picture in place without playing to it. With --in SHOT.png it
// tells instead whether the image is shown in a screenshot of play.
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
#include "platform/pc_host.h"
#include "tool.h"

namespace {

int g_picture = -1;
bool g_off = false;
std::string g_png;
std::string g_shot;  // --in: the screenshot to look at
std::string g_error;

// The pixels the image changes when it is shown: their place and both looks.
struct Changed {
  size_t at;
  uint32_t shown, hidden;
};
std::vector<Changed> g_changed;

void render(std::vector<uint32_t>* rgb) {
  rgb->assign(size_t(PC_SCREEN_W) * PC_SCREEN_H, 0);
  pc_host_render(rgb->data(), false);
}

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
  std::vector<uint32_t> hidden, shown;
  if (!g_shot.empty()) render(&hidden);
  bool ok = aut_bild_anz(1, g_picture, 0, 0, ABA_EIN) == 0;
  if (ok && !g_shot.empty()) {
    render(&shown);
    g_changed.clear();
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] != hidden[i]) g_changed.push_back({i, shown[i], hidden[i]});
    setgraphik(0);
    return 0;
  }
  ok = ok && (!g_off || aut_bild_anz(1, g_picture, 0, 0, ABA_AUS) == 0);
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
    "usage: mirda-tool show DIR IMAGE [--off] [--png FILE.png | --in SHOT.png]\n\n"
    "Writes the whole machine picture of the game directory DIR as the game shows it at\n"
    "its start (base pictures, reels, counters), with image IMAGE (its number in the image\n"
    "list) shown over it, as a PNG of 640 x 480 (default IMAGE.png, e.g. 22.png). A lamp\n"
    "is shown lit: its lit picture over the unlit plate that the base picture holds.\n\n"
    "  --off          show the image and take it off again, as the game switches it off:\n"
    "                 its place as the player sees it unlit\n"
    "  --png FILE     the PNG to write\n"
    "  --in SHOT      write nothing: tell whether the image is shown in SHOT, a screenshot\n"
    "                 of play (640 x 480: a script's screenshot, F12), by the pixels it\n"
    "                 changes when it is shown: shown when nine in ten of them have its\n"
    "                 colours there, dark when nine in ten have the colours under it\n\n"
    "Exit status: 0 done (with --in: the image is shown), 1 failure, 2 misuse, 3 the image\n"
    "is not shown in the screenshot.\n";

// Whether the image is shown in the screenshot: its changed pixels with their colours when
// shown, or with the colours under it. A pointer or a dialog over a few of them does not
// decide; a lamp blinking is dark in the screenshots taken in its dark phase.
int tell_shown(const std::string& verb, const PngPicture& shot) {
  const std::string image = "image " + std::to_string(g_picture);
  if (g_changed.empty()) {
    tool_error(verb, image + " changes no pixel of the machine picture: it cannot be told");
    return 1;
  }
  size_t lit = 0, dark = 0;
  for (const Changed& c : g_changed) {
    const uint32_t px = shot.argb[c.at] & 0xFFFFFFu;
    if (px == (c.shown & 0xFFFFFFu)) ++lit;
    else if (px == (c.hidden & 0xFFFFFFu)) ++dark;
  }
  const size_t n = g_changed.size();
  const std::string of = std::to_string(n);
  if (lit * 10 >= n * 9) {
    std::printf("%s shown in %s: %zu of its %s pixels\n", image.c_str(), g_shot.c_str(), lit, of.c_str());
    return 0;
  }
  if (dark * 10 >= n * 9)
    std::printf("%s not shown in %s: %zu of its %s pixels have the colours under it\n", image.c_str(),
                g_shot.c_str(), dark, of.c_str());
  else
    std::printf("%s not told in %s: %zu of its %s pixels shown, %zu with the colours under it\n",
                image.c_str(), g_shot.c_str(), lit, of.c_str(), dark);
  return 3;
}

}  // namespace

int verb_show(const std::vector<std::string>& args) {
  const std::string verb = "show";
  std::vector<std::string> free_names;
  g_off = false;
  g_png.clear();
  g_shot.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--off") {
      g_off = true;
    } else if (a == "--in") {
      if (i + 1 >= args.size()) return tool_error(verb, "--in needs a screenshot"), 2;
      g_shot = args[++i];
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
    tool_error(verb, "usage: mirda-tool show DIR IMAGE [--off] [--png FILE.png | --in SHOT.png] (IMAGE 0-299)");
    return 2;
  }
  if (!g_shot.empty() && (g_off || !g_png.empty())) {
    tool_error(verb, "--in writes no picture: it takes neither --off nor --png");
    return 2;
  }
  PngPicture shot;
  if (!g_shot.empty()) {
    std::string why;
    if (!png_load(g_shot, &shot, &why, PC_SCREEN_W, PC_SCREEN_H)) return tool_error(verb, why), 1;
    if (shot.w != PC_SCREEN_W || shot.h != PC_SCREEN_H)
      return tool_error(verb, g_shot + ": a screenshot of play is 640 x 480, this is " +
                                  std::to_string(shot.w) + " x " + std::to_string(shot.h)),
             1;
  }
  g_picture = int(n);
  if (g_png.empty()) g_png = std::to_string(n) + ".png";
  // An absolute path: the session runs with the game directory as its root.
  if (g_png[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) g_png = std::string(cwd) + "/" + g_png;
  }
  g_error.clear();
  g_changed.clear();
  const int rc = tool_session_run("show", {"--headless", "--dir", free_names[0]}, show_program);
  if (!g_error.empty()) tool_error(verb, g_error);
  if (!g_shot.empty() && rc == 0 && g_error.empty()) return tell_shown(verb, shot);
  if (rc == 0 && g_error.empty()) std::printf("%s written\n", g_png.c_str());
  return g_error.empty() ? rc : 1;
}
