// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool lamp DIR NUM --base BASE --rect X,Y,W,H [--plate N TEXT]: the lit picture of a
// lamp made from its unlit plate in a base picture, as build-default makes the default
// machine's lamps: the plate's pixels of the dark colours 1-7 in plane 3, so that the lamp
// ORed over the base picture shows them in the colours 9-15.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/m_main.h"
#include "art/canvas.h"
#include "art/machine.h"
#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "graphics/vga.h"
#include "platform/pc_host.h"
#include "reels.h"
#include "tool.h"

namespace {

// Parses and checks the arguments, loads the project from the game directory and fetches the base
// picture into a canvas. A second canvas then gets colour 8 wherever the rectangle shows a colour
// 1-7, and is saved as image NUM under the name the image list gives. A requested plate is drawn
// into the fetched canvas before that scan, so the lamp matches the plate. Neither picture is
// written until the scan has found a pixel.
const char* const kUsage =
    "usage: mirda-tool lamp DIR NUM --base BASE --rect X,Y,W,H [--plate N TEXT]";

const char* const kHelp =
    "usage: mirda-tool lamp DIR NUM --base BASE --rect X,Y,W,H [--plate N TEXT]\n\n"
    "Makes the lit picture of a lamp of the machine in the game directory DIR: image NUM\n"
    "(its entry in the image list names the file) becomes the pixels of the rectangle\n"
    "X,Y,W,H (screen pixels) of the base picture BASE that have the dark colours 1-7, in\n"
    "plane 3 only, placed on the rectangle's columns. Shown over the base picture the lamp\n"
    "lights them in the colours 9-15 of the colour group; switched off it clears plane 3\n"
    "there again, and the plate is dark as the base picture has it. The other pixels of\n"
    "the rectangle (lettering in black, say) stay as they are when the lamp is lit.\n\n"
    "  --plate N TEXT  first draw a lettered plate into the base picture there: the\n"
    "                  rectangle in the dark colour N (1-7) with TEXT in black centred on\n"
    "                  it and a black frame one pixel around, as the machine's plates are\n"
    "                  drawn (without it, paint the plate into the base picture yourself)\n\n"
    "The lamp is switched by whatever shows image NUM: a display sequence ([bas_daten]),\n"
    "a light show ([ps_daten]), a risk ladder or a payout. Exit status: 0 done, 1 failure,\n"
    "2 misuse.\n";

bool int_of(const std::string& s, int* v) {
  // The limit of six characters, sign included, keeps the sum below within an int. "-12" gives
  // -12; "", "-", "+5" and "1234567" are refused, and *v is then left as it was.
  if (s.empty() || s.size() > 6) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  int x = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    x = x * 10 + (s[i] - '0');
  }
  *v = s[0] == '-' ? -x : x;
  return true;
}

}  // namespace

int verb_lamp(const std::vector<std::string>& args) {
  const std::string verb = "lamp";
  std::string dir, text;
  int num = -1, base = -1, plate = 0, r[4] = {0, 0, 0, 0};
  bool have_num = false, have_rect = false, have_plate = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--base") {
      if (i + 1 >= args.size() || !int_of(args[i + 1], &base))
        return tool_error(verb, "--base needs the number of a base picture"), 2;
      ++i;
    } else if (a == "--rect") {
      char rest = 0;
      // The trailing %c catches leftovers: "8,16,64,32" converts four values and passes,
      // "8,16,64,32x" converts five and is refused.
      if (i + 1 >= args.size() ||
          std::sscanf(args[i + 1].c_str(), "%d,%d,%d,%d%c", &r[0], &r[1], &r[2], &r[3], &rest) != 4)
        return tool_error(verb, "--rect needs X,Y,W,H"), 2;
      have_rect = true;
      ++i;
    } else if (a == "--plate") {
      if (i + 2 >= args.size() || !int_of(args[i + 1], &plate))
        return tool_error(verb, "--plate needs a colour 1-7 and a text"), 2;
      // The text is taken as it stands, so it may begin with a dash without being read as an
      // option.
      text = args[i + 2];
      have_plate = true;
      i += 2;
    } else if (!a.empty() && a[0] == '-') {
      return tool_error(verb, "unknown option " + a + " (see --help)"), 2;
    } else if (dir.empty()) {
      // The first plain argument is the directory even if it is all digits; only the next one can
      // be NUM.
      dir = a;
    } else if (!have_num && int_of(a, &num)) {
      have_num = true;
    } else {
      return tool_error(verb, kUsage), 2;
    }
  }
  // A base still at -1 means the option is missing; a negative number given for it ends here too.
  if (dir.empty() || !have_num || base < 0 || !have_rect) return tool_error(verb, kUsage), 2;
  // NUM must differ from BASE, or saving the lamp would replace the picture it was made from.
  if (num < 0 || num >= BILD_MAX || base >= BILD_MAX || num == base)
    return tool_error(verb, "NUM and BASE are two image numbers 0-299"), 2;
  const int x = r[0], y = r[1], w = r[2], h = r[3];
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > 640 || y + h > 480)
    return tool_error(verb, "--rect " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) +
                                "," + std::to_string(h) + " does not lie on the screen (640 x 480)"),
           2;
  if (have_plate && (plate < 1 || plate > 7))
    return tool_error(verb, "--plate: a plate is of a dark colour 1-7 (lit 9-15)"), 2;
  const std::string cp = cp437::from_utf8(text);
  // A character without a code page 437 form shows up as an additional question mark after the
  // conversion. Comparing the counts still lets through question marks the user typed.
  if (std::count(cp.begin(), cp.end(), '?') != std::count(text.begin(), text.end(), '?'))
    return tool_error(verb, "--plate: the text '" + text + "' has a character that code page 437 cannot show"), 2;
  if (have_plate && art::text_width(cp) > w)
    return tool_error(verb, "--plate: the text '" + text + "' is " + std::to_string(art::text_width(cp)) +
                                " pixels wide, the plate " + std::to_string(w)),
           1;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return tool_error(verb, "no game directory " + dir), 2;

  std::string error;
  // The lock is taken before the project is loaded, and a directory that cannot be locked ends the
  // run before any picture is read or written.
  if (!pc_host_lock_dir(dir, &error)) return tool_error(verb, error), 1;
  pc_host_reset();
  pc_host_set_root(dir);
  ini_inidp();
  std::memset(ausg_steu, 0, sizeof ausg_steu);  // failures are told by the tool itself
  setgraphik(1);
  if (s_autoprj_lad(1) != 0)
    return tool_error(verb, std::string("cannot load the project ") + autp_pfad[1] + " of " + dir), 1;
  const T_PRJAUT& prj = *autsa.autoprj[1];
  // The name is looked up before any drawing, since it is the file the lamp is saved to; an image
  // without an entry has nowhere to go.
  const std::string name = machine_picture_name(prj, num);
  if (name.empty())
    return tool_error(verb, "image " + std::to_string(num) + " is not in the image list: give it an entry " +
                                "first (bilali[...] = " + std::to_string(num) + " 2 2 -1 0 0 \"t" +
                                std::to_string(num) + "\" in the description)"),
           1;
  art::Canvas screen;
  T_BILD header;
  if (!machine_picture_fetch(prj, base, &screen, &header, &error)) return tool_error(verb, error), 1;
  // The header counts x and b in columns of 8 pixels but y and h in single pixels. With x = 2 and
  // b = 10 the picture covers the pixels 16 to 95 across.
  if (x < header.x * 8 || x + w > (header.x + header.b) * 8 || y < header.y || y + h > header.y + header.h)
    return tool_error(verb, "the rectangle does not lie inside base picture " + std::to_string(base) + " (" +
                                std::to_string(header.x * 8) + "," + std::to_string(header.y) + "," +
                                std::to_string(header.b * 8) + "," + std::to_string(header.h) + ")"),
           1;

  if (have_plate) {
    art::Font font;
    if (!art::load_font(tool_assets_dir() + "/font/vga8x16.txt", &font, &error)) return tool_error(verb, error), 1;
    // The frame lies outside the rectangle, so its black pixels are not scanned and the face keeps
    // its full w by h.
    art::frame(screen, x - 1, y - 1, w + 2, h + 2, 1, 0);
    art::plate_face(screen, font, x, y, w, h, cp, uint8_t(plate));
  }
  // The lamp: the rectangle's pixels of the colours 1-7, in whole columns.
  const int c0 = x / 8, c1 = (x + w - 1) / 8;
  art::Canvas lit = art::canvas((c1 - c0 + 1) * 8, h, 0);
  long pixels = 0;
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      const uint8_t v = art::get(screen, x + xx, y + yy);
      // Black and the colours from 8 up are left out, so lettering gets no lamp pixel.
      if (v >= 1 && v <= 7) {
        // Subtracting c0 * 8 keeps the offset within the first column: with x = 10 the left edge
        // lands at 2. The value 8 is the bit of plane 3, and ORed over colour 3 it gives 11.
        art::put(lit, x + xx - c0 * 8, yy, 8);
        ++pixels;
      }
    }
  // An empty lamp would light nothing, so it is refused here, before the base picture is saved.
  if (pixels == 0)
    return tool_error(verb, "no pixel of the rectangle in base picture " + std::to_string(base) +
                                " has a dark colour 1-7: paint the unlit plate there first (or --plate)"),
           1;
  // The base picture is saved only if a plate was drawn into it. It goes first, so a failure while
  // saving the lamp leaves the new plate in place.
  if (have_plate) {
    if (!machine_picture_back(prj, base, screen, header, &error)) return tool_error(verb, error), 1;
    std::printf("image %d (%s): a plate of colour %d drawn at %d,%d\n", base,
                machine_picture_name(prj, base).c_str(), plate, x, y);
  }
  // The mask 0x8 picks plane 3 alone. The position is given as column c0 and pixel row y, the same
  // units as in the base picture's header.
  T_BILD* bz = art::to_image(lit, 0, 0, c1 - c0 + 1, h, 0x8, c0, y);
  if (bz == nullptr) return tool_error(verb, "no memory for image " + std::to_string(num)), 1;
  const int rc = s_bild_speich(bz, name.c_str(), 1);
  // The image is released before the result is looked at, so the error return does not leak it.
  s_bild_loesch(bz);
  if (rc != 0) return tool_error(verb, "cannot write image " + std::to_string(num) + " (" + name + ")"), 1;
  // The position told is the column start, not X: a rectangle at x = 10 is reported at 8.
  std::printf("image %d (%s): a lamp of %ld pixels at %d,%d written\n", num, name.c_str(), pixels, c0 * 8, y);
  return 0;
}
