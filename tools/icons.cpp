// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool icons: the program's desktop icon in the sizes of the hicolor icon theme.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "art/canvas.h"
#include "art/icon.h"
#include "host/png.h"
#include "tool.h"

namespace {

// Loads the font once, then for each size creates the theme directory, renders the icon and writes
// the PNG. The first error ends the run with status 1, and icons written before it stay on disk.
const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool mkdirs(const std::string& path) {
  // Creates each parent before its child: "a/b/c" makes "a", "a/b" and "a/b/c". Starting at 1
  // keeps the leading slash of an absolute path from giving an empty name.
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      std::string p = path.substr(0, i);
      // A directory that exists already is no failure, so the command can be repeated.
      if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  return true;
}

}  // namespace

int verb_icons(const std::vector<std::string>& args) {
  const std::string verb = "icons";
  if (args.size() != 1 || args[0] == "--help") {
    std::fprintf(args.size() == 1 ? stdout : stderr,
                 "usage: mirda-tool icons DIR\n"
                 "Writes the program's icon as DIR/hicolor/NxN/apps/" MIRDA_APP_ID ".png for\n"
                 "the sizes 16, 24, 32, 48, 64, 128 and 256 (the layout of the hicolor icon theme).\n");
    // Requested help is status 0, a wrong argument count is misuse, 2.
    return args.size() == 1 ? 0 : 2;
  }
  art::Font font;
  std::string error;
  if (!art::load_font(tool_assets_dir() + "/font/vga8x16.txt", &font, &error)) {
    tool_error(verb, error);
    return 1;
  }
  for (int n : kSizes) {
    std::string dir = args[0] + "/hicolor/" + std::to_string(n) + "x" + std::to_string(n) + "/apps";
    std::string path = dir + "/" MIRDA_APP_ID ".png";
    if (!mkdirs(dir)) {
      tool_error(verb, "cannot create " + dir);
      return 1;
    }
    if (!png_write_rgba(path, art::icon_rgba(font, n).data(), n, n, &error)) {
      tool_error(verb, error);
      return 1;
    }
  }
  return 0;
}
