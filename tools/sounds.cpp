// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds of the default machine, made by code: coins, reels, counters, the risk
// ladders, the payout light, the series fanfare, the no-win motif, the cash-out, the
// speech bubbles and the start-up show. Each is written to MIRDA\SOUNDS\ as a Creative
// Voice file named after its trigger.
//
// Levels: single sounds peak between -30 and -12 dBFS and the frequent ones (ticks, the
// reels, the ladder) are the quietest and shortest, so that a pile-up of the sounds that
// can meet stays below full scale and a long session is not tiring. A reel's stop peaks
// at -14 dBFS, so that two reels stopping on the same tick stay at -8 dBFS. Every sound
// ends in a short fade to silence (none is cut off while it still sounds), and the
// reels' loops are band-limited below 8 kHz.
#include "sounds.h"

#include <algorithm>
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

// A low pass (Blackman-windowed sinc of 511 taps: more than 70 dB down from 600 Hz above
// the cut-off). `ring`: the buffer is one period of a loop, filtered round its end.
Buf lowpass(const Buf& x, double cut, bool ring = false) {
  const int half = 255;
  std::vector<double> h(2 * half + 1);
  double sum = 0;
  for (int k = -half; k <= half; ++k) {
    const double w = 0.42 + 0.5 * std::cos(kPi * k / half) + 0.08 * std::cos(2 * kPi * k / half);
    const double a = 2 * kPi * cut / kRate * k;
    h[size_t(k + half)] = w * (k == 0 ? 1.0 : std::sin(a) / a);
    sum += h[size_t(k + half)];
  }
  for (double& v : h) v /= sum;
  const int64_t n = int64_t(x.size());
  Buf y(x.size(), 0.0);
  for (int64_t i = 0; i < n; ++i) {
    double acc = 0;
    for (int k = -half; k <= half; ++k) {
      int64_t j = i - k;
      if (ring) j = ((j % n) + n) % n;
      else if (j < 0 || j >= n) continue;
      acc += h[size_t(k + half)] * x[size_t(j)];
    }
    y[size_t(i)] = acc;
  }
  return y;
}

// Scaled so that its peak is `peak` (full scale 1.0).
Buf peak_at(Buf b, double peak) {
  double m = 0;
  for (double v : b) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (double& v : b) v *= peak / m;
  return b;
}

double db(double dbfs) { return std::pow(10.0, dbfs / 20); }

// The last `seconds` fade to silence (a quarter sine), so no sound stops on a step.
void fade_end(Buf* b, double seconds = 0.012) {
  const size_t n = std::min(b->size(), len(seconds));
  for (size_t i = 0; i < n; ++i) {
    const double g = std::sin(0.5 * kPi * double(i) / double(n));
    (*b)[b->size() - 1 - i] *= g;
  }
}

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

// Reel r spinning: the drive's whirr and the ratchet of the reel band, a loop whose
// every part is periodic in its length. The three reels differ in the loop's length, the
// motor's pitch and the ratchet's rate, so they never sound as one; everything is
// filtered below 6.5 kHz (less than -60 dBFS above 8 kHz).
Buf reel_loop(int r) {
  const double T = 0.48 + 0.07 * r;  // loop length, seconds
  const size_t L = len(T);
  const double per = double(L) / kRate;
  auto whole = [per](double f) { return std::round(f * per) / per; };  // whole cycles
  Noise n(200 + uint32_t(r));
  Buf b(L, 0.0);
  // The drive: a low hum with its gear whine, pulsing with the reel's turn.
  const double hum = whole(96 + 9 * r), whine = whole(430 + 37 * r), turn = whole(6.5 + 0.8 * r);
  // Its air and brushes: noise between 250 Hz and 1.6 kHz, round the loop's end.
  Buf white(L);
  for (double& v : white) v = n.next();
  Buf band = lowpass(white, 1600, true), low = lowpass(white, 250, true);
  for (size_t i = 0; i < L; ++i) {
    const double t = double(i) / kRate;
    const double pulse = 0.75 + 0.25 * std::sin(2 * kPi * turn * t + r);
    b[i] = pulse * (0.30 * std::sin(2 * kPi * hum * t + 0.7 * r) +
                   0.12 * std::sin(2 * kPi * 2 * hum * t + 1.9 * r) +
                   0.05 * std::sin(2 * kPi * whine * t) + 1.1 * (band[i] - low[i]));
  }
  // The ratchet: a soft tick as each symbol of the band passes the pawl.
  const int ticks = int(std::round(T * (13.5 + 1.5 * r)));
  for (int c = 0; c < ticks; ++c) {
    const size_t at = L * size_t(c) / size_t(ticks) + size_t(0.004 * kRate * (0.5 + 0.5 * n.next()));
    const double amp = 0.55 + 0.15 * n.next();
    Buf k = burst(&n, 0.012, 0.0018, amp, 3500);
    add(&k, 0, partial(1900 + 260 * r, 0.012, 0.003, 0.35 * amp, 0.0004));
    for (size_t i = 0; i < k.size(); ++i) b[(at + i) % L] += k[i];
  }
  return peak_at(lowpass(b, 6500, true), db(-29));
}

// Reel r coming to rest: the metallic klack of the brake on the band over the thud of
// the reel's weight, and a small second klack as it settles.
Buf reel_stop(int r) {
  Noise n(300 + uint32_t(r));
  const double f = 1 + 0.06 * r;
  const double ratio[4] = {1.0, 1.61, 2.38, 2.83};
  const double level[4] = {1.0, 0.7, 0.45, 0.3};
  const double decay[4] = {0.024, 0.017, 0.012, 0.009};
  Buf clack;
  for (int k = 0; k < 4; ++k) add(&clack, 0, partial(1850 * f * ratio[k], 0.12, decay[k], 0.2 * level[k], 0.0003));
  add(&clack, 0, burst(&n, 0.006, 0.0012, 0.25, 5000));
  Buf b;
  add(&b, 0, thud(88 + 9 * r, 0.2, 0.55));
  add(&b, 0, burst(&n, 0.05, 0.008, 0.18, 600));
  add(&b, 0, clack);
  add(&b, len(0.042 + 0.006 * r), clack, 0.28);
  b = lowpass(b, 9000);
  fade_end(&b);
  return peak_at(b, db(-14));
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

// A lamp of a risk ladder lighting (the alternation while a gamble is open, the light of
// a payout on the ladder): a short soft tone, higher for higher steps (whole tones from
// G4), so that stepping up rises and splitting down falls.
Buf ladder_step(int step) {
  return note(semis(392.0, 2.0 * step), 0.07, 0.07, 0.003, 0.03);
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

// One step of a payout counting down (Z1M5, and the take-out Z1M4): a coin dropping
// into the metal tray, so that the coins are heard one by one as long as the credit
// counts down.
Buf tray_coin() {
  Noise n(600);
  Buf b;
  const double ratio[3] = {1.0, 2.32, 4.25};
  const double decay[3] = {0.055, 0.035, 0.02};
  for (int k = 0; k < 3; ++k) add(&b, 0, partial(2650 * ratio[k], 0.2, decay[k], 0.16 / (1 + k), 0.0003));
  add(&b, 0, burst(&n, 0.008, 0.0015, 0.2, 4500));
  add(&b, 0, partial(720, 0.2, 0.05, 0.12, 0.001));  // the tray
  add(&b, len(0.03), clink(2600, 0.08, 0.012));         // a small bounce
  b = lowpass(b, 10000);
  fade_end(&b, 0.02);
  return peak_at(b, db(-18));
}

// A gamble won: the ladder steps up with a bright rising pair of bell tones, higher for
// higher steps (its own sound, apart from the lamp's).
Buf ladder_up(int step) {
  const double f = semis(659.25, 2.0 * step);
  Buf b;
  add(&b, 0, partial(f, 0.35, 0.08, 0.14, 0.001));
  add(&b, 0, partial(2.76 * f, 0.2, 0.03, 0.04, 0.001));
  add(&b, len(0.07), partial(semis(f, 7), 0.45, 0.12, 0.16, 0.001));
  add(&b, len(0.07), partial(2.76 * semis(f, 7), 0.25, 0.04, 0.05, 0.001));
  fade_end(&b, 0.03);
  return peak_at(b, db(-16));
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

// No win: two soft falling notes, quiet (it comes after most games); each note rings
// out to silence.
Buf no_win() {
  Buf b;
  add(&b, 0, partial(330, 0.45, 0.09, 0.09, 0.006));
  add(&b, len(0.16), partial(262, 0.7, 0.13, 0.08, 0.006));
  fade_end(&b, 0.1);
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

// Written at 22,050 samples a second (the rate of the time, half the size; the mixer
// brings it back up band-limited), filtered below 9.5 kHz first; a loop at the mixer's
// rate, so that its ends join sample for sample.
bool write_sound(const std::string& dir, const char* name, const Buf& made, std::string* error) {
  const bool loop = std::string(name).find("LAUF") != std::string::npos;
  Buf b;
  if (loop) {
    b = made;
  } else {
    const Buf f = lowpass(made, 9500);
    for (size_t i = 0; i < f.size(); i += 2) b.push_back(f[i]);
  }
  PC_PCM pcm;
  pcm.rate = loop ? kRate : kRate / 2;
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
  auto put = [&s](const std::string& n, Buf b, const char* what) {
    if (n.find("LAUF") == std::string::npos) fade_end(&b);  // (a loop goes round)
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
  for (int l = 0; l < 3; ++l)
    for (int st = 1; st < mirda::kLeiterStufen; ++st) {
      std::snprintf(name, sizeof name, "R%dS%02d", l, st);
      put(name, ladder_up(st), "gamble won: the ladder steps up");
    }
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
  put("Z1M5", tray_coin(), "cash-out: a coin into the tray for every step down");
  put("Z1M4", tray_coin(), "take-out at the credit limit: a coin for every step down");
  for (int m = 1; m <= 7; ++m) {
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
