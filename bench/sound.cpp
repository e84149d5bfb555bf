// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device with the default machine's sounds: mixing one timer tick of a game's
// busiest moment (three reel loops, the credit ticking, a coin), and reading, decoding
// and resampling every sound of the directory as it first plays.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

size_t g_n = 0;
void sink(const int16_t*, size_t n) { g_n += n; }

// The default game directory of the build (build/game beside the benchmark).
std::string game_dir_path() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string(".");
  return exe.substr(0, exe.rfind('/')) + "/game";
}

bool prepare(benchmark::State& state) {
  pc_host_reset();
  pc_host_set_root(game_dir_path());
  pc_host_sound_to_sink(sink);
  if (pc_sound_load("MIRDA\\SOUNDS\\W0LAUF.VOC") < 0) {
    state.SkipWithError("no default game directory with sounds beside the benchmark");
    return false;
  }
  return true;
}

void BM_MixOneTickOfSpinningReels(benchmark::State& state) {
  if (!prepare(state)) return;
  const int run[3] = {pc_sound_load("MIRDA\\SOUNDS\\W0LAUF.VOC"),
                       pc_sound_load("MIRDA\\SOUNDS\\W1LAUF.VOC"),
                       pc_sound_load("MIRDA\\SOUNDS\\W2LAUF.VOC")};
  const int tick = pc_sound_load("MIRDA\\SOUNDS\\Z1.VOC");
  const int coin = pc_sound_load("MIRDA\\SOUNDS\\E18.VOC");
  int k = 0;
  for (auto _ : state) {
    for (int h : run) pc_sound_loop(h);
    pc_sound_play(tick);
    if (++k % 18 == 0) pc_sound_play(coin);
    pc_host_advance_clocks(PC_TICK_CLOCKS);
    pc_host_sound_flush();
  }
  state.SetItemsProcessed(int64_t(g_n));
  pc_host_sound_off();
}
BENCHMARK(BM_MixOneTickOfSpinningReels);

// Every sound of the directory named to the device and played once: a file is read,
// decoded and brought to the mixer's rate when it first plays.
void BM_LoadTheDefaultSounds(benchmark::State& state) {
  for (auto _ : state) {
    if (!prepare(state)) return;
    PC_FFBLK ff;
    int n = 0;
    for (int r = pc_findfirst("MIRDA\\SOUNDS\\*.VOC", &ff, 0); r == 0; r = pc_findnext(&ff)) {
      const int h = pc_sound_load((std::string("MIRDA\\SOUNDS\\") + ff.name).c_str());
      pc_sound_play(h);
      n += h >= 0;
    }
    if (pc_host_sound_bytes() == 0) state.SkipWithError("no sound was decoded");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_LoadTheDefaultSounds)->Unit(benchmark::kMillisecond);

}  // namespace
