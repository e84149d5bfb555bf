// SPDX-License-Identifier: GPL-3.0-or-later
// WAV files: RIFF chunks "fmt " and "data" of uncompressed PCM.
#include "host/wav.h"

#include <cstring>

namespace {

// Converts between WAV bytes and signed 16-bit samples, whatever the sample width in the file.
// Decoding walks the chunks, takes the format from one and the samples from the next data chunk;
// encoding puts one fixed header before the samples. A stream uses the same header with zero
// lengths, appends samples as they come, and gets its real lengths on closing. The small helpers
// fix the byte order as little-endian, independent of the machine.
uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v); put16(p + 2, v >> 16); }

// Fills exactly 44 bytes, so `h` needs that much room. The RIFF length counts what follows its own
// field: the 36 remaining header bytes plus the data. For stereo at 44100 Hz with 16 bits the byte
// rate is 44100 * 2 * 16 / 8 = 176400 and the frame size 4.
void header(uint8_t* h, int rate, int channels, int bits, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, uint32_t(channels));
  put32(h + 24, uint32_t(rate));
  put32(h + 28, uint32_t(rate * channels * bits / 8));
  put16(h + 32, uint32_t(channels * bits / 8));
  put16(h + 34, uint32_t(bits));
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data_bytes);
}

}  // namespace

bool wav_decode(const std::vector<uint8_t>& b, PC_PCM* out, std::string* error) {
  *out = PC_PCM();
  // Every failure goes through here, so the caller gets an empty PC_PCM and not a half-filled one;
  // `error` may be null.
  auto fail = [&](const char* e) {
    if (error) *error = e;
    *out = PC_PCM();
    return false;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  bool have_fmt = false;
  int fmt_bits = 0;
  size_t pos = 12;
  // pos never exceeds b.size() here, which keeps the unsigned subtraction from wrapping; the check
  // at the end of the loop preserves that.
  while (b.size() - pos >= 8) {
    const uint8_t* c = b.data() + pos;
    size_t len = rd32(c + 4);
    if (len > b.size() - pos - 8) len = b.size() - pos - 8;  // a cut-off last chunk
    const uint8_t* p = c + 8;
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (len < 16) return fail("the format chunk is too short");
      uint16_t tag = rd16(p);
      // WAVE_FORMAT_EXTENSIBLE carries the PCM tag in its sub-format.
      if (tag == 0xFFFE && len >= 26) tag = rd16(p + 24);
      if (tag != 1) return fail("only uncompressed PCM is supported");
      out->channels = rd16(p + 2);
      out->rate = int(rd32(p + 4));
      fmt_bits = rd16(p + 14);
      if (out->channels < 1 || out->channels > 2) return fail("only mono and stereo are supported");
      if (fmt_bits != 8 && fmt_bits != 16) return fail("only 8-bit and 16-bit samples are supported");
      if (out->rate < 1000 || out->rate > 192000) return fail("the sample rate is out of range");
      out->bits = fmt_bits;
      have_fmt = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      if (!have_fmt) return fail("the data chunk comes before the format chunk");
      size_t bps = size_t(fmt_bits / 8);
      size_t frame = bps * size_t(out->channels);
      // Only whole frames count: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, thus 4 samples,
      // and the last 2 bytes are dropped.
      size_t n = len / frame * size_t(out->channels);
      out->samples.resize(n);
      // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      for (size_t i = 0; i < n; ++i)
        out->samples[i] = bps == 1 ? int16_t((int(p[i]) - 128) * 256) : int16_t(rd16(p + 2 * i));
      return true;
    }
    // Chunks start at even offsets, so an odd length is followed by a pad byte that the length
    // does not count.
    pos += 8 + len + (len & 1);
    if (pos > b.size()) break;
  }
  return fail(have_fmt ? "the file has no data chunk" : "the file has no format chunk");
}

std::vector<uint8_t> wav_encode(const PC_PCM& pcm) {
  const int bits = pcm.bits == 8 ? 8 : 16;
  const size_t bps = size_t(bits / 8);
  std::vector<uint8_t> f(44 + pcm.samples.size() * bps);
  header(f.data(), pcm.rate, pcm.channels, bits, uint32_t(pcm.samples.size() * bps));
  uint8_t* p = f.data() + 44;
  for (int16_t s : pcm.samples) {
    if (bits == 8) {
      *p++ = uint8_t((s >> 8) + 128);
    } else {
      put16(p, uint16_t(s));
      p += 2;
    }
  }
  return f;
}

bool wav_stream_open(WAV_STREAM* w, const std::string& path, int rate) {
  *w = WAV_STREAM();
  w->f = std::fopen(path.c_str(), "wb");
  if (!w->f) return false;
  uint8_t h[44];
  header(h, rate, 1, 16, 0);
  w->failed = std::fwrite(h, 1, sizeof h, w->f) != sizeof h;
  // The rate stays in the header; the lengths come at the end.
  return !w->failed;
}

// Converts through a fixed buffer of 4096 samples, so `n` may be of any size. A failed write is
// remembered in w->failed and reported by wav_stream_close.
void wav_stream_write(WAV_STREAM* w, const int16_t* s, size_t n) {
  if (!w->f) return;
  uint8_t buf[8192];
  while (n > 0) {
    size_t k = n < sizeof buf / 2 ? n : sizeof buf / 2;
    for (size_t i = 0; i < k; ++i) put16(buf + 2 * i, uint16_t(s[i]));
    if (std::fwrite(buf, 2, k, w->f) != k) w->failed = true;
    w->samples += k;
    s += k;
    n -= k;
  }
}

bool wav_stream_close(WAV_STREAM* w) {
  if (!w->f) return false;
  // A RIFF length holds 32 bits: a run longer than that keeps the largest length.
  uint64_t bytes = w->samples * 2;
  // The limit leaves room for the 36 header bytes added below (0xFFFFFFD0 + 36 = 0xFFFFFFF4) and
  // is even, so it ends on a whole sample.
  uint32_t data = bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : uint32_t(bytes);
  uint8_t len[4];
  put32(len, 36 + data);
  if (std::fseek(w->f, 4, SEEK_SET) != 0 || std::fwrite(len, 1, 4, w->f) != 4) w->failed = true;
  put32(len, data);
  if (std::fseek(w->f, 40, SEEK_SET) != 0 || std::fwrite(len, 1, 4, w->f) != 4) w->failed = true;
  // Buffered data may reach the disk only now, so a failing fclose counts as a failed write too.
  if (std::fclose(w->f) != 0) w->failed = true;
  w->f = nullptr;
  return !w->failed;
}
