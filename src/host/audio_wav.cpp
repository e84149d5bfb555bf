// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of a headless run, mixed in machine time into a WAV file: every sound starts
// at the sample of the machine time it was started at, so the file holds exactly what a
// player would have heard, however fast the run went.
#include "host/audio.h"
#include "host/wav.h"
#include "platform/pc_host.h"

namespace {

WAV_STREAM g_wav;
bool g_sound_on = false;

void sink(const int16_t* s, size_t n) { wav_stream_write(&g_wav, s, n); }

}  // namespace

bool audio_wav_open(const std::string& path, bool sound_on, int volume, PcSound* sound,
                    std::string* error) {
  if (!wav_stream_open(&g_wav, path, PC_SOUND_RATE)) {
    *error = "cannot write the file";
    return false;
  }
  g_sound_on = sound_on;
  if (sound_on) {
    sound->out = PC_SOUND_SINK;
    sound->sink = sink;
    sound->volume = volume;
  }
  return true;
}

bool audio_wav_close() {
  if (g_sound_on) {
    pc_host_sound_flush();
    pc_host_sound_off();
  } else {
    // Sound off: the run's length in silence.
    int64_t n = int64_t((__int128)pc_host_clock() * PC_SOUND_RATE / PC_CLOCK_HZ);
    static const int16_t zero[4096] = {};
    while (n > 0) {
      size_t k = n < 4096 ? size_t(n) : 4096;
      wav_stream_write(&g_wav, zero, k);
      n -= int64_t(k);
    }
  }
  return wav_stream_close(&g_wav);
}
