// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool icons: the program's desktop icon in the sizes of the hicolor icon theme.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

#include "art/canvas.h"
#include "art/icon.h"
#include "tool.h"

namespace {

const int kGroessen[] = {16, 24, 32, 48, 64, 128, 256};

bool mkdirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      std::string p = path.substr(0, i);
      if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  return true;
}

bool rgba_png(const std::string& path, int n, const std::vector<uint8_t>& px) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(n), png_uint_32(n), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < n; ++y)
    png_write_row(png, const_cast<png_bytep>(px.data() + size_t(y) * n * 4));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int verb_icons(const std::vector<std::string>& args) {
  const std::string verb = "icons";
  if (args.size() != 1 || args[0] == "--help") {
    std::fprintf(args.size() == 1 ? stdout : stderr,
                 "usage: mirda-tool icons DIR\n"
                 "Writes the program's icon as DIR/hicolor/NxN/apps/" MIRDA_APP_ID ".png for\n"
                 "the sizes 16, 24, 32, 48, 64, 128 and 256 (the layout of the hicolor icon theme).\n");
    return args.size() == 1 ? 0 : 2;
  }
  art::Font font;
  std::string error;
  if (!art::load_font(tool_assets_dir() + "/font/vga8x16.txt", &font, &error)) {
    tool_error(verb, error);
    return 1;
  }
  for (int n : kGroessen) {
    std::string dir = args[0] + "/hicolor/" + std::to_string(n) + "x" + std::to_string(n) + "/apps";
    std::string path = dir + "/" MIRDA_APP_ID ".png";
    if (!mkdirs(dir) || !rgba_png(path, n, art::icon_rgba(font, n))) {
      tool_error(verb, "cannot write " + path);
      return 1;
    }
  }
  return 0;
}
