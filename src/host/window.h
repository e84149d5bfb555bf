// SPDX-License-Identifier: GPL-3.0-or-later
// The window front-end (SDL2): the window (window.cpp) and its mouse input
// (mouse_queue.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pc_host.h"

// `settings` gives the window's size, position and
// fullscreen; `scale` (0: from the settings) and `fullscreen` come from the command line.
// window_close writes the window's last scale, size and position back to mirda.ini.
bool window_open(const PC_HOST_SETTINGS& settings, int scale, bool fullscreen, std::string* error);
bool window_open(int scale, bool fullscreen, std::string* error);  // default settings
void window_pump(int64_t deadline, bool wait);
void window_close();
uint64_t window_frames();  // frames presented since the window opened
// How the window presents: "renderer NAME" or "surface" (the window's own pixels,
// chosen when the renderer would draw in software).
std::string window_present_path();
// Presents the picture now when it changed, without waiting for the display's refresh
// (benchmarks); false when nothing was to be shown.
bool window_present_now();
// The SDL window (tests and benchmarks look at its pixels); nullptr when none is open.
struct SDL_Window;
SDL_Window* window_handle();
// A message box on the display (SDL), for a player who started the program from a menu
// and sees no terminal; returns when it is closed. False when no display can show one.
bool window_message_box(const std::string& title, const std::string& utf8);
// A message in the window's title for a few seconds (pc_host_set_notify of a window run).
void window_notify(const std::string& utf8);

// Placement of the picture in a window of win_w x win_h pixels: the largest whole
// multiple of 640 x 480 that fits, centred with black borders; with `fit` (the window's
// view unless picture_scale = whole), as large as the window allows at 4:3 (also when
// the window is smaller than 640 x 480).
struct WindowView {
  int x, y, w, h;
};
WindowView window_view(int win_w, int win_h, bool fit);
// The largest whole scale factor (1..8) whose window, with `frame_w` x `frame_h` pixels of
// the window manager's frame, fits a usable display area of area_w x area_h; 1 when none.
int window_fit_scale(int area_w, int area_h, int frame_w, int frame_h);
// The largest 4:3 window (w x h, at least 320 x 240) that fits such an area with its frame.
void window_fit_size(int area_w, int area_h, int frame_w, int frame_h, int* w, int* h);

// The window's mouse input for the driver (mouse_queue.cpp): a button change goes out
// once the program has read the mouse since the one before, so a press and release that
// arrive together are both seen. `on_sent` is told of every button change handed out.
using MouseSentFn = void (*)(int button, bool down, int x, int y);
void mouse_queue_reset(MouseSentFn on_sent);
void mouse_queue_move(int x, int y, int64_t now_ms);
void mouse_queue_button(int button, bool down, int x, int y, int64_t now_ms);
void mouse_queue_feed(int64_t now_ms);  // hands out what is due
size_t mouse_queue_size();              // events still waiting
