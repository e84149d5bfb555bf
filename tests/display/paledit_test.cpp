// SPDX-License-Identifier: GPL-3.0-or-later
// The palette editor: picking a colour, changing it with keys, paging, copying, blanking.
#include "ui/paledit.h"

#include <cstring>
#include <string>

#include "machine_fixture.h"
#include "graphics/palette.h"

namespace machinetest {
namespace {

// When the editor waits for a key with none left, the pump ends the session: left button
// up, right button down, Escape.
bool g_end_sent = false;
void pump(int64_t, bool) {
  if (g_end_sent || pc_host_keys_waiting() > 0) return;
  g_end_sent = true;
  pc_host_mouse_button(0, false);
  pc_host_mouse_button(1, true);
  uint8_t scan, ch;
  pc_host_key_by_name("Esc", &scan, &ch);
  pc_host_push_key(scan, ch);
}

class Paledit : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    // A blank font, so that the listing can be drawn.
    font_z = bild_neu(0, 1, 0, 0, 16, 256);
    ASSERT_NE(font_z, nullptr);
    block_ = static_cast<T_DACBUF*>(pc_farmalloc(50 * sizeof(T_DACBUF)));
    ASSERT_NE(block_, nullptr);
    for (int g = 0; g < 50; ++g) {
      for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 3; ++c) block_[g].reg[k].RGB[c] = uint8_t((g + 3 * k + c) % 60);
      dacaut[1].buf[g] = block_ + g;
    }
    dacaut[1].akt = 50;
    autsa.autodac[1] = &dacaut[1];
    autsa.angez = 1;
    pc_host_set_pump(pump);
  }
  void TearDown() override {
    s_bild_loesch(font_z);
    font_z = nullptr;
    pc_host_set_pump(nullptr);
    Machine::TearDown();  // releases the colour table block
  }
  void group(int g) {
    dacaut[1].grup = uint16_t(g);
    SetDac(0, 16, dacaut[1].buf[g]);
  }
  // Clicks a pixel of colour `colour` and types `keys`, then the session ends.
  void session(int colour, const std::string& keys) {
    setpix(100, 100, uint8_t(colour));
    pc_host_mouse_move(100, 100);
    pc_host_mouse_button(1, false);
    pc_host_mouse_button(0, true);
    g_end_sent = false;
    for (char c : keys) {
      uint8_t scan, ch;
      ASSERT_TRUE(pc_host_key_for_char(uint8_t(c), &scan, &ch)) << c;
      ASSERT_TRUE(pc_host_push_key(scan, ch));
    }
    farb_aend();
    EXPECT_TRUE(g_end_sent);
  }
  DACREG dac(int k) {
    DACREG d;
    GetDac(k, 1, &d);
    return d;
  }
  T_DACBUF* block_ = nullptr;
};

// Red 63 steps up to 0, red 0 stepping down stays 0; the edits stay in the group.
TEST_F(Paledit, ComponentsWrapToZero) {
  group(0);
  DACREG d;
  d.b.Rot = 63;
  d.b.Gruen = 0;
  d.b.Blau = 10;
  SetDac(5, 1, &d);
  session(5, "rRgbbG");
  const DACREG e = dac(5);
  EXPECT_EQ(e.b.Rot, 0);
  EXPECT_EQ(e.b.Gruen, 0);
  EXPECT_EQ(e.b.Blau, 12);
  EXPECT_EQ(dacaut[1].buf[0]->reg[5].b.Blau, 12);
  EXPECT_EQ(dacaut[1].grup, 0);
}

TEST_F(Paledit, CopyGroupThreeToFour) {
  T_DACBUF three = *dacaut[1].buf[3], five = *dacaut[1].buf[5];
  group(3);
  session(1, "q>z");
  EXPECT_EQ(dacaut[1].grup, 4);
  EXPECT_EQ(std::memcmp(dacaut[1].buf[4], &three, 48), 0);
  EXPECT_EQ(std::memcmp(dacaut[1].buf[3], &three, 48), 0);
  EXPECT_EQ(std::memcmp(dacaut[1].buf[5], &five, 48), 0);
}

TEST_F(Paledit, PagingWrapsAround) {
  group(0);
  session(1, "<");
  EXPECT_EQ(dacaut[1].grup, 49);
  const DACREG d0 = dac(0);
  EXPECT_EQ(std::memcmp(&d0, &dacaut[1].buf[49]->reg[0], 3), 0);
  session(1, ">y");
  EXPECT_EQ(dacaut[1].grup, 1);
  session(1, "0");
  EXPECT_EQ(dacaut[1].grup, 0);
}

// An edit survives paging away and back; l blanks only the current group.
TEST_F(Paledit, EditsSurvivePagingAndBlanking) {
  group(2);
  const int rot = dac(7).b.Rot;
  session(7, "r>l<");
  EXPECT_EQ(dacaut[1].grup, 2);
  EXPECT_EQ(dacaut[1].buf[2]->reg[7].b.Rot, (rot + 1) % 64);
  const T_DACBUF black{};
  EXPECT_EQ(std::memcmp(dacaut[1].buf[3], &black, 48), 0);
  EXPECT_EQ(dac(7).b.Rot, (rot + 1) % 64);
}

TEST_F(Paledit, ListingLines) {
  // PrintDac puts line Farbe at y = 150 + 16 * Farbe on background Farbe.
  DACREG d{};
  PrintDac(d, 3, 9);
  EXPECT_EQ(pc_host_pixel_colour(20, 150 + 16 * 9), 9);
  EXPECT_EQ(pc_host_pixel_colour(20, 150 + 16 * 9 + 15), 9);
  EXPECT_EQ(pc_host_pixel_colour(20, 150 + 16 * 9 - 1), 0);
  // 29 characters from x = 20.
  EXPECT_EQ(pc_host_pixel_colour(20 + 29 * 8 - 1, 150 + 16 * 9), 9);
  EXPECT_EQ(pc_host_pixel_colour(20 + 29 * 8, 150 + 16 * 9), 0);
}

// A row's text is 15 - Farbe unless that colour of the group on screen reads badly on
// the row (red on red): then the colour of the group with the most contrast.
TEST_F(Paledit, RowTextReadsOnItsColourInTheGroupOnScreen) {
  std::memset(bild_pl_zeig(font_z, 0), 0xFF, 16 * 256);  // every glyph all ink
  T_DACBUF b{};
  for (int k = 0; k < 16; ++k) b.reg[k] = DACREG{{{uint8_t(2 * k), uint8_t(2 * k), uint8_t(2 * k)}}};
  b.reg[4] = DACREG{{{63, 0, 0}}};   // red
  b.reg[11] = DACREG{{{55, 0, 0}}};  // red too
  b.reg[9] = DACREG{{{0, 0, 0}}};
  b.reg[6] = DACREG{{{63, 63, 63}}};
  b.reg[15] = DACREG{{{63, 63, 63}}};
  b.reg[0] = DACREG{{{0, 0, 0}}};
  SetDac(0, 16, &b);
  struct Case {
    int line, text;
  } cases[] = {{4, 0}, {11, 6}, {9, 6}};  // black on bright red, the first white on dark red
  for (const Case& f : cases) {
    PrintDac(b.reg[f.line], uint8_t(f.line), uint8_t(f.line));
    EXPECT_EQ(pc_host_pixel_colour(24, 150 + 16 * f.line + 8), f.text) << "row " << f.line;
  }
}

}  // namespace
}  // namespace machinetest
