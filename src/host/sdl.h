// SPDX-License-Identifier: GPL-3.0-or-later
// SDL for the window and its sound, looked up with dlopen at the first window or audio
// device that opens: a headless run never maps it nor the many libraries it pulls in.
// Only its declarations come from the headers; every call goes through `sdl`.
#pragma once

#include <SDL.h>

#include <string>

// The SDL functions the front-ends use (window.cpp, audio_sdl.cpp).
#define MIRDA_SDL_FUNCTIONS(X)                                                           \
  X(SDL_Init) X(SDL_Quit) X(SDL_GetError) X(SDL_SetHint) X(SDL_GetTicks64)              \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetWindowFlags) X(SDL_SetWindowFullscreen) \
  X(SDL_GetWindowSize) X(SDL_GetWindowPosition) X(SDL_SetWindowTitle) X(SDL_SetWindowIcon) \
  X(SDL_SetWindowBordered) X(SDL_SetWindowPosition) X(SDL_SetWindowSize)                 \
  X(SDL_GetWindowDisplayIndex) X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds)     \
  X(SDL_GetNumVideoDisplays) X(SDL_GetCurrentDisplayMode)                                \
  X(SDL_CreateRenderer) X(SDL_DestroyRenderer) X(SDL_GetRendererInfo)                    \
  X(SDL_CreateTexture) X(SDL_DestroyTexture) X(SDL_UpdateTexture)                        \
  X(SDL_SetRenderDrawColor) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent)    \
  X(SDL_GL_GetProcAddress) X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurfaceRects)       \
  X(SDL_LockSurface) X(SDL_UnlockSurface) X(SDL_SetRenderTarget) X(SDL_SetTextureScaleMode) \
  X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_FreeSurface)                               \
  X(SDL_ShowCursor) X(SDL_StartTextInput) X(SDL_PollEvent) X(SDL_WaitEventTimeout)       \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_OpenAudioDevice)                      \
  X(SDL_PauseAudioDevice) X(SDL_CloseAudioDevice) X(SDL_ShowSimpleMessageBox)

// The window's system information for the look at the X server (window_x11.cpp); its
// type is SDL_syswm.h's, which only that file includes (it brings in the X11 headers).
struct SDL_SysWMinfo;

struct SdlApi {
#define MIRDA_SDL_MEMBER(f) decltype(&::f) f = nullptr;
  MIRDA_SDL_FUNCTIONS(MIRDA_SDL_MEMBER)
#undef MIRDA_SDL_MEMBER
  SDL_bool (*SDL_GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
};
extern SdlApi sdl;

// Loads SDL once (it stays loaded: it may have threads and handlers of its own); false
// with a message when the library or one of its functions is missing.
bool sdl_load(std::string* error);
