// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool palette and pcx: headless sessions driven by scripts.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/script.h"
#include "support/png_rgb.h"
#include "tools/tool_run.h"

namespace {

class SessionTest : public toolrun::GameDirTest {
 protected:
  toolrun::Result session(const char* verb, const std::string& script,
                          std::vector<std::string> more = {}) {
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. The script file is overwritten by each call, and `more` follows the options.
    EXPECT_TRUE(pcfix::write_host_file(dir + "/s.scr", script));
    std::vector<std::string> a = {verb, "--dir", game, "--headless", "--script", dir + "/s.scr"};
    a.insert(a.end(), more.begin(), more.end());
    return toolrun::run(a);
  }
};

TEST_F(SessionTest, PaletteWritesTheEditedColourTableWhenAsked) {
  const std::string shf = game + "/MIRDA/MIRDA.SHF";
  const std::string orig = pcfix::read_host_file(shf);
  ASSERT_GE(orig.size(), 50u);
  // pick the colour in the middle of the machine, raise its red once, leave the editor
  const std::string edit = "wait 5\nclick 320 240\nwait 2\nkey r\nkey Esc\nwait 2\nclick 320 240 right\nwait 5\n";
  struct Case {
    const char* name;
    std::string tail;
    bool written;
  };
  const Case cases[] = {
      {"answered Ja", "key j\nwait 5\n", true},
      {"answered Nein", "key n\nwait 5\n", false},
      // the script ends in the editor: a close request, which keeps the change
      {"closed while editing", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(pcfix::write_host_file(shf, orig));
    std::string script = c.tail.empty() ? "wait 5\nclick 320 240\nwait 2\nkey r\nkey Esc\nwait 2\n"
                                        : edit + c.tail;
    toolrun::Result r = session("palette", script);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string fresh = pcfix::read_host_file(shf);
    ASSERT_EQ(fresh.size(), orig.size());
    int diffs = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
      if (fresh[i] == orig[i]) continue;
      ++diffs;
      // a red component of group 0, one step up (63 wraps to 0)
      EXPECT_GE(i, 2u);
      EXPECT_LT(i, 2u + 48);
      EXPECT_EQ((i - 2) % 3, 0u);
      const int old = uint8_t(orig[i]);
      EXPECT_EQ(uint8_t(fresh[i]), old == 63 ? 0 : old + 1);
    }
    EXPECT_EQ(diffs, c.written ? 1 : 0);
  }
}

TEST_F(SessionTest, PcxShowsTheSourcePictureAndConvertsItsColours) {
  // Sixteen stripes of 30 lines, stripe k in colour k.
  std::string pcx(128, '\0');
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1;
  pcx[14] = char(480 & 0xFF), pcx[15] = char(480 >> 8);
  pcx[65] = 4, pcx[66] = 80;
  for (int y = 0; y < 480; ++y)
    for (int p = 0; p < 4; ++p) {
      const char v = ((y / 30) >> p) & 1 ? char(0xFF) : 0;
      pcx += char(0xC0 | 40);
      pcx += v;
      pcx += char(0xC0 | 40);
      pcx += v;
    }
  std::filesystem::create_directories(game + "/BILDER");
  ASSERT_TRUE(pcfix::write_host_file(game + "/BILDER/STREIF.PCX", pcx));
  toolrun::Result r = session("pcx",
                              "wait 3\nscreenshot " + dir + "/vorher.png\nkey Space\nwait 3\n"
                              "screenshot " + dir + "/nachher.png\nkey Esc\n",
                              {"STREIF"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<uint32_t> a, b;
  int w, h;
  ASSERT_TRUE(pcfix::png_rgb(dir + "/vorher.png", &a, &w, &h));
  ASSERT_TRUE(pcfix::png_rgb(dir + "/nachher.png", &b, &w, &h));
  ASSERT_EQ(w * h, 640 * 480);
  // after the conversion stripe k shows colour table[k], which stripe table[k] showed
  const int table[16] = {7, 5, 6, 9, 10, 14, 4, 13, 12, 3, 8, 1, 2, 11, 15, 0};
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(b[size_t(k * 30 + 15) * 640 + 100], a[size_t(table[k] * 30 + 15) * 640 + 100])
        << "stripe " << k;

  r = session("pcx", "wait 2\n", {"FEHLT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("cannot open BILDER\\FEHLT.PCX"), std::string::npos) << r.out;
  EXPECT_EQ(toolrun::run({"pcx", "--dir", game}).status, 2);
  EXPECT_EQ(toolrun::run({"palette", "--dir", game, "extra"}).status, 2);
}

}  // namespace
