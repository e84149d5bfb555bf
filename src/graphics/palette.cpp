// SPDX-License-Identifier: GPL-3.0-or-later
// DAC palette, colour groups and fades.
#include "graphics/palette.h"

#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "platform/pc.h"
#include "base/fehler.h"

namespace {

const char* const MSG_GRUPPE =
    "Fehler in Routine %s|1|Unzulässige Farbgruppe=%d angesprochen !|1|Abbruch"_cp437;

// Palette record of the machine on display (NULL when it has none).
T_DACAUT* dac_akt() {
  return autsa.angez < AUT_MAX ? autsa.autodac[autsa.angez] : nullptr;
}

// A group number the routines may use: below max, with a palette behind it.
bool gruppe_gut(const T_DACAUT* d, unsigned gruppe) {
  return d != nullptr && gruppe < d->max && gruppe < unsigned(DAC_GRUP_MAX) &&
         d->buf[gruppe] != nullptr;
}

int gruppe_fehler(const char* routine, unsigned gruppe) {
  s_fehl(0, MSG_GRUPPE, routine, int(gruppe));
  return 1;
}

// W = R x s / 640 for every component.
void skaliere(T_DACBUF* w, const T_DACBUF* r, int s) {
  for (int f = 0; f < DAC_FARB_ANZ; ++f)
    for (int k = 0; k < 3; ++k)
      w->reg[f].RGB[k] = uint8_t(uint32_t(r->reg[f].RGB[k]) * uint32_t(s) / 640u);
}

}  // namespace

void s_retrace() {
  while (!(pc_inp(0x3DA) & 0x08)) {
  }
}

void GetDac(int First, int Anz, void* BufP) {
  PC_REGS r{};
  r.x.ax = 0x1017;
  r.x.bx = uint16_t(First);
  r.x.cx = uint16_t(Anz);
  r.far_buf = BufP;
  pc_int86(0x10, &r);
}

void SetDac(int First, int Anz, const void* BufP) {
  s_retrace();
  PC_REGS r{};
  r.x.ax = 0x1012;
  r.x.bx = uint16_t(First);
  r.x.cx = uint16_t(Anz);
  r.far_buf = const_cast<void*>(BufP);
  pc_int86(0x10, &r);
}

void s_farb_init() {
  // Reading input status 1 also puts the attribute controller's flip-flop on the index.
  s_retrace();
  auto attr = [](uint8_t index, uint8_t wert) {
    pc_disable();
    pc_outp(0x3C0, index);
    pc_outp(0x3C0, wert);
    pc_enable();
  };
  for (uint8_t i = 0; i < 16; ++i) attr(i, i);
  attr(0x10, 0x81);
  attr(0x14, 0x00);
  pc_outp(0x3C0, 0x20);
}

int s_farb_ein(unsigned gruppe) {
  T_DACAUT* d = dac_akt();
  if (!gruppe_gut(d, gruppe)) return gruppe_fehler("s_farb_ein", gruppe);
  d->grup = uint16_t(gruppe);
  s_retrace();
  SetDac(0, DAC_FARB_ANZ, d->buf[gruppe]);
  return 0;
}

int s_farbgr_um(unsigned gruppe) {
  T_DACAUT* d = dac_akt();
  if (!gruppe_gut(d, gruppe)) return gruppe_fehler("s_farbgr_um", gruppe);
  if (gruppe_gut(d, d->grup)) GetDac(0, DAC_FARB_ANZ, d->buf[d->grup]);
  d->grup = uint16_t(gruppe);
  s_retrace();
  SetDac(0, DAC_FARB_ANZ, d->buf[gruppe]);
  return 0;
}

int s_farb_blend(int mode, int schritt, unsigned ref_gruppe, unsigned arb_gruppe) {
  if (mode != 0 && mode != 1) return 0;
  T_DACAUT* d = dac_akt();
  if (!gruppe_gut(d, ref_gruppe)) return gruppe_fehler("s_farb_blend", ref_gruppe);
  if (!gruppe_gut(d, arb_gruppe)) return gruppe_fehler("s_farb_blend", arb_gruppe);
  const T_DACBUF* r = d->buf[ref_gruppe];
  T_DACBUF* w = d->buf[arb_gruppe];
  // The reference may be the working group itself: scale from a copy.
  T_DACBUF ref;
  std::memcpy(&ref, r, sizeof ref);

  if (mode == 0) {
    std::memcpy(w, &ref, sizeof ref);
    d->grup = uint16_t(ref_gruppe);
    s_retrace();
    SetDac(0, DAC_FARB_ANZ, &ref);
    // A step below 1 would never end: the fade then goes straight to its end.
    for (int s = 639; schritt > 0 && s > 0; s -= schritt) {
      skaliere(w, &ref, s);
      s_retrace();
      SetDac(0, DAC_FARB_ANZ, w);
    }
    std::memset(w, 0, sizeof *w);
    d->grup = uint16_t(arb_gruppe);
    s_retrace();
    SetDac(0, DAC_FARB_ANZ, w);
  } else {
    std::memset(w, 0, sizeof *w);
    d->grup = uint16_t(arb_gruppe);
    s_retrace();
    SetDac(0, DAC_FARB_ANZ, w);
    for (int s = 0; schritt > 0 && s < 639; s += schritt) {
      skaliere(w, &ref, s);
      s_retrace();
      SetDac(0, DAC_FARB_ANZ, w);
    }
    std::memcpy(w, &ref, sizeof ref);
    d->grup = uint16_t(ref_gruppe);
    s_retrace();
    SetDac(0, DAC_FARB_ANZ, &ref);
  }
  return 0;
}
