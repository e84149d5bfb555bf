// SPDX-License-Identifier: GPL-3.0-or-later
// Readers of outside data given the smallest inputs that once went wrong: each is
// refused (or read) without undefined behaviour; the sanitizer build checks the latter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "data/globals.h"
#include "display/bild.h"
#include "support/pc_fixture.h"

namespace {

class Readers : public PcFixture {};

std::string picture_header(uint16_t sp_mode, uint16_t pl_anz, uint16_t pl_mask, int16_t b, int16_t h) {
  T_BILD k{};
  k.sp_mode = sp_mode;
  k.pl_anz = pl_anz;
  k.pl_mask = pl_mask;
  k.b = b;
  k.h = h;
  for (int p = 0; p < 4; ++p) k.dat_pl[p] = (pl_mask >> p) & 1 ? 1 : 0;
  return std::string(reinterpret_cast<const char*>(&k), sizeof k);
}

// Image headers whose width x height x planes does not fit 32 bits, or lies about the
// data that follows: refused, nothing allocated.
TEST_F(Readers, PictureHeaderWithOversizedDimensionsIsRefused) {
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"4 planes of 32767 x 32767, one block", picture_header(0, 4, 0xF, 32767, 32767)},
      {"4 planes of 32767 x 32767, a block per plane", picture_header(1, 4, 0xF, 32767, 32767)},
      {"1 plane of 32767 x 32767", picture_header(0, 1, 0x1, 32767, 32767) + std::string(16, '\0')},
      {"negative width", picture_header(0, 1, 0x1, -2, 8) + std::string(16, '\0')},
  };
  const uint32_t frei = pc_farcoreleft();
  for (const Case& f : cases) {
    write_file("B.SHB", f.file);
    EXPECT_EQ(s_bild_lad("B.SHB", -1), nullptr) << f.what;
    EXPECT_EQ(pc_farcoreleft(), frei) << f.what;
  }
}

}  // namespace
