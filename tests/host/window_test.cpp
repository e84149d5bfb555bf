// SPDX-License-Identifier: GPL-3.0-or-later
// The window front-end with SDL's dummy video driver: host events become PC keys and
// mouse input, the window close becomes a close request, and without a display the run
// ends with a line that names --headless.
#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "data/globals.h"
#include "host/host.h"
#include "host/script.h"
#include "host/window.h"
#include "support/pc_fixture.h"

namespace {

void key_down(SDL_Scancode s, uint16_t mod = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = s;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  SDL_PushEvent(&e);
}

void button(bool down, int x, int y, uint8_t b) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = b;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

uint16_t take_key() {
  PC_REGS r{};
  pc_int86(0x16, &r);
  return r.x.ax;
}

class Window : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string err;
    ASSERT_TRUE(window_open(1, false, &err)) << err;
    pc_host_set_pump(window_pump);
  }
  void TearDown() override {
    window_close();
    PcFixture::TearDown();
  }
};

}  // namespace

TEST_F(Window, HostKeysBecomePcKeys) {
  rec_start(host_path("rec.txt"));
  key_down(SDL_SCANCODE_F1);
  key_down(SDL_SCANCODE_RETURN);
  key_down(SDL_SCANCODE_Y);  // the key right of T: z on a German keyboard
  text("z");
  key_down(SDL_SCANCODE_APOSTROPHE);
  text("ä");
  key_down(SDL_SCANCODE_RETURN, KMOD_LALT);  // fullscreen switch, no key for the program
  key_down(SDL_SCANCODE_ESCAPE);
  window_pump(pc_host_clock(), false);
  EXPECT_EQ(take_key(), 0x3B00);
  EXPECT_EQ(take_key(), 0x1C0D);
  EXPECT_EQ(take_key(), 0x157A);
  EXPECT_EQ(take_key(), 0x2884);
  EXPECT_EQ(take_key(), 0x011B);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  ASSERT_TRUE(rec_finish());
  std::vector<ScriptCmd> cmds;
  std::string err;
  ASSERT_TRUE(script_load(host_path("rec.txt"), &cmds, &err)) << err << read_file("rec.txt");
  ASSERT_EQ(cmds.size(), 5u) << read_file("rec.txt");
  EXPECT_EQ(cmds[3].ch, 0x84);
}

// The program's read of the mouse (int 33h 0003h): buttons, x, y.
PC_REGS read_mouse() {
  PC_REGS r{};
  r.x.ax = 3;
  pc_int86(0x33, &r);
  return r;
}

TEST_F(Window, MouseEventsReachTheDriverAndCloseIsARequest) {
  button(true, 120, 130, SDL_BUTTON_RIGHT);
  window_pump(pc_host_clock(), false);
  PC_REGS r = read_mouse();
  EXPECT_EQ(r.x.cx, 120);
  EXPECT_EQ(r.x.dx, 130);
  EXPECT_EQ(r.x.bx, 2);
  pc_host_advance_ticks(1);
  button(false, 121, 130, SDL_BUTTON_RIGHT);
  window_pump(pc_host_clock(), false);
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  EXPECT_EQ(m.buttons, 0);
  EXPECT_FALSE(pc_close_requested());
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  window_pump(pc_host_clock(), false);
  EXPECT_TRUE(pc_close_requested());
}

TEST(WindowNoDisplay, NamesHeadless) {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string dir = pcfix::make_temp_dir();
  std::string a0 = "mirda", a1 = "--dir";
  char* argv[] = {a0.data(), a1.data(), dir.data(), nullptr};
  testing::internal::CaptureStderr();
  int status = host_main(3, argv, [](int, char**) { return 5; });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
  pcfix::remove_tree(dir);
}

// Press and release that arrive in one batch (a touchpad tap, xdotool): the program
// sees every press before its release, one change per read of the mouse.
TEST_F(Window, QuickClicksAreEachSeen) {
  for (int i = 0; i < 3; ++i) {
    button(true, 100 + i, 200, SDL_BUTTON_LEFT);
    button(false, 100 + i, 200, SDL_BUTTON_LEFT);
  }
  std::string seen;
  int press_x = -1;
  for (int pass = 0; pass < 12 && seen.size() < 6; ++pass) {
    window_pump(pc_host_clock(), false);
    PC_REGS r = read_mouse();
    char c = r.x.bx & 1 ? 'D' : 'u';
    if (seen.empty() ? c == 'D' : c != seen.back()) {
      seen += c;
      if (c == 'D') press_x = r.x.cx;
    }
    // a second read in the same tick hands out nothing new
    EXPECT_EQ(read_mouse().x.bx, r.x.bx);
    pc_host_advance_ticks(1);
  }
  EXPECT_EQ(seen, "DuDuDu");
  EXPECT_EQ(press_x, 102);
  EXPECT_EQ(mouse_queue_size(), 0u);
  PC_REGS r{};
  r.x.ax = 5;  // press counter of the left button
  pc_int86(0x33, &r);
  EXPECT_EQ(r.x.bx, 3);
}

// The window's own pixels (the surface path of a renderer that draws in software, as
// SDL's dummy driver has): every window pixel is the picture's pixel under it, after
// the first frame, after a change of a few rows, and in a window of another size.
TEST_F(Window, SurfaceShowsThePictureExactly) {
  window_close();
  std::string err;
  ASSERT_TRUE(window_open(2, false, &err)) << err;
  ASSERT_EQ(window_present_path(), "surface");
  PC_REGS r{};
  r.x.ax = 0x0012;
  pc_int86(0x10, &r);
  auto paint = [](int from, int to, int seed) {
    for (int p = 0; p < 4; ++p) {
      pc_outp(0x3C4, 2);
      pc_outp(0x3C5, uint8_t(1 << p));
      for (int i = from; i < to; ++i) pc_vram_write(uint16_t(i), uint8_t(i * (p + 3) + seed));
    }
  };
  paint(0, 80 * 480, 0);
  auto check = [&](const char* when) {
    ASSERT_TRUE(window_present_now()) << when;
    SDL_Surface* s = SDL_GetWindowSurface(window_handle());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->format->BytesPerPixel, 4);
    int ww, wh;
    SDL_GetWindowSize(window_handle(), &ww, &wh);
    WindowView v = window_view(ww, wh, true);
    std::vector<uint32_t> pic = frame(true);
    int wrong = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        uint32_t px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
        uint8_t cr, cg, cb;
        SDL_GetRGB(px, s->format, &cr, &cg, &cb);
        uint32_t got = uint32_t(cr) << 16 | uint32_t(cg) << 8 | cb;
        bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
        uint32_t want = inside ? pic[size_t((y - v.y) * PC_SCREEN_H / v.h) * PC_SCREEN_W +
                                     size_t((x - v.x) * PC_SCREEN_W / v.w)]
                               : 0u;
        if (got != want && ++wrong <= 3) ADD_FAILURE() << when << ": " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0) << when;
  };
  check("first frame");
  paint(80 * 200, 80 * 203, 7);  // three rows
  pc_vram_write(80 * 479 + 79, 0x55);  // and the last byte
  check("a few rows changed");
  SDL_SetWindowSize(window_handle(), 1400, 960);  // whole scale 2, black borders
  window_pump(pc_host_clock(), false);
  pc_vram_write(0, 0x11);
  check("other window size");
}

TEST(WindowPlacement, ViewAndScaleThatFits) {
  struct ViewCase {
    int w, h;
    bool fit;
    WindowView v;
  } views[] = {
      {1280, 960, false, {0, 0, 1280, 960}},
      {1920, 1200, false, {320, 120, 1280, 960}},   // whole factor 2, borders
      {1920, 1200, true, {160, 0, 1600, 1200}},     // fit: 4:3 as large as it goes
      {1366, 768, false, {363, 144, 640, 480}},
      {500, 400, false, {0, 12, 500, 375}},         // smaller than the picture: fit
  };
  for (const ViewCase& c : views) {
    WindowView v = window_view(c.w, c.h, c.fit);
    EXPECT_EQ(std::vector<int>({v.x, v.y, v.w, v.h}), std::vector<int>({c.v.x, c.v.y, c.v.w, c.v.h}))
        << c.w << "x" << c.h << (c.fit ? " fit" : "");
  }
  struct ScaleCase {
    int w, h, scale;
  } scales[] = {
      {1366, 740, 1}, {1920, 1050, 2}, {1920, 1170, 2}, {2560, 1400, 2}, {3840, 2120, 4}, {600, 400, 1},
      {7680, 4320, 8},
  };
  for (const ScaleCase& c : scales)
    EXPECT_EQ(window_fit_scale(c.w, c.h, 8, 40), c.scale) << c.w << "x" << c.h;
  // The auto window at sharp scaling: the largest 4:3 that fits with the frame.
  struct SizeCase {
    int w, h, ww, wh;
  } sizes[] = {{1366, 740, 933, 700}, {1920, 1050, 1346, 1010}, {1366, 768, 970, 728}, {400, 300, 346, 260},
               {300, 200, 320, 240}};
  for (const SizeCase& c : sizes) {
    int w = 0, h = 0;
    window_fit_size(c.w, c.h, 8, 40, &w, &h);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({c.ww, c.wh})) << c.w << "x" << c.h;
  }
}

namespace {

// Window pixels as 0xRRGGBB, row by row.
std::vector<uint32_t> window_pixels(int* w, int* h) {
  SDL_Surface* s = SDL_GetWindowSurface(window_handle());
  std::vector<uint32_t> v;
  if (!s || s->format->BytesPerPixel != 4) return v;
  *w = s->w;
  *h = s->h;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      uint32_t px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
      uint8_t cr, cg, cb;
      SDL_GetRGB(px, s->format, &cr, &cg, &cb);
      v.push_back(uint32_t(cr) << 16 | uint32_t(cg) << 8 | cb);
    }
  return v;
}

// Mode 12h with every pixel colour 0 (black) but column `col` and row `row`, which are
// colour 15 (white).
void white_cross(int col, int row) {
  PC_REGS r{};
  r.x.ax = 0x0012;
  pc_int86(0x10, &r);
  for (int p = 0; p < 4; ++p) {
    pc_outp(0x3C4, 2);
    pc_outp(0x3C5, uint8_t(1 << p));
    for (int y = 0; y < 480; ++y)
      for (int b = 0; b < 80; ++b) {
        uint8_t v = y == row ? 0xFF : 0;
        if (b == col / 8) v = uint8_t(v | (0x80 >> (col % 8)));
        pc_vram_write(uint16_t(y * 80 + b), v);
      }
  }
}

// How much white a line of n window pixels (from `start`, `step` apart) carries, in
// picture pixels, and over how many window pixels it spreads.
void white_in_line(const std::vector<uint32_t>& px, int start, int step, int n, double* amount, int* width) {
  *amount = 0;
  int first = -1, last = -1;
  for (int i = 0; i < n; ++i) {
    const int g = int(px[size_t(start + i * step)] >> 8 & 0xFF);
    if (g == 0) continue;
    *amount += g / 255.0;
    if (first < 0) first = i;
    last = i;
  }
  *width = first < 0 ? 0 : last - first + 1;
}

}  // namespace

// A window that is no whole multiple: every picture column and row gets the same width
// (the factor), only its border pixels are mixed, none is doubled or blurred further.
TEST_F(Window, SharpScalingAtAnyFactor) {
  window_close();
  std::string err;
  ASSERT_TRUE(window_open(1, false, &err)) << err;
  ASSERT_EQ(window_present_path(), "surface");
  SDL_SetWindowSize(window_handle(), 1000, 750);  // factor 1.5625
  window_pump(pc_host_clock(), false);
  const double f = 1000.0 / 640;
  for (int c : {0, 1, 2, 3, 100, 333, 638, 639}) {
    SCOPED_TRACE(c);
    white_cross(c, c * 3 / 4);
    ASSERT_TRUE(window_present_now());
    int w = 0, h = 0;
    std::vector<uint32_t> px = window_pixels(&w, &h);
    ASSERT_EQ(w, 1000);
    ASSERT_EQ(h, 750);
    const int row = (c * 3 / 4 + 240) % 480;  // a window row away from the white row
    const int wy = int((row + 0.5) * 750 / 480);
    double amount;
    int width;
    white_in_line(px, wy * w, 1, w, &amount, &width);
    EXPECT_NEAR(amount, f, 0.03);
    EXPECT_LE(width, 3);
    // the white row, read down a window column away from the white column
    const int wx = int(((c + 320) % 640 + 0.5) * 1000 / 640);
    white_in_line(px, wx, w, h, &amount, &width);
    EXPECT_NEAR(amount, f, 0.03);
    EXPECT_LE(width, 3);
  }
}

class WindowSettings : public PcFixture {};

TEST_F(WindowSettings, ReadAndKeptInMirdaIni) {
  struct Case {
    const char* text;
    bool ok;
    int scale;
    bool placed;
    int x, y;
    bool whole;
    int w = 0, h = 0;
  } cases[] = {
      {"", true, 0, false, 0, 0, false},  // the created defaults: sharp at any factor
      {"scale = 3\nwindow_position = -1200, 40\npicture_scale = whole\nwindow_size = 1400x1000\n", true, 3,
       true, -1200, 40, true, 1400, 1000},
      {"scale = auto\nwindow_position = auto\npicture_scale = sharp\nwindow_size = auto\n", true, 0, false,
       0, 0, false},
      // the setting of earlier versions is read and has no effect
      {"fullscreen_scale = whole\n", true, 0, false, 0, 0, false},
      {"scale = 9\n", false, 0, false, 0, 0, false},
      {"window_position = 12\n", false, 0, false, 0, 0, false},
      {"picture_scale = fit\n", false, 0, false, 0, 0, false},
      {"window_size = 100x100\n", false, 0, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::remove(host_path("mirda.ini").c_str());
    if (*c.text) write_file("mirda.ini", c.text);
    PC_HOST_SETTINGS s;
    std::string err;
    EXPECT_EQ(pc_host_load_settings(&s, &err), c.ok) << c.text << err;
    EXPECT_EQ(s.scale, c.scale) << c.text;
    EXPECT_EQ(s.window_placed, c.placed) << c.text;
    if (c.placed) {
      EXPECT_EQ(std::vector<int>({s.window_x, s.window_y}), std::vector<int>({c.x, c.y}));
    }
    EXPECT_EQ(s.picture_whole, c.whole) << c.text;
    EXPECT_EQ(std::vector<int>({s.window_w, s.window_h}), std::vector<int>({c.w, c.h})) << c.text;
  }
  // Saving replaces the key's line, keeps comments and the rest, and adds a missing key.
  write_file("mirda.ini", "# mine\nscale = 2  # big\nlpt1 = lp\n");
  std::string err;
  ASSERT_TRUE(pc_host_save_setting("scale", "3", &err)) << err;
  ASSERT_TRUE(pc_host_save_setting("window_position", "10,20", &err)) << err;
  EXPECT_EQ(read_file("mirda.ini"), "# mine\nscale = 3\nlpt1 = lp\nwindow_position = 10,20\n");
  PC_HOST_SETTINGS s;
  ASSERT_TRUE(pc_host_load_settings(&s, &err)) << err;
  EXPECT_EQ(s.scale, 3);
  EXPECT_TRUE(s.window_placed);
  EXPECT_EQ(s.printer_target[0], PC_PRINTER_LP);
}

// A player's window writes its last scale and position when it closes.
TEST_F(WindowSettings, WindowKeepsItsScaleAndPosition) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  PC_HOST_SETTINGS s;
  std::string err;
  ASSERT_TRUE(pc_host_load_settings(&s, &err)) << err;
  s.window_placed = true;
  s.window_x = 30;
  s.window_y = 50;
  ASSERT_TRUE(window_open(s, 1, false, &err)) << err;
  int x, y;
  SDL_GetWindowPosition(window_handle(), &x, &y);
  window_close();
  PC_HOST_SETTINGS back;
  ASSERT_TRUE(pc_host_load_settings(&back, &err)) << err;
  EXPECT_EQ(back.scale, 1);
  EXPECT_EQ(back.window_w, 0) << "a whole scale keeps no size of its own";
  EXPECT_TRUE(back.window_placed);
  EXPECT_EQ(back.window_x, x);
  EXPECT_EQ(back.window_y, y);
  // A window made larger than a whole scale comes back at its size, its picture at the
  // whole factor that fits.
  ASSERT_TRUE(window_open(back, 0, false, &err)) << err;
  SDL_SetWindowSize(window_handle(), 1400, 1000);
  window_pump(pc_host_clock(), false);
  window_close();
  ASSERT_TRUE(pc_host_load_settings(&back, &err)) << err;
  EXPECT_EQ(back.scale, 2);
  EXPECT_EQ(std::vector<int>({back.window_w, back.window_h}), std::vector<int>({1400, 1000}));
  ASSERT_TRUE(window_open(back, 0, false, &err)) << err;
  int w, h;
  SDL_GetWindowSize(window_handle(), &w, &h);
  EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({1400, 1000}));
}

// F12 writes the next screenshot and says so in the title; the desktop's pointer shows
// while the program hides its own.
TEST_F(Window, ScreenshotKeyNamesItsFileAndHostPointerStandsInForAHiddenOne) {
  pc_host_set_notify(window_notify);
  write_file("SCREENS/SHOT0001.PNG", "taken");
  key_down(SDL_SCANCODE_F12);
  window_pump(pc_host_clock(), false);
  EXPECT_TRUE(exists("SCREENS/SHOT0002.PNG"));
  EXPECT_STREQ(SDL_GetWindowTitle(window_handle()), "TALVO-MIRDA - Bildschirmfoto SCREENS\\SHOT0002.PNG");
  EXPECT_EQ(read_file("SCREENS/SHOT0001.PNG"), "taken");

  // Once a machine's project is loaded, its name (as its author wrote it) is the title.
  static T_PRJAUT prj{};
  std::memcpy(prj.aut_name, "M\x8ERCHEN-AUTOMAT V02.00", 23);  // code page 437
  autsa.autoprj[1] = &prj;
  window_notify("Gedruckt nach LPT1.PRN");
  EXPECT_STREQ(SDL_GetWindowTitle(window_handle()), "MÄRCHEN-AUTOMAT V02.00 - Gedruckt nach LPT1.PRN");
  autsa.autoprj[1] = nullptr;

  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);  // the driver starts hidden
  PC_REGS r{};
  r.x.ax = 1;  // show the program's pointer
  pc_int86(0x33, &r);
  window_pump(pc_host_clock(), false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  r.x.ax = 2;
  pc_int86(0x33, &r);
  window_pump(pc_host_clock(), false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

namespace {

// A virtual X screen of its own (Xvfb on a display number it picks itself, no network
// listener), for the window on a screen of a given size. Skipped only when Xvfb is not
// installed (scripts/install-deps.sh installs it).
class XScreen : public PcFixture {
 protected:
  void SetUp() override {
    PcFixture::SetUp();
    const char* d = std::getenv("DISPLAY");
    had_display_ = d != nullptr;
    if (d) old_display_ = d;
  }
  void start(int w, int h) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    int fd[2];
    ASSERT_EQ(::pipe(fd), 0);
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::close(fd[0]);
      const std::string dfd = std::to_string(fd[1]);
      int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
      }
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", dfd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fd[1]);
    // The display number comes on the pipe once the server is ready (10 s at most).
    std::string num;
    for (int i = 0; i < 1000; ++i) {
      pollfd p{fd[0], POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char c;
      if (::read(fd[0], &c, 1) != 1 || c == '\n') break;
      num += c;
    }
    ::close(fd[0]);
    ASSERT_FALSE(num.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + num).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  void stop() {
    window_close();
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  void TearDown() override {
    stop();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (had_display_)
      setenv("DISPLAY", old_display_.c_str(), 1);
    else
      unsetenv("DISPLAY");
    PcFixture::TearDown();
  }
  // Width and height of the picture on the window: the window's pixels that are not
  // black, with every picture pixel white.
  void picture_size(int* pw, int* ph) {
    PC_REGS r{};
    r.x.ax = 0x0012;
    pc_int86(0x10, &r);
    window_present_now();  // black (unless it is shown already)
    pc_outp(0x3C4, 2);
    pc_outp(0x3C5, 0x0F);
    for (int i = 0; i < 80 * 480; ++i) pc_vram_write(uint16_t(i), 0xFF);
    ASSERT_TRUE(window_present_now());
    int w = 0, h = 0;
    std::vector<uint32_t> px = window_pixels(&w, &h);
    ASSERT_FALSE(px.empty());
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[size_t(y * w + x)] != 0) {
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y < y0) y0 = y;
          if (y > y1) y1 = y;
        }
    *pw = x1 - x0 + 1;
    *ph = y1 - y0 + 1;
  }
  // Pumps the window for up to three seconds until its size is w x h.
  bool wait_for_size(int w, int h) {
    for (int i = 0; i < 150; ++i) {
      window_pump(pc_host_clock(), false);
      int ww, wh;
      SDL_GetWindowSize(window_handle(), &ww, &wh);
      if (ww == w && wh == h) return true;
      ::usleep(20000);
    }
    return false;
  }
  pid_t pid_ = -1;
  bool had_display_ = false;
  std::string old_display_;
};

}  // namespace

// Fullscreen fills a laptop's and a desktop's screen at 4:3 (no window manager: the
// window covers the screen by hand), and the window opens at the largest 4:3 that fits.
// Each screen in a process of its own (SDL keeps state of the drivers it ran before).
TEST_F(XScreen, FullscreenAndTheWindowFillTheScreen) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int w, h, min_height;
  } cases[] = {{1366, 768, 700}, {1920, 1080, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    auto run = [&] {
      auto fail = [](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::_Exit(1);
      };
      start(c.w, c.h);
      if (HasFatalFailure()) fail("no Xvfb");
      std::string err;
      if (!window_open(PC_HOST_SETTINGS(), 0, true, &err)) fail(err);
      if (!wait_for_size(c.w, c.h)) fail("fullscreen did not take");
      int pw = 0, ph = 0;
      picture_size(&pw, &ph);
      if (ph < c.min_height || ph != c.h || std::abs(pw - ph * 4 / 3) > 1)
        fail("fullscreen picture " + std::to_string(pw) + " x " + std::to_string(ph));
      window_close();
      // The window: as large as the screen allows at 4:3 with a frame's room.
      if (!window_open(PC_HOST_SETTINGS(), 0, false, &err)) fail(err);
      int ww = 0, wh = 0;
      window_fit_size(c.w, c.h, 8, 40, &ww, &wh);
      if (!wait_for_size(ww, wh)) fail("the window is not " + std::to_string(ww) + " x " + std::to_string(wh));
      picture_size(&pw, &ph);
      if (ph < c.min_height) fail("window picture " + std::to_string(pw) + " x " + std::to_string(ph));
      stop();
      std::_Exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
  }
}
