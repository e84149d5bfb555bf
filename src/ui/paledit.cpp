// SPDX-License-Identifier: GPL-3.0-or-later
// Palette editor for the colour groups of the machine on display.
#include "ui/paledit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/globals.h"
#include "data/m_def.h"
#include "display/font.h"
#include "graphics/mouse.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "platform/pc.h"

namespace {

constexpr unsigned char kEscape = 0x1B;

// Number of groups the editor pages through: those present in the table.
int gruppen_anz(const T_DACAUT* dac) {
  const int n = dac->akt;
  return (n >= 1 && n <= DAC_GRUP_MAX) ? n : DAC_GRUP_MAX;
}

// One key from the BIOS keyboard (waits): the character.
unsigned char taste() {
  PC_REGS r{};
  r.h.ah = 0x00;
  pc_int86(0x16, &r);
  return r.h.al;
}

// Relative luminance (WCAG) of a DAC register of 6-bit components.
double leuchtdichte(const DACREG& d) {
  auto lin = [](uint8_t v) {
    const double c = v / 63.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(d.b.Rot) + 0.7152 * lin(d.b.Gruen) + 0.0722 * lin(d.b.Blau);
}

double kontrast(const DACREG& a, const DACREG& b) {
  const double la = leuchtdichte(a), lb = leuchtdichte(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text colour of the row of colour `farbe`: 15 - farbe, unless that colour of the
// group on screen reads badly on it (contrast below 4.5 : 1, as red on red); then the
// colour of the group that stands out most from it.
unsigned char text_farbe(unsigned char farbe) {
  DACREG regs[DAC_FARB_ANZ];
  GetDac(0, DAC_FARB_ANZ, regs);
  const unsigned char grund = farbe & 0x0F;
  unsigned char beste = (unsigned char)(15 - grund);
  if (kontrast(regs[beste], regs[grund]) >= 4.5) return beste;
  for (int k = 0; k < DAC_FARB_ANZ; ++k)
    if (kontrast(regs[k], regs[grund]) > kontrast(regs[beste], regs[grund]))
      beste = (unsigned char)k;
  return beste;
}

}  // namespace

void PrintDac(DACREG DReg, unsigned char Nr, unsigned char Farbe) {
  GrafPrintf(20, 150 + 16 * Farbe, text_farbe(Farbe), Farbe,
             " Farbe:%3d  R:%2d  G:%2d  B:%2d ", Nr, DReg.b.Rot, DReg.b.Gruen, DReg.b.Blau);
}

void farb_aus(int gruppe) {
  GrafPrintf(20, 130, 0, 15, "    Farbgruppe = %2d    ", gruppe);
  for (int a = 0; a < DAC_FARB_ANZ; ++a) {
    DACREG d;
    GetDac(a, 1, &d);
    PrintDac(d, (unsigned char)a, (unsigned char)a);
  }
}

void ChangeDacReg(DACREG* DRegP, unsigned char Nr, int Komp, unsigned char Inkr) {
  if (Komp < 0 || Komp > 2) return;
  unsigned char v = (unsigned char)(DRegP->RGB[Komp] + Inkr);
  if (v > 63) v = 0;
  DRegP->RGB[Komp] = v;
  SetDac(Nr, 1, DRegP);
  PrintDac(*DRegP, Nr, Nr);
}

void farb_aend() {
  T_DACAUT* dac = autsa.autodac[autsa.angez < AUT_MAX ? autsa.angez : 0];
  if (dac == nullptr || dac->buf[0] == nullptr) return;  // no colour table to edit
  const int anz = gruppen_anz(dac);
  int g = dac->grup < anz ? dac->grup : 0;
  T_DACBUF DBuf;
  std::memset(&DBuf, 0, sizeof DBuf);  // black until the first q
  farb_aus(g);
  for (;;) {
    s_m_ein();
    while (s_m_ab() == 0 && !pc_close_requested()) {
    }
    s_m_aus();
    if (m_butt == 2 || pc_close_requested()) break;
    if (m_butt != 1) continue;
    // The colour under the pointer.
    const unsigned char nr = getpix(m_xpos, m_ypos);
    DACREG d;
    GetDac(nr, 1, &d);
    PrintDac(d, nr, nr);
    for (;;) {
      const unsigned char c = taste();
      if (c == kEscape) break;
      switch (c) {
        case 'r': ChangeDacReg(&d, nr, 0, 1); break;
        case 'g': ChangeDacReg(&d, nr, 1, 1); break;
        case 'b': ChangeDacReg(&d, nr, 2, 1); break;
        case 'R': ChangeDacReg(&d, nr, 0, 255); break;
        case 'G': ChangeDacReg(&d, nr, 1, 255); break;
        case 'B': ChangeDacReg(&d, nr, 2, 255); break;
        case '0':
          g = 0;
          s_farbgr_um(0);
          farb_aus(0);
          break;
        case '<':
          g = g == 0 ? anz - 1 : g - 1;
          s_farbgr_um(unsigned(g));
          farb_aus(g);
          break;
        case '>':
        case 'y':
          g = g + 1 >= anz ? 0 : g + 1;
          s_farbgr_um(unsigned(g));
          farb_aus(g);
          break;
        case 'q': GetDac(0, DAC_FARB_ANZ, &DBuf); break;
        case 'z':
          SetDac(0, DAC_FARB_ANZ, &DBuf);
          GetDac(0, DAC_FARB_ANZ, dac->buf[g]);
          break;
        case 'l':
          std::memset(dac->buf[g], 0, sizeof(T_DACBUF));
          SetDac(0, DAC_FARB_ANZ, dac->buf[g]);
          break;
        default: break;
      }
    }
  }
  // The colours edited in the group now on stay in it, as they do when paging away.
  GetDac(0, DAC_FARB_ANZ, dac->buf[g]);
  dac->grup = uint16_t(g);
  SetDac(0, DAC_FARB_ANZ, dac->buf[g]);
}
