// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files (libpng): the reader and the writers of png.h.
#include "host/png.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/pc_host.h"

namespace {

// libpng's errors end in a longjmp back to the call; its message is kept for the report.
// Its warnings (an editor's odd colour profile and the like) are not ours to show.
struct PngMessage {
  std::string text;
};

void on_error(png_structp png, png_const_charp msg) {
  if (auto* m = static_cast<PngMessage*>(png_get_error_ptr(png))) m->text = msg ? msg : "";
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// The colours of a picture as a palette and one index per pixel; false when it has more
// than 256 colours. Pictures of the stand-in PC have 16 at most, mostly in long runs.
bool index_colours(const uint32_t* rgb, size_t n, std::vector<uint32_t>* palette,
                   std::vector<uint8_t>* index) {
  palette->clear();
  // The index is sized up front, so the loop writes through a bare pointer and never grows it.
  // When the function returns false, palette and index are left partly filled and have no further
  // use.
  index->resize(n);
  // A small table from colour to palette index in front of the palette's own search.
  constexpr int kBits = 6;
  uint32_t cache_colour[1 << kBits];
  uint8_t cache_index[1 << kBits];
  // Marks which slots hold a real entry. The colour and index tables start uninitialised, so a
  // slot must not be compared before it has been filled.
  bool cache_used[1 << kBits] = {};
  uint8_t* out = index->data();
  for (size_t i = 0; i < n; ++i) {
    // The top byte is dropped, so two pixels that differ only there share one palette entry.
    const uint32_t p = rgb[i] & 0xFFFFFFu;
    // The product wraps at 32 bits and its top 6 bits pick one of 64 slots. Colour 0 gives slot 0;
    // colour 1 gives 0x9E3779B1 >> 26 = 39.
    const uint32_t h = (p * 0x9E3779B1u) >> (32 - kBits);
    // A miss does not prove the colour is new, since another colour with the same slot may have
    // replaced it. The palette is therefore searched before anything is appended, which keeps its
    // entries distinct and in order of first appearance.
    if (!cache_used[h] || cache_colour[h] != p) {
      size_t k = 0;
      while (k < palette->size() && (*palette)[k] != p) ++k;
      if (k == palette->size()) {
        // Tested before the append: the 257th distinct colour ends the attempt, and k stays within
        // 0..255, the range of a uint8_t index.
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

// What one file of the writers holds.
struct PngOut {
  int w = 0, h = 0;
  int colour_type = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  std::vector<uint32_t> palette;  // PNG_COLOR_TYPE_PALETTE
  const PngTexts* texts = nullptr;
  int level = -1;                 // zlib level, -1 libpng's default
  bool runs = false;              // no row filter and zlib's run-length strategy
  std::function<void(int y, png_bytep row)> row;
};

// The rows of a picture of 0x00RRGGBB pixels, w wide, as 8-bit RGB.
std::function<void(int, png_bytep)> rgb_rows(const uint32_t* rgb, int w) {
  return [rgb, w](int y, png_bytep row) {
    const uint32_t* in = rgb + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      row[size_t(x) * 3] = png_byte(in[x] >> 16);
      row[size_t(x) * 3 + 1] = png_byte(in[x] >> 8);
      row[size_t(x) * 3 + 2] = png_byte(in[x]);
    }
  };
}

// The libpng calls of a write, in a frame of plain values only (a longjmp out of libpng
// must not skip a destructor): false after an error of libpng.
struct WriteCore {
  png_structp png;
  png_infop info;
  FILE* f;
  const PngOut* o;
  png_color* pal;
  png_text* texts;
  int n_texts;
  png_byte* row;
};

bool write_core(WriteCore* c) {
  if (setjmp(png_jmpbuf(c->png))) return false;
  const PngOut& o = *c->o;
  png_init_io(c->png, c->f);
  png_set_IHDR(c->png, c->info, png_uint_32(o.w), png_uint_32(o.h), o.depth, o.colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (o.colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(c->png, c->info, c->pal, int(o.palette.size()));
  if (c->n_texts > 0) png_set_text(c->png, c->info, c->texts, c->n_texts);
  if (o.runs) {
    // Runs of one colour: no row filter, and zlib's run-length strategy finds them
    // several times faster than its default, for files of about the same size.
    png_set_filter(c->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(c->png, Z_RLE);
  }
  if (o.level >= 0) png_set_compression_level(c->png, o.level);
  png_write_info(c->png, c->info);
  for (int y = 0; y < o.h; ++y) {
    o.row(y, c->row);
    png_write_row(c->png, c->row);
  }
  png_write_end(c->png, nullptr);
  return true;
}

// Writes to `to` when given (an open file, closed here; `path` then only names it in
// messages), else to a file made at `path`.
bool write_png(const std::string& path, const PngOut& o, std::string* error, FILE* to = nullptr) {
  if (o.w <= 0 || o.h <= 0) {
    if (to) std::fclose(to);
    if (error) *error = "cannot write " + path + ": a picture of no pixels";
    return false;
  }
  const int channels = o.colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : o.colour_type == PNG_COLOR_TYPE_RGB     ? 3
                                                                 : 1;
  std::vector<png_byte> row(size_t(o.w) * size_t(channels));
  std::vector<png_color> pal(o.palette.size());
  for (size_t i = 0; i < o.palette.size(); ++i)
    pal[i] = png_color{png_byte(o.palette[i] >> 16), png_byte(o.palette[i] >> 8), png_byte(o.palette[i])};
  std::vector<png_text> texts;
  if (o.texts != nullptr)
    for (const auto& [key, text] : *o.texts) {
      png_text t{};
      t.compression = PNG_TEXT_COMPRESSION_NONE;
      t.key = const_cast<char*>(key.c_str());
      t.text = const_cast<char*>(text.c_str());
      t.text_length = text.size();
      texts.push_back(t);
    }
  FILE* f = to ? to : std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  PngMessage msg;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &msg, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  if (!ok) msg.text = "out of memory";
  if (ok) {
    WriteCore c{png, info, f, &o, pal.data(), texts.data(), int(texts.size()), row.data()};
    ok = write_core(&c);
  }
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(f) == 0;
  if (!ok) {
    if (error) *error = "cannot write " + path + ": " + msg.text;
    return false;
  }
  if (!closed) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The libpng calls of a read, in frames of plain values only (see write_core).
struct ReadCore {
  png_structp png;
  png_infop info;
  FILE* f;
  png_uint_32 w, h;
  int type;
  png_colorp plte;
  int n_plte;
  png_bytep trans;
  int n_trans;
  size_t row_bytes;
  png_bytep* rows;
  png_textp texts;
  int n_texts;
};

bool read_head(ReadCore* c) {
  if (setjmp(png_jmpbuf(c->png))) return false;
  png_init_io(c->png, c->f);
  png_set_sig_bytes(c->png, 8);
  png_read_info(c->png, c->info);
  c->w = png_get_image_width(c->png, c->info);
  c->h = png_get_image_height(c->png, c->info);
  c->type = png_get_color_type(c->png, c->info);
  return true;
}

// Sets the transformations: a palette PNG gives one byte per pixel (its palette entry),
// any other R, G, B, A bytes.
bool read_layout(ReadCore* c) {
  if (setjmp(png_jmpbuf(c->png))) return false;
  if (c->type == PNG_COLOR_TYPE_PALETTE) {
    png_get_PLTE(c->png, c->info, &c->plte, &c->n_plte);
    png_get_tRNS(c->png, c->info, &c->trans, &c->n_trans, nullptr);
    png_set_packing(c->png);
  } else {
    png_set_expand(c->png);
    png_set_strip_16(c->png);
    png_set_gray_to_rgb(c->png);
    png_set_add_alpha(c->png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(c->png);
  png_read_update_info(c->png, c->info);
  c->row_bytes = png_get_rowbytes(c->png, c->info);
  return true;
}

bool read_pixels(ReadCore* c) {
  if (setjmp(png_jmpbuf(c->png))) return false;
  png_read_image(c->png, c->rows);
  png_read_end(c->png, c->info);  // the text chunks behind the image data too
  png_get_text(c->png, c->info, &c->texts, &c->n_texts);
  return true;
}

bool load(const std::string& path, FILE* f, PngPicture* out, std::string* error, int max_w, int max_h) {
  PngMessage msg;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &msg, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  struct Free {
    png_structp* png;
    png_infop* info;
    ~Free() { png_destroy_read_struct(png, info, nullptr); }
  } free_png{&png, &info};
  if (png == nullptr || info == nullptr) {
    *error = "cannot read " + path + ": out of memory";
    return false;
  }
  ReadCore c{};
  c.png = png;
  c.info = info;
  c.f = f;
  if (!read_head(&c)) {
    *error = "cannot read " + path + ": " + msg.text;
    return false;
  }
  if (c.w > png_uint_32(max_w) || c.h > png_uint_32(max_h)) {
    *error = path + ": " + std::to_string(c.w) + " x " + std::to_string(c.h) +
             " pixels; an image is up to " + std::to_string(max_w) + " x " + std::to_string(max_h);
    return false;
  }
  const bool palette = c.type == PNG_COLOR_TYPE_PALETTE;
  if (!read_layout(&c)) {
    *error = "cannot read " + path + ": " + msg.text;
    return false;
  }
  if (c.row_bytes < (palette ? 1u : 4u) * size_t(c.w)) {
    *error = "cannot read " + path + ": unexpected row layout";
    return false;
  }
  for (int i = 0; i < c.n_plte; ++i) {
    const uint32_t a = i < c.n_trans ? c.trans[i] : 0xFFu;
    out->palette.push_back(a << 24 | uint32_t(c.plte[i].red) << 16 | uint32_t(c.plte[i].green) << 8 |
                           c.plte[i].blue);
  }
  std::vector<png_byte> data(c.row_bytes * size_t(c.h));
  std::vector<png_bytep> rows(size_t(c.h));
  for (size_t y = 0; y < size_t(c.h); ++y) rows[y] = &data[c.row_bytes * y];
  c.rows = rows.data();
  if (!read_pixels(&c)) {
    *error = "cannot read " + path + ": " + msg.text;
    return false;
  }
  for (int i = 0; i < c.n_texts; ++i)
    out->texts.emplace_back(c.texts[i].key, std::string(c.texts[i].text, c.texts[i].text_length));

  const size_t w = c.w, h = c.h, n = w * h;
  out->w = int(w);
  out->h = int(h);
  out->argb.resize(n);
  if (palette) out->index.resize(n);
  for (size_t y = 0; y < h; ++y) {
    const png_byte* r = rows[y];
    for (size_t x = 0; x < w; ++x) {
      const size_t i = y * w + x;
      if (palette) {
        const uint8_t k = r[x];
        if (k >= out->palette.size()) {
          *error = path + ": pixel " + std::to_string(x) + "," + std::to_string(y) +
                   " uses palette entry " + std::to_string(k) + " of " +
                   std::to_string(out->palette.size());
          return false;
        }
        out->index[i] = k;
        out->argb[i] = out->palette[k];
      } else {
        const png_byte* p = r + 4 * x;
        out->argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
    }
  }
  return true;
}

}  // namespace

bool png_load(const std::string& path, PngPicture* out, std::string* error, int max_w, int max_h) {
  *out = PngPicture{};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t sig[8];
  bool ok = std::fread(sig, 1, 8, f) == 8 && png_sig_cmp(sig, 0, 8) == 0;
  if (!ok) *error = path + " is not a PNG file";
  if (ok) ok = load(path, f, out, error, max_w, max_h);
  std::fclose(f);
  if (!ok) *out = PngPicture{};
  return ok;
}

namespace {

bool write_picture(const std::string& path, const uint32_t* rgb, int w, int h, FILE* to) {
  if (w <= 0 || h <= 0) {
    if (to) std::fclose(to);
    return false;
  }
  PngOut o;
  o.w = w;
  o.h = h;
  std::vector<uint8_t> index;
  if (index_colours(rgb, size_t(w) * size_t(h), &o.palette, &index)) {
    o.colour_type = PNG_COLOR_TYPE_PALETTE;
    o.runs = true;
    o.depth = o.palette.size() <= 16 ? 4 : 8;
    if (o.depth == 4)
      o.row = [&](int y, png_bytep row) {
        const uint8_t* in = &index[size_t(y) * size_t(w)];
        for (int x = 0; x < w; x += 2) {
          const uint8_t hi = in[x], lo = x + 1 < w ? in[x + 1] : 0;
          row[size_t(x) / 2] = png_byte(hi << 4 | lo);
        }
      };
    else
      o.row = [&](int y, png_bytep row) { std::memcpy(row, &index[size_t(y) * size_t(w)], size_t(w)); };
  } else {
    o.palette.clear();
    o.row = rgb_rows(rgb, w);
  }
  return write_png(path, o, nullptr, to);
}

}  // namespace

bool png_write(const std::string& path, const uint32_t* rgb, int w, int h) {
  return write_picture(path, rgb, w, h, nullptr);
}

bool png_write_rgb(const std::string& path, const uint32_t* rgb, int w, int h, std::string* error) {
  PngOut o;
  o.w = w;
  o.h = h;
  o.row = rgb_rows(rgb, w);
  return write_png(path, o, error);
}

bool png_write_rgba(const std::string& path, const uint8_t* rgba, int w, int h, std::string* error) {
  PngOut o;
  o.w = w;
  o.h = h;
  o.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  o.level = 9;
  o.row = [&](int y, png_bytep row) { std::memcpy(row, rgba + size_t(y) * size_t(w) * 4, size_t(w) * 4); };
  return write_png(path, o, error);
}

bool png_write_indexed(const std::string& path, const uint8_t* index, int w, int h,
                       const std::vector<uint32_t>& palette, const PngTexts& texts,
                       std::string* error) {
  if (palette.empty() || palette.size() > 256) {
    if (error) *error = "cannot write " + path + ": a palette of " + std::to_string(palette.size()) + " colours";
    return false;
  }
  PngOut o;
  o.w = w;
  o.h = h;
  o.colour_type = PNG_COLOR_TYPE_PALETTE;
  o.palette = palette;
  o.texts = &texts;
  o.row = [&](int y, png_bytep row) { std::memcpy(row, index + size_t(y) * size_t(w), size_t(w)); };
  return write_png(path, o, error);
}

bool screenshot_write(const std::string& path) {
  std::vector<uint32_t> rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
  pc_host_render(rgb.data(), true);
  return png_write(path, rgb.data(), PC_SCREEN_W, PC_SCREEN_H);
}

bool screenshot_write_to(std::FILE* f, const std::string& name) {
  std::vector<uint32_t> rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
  pc_host_render(rgb.data(), true);
  return write_picture(name, rgb.data(), PC_SCREEN_W, PC_SCREEN_H, f);
}
