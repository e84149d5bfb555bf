// SPDX-License-Identifier: GPL-3.0-or-later
// The online manual of a machine: the manual file in memory, its display in the text
// area of the manual dialog, the dialog's scroll, reference and mark actions, and the
// line output to the screen, the printer or a print file with live statistics figures.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
// Header of a manual file (and of the loaded block, which is the whole file). The line
// offset table (uint32_t per line, 0 .. zeil_anz) follows the header directly.
struct ANLEIT_KOPF {
  uint16_t anl_vers;
  uint32_t pruefsumm;
  uint32_t kopflen;   // file offset of the text part
  uint32_t textlen;
  int32_t zeil_anz;   // number of the last line
  int16_t zeil_len;   // line length in characters
  // working fields of the display
  int16_t x1, y1, x2, y2;  // area last laid out (columns, pixel rows)
  int16_t xa, ya;          // column of a line's first character, row of the first line
  int32_t zeil_max;        // lines that fit
  int16_t zeil_len_akt;    // characters shown and printed per line
  int32_t zeil_angez;      // line shown at the top
  int32_t mark_anf, mark_end;  // marked print range, ANL_KEIN_MARK = none
  int32_t dru_mark_anf[20];    // predefined print ranges, entry k = print selection k
  int32_t dru_mark_end[20];
};
static_assert(sizeof(ANLEIT_KOPF) == 210);

// One line record: at kopflen + zeil_offset[i] of the block.
struct ANLEIT_ZEIL {
  uint16_t zeilenart;  // 2 = emphasised
  uint16_t verweis;    // line shown at the top when clicked; 0xFFFF none
  uint16_t textlen;
  // the NUL-terminated text follows
};
static_assert(sizeof(ANLEIT_ZEIL) == 6);
#pragma pack(pop)

inline constexpr int32_t ANL_KEIN_MARK = INT32_MIN;  // 0x80000000
inline constexpr int ANL_ZEIL_OFFSET = 210;          // file offset of the line table

// ausgabe 0: shows the manual of machine autnum in the pixel rectangle x1, y1 .. x2, y2
// (loading it first when it is not loaded); 1 prints to the printer, 2 to a file (the
// rectangle is not used). 1 = the manual cannot be shown (reported) or the printing was
// aborted; otherwise 0.
int anleit_ausg(int autnum, int ausgabe, int x1, int y1, int x2, int y2);

// The actions of the manual dialog on the loaded manual (nothing while not loaded):
// 20 line up, 21 line down, 22 page up, 23 page down, 24 follow the reference of the line
// under the mouse row m_ypos, 25 mark a print range at that line.
void anleit_aktion(int autnum, int art);

// Release when the manual dialog closes: keeps the top line in anleit_zeil_angez, frees
// the block, anleit_status 0. Nothing while not loaded.
// Notes the top line of the loaded manual in the dynamic data, as its release does, for
// an end that does not close the dialog (the close request). Nothing without a manual.
void anleit_pos_merk(int autnum);
void anleit_frei(int autnum);

// Writes len character positions of `string`: ausgabe 0 to the screen at byte column x,
// pixel row y, into the planes of `plane`, inverted when invers is 0; 1 printer, 2 print
// file. A line beginning with "$" gets its statistics field filled in. 1 = the user
// aborted printing, otherwise 0.
int zeil_len_aus(int autnum, int ausgabe, int x, int y, unsigned char plane,
                 unsigned char invers, const char* string, int len);

// One 8 x 16 character straight into the planes of `plane` at byte column x, pixel row y;
// the glyph's complement when invers is 0. 0 = drawn, 1 = not drawn.
int PrintChar_pl(unsigned char zeichen, int x, int y, unsigned char plane, unsigned char invers);

// One character to the printer (ausgabe 1, port prg_conf.dru_port; asks while the
// printer is not ready) or to the open print file (2). 1 = the user aborted.
int dru_dat_aus(int ausgabe, char zeichen);

// The state of this unit as at program start (for a process that runs the program again).
void anleit_anfang();
