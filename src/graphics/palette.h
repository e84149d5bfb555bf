// SPDX-License-Identifier: GPL-3.0-or-later
// DAC palette: attribute controller set-up, DAC block transfers in the vertical retrace,
// colour groups of the machine on display and fades between black and a group.
#pragma once

#include <cstdint>

// Reads / writes `Anz` DAC registers from register `First`, 3 bytes (R, G, B, 0-63) per
// register, through the video BIOS. SetDac waits for the vertical retrace first.
void GetDac(int First, int Anz, void* BufP);
void SetDac(int First, int Anz, const void* BufP);

// Waits until the adapter is in vertical retrace (returns at once while it runs).
void s_retrace();

// Attribute controller: colour number k shows DAC register k (k = 0..15).
void s_farb_init();

// Colour groups of autsa.autodac[autsa.angez]. 0 = done, 1 = refused group (reported).
int s_farb_ein(unsigned gruppe);
int s_farbgr_um(unsigned gruppe);
// mode 0 fades ref_gruppe out to black, mode 1 in from black; schritt on a scale of 640;
// arb_gruppe is overwritten by the fade. Other modes do nothing.
int s_farb_blend(int mode, int schritt, unsigned ref_gruppe, unsigned arb_gruppe);
