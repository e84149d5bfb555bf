// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard (int 16h, key names and typed characters) and the mouse driver (int 33h).
#include <cstring>

#include "base/cp437.h"
#include "support/pc_fixture.h"

namespace {

// Plays input in from the host side and checks what a program gets back through int 16h and int
// 33h. Keys, pointer moves and buttons enter through the pc_host calls and the fixture's helpers;
// the interrupts then report them in registers. The helper here starts from zeroed registers and
// returns them after the call, so a result can be read straight off it. Within a test the order of
// calls matters, since positions, ranges, counters and waiting keys carry over from one step to
// the next.
PC_REGS mouse(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, void* buf = nullptr) {
  PC_REGS r{};
  r.x.ax = ax;
  r.x.bx = bx;
  r.x.cx = cx;
  r.x.dx = dx;
  r.far_buf = buf;
  pc_int86(0x33, &r);
  return r;
}

}  // namespace

class Keyboard : public PcFixture {};

TEST_F(Keyboard, NamesAndCharactersGiveScanCodes) {
  // Scan codes name key positions on a German keyboard, so z gives 15h and y gives 2Ch. Keys
  // without a character, and Alt combinations, give character 0.
  struct { const char* name; uint8_t scan, ch; } cases[] = {
      {"Enter", 0x1C, 0x0D}, {"esc", 0x01, 0x1B}, {"Backspace", 0x0E, 0x08},
      {"Space", 0x39, ' '},  {"Tab", 0x0F, 0x09}, {"F1", 0x3B, 0},  {"F10", 0x44, 0},
      {"Up", 0x48, 0},       {"Down", 0x50, 0},   {"PgUp", 0x49, 0}, {"PgDn", 0x51, 0},
      {"Left", 0x4B, 0},     {"Right", 0x4D, 0},  {"Home", 0x47, 0}, {"End", 0x4F, 0},
      {"a", 0x1E, 'a'},      {"Q", 0x10, 'Q'},    {"z", 0x15, 'z'},  {"y", 0x2C, 'y'},
      {"0", 0x0B, '0'},      {"5", 0x06, '5'},    {"<", 0x56, '<'},  {"-", 0x35, '-'},
      {"_", 0x35, '_'},      {">", 0x56, '>'},    {"?", 0x0C, '?'},
      {"Alt+a", 0x1E, 0},    {"alt+Z", 0x15, 0},
  };
  for (auto& c : cases) {
    // EEh is no expected value, so an output left unwritten fails even where 0 is expected.
    uint8_t s = 0xEE, ch = 0xEE;
    ASSERT_TRUE(pc_host_key_by_name(c.name, &s, &ch)) << c.name;
    EXPECT_EQ(s, c.scan) << c.name;
    EXPECT_EQ(ch, c.ch) << c.name;
  }
  uint8_t s, ch;
  EXPECT_FALSE(pc_host_key_by_name("F11", &s, &ch));
  EXPECT_FALSE(pc_host_key_by_name("Enterr", &s, &ch));
  EXPECT_FALSE(pc_host_key_by_name("Alt+1", &s, &ch));
  EXPECT_EQ(pc_host_key_name(0x1E, 0), "Alt+a");  // recorded as it is played
  // Umlauts and sharp s of typed text, in code page 437.
  const char* text = "äöüÄÖÜß"_cp437;
  // Small and capital umlauts share a key, so the scan codes repeat; only the character byte tells
  // them apart.
  const uint8_t scans[] = {0x28, 0x27, 0x1A, 0x28, 0x27, 0x1A, 0x0C};
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(pc_host_key_for_char(uint8_t(text[i]), &s, &ch));
    EXPECT_EQ(s, scans[i]);
    EXPECT_EQ(ch, uint8_t(text[i]));
  }
}

TEST_F(Keyboard, StatusDoesNotConsumeAndTheBufferHolds16) {
  PC_REGS r{};
  r.h.ah = 0x01;
  pc_int86(0x16, &r);
  EXPECT_TRUE(r.x.flags & PC_FLAG_ZERO);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(pc_host_push_key(0x1E, uint8_t('a' + i)));
  EXPECT_FALSE(pc_host_push_key(0x1E, 'z')) << "the 17th key is lost";
  // Asked twice, because a status call that took the key would show 'b' (1E62h) the second time.
  for (int k = 0; k < 2; ++k) {
    r = PC_REGS{};
    r.h.ah = 0x01;
    pc_int86(0x16, &r);
    EXPECT_FALSE(r.x.flags & PC_FLAG_ZERO);
    EXPECT_EQ(r.x.ax, 0x1E61);
  }
  for (int i = 0; i < 16; ++i) {
    // Zeroed registers mean AH = 0, the call that waits for a key and removes it.
    r = PC_REGS{};
    pc_int86(0x16, &r);
    EXPECT_EQ(r.h.al, 'a' + i);
    EXPECT_EQ(r.h.ah, 0x1E);
  }
  EXPECT_EQ(pc_host_keys_waiting(), 0);
}

namespace {
int g_pump_calls = 0;
void key_pump(int64_t, bool) {
  if (++g_pump_calls == 3) pc_host_push_key(0x1E, 'a');
}
}  // namespace

// A key the host's pump delivers within a status poll is the answer of that very poll,
// whether the pump is called for every poll or only when time moves (the 16th poll
// without a clock read waits for the next tick); the key stays in the buffer.
TEST_F(Keyboard, AKeyArrivingWithinAStatusPollIsItsAnswer) {
  struct Case { bool waits_only; uint8_t ah; int found_at; };
  // The pump delivers on its third call. Called at every poll, that is poll 3; called only for
  // waits, one per 16 polls, it is poll 48. The loop's limit of 100 lies above both, so a lost key
  // fails the test instead of hanging it.
  for (const Case c : {Case{false, 0x01, 3}, Case{false, 0x11, 3}, Case{true, 0x01, 48},
                       Case{true, 0x11, 48}}) {
    pc_host_reset();
    g_pump_calls = 0;
    pc_host_set_pump(key_pump);
    pc_host_set_pump_waits_only(c.waits_only);
    int polls = 0;
    PC_REGS r{};
    do {
      r = PC_REGS{};
      r.h.ah = c.ah;
      pc_int86(0x16, &r);
      ++polls;
    } while ((r.x.flags & PC_FLAG_ZERO) && polls < 100);
    EXPECT_EQ(polls, c.found_at) << c.waits_only << " " << int(c.ah);
    EXPECT_EQ(r.x.ax, 0x1E61);
    EXPECT_EQ(pc_host_keys_waiting(), 1);
    pc_host_set_pump(nullptr);
  }
}

TEST_F(Keyboard, TypedScriptTextArrivesInOrderEvenBeyondTheBuffer) {
  ASSERT_TRUE(input("type Grüße aus Bärstadt 12345\n"));
  // The text is 24 bytes in code page 437, more than the 16 keys the buffer holds, so the script
  // has to feed it while the program reads.
  std::string got;
  while (got.size() < 24) got += char(pc_getch());
  EXPECT_EQ(cp437::to_utf8(got.c_str()), "Grüße aus Bärstadt 12345");
}

class Mouse : public PcFixture {};

TEST_F(Mouse, ResetPositionButtonsAndRange) {
  PC_REGS r = mouse(0);
  EXPECT_EQ(r.x.ax, 0xFFFF);
  EXPECT_EQ(r.x.bx, 2);
  press(100, 50);
  r = mouse(3);
  EXPECT_EQ(r.x.bx, 1);
  EXPECT_EQ(r.x.cx, 100);
  EXPECT_EQ(r.x.dx, 50);
  // Button 1 is bit 1 of the state: 1 for the left plus 2 for the right gives 3.
  pc_host_mouse_button(1, true);
  EXPECT_EQ(mouse(3).x.bx, 3);
  release();
  EXPECT_EQ(mouse(3).x.bx, 0);
  mouse(4, 0, 700, 500);  // set position: kept inside the range
  r = mouse(3);
  EXPECT_EQ(r.x.cx, 639);
  EXPECT_EQ(r.x.dx, 479);
  mouse(7, 0, 300, 200);  // min and max the wrong way round
  mouse(8, 0, 10, 20);
  // The new ranges pull the pointer in at once, without a move: 639 becomes 300 and 479 becomes
  // 20.
  r = mouse(3);
  EXPECT_EQ(r.x.cx, 300);
  EXPECT_EQ(r.x.dx, 20);
  move(0, 479);
  r = mouse(3);
  EXPECT_EQ(r.x.cx, 200);
  EXPECT_EQ(r.x.dx, 20);
}

TEST_F(Mouse, PressCountsAndMotionCounters) {
  mouse(0);
  for (int i = 0; i < 3; ++i) {
    press(10 + i, 20);
    release();
  }
  press(40, 41, true);
  // Function 5 reports the presses of the button in BX and where the last one happened: x = 10 + 2
  // = 12.
  PC_REGS r = mouse(5, 0);
  EXPECT_EQ(r.x.bx, 3);
  EXPECT_EQ(r.x.cx, 12);
  EXPECT_EQ(r.x.ax, 2) << "button state now";
  EXPECT_EQ(mouse(5, 0).x.bx, 0) << "counted since the last call";
  EXPECT_EQ(mouse(5, 1).x.bx, 1);
  // This read clears the motion gathered so far. From (40, 41) the two moves add up to 10 across
  // and 20 down, hence 10 and 40 mickeys.
  mouse(0xB);
  move(60, 51);
  move(50, 61);
  r = mouse(0xB);
  EXPECT_EQ(int16_t(r.x.cx), 10);
  EXPECT_EQ(int16_t(r.x.dx), 40) << "two mickeys a pixel down";
  r = mouse(0xB);
  EXPECT_EQ(r.x.cx, 0);
}

TEST_F(Mouse, ShowCounterAndPointerShapeOverThePicture) {
  PC_REGS r{};
  r.x.ax = 0x12;
  pc_int86(0x10, &r);
  mouse(0);
  // A cross of colour 15 over a black screen; hot spot (8, 6), screen mask keeps nothing.
  uint8_t shape[64];
  for (int i = 0; i < 16; ++i) {
    // Bit 15 is the leftmost column, so 0080h lights column 8 and row 6 is lit throughout: the
    // bars cross at the hot spot.
    uint16_t screen = 0x0000, cursor = i == 6 ? 0xFFFF : 0x0080;
    shape[2 * i] = uint8_t(screen);
    shape[2 * i + 1] = uint8_t(screen >> 8);
    shape[32 + 2 * i] = uint8_t(cursor);
    shape[32 + 2 * i + 1] = uint8_t(cursor >> 8);
  }
  mouse(9, 8, 6, 0, shape);
  mouse(4, 0, 200, 100);
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  EXPECT_EQ(m.show_count, -1);
  EXPECT_EQ(pixel(200, 100, true), 0u) << "hidden after reset";
  mouse(1);
  EXPECT_EQ(pixel(200, 100, true), 0xFFFFFFu);
  EXPECT_EQ(pixel(192, 100, true), 0xFFFFFFu) << "the horizontal bar starts at the hot spot - 8";
  EXPECT_EQ(pixel(200, 100, false), 0u) << "the pointer is not part of the picture";
  EXPECT_EQ(colour(200, 100), 0) << "nor of video memory";
  // From 0 two hides lead to -2 and one show to -1, still hidden.
  mouse(2);
  mouse(2);
  mouse(1);
  EXPECT_EQ(pixel(200, 100, true), 0u) << "two hides need two shows";
  mouse(1);
  mouse(1);
  pc_host_mouse_state(&m);
  EXPECT_EQ(m.show_count, 0) << "showing stops at 0";
}

TEST_F(Mouse, WithoutADriverTheRegistersComeBackUnchanged) {
  pc_host_set_mouse_present(false);
  PC_REGS r = mouse(0);
  // AX keeps the 0 passed in, where a present driver answers FFFFh.
  EXPECT_EQ(r.x.ax, 0);
}
