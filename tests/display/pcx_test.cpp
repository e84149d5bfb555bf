// SPDX-License-Identifier: GPL-3.0-or-later
// PCX decoding onto the screen, its refusals, the colour conversion and screen fills.
#include "display/pcx.h"

#include "machine_fixture.h"

namespace machinetest {
namespace {

class Pcx : public Machine {
 protected:
  // Writes PCX\<name>.PCX: a header with ver_auf, bp_zeile, then the data bytes.
  void pcx(const char* name, int ver_auf, int bp_zeile, const std::vector<uint8_t>& daten,
           size_t header_length = sizeof(PCX_HEAD)) {
    PCX_HEAD k{};
    k.id = 10;
    k.vers = 5;
    k.code = 1;
    k.bp_pixel = 1;
    k.planes = 4;
    k.ver_auf = int16_t(ver_auf);
    k.bp_zeile = int16_t(bp_zeile);
    std::ofstream f(host(std::string("PCX\\") + name + ".PCX"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(&k), std::streamsize(header_length));
    f.write(reinterpret_cast<const char*>(daten.data()), std::streamsize(daten.size()));
  }
  // Pushes a key for the wait at the end of the decoding.
  void key(uint8_t ch) {
    uint8_t scan = 0, c = 0;
    if (ch == ' ')
      ASSERT_TRUE(pc_host_key_by_name("Space", &scan, &c));
    else
      ASSERT_TRUE(pc_host_key_for_char(ch, &scan, &c));
    ASSERT_TRUE(pc_host_push_key(scan, c));
  }
  // Byte `off` of plane p.
  uint8_t vbyte(int p, unsigned off) { return plane(p)[off]; }
};

TEST_F(Pcx, DecodesRunsAndLiteralsPlaneByPlane) {
  // Line 0: plane 0 = C5h 3Ch (five 3Ch) then 75 literal bytes 01h; planes 1-3 one run of
  // 80 bytes each (3Fh runs are the longest: 63 + 17).
  std::vector<uint8_t> d = {0xC5, 0x3C};
  for (int i = 0; i < 75; ++i) d.push_back(0x01);
  for (uint8_t v : {0x11, 0x22, 0x33}) {
    d.insert(d.end(), {0xFF, v, 0xD1, v});
  }
  // Line 1, plane 0: a single literal, the file ends there.
  d.push_back(0x7E);
  pcx("BILD1", 480, 80, d);
  key('x');
  ASSERT_EQ(s_pcx_cop("BILD1"), 0);
  const auto p0 = plane(0), p1 = plane(1), p2 = plane(2), p3 = plane(3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p0[i], 0x3C) << i;
  EXPECT_EQ(p0[5], 0x01);
  EXPECT_EQ(p0[79], 0x01);
  for (int i = 0; i < 80; ++i) {
    EXPECT_EQ(p1[i], 0x11);
    EXPECT_EQ(p2[i], 0x22);
    EXPECT_EQ(p3[i], 0x33);
  }
  EXPECT_EQ(p0[80], 0x7E);
  EXPECT_EQ(p0[81], 0x00);  // a short file stops where its data ends
  EXPECT_EQ(p1[80], 0x00);
  EXPECT_EQ(log(), "");
}

// A run longer than what is left of its plane line is cut off at the line's end.
TEST_F(Pcx, RunPastTheLineIsCutOff) {
  std::vector<uint8_t> d = {0xFF, 0xAA, 0xC5, 0xBB};  // 63 + 5 bytes of a 64-byte line
  d.insert(d.end(), {0x42});                        // first byte of plane 1
  pcx("LANG", 2, 64, d);
  key('x');
  ASSERT_EQ(s_pcx_cop("LANG"), 0);
  const auto p0 = plane(0), p1 = plane(1);
  EXPECT_EQ(p0[62], 0xAA);
  EXPECT_EQ(p0[63], 0xBB);
  EXPECT_EQ(p0[64], 0x00);  // nothing spilled into the next line
  EXPECT_EQ(p1[0], 0x42);
  EXPECT_EQ(p1[1], 0x00);
}

// Headers that would put lines past the screen area decode only what fits.
TEST_F(Pcx, LinesBeyondTheScreenAreNotWritten) {
  std::vector<uint8_t> d;
  // 30000-byte lines: only one line of four planes fits the 38400-byte screen area.
  for (int i = 0; i < 4 * 30000 / 63 + 8; ++i) d.insert(d.end(), {0xFF, 0x5A});
  pcx("BREIT", 32000, 30000, d);
  key('x');
  ASSERT_EQ(s_pcx_cop("BREIT"), 0);
  const auto p3 = plane(3);
  EXPECT_EQ(p3[29999], 0x5A);
  EXPECT_EQ(p3[30000], 0x00);
}

// Hostile header values never lead to writes outside the screen area.
TEST_F(Pcx, HostileHeaders) {
  struct Case { int ver_auf, bp_zeile, ergebnis; };
  const Case cases[] = {{-5, 80, 0}, {32767, 1, 0}, {32767, 32767, 0}, {480, -80, 1},
                         {480, 0, 1}};
  std::vector<uint8_t> d;
  for (int i = 0; i < 3000; ++i) d.insert(d.end(), {0xFF, uint8_t(i)});
  int k = 0;
  for (const Case& f : cases) {
    const std::string name = "H" + std::to_string(k++);
    pcx(name.c_str(), f.ver_auf, f.bp_zeile, d);
    if (f.ergebnis == 0) key('x');
    EXPECT_EQ(s_pcx_cop(name.c_str()), f.ergebnis) << f.ver_auf << " " << f.bp_zeile;
  }
  // Nothing lies beyond line 479 in any plane.
  for (int p = 0; p < 4; ++p) {
    vga_read_map(uint8_t(p));
    for (unsigned off = 80 * 480; off < 65536; off += 97) EXPECT_EQ(pc_vram_read(uint16_t(off)), 0);
  }
}

TEST_F(Pcx, RefusedFiles) {
  const auto vorher = plane(0);
  EXPECT_EQ(s_pcx_cop("FEHLT"), 1);
  EXPECT_EQ(log_count("Die Datei PCX\\FEHLT.PCX|kann nicht geöffnet werden !"), 1);
  pcx("KURZ", 480, 80, {}, 100);  // shorter than a header
  EXPECT_EQ(s_pcx_cop("KURZ"), 1);
  pcx("NULL", 480, 0, {0xC5, 0x3C});  // no line width
  EXPECT_EQ(s_pcx_cop("NULL"), 1);
  EXPECT_EQ(log_count("kann nicht gelesen werden"), 2);
  EXPECT_EQ(plane(0), vorher);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
}

// The hall's path fields are read within their widths: a qbid_pfad that fills all its
// bytes (no terminator) gives its first 80 characters, not the bytes that follow it.
TEST_F(Pcx, FullPathFieldIsReadWithinItsWidth) {
  std::string verz(80, 'D');
  for (size_t i = 1; i < verz.size(); i += 2) verz[i] = '\\';
  std::filesystem::path p = root_;
  for (int i = 0; i < 40; ++i) p /= "D";
  std::filesystem::create_directories(p);
  pcx("EINS", 1, 80, {0x7E});
  std::filesystem::rename(host("PCX\\EINS.PCX"), p / "EINS.PCX");
  T_PRJAUT* halle = autsa.autoprj[0];
  std::memcpy(halle->qbid_pfad, verz.data(), verz.size());
  halle->qbid_pfad[80] = 'X';  // the last byte too: the field holds no terminator
  key('x');
  ASSERT_EQ(s_pcx_cop("EINS"), 0) << log();
  EXPECT_EQ(plane(0)[0], 0x7E);
}

// The space bar after decoding converts the whole screen's colours.
TEST_F(Pcx, SpaceConvertsColours) {
  // Plane 0 of line 0 all FFh: colour 1 there, 0 elsewhere.
  pcx("LEER", 1, 80, {0xFF, 0xFF, 0xD1, 0xFF});
  key(' ');
  ASSERT_EQ(s_pcx_cop("LEER"), 0);
  EXPECT_EQ(pc_host_pixel_colour(0, 0), 5);    // 1 -> 5
  EXPECT_EQ(pc_host_pixel_colour(639, 0), 5);
  EXPECT_EQ(pc_host_pixel_colour(0, 1), 7);    // 0 -> 7
  EXPECT_EQ(pc_host_pixel_colour(639, 479), 7);
}

TEST_F(Pcx, ColourTableIsAPermutationNotItsOwnInverse) {
  const int fresh[16] = {7, 5, 6, 9, 10, 14, 4, 13, 12, 3, 8, 1, 2, 11, 15, 0};
  for (int k = 0; k < 16; ++k) setpix(k, 0, uint8_t(k));
  farb_wand(0, 0, 15, 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(getpix(k, 0), fresh[k]) << k;
  EXPECT_EQ(getpix(16, 0), 0);  // outside the rectangle
  farb_wand(0, 0, 0, 0);
  EXPECT_EQ(getpix(0, 0), 13);  // 0 -> 7 -> 13
}

TEST_F(Pcx, ScreenFills) {
  s_bild_l(9);
  EXPECT_EQ(pc_host_pixel_colour(0, 0), 9);
  EXPECT_EQ(pc_host_pixel_colour(639, 479), 9);
  EXPECT_EQ(plane(1)[1234], 0x00);
  EXPECT_EQ(plane(3)[38399], 0xFF);
  s_bild(4, 0xF0);  // plane 2 only: left four pixels of every byte
  EXPECT_EQ(pc_host_pixel_colour(0, 7), 13);
  EXPECT_EQ(pc_host_pixel_colour(4, 7), 9);
  // Map Mask is 0Fh again: a write reaches all planes.
  pc_vram_write(0, 0x00);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(plane(p)[0], 0x00);
}

}  // namespace
}  // namespace machinetest
