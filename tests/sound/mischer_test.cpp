// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device: sample-exact starts in machine time, retriggers, loops that end with
// their state, the voice limit, the limiter, volume and mute; the trigger names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/klang.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/pc_fixture.h"

namespace {

std::vector<int16_t> g_out;
void sammeln(const int16_t* s, size_t n) { g_out.insert(g_out.end(), s, s + n); }

int64_t probe(int64_t clocks) { return int64_t((__int128)clocks * PC_SOUND_RATE / PC_CLOCK_HZ); }

class Mischer : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    g_out.clear();
    pc_host_sound_to_sink(sammeln);
  }
  // A one-block 16-bit mono file at the mixer's rate.
  int laden(const char* name, const std::vector<int16_t>& s) {
    PC_PCM p;
    p.rate = PC_SOUND_RATE;
    p.channels = 1;
    p.bits = 16;
    p.samples = s;
    std::vector<uint8_t> f = pc_host_voc_encode(p);
    write_file(std::string("SOUNDS/") + name, std::string(f.begin(), f.end()));
    return pc_sound_load((std::string("SOUNDS\\") + name).c_str());
  }
  // The first sample at or after `from` that is not 0.
  static int64_t einsatz(int64_t from) {
    for (size_t i = size_t(from); i < g_out.size(); ++i)
      if (g_out[i] != 0) return int64_t(i);
    return -1;
  }
};

TEST_F(Mischer, SoundsStartAtTheSampleOfTheirMachineTime) {
  const int h = laden("A.VOC", std::vector<int16_t>(50, 1000));
  ASSERT_GE(h, 0);
  std::vector<int64_t> zeiten;
  for (int64_t d : {12345, 65536 * 3, 7, 100000}) {
    pc_host_advance_clocks(d);
    zeiten.push_back(pc_host_clock());
    pc_sound_play(h);
    pc_host_advance_clocks(5000);  // well past the sound's 50 samples
  }
  pc_host_sound_flush();
  ASSERT_EQ(int64_t(g_out.size()), probe(pc_host_clock()));
  int64_t von = 0;
  for (int64_t t : zeiten) {
    const int64_t s = einsatz(von);
    EXPECT_EQ(s, probe(t));
    for (int64_t i = s; i < s + 50; ++i) ASSERT_EQ(g_out[size_t(i)], 1000) << i;
    EXPECT_EQ(g_out[size_t(s + 50)], 0);
    von = s + 50;
  }
}

TEST_F(Mischer, RetriggerRestartsTheVoice) {
  std::vector<int16_t> rampe(400);
  for (int i = 0; i < 400; ++i) rampe[size_t(i)] = int16_t(10 + i);
  const int h = laden("R.VOC", rampe);
  pc_sound_play(h);
  pc_host_advance_clocks(2000);  // 73 samples in
  const int64_t neu = probe(pc_host_clock());
  pc_sound_play(h);
  EXPECT_EQ(pc_host_sound_voices_playing(), 1);
  pc_host_advance_clocks(PC_CLOCK_HZ / 10);
  pc_host_sound_flush();
  EXPECT_EQ(g_out[size_t(neu - 1)], 10 + neu - 1);
  EXPECT_EQ(g_out[size_t(neu)], 10);  // from the start again, not mixed with the old one
  EXPECT_EQ(g_out[size_t(neu + 399)], 409);
  EXPECT_EQ(g_out[size_t(neu + 400)], 0);
}

TEST_F(Mischer, LoopsEndWhenNotAskedForOrStopped) {
  const int h = laden("L.VOC", std::vector<int16_t>(100, 500));
  // Asked for once a tick for ten ticks: it plays through without a gap...
  const int64_t anfang = probe(pc_host_clock());
  for (int i = 0; i < 10; ++i) {
    pc_sound_loop(h);
    pc_host_advance_clocks(PC_TICK_CLOCKS);
  }
  // ...then it is no longer asked for: it ends two ticks after the last request.
  const int64_t letzte = pc_host_clock() - PC_TICK_CLOCKS;
  pc_host_advance_clocks(5 * PC_TICK_CLOCKS);
  pc_host_sound_flush();
  const int64_t ende = probe(letzte + 2 * PC_TICK_CLOCKS);
  for (int64_t i = anfang; i < ende; ++i) ASSERT_EQ(g_out[size_t(i)], 500) << i;
  for (size_t i = size_t(ende); i < g_out.size(); ++i) ASSERT_EQ(g_out[i], 0) << i;
  EXPECT_EQ(pc_host_sound_voices_playing(), 0);

  // Stopped: silent from the sample of the stop on.
  pc_sound_loop(h);
  pc_host_advance_clocks(PC_TICK_CLOCKS / 2);
  const int64_t halt = probe(pc_host_clock());
  pc_sound_stop(h);
  pc_host_advance_clocks(PC_TICK_CLOCKS * 3);
  pc_host_sound_flush();
  EXPECT_EQ(g_out[size_t(halt - 1)], 500);
  for (size_t i = size_t(halt); i < g_out.size(); ++i) ASSERT_EQ(g_out[i], 0) << i;
}

TEST_F(Mischer, VoicesLimiterVolumeAndMute) {
  // More sounds at once than voices: the oldest gives way; the sum never clips.
  std::vector<int> h;
  for (int i = 0; i < PC_SOUND_VOICES + 3; ++i) {
    std::string n = "V" + std::to_string(i) + ".VOC";
    h.push_back(laden(n.c_str(), std::vector<int16_t>(4000, 20000)));
    ASSERT_GE(h.back(), 0);
  }
  for (int x : h) pc_sound_play(x);
  EXPECT_EQ(pc_host_sound_voices_playing(), PC_SOUND_VOICES);
  pc_host_advance_clocks(PC_CLOCK_HZ / 5);
  pc_host_sound_flush();
  int16_t spitze = 0;
  for (int16_t s : g_out) spitze = std::max<int16_t>(spitze, s);
  EXPECT_LE(spitze, int16_t(0.8 * 32767) + 1);
  EXPECT_GT(spitze, 20000);

  // Volume scales, mute silences, unmute brings it back.
  g_out.clear();
  pc_host_advance_clocks(PC_CLOCK_HZ);  // the limiter recovers
  pc_host_sound_flush();
  g_out.clear();
  const int a = laden("Q.VOC", std::vector<int16_t>(2000, 10000));
  pc_host_sound_set_volume(50);
  const int64_t s0 = probe(pc_host_clock()) - int64_t(0);
  const size_t basis = g_out.size();
  pc_sound_play(a);
  pc_host_advance_clocks(PC_CLOCK_HZ / 100);  // 441 samples
  pc_host_sound_set_muted(true);
  pc_host_advance_clocks(PC_CLOCK_HZ / 100);
  pc_host_sound_set_muted(false);
  pc_host_advance_clocks(PC_CLOCK_HZ / 100);
  pc_host_sound_flush();
  (void)s0;
  EXPECT_EQ(g_out[basis + 10], 5000);
  EXPECT_EQ(g_out[basis + 441 + 200], 0);
  EXPECT_EQ(g_out[basis + 882 + 200], 5000);
}

TEST_F(Mischer, MissingAndBadFiles) {
  EXPECT_EQ(pc_sound_load("SOUNDS\\FEHLT.VOC"), -1);
  EXPECT_TRUE(pc_host_sound_log().empty());  // silence, not an error
  write_file("SOUNDS/KAPUTT.VOC", "Creative Voice File\x1A kaputt");
  EXPECT_EQ(pc_sound_load("SOUNDS\\KAPUTT.VOC"), -2);
  EXPECT_EQ(pc_sound_load("SOUNDS\\KAPUTT.VOC"), -2);  // read once, logged once
  const std::string& log = pc_host_sound_log();
  EXPECT_NE(log.find("SOUNDS\\KAPUTT.VOC cannot be used"), std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1);
  pc_sound_play(-2);  // harmless
  pc_sound_loop(99);
  pc_sound_stop(-1);
  // Without a device nothing is read.
  pc_host_sound_off();
  write_file("SOUNDS/GUT.VOC", "x");
  EXPECT_FALSE(pc_sound_present());
  EXPECT_EQ(pc_sound_load("SOUNDS\\GUT.VOC"), -1);
}

TEST(KlangNamen, TriggersOfFileNames) {
  struct Fall {
    const char* name;
    bool gilt;
    int art, a, b;
  };
  const Fall faelle[] = {
      {"E05", true, KLANG_EREIG, 5, 0},    {"e34", true, KLANG_EREIG, 34, 0},
      {"E35", false, 0, 0, 0},             {"E5", false, 0, 0, 0},
      {"B10S03", true, KLANG_BAS, 10, 3},  {"b99s99", true, KLANG_BAS, 99, 99},
      {"B10_S03", false, 0, 0, 0},         {"B1S03", false, 0, 0, 0},
      {"P07", true, KLANG_PHASE, 7, 0},    {"P99", false, 0, 0, 0},
      {"Z1", true, KLANG_ZAEHL, 1, 0},     {"Z5", false, 0, 0, 0},
      {"W0LAUF", true, KLANG_LAUF, 0, 0},  {"w2stop", true, KLANG_STOP, 2, 0},
      {"W5LAUF", false, 0, 0, 0},          {"W0LAEUFT", false, 0, 0, 0},
      {"I047", true, KLANG_BILD, 47, 0},   {"I299", true, KLANG_BILD, 299, 0},
      {"I300", false, 0, 0, 0},            {"I47", false, 0, 0, 0},
      {"", false, 0, 0, 0},                {"MUSIK", false, 0, 0, 0},
      {"E0A", false, 0, 0, 0},
  };
  for (const Fall& f : faelle) {
    KLANG_AUSL t{-1, -1, -1};
    EXPECT_EQ(klang_name_ausl(f.name, &t), f.gilt) << f.name;
    if (!f.gilt) continue;
    EXPECT_EQ(t.art, f.art) << f.name;
    EXPECT_EQ(t.a, f.a) << f.name;
    EXPECT_EQ(t.b, f.b) << f.name;
  }
}

}  // namespace
