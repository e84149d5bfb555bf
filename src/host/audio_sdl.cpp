// SPDX-License-Identifier: GPL-3.0-or-later
// Sound of window runs through SDL audio. The device's thread pulls the mixed sound from
// the stand-in PC's sound device; the sounds keep the spacing of the machine time they
// were started at, heard a fixed latency later.
//
// SDL is looked up with dlopen as for the window (host/sdl.h), so a headless run maps
// nothing of it. Without an audio device (or without SDL) the game plays on silent.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/cp437.h"
#include "host/audio.h"
#include "host/sdl.h"
#include "platform/pc.h"
#include "platform/pc_host.h"

namespace {

SDL_AudioDeviceID g_dev = 0;

// Samples of one device buffer, and the latency of sounds started by the program: two
// buffers, so a sound never waits for more than the buffer the device is playing.
constexpr int kBuffer = 1024;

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

bool open_device(std::string* error) {
  if (!sdl_load(error)) return false;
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
  // Silence until the run makes the platform's sound device this one.
  sdl.SDL_PauseAudioDevice(g_dev, 0);
  return true;
}

}  // namespace

bool audio_open(int volume, PcSound* sound, std::string* error) {
  if (!g_dev && !open_device(error)) return false;
  sound->out = PC_SOUND_DEVICE;
  sound->latency = 2 * kBuffer;
  sound->volume = volume;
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
