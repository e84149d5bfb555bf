// SPDX-License-Identifier: GPL-3.0-or-later
// Creative Voice files: reading the block kinds, refusing damaged files with a message,
// writing and reading back; WAV files for the converter.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "host/wav.h"
#include "platform/pc_probe.h"
#include "sound/sox_voc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The put helpers append a value low byte first, as VOC files store it. The casts drop the higher
// bits, and put24 and put32 rely on that: for 0x012345, put16 writes 45 23 and put24 then adds 01.
void put16(Bytes* b, uint32_t v) { b->push_back(uint8_t(v)); b->push_back(uint8_t(v >> 8)); }
void put24(Bytes* b, uint32_t v) { put16(b, v); b->push_back(uint8_t(v >> 16)); }
void put32(Bytes* b, uint32_t v) { put16(b, v); put16(b, v >> 16); }

// Builds the 26-byte file header: 20 bytes of magic without the C string's closing zero, then
// three words. The first word is the offset of the first block, so blocks appended directly after
// the header are found. The check word follows from the version: ~0x010A + 0x1234, cut to 16 bits,
// is 0x1129.
Bytes header(uint16_t version = 0x010A, bool good_check = true) {
  const char magic[] = "Creative Voice File\x1A";
  Bytes b(magic, magic + 20);
  put16(&b, 26);
  put16(&b, version);
  put16(&b, uint16_t(~version + 0x1234 + (good_check ? 0 : 1)));
  return b;
}
void block(Bytes* b, uint8_t type, const Bytes& data) {
  b->push_back(type);
  put24(b, uint32_t(data.size()));
  b->insert(b->end(), data.begin(), data.end());
}
// Block 1: 8-bit unsigned samples at the rate of divisor d.
Bytes sound8(uint8_t d, const Bytes& samples) {
  Bytes x = {d, 0};
  x.insert(x.end(), samples.begin(), samples.end());
  return x;
}
// Block 9 has a 12-byte head: rate, bits, channels, codec (4 for 16-bit signed, 0 for 8-bit
// unsigned) and four reserved bytes. An 8-bit sample keeps only the high byte of its value, moved
// to unsigned: 256 becomes 129.
Bytes sound9(uint32_t rate, int bits, int channels, const std::vector<int16_t>& s) {
  Bytes x;
  put32(&x, rate);
  x.push_back(uint8_t(bits));
  x.push_back(uint8_t(channels));
  put16(&x, bits == 16 ? 4 : 0);
  put32(&x, 0);
  for (int16_t v : s) {
    if (bits == 16) put16(&x, uint16_t(v));
    else x.push_back(uint8_t((v >> 8) + 128));
  }
  return x;
}

// Returns the samples even when decoding fails, so that a test can check that a refused file
// leaves none behind.
PC_PCM decode(const Bytes& b, bool* ok, std::string* err = nullptr) {
  PC_PCM p;
  std::string e;
  *ok = pc_host_voc_decode(b.data(), b.size(), &p, &e);
  if (err) *err = e;
  return p;
}

TEST(Voc, BlockKinds) {
  bool ok;
  // 8-bit block at 1,000,000 / (256 - 156) = 10,000 Hz; continuation; silence of 3.
  Bytes f = header();
  block(&f, 1, sound8(156, {128, 255, 0}));
  block(&f, 2, {192});
  block(&f, 3, {2, 0, 156});
  block(&f, 0, {});
  PC_PCM p = decode(f, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(p.rate, 10000);
  EXPECT_EQ(p.channels, 1);
  EXPECT_EQ(p.bits, 8);
  EXPECT_EQ(p.samples, (std::vector<int16_t>{0, 127 * 256, -128 * 256, 64 * 256, 0, 0, 0}));

  // Repeat: count 2 plays the blocks between three times; markers and text are skipped.
  f = header();
  block(&f, 6, {2, 0});
  block(&f, 1, sound8(156, {129}));
  block(&f, 4, {1, 0});
  block(&f, 5, {'h', 'i', 0});
  block(&f, 7, {});
  block(&f, 1, sound8(156, {130}));
  p = decode(f, &ok);  // no terminator: the file's end ends it
  ASSERT_TRUE(ok);
  EXPECT_EQ(p.samples, (std::vector<int16_t>{256, 256, 256, 512}));

  // An endless repeat plays once.
  f = header();
  block(&f, 6, {0xFF, 0xFF});
  block(&f, 1, sound8(156, {129}));
  block(&f, 7, {});
  p = decode(f, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(p.samples.size(), 1u);

  // Version 1.20 blocks: 16-bit stereo; a later mono 8-bit block joins as stereo.
  f = header(0x0114);
  block(&f, 9, sound9(22050, 16, 2, {1000, -1000, 32767, -32768}));
  block(&f, 9, sound9(22050, 8, 1, {256}));
  p = decode(f, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(p.rate, 22050);
  EXPECT_EQ(p.channels, 2);
  EXPECT_EQ(p.bits, 16);
  EXPECT_EQ(p.samples, (std::vector<int16_t>{1000, -1000, 32767, -32768, 256, 256}));

  // Extended block: stereo at 11,025 Hz for the next type-1 block.
  f = header();
  Bytes ext;
  put16(&ext, uint16_t(65536 - 256000000 / (2 * 11025)));
  ext.push_back(0);
  ext.push_back(1);
  block(&f, 8, ext);
  block(&f, 1, sound8(0, {128, 160, 96, 128}));
  p = decode(f, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(p.channels, 2);
  EXPECT_NEAR(p.rate, 11025, 2);
  EXPECT_EQ(p.samples.size(), 4u);

  // A block of another rate is converted to the first block's rate.
  f = header(0x0114);
  block(&f, 9, sound9(10000, 16, 1, {100}));
  block(&f, 9, sound9(20000, 16, 1, std::vector<int16_t>(400, 200)));
  p = decode(f, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(p.samples.size(), 201u);
  EXPECT_EQ(p.samples[0], 100);
  for (size_t i = 50; i < 150; ++i) ASSERT_EQ(p.samples[i], 200) << i;
}

// What sox writes for 16-bit or stereo sound: its type-9 block's length is 8 bytes short.
// The file is read whole; the 8 bytes are taken as sound only where they are no blocks.
TEST(Voc, FilesWrittenBySox) {
  bool ok = false;
  std::string e;
  PC_PCM p = decode(Bytes(std::begin(soxvoc::kFile), std::end(soxvoc::kFile)), &ok, &e);
  ASSERT_TRUE(ok) << e;
  EXPECT_EQ(p.rate, soxvoc::kRate);
  EXPECT_EQ(p.channels, 2);
  EXPECT_EQ(p.bits, 16);
  std::vector<int16_t> erwartet;
  for (int k = 0; k < soxvoc::kFrames; ++k) {
    erwartet.push_back(soxvoc::links(k));
    erwartet.push_back(soxvoc::rechts(k));
  }
  EXPECT_EQ(p.samples, erwartet);

  // A correct type-9 block followed by a silence block and the end mark (8 bytes too):
  // those are blocks, not sound.
  Bytes f = header(0x0114);
  block(&f, 9, sound9(22050, 16, 2, {1, 2, 3, 4}));
  block(&f, 3, {99, 0, 156});
  f.push_back(0);
  p = decode(f, &ok, &e);
  ASSERT_TRUE(ok) << e;
  EXPECT_EQ(p.samples.size(), 4u + 2u * (100u * 22050u / 10000u));
  EXPECT_EQ(p.samples[3], 4);
  EXPECT_EQ(p.samples[4], 0);

  // A refusal names the block as the file gives it.
  f = header(0x0114);
  block(&f, 9, sound9(22050, 16, 2, {1, 2, 3, 4}));
  f[27] = 200;  // the block's length
  p = decode(f, &ok, &e);
  EXPECT_FALSE(ok);
  EXPECT_EQ(e, "block 1 (type 9, 200 bytes at byte 26) runs past the end of the file (20 bytes "
               "follow its header)");
}

TEST(Voc, DamagedFilesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"not a voice file", Bytes{'R', 'I', 'F', 'F'}, "not a Creative Voice file"});
  cases.push_back({"check word", header(0x010A, false), "check word"});
  Bytes f = header();
  f[20] = 200;  // first block far past the end
  cases.push_back({"first block outside", f, "outside the file"});
  f = header();
  f.insert(f.end(), {1, 0x10, 0, 0, 156, 0, 128});
  cases.push_back({"block past the end", f, "runs past the end"});
  f = header();
  f.insert(f.end(), {1, 5});
  cases.push_back({"cut-off block header", f, "cut off"});
  f = header();
  block(&f, 1, {156, 1, 0x77, 0x77});
  cases.push_back({"compressed", f, "codec 1"});
  f = header();
  block(&f, 7, {});
  cases.push_back({"repeat end alone", f, "did not start"});
  f = header();
  block(&f, 6, {1, 0});
  block(&f, 6, {1, 0});
  cases.push_back({"nested repeat", f, "inside a repeat"});
  f = header();
  block(&f, 2, {128});
  cases.push_back({"continuation first", f, "no sound block"});
  f = header();
  block(&f, 1, {156});
  cases.push_back({"short block", f, "too short"});
  f = header(0x0114);
  block(&f, 9, sound9(22050, 16, 3, {}));
  cases.push_back({"three channels", f, "channels"});
  f = header(0x0114);
  block(&f, 9, sound9(500, 16, 1, {1}));
  cases.push_back({"rate", f, "out of range"});
  f = header();
  block(&f, 5, {'x', 0});
  cases.push_back({"no sound", f, "holds no sound"});
  // Repeats multiplying a block past five minutes.
  f = header();
  block(&f, 6, {0xFE, 0xFF});
  block(&f, 1, sound8(156, Bytes(60000, 128)));
  block(&f, 7, {});
  cases.push_back({"too long", f, "longer than 60 seconds"});
  for (const Case& c : cases) {
    bool ok = true;
    std::string e;
    PC_PCM p = decode(c.bytes, &ok, &e);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_NE(e.find(c.reason), std::string::npos) << c.name << ": " << e;
    EXPECT_TRUE(p.samples.empty()) << c.name;
  }
}

TEST(Voc, WrittenFilesReadBack) {
  for (int bits : {8, 16})
    for (int ch : {1, 2}) {
      PC_PCM p;
      p.rate = 22050;
      p.channels = ch;
      p.bits = bits;
      // 8-bit files hold only the high byte of a sample, so the mask clears the low one
      // beforehand; otherwise the comparison would fail. For i = 1 the value is 7919 - 32768 =
      // -24849, and masked -25088.
      for (int i = 0; i < 1000 * ch; ++i) p.samples.push_back(int16_t(((i * 7919) % 65536 - 32768) & (bits == 8 ? 0xFF00 : 0xFFFF)));
      Bytes f = pc_host_voc_encode(p);
      bool ok;
      PC_PCM q = decode(f, &ok);
      ASSERT_TRUE(ok) << bits << " " << ch;
      EXPECT_EQ(q.rate, p.rate);
      EXPECT_EQ(q.channels, ch);
      EXPECT_EQ(q.bits, bits);
      EXPECT_EQ(q.samples, p.samples);
      // and through WAV
      PC_PCM w;
      std::string e;
      ASSERT_TRUE(wav_decode(wav_encode(p), &w, &e)) << e;
      EXPECT_EQ(w.samples, p.samples);
      // Equal bytes show that rate, channels and bits also come through the WAV form.
      EXPECT_EQ(pc_host_voc_encode(w), f);
    }
}

TEST(Wav, RefusedAndOddFiles) {
  PC_PCM p;
  std::string e;
  EXPECT_FALSE(wav_decode(Bytes{'R', 'I', 'F', 'F'}, &p, &e));
  PC_PCM src;
  src.rate = 8000;
  src.channels = 1;
  src.bits = 16;
  src.samples = {1, 2, 3};
  Bytes w = wav_encode(src);
  // Offset 20 is the format tag: 12 bytes of RIFF head and 8 of the fmt chunk's head come before
  // it.
  w[20] = 3;  // IEEE float
  EXPECT_FALSE(wav_decode(w, &p, &e));
  EXPECT_NE(e.find("PCM"), std::string::npos);
  // A cut-off data chunk gives the whole samples that are there.
  w = wav_encode(src);
  // Three 16-bit samples take 6 bytes; with 5 left, the half of the third is dropped.
  w.resize(w.size() - 1);
  ASSERT_TRUE(wav_decode(w, &p, &e));
  EXPECT_EQ(p.samples, (std::vector<int16_t>{1, 2}));
}

}  // namespace
