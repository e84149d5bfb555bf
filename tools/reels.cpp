// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool reels DIR: the reel pictures of the machine in DIR from its symbol pictures.
#include "reels.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "art/machine.h"
#include "picture_colours.h"
#include "data/globals.h"
#include "data/mirda_layout.h"
#include "display/bild.h"
#include "display/pcx.h"
#include "files/m_ls.h"
#include "graphics/vga.h"
#include "machine_text.h"
#include "app/m_main.h"
#include "platform/pc.h"
#include "platform/pc_host.h"
#include "tool.h"

// Builds a machine's reel images and redraws its win plan from small symbol pictures. verb_reels
// locks the game directory, loads project and colours, takes each reel's place from its first stop
// picture, then loads the symbols and checks the win plan; only after that do reel_pictures_write
// and reel_plan_write change image files. The symbol list and the canvas list run in parallel, one
// index serving both. Fetching a picture goes through the emulated screen, so it overwrites what
// was drawn there. A failure midway leaves the pictures already written in place.
std::vector<ReelSymbol> reel_standard_symbols() {
  // The identifier bit of a symbol kind is the bit of its win line "three of a kind"
  // (bit 31 - kind).
  std::vector<ReelSymbol> v;
  // Kind 0 gets 0x80000000 and kind 8 gets 1 << 23 = 0x00800000.
  for (int k = 0; k < mirda::SYMBOL_ARTEN; ++k) v.push_back({art::kSymbolName[k], 1u << (31 - k)});
  return v;
}

// Pushes exactly one canvas per symbol, so that (*out)[k] belongs to symbols[k]; the later steps
// index both lists with the same k. On failure *out holds only the symbols before the bad one.
bool reel_symbols_load(const std::string& folder, const std::vector<ReelSymbol>& symbols,
                       const uint32_t pal[16], bool nearest, std::vector<art::Canvas>* out,
                       std::string* report, std::string* error) {
  out->clear();
  for (const ReelSymbol& s : symbols) {
    const std::string path = folder + "/" + s.name + ".png";
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      // The empty canvas keeps the two lists in step. Its width of 0 is what the later steps test
      // to tell a symbol without a picture.
      out->push_back(art::Canvas{});  // no picture: a name only (a win line's bit, say)
      continue;
    }
    PngPicture png;
    if (!png_load(path, &png, error, 256, 256)) return false;
    ColourMatch choice;
    choice.nearest = nearest;
    // Keeps see-through pixels apart from colour 0, which is a real colour a symbol may use.
    choice.transparent = true;
    choice.source = "colour group 0 of the machine";
    std::vector<uint8_t> colours;
    long moved = 0;
    if (!picture_colours(png, pal, choice, &colours, &moved, error)) {
      *error = path + ": " + *error;
      return false;
    }
    if (nearest && moved > 0 && report)
      *report += path + ": " + std::to_string(moved) + " pixel" + (moved == 1 ? "" : "s") +
                 " moved to the nearest colour of colour group 0\n";
    art::Canvas c;
    c.w = png.w;
    c.h = png.h;
    c.px = std::move(colours);
    out->push_back(std::move(c));
  }
  return true;
}

// Searches up to BILD_MAX entries and stops early at one numbered -2. The first entry with the
// number wins, and callers take an empty result as not found.
std::string machine_picture_name(const T_PRJAUT& prj, int num) {
  for (int a = 0; a < BILD_MAX; ++a) {
    const T_BILALI& e = prj.bilali[a];
    if (e.num == -2) break;
    // The name may fill its field without a terminating zero, so its length is bounded by the
    // field.
    if (e.num == num) return std::string(e.name, strnlen(e.name, BILD_NAM_LEN));
  }
  return "";
}

namespace {

// Converts one rendered window to the machine's image format and saves it under the file name the
// image list gives for num. The width passes on in columns of 8 pixels, which is why the caller
// insists on a multiple of 8.
bool picture_write(const T_PRJAUT& prj, int num, const art::Canvas& c, const ReelPlace& o,
                    std::string* error) {
  const std::string name = machine_picture_name(prj, num);
  if (name.empty()) {
    *error = "image " + std::to_string(num) + " is not in the image list";
    return false;
  }
  T_BILD* bz = art::to_image(c, 0, 0, c.w / 8, c.h, 0xF, o.x_col, o.y);
  if (bz == nullptr) {
    *error = "no memory for image " + std::to_string(num);
    return false;
  }
  const int rc = s_bild_speich(bz, name.c_str(), 1);
  // The image is freed before the result is looked at, so the failure path does not leak it.
  s_bild_loesch(bz);
  if (rc != 0) {
    *error = "cannot write image " + std::to_string(num) + " (" + name + ")";
    return false;
  }
  return true;
}

}  // namespace

// Works reel by reel: finds the symbol of each stop, strings the symbols into a band, then renders
// the stops and the spinning images from that band. pictures must run parallel to symbols.
// *written goes up with each saved file, so after a failure it tells how many were already
// replaced.
bool reel_pictures_write(const T_PRJAUT& prj, const std::vector<ReelSymbol>& symbols,
                         const std::vector<art::Canvas>& pictures,
                         const std::vector<ReelPlace>& places, int* written, std::string* error) {
  *written = 0;
  const int reel_count = prj.walz_anz_akt;
  if (reel_count > WALZ_MAX || int(places.size()) < reel_count) {
    *error = "walz_anz_akt: " + std::to_string(reel_count) + " reels";
    return false;
  }
  for (int r = 0; r < reel_count; ++r) {
    const int first_entry = prj.walz_bereich[r][0], last = prj.walz_bereich[r][1];
    // Both ends of the range belong to the reel: images 10 to 29 make 20 stops. The check below
    // also keeps s inside walz_bkenn.
    const int n = last - first_entry + 1;
    if (n < 1 || n > WALZ_POS_MAX) {
      *error = "walz_bereich[" + std::to_string(r) + "]: images " + std::to_string(first_entry) + " to " +
               std::to_string(last) + " are no reel of 1 to 50 stops";
      return false;
    }
    art::Band band;
    for (int s = 0; s < n; ++s) {
      const uint32_t ident_bits = prj.walz_bkenn[r][s];
      // the symbol with a picture of most bits that the word has all of
      int best = -1;
      std::string without_picture;
      for (size_t k = 0; k < symbols.size(); ++k) {
        // A symbol without bits would fit every stop, so it is passed over. For a stop 0xC0000000,
        // symbols 0x80000000 and 0xC0000000 both fit, and the second wins with two bits against
        // one; at equal counts the earlier symbol stays.
        if (symbols[k].bits == 0 || (ident_bits & symbols[k].bits) != symbols[k].bits) continue;
        if (pictures[k].w == 0) {
          // Remembered only for the message: the stop may still find another fitting symbol that
          // has a picture.
          without_picture = symbols[k].name;
          continue;
        }
        if (best < 0 || std::popcount(symbols[k].bits) > std::popcount(symbols[size_t(best)].bits))
          best = int(k);
      }
      if (best < 0) {
        char b[16];
        std::snprintf(b, sizeof b, "0x%08X", unsigned(ident_bits));
        *error = "walz_bkenn[" + std::to_string(r) + "][" + std::to_string(s) + "] = " + b +
                 (without_picture.empty() ? std::string(": no symbol has all its identifier bits in it")
                                    : ": its symbol " + without_picture + " has no picture " + without_picture + ".png");
        return false;
      }
      // The band holds pointers into pictures, so that vector must not change while the band is in
      // use.
      band.push_back(&pictures[size_t(best)]);
    }
    const ReelPlace& o = places[size_t(r)];
    // picture_write divides the width by 8 to get columns, so any other width would lose its last
    // pixels.
    if (o.m.w <= 0 || o.m.w % 8 != 0 || o.m.h <= 0) {
      *error = "reel " + std::to_string(r) + ": a window of " + std::to_string(o.m.w) + " x " +
               std::to_string(o.m.h) + " pixels";
      return false;
    }
    for (int s = 0; s < n; ++s) {
      // Stop s belongs to image first_entry + s, so the order of the strip is the order of the
      // image numbers.
      if (!picture_write(prj, first_entry + s, art::reel_window(band, o.m, s), o, error)) return false;
      ++*written;
    }
    // The count comes from the project file and is capped at the size of walz_lauf_num; a count of
    // zero or less gives no spinning images.
    const int runs = prj.walz_lauf_akt[r] < WALZ_LAUF_MAX ? prj.walz_lauf_akt[r] : WALZ_LAUF_MAX;
    for (int k = 0; k < runs; ++k) {
      // The reel number is added to the image index, so the first spinning image of reel 0 is
      // rendered with 0 and that of reel 2 with 2.
      if (!picture_write(prj, prj.walz_lauf_num[r][k], art::reel_spin(band, o.m, k + r), o, error))
        return false;
      ++*written;
    }
  }
  return true;
}

// Lets the system's own drawing code decode the image and then copies the screen pixel by pixel.
// The header is copied out before the loaded image is freed, since machine_picture_back needs its
// position, size and plane mask to cut the same area out again.
bool machine_picture_fetch(const T_PRJAUT& prj, int num, art::Canvas* c, T_BILD* header, std::string* error) {
  const std::string name = machine_picture_name(prj, num);
  T_BILD* bz = name.empty() ? nullptr : s_bild_lad(name.c_str(), 1);
  if (bz == nullptr) {
    *error = "image " + std::to_string(num) + " cannot be loaded";
    return false;
  }
  *header = *bz;
  // The whole screen is read back, not just the image's area, so anything left from an earlier
  // fetch would end up in this canvas.
  s_bild_l(0);
  s_bild_schreib(bz, 0, 0, 0);
  s_bild_loesch(bz);
  *c = art::canvas(640, 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) c->px[size_t(y) * 640 + size_t(x)] = getpix(x, y);
  return true;
}

namespace {

bool dos_write(const std::string& dos_path, const std::string& d) {
  PC_FILE* f = pc_fopen(dos_path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = pc_fwrite(d.data(), 1, d.size(), f) == d.size();
  // The file is closed first and the write result tested second, so a short write still closes it,
  // and an error on closing counts as a failure too.
  return pc_fclose(f) == 0 && ok;
}

}  // namespace

// Saves the area named by the header k, then puts the old header bytes back over the new ones if
// both describe the same layout. Pixels outside that area are not stored.
bool machine_picture_back(const T_PRJAUT& prj, int num, const art::Canvas& c, const T_BILD& k,
                  std::string* error) {
  const std::string name = machine_picture_name(prj, num);
  const std::string dos_path = std::string(prj.bild_pfad, strnlen(prj.bild_pfad, VERZ_LEN)) + name +
                           std::string(prj.bild_ext, strnlen(prj.bild_ext, EXT_LEN));
  std::string old_text, fresh;
  // The old file has to be read before the save below replaces it. Without a readable old file, or
  // with one shorter than a header, the image is saved with its new header.
  const bool have_header = tool_dos_read(dos_path, &old_text) && old_text.size() >= sizeof(T_BILD);
  T_BILD* bz = art::to_image(c, k.x, k.y, k.b, k.h, k.pl_mask & 0xF, k.x, k.y);
  int rc = bz == nullptr ? 1 : s_bild_speich(bz, name.c_str(), 1);
  if (bz != nullptr) s_bild_loesch(bz);
  // Different lengths mean the old header may not fit the new data; the new file then stays as it
  // was saved, and that is still a success.
  if (rc == 0 && have_header && tool_dos_read(dos_path, &fresh) && fresh.size() == old_text.size()) {
    T_BILD a, b;
    std::memcpy(&a, old_text.data(), sizeof a);
    std::memcpy(&b, fresh.data(), sizeof b);
    // These fields decide place, size, planes and storage mode. If one differs, the old header
    // would describe the data wrongly, so it is not carried over.
    const bool same = a.x == b.x && a.y == b.y && a.b == b.b && a.h == b.h &&
                        a.pl_mask == b.pl_mask && a.pl_anz == b.pl_anz && a.sp_mode == b.sp_mode &&
                        a.kop_mode == b.kop_mode;
    if (same) {
      // Only the leading header bytes are exchanged; the picture data behind them is the newly
      // saved one.
      fresh.replace(0, sizeof(T_BILD), old_text, 0, sizeof(T_BILD));
      if (!dos_write(dos_path, fresh)) rc = 1;
    }
  }
  if (rc != 0) *error = "cannot write image " + std::to_string(num) + " (" + name + ")";
  return rc == 0;
}


// Tests in order of precedence: special games, risk game, payout draw, money. A row with both
// special games and money therefore shows only the games, and a row number outside the table gives
// a dash.
std::string reel_plate_text(const T_PRJAUT& prj, int row) {
  if (row < 0 || row >= GWERM_MAX) return "-";
  const T_GWERM g = prj.gwerm[row][0];
  if (g.sond_anz > 0) return fmt("%d SP", g.sond_anz);
  const unsigned art = g.bearb_art;
  if (!(art & 0x8000) && (art & 0x4000)) {
    // Clears the 0x4000 mark and leaves the risk game's index: 0x4003 gives 3. Index and step are
    // checked against the table before use.
    const unsigned l = art & 0xBFFF;
    if (l < RISIKO_MAX && g.bearb_para >= 0 && g.bearb_para < RISIKO_STUF_MAX) {
      // The win row where this step of the risk game starts. If that row pays special games their
      // number is shown, otherwise the plate falls back to the plain word.
      const int start = prj.risiko_zuli[l][g.bearb_para].gew_ind;
      if (start >= 0 && start < GWERM_MAX && prj.gwerm[start][0].sond_anz > 0)
        return fmt("%d SP", prj.gwerm[start][0].sond_anz);
    }
    return "Risiko";
  }
  if (art & 0x8000) return "Aussp.";
  // The amount counts tenths, and the last zero is fixed text: 3 gives 0,30 and 25 gives 2,50.
  if (g.geld_anz > 0) return fmt("%d,%d0", g.geld_anz / 10, g.geld_anz % 10);
  return "-";
}

// Goes through the file line by line, skipping blank lines and those starting with #, and stops at
// the first wrong line. Plates and small symbols already read stay in *plan on failure, so the
// plan is usable only after true.
bool reel_plan_read(const T_PRJAUT& prj, const std::string& folder,
                    const std::vector<ReelSymbol>& symbols, const std::vector<art::Canvas>& pictures,
                    ReelPlan* plan, std::string* error) {
  *plan = ReelPlan{};
  const std::string path = folder + "/GEWPLAN.TXT";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return true;  // no win plan to draw
  std::string text;
  if (!tool_read_file(path, &text)) {
    *error = "cannot read " + path;
    return false;
  }
  int nr = 0;
  for (size_t a = 0; a < text.size();) {
    size_t e = text.find('\n', a);
    // A last line without a line feed ends at the end of the text; a then passes the size and the
    // loop stops.
    if (e == std::string::npos) e = text.size();
    const std::string line = text.substr(a, e - a);
    a = e + 1;
    ++nr;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    // Returns false itself, so that a check can set the message and leave the function in one
    // statement.
    auto wrong = [&](const std::string& m) {
      *error = path + ": line " + std::to_string(nr) + ": " + m;
      return false;
    };
    auto image = [](int v) { return v >= 0 && v < BILD_MAX; };
    if (line.compare(first, 7, "platte ") == 0) {
      ReelPlan::Plate p{};
      char rest = 0;
      // The ninth conversion catches surplus text: a good line gives exactly 8, while a further
      // word fills rest and gives 9. Blanks and a carriage return at the end are skipped and do no
      // harm.
      if (std::sscanf(line.c_str() + first + 7, "%d %d %d %d %d %d %d %d %c", &p.picture, &p.lamp, &p.x,
                      &p.y, &p.w, &p.h, &p.ground, &p.row, &rest) != 8 ||
          !image(p.picture) || !image(p.lamp) || p.x < 0 || p.y < 0 || p.w < 8 || p.h < 1 ||
          p.x + p.w > 640 || p.y + p.h > 480 || p.ground < 0 || p.ground > 15 || p.row < 0 ||
          p.row >= GWERM_MAX)
        return wrong(
            "reads platte BILD LAMPE X Y W H FARBE ZEILE (images 0-299, a box on the screen, "
            "colour 0-15, win row 0-99)");
      p.text = reel_plate_text(prj, p.row);
      // Measured here so that a prize too wide for its box is refused before any image file is
      // touched.
      const int width = art::text_width(p.text);
      if (width > p.w)
        return wrong(fmt("the prize '%s' of win row %d is %d pixels wide, the plate's box %d",
                         p.text.c_str(), p.row, width, p.w));
      plan->plates.push_back(p);
      continue;
    }
    ReelPlan::Small s{};
    char name[64];
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %63s", &s.picture, &s.lamp, &s.cx, &s.cy, &s.ground,
                    name) != 6 ||
        !image(s.picture) || !image(s.lamp) || s.cx < 6 || s.cx > 633 || s.cy < 5 || s.cy > 474 ||
        s.ground < 0 || s.ground > 15)
      return wrong("reads BILD LAMPE X Y FARBE SYMBOL (images 0-299, a place on the screen, colour 0-15)");
    // The list size stands for not found. A symbol that is known but has no picture counts as not
    // found as well, because reel_plan_write draws from its canvas.
    s.symbol = symbols.size();
    for (size_t k = 0; k < symbols.size(); ++k)
      if (symbols[k].name == name && pictures[k].w > 0) s.symbol = k;
    if (s.symbol == symbols.size())
      return wrong(std::string("the small symbol ") + name + " has no picture " + name + ".png");
    plan->small.push_back(s);
  }
  return true;
}

// Handles one base picture at a time: fetches its lamps, draws plates and then small symbols on
// the base, saves it, and finally derives the lamp pictures from the finished base.
bool reel_plan_write(const T_PRJAUT& prj, const ReelPlan& plan, const std::vector<art::Canvas>& pictures,
                     const art::Font& font, int* written, std::string* error) {
  *written = 0;
  struct Box {
    int x0, y0, x1, y1;  // inclusive .. exclusive
  };
  // A set, so a base picture named on many lines is fetched and written once, with all its changes
  // together.
  std::set<int> bases;
  for (const ReelPlan::Small& s : plan.small) bases.insert(s.picture);
  for (const ReelPlan::Plate& p : plan.plates) bases.insert(p.picture);
  for (int base : bases) {
    // the lamps of this picture's plates and small symbols, with the boxes drawn anew
    std::map<int, std::vector<Box>> lamp_boxes;
    // Made anew for each base picture. A lamp used under two bases is fetched again for the second
    // one, after the changes for the first were saved.
    std::map<int, std::pair<art::Canvas, T_BILD>> lamps;
    for (const ReelPlan::Small& s : plan.small)
      if (s.picture == base) lamp_boxes[s.lamp].push_back({s.cx - 6, s.cy - 5, s.cx + 6, s.cy + 5});
    // Only enters the lamp with no box yet. The plate's box is clipped to the lamp's area, which
    // is not known until the lamp has been fetched.
    for (const ReelPlan::Plate& p : plan.plates)
      if (p.picture == base) lamp_boxes[p.lamp];
    for (auto& [lamp, boxes] : lamp_boxes) {
      auto& l = lamps[lamp];
      if (!machine_picture_fetch(prj, lamp, &l.first, &l.second, error)) return false;
    }
    art::Canvas ground;
    T_BILD header;
    if (!machine_picture_fetch(prj, base, &ground, &header, error)) return false;
    for (const ReelPlan::Plate& p : plan.plates) {
      if (p.picture != base) continue;
      // the lettering's box where it lies inside the plate's lamp
      const T_BILD& lk = lamps[p.lamp].second;
      // The lamp's x and width count columns of 8 pixels, its y and height lines. A plate from 100
      // to 160 on a lamp at column 13, 6 columns wide (104 to 152), is cut to 104 to 152.
      const Box b{std::max(p.x, lk.x * 8), std::max(p.y, int(lk.y)), std::min(p.x + p.w, (lk.x + lk.b) * 8),
                  std::min(p.y + p.h, lk.y + lk.h)};
      if (b.x0 >= b.x1 || b.y0 >= b.y1) {
        *error = fmt("the prize plate of win row %d: its box lies outside its lamp %d", p.row, p.lamp);
        return false;
      }
      art::fill_rect(ground, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, art::solid(uint8_t(p.ground)));
      // The lettering goes onto a copy, and only the clipped box comes back, so letters reaching
      // beyond the lamp leave the base picture untouched there.
      art::Canvas lettered = ground;
      art::PlanPlate pp{p.picture, p.lamp, p.x, p.y, p.w, p.h, p.ground, p.row};
      art::plate_lettering(lettered, font, pp, p.text);
      art::blit(ground, lettered, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, b.x0, b.y0);
      lamp_boxes[p.lamp].push_back(b);
    }
    for (const ReelPlan::Small& s : plan.small) {
      if (s.picture != base) continue;
      // Must cover the same 12 x 10 pixels as the box entered in lamp_boxes above, or base and
      // lamp would no longer match.
      art::fill_rect(ground, s.cx - 6, s.cy - 5, 12, 10, art::solid(uint8_t(s.ground)));
      art::small_symbol(ground, pictures[s.symbol], s.cx, s.cy);
    }
    if (!machine_picture_back(prj, base, ground, header, error)) return false;
    ++*written;
    for (auto& [lamp, boxes] : lamp_boxes) {
      auto& [light, lk] = lamps[lamp];
      for (const Box& b : boxes)
        for (int y = b.y0; y < b.y1; ++y)
          for (int x = b.x0; x < b.x1; ++x) {
            // Small symbol boxes are not clipped beforehand, so pixels outside the lamp's image
            // are left out here.
            if (x < lk.x * 8 || x >= (lk.x + lk.b) * 8 || y < lk.y || y >= lk.y + lk.h) continue;
            // Colours 1 to 7 of the finished base become 8 in the lamp picture, everything else 0:
            // a 4 gives 8, a 0 or a 12 gives 0.
            const uint8_t v = art::get(ground, x, y);
            art::put(light, x, y, v >= 1 && v <= 7 ? 8 : 0);
          }
      if (!machine_picture_back(prj, lamp, light, lk, error)) return false;
      ++*written;
    }
  }
  return true;
}

namespace {


const char* const kHelp =
    "usage: mirda-tool reels DIR [--nearest] [--namen FILE.TXT]\n\n"
    "Renders the reel pictures of the machine in the game directory DIR from its symbol\n"
    "pictures, as build-default renders the default machine's: for every reel of the\n"
    "project, each stop picture (the images of walz_bereich: the stop's symbol in the\n"
    "middle of the window, the neighbouring symbols' halves above and below, on the\n"
    "shaded band) and the spinning images (walz_lauf_num: the band blurred), in the\n"
    "machine's colours, at the place and size of the reel's present pictures.\n\n"
    "The symbol pictures are MIRDA/SYMBOLE/NAME.png, one per symbol, drawn in the colours\n"
    "of the machine's colour group 0 (found by value), transparent where the band shows;\n"
    "the middle of a picture lies on the middle of the symbol's place. The win plan's\n"
    "small symbols and the lettering of its prize plates are drawn anew where\n"
    "MIRDA/SYMBOLE/GEWPLAN.TXT says: a line BILD LAMPE X Y FARBE SYMBOL is a small symbol\n"
    "(the base picture, the lamp whose lit picture holds the plate, the centre, the plate's\n"
    "colour), a line platte BILD LAMPE X Y W H FARBE ZEILE a plate lettered with what win\n"
    "row ZEILE pays in normal games (3 SP, also for a risk game that starts on special\n"
    "games, Risiko, Aussp., 0,30), centred in the box X Y W H. The strips are\n"
    "the project's walz_bkenn: a stop shows the symbol whose identifier bits it has\n"
    "(sonne 0x80000000, sieben 0x40000000, krone 0x20000000, balken 0x10000000,\n"
    "melone 0x08000000, traube 0x04000000, glocke 0x02000000, pflaume 0x01000000,\n"
    "kirsche 0x00800000; more with --namen; a symbol without a picture is a name only).\n\n"
    "  --nearest   colours of a symbol picture that the group does not have take the\n"
    "              nearest one (without it such a picture is refused)\n"
    "  --namen FILE  also the symbols a machine description declares in its [namen]\n"
    "              section (symbol NAME = BITS; docs/machine-text.md)\n\n"
    "Exit status: 0 done, 1 failure, 2 misuse.\n";

}  // namespace

// Returns 2 for a wrong call and 1 for a failure in the work itself. The loading steps depend on
// each other: the project names the colour file and images, and the colours are needed to read the
// symbols.
int verb_reels(const std::vector<std::string>& args) {
  const std::string verb = "reels";
  std::string dir, names;
  bool nearest = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--nearest") {
      nearest = true;
    } else if (a == "--namen") {
      if (i + 1 >= args.size()) return tool_error(verb, "--namen needs a file"), 2;
      // Steps over the file name so that the loop does not take it for the game directory.
      names = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      tool_error(verb, "unknown option " + a + " (see --help)");
      return 2;
    } else if (dir.empty()) {
      dir = a;
    } else {
      tool_error(verb, "usage: mirda-tool reels DIR [--nearest]");
      return 2;
    }
  }
  struct stat st;
  if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    tool_error(verb, dir.empty() ? "usage: mirda-tool reels DIR [--nearest]" : "no game directory " + dir);
    return 2;
  }
  std::string error;
  // Taken before the machine's files are read, and thus well before any is replaced.
  if (!pc_host_lock_dir(dir, &error)) {
    tool_error(verb, error);
    return 1;
  }
  pc_host_reset();
  pc_host_set_root(dir);
  ini_inidp();
  std::memset(ausg_steu, 0, sizeof ausg_steu);  // failures are told by the tool itself
  setgraphik(1);
  if (s_autoprj_lad(1) != 0) {
    tool_error(verb, std::string("cannot load the project ") + autp_pfad[1] + " of " + dir);
    return 1;
  }
  const T_PRJAUT& prj = *autsa.autoprj[1];
  // Ties machine 1 to dacaut[1], the table machine_colours reads after s_farb_lad has succeeded.
  autsa.autodac[1] = &dacaut[1];
  uint32_t pal[16];
  if (s_farb_lad(1) != 0) {
    tool_error(verb, "cannot load the colour file " + std::string(prj.farb_pfadnam));
    return 1;
  }
  if (!machine_colours(1, 0, pal, &error)) {
    tool_error(verb, error);
    return 1;
  }
  // The reels' places and sizes: those of their first stop pictures.
  std::vector<ReelPlace> places;
  for (int r = 0; r < prj.walz_anz_akt && r < WALZ_MAX; ++r) {
    const int num = prj.walz_bereich[r][0];
    const std::string name = machine_picture_name(prj, num);
    T_BILD* bz = name.empty() ? nullptr : s_bild_lad(name.c_str(), 1);
    if (bz == nullptr) {
      tool_error(verb, "reel " + std::to_string(r) + ": its first stop picture (image " +
                           std::to_string(num) + ") cannot be loaded; its place and size are "
                           "taken from it");
      return 1;
    }
    ReelPlace o;
    o.x_col = bz->x;
    o.y = bz->y;
    // The header gives the width in columns of 8 pixels: 12 columns make a window of 96. The gap
    // is half the window's height.
    o.m.w = bz->b * 8;
    o.m.h = bz->h;
    o.m.gap = bz->h / 2;
    s_bild_loesch(bz);
    places.push_back(o);
  }
  std::string machine = autp_pfad[1];
  // Drops the file name from the project's DOS path and turns the separators for the host: A\B\C.X
  // becomes A/B.
  machine = machine.substr(0, machine.find_last_of('\\'));
  for (char& c : machine)
    if (c == '\\') c = '/';
  const std::string folder = dir + "/" + machine + "/SYMBOLE";
  MachineNames nm;
  if (!machine_symbol_names(names, &nm, &error)) return tool_error(verb, error), 1;
  std::vector<ReelSymbol> symbol_list;
  // The map is keyed by the bits, so the pair is turned round to fit ReelSymbol.
  for (auto& [b, s] : nm.symbol) symbol_list.push_back({s, b});
  std::vector<art::Canvas> pictures;
  std::string report;
  if (!reel_symbols_load(folder, symbol_list, pal, nearest, &pictures, &report, &error)) {
    tool_error(verb, error);
    return 1;
  }
  // The win plan is read and checked before any picture is written.
  ReelPlan win_plan;
  if (!reel_plan_read(prj, folder, symbol_list, pictures, &win_plan, &error)) {
    tool_error(verb, error);
    return 1;
  }
  art::Font font;
  // The font is needed for plates alone; a plan without them does not depend on the font file.
  if (!win_plan.plates.empty() && !art::load_font(tool_assets_dir() + "/font/vga8x16.txt", &font, &error)) {
    tool_error(verb, error);
    return 1;
  }
  int n = 0, plan = 0;
  // The win plan is drawn only if all reel pictures were written.
  if (!reel_pictures_write(prj, symbol_list, pictures, places, &n, &error) ||
      !reel_plan_write(prj, win_plan, pictures, font, &plan, &error)) {
    tool_error(verb, error);
    return 1;
  }
  std::fputs(report.c_str(), stdout);
  std::printf("%d reel pictures written\n", n);
  if (plan > 0) std::printf("%d pictures of the win plan written\n", plan);
  return 0;
}
