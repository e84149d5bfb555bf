// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool build-default DIR: the complete default game directory.
//
//   RAVEDE      the hall: RAVEDE.PDA, RAVEDE.PRC, FONT.SHB, its colour table and pictures
//   MIRDA       the machine: MIRDA.PDA, MIRDA.SHF, MIRDA.ANL, the folders BILDER, SOUNDS,
//               SPIELDAT and SYMBOLE (the symbol pictures its reels are made from)
//   ANLEIT.SAV  print files of the manual
//
// Every file is written by the system's own routines (configuration, project, colour and
// image files), so what the builder writes is exactly what the game reads.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "art/canvas.h"
#include "art/hall.h"
#include "art/machine.h"
#include "picture_colours.h"
#include "manual_text.h"
#include "host/png.h"
#include "reels.h"
#include "data/globals.h"
#include "data/mirda_layout.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "host/game_dir.h"
#include "app/m_main.h"
#include "platform/pc.h"
#include "platform/pc_host.h"
#include "sounds.h"
#include "tool.h"

namespace {

bool make_host_dir(const std::string& path, std::string* error) {
  if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  *error = "cannot create " + path + ": " + std::strerror(errno);
  return false;
}

// FONT.SHB: one plane, 32 characters per font row, 8 rows of 16 lines.
bool write_font(const art::Font& font, std::string* error) {
  constexpr int kPerRow = 32;
  T_BILD* bz = bild_neu(0, 1, 0, 0, kPerRow, 16 * (256 / kPerRow));
  if (bz == nullptr) {
    *error = "no memory for the font image";
    return false;
  }
  uint8_t* data = bild_pl_zeig(bz, 0);
  for (int k = 0; k < 256; ++k)
    for (int i = 0; i < 16; ++i)
      data[(k / kPerRow) * kPerRow * 16 + (k % kPerRow) + i * kPerRow] = font.glyph[k][i];
  int rc = s_bild_speich(bz, "RAVEDE\\FONT.SHB", -1);
  s_bild_loesch(bz);
  if (rc != 0) *error = "cannot write RAVEDE\\FONT.SHB";
  return rc == 0;
}

// A colour table file: the count of groups, then 48 bytes (16 x red, green, blue) each.
bool write_colours(const char* path, std::string* error) {
  std::vector<uint8_t> bytes;
  bytes.push_back(uint8_t(mirda::kFarbGruppen & 0xFF));
  bytes.push_back(uint8_t(mirda::kFarbGruppen >> 8));
  for (int g = 0; g < mirda::kFarbGruppen; ++g)
    for (int f = 0; f < 16; ++f)
      for (int a = 0; a < 3; ++a) bytes.push_back(mirda::farbwert(g, f, a));
  PC_FILE* fp = pc_fopen(path, "w+b");
  if (fp == nullptr) {
    *error = std::string("cannot create ") + path;
    return false;
  }
  bool ok = pc_fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  ok = pc_fclose(fp) == 0 && ok;
  if (!ok) *error = std::string("cannot write ") + path;
  return ok;
}

// Writes canvas pictures as images of machine `aut` (its picture path and extension).
bool write_hall_pictures(const art::Font& font, std::string* error) {
  for (const art::HallPicture& b : art::hall_pictures(font)) {
    T_BILD* bz = art::to_image(b.c, b.x_col, b.y, b.w_cols, b.h, 0xF, b.x_col, b.y);
    if (bz == nullptr) {
      *error = "no memory for hall picture " + std::to_string(b.num);
      return false;
    }
    char name[16];
    std::snprintf(name, sizeof name, "t%d", b.num);
    int rc = s_bild_speich(bz, name, 0);
    s_bild_loesch(bz);
    if (rc != 0) {
      *error = "cannot write hall picture " + std::to_string(b.num);
      return false;
    }
  }
  return true;
}

// The default machine's symbol pictures MIRDA/SYMBOLE/NAME.png (RGBA in the colours of
// colour group 0, transparent around the symbol), the sources of its reels.
bool write_symbols(const art::Font& font, const std::string& folder, const uint32_t pal[16],
                   std::string* error) {
  const std::vector<ReelSymbol> symbol_list = reel_standard_symbols();
  for (int k = 0; k < int(symbol_list.size()); ++k) {
    const art::Canvas c = art::symbol_picture(font, k);
    std::vector<uint8_t> rgba(size_t(c.w) * size_t(c.h) * 4, 0);
    for (size_t i = 0; i < c.px.size(); ++i) {
      if (c.px[i] == art::kSeeThrough) continue;
      const uint32_t v = pal[c.px[i] & 15];
      rgba[4 * i] = uint8_t(v >> 16);
      rgba[4 * i + 1] = uint8_t(v >> 8);
      rgba[4 * i + 2] = uint8_t(v);
      rgba[4 * i + 3] = 0xFF;
    }
    if (!png_write_rgba(folder + "/" + symbol_list[size_t(k)].name + ".png", rgba.data(), c.w, c.h, error))
      return false;
  }
  return true;
}

// The machine's pictures, named "t" + number in the machine's picture directory: the
// reels from the symbol pictures in `folder` (as mirda-tool reels makes them), the rest
// drawn here, its win plan with the small symbols of those pictures.
bool write_machine_pictures(const art::Font& font, const T_PRJAUT& machine,
                            const std::string& folder, std::string* error) {
  autsa.autodac[1] = &dacaut[1];
  uint32_t pal[16];
  if (s_farb_lad(1) != 0) {
    *error = std::string("cannot load the colour file ") + machine.farb_pfadnam;
    return false;
  }
  if (!machine_colours(1, 0, pal, error) || !write_symbols(font, folder, pal, error)) return false;
  const std::vector<ReelSymbol> symbol_list = reel_standard_symbols();
  std::vector<art::Canvas> pictures;
  if (!reel_symbols_load(folder, symbol_list, pal, false, &pictures, nullptr, error)) return false;
  std::vector<ReelPlace> places;
  for (int r = 0; r < 3; ++r)
    places.push_back(ReelPlace{mirda::kWalzeX[r] / 8, mirda::kWalzeY,
                             art::ReelMeasure{mirda::kWalzeB, mirda::kWalzeH, mirda::kSymbolAbstand}});
  int n = 0;
  if (!reel_pictures_write(machine, symbol_list, pictures, places, &n, error)) return false;
  // Where the win plan shows the symbols small and its prizes, for mirda-tool reels.
  std::string plan =
      "# The win plan's small symbols, redrawn by mirda-tool reels: base picture, lamp,\n"
      "# centre x y, colour of the plate, symbol\n";
  for (const art::PlanSymbol& p : art::win_plan_symbols())
    plan += std::to_string(p.picture) + " " + std::to_string(p.lamp) + " " + std::to_string(p.cx) + " " +
            std::to_string(p.cy) + " " + std::to_string(p.ground) + " " + art::kSymbolName[p.art] + "\n";
  plan +=
      "# Its prize plates, lettered by mirda-tool reels with what the win row pays: platte,\n"
      "# base picture, lamp, the box of the lettering x y w h, colour of the plate, win row\n";
  std::vector<std::string> texts;
  for (const art::PlanPlate& p : art::win_plan_plates()) {
    texts.push_back(reel_plate_text(machine, p.row));
    plan += "platte " + std::to_string(p.picture) + " " + std::to_string(p.lamp) + " " + std::to_string(p.x) +
            " " + std::to_string(p.y) + " " + std::to_string(p.w) + " " + std::to_string(p.h) + " " +
            std::to_string(p.ground) + " " + std::to_string(p.row) + "\n";
  }
  FILE* f = std::fopen((folder + "/GEWPLAN.TXT").c_str(), "wb");
  if (f == nullptr || std::fwrite(plan.data(), 1, plan.size(), f) != plan.size() || std::fclose(f) != 0) {
    *error = "cannot write " + folder + "/GEWPLAN.TXT";
    return false;
  }
  for (const art::MachinePicture& b : art::machine_pictures(font, pictures, texts)) {
    T_BILD* bz = art::to_image(b.c, b.x_col, b.y, b.w_cols, b.h, b.planes, b.pos_col, b.pos_y);
    if (bz == nullptr) {
      *error = "no memory for machine picture " + std::to_string(b.num);
      return false;
    }
    char name[16];
    std::snprintf(name, sizeof name, "t%d", b.num);
    int rc = s_bild_speich(bz, name, 1);
    s_bild_loesch(bz);
    if (rc != 0) {
      *error = "cannot write machine picture " + std::to_string(b.num);
      return false;
    }
  }
  return true;
}

// The machine MIRDA: the built-in project, with an event list that gives the plates,
// coins and panels of the picture their own hot rectangles with the left-click bit, so
// that the machine plays with the mouse as well as with the keys.
// Event 19's area: the speech bubbles and the character who speaks them.
constexpr mirda::Rechteck kBubbleArea = {mirda::kFigur.x1, mirda::kBlase.y1, mirda::kBlase.x2,
                                           mirda::kFigur.y2};

// Times a player can read: a speech bubble stays at least 2.5 s (46 cycles) unless it is
// closed, from the first game on (the bubble's wait then grows to the built-in 70 cycles
// over the first 100 games); "Leider nichts" shows for 1.5 s (28 cycles) instead of 13,
// and the dead wait before it is shortened by as much, so a game lasts as long as before.
constexpr uint16_t kBubbleMinCycles = 46;
constexpr uint16_t kNoWinCycles = 26;      // the no-win banner's first entry (then 2 more)
constexpr int16_t kBeforeNoWinCycles = 14;    // the wait before the no-win show (was 30)

// The wait word of the first entry of sequencer block `block`'s loop phase, or -1.
int ps_first_wait(const T_PRJAUT& m, int block) {
  constexpr uint16_t PS_KOPF = 0x0200, PS_S = 0x4000, PS_A = 0x2000, PS_EINTR = 0x0400;
  for (int i = 0; i + 5 < PS_DATEN_MAX; ++i)
    if (m.ps_daten[i] == (PS_KOPF | block) && m.ps_daten[i + 1] == PS_S && m.ps_daten[i + 2] == PS_A &&
        m.ps_daten[i + 3] == PS_EINTR)
      return i + 5;
  return -1;
}

bool readable_displays(T_PRJAUT* m) {
  if (m->zyk_werte[2] < kBubbleMinCycles) m->zyk_werte[2] = kBubbleMinCycles;
  if (m->zyk_werte[3] < kBubbleMinCycles) m->zyk_werte[3] = kBubbleMinCycles;
  const int w = ps_first_wait(*m, 4);
  if (w < 0) return false;
  m->ps_daten[w] = kNoWinCycles;
  for (T_PHWZYK& p : m->phw_zyk) {
    if (p.gew_phase == -1) break;
    if (p.sp_phase == 7 && p.gew_phase == 0) p.zyk_min = p.zyk_max = kBeforeNoWinCycles;
  }
  return true;
}

bool machine_project(T_PRJAUT* out) {
  T_PRJAUT& m = *out;
  m = prjaut;
  struct HotSpot {
    int event;
    mirda::Rechteck r;
  };
  using mirda::Rechteck;
  const HotSpot hot[] = {
      {12, {mirda::kPlatteStart.x1, mirda::kPlatteStart.y1, mirda::kPlatteStop.x2,
            mirda::kPlatteStop.y2}},              // start and reel stop: Start and Stop
      {11, mirda::kPlatteRisiko},                 // gamble
      {10, Rechteck{12, 92, 143, 395}},           // gamble: a click on the left ladder
      {13, mirda::kPlatteTeilen},                 // split
      {6, mirda::kPlatteAuszahlen},               // cash out
      {15, mirda::kMuenze[0]},                    // coins
      {16, mirda::kMuenze[1]},
      {17, mirda::kMuenze[2]},
      {18, mirda::kMuenze[3]},
      {19, kBubbleArea},                        // close the speech bubble
      {1, Rechteck{152, 388, 487, 415}},          // the win plan: the manual
      {2, Rechteck{152, 344, 487, 385}},          // the indicator lamps: the settings
      {5, mirda::kSchildTitel},                   // the title: program information
  };
  for (const HotSpot& h : hot) {
    T_EREIGSA& e = m.ergli[h.event];
    e.x1 = h.r.x1;
    e.y1 = h.r.y1;
    e.x2 = h.r.x2;
    e.y2 = h.r.y2;
    e.art = uint16_t(e.art | 0x01);
  }
  // Keys beside the built-in ones: Esc asks the end question, F1 opens the manual (the
  // reel and risk keys of this machine leave key group 0 unused, and events 0 and 1 come
  // before it in the search), and "t" splits: the blank of event 13 always goes to the
  // start key 12 first.
  m.ergli[0].art = uint16_t(m.ergli[0].art | 0x20);
  m.ergli[0].s_code = 0x01;  // Esc
  m.ergli[1].art = uint16_t(m.ergli[1].art | 0x20);
  m.ergli[1].s_code = 0x3B;  // F1
  m.ergli[13].art = uint16_t(m.ergli[13].art | 0x10);
  m.ergli[13].c_code[0] = 't';
  m.ergli[13].c_code[1] = 'T';
  return readable_displays(&m);
}

// The manual MIRDA.ANL from its German text source.
bool write_manual(const std::string& source, const char* path, std::string* error) {
  std::string text;
  if (!tool_read_file(source, &text)) {
    *error = "cannot open " + source;
    return false;
  }
  std::vector<uint8_t> anl;
  std::string why;
  if (!anl_from_text(text, &anl, &why)) {
    *error = source + ": " + why;
    return false;
  }
  PC_FILE* fp = pc_fopen(path, "w+b");
  if (fp == nullptr) {
    *error = std::string("cannot create ") + path;
    return false;
  }
  bool ok = pc_fwrite(anl.data(), 1, anl.size(), fp) == anl.size();
  ok = pc_fclose(fp) == 0 && ok;
  if (!ok) *error = std::string("cannot write ") + path;
  return ok;
}

// The hall RAVEDE: a project whose image list gives machine 0 the system pictures (message
// box 10-13, dialogs 15-19, loaded when shown) and names the ten background-save slots
// 0-9 (the file names of saves moved to disk). Its other tables are the machine's; the
// hall is never played.
T_PRJAUT hall_project() {
  T_PRJAUT hall = prjaut;
  std::snprintf(hall.aut_name, sizeof hall.aut_name, "RAVEDE V01.00");
  std::snprintf(hall.bild_pfad, sizeof hall.bild_pfad, "RAVEDE\\");
  std::snprintf(hall.farb_pfadnam, sizeof hall.farb_pfadnam, "RAVEDE\\RAVEDE.SHF");
  std::snprintf(hall.sdat_pfadnam, sizeof hall.sdat_pfadnam, "RAVEDE\\RAVEDE.SHD");
  std::snprintf(hall.anleit_pfad, sizeof hall.anleit_pfad, "RAVEDE\\RAVEDE.ANL");
  // The hall's own sounds (none): its pictures are the message box and the dialogs.
  std::snprintf(hall.sound_pfad, sizeof hall.sound_pfad, "RAVEDE\\SOUNDS\\");
  for (int k = 0; k < BILD_MAX; ++k) {
    T_BILALI& e = hall.bilali[k];
    e = T_BILALI{};
    e.num = -1;
    e.verw = -1;
    if (k <= 9) {
      e.num = int16_t(k);
      e.bsp = -1;
      std::snprintf(e.name, sizeof e.name, "HG%d", k);
    } else if ((k >= 10 && k <= 13) || (k >= 15 && k <= 19)) {
      e.num = int16_t(k);
      e.bsp = 1;
      std::snprintf(e.name, sizeof e.name, "t%d", k);
    }
  }
  hall.bilali[BILD_MAX - 1].num = -2;
  return hall;
}

}  // namespace

int verb_build_default(const std::vector<std::string>& args) {
  const std::string verb = "build-default";
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf(
        "usage: mirda-tool build-default DIR\n\n"
        "Writes the complete default game directory into DIR (created when missing):\n"
        "the hall RAVEDE, the machine MIRDA with its pictures and manual, ANLEIT.SAV.\n"
        "Existing files of the default machine are replaced; game files in\n"
        "MIRDA\\SPIELDAT are left alone. The hidden file .mirda.version holds the\n"
        "version that built the directory.\n");
    return 0;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    tool_error(verb, "usage: mirda-tool build-default DIR");
    return 2;
  }
  const std::string dir = args[0];
  std::string error;
  if (!make_host_dir(dir, &error)) {
    tool_error(verb, error);
    return 1;
  }
  // Not while a program plays in the directory.
  if (!pc_host_lock_dir(dir, &error)) {
    tool_error(verb, error);
    return 1;
  }
  for (const char* sub : {"/RAVEDE", "/MIRDA", "/MIRDA/BILDER", "/MIRDA/SOUNDS", "/MIRDA/SPIELDAT",
                          "/MIRDA/SYMBOLE", "/ANLEIT.SAV"})
    if (!make_host_dir(dir + sub, &error)) {
      tool_error(verb, error);
      return 1;
    }

  art::Font font;
  if (!art::load_font(tool_assets_dir() + "/font/vga8x16.txt", &font, &error)) {
    tool_error(verb, error);
    return 1;
  }

  pc_host_reset();
  pc_host_set_root(dir);
  ini_inidp();
  // The routines that write the files reach the projects through the machine set.
  autsa.autoprj[0] = &prjaut;
  autsa.autoprj[1] = &prjaut;

  if (!write_font(font, &error)) {
    tool_error(verb, error);
    return 1;
  }
  if (s_pconf_speich() != 0) {
    tool_error(verb, "cannot write the program configuration");
    return 1;
  }
  static T_PRJAUT hall;
  hall = hall_project();
  autsa.autoprj[0] = &hall;
  if (s_autoprj_speich(0) != 0) {
    tool_error(verb, "cannot write the hall's project file");
    return 1;
  }
  static T_PRJAUT machine;
  if (!machine_project(&machine)) {
    tool_error(verb, "the no-win show of the built-in project (sequencer block 4) is not where it was");
    return 1;
  }
  autsa.autoprj[1] = &machine;
  if (s_autoprj_speich(1) != 0) {
    tool_error(verb, "cannot write the machine's project file");
    return 1;
  }
  if (!write_colours(hall.farb_pfadnam, &error) || !write_colours(prjaut.farb_pfadnam, &error) ||
      !write_hall_pictures(font, &error) ||
      !write_machine_pictures(font, machine, dir + "/MIRDA/SYMBOLE", &error) ||
      !write_manual(tool_assets_dir() + "/mirda/anleitung.txt", prjaut.anleit_pfad, &error) ||
      !write_default_sounds(dir + "/MIRDA/SOUNDS", &error)) {
    tool_error(verb, error);
    return 1;
  }
  // The version stamp: an installed program renews a player's copy of the machine from
  // a default game directory with a newer one.
  const std::string stamp = dir + "/" + HOST_VERSION_STAMP;
  std::FILE* f = std::fopen(stamp.c_str(), "wb");
  if (!f || std::fputs(MIRDA_VERSION "\n", f) < 0 || std::fclose(f) != 0) {
    tool_error(verb, "cannot write " + stamp);
    return 1;
  }
  return 0;
}
