// SPDX-License-Identifier: GPL-3.0-or-later
// Display sequences of the project: fixed groups of image changes in bas_daten.
#pragma once

// Enters every entry of sequence `sequenz` of block `block` of machine autnum's
// display-sequence list into the cycle copy list. 0 = done, 1 = block or sequence not
// found (reported).
int bas_aus(int autnum, int block, int sequenz);
