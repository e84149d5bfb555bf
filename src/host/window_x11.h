// SPDX-License-Identifier: GPL-3.0-or-later
// The window front-end's look at the X server (window_x11.cpp).
#pragma once

#include <SDL.h>

// The size of the window on the X server; false when it is no X11 window.
bool window_x11_size(SDL_Window* win, int* w, int* h);
