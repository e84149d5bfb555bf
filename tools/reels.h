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

// The pictures of machine 1 (the project `prj`, the game directory set up): the file name of
// image `num` in the image list ("" when no entry has it); the picture drawn by the system
// on a cleared screen and read back as colour numbers of the whole screen, with its header;
// and such a screen written back in the layout it was read in, the file keeping its header
// bytes (plane slots and the words the loader does not use), so that an unchanged picture
// keeps its bytes.
std::string machine_picture_name(const T_PRJAUT& prj, int num);
bool machine_picture_fetch(const T_PRJAUT& prj, int num, art::Canvas* c, T_BILD* header, std::string* error);
bool machine_picture_back(const T_PRJAUT& prj, int num, const art::Canvas& c, const T_BILD& header,
                          std::string* error);

// The lettering of a win-plan plate: what win row `row` pays in normal games, short enough
// for a plate: "3 SP" for special games (also those of the step a risk game starts on),
// else "Risiko" for a risk game, "Aussp." for a payout draw, the money ("0,30"), or "-".
std::string reel_plate_text(const T_PRJAUT& prj, int row);

// The win plan as `folder`/GEWPLAN.TXT gives it: small symbols (BILD LAMPE X Y FARBE SYMBOL:
// base picture, the lamp whose lit picture holds the plate, centre, plate colour) and prize
// plates (platte BILD LAMPE X Y W H FARBE ZEILE: the box of the lettering, and the win row).
struct ReelPlan {
  struct Small {
    int picture, lamp, cx, cy, ground;
    size_t symbol;  // index into the symbols
  };
  struct Plate {
    int picture, lamp, x, y, w, h, ground, row;
    std::string text;  // the lettering, from the win table
  };
  std::vector<Small> small;
  std::vector<Plate> plates;
};

// Reads and checks the win plan (empty without the file), the plates' lettering made from
// the win table; false with the line of GEWPLAN.TXT that is wrong.
bool reel_plan_read(const T_PRJAUT& prj, const std::string& folder,
                    const std::vector<ReelSymbol>& symbols, const std::vector<art::Canvas>& pictures,
                    ReelPlan* plan, std::string* error);

// Draws the win plan anew: in each base picture the box of every small symbol on its
// plate's colour with the symbol's picture made small and the box of every plate's
// lettering (where it lies inside the plate's lamp) on the plate's colour with the
// lettering; then the lit picture of each lamp takes the plate's colours 1..7 there.
// *written counts the pictures written.
bool reel_plan_write(const T_PRJAUT& prj, const ReelPlan& plan, const std::vector<art::Canvas>& pictures,
                     const art::Font& font, int* written, std::string* error);
