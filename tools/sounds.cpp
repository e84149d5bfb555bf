// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds of the default machine, made by code: coins, reels, counters, the risk
// ladders, the payout light, the series fanfare, the no-win motif, the cash-out, the
// speech bubbles and the start-up show. Each is written to MIRDA\SOUNDS\ as a Creative
// Voice file named after its trigger.
//
// Levels: single sounds peak between -27 and -7 dBFS and the frequent ones (ticks, the
// reels, the ladder) are the quietest and shortest, so that a pile-up of the sounds that
// can meet stays below full scale and a long session is not tiring.
#include "sounds.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/mirda_layout.h"
#include "platform/pc_host.h"

namespace {

constexpr int kRate = 44100;  // the mixer's rate: played as made
constexpr double kPi = 3.14159265358979323846;

using Buf = std::vector<double>;

size_t len(double seconds) { return size_t(seconds * kRate + 0.5); }

// A fixed noise source: the sounds are the same at every build.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed) {}
  double next() {
    s = s * 1664525u + 1013904223u;
    return double(int32_t(s)) / 2147483648.0;
  }
};

void add(Buf* b, size_t at, const Buf& x, double gain = 1.0) {
  if (b->size() < at + x.size()) b->resize(at + x.size(), 0.0);
  for (size_t i = 0; i < x.size(); ++i) (*b)[at + i] += x[i] * gain;
}

// A decaying partial with a short attack (no click at the start).
Buf partial(double f, double seconds, double decay, double amp, double attack = 0.002) {
  Buf b(len(seconds));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double env = std::exp(-t / decay) * (t < attack ? t / attack : 1.0);
    b[i] = amp * env * std::sin(2 * kPi * f * t);
  }
  return b;
}

// A note of a soft-edged square-ish tone (odd harmonics falling off), with attack and
// release so notes join without clicks.
Buf note(double f, double seconds, double amp, double attack = 0.005, double release = 0.03) {
  Buf b(len(seconds));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double env = std::min(1.0, t / attack) * std::min(1.0, (seconds - t) / release);
    if (env < 0) env = 0;
    double w = 0;
    for (int h = 1; h <= 7; h += 2)
      if (f * h < kRate / 2.2) w += std::sin(2 * kPi * f * h * t) / (h * h * 0.6 + 0.4);
    b[i] = amp * env * w * 0.8;
  }
  return b;
}

// A brass-like note: rich harmonics that open up after the attack.
Buf horn(double f, double seconds, double amp) {
  Buf b(len(seconds));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double env = std::min(1.0, t / 0.02) * std::min(1.0, (seconds - t) / 0.06);
    if (env < 0) env = 0;
    double bright = 0.3 + 0.7 * std::min(1.0, t / 0.08);
    double w = 0;
    for (int h = 1; h <= 8; ++h) {
      if (f * h >= kRate / 2.2) break;
      w += std::sin(2 * kPi * f * h * t + 0.003 * std::sin(2 * kPi * 5.5 * t)) *
           std::pow(bright, h - 1) / h;
    }
    b[i] = amp * env * w * 0.7;
  }
  return b;
}

// Filtered noise burst (a one-pole low pass of white noise).
Buf burst(Noise* n, double seconds, double decay, double amp, double cut) {
  Buf b(len(seconds));
  double a = std::exp(-2 * kPi * cut / kRate), y = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    y = (1 - a) * n->next() + a * y;
    b[i] = amp * std::exp(-t / decay) * y * 3.0;
  }
  return b;
}

// A metal clink: inharmonic partials of a small disc.
Buf clink(double f0, double amp, double decay) {
  Buf b;
  const double ratio[4] = {1.0, 2.76, 5.40, 8.93};
  const double level[4] = {1.0, 0.6, 0.35, 0.2};
  for (int k = 0; k < 4; ++k)
    if (f0 * ratio[k] < kRate / 2.2)
      add(&b, 0, partial(f0 * ratio[k], decay * 5, decay / (1 + k * 0.7), amp * level[k] / 2.1, 0.0005));
  return b;
}

// A low thud whose pitch falls.
Buf thud(double f, double seconds, double amp) {
  Buf b(len(seconds));
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double fi = f * (1 + 0.8 * std::exp(-t / 0.015));
    ph += 2 * kPi * fi / kRate;
    b[i] = amp * std::exp(-t / (seconds / 4)) * std::min(1.0, t / 0.001) * std::sin(ph);
  }
  return b;
}

double semis(double f, double s) { return f * std::pow(2.0, s / 12.0); }

// ---------------------------------------------------------------------------------------

// Coin k (0.10, 1, 2, 5 DM): a clink in the slot, two bounces, landing in the box.
Buf coin(int k) {
  const double f0[4] = {3500, 2800, 2350, 1900};
  Noise n(100 + uint32_t(k));
  Buf b;
  add(&b, 0, clink(f0[k], 0.30, 0.030));
  add(&b, 0, burst(&n, 0.01, 0.002, 0.05, 4000));
  add(&b, len(0.055), clink(f0[k] * 1.02, 0.16, 0.020));
  add(&b, len(0.095), clink(f0[k] * 0.99, 0.09, 0.015));
  add(&b, len(0.14), thud(160 - 15 * k, 0.09, 0.16 + 0.03 * k));
  add(&b, len(0.14), burst(&n, 0.04, 0.008, 0.05, 2500));
  return b;
}

// Reel r spinning: a loop of exactly half a second: the ratchet of the symbols passing
// and the hum of the drive, both periodic in the loop's length.
Buf reel_loop(int r) {
  const size_t L = len(0.5);
  Buf b(L, 0.0);
  Noise n(200 + uint32_t(r));
  const int clicks = 7 + r;  // 14, 16, 18 a second
  for (int c = 0; c < clicks; ++c) {
    Buf k = burst(&n, 0.012, 0.0025, 0.07, 1800 + 300 * r);
    size_t at = L * size_t(c) / size_t(clicks);
    for (size_t i = 0; i < k.size(); ++i) b[(at + i) % L] += k[i];
  }
  const double hum = 2.0 * (42 + 5 * r);  // whole cycles in the loop
  Buf rumble(L);
  double a = std::exp(-2 * kPi * 300.0 / kRate), y = 0;
  for (int pass = 0; pass < 2; ++pass)  // twice round: the filter's state joins the ends
    for (size_t i = 0; i < L; ++i) {
      y = (1 - a) * n.next() + a * y;
      rumble[i] = y;
    }
  for (size_t i = 0; i < L; ++i) {
    double t = double(i) / kRate;
    b[i] += 0.025 * std::sin(2 * kPi * hum * t) + 0.012 * std::sin(2 * kPi * hum * 2 * t) +
            0.06 * rumble[i];
  }
  return b;
}

// Reel r coming to rest: the clunk of the brake and the symbol settling.
Buf reel_stop(int r) {
  Noise n(300 + uint32_t(r));
  Buf b;
  add(&b, 0, thud(95 + 12 * r, 0.16, 0.30));
  add(&b, 0, burst(&n, 0.05, 0.006, 0.16, 1800));
  add(&b, len(0.035), burst(&n, 0.03, 0.004, 0.05, 3500));
  return b;
}

// One step of the credit display: a small relay tick.
Buf tally_tick() {
  Noise n(400);
  Buf b = partial(2100, 0.03, 0.004, 0.10, 0.0003);
  add(&b, 0, burst(&n, 0.01, 0.0015, 0.05, 6000));
  return b;
}

// One step of the special-game counter: a brighter, bell-like tick.
Buf special_tick() {
  Buf b = partial(1568, 0.09, 0.025, 0.09);
  add(&b, 0, partial(3136, 0.05, 0.012, 0.04));
  return b;
}

// A lamp of a risk ladder lighting: a short tone, higher for higher steps (whole tones
// from G4), so that stepping up rises and splitting down falls.
Buf ladder_step(int step) {
  return note(semis(392.0, 2.0 * step), 0.07, 0.11, 0.003, 0.03);
}

// The gamble lost: a falling, wavering two-note motif.
Buf ladder_lost() {
  Buf b;
  Buf a = note(semis(392.0, -1), 0.22, 0.14, 0.01, 0.06);
  Buf c(len(0.45));
  for (size_t i = 0; i < c.size(); ++i) {
    double t = double(i) / kRate;
    double f = semis(330.0, -2 - 2 * t) * (1 + 0.012 * std::sin(2 * kPi * 6 * t));
    double env = std::min(1.0, t / 0.01) * std::max(0.0, 1 - t / 0.45);
    c[i] = 0.14 * env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 3 * f * t));
  }
  add(&b, 0, a);
  add(&b, len(0.2), c);
  return b;
}

// The gamble won: a quick rising arpeggio with a sparkle.
Buf ladder_won() {
  Buf b;
  const int steps[4] = {0, 4, 7, 12};
  for (int k = 0; k < 4; ++k) add(&b, len(0.06 * k), note(semis(523.25, steps[k]), 0.12, 0.12));
  add(&b, len(0.24), partial(2093, 0.3, 0.08, 0.06));
  return b;
}

// A win shown (the "Gewinn" banner with its plate of the win plan): a bright two-note
// chime, also where the payout light stops on a prize that pays.
Buf win_chime() {
  Buf b;
  add(&b, 0, partial(1046.5, 0.35, 0.10, 0.10));
  add(&b, 0, partial(2093, 0.2, 0.05, 0.03));
  add(&b, len(0.09), partial(1568, 0.45, 0.14, 0.10));
  add(&b, len(0.09), partial(3136, 0.25, 0.06, 0.03));
  return b;
}

// The payout light moving on by one lamp.
Buf ring_tick() { return partial(1175, 0.04, 0.008, 0.05, 0.001); }

// The payout light stopping on a prize: a two-tone bell.
Buf prize_ding() {
  Buf b = partial(880, 0.6, 0.18, 0.12);
  add(&b, 0, partial(1760 * 1.003, 0.4, 0.10, 0.05));
  add(&b, len(0.12), partial(1318.5, 0.6, 0.2, 0.10));
  return b;
}

// A series of special games won: the fanfare.
Buf fanfare() {
  Buf b;
  const double g4 = 392.0;
  struct N { double at, dur; double semi; };
  const N ns[] = {{0.00, 0.14, 0}, {0.15, 0.14, 5}, {0.30, 0.14, 9}, {0.45, 0.30, 12},
                  {0.78, 0.12, 9}, {0.92, 0.70, 12}};
  for (const N& x : ns) add(&b, len(x.at), horn(semis(g4, x.semi), x.dur, 0.13));
  // the chord under the last note
  add(&b, len(0.92), horn(semis(g4, 4), 0.70, 0.07));
  add(&b, len(0.92), horn(semis(g4, 7), 0.70, 0.07));
  add(&b, len(0.92), horn(semis(g4, -12), 0.70, 0.06));
  return b;
}

// No win: two soft falling notes, quiet (it comes after most games).
Buf no_win() {
  Buf b;
  add(&b, 0, partial(330, 0.25, 0.10, 0.09, 0.01));
  add(&b, len(0.16), partial(262, 0.35, 0.14, 0.08, 0.01));
  return b;
}

// Cash-out: coins rattling down into the tray, thinning out at the end.
Buf cash_out() {
  Noise n(500);
  Buf b;
  double t = 0;
  for (int c = 0; t < 1.5; ++c) {
    double f = 1900 + 1600 * (0.5 + 0.5 * n.next());
    double amp = 0.10 + 0.05 * (0.5 + 0.5 * n.next());
    add(&b, len(t), clink(f, amp, 0.018));
    if (c % 3 == 0) add(&b, len(t), burst(&n, 0.03, 0.006, 0.03, 2500));
    t += 0.035 + 0.06 * (0.5 + 0.5 * n.next()) + t * t * 0.04;
  }
  add(&b, len(t), thud(140, 0.1, 0.10));
  return b;
}

// A speech bubble appearing: a rising pop.
Buf bubble() {
  Buf b(len(0.09));
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double f = 350 + 900 * t / 0.09;
    ph += 2 * kPi * f / kRate;
    b[i] = 0.12 * std::sin(ph) * std::min(1.0, t / 0.004) * (1 - t / 0.09);
  }
  return b;
}

// Start-up show, stages 1-4: chords climbing; the end of the show: the full chord.
Buf show_stage(int stage) {
  const double root = semis(261.63, (stage - 1) * 2.0);
  Buf b;
  const int steps[3] = {0, 4, 7};
  for (int k = 0; k < 3; ++k) add(&b, len(0.07 * k), note(semis(root, steps[k]), 0.45 - 0.07 * k, 0.07));
  return b;
}

Buf show_end() {
  Buf b;
  const int steps[4] = {0, 4, 7, 12};
  for (int k = 0; k < 4; ++k) add(&b, len(0.03 * k), horn(semis(261.63, steps[k] + 12), 0.9, 0.06));
  add(&b, 0, horn(130.81, 0.9, 0.06));
  return b;
}

// ---------------------------------------------------------------------------------------

bool write_sound(const std::string& dir, const char* name, const Buf& b, std::string* error) {
  PC_PCM pcm;
  pcm.rate = kRate;
  pcm.channels = 1;
  pcm.bits = 16;
  pcm.samples.resize(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    double v = b[i] * 32767.0;
    pcm.samples[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : std::lround(v));
  }
  std::vector<uint8_t> f = pc_host_voc_encode(pcm);
  std::string path = dir + "/" + name + ".VOC";
  FILE* out = std::fopen(path.c_str(), "wb");
  bool ok = out && std::fwrite(f.data(), 1, f.size(), out) == f.size();
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

}  // namespace

std::vector<DEFAULT_SOUND> default_sounds() {
  std::vector<DEFAULT_SOUND> s;
  char name[16];
  auto put = [&s](const std::string& n, const Buf& b, const char* what) {
    s.push_back(DEFAULT_SOUND{n, what, b});
  };
  const char* coins[4] = {"coin 0.10 DM", "coin 1 DM", "coin 2 DM", "coin 5 DM"};
  for (int k = 0; k < 4; ++k) {
    std::snprintf(name, sizeof name, "E%02d", 15 + k);
    put(name, coin(k), coins[k]);
  }
  for (int r = 0; r < 3; ++r) {
    std::snprintf(name, sizeof name, "W%dLAUF", r);
    put(name, reel_loop(r), "reel spinning");
    std::snprintf(name, sizeof name, "W%dSTOP", r);
    put(name, reel_stop(r), "reel stops");
  }
  put("Z0", special_tick(), "special-game counter step");
  put("Z1", tally_tick(), "credit counter step");
  for (int st = 0; st < mirda::kLeiterStufen; ++st) {
    std::snprintf(name, sizeof name, "I%03d", mirda::lampe_links(st));
    put(name, ladder_step(st), "left ladder step");
    std::snprintf(name, sizeof name, "I%03d", mirda::lampe_rechts(st));
    put(name, ladder_step(st), "right ladder step");
  }
  std::snprintf(name, sizeof name, "I%03d", int(mirda::B_VERLOREN_L));
  put(name, ladder_lost(), "gamble lost (left)");
  std::snprintf(name, sizeof name, "I%03d", int(mirda::B_VERLOREN_R));
  put(name, ladder_lost(), "gamble lost (right)");
  put("B13S03", ladder_won(), "gamble won (its speech bubble)");
  for (int i = mirda::L_RING; i < mirda::L_RING + 22; ++i) {
    std::snprintf(name, sizeof name, "I%03d", i);
    put(name, ring_tick(), "payout light runs");
  }
  for (int i = 0; i < 3; ++i) {
    std::snprintf(name, sizeof name, "I%03d", mirda::L_PREIS + i);
    put(name, prize_ding(), "payout light stops on a prize");
  }
  // Win displays 1-7 of block 9 (0 is the series, which has its fanfare).
  for (int q = 1; q <= 7; ++q) {
    std::snprintf(name, sizeof name, "B09S%02d", q);
    put(name, win_chime(), "a win shown");
  }
  // (The prize plates of the panel stay silent: the attract shows flash them.)
  put("B05S01", fanfare(), "a series of special games begins");
  put("B05S02", fanfare(), "a series of multiplied special games begins");
  put("P07", no_win(), "no win");
  put("B10S03", cash_out(), "cash-out");
  for (int m = 1; m <= 7; ++m) {
    if (m == 3) continue;
    std::snprintf(name, sizeof name, "B13S%02d", m);
    put(name, bubble(), "speech bubble");
  }
  for (int st = 1; st <= 4; ++st) {
    std::snprintf(name, sizeof name, "B12S%02d", st);
    put(name, show_stage(st), "start-up show stage");
  }
  put("B12S00", show_end(), "start-up show ends");
  return s;
}

bool write_default_sounds(const std::string& dir, std::string* error) {
  for (const DEFAULT_SOUND& s : default_sounds())
    if (!write_sound(dir, s.name.c_str(), s.samples, error)) return false;
  return true;
}
