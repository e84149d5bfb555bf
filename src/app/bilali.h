// SPDX-License-Identifier: GPL-3.0-or-later
// Building a machine's image set and colour table from its loaded project.
#pragma once

// Attaches and loads (or makes from the screen) the colour table of machine autnum
// (0 or 1), walks the project's image load list, loads the pictures held in memory,
// shares pictures between slots and shows storage-mode-0 images once.
// 0 = done (configuration errors included), 1 = no memory for a new colour table (the
// image set has been released).
int init_bilali(int autnum);
