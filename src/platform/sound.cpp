// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device of the stand-in PC: sounds read from Creative Voice files, a mixer of
// PC_SOUND_VOICES voices, and its output either in machine time into a sink (headless)
// or to an audio device that pulls samples from its own thread (window).
//
// Timing: a sound started at machine time t begins at output sample
// t * PC_SOUND_RATE / PC_CLOCK_HZ. With a sink the mixer renders everything up to that
// sample before the voice starts, so onsets are exact. With a pulling device the sample
// is moved by a fixed offset onto the device's own count (set at the first pull, and set
// again when the two clocks have drifted apart by more than a quarter of a second).
//
// Memory: pc_sound_load only notes a file; it is read and decoded (resampled to the
// mixer's rate once) when it first plays. Decoded sound is held within PC_SOUND_BUDGET:
// when a new one would not fit, the sounds played longest ago that are not playing give
// their samples back and are read again when they next play. A file that cannot be used
// is logged once and stays silent.
//
// No hard edges: a voice that ends before its sound does (stopped, its loop not kept,
// restarted, or making way for a thirteenth) fades out over kFade samples, on a voice of
// its own beside the twelve, while the new sound starts at once; the loudness (volume,
// mute) moves there over kFade samples as well. A loop fades in; a sound played once
// starts as it was made, its attack kept. The limiter looks kLookAhead samples ahead and
// turns the sum down smoothly before a peak instead of flattening it.
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pc_internal.h"

namespace {

enum { OUT_OFF, OUT_SINK, OUT_DEVICE };
enum { NOT_READ, READY, UNUSABLE };

struct Sound {
  std::string path;
  int state = NOT_READ;
  std::vector<int16_t> pcm;  // mono, PC_SOUND_RATE (READY)
  uint64_t used = 0;         // start order of its last start, for making room
};

constexpr int64_t kNever = INT64_MAX / 4;
constexpr int64_t kFade = PC_SOUND_RATE / 200;      // 5 ms
constexpr int kLookAhead = PC_SOUND_RATE / 500;     // 2 ms
constexpr int kSlots = 2 * PC_SOUND_VOICES;         // the voices and their fading tails

struct Voice {
  int sound = -1;          // -1: free
  int64_t start = 0;       // output sample of the first sample
  size_t pos = 0;          // next sample of the sound
  bool loop = false;
  bool tail = false;       // fading out beside the voices (counts as none of them)
  int64_t end = kNever;    // output sample where the fade-out begins (a loop's keep)
  uint64_t order = 0;      // start order, for taking the oldest voice
};

std::recursive_mutex g_mx;
// Written under g_mx; atomic so that the question whether there is an output at all (asked
// at every image drawn) needs no lock.
std::atomic<int> g_out{OUT_OFF};
PcSoundSinkFn g_sink = nullptr;
PcSoundObserverFn g_observer = nullptr;
std::vector<Sound> g_sounds;
size_t g_bytes = 0;  // decoded samples held, in bytes
Voice g_voices[kSlots];
uint64_t g_order = 0;
int64_t g_pos = 0;         // next output sample the mixer renders
int g_volume = 100;
bool g_muted = false;
double g_gain = 1.0;       // loudness now, moving towards the volume (or 0 when muted)
std::string g_log;
// Device output: offset from machine samples to device samples.
int g_latency = 0;
bool g_have_offset = false;
int64_t g_offset = 0;

constexpr int64_t kLoopKeepClocks = 2 * PC_TICK_CLOCKS;

// The limiter: the gain that keeps the sum under kLimit. Each sample's need (the gain it
// can have at most) is held as the smallest need within kLookAhead samples ahead, the
// held value recovers slowly (kRelease a sample), and the gain is the mean of the last
// kLookAhead + 1 held values: it comes down in a smooth ramp that reaches a peak's need
// by the peak, so the waveform keeps its shape. A sound that starts lowers the held values
// of the samples just before it that can see it (they only steer the gain, they are
// already out), so its first peak is met in the same way.
constexpr double kLimit = 0.8 * 32767;
const double kRelease = 0.99995;  // about half a second from a peak back to full gain
constexpr int kRing = kLookAhead + 1;
double g_hold = 1.0;     // the held need of the last sample
double g_ring[kRing];    // held needs of the last kRing samples, oldest at g_ring_pos
int g_ring_pos = 0;
bool g_at_rest = true;   // every held need is 1

int64_t sample_of(int64_t clocks) {
  return int64_t((__int128)clocks * PC_SOUND_RATE / PC_CLOCK_HZ);
}

double target_gain() { return g_muted ? 0.0 : g_volume / 100.0; }

// The gain k samples into a fade (0 at 0, 1 at kFade): a raised cosine, whose corners
// are round, so a fade spreads no click over the spectrum.
double fade_gain(int64_t k) {
  static const std::vector<double> table = [] {
    std::vector<double> t(size_t(kFade) + 1);
    for (size_t i = 0; i <= size_t(kFade); ++i) t[i] = 0.5 - 0.5 * std::cos(M_PI * double(i) / kFade);
    return t;
  }();
  return k <= 0 ? 0.0 : k >= kFade ? 1.0 : table[size_t(k)];
}

// Adds voice v's sound for output samples [from, to) to acc (acc[0] is sample `from`)
// and moves v on. True when the voice has ended by `to`.
bool mix_voice(Voice& v, int32_t* acc, int64_t from, int64_t to) {
  const std::vector<int16_t>& pcm = g_sounds[size_t(v.sound)].pcm;
  if (pcm.empty()) return true;
  const int64_t gone = v.end + kFade;  // silent from here on
  int64_t s = v.start > from ? v.start : from;
  const int64_t stop = to < gone ? to : gone;
  while (s < stop) {
    if (v.pos >= pcm.size()) {
      if (!v.loop) break;
      v.pos = 0;
    }
    int64_t k = stop - s;
    if (k > int64_t(pcm.size() - v.pos)) k = int64_t(pcm.size() - v.pos);
    int32_t* a = acc + (s - from);
    const int16_t* p = pcm.data() + v.pos;
    // Gain 1 inside, ramps at a loop's first kFade samples and before `gone`.
    const bool ramp_in = v.loop && s - v.start < kFade;
    if (!ramp_in && s + k <= v.end) {
      for (int64_t i = 0; i < k; ++i) a[i] += p[i];
    } else {
      for (int64_t i = 0; i < k; ++i) {
        const int64_t t = s + i;
        double g = 1.0;
        if (t >= v.end) g = fade_gain(gone - t);
        if (v.loop && t - v.start < kFade) g *= double(t - v.start + 1) / kFade;  // (from its onset)
        a[i] += int32_t(p[i] * g);
      }
    }
    v.pos += size_t(k);
    s += k;
  }
  if (v.start >= to) return false;
  return (!v.loop && v.pos >= pcm.size()) || gone <= to;
}

// Mixes output samples [g_pos, g_pos + n) into out.
void mix(int16_t* out, size_t n) {
  static thread_local std::vector<int32_t> acc;
  static thread_local std::vector<double> need, scaled;
  const size_t m = n + kLookAhead;
  acc.assign(m, 0);
  scaled.resize(n);
  const int64_t end = g_pos + int64_t(n);
  for (Voice& v : g_voices) {
    if (v.sound < 0) continue;
    if (mix_voice(v, acc.data(), g_pos, end)) {
      v.sound = -1;
    } else {
      // What comes next is looked at with a copy: only the first n samples move it on.
      Voice ahead = v;
      mix_voice(ahead, acc.data() + n, end, end + kLookAhead);
    }
  }
  // Loudness: towards its target by 1/kFade of full scale a sample; then the gain each
  // sample needs to stay under the limit.
  need.resize(m);
  double gain = g_gain;
  const double target = target_gain();
  for (size_t i = 0; i < m; ++i) {
    if (gain != target) {
      const double d = target - gain;
      gain = d > 1.0 / kFade ? gain + 1.0 / kFade : d < -1.0 / kFade ? gain - 1.0 / kFade : target;
    }
    const double x = acc[i] * gain;
    const double a = x < 0 ? -x : x;
    need[i] = a > kLimit ? kLimit / a : 1.0;
    if (i < n) scaled[i] = x;
    if (i + 1 == n) g_gain = gain;
  }
  // Nothing near the limit and the gain at rest: the samples as they are.
  bool quiet = g_at_rest;
  for (size_t i = 0; quiet && i < m; ++i) quiet = need[i] == 1.0;
  if (quiet) {
    for (size_t i = 0; i < n; ++i) {
      const double y = scaled[i];
      out[i] = int16_t(y >= 0 ? y + 0.5 : y - 0.5);
    }
    g_pos = end;
    return;
  }
  // The held needs of the samples before this block, with what they can now see of it:
  // entry t (sample g_pos - kRing + t) sees up to block sample t - 1.
  double sum = 0, seen = 1.0;
  for (int t = 0; t < kRing; ++t) {
    double& r = g_ring[(g_ring_pos + t) % kRing];
    if (t >= 1 && size_t(t - 1) < m && need[size_t(t - 1)] < seen) seen = need[size_t(t - 1)];
    if (seen < r) r = seen;
    sum += r;
  }
  // Smallest need within the look-ahead of each sample (a window minimum).
  std::deque<size_t> win;
  size_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    for (; next <= i + kLookAhead && next < m; ++next) {
      while (!win.empty() && need[win.back()] >= need[next]) win.pop_back();
      win.push_back(next);
    }
    while (win.front() < i) win.pop_front();
    g_hold = g_hold + (1.0 - g_hold) * (1.0 - kRelease);
    if (g_hold > 1.0 - 1e-6) g_hold = 1.0;
    if (need[win.front()] < g_hold) g_hold = need[win.front()];
    sum += g_hold - g_ring[g_ring_pos];
    g_ring[g_ring_pos] = g_hold;
    g_ring_pos = (g_ring_pos + 1) % kRing;
    double g = sum / kRing;
    if (g > need[i]) g = need[i];  // (rounding of the sum)
    const double y = scaled[i] * g;
    out[i] = int16_t(y >= 0 ? y + 0.5 : y - 0.5);
  }
  g_at_rest = true;
  for (double r : g_ring) g_at_rest = g_at_rest && r == 1.0;
  g_pos = end;
}

void reset_limiter() {
  g_hold = 1.0;
  for (double& r : g_ring) r = 1.0;
  g_ring_pos = 0;
  g_at_rest = true;
}

// Sink output: renders up to output sample `until`.
void render_to(int64_t until) {
  if (g_out != OUT_SINK || !g_sink) return;
  int16_t buf[4096];
  while (g_pos < until) {
    size_t n = size_t(until - g_pos < 4096 ? until - g_pos : 4096);
    mix(buf, n);
    g_sink(buf, n);
  }
}

// The output sample at which something the program does now is heard.
int64_t now_sample() {
  int64_t m = sample_of(pcint::now());
  if (g_out == OUT_SINK) {
    render_to(m);
    return m;
  }
  // Device: g_pos runs in the device's time.
  if (!g_have_offset) return g_pos + g_latency;
  int64_t t = m + g_offset;
  if (t < g_pos || t > g_pos + g_latency + PC_SOUND_RATE / 4) {
    g_offset = g_pos + g_latency - m;
    t = g_pos + g_latency;
  }
  return t;
}

bool handle_ok(int h) { return h >= 0 && size_t(h) < g_sounds.size(); }

// The voice playing sound h (not a fading tail).
Voice* voice_of(int h) {
  for (Voice& v : g_voices)
    if (v.sound == h && !v.tail) return &v;
  return nullptr;
}

bool any_playing() {
  for (const Voice& v : g_voices)
    if (v.sound >= 0) return true;
  return false;
}

bool playing(int h) {
  for (const Voice& v : g_voices)
    if (v.sound == h) return true;
  return false;
}

// Lets voice v fade out from output sample `at` on a tail slot of its own, so that its
// slot is free for a new sound. A tail already fading longest makes way when all are
// taken.
void to_tail(Voice* v, int64_t at) {
  if (v->start >= at) {  // not begun yet: nothing to fade
    v->sound = -1;
    return;
  }
  Voice* t = nullptr;
  for (Voice& w : g_voices)
    if (w.sound < 0 && &w != v) {
      t = &w;
      break;
    }
  if (!t)
    for (Voice& w : g_voices)
      if (w.tail && (!t || w.end < t->end)) t = &w;
  if (!t) {
    v->sound = -1;
    return;
  }
  *t = *v;
  t->tail = true;
  if (t->end > at) t->end = at;
  v->sound = -1;
}

Voice* free_voice(int64_t at) {
  int busy = 0;
  for (Voice& v : g_voices) busy += v.sound >= 0 && !v.tail;
  if (busy < PC_SOUND_VOICES)
    for (Voice& v : g_voices)
      if (v.sound < 0) return &v;
  // All busy: the oldest one-shot sound makes way, else the oldest loop.
  Voice* best = nullptr;
  for (Voice& v : g_voices)
    if (v.sound >= 0 && !v.tail && !v.loop && (!best || v.order < best->order)) best = &v;
  if (!best)
    for (Voice& v : g_voices)
      if (v.sound >= 0 && !v.tail && (!best || v.order < best->order)) best = &v;
  to_tail(best, at);
  if (best->sound < 0) return best;
  for (Voice& v : g_voices)
    if (v.sound < 0) return &v;
  return best;
}

void log_line(const std::string& s) {
  std::fprintf(stderr, "mirda: %s\n", s.c_str());
  if (g_log.size() < 65536) g_log += s + "\n";
}

// Mono at the mixer's rate.
std::vector<int16_t> to_mixer(const PC_PCM& pcm) {
  const size_t ch = size_t(pcm.channels);
  const size_t nf = pcm.samples.size() / ch;
  std::vector<int16_t> mono(nf);
  for (size_t f = 0; f < nf; ++f) {
    int s = 0;
    for (size_t c = 0; c < ch; ++c) s += pcm.samples[f * ch + c];
    mono[f] = int16_t(s / int(ch));
  }
  return pcint::resample(mono, 1, pcm.rate, PC_SOUND_RATE);
}

// Reads and decodes a file: the samples at the mixer's rate, or the reason it cannot be
// used. Works without the lock (nothing shared is touched).
bool decode_file(const std::string& path, std::vector<int16_t>* out, std::string* why) {
  PC_FILE* f = pc_fopen(path.c_str(), "rb");
  if (!f) {
    *why = "the file cannot be read";
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t buf[16384];
  size_t n;
  while ((n = pc_fread(buf, 1, sizeof buf, f)) > 0) {
    data.insert(data.end(), buf, buf + n);
    if (data.size() > PC_SOUND_FILE_MAX) break;
  }
  const bool read_error = pc_ferror(f) != 0;
  pc_fclose(f);
  if (read_error) {
    *why = "the file cannot be read";
    return false;
  }
  PC_PCM pcm;
  if (!pc_host_sound_usable(data.data(), data.size(), &pcm, why)) return false;
  *out = to_mixer(pcm);
  return !out->empty();
}

// Gives back the samples of sounds that are not playing, played longest ago first, until
// `bytes` more fit in the budget. False when they do not.
bool make_room(size_t bytes, int keep) {
  while (g_bytes + bytes > PC_SOUND_BUDGET) {
    Sound* oldest = nullptr;
    for (size_t i = 0; i < g_sounds.size(); ++i) {
      Sound& s = g_sounds[i];
      if (s.state != READY || int(i) == keep || playing(int(i))) continue;
      if (!oldest || s.used < oldest->used) oldest = &s;
    }
    if (!oldest) return false;
    g_bytes -= oldest->pcm.size() * sizeof(int16_t);
    std::vector<int16_t>().swap(oldest->pcm);
    oldest->state = NOT_READ;
  }
  return true;
}

// Sound h decoded and ready to play (read now when it is not); false when it cannot
// play. Called without holding the lock: the decoding of a long file must not keep an
// audio device's thread waiting.
bool ready(int h) {
  std::string path;
  {
    std::lock_guard<std::recursive_mutex> l(g_mx);
    if (g_out == OUT_OFF || !handle_ok(h)) return false;
    Sound& s = g_sounds[size_t(h)];
    if (s.state != NOT_READ) return s.state == READY;
    path = s.path;
  }
  std::vector<int16_t> pcm;
  std::string why;
  const bool ok = decode_file(path, &pcm, &why);
  std::lock_guard<std::recursive_mutex> l(g_mx);
  if (!handle_ok(h) || g_sounds[size_t(h)].path != path) return false;  // reset meanwhile
  Sound& s = g_sounds[size_t(h)];
  if (!ok) {
    s.state = UNUSABLE;
    log_line("sound " + path + " cannot be used (" + why + "); it stays silent");
    return false;
  }
  const size_t bytes = pcm.size() * sizeof(int16_t);
  if (!make_room(bytes, h)) return false;  // everything held is playing: not this time
  s.pcm = std::move(pcm);
  s.state = READY;
  g_bytes += bytes;
  return g_out != OUT_OFF;
}

// The output sample two ticks of machine time after `at` (the end of a loop's keep).
int64_t keep_end(int64_t at) {
  const int64_t t = pcint::now();
  return at + sample_of(t + kLoopKeepClocks) - sample_of(t);
}

void start(int h, bool loop) {
  int64_t at = now_sample();
  Voice* v = voice_of(h);
  if (v && loop && v->loop && v->end >= g_pos) {
    // Kept going (its fade has not begun): on where it is.
    int64_t keep = keep_end(at);
    if (keep > v->end) v->end = keep;
    return;
  }
  if (g_observer) g_observer(g_sounds[size_t(h)].path.c_str(), pcint::now());
  if (v) to_tail(v, at);  // started again: the old one fades under the new one
  v = free_voice(at);
  v->sound = h;
  v->start = at;
  v->pos = 0;
  v->loop = loop;
  v->tail = false;
  v->end = loop ? keep_end(at) : kNever;
  v->order = ++g_order;
  g_sounds[size_t(h)].used = g_order;
}

void clear_voices() {
  for (Voice& v : g_voices) v = Voice();
}

}  // namespace

namespace pcint {

void reset_sound() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_out = OUT_OFF;
  pc_sound_on = g_out != OUT_OFF;
  g_sink = nullptr;
  g_observer = nullptr;
  g_sounds.clear();
  g_bytes = 0;
  clear_voices();
  g_order = 0;
  g_pos = 0;
  reset_limiter();
  g_volume = 100;
  g_muted = false;
  g_gain = 1.0;
  g_log.clear();
  g_latency = 0;
  g_have_offset = false;
  g_offset = 0;
}

}  // namespace pcint

// ---------------------------------------------------------------------------------------
// The program's side

bool pc_sound_on = false;

bool pc_sound_present() { return g_out.load(std::memory_order_acquire) != OUT_OFF; }

int pc_sound_load(const char* path) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  if (g_out == OUT_OFF || !path) return -1;
  for (size_t i = 0; i < g_sounds.size(); ++i)
    if (g_sounds[i].path == path) return g_sounds[i].state == UNUSABLE ? -2 : int(i);
  std::string host;
  bool exists = false;
  if (!pcint::resolve(path, &host, &exists) || !exists) return -1;
  Sound s;
  s.path = path;
  g_sounds.push_back(std::move(s));
  return int(g_sounds.size() - 1);
}

void pc_sound_play(int handle) {
  if (!ready(handle)) return;
  std::lock_guard<std::recursive_mutex> l(g_mx);
  start(handle, false);
}

void pc_sound_loop(int handle) {
  if (!ready(handle)) return;
  std::lock_guard<std::recursive_mutex> l(g_mx);
  start(handle, true);
}

void pc_sound_stop(int handle) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  if (g_out == OUT_OFF || !handle_ok(handle)) return;
  Voice* v = voice_of(handle);
  if (!v) return;
  int64_t at = now_sample();
  if (v->start >= at) {
    v->sound = -1;  // not begun yet
    return;
  }
  if (v->end > at) v->end = at;  // fades out from here
}

// ---------------------------------------------------------------------------------------
// The host's side

void pc_host_sound_off() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_out = OUT_OFF;
  pc_sound_on = g_out != OUT_OFF;
  g_sink = nullptr;
  clear_voices();
}

void pc_host_sound_to_sink(PcSoundSinkFn sink) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_out = sink ? OUT_SINK : OUT_OFF;
  pc_sound_on = g_out != OUT_OFF;
  g_sink = sink;
  g_pos = sample_of(pcint::now());
  clear_voices();
  reset_limiter();
}

void pc_host_sound_flush() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  render_to(sample_of(pcint::now()));
}

void pc_host_sound_to_device(int latency) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_out = OUT_DEVICE;
  pc_sound_on = g_out != OUT_OFF;
  g_sink = nullptr;
  g_latency = latency < 0 ? 0 : latency;
  g_have_offset = false;
  clear_voices();
  reset_limiter();
}

void pc_host_sound_pull(int16_t* out, size_t n) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  if (g_out != OUT_DEVICE) {
    for (size_t i = 0; i < n; ++i) out[i] = 0;
    return;
  }
  if (!g_have_offset) {
    g_have_offset = true;
    g_offset = g_pos + g_latency - sample_of(pcint::now());
  }
  mix(out, n);
}

void pc_host_sound_set_volume(int percent) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  render_to(sample_of(pcint::now()));
  g_volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  if (!any_playing()) g_gain = target_gain();  // nothing to fade
}

void pc_host_sound_set_muted(bool muted) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  render_to(sample_of(pcint::now()));
  g_muted = muted;
  if (!any_playing()) g_gain = target_gain();
}

bool pc_host_sound_muted() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  return g_muted;
}

void pc_host_sound_set_observer(PcSoundObserverFn fn) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_observer = fn;
}

int pc_host_sound_voices_playing() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  int n = 0;
  for (const Voice& v : g_voices) n += v.sound >= 0 && !v.tail && v.end >= g_pos;
  return n;
}

size_t pc_host_sound_bytes() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  return g_bytes;
}

const std::string& pc_host_sound_log() { return g_log; }

bool pc_host_sound_usable(const uint8_t* data, size_t n, PC_PCM* pcm, std::string* why) {
  *pcm = PC_PCM();
  if (n > PC_SOUND_FILE_MAX) {
    *why = "the file is larger than " + std::to_string(PC_SOUND_FILE_MAX >> 20) + " MB";
    return false;
  }
  if (!pc_host_voc_decode(data, n, pcm, why)) return false;
  const uint64_t frames = pcm->samples.size() / size_t(pcm->channels);
  const uint64_t played = frames * PC_SOUND_RATE / uint64_t(pcm->rate);
  if (played == 0) *why = "the sound is shorter than one sample";
  if (played > uint64_t(PC_SOUND_MAX_SECONDS) * PC_SOUND_RATE) *why = pc_host_voc_too_long();
  if (played == 0 || played > uint64_t(PC_SOUND_MAX_SECONDS) * PC_SOUND_RATE) {
    *pcm = PC_PCM();
    return false;
  }
  return true;
}
