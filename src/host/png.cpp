// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files of the presented picture (libpng).
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "host/script.h"
#include "platform/pc_host.h"

namespace {

// The colours of a picture as a palette and one index per pixel; false when it has more
// than 256 colours. Pictures of the stand-in PC have 16 at most, mostly in long runs.
bool index_colours(const uint32_t* rgb, size_t n, std::vector<uint32_t>* palette,
                   std::vector<uint8_t>* index) {
  palette->clear();
  index->resize(n);
  // A small table from colour to palette index in front of the palette's own search.
  constexpr int kBits = 6;
  uint32_t cache_colour[1 << kBits];
  uint8_t cache_index[1 << kBits];
  bool cache_used[1 << kBits] = {};
  uint8_t* out = index->data();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = rgb[i] & 0xFFFFFFu;
    const uint32_t h = (p * 0x9E3779B1u) >> (32 - kBits);
    if (!cache_used[h] || cache_colour[h] != p) {
      size_t k = 0;
      while (k < palette->size() && (*palette)[k] != p) ++k;
      if (k == palette->size()) {
        if (k == 256) return false;
        palette->push_back(p);
      }
      cache_used[h] = true;
      cache_colour[h] = p;
      cache_index[h] = uint8_t(k);
    }
    out[i] = cache_index[h];
  }
  return true;
}

struct PngPicture {
  const uint32_t* rgb;
  int w, h;
  bool indexed;
  int depth;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> index;
};

bool write_picture(const std::string& path, const PngPicture& pic) {
  const uint32_t* rgb = pic.rgb;
  const int w = pic.w, h = pic.h;
  const std::vector<uint32_t>& palette = pic.palette;
  const std::vector<uint8_t>& index = pic.index;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  std::vector<png_byte> row(size_t(w) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  if (pic.indexed) {
    std::vector<png_color> pal(palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
      pal[i] = png_color{png_byte(palette[i] >> 16), png_byte(palette[i] >> 8), png_byte(palette[i])};
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), pic.depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    // Runs of one colour: no row filter, and zlib's run-length strategy finds them
    // several times faster than its default, for files of about the same size.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(png, Z_RLE);
  } else {
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    const size_t base = size_t(y) * size_t(w);
    if (pic.indexed && pic.depth == 4) {
      for (int x = 0; x < w; x += 2) {
        uint8_t hi = index[base + size_t(x)];
        uint8_t lo = x + 1 < w ? index[base + size_t(x) + 1] : 0;
        row[size_t(x) / 2] = png_byte(hi << 4 | lo);
      }
    } else if (pic.indexed) {
      for (int x = 0; x < w; ++x) row[size_t(x)] = index[base + size_t(x)];
    } else {
      for (int x = 0; x < w; ++x) {
        uint32_t p = rgb[base + size_t(x)];
        row[size_t(x) * 3] = png_byte(p >> 16);
        row[size_t(x) * 3 + 1] = png_byte(p >> 8);
        row[size_t(x) * 3 + 2] = png_byte(p);
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

// A picture of up to 16 colours is written as a 4-bit palette PNG, up to 256 as an 8-bit
// one, anything else as RGB: the same pixels for every reader, in a fraction of the time
// and size of RGB.
bool png_write(const std::string& path, const uint32_t* rgb, int w, int h) {
  if (w <= 0 || h <= 0) return false;
  PngPicture pic{rgb, w, h, false, 8, {}, {}};
  pic.indexed = index_colours(rgb, size_t(w) * size_t(h), &pic.palette, &pic.index);
  if (pic.indexed && pic.palette.size() <= 16) pic.depth = 4;
  return write_picture(path, pic);
}

bool png_read(const std::string& path, std::vector<uint32_t>* rgb, int* w, int* h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  std::vector<png_byte> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_read_update_info(png, info);
  *w = int(png_get_image_width(png, info));
  *h = int(png_get_image_height(png, info));
  row.resize(png_get_rowbytes(png, info));
  rgb->assign(size_t(*w) * size_t(*h), 0);
  for (int y = 0; y < *h; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < *w; ++x)
      (*rgb)[size_t(y) * size_t(*w) + size_t(x)] =
          uint32_t(row[size_t(x) * 3]) << 16 | uint32_t(row[size_t(x) * 3 + 1]) << 8 | row[size_t(x) * 3 + 2];
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

bool png_read_argb(const std::string& path, std::vector<uint32_t>* argb, int* w, int* h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  std::vector<png_byte> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  if (png_get_image_width(png, info) > 1024 || png_get_image_height(png, info) > 1024) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  *w = int(png_get_image_width(png, info));
  *h = int(png_get_image_height(png, info));
  row.resize(png_get_rowbytes(png, info));
  argb->assign(size_t(*w) * size_t(*h), 0);
  for (int y = 0; y < *h; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < *w; ++x) {
      const png_byte* p = &row[size_t(x) * 4];
      (*argb)[size_t(y) * size_t(*w) + size_t(x)] =
          uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

bool screenshot_write(const std::string& path) {
  std::vector<uint32_t> rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
  pc_host_render(rgb.data(), true);
  return png_write(path, rgb.data(), PC_SCREEN_W, PC_SCREEN_H);
}
