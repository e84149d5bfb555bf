// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device: sample-exact starts in machine time, retriggers, loops that end with
// their state, the voice limit, fades instead of hard edges, the look-ahead limiter,
// volume and mute, resampling, the memory bounds, files sox writes; the trigger names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "display/klang.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "sound/sox_voc.h"
#include "support/pc_fixture.h"

namespace {

std::vector<int16_t> g_out;
void sammeln(const int16_t* s, size_t n) { g_out.insert(g_out.end(), s, s + n); }

int64_t probe(int64_t clocks) { return int64_t((__int128)clocks * PC_SOUND_RATE / PC_CLOCK_HZ); }

class Mixer : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    g_out.clear();
    pc_host_sound_to_sink(sammeln);
  }
  // A one-block 16-bit mono file at the mixer's rate (or at `rate`).
  int laden(const char* name, const std::vector<int16_t>& s, int rate = PC_SOUND_RATE) {
    PC_PCM p;
    p.rate = rate;
    p.channels = 1;
    p.bits = 16;
    p.samples = s;
    std::vector<uint8_t> f = pc_host_voc_encode(p);
    return load_file(name, std::string(f.begin(), f.end()));
  }
  int load_file(const char* name, const std::string& bytes) {
    write_file(std::string("SOUNDS/") + name, bytes);
    return pc_sound_load((std::string("SOUNDS\\") + name).c_str());
  }
  // The first sample at or after `from` that is not 0.
  static int64_t onset(int64_t from) {
    for (size_t i = size_t(from); i < g_out.size(); ++i)
      if (g_out[i] != 0) return int64_t(i);
    return -1;
  }
};

TEST_F(Mixer, SoundsStartAtTheSampleOfTheirMachineTime) {
  const int h = laden("A.VOC", std::vector<int16_t>(50, 1000));
  ASSERT_GE(h, 0);
  std::vector<int64_t> times;
  for (int64_t d : {12345, 65536 * 3, 7, 100000}) {
    pc_host_advance_clocks(d);
    times.push_back(pc_host_clock());
    pc_sound_play(h);
    pc_host_advance_clocks(5000);  // well past the sound's 50 samples
  }
  pc_host_sound_flush();
  ASSERT_EQ(int64_t(g_out.size()), probe(pc_host_clock()));
  int64_t von = 0;
  for (int64_t t : times) {
    const int64_t s = onset(von);
    EXPECT_EQ(s, probe(t));
    for (int64_t i = s; i < s + 50; ++i) ASSERT_EQ(g_out[size_t(i)], 1000) << i;
    EXPECT_EQ(g_out[size_t(s + 50)], 0);
    von = s + 50;
  }
}

// A tone of `n` samples: frequency f, amplitude a.
std::vector<int16_t> sound_dir(size_t n, double f, double a, int rate = PC_SOUND_RATE) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(std::lround(a * std::sin(2 * M_PI * f * double(i) / rate)));
  return s;
}

// The largest step from one sample to the next in [from, to) of the output.
int largest_step(int64_t from, int64_t to) {
  int m = 0;
  for (int64_t i = from < 1 ? 1 : from; i < to && i < int64_t(g_out.size()); ++i)
    m = std::max(m, std::abs(g_out[size_t(i)] - g_out[size_t(i - 1)]));
  return m;
}

TEST_F(Mixer, RetriggerRestartsTheVoiceUnderAFade) {
  std::vector<int16_t> rampe(400);
  for (int i = 0; i < 400; ++i) rampe[size_t(i)] = int16_t(10 + i);
  const int h = laden("R.VOC", rampe);
  pc_sound_play(h);
  pc_host_advance_clocks(2000);  // 73 samples in
  const int64_t fresh = probe(pc_host_clock());
  const int64_t old = fresh - probe(0);
  pc_sound_play(h);
  EXPECT_EQ(pc_host_sound_voices_playing(), 1);
  pc_host_advance_clocks(PC_CLOCK_HZ / 10);
  pc_host_sound_flush();
  EXPECT_EQ(g_out[size_t(fresh - 1)], 10 + old - 1);
  // From the start again, with the old one fading out under it over 5 ms.
  const int64_t fade = PC_SOUND_RATE / 200;
  EXPECT_GT(g_out[size_t(fresh)], 10 + 10 + old - 2);
  EXPECT_EQ(g_out[size_t(fresh + fade + 1)], 10 + fade + 1);
  EXPECT_EQ(g_out[size_t(fresh + 399)], 409);
  EXPECT_EQ(g_out[size_t(fresh + 400)], 0);
}

TEST_F(Mixer, LoopsEndWhenNotAskedForOrStopped) {
  const int h = laden("L.VOC", std::vector<int16_t>(100, 500));
  const int64_t fade = PC_SOUND_RATE / 200;
  // Asked for once a tick for ten ticks: it plays through without a gap (fading in over
  // its first 5 ms)...
  const int64_t anfang = probe(pc_host_clock());
  for (int i = 0; i < 10; ++i) {
    pc_sound_loop(h);
    pc_host_advance_clocks(PC_TICK_CLOCKS);
  }
  // ...then it is no longer asked for: it fades out two ticks after the last request.
  const int64_t last = pc_host_clock() - PC_TICK_CLOCKS;
  pc_host_advance_clocks(5 * PC_TICK_CLOCKS);
  pc_host_sound_flush();
  const int64_t end_pos = probe(last + 2 * PC_TICK_CLOCKS);
  EXPECT_LT(g_out[size_t(anfang)], 500 / 10);
  for (int64_t i = anfang + fade; i < end_pos; ++i) ASSERT_EQ(g_out[size_t(i)], 500) << i;
  EXPECT_LT(g_out[size_t(end_pos + fade / 2)], 500 * 3 / 4);
  EXPECT_GT(g_out[size_t(end_pos + fade / 2)], 500 / 4);
  for (size_t i = size_t(end_pos + fade); i < g_out.size(); ++i) ASSERT_EQ(g_out[i], 0) << i;
  EXPECT_EQ(pc_host_sound_voices_playing(), 0);

  // Stopped: fading out from the sample of the stop on.
  pc_sound_loop(h);
  pc_host_advance_clocks(PC_TICK_CLOCKS / 2);
  const int64_t hold = probe(pc_host_clock());
  pc_sound_stop(h);
  pc_host_advance_clocks(PC_TICK_CLOCKS * 3);
  pc_host_sound_flush();
  EXPECT_EQ(g_out[size_t(hold - 1)], 500);
  EXPECT_LT(g_out[size_t(hold + fade / 2)], 500 * 3 / 4);
  for (size_t i = size_t(hold + fade); i < g_out.size(); ++i) ASSERT_EQ(g_out[i], 0) << i;
}

// Stop, restart, a thirteenth sound taking a voice, mute and unmute: each fades, so the
// largest step at that moment is no larger than the tone's own.
TEST_F(Mixer, NoHardEdges) {
  const std::vector<int16_t> t = sound_dir(PC_SOUND_RATE, 1000, 8000);
  const int eigen = [&t] {
    int m = 0;
    for (size_t i = 1; i < t.size(); ++i) m = std::max(m, std::abs(t[i] - t[i - 1]));
    return m;
  }();
  std::vector<int> h;
  for (int i = 0; i <= PC_SOUND_VOICES; ++i)
    h.push_back(laden(("T" + std::to_string(i) + ".VOC").c_str(), i == 0 ? t : std::vector<int16_t>(PC_SOUND_RATE, 0)));
  std::vector<std::pair<const char*, int64_t>> momente;
  auto moment = [&](const char* what) {
    pc_host_advance_clocks(PC_TICK_CLOCKS + 1234);
    momente.push_back({what, probe(pc_host_clock())});
  };
  pc_sound_play(h[0]);
  moment("restart");
  pc_sound_play(h[0]);
  moment("mute");
  pc_host_sound_set_muted(true);
  moment("unmute");
  pc_host_sound_set_muted(false);
  moment("stop");
  pc_sound_stop(h[0]);
  pc_host_advance_clocks(PC_TICK_CLOCKS);
  pc_sound_play(h[0]);
  moment("steal");
  for (int i = 1; i <= PC_SOUND_VOICES; ++i) pc_sound_play(h[size_t(i)]);  // the tone is the oldest
  pc_host_advance_clocks(PC_TICK_CLOCKS);
  pc_host_sound_flush();
  // (At the restart the old tone fades under the new one: two tones for 5 ms.)
  for (const auto& [what, at] : momente)
    EXPECT_LE(largest_step(at - 300, at + 300), std::string(what) == "restart" ? 2 * eigen : eigen) << what;
  // The tone did sound between the moments, and the silent sounds took its voice.
  EXPECT_GT(largest_step(momente[0].second - 600, momente[0].second - 300), eigen / 2);
  EXPECT_EQ(largest_step(momente.back().second + 300, int64_t(g_out.size())), 0);
}

TEST_F(Mixer, VoicesLimiterVolumeAndMute) {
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
  pc_host_advance_clocks(PC_CLOCK_HZ * 8);  // the limiter recovers
  pc_host_sound_flush();
  g_out.clear();
  const int a = laden("Q.VOC", std::vector<int16_t>(2000, 10000));
  pc_host_sound_set_volume(50);
  const size_t basis = g_out.size();
  pc_sound_play(a);
  pc_host_advance_clocks(PC_CLOCK_HZ / 100);  // 441 samples
  pc_host_sound_set_muted(true);
  pc_host_advance_clocks(PC_CLOCK_HZ / 100);
  pc_host_sound_set_muted(false);
  pc_host_advance_clocks(PC_CLOCK_HZ / 100);
  pc_host_sound_flush();
  EXPECT_EQ(g_out[basis + 10], 5000);
  EXPECT_EQ(g_out[basis + 441 + 300], 0);
  EXPECT_EQ(g_out[basis + 882 + 300], 5000);
}

// The limiter sees a peak coming and turns the gain down in a ramp that ends there: the
// waveform keeps its shape (no run of samples held at the limit, the gain changes by
// little from sample to sample).
TEST_F(Mixer, LimiterKeepsTheAttack) {
  const std::vector<int16_t> loud = sound_dir(PC_SOUND_RATE / 4, 150, 32000);
  const int h = laden("LAUT.VOC", loud);
  const int64_t s = probe(pc_host_clock());
  pc_sound_play(h);
  pc_host_advance_clocks(PC_CLOCK_HZ / 2);
  pc_host_sound_flush();
  const int grenze = int(0.8 * 32767) + 1;
  int run = 0, longest = 0;
  double sprung = 0, g_before = -1;
  for (size_t i = 0; i < loud.size(); ++i) {
    const int y = g_out[size_t(s) + i];
    ASSERT_LE(std::abs(y), grenze) << i;
    run = std::abs(y) >= grenze - 1 ? run + 1 : 0;
    longest = std::max(longest, run);
    if (std::abs(loud[i]) > 4000) {
      const double g = double(y) / loud[i];
      if (g_before >= 0) sprung = std::max(sprung, std::fabs(g - g_before));
      g_before = g;
    } else {
      g_before = -1;
    }
  }
  EXPECT_LE(longest, 2);  // the tone's own peak is two equal samples
  EXPECT_LT(sprung, 0.01);
}

TEST_F(Mixer, MissingAndBadFiles) {
  EXPECT_EQ(pc_sound_load("SOUNDS\\FEHLT.VOC"), -1);
  EXPECT_TRUE(pc_host_sound_log().empty());  // silence, not an error
  // A file is read when it first plays: a damaged one is logged then, once.
  write_file("SOUNDS/KAPUTT.VOC", "Creative Voice File\x1A kaputt");
  const int k = pc_sound_load("SOUNDS\\KAPUTT.VOC");
  EXPECT_GE(k, 0);
  EXPECT_TRUE(pc_host_sound_log().empty());
  pc_sound_play(k);
  pc_sound_play(k);
  EXPECT_EQ(pc_sound_load("SOUNDS\\KAPUTT.VOC"), -2);
  const std::string& log = pc_host_sound_log();
  EXPECT_NE(log.find("SOUNDS\\KAPUTT.VOC cannot be used"), std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1);
  EXPECT_EQ(pc_host_sound_voices_playing(), 0);
  pc_sound_play(-2);  // harmless
  pc_sound_loop(99);
  pc_sound_stop(-1);
  // Without a device nothing is read.
  pc_host_sound_off();
  write_file("SOUNDS/GUT.VOC", "x");
  EXPECT_FALSE(pc_sound_present());
  EXPECT_EQ(pc_sound_load("SOUNDS\\GUT.VOC"), -1);
}

// A sound directory cannot take all memory: a short file that decodes to more than the
// bound is refused with one line; the decoded sounds stay within the budget, the ones not
// playing giving their samples back, read again when they next play.
TEST_F(Mixer, SoundsStayWithinTheirBounds) {
  // 2 seconds of 8-bit sound at the mixer's rate, repeated: 8 KB of file.
  auto file = [](int repeated) {
    PC_PCM p;
    p.rate = PC_SOUND_RATE;
    p.channels = 1;
    p.bits = 8;
    p.samples = sound_dir(size_t(PC_SOUND_RATE) / 10, 440, 8000);
    for (int16_t& x : p.samples) x = int16_t(x & 0xFF00);
    std::vector<uint8_t> f = pc_host_voc_encode(p);
    f.pop_back();  // the end mark
    const uint16_t n = uint16_t(repeated - 1);
    std::vector<uint8_t> r = {6, 2, 0, 0, uint8_t(n), uint8_t(n >> 8)};
    f.insert(f.begin() + 26, r.begin(), r.end());
    f.insert(f.end(), {7, 0, 0, 0, 0});
    return std::string(f.begin(), f.end());
  };
  // 61 seconds: refused, nothing held.
  const int too_long = load_file("LANG.VOC", file(610));
  ASSERT_GE(too_long, 0);
  pc_sound_play(too_long);
  EXPECT_EQ(pc_host_sound_bytes(), 0u);
  EXPECT_EQ(pc_host_sound_log(), "sound SOUNDS\\LANG.VOC cannot be used (the sound is longer than 60 "
                                 "seconds); it stays silent\n");
  // Forty sounds of 20 seconds (70 MB decoded), played one after the other.
  std::vector<int> h;
  for (int i = 0; i < 40; ++i) h.push_back(load_file(("S" + std::to_string(i) + ".VOC").c_str(), file(200)));
  static int gestartet;
  gestartet = 0;
  pc_host_sound_set_observer([](const char*, int64_t) { ++gestartet; });
  size_t at_most = 0;
  for (int x : h) {
    pc_sound_play(x);
    at_most = std::max(at_most, pc_host_sound_bytes());
    pc_host_advance_clocks(PC_TICK_CLOCKS);
    pc_sound_stop(x);
    pc_host_advance_clocks(PC_TICK_CLOCKS);
  }
  EXPECT_EQ(gestartet, 40);
  EXPECT_LE(at_most, PC_SOUND_BUDGET);
  EXPECT_GT(at_most, PC_SOUND_BUDGET / 2);
  // The first one gave its samples back and plays again.
  g_out.clear();
  pc_host_sound_flush();
  g_out.clear();
  pc_sound_play(h[0]);
  pc_host_advance_clocks(PC_TICK_CLOCKS);
  pc_host_sound_flush();
  EXPECT_EQ(gestartet, 41);
  EXPECT_GT(largest_step(0, int64_t(g_out.size())), 100);
  EXPECT_LE(pc_host_sound_bytes(), PC_SOUND_BUDGET);
  EXPECT_EQ(pc_host_sound_log().find('\n'), pc_host_sound_log().size() - 1);  // still one line
}

// Sounds at the rates of the time are resampled band-limited once, at load: the image of
// a tone (at the file's rate less the tone) lies at least 60 dB below the tone.
TEST_F(Mixer, ResamplingLeavesNoImages) {
  struct Case {
    int rate;
    double sound_dir;
  };
  const Case cases[] = {{22050, 5000}, {22050, 9000}, {11025, 3000}, {8000, 1000}};
  for (const Case& c : cases) {
    const int h = laden(("R" + std::to_string(&c - cases) + ".VOC").c_str(),
                        sound_dir(size_t(c.rate), c.sound_dir, 16000, c.rate), c.rate);
    g_out.clear();
    pc_host_sound_flush();
    g_out.clear();
    pc_sound_play(h);
    pc_host_advance_clocks(PC_CLOCK_HZ + PC_TICK_CLOCKS);
    pc_host_sound_flush();
    // Level at frequency fr over the middle half second (Hann window).
    auto pegel = [](double fr) {
      const size_t a = size_t(PC_SOUND_RATE) / 4, m = size_t(PC_SOUND_RATE) / 2;
      double re = 0, im = 0;
      for (size_t i = 0; i < m; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(m));
        const double ph = 2 * M_PI * fr * double(i) / PC_SOUND_RATE;
        re += w * g_out[a + i] * std::cos(ph);
        im += w * g_out[a + i] * std::sin(ph);
      }
      return 20 * std::log10(std::hypot(re, im) + 1e-9);
    };
    const double t = pegel(c.sound_dir), picture = pegel(c.rate - c.sound_dir);
    EXPECT_GT(t - picture, 60) << c.rate << " Hz, " << c.sound_dir << " Hz: tone " << t << " dB, image " << picture << " dB";
    // The tone itself keeps its level (16000 at the mixer's rate: amplitude * m / 4).
    EXPECT_NEAR(t, 20 * std::log10(16000.0 * PC_SOUND_RATE / 2 / 4), 0.5);
  }
}

// What sox writes for 16-bit stereo sound plays whole (mixed down to mono).
TEST_F(Mixer, SoxWrittenStereoPlays) {
  const int h = load_file("SOX.VOC", std::string(std::begin(soxvoc::kFile), std::end(soxvoc::kFile)));
  const int64_t s = probe(pc_host_clock());
  pc_sound_play(h);
  pc_host_advance_clocks(PC_TICK_CLOCKS);
  pc_host_sound_flush();
  EXPECT_TRUE(pc_host_sound_log().empty()) << pc_host_sound_log();
  for (int k = 0; k < soxvoc::kFrames; ++k)
    EXPECT_EQ(g_out[size_t(s + k)], (soxvoc::links(k) + soxvoc::rechts(k)) / 2) << k;
  EXPECT_EQ(g_out[size_t(s + soxvoc::kFrames)], 0);
}

TEST(TriggerNames, TriggersOfFileNames) {
  struct Case {
    const char* name;
    bool gilt;
    int art, a, b;
  };
  const Case cases[] = {
      {"E05", true, KLANG_EREIG, 5, 0},    {"e34", true, KLANG_EREIG, 34, 0},
      {"E35", false, 0, 0, 0},             {"E5", false, 0, 0, 0},
      {"B10S03", true, KLANG_BAS, 10, 3},  {"b99s99", true, KLANG_BAS, 99, 99},
      {"B10_S03", false, 0, 0, 0},         {"B1S03", false, 0, 0, 0},
      {"P07", true, KLANG_PHASE, 7, 0},    {"P99", false, 0, 0, 0},
      {"Z1", true, KLANG_ZAEHL, 1, 0},     {"Z5", false, 0, 0, 0},
      {"Z1M5", true, KLANG_ZAEHL, 1, 6},   {"z0m0", true, KLANG_ZAEHL, 0, 1},
      {"Z1M", false, 0, 0, 0},             {"Z1X5", false, 0, 0, 0},
      {"R0S05", true, KLANG_RISIKO, 0, 5}, {"r4s14", true, KLANG_RISIKO, 4, 14},
      {"R5S01", false, 0, 0, 0},           {"R0S15", false, 0, 0, 0},
      {"R0S5", false, 0, 0, 0},
      {"W0LAUF", true, KLANG_LAUF, 0, 0},  {"w2stop", true, KLANG_STOP, 2, 0},
      {"W5LAUF", false, 0, 0, 0},          {"W0LAEUFT", false, 0, 0, 0},
      {"I047", true, KLANG_BILD, 47, 0},   {"I299", true, KLANG_BILD, 299, 0},
      {"I300", false, 0, 0, 0},            {"I47", false, 0, 0, 0},
      {"", false, 0, 0, 0},                {"MUSIK", false, 0, 0, 0},
      {"E0A", false, 0, 0, 0},
  };
  for (const Case& f : cases) {
    KLANG_AUSL t{-1, -1, -1};
    EXPECT_EQ(klang_name_ausl(f.name, &t), f.gilt) << f.name;
    if (!f.gilt) continue;
    EXPECT_EQ(t.art, f.art) << f.name;
    EXPECT_EQ(t.a, f.a) << f.name;
    EXPECT_EQ(t.b, f.b) << f.name;
  }
}

}  // namespace
