// SPDX-License-Identifier: GPL-3.0-or-later
// The reel pictures of a machine from its symbol pictures: one PNG per symbol in the
// machine's symbol folder (MIRDA/SYMBOLE/NAME.png), the reel strips in the project (the
// identifier of every stop names its symbol), the stop pictures and spinning images
// rendered by art/reels.h into the machine's image files. build-default makes the default
// machine's reels this way, and mirda-tool reels an author's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art/canvas.h"
#include "art/reels.h"
#include "data/records.h"

// A symbol: its name (its picture is NAME.png) and its identifier bits. A stop shows the
// symbol whose bits are all set in the stop's identifier (the one of most bits, when
// several are).
struct ReelSymbol {
  std::string name;
  uint32_t bits = 0;
};

// The default machine's symbols.
std::vector<ReelSymbol> reel_standard_symbols();

// Where a reel's window lies on the screen: column (8 pixels), line, and its measure.
struct ReelPlace {
  int x_col = 0, y = 0;
  art::ReelMeasure m;
};

// The symbol pictures of `symbols` from `folder` (host path), in the colours `pal`
// (0x00RRGGBB, the machine's colour group 0), see-through where they are transparent.
bool reel_symbols_load(const std::string& folder, const std::vector<ReelSymbol>& symbols,
                       const uint32_t pal[16], bool nearest, std::vector<art::Canvas>* out,
                       std::string* report, std::string* error);

// Renders and writes (as images of machine 1, whose project `prj` is) the stop pictures
// (walz_bereich) and spinning images (walz_lauf_num) of every reel, at `places` (one per
// reel). *written counts the pictures.
bool reel_pictures_write(const T_PRJAUT& prj, const std::vector<ReelSymbol>& symbols,
                         const std::vector<art::Canvas>& pictures,
                         const std::vector<ReelPlace>& places, int* written, std::string* error);

// The win plan's small symbols anew, where `folder`/GEWPLAN.TXT says (nothing without the
// file): in each base picture the box of every small symbol on its plate's colour with the
// symbol's picture made small, and the lit picture of the lamp that holds the plate.
// *written counts the pictures written.
bool reel_plan_write(const T_PRJAUT& prj, const std::string& folder,
                     const std::vector<ReelSymbol>& symbols, const std::vector<art::Canvas>& pictures,
                     int* written, std::string* error);
