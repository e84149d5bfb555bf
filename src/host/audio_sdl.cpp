// SPDX-License-Identifier: GPL-3.0-or-later
// Sound of window runs through SDL audio. The device's thread pulls the mixed sound from
// the stand-in PC's sound device; the sounds keep the spacing of the machine time they
// were started at, heard a fixed latency later.
//
// SDL is looked up with dlopen like the window does it, so a headless run maps nothing
// of it. Without an audio device (or without SDL) the game plays on silent.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/cp437.h"
#include "host/host.h"
#include "platform/pc.h"
#include "platform/pc_host.h"

namespace {

#define MIRDA_SDL_AUDIO_FUNCTIONS(X)                                                  \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(SDL_OpenAudioDevice)    \
  X(SDL_PauseAudioDevice) X(SDL_CloseAudioDevice)

struct SdlAudioApi {
#define MIRDA_SDL_MEMBER(f) decltype(&::f) f = nullptr;
  MIRDA_SDL_AUDIO_FUNCTIONS(MIRDA_SDL_MEMBER)
#undef MIRDA_SDL_MEMBER
};
SdlAudioApi sdl;
bool g_loaded = false;
SDL_AudioDeviceID g_dev = 0;

// Samples of one device buffer, and the latency of sounds started by the program: two
// buffers, so a sound never waits for more than the buffer the device is playing.
constexpr int kBuffer = 1024;

bool load(std::string* error) {
  if (g_loaded) return true;
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    *error = std::string("SDL2 cannot be loaded: ") + (e ? e : "libSDL2-2.0.so.0 not found");
    return false;
  }
  SdlAudioApi api;
#define MIRDA_SDL_LOOKUP(f)                                  \
  api.f = reinterpret_cast<decltype(api.f)>(dlsym(lib, #f)); \
  if (!api.f) {                                              \
    *error = "the SDL2 library has no " #f;                  \
    return false;                                            \
  }
  MIRDA_SDL_AUDIO_FUNCTIONS(MIRDA_SDL_LOOKUP)
#undef MIRDA_SDL_LOOKUP
  sdl = api;
  g_loaded = true;
  return true;
}

// Standard error closed while SDL looks for a device: the sound libraries under it (ALSA)
// print a screenful of their own when there is none; the player gets our one line.
struct StillerFehlerkanal {
  int alt = -1;
  StillerFehlerkanal() {
    std::fflush(stderr);
    int leer = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (leer < 0) return;
    alt = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (alt >= 0) ::dup2(leer, 2);
    ::close(leer);
  }
  ~StillerFehlerkanal() {
    if (alt < 0) return;
    std::fflush(stderr);
    ::dup2(alt, 2);
    ::close(alt);
  }
};

void callback(void*, Uint8* stream, int len) {
  pc_host_sound_pull(reinterpret_cast<int16_t*>(stream), size_t(len) / 2);
}

}  // namespace

bool audio_open(int volume, std::string* error) {
  if (g_dev) return true;
  if (!load(error)) return false;
  StillerFehlerkanal still;
  if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = sdl.SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = PC_SOUND_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBuffer;
  want.callback = callback;
  // SDL converts to whatever the device takes.
  g_dev = sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_dev) {
    *error = sdl.SDL_GetError();
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  pc_host_sound_to_device(2 * kBuffer);
  pc_host_sound_set_volume(volume);
  sdl.SDL_PauseAudioDevice(g_dev, 0);
  return true;
}

void audio_close() {
  if (!g_dev) return;
  sdl.SDL_PauseAudioDevice(g_dev, 1);
  sdl.SDL_CloseAudioDevice(g_dev);
  g_dev = 0;
  pc_host_sound_off();
  sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void audio_toggle_mute() {
  bool m = !pc_host_sound_muted();
  pc_host_sound_set_muted(m);
  if (!g_dev) {
    pc_notify("Kein Ton: kein Audiogerät"_cp437);
    return;
  }
  pc_notify(m ? "Ton aus (F11: Ton an)" : "Ton an (F11: Ton aus)");
}
