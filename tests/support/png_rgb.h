// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG's pixels as 0x00RRGGBB for the tests that compare pictures.
#pragma once

#include <string>
#include <vector>

#include "host/png.h"

namespace pcfix {

inline bool png_rgb(const std::string& path, std::vector<uint32_t>* rgb, int* w, int* h) {
  PngPicture p;
  std::string error;
  if (!png_load(path, &p, &error)) return false;
  rgb->resize(p.argb.size());
  for (size_t i = 0; i < p.argb.size(); ++i) (*rgb)[i] = p.argb[i] & 0xFFFFFFu;
  *w = p.w;
  *h = p.h;
  return true;
}

}  // namespace pcfix
