// SPDX-License-Identifier: GPL-3.0-or-later
// The one lookup of SDL (see sdl.h).
#include "host/sdl.h"

#include <dlfcn.h>

// Keeps one shared table of SDL function pointers, filled at run time from the library. Its
// entries are null until sdl_load has returned true, so that call comes before any use of `sdl`.
SdlApi sdl;

namespace {
bool g_loaded = false;
}

bool sdl_load(std::string* error) {
  if (g_loaded) return true;
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    *error = std::string("SDL2 cannot be loaded: ") + (e ? e : "libSDL2-2.0.so.0 not found");
    return false;
  }
  // The lookups fill a local table first: a missing function leaves `sdl` and g_loaded unchanged,
  // and a later call starts over.
  SdlApi api;
#define MIRDA_SDL_LOOKUP(f)                                                      \
  api.f = reinterpret_cast<decltype(api.f)>(dlsym(lib, #f));                     \
  if (!api.f) {                                                                  \
    *error = "the SDL2 library is too old (no " #f "; 2.0.18 or newer is needed)"; \
    return false;                                                                \
  }
  MIRDA_SDL_FUNCTIONS(MIRDA_SDL_LOOKUP)
  MIRDA_SDL_LOOKUP(SDL_GetWindowWMInfo)
#undef MIRDA_SDL_LOOKUP
  sdl = api;
  g_loaded = true;
  return true;
}
