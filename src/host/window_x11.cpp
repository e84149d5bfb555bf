// SPDX-License-Identifier: GPL-3.0-or-later
// The size an X11 window really has. SDL reports the size it asked for: in fullscreen
// without a window manager nobody grants it, and only the X server knows. libX11 is
// already loaded by SDL when the window is on X11: it is looked up, never linked or
// loaded here; SDL_GetWindowWMInfo comes from the one SDL table (host/sdl.h).
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "host/sdl.h"
#include "host/window_x11.h"

bool window_x11_size(SDL_Window* win, int* w, int* h) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.SDL_GetWindowWMInfo || !sdl.SDL_GetWindowWMInfo(win, &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return false;
  auto get_geometry = reinterpret_cast<decltype(&XGetGeometry)>(dlsym(lib, "XGetGeometry"));
  bool ok = false;
  if (get_geometry) {
    ::Window root;
    int x, y;
    unsigned int gw, gh, border, depth;
    if (get_geometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &gw, &gh, &border, &depth)) {
      *w = int(gw);
      *h = int(gh);
      ok = true;
    }
  }
  dlclose(lib);
  return ok;
#else
  (void)win;
  (void)w;
  (void)h;
  return false;
#endif
}
