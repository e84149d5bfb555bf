// SPDX-License-Identifier: GPL-3.0-or-later
// WAV files (RIFF, PCM of 8 or 16 bits, mono or stereo): reading, writing, and writing
// a mono 16-bit file piece by piece as the sound of a run comes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/pc_host.h"

// Parses a WAV file's bytes. False with a message when it is none of the above.
bool wav_decode(const std::vector<uint8_t>& bytes, PC_PCM* out, std::string* error);
// The bytes of a WAV file holding `pcm` (44-byte header; 8-bit samples when pcm.bits is 8).
std::vector<uint8_t> wav_encode(const PC_PCM& pcm);

// A mono 16-bit WAV file written as samples come; wav_stream_close writes the lengths.
struct WAV_STREAM {
  FILE* f = nullptr;
  uint64_t samples = 0;
  bool failed = false;
};
bool wav_stream_open(WAV_STREAM* w, const std::string& path, int rate);
void wav_stream_write(WAV_STREAM* w, const int16_t* s, size_t n);
bool wav_stream_close(WAV_STREAM* w);  // false when a write failed
