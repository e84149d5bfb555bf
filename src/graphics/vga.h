// SPDX-License-Identifier: GPL-3.0-or-later
// VGA planar primitives: the switch into the 640 x 480 16-colour mode and back, the
// screen geometry globals, and pixel, line and rectangle drawing over the four planes.
//
// The adapter is reached through the stand-in PC (platform/pc.h): sequencer map mask
// (3C4h/3C5h index 2) selects the planes a video memory write changes, graphics
// controller read map select (3CEh/3CFh index 4) the plane a read returns. Every index /
// data pair is written with interrupts disabled (the mouse driver programs them too).
#pragma once

#include <cstdint>

// Screen globals, valid after setgraphik(1) (they start with the same values).
extern uint32_t vidram;      // far pointer A000h:0000h (segment in the high word)
extern int16_t b_breite;     // bytes per plane line, 80
extern int16_t b_hoehe;      // screen lines, 480
extern int16_t MaxX;         // 639
extern int16_t MaxY;         // 479
extern uint16_t b_koor[4];   // screen rectangle 0, 0, 639, 479
extern unsigned char Pages;  // display pages, 1

// mode 1: check for a VGA, remember the current video mode, switch to mode 12h and set
// the globals; 1 when there is no VGA (nothing changed). Other modes: after the same
// check, back to the mode remembered. 0 = done.
int setgraphik(int mode);

// One pixel; colour bits above 3 are ignored. Positions off the screen are ignored
// (getpix gives 0 there).
void setpix(int x, int y, unsigned char farbe);
unsigned char getpix(int x, int y);

// 4-connected stepping line from (x0, y0) to (x1, y1), both ends drawn: colour f when
// mode is 0, else every pixel inverted (15 - old colour).
void s_linie(int x0, int y0, int x1, int y1, unsigned char f, int mode);

// mode > 0: a frame `mode` pixels thick inside the rectangle; mode <= 0: filled.
void s_rechteck(int x1, int y1, int x2, int y2, unsigned char farbe, int mode);

// Register programming, each index/data pair with interrupts off.
void vga_map_mask(uint8_t maske);    // sequencer register 2
void vga_read_map(uint8_t plane);    // graphics controller register 4

// True when a video memory write stores its byte as it is and a read returns the byte of
// the plane chosen (graphics controller: write and read mode 0, no set/reset, no rotate
// or logical function, bit mask FFh), read back through the ports; the graphics
// controller's index is left as it was. Drawing routines move whole spans only then.
bool vga_direkt();

// The state of this unit as at program start (for a process that runs the program again).
void vga_anfang();
