// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool and sounds: the check reports sound files that name no trigger the machine
// makes or cannot be played; convert turns WAV into VOC and back, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/game_dir.h"
#include "host/wav.h"
#include "platform/pc_probe.h"
#include "support/pc_fixture.h"
#include "tools/tool_run.h"

namespace {

// Runs the tool's check and convert commands in-process through toolrun::run and judges them by
// exit status and output text. The fixture gives each test its own temporary directory, made
// before the body and removed after it, so files planted by one test can't reach another. The
// check test works on a copy of the built game directory, first untouched and then with bad files
// added. The convert test feeds each output into the next conversion and compares the files, then
// tries inputs that must be refused.
class SoundTool : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = pcfix::make_temp_dir(); }
  void TearDown() override { pcfix::remove_tree(dir_); }
  std::string dir_;
};

TEST_F(SoundTool, CheckReportsStraySoundFiles) {
  const std::string game = dir_ + "/game";
  ASSERT_TRUE(host_copy_tree(MIRDA_BINARY_DIR "/game", game));
  // This run comes before anything is planted: with status 0 here, the findings of the second run
  // stem from the files added below.
  toolrun::Result r = toolrun::run({"check", "--dir", game});
  EXPECT_EQ(r.status, 0) << r.out;  // the default machine's sounds all fit
  const std::string s = game + "/MIRDA/SOUNDS/";
  // A sound that passed the check serves as content, so files written with it whole can be faulted
  // for their names only.
  const std::string gut = pcfix::read_host_file(s + "Z1.VOC");
  ASSERT_FALSE(gut.empty());
  for (const char* n : {"MUSIK.VOC", "E5.VOC", "W3LAUF.VOC", "Z4.VOC", "B13S99.VOC", "P10.VOC", "I295.VOC"})
    ASSERT_TRUE(pcfix::write_host_file(s + n, gut));
  // Of the 40 bytes, 26 are the file header and 4 the block header, which leaves 10 bytes of the
  // type-9 block: it runs past the end of the file.
  ASSERT_TRUE(pcfix::write_host_file(s + "E18.VOC", gut.substr(0, 40)));
  ASSERT_TRUE(pcfix::write_host_file(s + "NOTIZ.TXT", "not a sound"));
  // Names the game never finds (not 8.3), and one in UTF-8 shown as such.
  ASSERT_TRUE(pcfix::write_host_file(s + "Musikstueck.voc", gut));
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x84
  // would swallow the 12.
  ASSERT_TRUE(pcfix::write_host_file(s + "\xC3\x84" "12.VOC", gut));
  // Longer than the game plays: the same reason the game gives.
  PC_PCM long_one;
  long_one.rate = 8000;
  long_one.channels = 1;
  long_one.bits = 8;
  long_one.samples.assign(size_t(8000) * 61, 0);
  const std::vector<uint8_t> lv = pc_host_voc_encode(long_one);
  ASSERT_TRUE(pcfix::write_host_file(s + "E17.VOC", std::string(lv.begin(), lv.end())));
  r = toolrun::run({"check", "--dir", game});
  EXPECT_EQ(r.status, 1);
  // Eleven findings: seven names from the loop, then E18, Musikstueck, the UTF-8 name and E17.
  // NOTIZ.TXT adds none, so a new planted file may change the total.
  for (const char* f :
       {"MIRDA\\SOUNDS\\Musikstueck.voc: name: is not an 8.3 DOS name: the game never finds the file",
        "MIRDA\\SOUNDS\\\xC3\x84" "12.VOC: name: matches no trigger",
        "E17.VOC: file: cannot be played: the sound is longer than 60 seconds",
        "MIRDA\\SOUNDS\\MUSIK.VOC: name: matches no trigger", "MIRDA\\SOUNDS\\E5.VOC: name: matches no trigger",
        "W3LAUF.VOC: name: the machine has no reel 3", "Z4.VOC: name: the machine shows no counter 4",
        "B13S99.VOC: name: display block 13 has no sequence 99", "P10.VOC: name: the game has no phase 10",
        "I295.VOC: name: image 295 is not in the image list",
        "E18.VOC: file: cannot be played: block 1 (type 9, ", "11 findings"})
    EXPECT_NE(r.out.find(f), std::string::npos) << f << "\n" << r.out;
  EXPECT_EQ(r.out.find("NOTIZ"), std::string::npos);
}

TEST_F(SoundTool, ConvertWavToVocAndBack) {
  for (int bits : {8, 16})
    for (int ch : {1, 2}) {
      PC_PCM p;
      p.rate = 11025;
      p.channels = ch;
      p.bits = bits;
      // Each sample is a multiple of 256, so 8 bits hold it without loss: i = 1 gives 523 % 256 =
      // 11, then 11 * 256 - 32768 = -29952.
      for (int i = 0; i < 3000 * ch; ++i) p.samples.push_back(int16_t((i * 523) % 256 * 256 - 32768));
      const std::vector<uint8_t> w = wav_encode(p);
      // The names are the same in all four rounds, so from the second on convert also has to
      // replace existing files.
      const std::string a = dir_ + "/a.wav", v = dir_ + "/a.voc", b = dir_ + "/b.wav", v2 = dir_ + "/b.voc";
      ASSERT_TRUE(pcfix::write_host_file(a, std::string(w.begin(), w.end())));
      toolrun::Result r = toolrun::run({"convert", a, v});
      ASSERT_EQ(r.status, 0) << r.out;
      r = toolrun::run({"convert", v, b});
      ASSERT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(pcfix::read_host_file(b), pcfix::read_host_file(a)) << bits << " bits, " << ch;
      r = toolrun::run({"convert", b, v2});
      ASSERT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(pcfix::read_host_file(v2), pcfix::read_host_file(v));
      // Decoding the VOC directly catches an error that both directions share and that would
      // cancel out in the round trip.
      const std::string vd = pcfix::read_host_file(v);
      PC_PCM q;
      std::string e;
      ASSERT_TRUE(pc_host_voc_decode(reinterpret_cast<const uint8_t*>(vd.data()), vd.size(), &q, &e)) << e;
      EXPECT_EQ(q.samples, p.samples);
    }
  // A sound longer than the game plays is not written.
  PC_PCM long_one;
  long_one.rate = 8000;
  long_one.channels = 1;
  long_one.bits = 8;
  long_one.samples.assign(size_t(8000) * 61, 0);
  const std::vector<uint8_t> lw = wav_encode(long_one);
  ASSERT_TRUE(pcfix::write_host_file(dir_ + "/lang.wav", std::string(lw.begin(), lw.end())));
  toolrun::Result l = toolrun::run({"convert", dir_ + "/lang.wav", dir_ + "/lang.voc"});
  EXPECT_EQ(l.status, 1);
  EXPECT_NE(l.out.find("the game would not play it: the sound is longer than 60 seconds"), std::string::npos) << l.out;
  // Starts as true so that the expectation holds only if the read itself reports the file as
  // absent.
  bool da = true;
  pcfix::read_host_file(dir_ + "/lang.voc", &da);
  EXPECT_FALSE(da);
  ASSERT_TRUE(pcfix::write_host_file(dir_ + "/kaputt.voc", "Creative"));
  toolrun::Result r = toolrun::run({"convert", dir_ + "/kaputt.voc", dir_ + "/k.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("not a Creative Voice file"), std::string::npos) << r.out;
}

}  // namespace
