// SPDX-License-Identifier: GPL-3.0-or-later
// What the front-ends write: PNG pictures (indexed when the colours allow it, with the
// same pixels), messages of the program on the terminal in headless runs, and a
// headless run that never loads the window's libraries.
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "host/script.h"
#include "support/png_rgb.h"
#include "support/pc_fixture.h"

namespace {

struct PngHeader {
  int depth = 0, colour_type = -1;
};

PngHeader png_header(const std::string& bytes) {
  PngHeader h;
  // signature (8), IHDR length and type (8), width and height (8), depth, colour type
  if (bytes.size() >= 26 && bytes.compare(12, 4, "IHDR") == 0) {
    h.depth = (unsigned char)bytes[24];
    h.colour_type = (unsigned char)bytes[25];
  }
  return h;
}

class Output : public PcFixture {};

}  // namespace

TEST_F(Output, PngKeepsEveryPixelInTheSmallestForm) {
  struct Case {
    int colours, w, h;
    int depth, colour_type;  // 3 = palette, 2 = RGB
  } cases[] = {
      {1, 7, 3, 4, 3},        // one colour, odd width: the last half byte of a row
      {16, 15, 4, 4, 3},      // the stand-in PC's 16 colours
      {17, 20, 3, 8, 3},
      {256, 64, 4, 8, 3},
      {257, 65, 4, 8, 2},     // more than a palette holds
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> px(size_t(c.w) * size_t(c.h));
    // colours in a scattered order, so that neighbours differ and the palette order is
    // not the order of the values
    for (size_t i = 0; i < px.size(); ++i) {
      uint32_t k = uint32_t((i * 7) % size_t(c.colours));
      px[i] = (k * 0x9E3779u) & 0xFFFFFFu;
    }
    std::string path = host_path("p.png");
    ASSERT_TRUE(png_write(path, px.data(), c.w, c.h)) << c.colours;
    PngHeader hd = png_header(read_file("p.png"));
    EXPECT_EQ(hd.depth, c.depth) << c.colours;
    EXPECT_EQ(hd.colour_type, c.colour_type) << c.colours;
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(pcfix::png_rgb(path, &back, &w, &h)) << c.colours;
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(back, px) << c.colours << " colours";
  }
}

TEST_F(Output, ScreenshotOfTheGraphicsPictureIsA16ColourPng) {
  PC_REGS r{};
  r.x.ax = 0x0012;
  pc_int86(0x10, &r);
  for (int p = 0; p < 4; ++p) {
    pc_outp(0x3C4, 2);
    pc_outp(0x3C5, uint8_t(1 << p));
    for (int i = 0; i < 80 * 480; ++i) pc_vram_write(uint16_t(i), uint8_t(i * (p + 3)));
  }
  ASSERT_TRUE(screenshot(host_path("s.png")));
  PngHeader hd = png_header(read_file("s.png"));
  EXPECT_EQ(hd.depth, 4);
  EXPECT_EQ(hd.colour_type, 3);
  std::vector<uint32_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(pcfix::png_rgb(host_path("s.png"), &back, &w, &h));
  EXPECT_EQ(back, frame(true));
}

TEST_F(Output, HeadlessRunSaysTheProgramsMessagesOnStderr) {
  std::string a0 = "mirda", a1 = "--headless", a2 = "--dir";
  char* argv[] = {a0.data(), a1.data(), a2.data(), dir.data(), nullptr};
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int status = host_main(4, argv, [](int, char**) {
    pc_notify("Ausgezahlt: 12,30 DM");
    pc_notify("Gedruckt nach LPT1.PRN (\x81" "ber)");
    return 0;
  });
  testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "Ausgezahlt: 12,30 DM\nGedruckt nach LPT1.PRN (\xC3\xBC" "ber)\n");
  // after the run the hook is gone again
  testing::internal::CaptureStderr();
  pc_notify("later");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The window's libraries (SDL and what it pulls in) are loaded only when a window opens:
// the dynamic loader's own trace of a headless run names no SDL.
TEST_F(Output, HeadlessRunLoadsNoSdl) {
  write_file("s.txt", "wait 2\nclose\n");
  mkdirs("RAVEDE");  // the configuration is saved there (a failed save ends with status 3)
  std::string cmd = "LD_DEBUG=files '" MIRDA_BINARY_DIR "/mirda' --headless --dir '" + dir +
                    "' --script '" + host_path("s.txt") + "' 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string trace;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) trace.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(status, 0) << trace;
  ASSERT_NE(trace.find("libpng"), std::string::npos) << "no loader trace:\n" << trace;
  EXPECT_EQ(trace.find("libSDL2"), std::string::npos) << trace;
}
