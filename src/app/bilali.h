// SPDX-License-Identifier: GPL-3.0-or-later
// Building a machine's image set and colour table from its loaded project.
#pragma once

// Attaches and loads (or makes from the screen) the colour table of machine autnum
// (0 or 1), walks the project's image load list, loads the pictures held in memory,
// shares pictures between slots and shows storage-mode-0 images once.
// 0 = done (configuration errors included), 1 = no memory for a new colour table (the
// image set has been released).
int init_bilali(int autnum);

// The machine's files changed while it plays (a preview that follows its files): the
// colour table and the pictures held in memory are read again through their loaders
// and the machine picture is marked for a rebuild (bild_neuaufbau); the game goes on as
// it stands. A file that no longer loads leaves the old table or picture in place, and
// the first such report is told with pc_notify instead of a message box; otherwise the
// notice says the files were read again.
void bilali_neu_lad(int autnum);
