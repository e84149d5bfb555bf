// SPDX-License-Identifier: GPL-3.0-or-later
// Planar images: the 42-byte header T_BILD with its plane data, the image files, and the
// blitter between images and the screen.
//
// Plane data layouts (plane line length always b bytes):
//   sp_mode 0: one block, the data directly after the header; kop_mode 0 orders it line by
//              line (each line: the present planes ascending), kop_mode 1 plane by plane.
//   sp_mode 1: one block of b x h bytes per present plane; the lowest present plane lies
//              directly after the header in the header's block, every further one in a
//              block of its own.
// The pointer slots dat_pl[] are 4-byte values as in the file: zero for an absent plane,
// non-zero for a present one. The memory a slot stands for is reached through
// bild_pl_zeig(); a slot never holds a host address.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct T_BILD {
  uint16_t vers;          // not interpreted
  uint16_t kop_mode;      // 0 line-interleaved, 1 plane after plane
  uint16_t sp_mode;       // 0 one block, 1 a block per plane
  uint16_t pl_anz;        // planes present
  uint16_t pl_mask;       // bit p = plane p present
  int16_t x;              // left edge, columns
  int16_t y;              // top line
  int16_t b;              // width, columns
  int16_t h;              // height, lines
  uint32_t dat_pl[4];     // plane data slots
  uint16_t ems_block[4];  // carried along unchanged
};
#pragma pack(pop)
static_assert(sizeof(T_BILD) == 42);
static_assert(offsetof(T_BILD, kop_mode) == 2);
static_assert(offsetof(T_BILD, sp_mode) == 4);
static_assert(offsetof(T_BILD, pl_anz) == 6);
static_assert(offsetof(T_BILD, pl_mask) == 8);
static_assert(offsetof(T_BILD, x) == 10);
static_assert(offsetof(T_BILD, y) == 12);
static_assert(offsetof(T_BILD, b) == 14);
static_assert(offsetof(T_BILD, h) == 16);
static_assert(offsetof(T_BILD, dat_pl) == 18);
static_assert(offsetof(T_BILD, ems_block) == 34);

inline constexpr int BILD_KOPF = 42;
// Images taken from the screen up to this size (header + data) get sp_mode 0.
inline constexpr uint32_t BILD_SP0_MAX = 32000;

// Loads an image file: machine aut's bild_pfad + name + bild_ext, or `name` as the
// complete path when aut is -1. NULL after a report. While nothing is drawn the file is
// checked and the image's memory taken as always, but the plane data is read from the
// file only when it is first used (bild_pl_zeig, s_bild_schreib, s_bild_speich); a file
// that no longer holds it then is reported and gives zeroed planes.
T_BILD* s_bild_lad(const char* name, int aut);
// The file path s_bild_lad opens for `name` and `aut` (PFAD_LEN bytes).
void s_bild_pfad(char* pfad, const char* name, int aut);
// Writes image bz to the file named as for s_bild_lad. 0 = written, 1 after a report.
int s_bild_speich(T_BILD* bz, const char* name, int aut);
// Releases the image (plane blocks and header); NULL does nothing. Always 0.
int s_bild_loesch(T_BILD* bz);

// Draws bz at its position plus x_off columns, y_off lines. mode 0 copy, 1 clear, 2 OR,
// 3 AND NOT, only in the image's present planes; right and bottom edges are clipped.
// 0 = done (also for an unknown mode or data order: nothing drawn), 1 after a report.
int s_bild_schreib(T_BILD* bz, int x_off, int y_off, int mode);
// Takes the screen rectangle (pixels; columns x1/8 .. x2/8, a partial last column counted
// whole, lines y1..y2) into a new image with data order kop_m of the planes in pl_m.
// NULL after a report.
T_BILD* s_bild_les(unsigned kop_m, unsigned pl_m, int x1, int y1, int x2, int y2);

// s_bild_les while something is drawn. While nothing is drawn the image is made as
// s_bild_les makes it and the registers and latches are left as its reads leave them,
// but its bytes stay on the screen: a later use of its data (drawing it with drawing
// switched on) gets zeroed planes and marks the picture to be built anew
// (bild_neuaufbau). For saves that are only ever put back where they were taken.
T_BILD* bild_les_ohne_zeichnen(unsigned kop_m, unsigned pl_m, int x1, int y1, int x2, int y2);

// Memory of plane p of bz: sp_mode 0 gives the data block for p = 0 (NULL otherwise);
// sp_mode 1 gives plane p's b x h bytes, NULL when absent. NULL for a NULL image.
uint8_t* bild_pl_zeig(const T_BILD* bz, int p);
// A new image in memory with zeroed data, storage chosen as for images taken from the
// screen (sp_mode 0 up to BILD_SP0_MAX bytes, else 1). NULL after a report (no memory, or
// a negative size or one the 16-bit blocks cannot hold).
T_BILD* bild_neu(unsigned kop_m, unsigned pl_m, int x, int y, int b, int h);

// The state of this unit as at program start (for a process that runs the program again).
// (The planes the table knew belong to pictures released with their holders.)
void s_bild_anfang();
