// SPDX-License-Identifier: GPL-3.0-or-later
// Import of 16-colour run-length encoded PCX source pictures onto the screen, the colour
// conversion to the system's colour order, and whole-screen fills.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct PCX_HEAD {
  uint8_t id;        // manufacturer byte
  uint8_t vers;
  uint8_t code;      // encoding, 1 = run-length
  uint8_t bp_pixel;  // bits per pixel and plane
  int16_t xmin, ymin, xmax, ymax;
  int16_t hor_auf;
  int16_t ver_auf;   // screen lines to decode
  uint8_t rgb[16][3];
  uint8_t fill;
  uint8_t planes;
  int16_t bp_zeile;  // bytes per plane line
  int16_t pal_info;
  uint8_t reserve[58];
};
#pragma pack(pop)
static_assert(sizeof(PCX_HEAD) == 128);
static_assert(offsetof(PCX_HEAD, ver_auf) == 14);
static_assert(offsetof(PCX_HEAD, rgb) == 16);
static_assert(offsetof(PCX_HEAD, fill) == 64);
static_assert(offsetof(PCX_HEAD, planes) == 65);
static_assert(offsetof(PCX_HEAD, bp_zeile) == 66);
static_assert(offsetof(PCX_HEAD, pal_info) == 68);
static_assert(offsetof(PCX_HEAD, reserve) == 70);

// Decodes the source picture qbid_pfad + name + qbid_ext (machine 0's project) onto the
// screen, then waits for a key; the space bar converts the colours of the whole screen.
// 0 = shown, 1 = the file could not be opened (reported).
int s_pcx_cop(const char* name);

// Converts every pixel of the rectangle (corners included) through the colour table.
void farb_wand(int x1, int y1, int x2, int y2);

// Map mask = farbe (plane mask), every byte of the screen = muster, map mask = 0Fh.
void s_bild(int farbe, int muster);

// Fills the whole screen with colour farbe; map mask = 0Fh afterwards.
void s_bild_l(int farbe);
