// SPDX-License-Identifier: GPL-3.0-or-later
// The window's sound through SDL audio (its disk driver stands in for a sound card):
// sounds are heard, F11 mutes them; without an audio device the game goes on silent.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/window.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/pc_fixture.h"

namespace {

class WindowSound : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string err;
    ASSERT_TRUE(window_open(1, false, &err)) << err;
    pc_host_set_pump(window_pump);
  }
  void TearDown() override {
    audio_close();
    window_close();
    unsetenv("SDL_AUDIODRIVER");
    PcFixture::TearDown();
  }
  int sound_dir(const char* name, double sekunden) {
    PC_PCM p;
    p.rate = PC_SOUND_RATE;
    p.channels = 1;
    p.bits = 16;
    p.samples.assign(size_t(sekunden * PC_SOUND_RATE), 10000);
    std::vector<uint8_t> f = pc_host_voc_encode(p);
    write_file(name, std::string(f.begin(), f.end()));
    return pc_sound_load(name);
  }
  static void f11() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&e);
    window_pump(pc_host_clock(), false);
  }
};

TEST_F(WindowSound, PlaysAndMutesWithF11) {
  const std::string raw = host_path("out.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  std::string err;
  PcSound snd;
  ASSERT_TRUE(audio_open(100, &snd, &err)) << err;
  ASSERT_EQ(snd.out, PC_SOUND_DEVICE);
  pc_host_sound_to_device(snd.latency);  // what pc_run_begin does with the record
  pc_host_sound_set_volume(snd.volume);
  ASSERT_TRUE(pc_sound_present());
  const int kurz = sound_dir("KURZ.VOC", 0.1), long_one = sound_dir("LANG.VOC", 5.0);
  ASSERT_GE(kurz, 0);
  pc_sound_play(kurz);
  usleep(400000);
  f11();
  EXPECT_TRUE(pc_host_sound_muted());
  pc_sound_play(long_one);  // would sound to the end of the test
  usleep(500000);
  audio_close();
  const std::string d = read_file("out.raw");
  ASSERT_GT(d.size(), size_t(PC_SOUND_RATE / 2) * 2);
  std::vector<int16_t> s(d.size() / 2);
  std::memcpy(s.data(), d.data(), s.size() * 2);
  size_t loud = 0;
  for (int16_t x : s) loud += x == 10000;
  EXPECT_GE(loud, size_t(PC_SOUND_RATE / 10) - 10);  // the short sound, all of it
  EXPECT_LE(loud, size_t(PC_SOUND_RATE / 10));
  // The last quarter second, while the long sound plays muted: silence.
  for (size_t i = s.size() - PC_SOUND_RATE / 4; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
  f11();
  EXPECT_FALSE(pc_host_sound_muted());
}

TEST_F(WindowSound, NoAudioDeviceMeansSilence) {
  setenv("SDL_AUDIODRIVER", "kein_solcher_treiber", 1);
  std::string err;
  PcSound snd;
  EXPECT_FALSE(audio_open(100, &snd, &err));
  EXPECT_EQ(snd.out, PC_SOUND_NONE);
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(pc_sound_present());
  EXPECT_EQ(pc_sound_load("X.VOC"), -1);
  f11();  // harmless: says there is no sound
}

}  // namespace
