// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse driver routines and the input wait s_mt_ab.
#include <gtest/gtest.h>

#include <cstring>

#include "data/globals.h"
#include "data/records.h"
#include "graphics/mouse.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "ui_env.h"

namespace {

T_EREIGDIA element(int16_t sperr, uint16_t art, int x1, int y1, int x2, int y2, char c0 = 0,
                   char c1 = 0, int16_t s_code = 0) {
  T_EREIGDIA e{};
  e.sperr = sperr;
  e.art = art;
  e.x1 = int16_t(x1);
  e.y1 = int16_t(y1);
  e.x2 = int16_t(x2);
  e.y2 = int16_t(y2);
  e.c_code[0] = c0;
  e.c_code[1] = c1;
  e.s_code = s_code;
  return e;
}

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override { ui_env_setup(); }
};

// Elements: 0 locked, 1 J/j and left click, 2 scan code F1, 3 right click only,
// 4 left click overlapping 1 (1 comes first).
T_EREIGDIA g_tab[5];
void tabelle() {
  g_tab[0] = element(0, 0x31, 0, 0, 639, 479, 'J', 'j', 0x3B);
  g_tab[1] = element(1, 0x11, 100, 100, 149, 119, 'J', 'j');
  g_tab[2] = element(1, 0x20, 200, 100, 249, 119, 0, 0, 0x3B);
  g_tab[3] = element(1, 0x02, 300, 100, 349, 119);
  g_tab[4] = element(1, 0x01, 100, 100, 349, 119);
}

}  // namespace

TEST_F(MouseTest, KeysAndClicksChooseTheFirstMatchingElement) {
  tabelle();
  struct Case {
    const char* name;
    std::vector<UiEvent> input;
    int click_x, click_y, button;  // click_x < 0: no click
    int expected;
  };
  const Case cases[] = {
      {"key J", {ui_key(0x24, 'J')}, -1, 0, 0, 1},
      {"key j", {ui_key(0x24, 'j')}, -1, 0, 0, 1},
      {"left click inside 1 (1 before 4)", {}, 100, 119, 0, 1},
      {"left click on 4 only", {}, 349, 100, 0, 4},
      {"F1 by its scan code", {ui_key(0x3B, 0)}, -1, 0, 0, 2},
      {"right click on 3", {}, 320, 110, 1, 3},
      // A key that chooses nothing is dropped, the next one counts.
      {"unknown key, then j", {ui_key(0x1E, 'a'), ui_key(0x24, 'j')}, -1, 0, 0, 1},
      // A function key with character 0 never matches a character element.
      {"character 0 key, then F1", {ui_key(0x3C, 0), ui_key(0x3B, 0)}, -1, 0, 0, 2},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    ui_plan(f.input);
    if (f.click_x >= 0) ui_click(f.click_x, f.click_y, 1, f.button);
    EXPECT_EQ(s_mt_ab(5, g_tab, 0, 0), f.expected);
    s_m_stop();
    pc_host_clear_keys();
  }
}

TEST_F(MouseTest, ClicksThatChooseNothingAreIgnored) {
  tabelle();
  // Outside every element, right click on a left-click element, both buttons on 1, a
  // click on the locked element only: none of them chooses; then the key J does.
  ui_click(500, 300, 1);
  ui_click(120, 110, 5, 1);
  ui_plan({ui_move(120, 110, 10), ui_press(0, 11), ui_press(1, 11), ui_release(0, 13),
           ui_release(1, 13)});
  ui_plan({ui_key(0x24, 'J', 20)});
  EXPECT_EQ(s_mt_ab(5, g_tab, 0, 0), 1);
  EXPECT_GE(ui_tick(), 20u);
}

TEST_F(MouseTest, OffsetsMoveTheRectangles) {
  tabelle();
  ui_click(100 + 40, 100 + 30, 1);
  // Without the offsets 140,130 lies outside element 1; with them it is its top-left.
  EXPECT_EQ(s_mt_ab(5, g_tab, 40, 30), 1);
}

TEST_F(MouseTest, HeldButtonRepeatsAfterNineTicksThenEveryTick) {
  T_EREIGDIA tab[2] = {element(1, 0x11, 0, 0, 9, 9, 'x'), element(1, 0x01, 100, 100, 149, 119)};
  ui_plan({ui_move(120, 110, 1), ui_press(0, 2)});
  std::vector<uint32_t> times;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s_mt_ab(2, tab, 0, 0), 1);
    times.push_back(ui_tick());
  }
  EXPECT_GE(times[1] - times[0], 9u);
  EXPECT_LE(times[1] - times[0], 10u);
  for (int i = 2; i < 5; ++i) {
    EXPECT_GE(times[i] - times[i - 1], 1u);
    EXPECT_LE(times[i] - times[i - 1], 2u);
  }

  // Off the element the repetition stands still, back on it goes on at once.
  const uint32_t t = ui_tick();
  ui_plan({ui_move(300, 300, t + 1), ui_move(120, 110, t + 30)});
  EXPECT_EQ(s_mt_ab(2, tab, 0, 0), 1);
  EXPECT_GE(ui_tick(), t + 30);
  EXPECT_LE(ui_tick(), t + 32);

  // Releasing ends it: the next choice needs a new event.
  const uint32_t t2 = ui_tick();
  ui_plan({ui_release(0, t2 + 1), ui_key(0x2D, 'x', t2 + 40)});
  EXPECT_EQ(s_mt_ab(2, tab, 0, 0), 0);
  EXPECT_GE(ui_tick(), t2 + 40);
}

TEST_F(MouseTest, HeldButtonOffTheElementIgnoresKeys) {
  T_EREIGDIA tab[2] = {element(1, 0x10, 0, 0, 9, 9, 'x'), element(1, 0x01, 100, 100, 149, 119)};
  ui_plan({ui_move(120, 110, 1), ui_press(0, 2)});
  EXPECT_EQ(s_mt_ab(2, tab, 0, 0), 1);
  // Held off the element: the waiting key is looked at only after the release.
  const uint32_t t = ui_tick();
  ui_plan({ui_move(400, 400, t + 1), ui_key(0x2D, 'x', t + 2), ui_release(0, t + 25)});
  EXPECT_EQ(s_mt_ab(2, tab, 0, 0), 0);
  EXPECT_GE(ui_tick(), t + 25);
}

TEST_F(MouseTest, DriverTestAndPositionRoutines) {
  EXPECT_EQ(s_maus_test(), 1);
  s_maus_move(321, 123);
  int16_t x = 0, y = 0;
  s_maus_pos(&x, &y);
  EXPECT_EQ(x, 321);
  EXPECT_EQ(y, 123);
  pc_host_mouse_button(1, true);
  EXPECT_EQ(s_m_ab(), 2);
  EXPECT_EQ(m_xpos, 321);
  EXPECT_EQ(m_ypos, 123);
  EXPECT_EQ(m_butt, 2);
  pc_host_mouse_button(1, false);

  s_maus_area(10, 20, 30, 40);
  s_maus_move(0, 479);
  s_maus_pos(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 40);

  pc_host_set_mouse_present(false);
  EXPECT_EQ(s_maus_test(), 0);
}

TEST_F(MouseTest, PointerShapesAreTheCrossWithItsHotSpot) {
  // The cross: column 8 on lines 0-4 and 8-12, line 6 over columns 1-6 and 10-15.
  auto in_cross = [](int line, int column) {
    if (column == 8 && ((line >= 0 && line <= 4) || (line >= 8 && line <= 12))) return true;
    return line == 6 && ((column >= 1 && column <= 6) || (column >= 10 && column <= 15));
  };
  auto wort = [](const uint8_t* p, int i) { return uint16_t(p[2 * i] | (p[2 * i + 1] << 8)); };
  for (int z = 0; z < 16; ++z) {
    for (int s = 0; s < 16; ++s) {
      const bool bit_screen = (wort(m_pointer1, z) >> (15 - s)) & 1;
      const bool bit1 = (wort(m_pointer1, 16 + z) >> (15 - s)) & 1;
      const bool bit2 = (wort(m_pointer2, 16 + z) >> (15 - s)) & 1;
      EXPECT_EQ(!bit_screen, in_cross(z, s)) << z << "," << s;
      EXPECT_EQ(bit1, in_cross(z, s)) << z << "," << s;  // white: XOR sets the pixel
      EXPECT_FALSE(bit2);                                // black: AND clears it
      EXPECT_EQ(std::memcmp(m_pointer1, m_pointer2, 32), 0);
    }
  }

  // s_m_klick sets the black cross with hot spot (8, 6), shows it while waiting and
  // hides it again after the click.
  ui_click(50, 60, 3);
  PC_MOUSE_STATE before;
  pc_host_mouse_state(&before);
  s_m_klick(0);
  PC_MOUSE_STATE after_;
  pc_host_mouse_state(&after_);
  EXPECT_EQ(after_.hot_x, 8);
  EXPECT_EQ(after_.hot_y, 6);
  EXPECT_EQ(after_.cursor_mask[6], 0);
  EXPECT_EQ(after_.screen_mask[6], 0x81C0);
  EXPECT_EQ(after_.show_count, before.show_count);
  EXPECT_EQ(after_.buttons, 0);
  EXPECT_GE(ui_tick(), 5u);
}

TEST_F(MouseTest, APressOutsideEveryElementChoosesNothingWhenDraggedIn) {
  T_EREIGDIA tab[2] = {element(1, 0x10, 0, 0, 9, 9, 'x'), element(1, 0x01, 100, 100, 149, 119)};
  const uint32_t t = ui_tick();
  ui_plan({ui_move(300, 300, t + 1), ui_press(0, t + 2), ui_move(120, 110, t + 4),
           ui_move(121, 110, t + 6), ui_key(0x2D, 'x', t + 20)});
  EXPECT_EQ(s_mt_ab(2, tab, 0, 0), 0);
  EXPECT_GE(ui_tick(), t + 20);
}
