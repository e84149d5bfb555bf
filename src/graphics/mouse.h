// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse driver routines (int 33h) and the blocking input wait of boxes and dialogs.
#pragma once

#include <cstdint>

struct T_EREIGDIA;

// Graphics pointer shapes in the driver's format: 16 words screen mask, 16 words cursor
// mask, little-endian, bit 15 = leftmost pixel. A cross with an open centre, hot spot at
// column 8, line 6; m_pointer1 white, m_pointer2 black.
extern uint8_t m_pointer1[64];
extern uint8_t m_pointer2[64];

// Thin driver routines: one driver function each, through the global register block `reg`.
int s_maus_test();                         // 0000h: 1 when the driver is installed
void s_m_ein();                            // 0001h: show the pointer
void s_m_aus();                            // 0002h: hide the pointer
void s_maus_pos(int16_t* x, int16_t* y);   // 0003h: pointer position
int s_maus_press();                        // 0003h: button state (bit 0 left, 1 right, 2 middle)
void s_maus_move(int x, int y);            // 0004h: put the pointer at x, y
int s_maus_key(int nr);                    // 0005h: presses of button nr since the last call
void s_maus_area(int x1, int y1, int x2, int y2);      // 0007h/0008h: confine the pointer
void s_maus_def(const uint8_t* bitfield, int x, int y);  // 0009h: pointer shape, hot spot
void mouse_dis(int16_t* x, int16_t* y);    // 000Bh: motion counters since the last call

// Reads position and buttons into m_xpos, m_ypos, m_butt; returns m_butt.
int s_m_ab();
// Waits until every button is released.
void s_m_stop();
// Waits for one click (press and release). Unless mode is -1 the black pointer is shown
// while waiting and hidden afterwards.
void s_m_klick(int mode);

// Blocks until one of the anz elements of s is chosen by a click or a key and returns its
// index. x_off, y_off are added to every element's rectangle. A button held on an element
// repeats it: first after 9 clock ticks, then every tick, while the pointer stays on it.
// The caller shows the pointer before and hides it after.
int s_mt_ab(int anz, T_EREIGDIA* s, int x_off, int y_off);
// The same wait, where the Esc key, when no element takes it, chooses element `esc`
// (the cancel element of the caller; -1 = none).
int s_mt_ab_esc(int anz, T_EREIGDIA* s, int x_off, int y_off, int esc);
// The wait of a dialog whose text field has the keys (feld: true): Enter, Esc, keys
// without a character (cursor keys, function keys) and clicks choose as above, but a
// key with a character is the field's: the wait returns MT_FELD_TASTE with it in
// `ascii` and `scan`. The elements' character keys then answer to Alt with the key
// (character 0, the letter's scan code).
int s_mt_ab_feld(int anz, T_EREIGDIA* s, int x_off, int y_off, int esc, bool feld);
inline constexpr int MT_FELD_TASTE = -2;
// The element just chosen fires once per press: the held button does not repeat it (a
// check mark, a list selection, an ending element). The next press chooses again.
void s_mt_einmal();

// Scan code of the Esc key.
inline constexpr int16_t SCAN_ESC = 0x01;

// The state of this unit as at program start (for a process that runs the program again).
void s_maus_anfang();
