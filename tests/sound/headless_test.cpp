// SPDX-License-Identifier: GPL-3.0-or-later
// Headless --audio: the WAV file of a run holds the run's whole length in machine time
// with each sound at its sample; with sound off in mirda.ini the same length in silence.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#include "host/wav.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/host_run.h"
#include "support/pc_fixture.h"

namespace {

int run(std::vector<std::string> args, int (*program)(int, char**)) {
  return pcfix::host_run(std::move(args), program);
}

int64_t g_start = -1, g_end = -1;

// Waits 10 ticks, plays SOUNDS\A.VOC, waits 30 more ticks.
int klang_programm(int, char**) {
  for (int i = 0; i < 10; ++i) pc_host_advance_ticks(1);
  const int h = pc_sound_load("SOUNDS\\A.VOC");
  g_start = pc_host_clock();
  pc_sound_play(h);
  for (int i = 0; i < 30; ++i) pc_host_advance_ticks(1);
  g_end = pc_host_clock();
  return 0;
}

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = pcfix::make_temp_dir();
    PC_PCM p;
    p.rate = 22050;
    p.channels = 1;
    p.bits = 16;
    p.samples.assign(100, 8000);
    std::vector<uint8_t> f = pc_host_voc_encode(p);
    ::mkdir((dir_ + "/SOUNDS").c_str(), 0755);
    pcfix::write_host_file(dir_ + "/SOUNDS/A.VOC", std::string(f.begin(), f.end()));
    pcfix::write_host_file(dir_ + "/s.txt", "wait 1\n");
  }
  void TearDown() override { pcfix::remove_tree(dir_); }
  PC_PCM lesen(const std::string& p) {
    const std::string d = pcfix::read_host_file(p);
    PC_PCM w;
    std::string e;
    EXPECT_TRUE(wav_decode(std::vector<uint8_t>(d.begin(), d.end()), &w, &e)) << e;
    return w;
  }
  std::string dir_;
};

TEST_F(Headless, AudioFileInMachineTime) {
  pcfix::write_host_file(dir_ + "/mirda.ini", "volume = 50\n");
  const std::string wav = dir_ + "/lauf.wav";
  ASSERT_EQ(run({"--headless", "--dir", dir_, "--script", dir_ + "/s.txt", "--audio", wav}, klang_programm), 0);
  PC_PCM w = lesen(wav);
  EXPECT_EQ(w.rate, PC_SOUND_RATE);
  EXPECT_EQ(w.channels, 1);
  const int64_t s = int64_t((__int128)g_start * PC_SOUND_RATE / PC_CLOCK_HZ);
  ASSERT_EQ(int64_t(w.samples.size()), int64_t((__int128)g_end * PC_SOUND_RATE / PC_CLOCK_HZ));
  for (int64_t i = 0; i < s; ++i) ASSERT_EQ(w.samples[size_t(i)], 0) << i;
  // 100 samples at 22,050 Hz: 200 at the mixer's rate, at half the loudness (the edges
  // of the square rounded by the resampling).
  EXPECT_GT(w.samples[size_t(s)], 1000);
  for (int64_t i = s + 70; i < s + 130; ++i) ASSERT_EQ(w.samples[size_t(i)], 4000) << i - s;
  EXPECT_GT(w.samples[size_t(s + 199)], 1000);
  for (size_t i = size_t(s + 200); i < w.samples.size(); ++i) ASSERT_EQ(w.samples[i], 0) << i;
}

TEST_F(Headless, SoundOffWritesSilenceAndAudioNeedsHeadless) {
  pcfix::write_host_file(dir_ + "/mirda.ini", "sound = off\n");
  const std::string wav = dir_ + "/lauf.wav";
  ASSERT_EQ(run({"--headless", "--dir", dir_, "--script", dir_ + "/s.txt", "--audio", wav}, klang_programm), 0);
  PC_PCM w = lesen(wav);
  ASSERT_EQ(int64_t(w.samples.size()), int64_t((__int128)g_end * PC_SOUND_RATE / PC_CLOCK_HZ));
  for (int16_t x : w.samples) ASSERT_EQ(x, 0);
  EXPECT_EQ(run({"--audio", wav, "--dir", dir_}, klang_programm), 2);
  EXPECT_EQ(run({"--headless", "--dir", dir_, "--audio", dir_ + "/kein/verz/x.wav"}, klang_programm), 1);
}

}  // namespace
