// SPDX-License-Identifier: GPL-3.0-or-later
// Random values. One generator serves the whole
// program; it starts in state 1 and is never seeded from the clock, so runs with the same
// inputs at the same moments draw the same values.
#pragma once

#include <cstdint>

// A value from u_w to o_w, both included. Equal bounds return o_w without a generator
// step. Reversed bounds (o_w below u_w) take the width u_w - o_w + 1 and still count up
// from u_w.
uint16_t zufall_wert(uint16_t u_w, uint16_t o_w);

// Generator state, for the simulation tool and tests (the system itself never sets it).
uint32_t zufall_zustand();
void zufall_setze_zustand(uint32_t zustand);
