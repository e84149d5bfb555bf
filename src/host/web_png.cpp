// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files of the presented picture for the browser build, which has no libpng: RGB
// rows in stored (uncompressed) deflate blocks. The page makes its own compressed PNGs
// from the canvas; these are the script's screenshots in the page's memory.
#include <cstdio>
#include <string>
#include <vector>

#include "host/png.h"
#include "platform/pc_host.h"

namespace {

// Builds a PNG in memory and writes it in one go. The picture becomes filtered rows, the rows a
// zlib stream of stored blocks with its checksum, and that stream the IDAT chunk between IHDR and
// IEND. Numbers in the PNG structure are big-endian, while the lengths inside the stored blocks
// are little-endian.
uint32_t crc32_of(const uint8_t* p, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(uint8_t(v >> 24));
  out->push_back(uint8_t(v >> 16));
  out->push_back(uint8_t(v >> 8));
  out->push_back(uint8_t(v));
}

void chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  // The checksum covers the type and the data but not the length, so its start is taken after the
  // length is written.
  size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  put32(out, crc32_of(out->data() + start, out->size() - start));
}

}  // namespace

bool png_write(const std::string& path, const uint32_t* rgb, int w, int h) {
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> raw;  // filter byte 0 and RGB per row
  raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      uint32_t p = rgb[size_t(y) * size_t(w) + size_t(x)];
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // Adler-32 over the uncompressed rows, as zlib requires. The bytes 0 and 1 give a = 2 and b = 3,
  // stored as 0x00030002.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block holds at most 65535 bytes. A 640 x 480 picture has 480 * 1921 = 922080 bytes,
  // which makes 14 full blocks and a last one of 4590.
  for (size_t off = 0; off < raw.size() || off == 0;) {
    size_t n = raw.size() - off > 65535 ? 65535 : raw.size() - off;
    // The lowest bit marks the last block and the zero type bits mean stored; the length follows,
    // then its complement as a check.
    z.push_back(off + n == raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(off), raw.begin() + long(off + n));
    off += n;
    if (n == 0) break;
  }
  put32(&z, b << 16 | a);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  put32(&ihdr, uint32_t(w));
  put32(&ihdr, uint32_t(h));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  chunk(&out, "IHDR", ihdr);
  chunk(&out, "IDAT", z);
  chunk(&out, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

// Renders the current picture into a buffer of its own, leaving the one shown on the canvas alone.
bool screenshot_write(const std::string& path) {
  std::vector<uint32_t> rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
  pc_host_render(rgb.data(), true);
  return png_write(path, rgb.data(), PC_SCREEN_W, PC_SCREEN_H);
}
