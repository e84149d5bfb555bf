// SPDX-License-Identifier: GPL-3.0-or-later
// Creative Voice files (.VOC): reading them into 16-bit PCM and writing one-block files.
//
// A file is a 26-byte header ("Creative Voice File", 1Ah, the offset of the first block,
// the version and its check word) and a chain of blocks: a type byte, a 24-bit length and
// the block's bytes. Type 0 ends the chain. Everything in a file is outside input: every
// length is checked against the bytes that are there, and the decoded sound is bounded
// (PC_SOUND_MAX_SECONDS).
//
// Files written by sox with 16-bit or stereo samples give their one type-9 block a length
// 8 bytes short (it counts 4 of the 12 bytes of the block's own header): the last 8 bytes
// of sound then stand between the block and the end mark. Such a block is read with its
// real length, as the readers of other tools do.
#include <cstring>

#include "platform/pc_internal.h"

namespace {

constexpr char kMagic[] = "Creative Voice File\x1A";
constexpr size_t kMagicLen = 20;
constexpr size_t kHeaderLen = 26;
constexpr int kMaxSeconds = PC_SOUND_MAX_SECONDS;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 192000;

uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t rd24(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16); }
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

struct Decoder {
  PC_PCM* out;
  size_t limit = 0;  // most samples the output may hold
  bool have_format = false;
  // Format of the last sound block (for continuation blocks).
  int cur_rate = 0, cur_channels = 0, cur_codec = -1;
  std::string err;

  bool fail(const std::string& e) {
    err = e;
    return false;
  }

  void set_format(int rate, int channels, int bits) {
    if (have_format) return;
    have_format = true;
    out->rate = rate;
    out->channels = channels;
    out->bits = bits;
    // Bound the output once the rate is known.
    limit = size_t(kMaxSeconds) * size_t(rate) * size_t(channels);
  }

  bool append_frames(const std::vector<int16_t>& frames, int rate, int channels) {
    // Channel count of the output.
    std::vector<int16_t> conv;
    const std::vector<int16_t>* src = &frames;
    if (channels != out->channels) {
      size_t nf = frames.size() / size_t(channels);
      conv.resize(nf * size_t(out->channels));
      for (size_t f = 0; f < nf; ++f) {
        if (out->channels == 1) {
          conv[f] = int16_t((int(frames[2 * f]) + int(frames[2 * f + 1])) / 2);
        } else {
          conv[2 * f] = conv[2 * f + 1] = frames[f];
        }
      }
      src = &conv;
    }
    // Rate of the output: band-limited interpolation.
    std::vector<int16_t> res;
    if (rate != out->rate) {
      const size_t nf = src->size() / size_t(out->channels);
      const size_t onf = size_t((unsigned __int128)nf * unsigned(out->rate) / unsigned(rate));
      if (out->samples.size() + onf * size_t(out->channels) > limit) return fail(too_long());
      res = pcint::resample(*src, out->channels, rate, out->rate);
      src = &res;
    }
    if (out->samples.size() + src->size() > limit) return fail(too_long());
    out->samples.insert(out->samples.end(), src->begin(), src->end());
    return true;
  }

  std::string too_long() const {
    return pc_host_voc_too_long();
  }

  bool samples(const uint8_t* p, size_t n, int rate, int channels, int codec) {
    int bits = codec == 4 ? 16 : 8;
    set_format(rate, channels, bits);
    size_t bytes_per_frame = size_t(bits / 8) * size_t(channels);
    size_t nf = n / bytes_per_frame;
    std::vector<int16_t> frames(nf * size_t(channels));
    for (size_t i = 0; i < frames.size(); ++i) {
      frames[i] = bits == 8 ? int16_t((int(p[i]) - 128) * 256)
                            : int16_t(rd16(p + 2 * i));
    }
    return append_frames(frames, rate, channels);
  }

  bool silence(uint32_t count, int rate) {
    set_format(rate, 1, 8);
    // Length in the output's rate.
    uint64_t nf = uint64_t(count) * uint64_t(out->rate) / uint64_t(rate);
    if (out->samples.size() + nf * uint64_t(out->channels) > limit) return fail(too_long());
    out->samples.resize(out->samples.size() + size_t(nf) * size_t(out->channels), 0);
    return true;
  }
};

constexpr size_t kSoxShort = 8;

// Whether bytes [p, p + m) are a chain of whole blocks up to the end mark (or up to the
// end of the file).
bool whole_blocks(const uint8_t* p, size_t m) {
  while (m > 0) {
    if (p[0] == 0) return m == 1;
    if (m < 4) return false;
    const size_t len = rd24(p + 1);
    if (len > m - 4) return false;
    p += 4 + len;
    m -= 4 + len;
  }
  return true;
}

// A type-9 block whose given length ends at `end` was written by sox with its length 8
// bytes short: exactly 8 bytes, which are no blocks, stand between it and the end mark
// that closes the file (or the end of the file).
bool sox_short_block(const uint8_t* data, size_t n, size_t end) {
  const size_t rest = n - end;
  if (rest != kSoxShort && !(rest == kSoxShort + 1 && data[n - 1] == 0)) return false;
  return !whole_blocks(data + end, rest);
}

bool codec_ok(int codec, std::string* why) {
  if (codec == 0 || codec == 4) return true;
  *why = "compressed sound data (codec " + std::to_string(codec) + ") is not supported";
  return false;
}

}  // namespace

std::string pc_host_voc_too_long() {
  return "the sound is longer than " + std::to_string(kMaxSeconds) + " seconds";
}

bool pc_host_voc_decode(const uint8_t* data, size_t n, PC_PCM* out, std::string* error) {
  *out = PC_PCM();
  Decoder d;
  d.out = out;
  auto fail = [&](const std::string& e) {
    if (error) *error = e;
    *out = PC_PCM();
    return false;
  };
  if (n < kHeaderLen || std::memcmp(data, kMagic, kMagicLen) != 0)
    return fail("not a Creative Voice file");
  size_t first = rd16(data + 20);
  uint16_t version = rd16(data + 22);
  uint16_t check = rd16(data + 24);
  if (uint16_t(~version + 0x1234) != check) return fail("the header's check word is wrong");
  if (first < kHeaderLen || first > n) return fail("the first block lies outside the file");

  // Extended block (type 8): rate and channels for the next type-1 block.
  bool ext = false;
  int ext_rate = 0, ext_channels = 1;
  // Repeat (types 6 and 7).
  bool in_repeat = false;
  size_t repeat_pos = 0;
  uint32_t repeat_left = 0;
  int block_no = 0;
  int steps = 0;  // blocks interpreted, repeats included (bounded by the output limit)

  size_t pos = first;
  while (pos < n) {
    if (++steps > 1000000) return fail("too many blocks");
    uint8_t type = data[pos];
    if (type == 0) break;
    ++block_no;
    if (n - pos < 4)
      return fail("block " + std::to_string(block_no) + " (type " + std::to_string(type) +
                  ") at byte " + std::to_string(pos) + " is cut off in its header");
    size_t len = rd24(data + pos + 1);
    const uint8_t* p = data + pos + 4;
    // "block 2 (type 9, 884 bytes at byte 26)": the block as the file gives it.
    auto name = [&] {
      return "block " + std::to_string(block_no) + " (type " + std::to_string(type) + ", " +
             std::to_string(len) + " bytes at byte " + std::to_string(pos) + ")";
    };
    if (len > n - pos - 4)
      return fail(name() + " runs past the end of the file (" + std::to_string(n - pos - 4) +
                  " bytes follow its header)");
    if (type == 9 && sox_short_block(data, n, pos + 4 + len)) len += kSoxShort;
    size_t next = pos + 4 + len;
    std::string why;
    auto too_short = [&] { return fail(name() + " is too short"); };
    switch (type) {
      case 1: {  // sound data: rate divisor, codec, samples
        if (len < 2) return too_short();
        int codec = p[1];
        if (!codec_ok(codec, &why)) return fail(why);
        int rate = 1000000 / (256 - p[0]);
        int channels = 1;
        if (ext) {
          rate = ext_rate;
          channels = ext_channels;
          ext = false;
        }
        if (rate < kMinRate || rate > kMaxRate)
          return fail("sample rate " + std::to_string(rate) + " is out of range");
        d.cur_rate = rate;
        d.cur_channels = channels;
        d.cur_codec = codec;
        if (!d.samples(p + 2, len - 2, rate, channels, codec)) return fail(d.err);
        break;
      }
      case 2:  // continuation in the format of the block before
        if (d.cur_codec < 0) return fail("sound data continues, but no sound block came before");
        if (!d.samples(p, len, d.cur_rate, d.cur_channels, d.cur_codec)) return fail(d.err);
        break;
      case 3: {  // silence: length - 1, rate divisor
        if (len < 3) return too_short();
        int rate = 1000000 / (256 - p[2]);
        if (rate < kMinRate || rate > kMaxRate) return fail("sample rate " + std::to_string(rate) + " is out of range");
        if (!d.silence(uint32_t(rd16(p)) + 1, rate)) return fail(d.err);
        break;
      }
      case 4:  // marker
      case 5:  // text
        break;
      case 6: {  // repeat start: count - 1 (FFFFh: endless, played once here)
        if (len < 2) return too_short();
        if (in_repeat) return fail("a repeat starts inside a repeat");
        uint16_t c = rd16(p);
        in_repeat = true;
        repeat_pos = next;
        repeat_left = c == 0xFFFF ? 0 : c;
        break;
      }
      case 7:  // repeat end
        if (!in_repeat) return fail("a repeat ends that did not start");
        if (repeat_left > 0) {
          --repeat_left;
          next = repeat_pos;
        } else {
          in_repeat = false;
        }
        break;
      case 8: {  // extended: time constant, pack, mode (0 mono, 1 stereo)
        if (len < 4) return too_short();
        if (!codec_ok(p[2], &why)) return fail(why);
        ext_channels = p[3] ? 2 : 1;
        uint32_t tc = rd16(p);
        ext_rate = int(256000000u / (uint32_t(ext_channels) * (65536u - tc)));
        ext = true;
        break;
      }
      case 9: {  // sound data of version 1.20: rate, bits, channels, codec, reserved
        if (len < 12) return too_short();
        uint32_t rate = rd32(p);
        int bits = p[4], channels = p[5];
        int codec = rd16(p + 6);
        if (!codec_ok(codec, &why)) return fail(why);
        if ((codec == 0 && bits != 8) || (codec == 4 && bits != 16))
          return fail(std::to_string(bits) + "-bit samples do not fit codec " + std::to_string(codec));
        if (channels != 1 && channels != 2)
          return fail(std::to_string(channels) + " channels are not supported");
        if (rate < uint32_t(kMinRate) || rate > uint32_t(kMaxRate))
          return fail("sample rate " + std::to_string(rate) + " is out of range");
        d.cur_rate = int(rate);
        d.cur_channels = channels;
        d.cur_codec = codec;
        if (!d.samples(p + 12, len - 12, int(rate), channels, codec)) return fail(d.err);
        break;
      }
      default:  // blocks of later versions carry nothing we play
        break;
    }
    pos = next;
  }
  if (!d.have_format) return fail("the file holds no sound");
  return true;
}

std::vector<uint8_t> pc_host_voc_encode(const PC_PCM& pcm) {
  std::vector<uint8_t> f(kMagic, kMagic + kMagicLen);
  auto w16 = [&f](uint32_t v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
  auto w24 = [&f](uint32_t v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); f.push_back(uint8_t(v >> 16)); };
  w16(kHeaderLen);
  const uint16_t version = 0x0114;
  w16(version);
  w16(uint16_t(~version + 0x1234));
  const bool eight = pcm.bits == 8;
  const int ch = pcm.channels == 2 ? 2 : 1;
  // One block holds at most 2^24 - 1 bytes; longer sounds continue in type-2 blocks.
  const size_t bps = eight ? 1 : 2;
  const size_t max_payload = (0xFFFFFFu - 12) / (bps * size_t(ch)) * (bps * size_t(ch));
  size_t total = pcm.samples.size() * bps;
  size_t done = 0;
  bool first = true;
  do {
    size_t chunk = total - done < max_payload ? total - done : max_payload;
    if (first) {
      f.push_back(9);
      w24(uint32_t(chunk + 12));
      w16(uint32_t(pcm.rate));
      w16(uint32_t(pcm.rate) >> 16);
      f.push_back(uint8_t(eight ? 8 : 16));
      f.push_back(uint8_t(ch));
      w16(eight ? 0 : 4);
      w16(0);
      w16(0);
    } else {
      f.push_back(2);
      w24(uint32_t(chunk));
    }
    for (size_t i = done / bps; i < (done + chunk) / bps; ++i) {
      int16_t s = pcm.samples[i];
      if (eight) f.push_back(uint8_t((s >> 8) + 128));
      else w16(uint16_t(s));
    }
    done += chunk;
    first = false;
  } while (done < total);
  f.push_back(0);
  return f;
}
