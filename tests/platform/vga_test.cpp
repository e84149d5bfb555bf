#include "support/pc_fixture.h"

class Vga : public PcFixture {};

TEST_F(Vga, MapMaskWritesSelectedPlanesAndReadMapChoosesOne) {
  PC_REGS r{};
  r.x.ax = 0x0012;
  pc_int86(0x10, &r);
  pc_outp(0x3C4, 2);
  pc_outp(0x3C5, 0x05);  // planes 0 and 2
  pc_vram_write(100, 0xA5);
  for (int p = 0; p < 4; ++p) {
    pc_outp(0x3CE, 4);
    pc_outp(0x3CF, uint8_t(p));
    EXPECT_EQ(pc_vram_read(100), (p == 0 || p == 2) ? 0xA5 : 0x00) << "plane " << p;
  }
  // pixel 800 (x=0, y=1.25 -> offset 100 is x 160..167 of line 1): colour 5 where bits set
  EXPECT_EQ(colour(160, 1), 5);
  EXPECT_EQ(colour(161, 1), 0);
}
