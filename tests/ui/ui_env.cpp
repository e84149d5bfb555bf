// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "data/globals.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/system_state.h"

namespace {

std::string g_dir;
uint32_t g_tick0 = 0;
// Sorted by tick, with events of equal tick in the order they were planned: ui_plan inserts that
// way, and run_plan takes from the front and stops at the first event not yet due.
std::vector<UiEvent> g_plan;
T_BIAUT* g_hall = nullptr;
// A wait that never ends would hang the test: after this many ticks it fails instead.
constexpr uint32_t UI_TICK_LIMIT = 200000;

void carry_out(const UiEvent& e) {
  switch (e.art) {
    case UiEvent::KEY:
      pc_host_push_key(uint8_t(e.a), uint8_t(e.b));
      break;
    case UiEvent::CHARACTER: {
      uint8_t sc = 0, ch = 0;
      // A character that no key gives is still delivered, with scan code 0 and the character
      // itself.
      if (!pc_host_key_for_char(uint8_t(e.a), &sc, &ch)) {
        sc = 0;
        ch = uint8_t(e.a);
      }
      pc_host_push_key(sc, ch);
      break;
    }
    case UiEvent::MOVE:
      pc_host_mouse_move(e.a, e.b);
      break;
    case UiEvent::PRESS:
      pc_host_mouse_button(e.a, true);
      break;
    case UiEvent::RELEASE:
      pc_host_mouse_button(e.a, false);
      break;
    // Runs inside the pump or inside ui_plan, so an action sees the screen as it stands at that
    // moment of the run.
    case UiEvent::ACTION:
      e.f();
      break;
  }
}

void run_plan() {
  const uint32_t now = ui_tick();
  while (!g_plan.empty() && g_plan.front().tick <= now) {
    // Copied and removed before it is carried out, because an action may call ui_plan, which
    // changes g_plan and enters run_plan again.
    const UiEvent e = g_plan.front();
    g_plan.erase(g_plan.begin());
    carry_out(e);
  }
}

void pump(int64_t, bool) {
  run_plan();
  if (ui_tick() > UI_TICK_LIMIT) {
    ADD_FAILURE() << "a wait for input did not end";
    // Recording a failure would not end the wait, so the whole process stops here with code 3 and
    // no destructors run.
    std::_Exit(3);
  }
}

// The system font's glyphs from the project's font source.
uint8_t g_glyph[256 * 16];
void load_glyphs() {
  std::FILE* f = std::fopen(MIRDA_SOURCE_DIR "/assets/font/vga8x16.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[256];
  int code = -1, row = 0;
  while (std::fgets(line, sizeof line, f)) {
    // A glyph row can also begin with '#', so only '#' followed by a blank counts as a comment.
    if (line[0] == '#' && line[1] == ' ') continue;  // a comment
    if (std::strncmp(line, "code ", 5) == 0) {
      code = std::atoi(line + 5);
      row = 0;
      continue;
    }
    // Skips rows before the first code line, rows of codes outside 0 to 255 and rows past the
    // sixteenth; this keeps the index below inside g_glyph.
    if (code < 0 || code > 255 || row >= 16 || (line[0] != '#' && line[0] != '.')) continue;
    uint8_t b = 0;
    // The leftmost column becomes bit 7: "##......" gives 0xC0.
    for (int j = 0; j < 8; ++j)
      if (line[j] == '#') b = uint8_t(b | (0x80 >> j));
    g_glyph[code * 16 + row++] = b;
  }
  std::fclose(f);
}

// Bit p of the colour decides whether plane p is filled with ones or zeros: colour 6 (binary 0110)
// sets planes 1 and 2. In mode 1 each plane has its own pointer and a null one is skipped;
// otherwise the four planes follow one another, n bytes apart.
void fill_area(T_BILD* bz, int colour) {
  const size_t n = size_t(bz->b) * size_t(bz->h);
  if (bz->sp_mode == 1) {
    for (int p = 0; p < 4; ++p)
      if (uint8_t* d = bild_pl_zeig(bz, p)) std::memset(d, (colour >> p) & 1 ? 0xFF : 0, n);
  } else {
    uint8_t* d = bild_pl_zeig(bz, 0);
    for (int p = 0; p < 4; ++p) std::memset(d + size_t(p) * n, (colour >> p) & 1 ? 0xFF : 0, n);
  }
}

// The width b is in bytes of 8 pixels, so 52 means 416 pixels. g_hall must exist already, and its
// record keeps the pointer to the new picture.
void hall_picture(int nr, int x, int y, int b, int h, int colour) {
  T_BILD* bz = bild_neu(1, 0x0F, x, y, b, h);
  ASSERT_NE(bz, nullptr);
  fill_area(bz, colour);
  T_BISA& s = g_hall->bildsatz[nr];
  s.bsp = 2;
  s.verw = -1;
  s.bilddaten = bz;
}

}  // namespace

void ui_env_setup() {
  char pattern[] = "/tmp/mirda_ui_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  g_dir = pattern;
  g_plan.clear();
  systest::reset_system();
  pc_host_reset();
  pc_host_set_root(g_dir);
  pc_host_set_pump(pump);
  ASSERT_EQ(setgraphik(1), 0);
  std::strcpy(fehl_dat, "FEHLER.TXT");

  // The system font, 16 characters per font row.
  load_glyphs();
  font_z = bild_neu(0, 0x01, 0, 0, 16, 256);
  ASSERT_NE(font_z, nullptr);
  uint8_t* f = bild_pl_zeig(font_z, 0);
  // The font picture is 16 bytes wide, so one row of 16 characters takes 256 bytes and the next
  // scan line of a glyph lies 16 bytes on. 'A' (65) is in row 4, column 1: its lines start at
  // 1025, 1041 and so on.
  for (int k = 0; k < 256; ++k)
    for (int i = 0; i < 16; ++i) f[(k / 16) * 256 + (k % 16) + i * 16] = g_glyph[k * 16 + i];

  // The hall: message box body, its button rows, the dialog pictures.
  g_hall = static_cast<T_BIAUT*>(std::calloc(1, sizeof(T_BIAUT)));
  g_hall->max = BILD_MAX;
  // Marks every record as empty first; the hall_picture calls below then overwrite the ones that
  // get a picture.
  for (int i = 0; i < BILD_MAX; ++i) {
    g_hall->bildsatz[i].bsp = -1;
    g_hall->bildsatz[i].verw = -1;
  }
  autsa.autosatz[0] = g_hall;
  // Both slots share the global records, so a test that changes autouser or dynaut also changes
  // what machine 1 uses.
  autsa.autoprj[0] = autsa.autoprj[1] = &prjaut;
  autsa.autodyn[0] = autsa.autodyn[1] = &dynaut;
  autsa.autouser[0] = autsa.autouser[1] = &autouser;
  autsa.akt = autsa.angez = autsa.bearb = 1;
  hall_picture(10, 0, 0, 52, 114, UI_PICTURE_COLOUR);
  for (int k = 1; k <= 3; ++k) hall_picture(10 + k, 0, 114, 52, 24, UI_BUTTON_COLOUR);
  hall_picture(15, 0, 0, 43, 211, UI_PICTURE_COLOUR);
  hall_picture(16, 0, 0, 71, 333, UI_PICTURE_COLOUR);
  hall_picture(17, 0, 0, 29, 167, UI_PICTURE_COLOUR);
  hall_picture(18, 0, 0, 34, 196, UI_PICTURE_COLOUR);
  hall_picture(19, 0, 0, 36, 126, UI_PICTURE_COLOUR);
  // Saved backgrounds stay in memory; all slots free.
  prg_conf.h_ret_save = 0;
  for (T_H_RET& h : h_ret_dat) h = T_H_RET{-1, -1, -1};

  // A screen that is not a single colour, so a restore can be checked.
  for (int y = 0; y < 480; y += 16) {
    // Selects the sequencer's map mask register; the writes to 0x3C5 below then choose the one
    // plane that receives the bytes.
    pc_outp(0x3C4, 2);
    for (int x = 0; x < 80; ++x) {
      // Every third cell has colour 14, shifted by one cell per row: columns 0, 3, 6 in the first
      // row, 2, 5, 8 in the second.
      const int c = ((x + y / 16) % 3 == 0) ? 14 : UI_GROUND_COLOUR;
      for (int p = 0; p < 4; ++p) {
        pc_outp(0x3C5, uint8_t(1 << p));
        for (int l = 0; l < 16; ++l)
          pc_vram_write(uint16_t((y + l) * 80 + x), (c >> p) & 1 ? 0xFF : 0x00);
      }
    }
  }
  // Enables all four planes again, or later drawing would reach only plane 3.
  pc_outp(0x3C5, 0x0F);
  pc_host_mouse_move(0, 0);
  // Taken last, so that tick 0 is the end of the set-up.
  g_tick0 = pc_ticks();
}

const std::string& ui_env_dir() { return g_dir; }

std::string ui_log() {
  std::FILE* f = std::fopen((g_dir + "/FEHLER.TXT").c_str(), "rb");
  if (f == nullptr) return "";
  std::string s;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

uint32_t ui_tick() { return pc_ticks() - g_tick0; }

void ui_plan(const std::vector<UiEvent>& events) {
  for (const UiEvent& e : events) {
    auto it = g_plan.begin();
    while (it != g_plan.end() && it->tick <= e.tick) ++it;
    g_plan.insert(it, e);
  }
  // Events already due take effect before the caller goes on, so their keys are waiting when the
  // tested function starts.
  run_plan();
}

UiEvent ui_key(int scancode, int ch, uint32_t t) { return {UiEvent::KEY, t, scancode, ch}; }
UiEvent ui_char(int ch, uint32_t t) { return {UiEvent::CHARACTER, t, ch, 0}; }
UiEvent ui_move(int x, int y, uint32_t t) { return {UiEvent::MOVE, t, x, y}; }
UiEvent ui_press(int button, uint32_t t) { return {UiEvent::PRESS, t, button, 0}; }
UiEvent ui_release(int button, uint32_t t) { return {UiEvent::RELEASE, t, button, 0}; }
UiEvent ui_action(std::function<void()> f, uint32_t t) {
  return {UiEvent::ACTION, t, 0, 0, std::move(f)};
}

// Here t counts from now, while the single-event shortcuts take an absolute tick: with t = 2 at
// tick 10 the move comes at 12, the press at 13 and the release at 14.
void ui_click(int x, int y, uint32_t t, int button) {
  const uint32_t t0 = ui_tick() + t;
  ui_plan({ui_move(x, y, t0), ui_press(button, t0 + 1), ui_release(button, t0 + 2)});
}

void ui_text(const char* cp437, uint32_t t) {
  const uint32_t t0 = ui_tick() + t;
  std::vector<UiEvent> v;
  // The cast keeps CP437 codes above 127 from turning negative.
  for (uint32_t i = 0; cp437[i]; ++i) v.push_back(ui_char((unsigned char)cp437[i], t0 + i));
  ui_plan(v);
}

std::vector<uint8_t> ui_screen() {
  std::vector<uint8_t> v(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) v[size_t(y) * 640 + size_t(x)] = uint8_t(pc_host_pixel_colour(x, y));
  return v;
}

int ui_colour_count(int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += pc_host_pixel_colour(x, y) == c;
  return n;
}

bool ui_char_present(int x, int y, unsigned char ch, int vg, int hg) {
  for (int i = 0; i < 16; ++i) {
    const uint8_t g = g_glyph[ch * 16 + i];
    for (int j = 0; j < 8; ++j) {
      // Both colours must match exactly, so this fails over a mixed background; ui_text_read
      // checks only the ink.
      const int want = (g >> (7 - j)) & 1 ? vg : hg;
      if (pc_host_pixel_colour(x + j, y + i) != want) return false;
    }
  }
  return true;
}

std::string ui_text_read(int x, int y, int n, int vg) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    // A '?' in the result can thus be a real question mark or a cell that matched nothing.
    char gefunden = '?';
    // Codes are tried upwards from the blank, so among characters with the same glyph the lowest
    // is returned.
    for (int ch = 32; ch < 256; ++ch) {
      bool fits = true;
      for (int i = 0; i < 16 && fits; ++i) {
        const uint8_t g = g_glyph[ch * 16 + i];
        for (int j = 0; j < 8 && fits; ++j) {
          // Any colour other than vg counts as background, so text can be read over a picture or a
          // pattern.
          const bool ink = pc_host_pixel_colour(x + 8 * k + j, y + i) == vg;
          fits = ink == bool((g >> (7 - j)) & 1);
        }
      }
      if (fits) {
        gefunden = char(ch);
        break;
      }
    }
    s += gefunden;
  }
  return s;
}
