// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files of the program and the tools: the one reader (any PNG, bounded in size before
// anything is decoded) and the writers (screenshots, plots, icons, indexed pictures with
// text chunks). The browser build has its own png_write and screenshot_write (web_png.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The text chunks of a PNG: keyword and text.
using PngTexts = std::vector<std::pair<std::string, std::string>>;

struct PngPicture {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;     // every pixel as 0xAARRGGBB, row by row (opaque: AA = FF)
  std::vector<uint32_t> palette;  // a palette PNG's entries as 0xAARRGGBB, else empty
  std::vector<uint8_t> index;     // a palette PNG's entry of every pixel, else empty
  PngTexts texts;                 // tEXt, zTXt and iTXt chunks, before and after the image data
};

// The largest picture png_load takes unless told otherwise.
inline constexpr int kPngMaxSide = 4096;

// Reads any PNG (palette, grey, RGB, with or without alpha, 1 to 16 bits, interlaced or
// not). A picture wider than max_w or higher than max_h is refused before its image data
// is decoded. On failure: false and *error = one line naming the file.
bool png_load(const std::string& path, PngPicture* out, std::string* error,
              int max_w = kPngMaxSide, int max_h = kPngMaxSide);

// 0x00RRGGBB pixels. A picture of up to 16 colours is written as a 4-bit palette PNG, up
// to 256 as an 8-bit one, anything else as RGB: the same pixels for every reader, in a
// fraction of the time and size of RGB.
bool png_write(const std::string& path, const uint32_t* rgb, int w, int h);
// 0x00RRGGBB pixels as 8-bit RGB.
bool png_write_rgb(const std::string& path, const uint32_t* rgb, int w, int h, std::string* error);
// R, G, B, A bytes per pixel as 8-bit RGBA, compressed as far as zlib goes.
bool png_write_rgba(const std::string& path, const uint8_t* rgba, int w, int h, std::string* error);
// One palette entry (0x00RRGGBB, at most 256) per pixel as an 8-bit palette PNG, with
// text chunks before the image data.
bool png_write_indexed(const std::string& path, const uint8_t* index, int w, int h,
                       const std::vector<uint32_t>& palette, const PngTexts& texts,
                       std::string* error);

// The presented picture with the mouse pointer, 640 x 480.
bool screenshot_write(const std::string& path);
// The same into the open file `f`, which it closes (`name` names it in nothing but this);
// not in the browser build.
bool screenshot_write_to(std::FILE* f, const std::string& name);
