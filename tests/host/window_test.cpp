// The window front-end with SDL's dummy video driver: host events become PC keys and
// mouse input, the window close becomes a close request, and without a display the run
// ends with a line that names --headless.
#include <SDL.h>

#include <cstdlib>

#include "host/host.h"
#include "host/script.h"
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

TEST_F(Window, MouseEventsReachTheDriverAndCloseIsARequest) {
  button(true, 120, 130, SDL_BUTTON_RIGHT);
  window_pump(pc_host_clock(), false);
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  EXPECT_EQ(m.x, 120);
  EXPECT_EQ(m.y, 130);
  EXPECT_EQ(m.buttons, 2);
  button(false, 121, 130, SDL_BUTTON_RIGHT);
  window_pump(pc_host_clock(), false);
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
