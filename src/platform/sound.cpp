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
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pc_internal.h"

namespace {

enum { OUT_OFF, OUT_SINK, OUT_DEVICE };

struct Sound {
  std::string path;
  std::vector<int16_t> pcm;  // mono, PC_SOUND_RATE
};

struct Voice {
  int sound = -1;         // -1: free
  int64_t start = 0;      // output sample of the first sample
  size_t pos = 0;         // next sample of the sound
  bool loop = false;
  int64_t keep_until = 0; // a loop ends at this output sample unless asked for again
  uint64_t order = 0;     // start order, for taking the oldest voice
};

std::recursive_mutex g_mx;
// Written under g_mx; atomic so that the question whether there is an output at all (asked
// at every image drawn) needs no lock.
std::atomic<int> g_out{OUT_OFF};
PcSoundSinkFn g_sink = nullptr;
PcSoundObserverFn g_observer = nullptr;
std::vector<Sound> g_sounds;
Voice g_voices[PC_SOUND_VOICES];
uint64_t g_order = 0;
int64_t g_pos = 0;         // next output sample the mixer renders
int g_volume = 100;
bool g_muted = false;
std::string g_log;
// Device output: offset from machine samples to device samples.
int g_latency = 0;
bool g_have_offset = false;
int64_t g_offset = 0;

constexpr int64_t kLoopKeepClocks = 2 * PC_TICK_CLOCKS;
constexpr double kLimit = 0.8 * 32767;
const double kRelease = 0.99995;  // about half a second from a peak back to full gain
double g_env = 0;                 // the limiter's envelope

int64_t sample_of(int64_t clocks) {
  return int64_t((__int128)clocks * PC_SOUND_RATE / PC_CLOCK_HZ);
}

// Mixes output samples [g_pos, g_pos + n) into out.
void mix(int16_t* out, size_t n) {
  static thread_local std::vector<int32_t> acc;
  acc.assign(n, 0);
  const int64_t end = g_pos + int64_t(n);
  for (Voice& v : g_voices) {
    if (v.sound < 0) continue;
    const std::vector<int16_t>& pcm = g_sounds[size_t(v.sound)].pcm;
    int64_t s = v.start > g_pos ? v.start : g_pos;
    int64_t stop = end;
    if (v.loop && v.keep_until < stop) stop = v.keep_until;
    while (s < stop) {
      if (v.pos >= pcm.size()) {
        if (!v.loop || pcm.empty()) break;
        v.pos = 0;
      }
      size_t k = size_t(stop - s);
      if (k > pcm.size() - v.pos) k = pcm.size() - v.pos;
      int32_t* a = acc.data() + (s - g_pos);
      const int16_t* p = pcm.data() + v.pos;
      for (size_t i = 0; i < k; ++i) a[i] += p[i];
      v.pos += k;
      s += int64_t(k);
    }
    // A loop asked for again exactly at its end goes on without a gap.
    bool done = (!v.loop && v.pos >= pcm.size()) || (v.loop && v.keep_until < end) ||
                pcm.empty();
    if (done && s >= v.start) v.sound = -1;
  }
  // Volume, then a limiter: when many sounds meet, the sum is turned down at once to
  // kLimit and comes back up within a fraction of a second, so nothing ever clips.
  const int gain = g_muted ? 0 : g_volume * 256 / 100;
  for (size_t i = 0; i < n; ++i) {
    double x = double(acc[i]) * gain / 256.0;
    double m = x < 0 ? -x : x;
    g_env = m > g_env ? m : g_env * kRelease;
    if (g_env > kLimit) x *= kLimit / g_env;
    out[i] = int16_t(x > 32767 ? 32767 : x < -32768 ? -32768 : x);
  }
  g_pos = end;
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

Voice* voice_of(int h) {
  for (Voice& v : g_voices)
    if (v.sound == h) return &v;
  return nullptr;
}

Voice* free_voice() {
  Voice* best = nullptr;
  for (Voice& v : g_voices)
    if (v.sound < 0) return &v;
  // All busy: the oldest one-shot sound makes way, else the oldest loop.
  for (Voice& v : g_voices)
    if (!v.loop && (!best || v.order < best->order)) best = &v;
  if (!best)
    for (Voice& v : g_voices)
      if (!best || v.order < best->order) best = &v;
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
  if (pcm.rate == PC_SOUND_RATE) return mono;
  size_t onf = size_t(uint64_t(nf) * PC_SOUND_RATE / uint64_t(pcm.rate));
  std::vector<int16_t> out(onf);
  for (size_t o = 0; o < onf; ++o) {
    uint64_t p = uint64_t(o) * uint64_t(pcm.rate) * 65536 / PC_SOUND_RATE;
    size_t i = size_t(p >> 16);
    int frac = int(p & 0xFFFF);
    int a = mono[i], b = i + 1 < nf ? mono[i + 1] : a;
    out[o] = int16_t(a + (int64_t(b - a) * frac >> 16));
  }
  return out;
}

// The output sample two ticks of machine time after `at` (the end of a loop's keep).
int64_t keep_end(int64_t at) {
  const int64_t t = pcint::now();
  return at + sample_of(t + kLoopKeepClocks) - sample_of(t);
}

void start(int h, bool loop) {
  int64_t at = now_sample();
  Voice* v = voice_of(h);
  if (v && loop && v->loop) {
    int64_t keep = keep_end(at);
    if (keep > v->keep_until) v->keep_until = keep;
    return;
  }
  if (g_observer) g_observer(g_sounds[size_t(h)].path.c_str(), pcint::now());
  if (!v) v = free_voice();
  v->sound = h;
  v->start = at;
  v->pos = 0;
  v->loop = loop;
  v->keep_until = keep_end(at);
  v->order = ++g_order;
}

}  // namespace

namespace pcint {

void reset_sound() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_out = OUT_OFF;
  g_sink = nullptr;
  g_observer = nullptr;
  g_sounds.clear();
  for (Voice& v : g_voices) v = Voice();
  g_order = 0;
  g_pos = 0;
  g_env = 0;
  g_volume = 100;
  g_muted = false;
  g_log.clear();
  g_latency = 0;
  g_have_offset = false;
  g_offset = 0;
}

}  // namespace pcint

// ---------------------------------------------------------------------------------------
// The program's side

bool pc_sound_present() { return g_out.load(std::memory_order_acquire) != OUT_OFF; }

int pc_sound_load(const char* path) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  if (g_out == OUT_OFF || !path) return -1;
  for (size_t i = 0; i < g_sounds.size(); ++i)
    if (g_sounds[i].path == path) return g_sounds[i].pcm.empty() ? -2 : int(i);
  PC_FILE* f = pc_fopen(path, "rb");
  if (!f) return -1;
  std::vector<uint8_t> data;
  uint8_t buf[16384];
  size_t n;
  bool too_big = false;
  while ((n = pc_fread(buf, 1, sizeof buf, f)) > 0) {
    if (data.size() + n > (64u << 20)) {
      too_big = true;
      break;
    }
    data.insert(data.end(), buf, buf + n);
  }
  bool read_error = pc_ferror(f) != 0;
  pc_fclose(f);
  Sound s;
  s.path = path;
  std::string why;
  PC_PCM pcm;
  if (too_big) {
    why = "the file is larger than 64 MB";
  } else if (read_error) {
    why = "the file cannot be read";
  } else if (pc_host_voc_decode(data.data(), data.size(), &pcm, &why)) {
    s.pcm = to_mixer(pcm);
    if (s.pcm.empty()) why = "the sound is shorter than one sample";
  }
  g_sounds.push_back(s);
  if (g_sounds.back().pcm.empty()) {
    log_line(std::string("sound ") + path + " cannot be used (" + why + "); it stays silent");
    return -2;
  }
  return int(g_sounds.size() - 1);
}

void pc_sound_play(int handle) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  if (g_out == OUT_OFF || !handle_ok(handle) || g_sounds[size_t(handle)].pcm.empty()) return;
  start(handle, false);
}

void pc_sound_loop(int handle) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  if (g_out == OUT_OFF || !handle_ok(handle) || g_sounds[size_t(handle)].pcm.empty()) return;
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
  v->loop = true;  // ends at keep_until, playing on in its loop until then
  v->keep_until = at;
}

// ---------------------------------------------------------------------------------------
// The host's side

void pc_host_sound_off() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_out = OUT_OFF;
  g_sink = nullptr;
  for (Voice& v : g_voices) v = Voice();
}

void pc_host_sound_to_sink(PcSoundSinkFn sink) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_out = sink ? OUT_SINK : OUT_OFF;
  g_sink = sink;
  g_pos = sample_of(pcint::now());
  for (Voice& v : g_voices) v = Voice();
}

void pc_host_sound_flush() {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  render_to(sample_of(pcint::now()));
}

void pc_host_sound_to_device(int latency) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  g_out = OUT_DEVICE;
  g_sink = nullptr;
  g_latency = latency < 0 ? 0 : latency;
  g_have_offset = false;
  for (Voice& v : g_voices) v = Voice();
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
}

void pc_host_sound_set_muted(bool muted) {
  std::lock_guard<std::recursive_mutex> l(g_mx);
  render_to(sample_of(pcint::now()));
  g_muted = muted;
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
  for (const Voice& v : g_voices) n += v.sound >= 0;
  return n;
}

const std::string& pc_host_sound_log() { return g_log; }
