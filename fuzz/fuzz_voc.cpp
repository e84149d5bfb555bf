// SPDX-License-Identifier: GPL-3.0-or-later
// Creative Voice files: any bytes read as a sound; a file that reads is written again and
// reads back the same, and plays through the sound device into the mixed output; the
// same bytes as a WAV file for the converter.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_env.h"
#include "host/wav.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

size_t g_gemischt = 0;
void senke(const int16_t*, size_t n) { g_gemischt += n; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  PC_PCM p;
  std::string e;
  if (pc_host_voc_decode(d, n, &p, &e)) {
    if (p.channels < 1 || p.channels > 2 || p.samples.size() % size_t(p.channels) != 0) std::abort();
    PC_PCM q, p16 = p;
    p16.bits = 16;  // 16-bit holds every sample exactly (a file may mix sample sizes)
    std::vector<uint8_t> f = pc_host_voc_encode(p16);
    if (!pc_host_voc_decode(f.data(), f.size(), &q, &e) || q.samples != p.samples || q.rate != p.rate)
      std::abort();
  } else if (e.empty()) {
    std::abort();  // a refusal always says why
  }
  std::vector<uint8_t> b(d, d + n);
  if (wav_decode(b, &p, &e)) {
    PC_PCM q;
    if (!wav_decode(wav_encode(p), &q, &e) || q.samples != p.samples) std::abort();
  }

  // Through the device: loaded, played once and in a loop, mixed for a while.
  fz::neustart(nullptr, 0);
  fz::datei("MIRDA/F.VOC", d, n);
  g_gemischt = 0;
  pc_host_sound_to_sink(senke);
  const int h = pc_sound_load("MIRDA\\F.VOC");
  pc_sound_play(h);
  pc_sound_loop(h);
  pc_host_advance_clocks(PC_TICK_CLOCKS);
  pc_sound_play(h);
  pc_host_advance_clocks(3 * PC_TICK_CLOCKS);
  pc_host_sound_flush();
  pc_host_sound_off();
  fz::ergebnis();
  return 0;
}
