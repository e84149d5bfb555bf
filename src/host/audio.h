// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of the front-ends: an audio device for window runs (audio_sdl.cpp), a WAV
// file for headless runs (audio_wav.cpp). Each fills the front-end record's sound.
#pragma once

#include <string>

#include "platform/pc_host.h"

// Sound through SDL audio (audio_sdl.cpp), for window runs: the device is opened and
// *sound (the front-end's record) names it; false (and a message) when no audio device
// can be opened; play goes on silent then.
bool audio_open(int volume, PcSound* sound, std::string* error);
void audio_close();
void audio_toggle_mute();  // the window's mute key; tells the player in the title bar
// Sound of a headless run into a WAV file in machine time (audio_wav.cpp): the file is
// opened and, with `sound_on`, *sound (the front-end's record) is its sink.
bool audio_wav_open(const std::string& path, bool sound_on, int volume, PcSound* sound,
                    std::string* error);
bool audio_wav_close();  // false when the file could not be written
