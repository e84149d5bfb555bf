// SPDX-License-Identifier: GPL-3.0-or-later
// The window front-end (SDL2): presents the picture when it changed, at most once per
// display refresh, turns host keys and the mouse into PC input, and sleeps in
// SDL_WaitEventTimeout while the program waits.
//
// SDL is loaded with dlopen when the first window opens (host/sdl.h).
//
// Two ways to present. With a renderer that draws on a graphics card the picture goes
// into a texture, scaled by the card. Where the only renderer draws in software (no
// card, or OpenGL on a software rasteriser, as under Xvfb or in a virtual machine) that
// scaling and SDL's present cost many times the program's own work, so the window
// writes the scaled picture into its own pixels (SDL's window surface, shared memory
// with the X server) and hands over only the rectangles that changed.
// MIRDA_PRESENT=surface or =renderer overrides the choice.
//
// The picture keeps its 4:3 shape in any window size and fills it as far as that allows,
// with sharp pixels at any factor: at a whole factor every picture pixel becomes a block
// of window pixels; otherwise each window pixel takes the share of the (at most two)
// picture pixels it covers in each direction, so that every picture column and row gets
// the same width and only the pixels on their borders are mixed ("sharp bilinear", the
// same as a nearest-neighbour enlargement to the next whole factor smoothly reduced to
// the final size). picture_scale = whole keeps to whole multiples with black borders.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "data/globals.h"
#include "host/audio.h"
#include "host/png.h"
#include "host/script.h"
#include "host/sdl.h"
#include "host/signals.h"
#include "host/window.h"
#include "host/window_x11.h"
#include "platform/pc.h"
#include "platform/pc_host.h"

namespace {

constexpr const char* kTitle = "TALVO-MIRDA";
constexpr uint64_t kNotifyMs = 4000;  // how long a message stays in the title
constexpr int kFrameW = 8, kFrameH = 40;  // a window manager's frame, as a guess

SDL_Window* g_win = nullptr;
SDL_Renderer* g_ren = nullptr;  // renderer path (nullptr: window surface)
SDL_Texture* g_tex = nullptr;
SDL_Texture* g_big = nullptr;  // renderer, sharp: the picture at the next whole factor
std::string g_path_name;
bool g_picture_whole = false;  // picture_scale = whole
bool g_keep_placement = false;  // window_close writes scale and position to mirda.ini
WindowView g_view{0, 0, PC_SCREEN_W, PC_SCREEN_H};
int g_win_w = PC_SCREEN_W, g_win_h = PC_SCREEN_H;
bool g_fake_fullscreen = false;  // fullscreen by hand, without a window manager
int g_saved_x = 0, g_saved_y = 0, g_saved_w = 0, g_saved_h = 0;  // window before it
std::vector<uint32_t> g_rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
std::vector<uint32_t> g_shown_rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
bool g_have_shown = false;  // g_shown_rgb holds what the window shows
uint64_t g_frames = 0;
uint64_t g_shown_gen = 0;
uint64_t g_last_present_ms = 0;
int g_refresh_ms = 16;
int g_cursor_shown = -1;  // host pointer state set last (-1: not yet)
uint64_t g_notify_until = 0;
uint64_t g_fullscreen_check_ms = 0;  // when to look whether fullscreen took
uint8_t g_last_scan = 0;  // PC scan code of the last key that will bring text
bool g_skip_text = false;  // the text of the last key is not typed (Alt with a letter)
int g_rec_x = -1, g_rec_y = -1;
uint32_t g_rec_move_tick = 0;
bool g_pending_move = false;
// Scaling tables of the window surface: first window column of every picture column
// (641 entries) and of every picture row (481), and the picture column of every window
// column of the view.
std::vector<int> g_col_start, g_row_start, g_src_col;
// The sharp scaling (a view that is no whole multiple and not smaller than the picture):
// for every window column of the view its first picture column and that column's share
// (0..256; the rest is the next column's), the same for the rows.
bool g_sharp = false;
std::vector<int> g_sharp_col, g_sharp_colw, g_sharp_row, g_sharp_roww;

// The sources and shares of a view of `n` window pixels over `m` picture pixels.
void sharp_table(int n, int m, std::vector<int>* src, std::vector<int>* share) {
  src->assign(size_t(n), 0);
  share->assign(size_t(n), 256);
  for (int i = 0; i < n; ++i) {
    // window pixel i covers picture [i*m/n, (i+1)*m/n): in units of 1/n of a picture pixel
    const int64_t a = int64_t(i) * m, b = a + m;
    int c = int(a / n);
    if (c >= m) c = m - 1;
    (*src)[size_t(i)] = c;
    const int64_t grenze = int64_t(c + 1) * n;
    if (b > grenze && c + 1 < m) (*share)[size_t(i)] = int((grenze - a) * 256 / m);
  }
}

// The renderer's sharp scaling: a target texture at the next whole factor above the view
// (filled with nearest neighbours), drawn to the view with linear filtering. None for a
// view at a whole factor or below the picture's size, or when the renderer has no
// target textures (then nearest neighbours all the way).
void renderer_scale_setup() {
  if (g_big) sdl.SDL_DestroyTexture(g_big);
  g_big = nullptr;
  if (!g_sharp) return;
  int f = (g_view.w + PC_SCREEN_W - 1) / PC_SCREEN_W;
  if (f > 8) f = 8;
  g_big = sdl.SDL_CreateTexture(g_ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, PC_SCREEN_W * f,
                                PC_SCREEN_H * f);
  if (!g_big) return;
  if (sdl.SDL_SetTextureScaleMode(g_big, SDL_ScaleModeLinear) != 0 ||
      sdl.SDL_SetTextureScaleMode(g_tex, SDL_ScaleModeNearest) != 0) {
    sdl.SDL_DestroyTexture(g_big);
    g_big = nullptr;
  }
}

// a * w + b * (256 - w), per colour channel of 0x00RRGGBB.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
  if (w >= 256) return a;
  const uint32_t v = 256 - w;
  const uint32_t rb = ((a & 0xFF00FFu) * w + (b & 0xFF00FFu) * v) >> 8 & 0xFF00FFu;
  const uint32_t g = ((a & 0x00FF00u) * w + (b & 0x00FF00u) * v) >> 8 & 0x00FF00u;
  return rb | g;
}

// SDL scan codes (USB usage positions) to PC scan codes of set 1.
uint8_t pc_scan(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return kLetters[s - SDL_SCANCODE_A];
  }
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return uint8_t(0x02 + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return uint8_t(0x3B + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0: return 0x0B;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 0x53;
    default: return 0;
  }
}

// Keys that bring no text: their character comes with the key.
bool key_without_text(SDL_Scancode s, uint8_t* ch) {
  switch (s) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: *ch = 0x0D; return true;
    case SDL_SCANCODE_ESCAPE: *ch = 0x1B; return true;
    case SDL_SCANCODE_BACKSPACE: *ch = 0x08; return true;
    case SDL_SCANCODE_TAB: *ch = 0x09; return true;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN: case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_END: case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
      *ch = 0;
      return true;
    default:
      if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) { *ch = 0; return true; }
      return false;
  }
}

void push(uint8_t scan, uint8_t ch) {
  if (pc_host_push_key(scan, ch)) rec_key(scan, ch);
}


void flush_recorded_move() {
  if (g_pending_move) {
    rec_move(g_rec_x, g_rec_y);
    g_pending_move = false;
  }
}

void on_button_sent(int button, bool down, int x, int y) {
  g_pending_move = false;
  if (button > 1) return;
  if (down) {
    rec_press(x, y, button == 1);
  } else {
    PC_MOUSE_STATE m;
    pc_host_mouse_state(&m);
    if (!(m.buttons & 3)) rec_release();
  }
}

void screenshot() {
  pc_mkdir("SCREENS");
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "SCREENS\\SHOT%04d.PNG", n);
    // Made beneath the game directory's handle, never over a file of that name.
    const int fd = pc_host_create_file(name);
    if (fd < 0 && errno == EEXIST) continue;
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f && fd >= 0) close(fd);
    if (!f || !screenshot_write_to(f, name)) {
      std::fprintf(stderr, "mirda: cannot write %s\n", name);
      return;
    }
    pc_notify((std::string("Bildschirmfoto ") + name).c_str());
    return;
  }
}

bool fullscreen_now() {
  return g_fake_fullscreen || (sdl.SDL_GetWindowFlags(g_win) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Where the picture goes in the window as it is now; the next frame draws it whole.
void update_view() {
  sdl.SDL_GetWindowSize(g_win, &g_win_w, &g_win_h);
  if (g_win_w < 1) g_win_w = 1;
  if (g_win_h < 1) g_win_h = 1;
  g_view = window_view(g_win_w, g_win_h, !g_picture_whole);
  const bool ganz = g_view.w % PC_SCREEN_W == 0 && g_view.h % PC_SCREEN_H == 0 &&
                    g_view.w / PC_SCREEN_W == g_view.h / PC_SCREEN_H;
  g_sharp = !ganz && g_view.w >= PC_SCREEN_W && g_view.h >= PC_SCREEN_H;
  if (g_sharp) {
    sharp_table(g_view.w, PC_SCREEN_W, &g_sharp_col, &g_sharp_colw);
    sharp_table(g_view.h, PC_SCREEN_H, &g_sharp_row, &g_sharp_roww);
  }
  if (g_ren) renderer_scale_setup();
  g_col_start.assign(PC_SCREEN_W + 1, 0);
  g_row_start.assign(PC_SCREEN_H + 1, 0);
  for (int x = 0; x <= PC_SCREEN_W; ++x) g_col_start[size_t(x)] = g_view.x + x * g_view.w / PC_SCREEN_W;
  for (int y = 0; y <= PC_SCREEN_H; ++y) g_row_start[size_t(y)] = g_view.y + y * g_view.h / PC_SCREEN_H;
  g_src_col.assign(size_t(g_view.w), 0);
  for (int x = 0; x < PC_SCREEN_W; ++x)
    for (int c = g_col_start[size_t(x)]; c < g_col_start[size_t(x) + 1]; ++c) g_src_col[size_t(c - g_view.x)] = x;
  g_shown_gen = 0;
  g_have_shown = false;
}

// A window position in picture pixels.
void to_picture(int wx, int wy, int* x, int* y) {
  int px = g_view.w > 0 ? int(int64_t(wx - g_view.x) * PC_SCREEN_W / g_view.w) : 0;
  int py = g_view.h > 0 ? int(int64_t(wy - g_view.y) * PC_SCREEN_H / g_view.h) : 0;
  *x = px < 0 ? 0 : px >= PC_SCREEN_W ? PC_SCREEN_W - 1 : px;
  *y = py < 0 ? 0 : py >= PC_SCREEN_H ? PC_SCREEN_H - 1 : py;
}

void switch_fullscreen() {
  if (g_fake_fullscreen) {
    g_fake_fullscreen = false;
    sdl.SDL_SetWindowBordered(g_win, SDL_TRUE);
    sdl.SDL_SetWindowSize(g_win, g_saved_w, g_saved_h);
    sdl.SDL_SetWindowPosition(g_win, g_saved_x, g_saved_y);
  } else if (sdl.SDL_GetWindowFlags(g_win) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    sdl.SDL_SetWindowFullscreen(g_win, 0);
  } else {
    sdl.SDL_GetWindowPosition(g_win, &g_saved_x, &g_saved_y);
    sdl.SDL_GetWindowSize(g_win, &g_saved_w, &g_saved_h);
    sdl.SDL_SetWindowFullscreen(g_win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    g_fullscreen_check_ms = sdl.SDL_GetTicks64() + 600;
  }
  update_view();
}

// Without a window manager nobody makes the window fullscreen: 600 ms after the switch it
// still has its old size. Then it covers its display by hand, without a frame.
void check_fullscreen_took() {
  g_fullscreen_check_ms = 0;
  if (g_fake_fullscreen || !(sdl.SDL_GetWindowFlags(g_win) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  SDL_Rect b;
  int d = sdl.SDL_GetWindowDisplayIndex(g_win);
  if (d < 0 || sdl.SDL_GetDisplayBounds(d, &b) != 0) return;
  int w, h;  // (SDL says the size it asked for: the X server's is the one that counts)
  if (!window_x11_size(g_win, &w, &h)) sdl.SDL_GetWindowSize(g_win, &w, &h);
  // Nothing happened at all (a window manager on its way has moved something by now).
  if ((w == b.w && h == b.h) || w != g_saved_w || h != g_saved_h) return;
  sdl.SDL_SetWindowFullscreen(g_win, 0);
  g_fake_fullscreen = true;
  sdl.SDL_SetWindowBordered(g_win, SDL_FALSE);
  sdl.SDL_SetWindowPosition(g_win, b.x, b.y);
  sdl.SDL_SetWindowSize(g_win, b.w, b.h);
  update_view();
}

void handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      pc_host_request_close();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        update_view();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        g_shown_gen = 0;
        g_have_shown = false;
      }
      break;
    case SDL_KEYDOWN: {
      g_skip_text = false;
      SDL_Scancode s = e.key.keysym.scancode;
      if ((s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
        if (!e.key.repeat) switch_fullscreen();
        break;
      }
      if (s == SDL_SCANCODE_F12) {
        if (!e.key.repeat) screenshot();
        break;
      }
      if (s == SDL_SCANCODE_F11) {
        if (!e.key.repeat) audio_toggle_mute();
        break;
      }
      uint8_t scan = pc_scan(s), ch;
      if (!scan) break;
      bool keypad_moves = s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_PERIOD &&
                          s != SDL_SCANCODE_KP_5 && !(e.key.keysym.mod & KMOD_NUM);
      if (keypad_moves) {  // keypad without Num Lock: the cursor keys
        flush_recorded_move();
        push(scan, 0);
      } else if (key_without_text(s, &ch)) {
        flush_recorded_move();
        push(scan, ch);
      } else if (e.key.keysym.mod & KMOD_CTRL && s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        flush_recorded_move();
        push(scan, uint8_t(s - SDL_SCANCODE_A + 1));
      } else if ((e.key.keysym.mod & KMOD_LALT) && s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        // Alt with a letter: its scan code without a character (the hot keys of a dialog
        // whose text field has the keys); the text the desktop may send with it is not
        // typed.
        flush_recorded_move();
        push(scan, 0);
        g_last_scan = 0;
        g_skip_text = true;
      } else {
        g_last_scan = scan;  // the character follows as text input
      }
      break;
    }
    case SDL_TEXTINPUT: {
      if (g_skip_text) {
        g_skip_text = false;
        break;
      }
      std::string t = cp437::from_utf8(e.text.text);
      flush_recorded_move();
      for (unsigned char c : t) {
        uint8_t scan, ch;
        if (!pc_host_key_for_char(c, &scan, &ch)) { scan = g_last_scan; ch = c; }
        if (g_last_scan && t.size() == 1) scan = g_last_scan;
        push(scan, ch);
      }
      g_last_scan = 0;
      break;
    }
    case SDL_MOUSEMOTION: {
      int x, y;
      to_picture(e.motion.x, e.motion.y, &x, &y);
      mouse_queue_move(x, y, int64_t(sdl.SDL_GetTicks64()));
      if (rec_active()) {
        g_rec_x = x;
        g_rec_y = y;
        g_pending_move = true;
        if (pc_ticks() != g_rec_move_tick) {
          g_rec_move_tick = pc_ticks();
          flush_recorded_move();
        }
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b < 0) break;
      int x, y;
      to_picture(e.button.x, e.button.y, &x, &y);
      mouse_queue_button(b, e.type == SDL_MOUSEBUTTONDOWN, x, y, int64_t(sdl.SDL_GetTicks64()));
      break;
    }
    default: break;
  }
}

// The host's pointer shows while the program's own is hidden (the program's is drawn
// into the picture when it shows).
void update_host_pointer() {
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  int want = m.show_count >= 0 ? 0 : 1;
  if (want == g_cursor_shown) return;
  sdl.SDL_ShowCursor(want ? SDL_ENABLE : SDL_DISABLE);
  g_cursor_shown = want;
}

// The title is the name of the machine in play (its project's aut_name, as its author
// wrote it) once the project is loaded, else the program's name; a message follows it
// for a few seconds.
std::string g_title = kTitle;

std::string machine_title() {
  const T_PRJAUT* p = autsa.autoprj[1];
  if (p == nullptr) return kTitle;
  std::string name(p->aut_name, strnlen(p->aut_name, AUT_NAME_LEN));
  while (!name.empty() && (name.back() == ' ' || uint8_t(name.back()) < 0x20)) name.pop_back();
  for (char& c : name)
    if (uint8_t(c) < 0x20) c = ' ';
  return name.empty() ? std::string(kTitle) : cp437::to_utf8(name.c_str());
}

void follow_machine_title() {
  std::string t = machine_title();
  if (t == g_title) return;
  g_title = std::move(t);
  if (!g_notify_until) sdl.SDL_SetWindowTitle(g_win, g_title.c_str());
}

void restore_title_when_due(uint64_t now) {
  follow_machine_title();
  if (g_notify_until && now >= g_notify_until) {
    g_notify_until = 0;
    sdl.SDL_SetWindowTitle(g_win, g_title.c_str());
  }
}

// Bands of picture rows that changed since the last frame, each with the columns that
// changed in it; everything when nothing is shown yet.
struct Band {
  int y0, y1, x0, x1;
};

void changed_bands(std::vector<Band>* bands) {
  bands->clear();
  if (!g_have_shown) {
    bands->push_back({0, PC_SCREEN_H, 0, PC_SCREEN_W});
    return;
  }
  for (int y = 0; y < PC_SCREEN_H; ++y) {
    const uint32_t* a = &g_rgb[size_t(y) * PC_SCREEN_W];
    const uint32_t* b = &g_shown_rgb[size_t(y) * PC_SCREEN_W];
    if (std::memcmp(a, b, PC_SCREEN_W * 4) == 0) continue;
    int x0 = 0, x1 = PC_SCREEN_W;
    while (a[x0] == b[x0]) ++x0;
    while (a[x1 - 1] == b[x1 - 1]) --x1;
    if (!bands->empty() && bands->back().y1 == y) {
      Band& k = bands->back();
      k.y1 = y + 1;
      if (x0 < k.x0) k.x0 = x0;
      if (x1 > k.x1) k.x1 = x1;
    } else {
      bands->push_back({y, y + 1, x0, x1});
    }
  }
  if (bands->size() > 64) {  // scattered changes: one rectangle around them all
    Band all = bands->front();
    for (const Band& k : *bands) {
      if (k.x0 < all.x0) all.x0 = k.x0;
      if (k.x1 > all.x1) all.x1 = k.x1;
      all.y1 = k.y1;
    }
    bands->assign(1, all);
  }
}

// Writes the changed bands, scaled, into the window's own pixels and hands them over.
bool present_surface(const std::vector<Band>& bands, bool whole) {
  SDL_Surface* s = sdl.SDL_GetWindowSurface(g_win);
  if (!s || s->format->BytesPerPixel != 4) return false;
  if (SDL_MUSTLOCK(s) && sdl.SDL_LockSurface(s) != 0) return false;
  const SDL_PixelFormat* f = s->format;
  const bool plain = f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0;
  const uint32_t alpha = f->Amask;
  auto conv = [&](uint32_t p) -> uint32_t {
    if (plain) return p | alpha;
    return (p >> 16 & 0xFF) << f->Rshift | (p >> 8 & 0xFF) << f->Gshift | (p & 0xFF) << f->Bshift | alpha;
  };
  uint8_t* pixels = static_cast<uint8_t*>(s->pixels);
  const int sw = s->w < g_win_w ? s->w : g_win_w, sh = s->h < g_win_h ? s->h : g_win_h;
  if (whole) {  // black borders round the picture
    for (int y = 0; y < s->h; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(s->pitch));
      for (int x = 0; x < s->w; ++x) row[x] = alpha;
    }
  }
  std::vector<SDL_Rect> rects;
  if (g_sharp) {
    // A window pixel mixes up to two picture pixels each way: a changed band reaches one
    // picture pixel further on every side.
    const int vx0 = g_view.x > 0 ? g_view.x : 0, vy0 = g_view.y > 0 ? g_view.y : 0;
    const int vx1 = g_view.x + g_view.w < sw ? g_view.x + g_view.w : sw;
    const int vy1 = g_view.y + g_view.h < sh ? g_view.y + g_view.h : sh;
    for (const Band& k : bands) {
      int dx0 = g_col_start[size_t(k.x0 > 0 ? k.x0 - 1 : 0)];
      int dx1 = g_col_start[size_t(k.x1 < PC_SCREEN_W ? k.x1 + 1 : PC_SCREEN_W)];
      int r0 = g_row_start[size_t(k.y0 > 0 ? k.y0 - 1 : 0)];
      int r1 = g_row_start[size_t(k.y1 < PC_SCREEN_H ? k.y1 + 1 : PC_SCREEN_H)];
      if (dx0 < vx0) dx0 = vx0;
      if (dx1 > vx1) dx1 = vx1;
      if (r0 < vy0) r0 = vy0;
      if (r1 > vy1) r1 = vy1;
      if (dx0 >= dx1 || r0 >= r1) continue;
      int vorige = -1;  // the picture row of the last window row that was one row alone
      for (int r = r0; r < r1; ++r) {
        const int j = r - g_view.y;
        const int ya = g_sharp_row[size_t(j)];
        const uint32_t wy = uint32_t(g_sharp_roww[size_t(j)]);
        const uint32_t* a = &g_rgb[size_t(ya) * PC_SCREEN_W];
        const uint32_t* b = &g_rgb[size_t(ya + 1 < PC_SCREEN_H ? ya + 1 : ya) * PC_SCREEN_W];
        uint32_t* dst = reinterpret_cast<uint32_t*>(pixels + size_t(r) * size_t(s->pitch));
        if (wy >= 256 && ya == vorige) {  // the same as the row above
          std::memcpy(dst + dx0, reinterpret_cast<uint32_t*>(pixels + size_t(r - 1) * size_t(s->pitch)) + dx0,
                      size_t(dx1 - dx0) * 4);
          continue;
        }
        vorige = wy >= 256 ? ya : -1;
        for (int x = dx0; x < dx1; ++x) {
          const int i = x - g_view.x;
          const int xa = g_sharp_col[size_t(i)];
          const int xb = xa + 1 < PC_SCREEN_W ? xa + 1 : xa;
          const uint32_t wx = uint32_t(g_sharp_colw[size_t(i)]);
          uint32_t p = mix(a[xa], a[xb], wx);
          if (wy < 256) p = mix(p, mix(b[xa], b[xb], wx), wy);
          dst[x] = conv(p);
        }
      }
      rects.push_back(SDL_Rect{dx0, r0, dx1 - dx0, r1 - r0});
    }
  }
  if (!g_sharp) for (const Band& k : bands) {
    int dx0 = g_col_start[size_t(k.x0)], dx1 = g_col_start[size_t(k.x1)];
    if (dx1 > sw) dx1 = sw;
    if (dx0 < 0) dx0 = 0;
    if (dx0 >= dx1) continue;
    int top = -1, bottom = -1;
    for (int y = k.y0; y < k.y1; ++y) {
      int r0 = g_row_start[size_t(y)], r1 = g_row_start[size_t(y) + 1];
      if (r0 < 0) r0 = 0;
      if (r1 > sh) r1 = sh;
      if (r0 >= r1) continue;
      const uint32_t* src = &g_rgb[size_t(y) * PC_SCREEN_W];
      uint32_t* dst = reinterpret_cast<uint32_t*>(pixels + size_t(r0) * size_t(s->pitch));
      for (int x = dx0; x < dx1; ++x) dst[x] = conv(src[g_src_col[size_t(x - g_view.x)]]);
      for (int r = r0 + 1; r < r1; ++r)
        std::memcpy(reinterpret_cast<uint32_t*>(pixels + size_t(r) * size_t(s->pitch)) + dx0, dst + dx0,
                    size_t(dx1 - dx0) * 4);
      if (top < 0) top = r0;
      bottom = r1;
    }
    if (top >= 0) rects.push_back(SDL_Rect{dx0, top, dx1 - dx0, bottom - top});
  }
  if (SDL_MUSTLOCK(s)) sdl.SDL_UnlockSurface(s);
  if (whole) {
    rects.assign(1, SDL_Rect{0, 0, s->w, s->h});
  }
  if (rects.empty()) return true;
  return sdl.SDL_UpdateWindowSurfaceRects(g_win, rects.data(), int(rects.size())) == 0;
}

void present_renderer(const std::vector<Band>& bands) {
  SDL_Rect r{0, bands.front().y0, PC_SCREEN_W, bands.back().y1 - bands.front().y0};
  sdl.SDL_UpdateTexture(g_tex, &r, &g_rgb[size_t(r.y) * PC_SCREEN_W], PC_SCREEN_W * 4);
  SDL_Texture* quelle = g_tex;
  if (g_big) {  // sharp: nearest to the next whole factor, then smoothly to the view
    sdl.SDL_SetRenderTarget(g_ren, g_big);
    sdl.SDL_RenderCopy(g_ren, g_tex, nullptr, nullptr);
    sdl.SDL_SetRenderTarget(g_ren, nullptr);
    quelle = g_big;
  }
  sdl.SDL_SetRenderDrawColor(g_ren, 0, 0, 0, 255);
  sdl.SDL_RenderClear(g_ren);
  SDL_Rect dst{g_view.x, g_view.y, g_view.w, g_view.h};
  sdl.SDL_RenderCopy(g_ren, quelle, nullptr, &dst);
  sdl.SDL_RenderPresent(g_ren);
}

bool present_if_changed(bool at_once = false) {
  uint64_t now = sdl.SDL_GetTicks64();
  restore_title_when_due(now);
  if (g_fullscreen_check_ms && now >= g_fullscreen_check_ms) check_fullscreen_took();
  update_host_pointer();
  uint64_t gen = pc_host_picture_generation();
  if (gen == g_shown_gen) return false;
  if (!at_once && now - g_last_present_ms < uint64_t(g_refresh_ms)) return false;
  pc_host_render(g_rgb.data(), true);
  g_shown_gen = gen;
  // Writes that leave the picture as it was (a lamp drawn again in the same state) need
  // no new frame.
  static std::vector<Band> bands;
  bool whole = !g_have_shown;
  changed_bands(&bands);
  if (bands.empty()) return false;
  if (g_ren) {
    present_renderer(bands);
  } else if (!present_surface(bands, whole)) {
    g_shown_gen = 0;  // the window is away (minimised, being resized): drawn again later
    return false;
  }
  g_shown_rgb = g_rgb;
  g_have_shown = true;
  ++g_frames;
  g_last_present_ms = now;
  return true;
}

bool contains(const SDL_Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Whether the OpenGL behind a renderer draws in software (Mesa's llvmpipe and softpipe,
// SwiftShader and the like): its GL_RENDERER names it.
bool gl_in_software(const SDL_RendererInfo& info) {
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(sdl.SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* r = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!r) return false;
  std::string name;
  for (const unsigned char* p = r; *p; ++p) name += char(std::tolower(*p));
  for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "swiftshader"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

// A renderer when one draws on a graphics card (or MIRDA_PRESENT=renderer asks for any),
// else the window surface.
bool choose_present(std::string* error) {
  const char* force = std::getenv("MIRDA_PRESENT");
  std::string f = force ? force : "";
  if (f != "surface") {
    g_ren = sdl.SDL_CreateRenderer(g_win, -1, 0);
    if (g_ren) {
      SDL_RendererInfo info{};
      sdl.SDL_GetRendererInfo(g_ren, &info);
      bool software = !(info.flags & SDL_RENDERER_ACCELERATED) || gl_in_software(info);
      if (software && f != "renderer") {
        sdl.SDL_DestroyRenderer(g_ren);
        g_ren = nullptr;
      } else {
        g_path_name = std::string("renderer ") + info.name;
      }
    }
  }
  if (!g_ren) {
    // The window's own pixels, not a texture of yet another renderer.
    sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = sdl.SDL_GetWindowSurface(g_win);
    if (s && s->format->BytesPerPixel == 4) {
      g_path_name = "surface";
      return true;
    }
    g_ren = sdl.SDL_CreateRenderer(g_win, -1, SDL_RENDERER_SOFTWARE);
    if (!g_ren) {
      *error = sdl.SDL_GetError();
      return false;
    }
    g_path_name = "renderer software";
  }
  g_tex = sdl.SDL_CreateTexture(g_ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                PC_SCREEN_W, PC_SCREEN_H);
  if (!g_tex) {
    *error = sdl.SDL_GetError();
    return false;
  }
  return true;
}

void set_icon() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return;
  std::string exe(buf, size_t(n));
  std::string dir = exe.substr(0, exe.rfind('/'));
  // The installed icon, else the one a build tree draws beside the program.
  const std::string rel = "/icons/hicolor/64x64/apps/" MIRDA_APP_ID ".png";
  PngPicture icon;
  std::string error;
  if (!png_load(dir + "/" MIRDA_SHARE_FROM_BIN + rel, &icon, &error, 1024, 1024) &&
      !png_load(dir + rel, &icon, &error, 1024, 1024))
    return;
  SDL_Surface* s = sdl.SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), icon.w, icon.h, 32,
                                                          icon.w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  sdl.SDL_SetWindowIcon(g_win, s);
  sdl.SDL_FreeSurface(s);
}

// The last window's scale (the whole factor its picture had), its size when that is no
// whole multiple, and its position, in mirda.ini.
void save_placement(int x, int y, int w, int h) {
  WindowView v = window_view(w, h, false);
  int s = v.w / PC_SCREEN_W;
  if (s < 1) s = 1;
  if (s > 8) s = 8;
  bool whole = w == PC_SCREEN_W * s && h == PC_SCREEN_H * s;
  if (w < 320) w = 320;
  if (h < 240) h = 240;
  std::string err;
  if (!pc_host_save_setting("scale", std::to_string(s), &err) ||
      !pc_host_save_setting("window_size", whole ? "auto" : std::to_string(w) + "x" + std::to_string(h), &err) ||
      !pc_host_save_setting("window_position", std::to_string(x) + "," + std::to_string(y), &err))
    std::fprintf(stderr, "mirda: %s\n", err.c_str());
}

}  // namespace

WindowView window_view(int win_w, int win_h, bool fit) {
  int s = win_w / PC_SCREEN_W < win_h / PC_SCREEN_H ? win_w / PC_SCREEN_W : win_h / PC_SCREEN_H;
  WindowView v;
  if (s >= 1 && !fit) {
    v.w = PC_SCREEN_W * s;
    v.h = PC_SCREEN_H * s;
  } else if (int64_t(win_w) * PC_SCREEN_H <= int64_t(win_h) * PC_SCREEN_W) {
    v.w = win_w;
    v.h = int(int64_t(win_w) * PC_SCREEN_H / PC_SCREEN_W);
  } else {
    v.h = win_h;
    v.w = int(int64_t(win_h) * PC_SCREEN_W / PC_SCREEN_H);
  }
  if (v.w < 1) v.w = 1;
  if (v.h < 1) v.h = 1;
  v.x = (win_w - v.w) / 2;
  v.y = (win_h - v.h) / 2;
  return v;
}

void window_fit_size(int area_w, int area_h, int frame_w, int frame_h, int* w, int* h) {
  int hh = area_h - frame_h;
  if (int64_t(area_w - frame_w) * PC_SCREEN_H < int64_t(hh) * PC_SCREEN_W)
    hh = int(int64_t(area_w - frame_w) * PC_SCREEN_H / PC_SCREEN_W);
  if (hh < PC_SCREEN_H / 2) hh = PC_SCREEN_H / 2;
  *h = hh;
  *w = int(int64_t(hh) * PC_SCREEN_W / PC_SCREEN_H);
}

int window_fit_scale(int area_w, int area_h, int frame_w, int frame_h) {
  int s = 8;
  while (s > 1 && (PC_SCREEN_W * s + frame_w > area_w || PC_SCREEN_H * s + frame_h > area_h)) --s;
  return s;
}

bool window_message_box(const std::string& title, const std::string& utf8) {
  auto set = [](const char* v) { const char* e = std::getenv(v); return e && *e; };
  // A message box needs a display a person looks at: none without one, none from SDL's
  // drivers that draw nowhere.
  const char* drv = std::getenv("SDL_VIDEODRIVER");
  if (drv && (std::strcmp(drv, "dummy") == 0 || std::strcmp(drv, "offscreen") == 0 ||
              std::strcmp(drv, "evdev") == 0))
    return false;
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
  std::string error;
  if (!sdl_load(&error)) return false;
  setenv("SDL_VIDEO_X11_WMCLASS", MIRDA_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", MIRDA_APP_ID, 0);
  return sdl.SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), utf8.c_str(),
                                      nullptr) == 0;
}

bool window_open(const PC_HOST_SETTINGS& settings, int scale, bool fullscreen, std::string* error) {
  auto set = [](const char* v) { const char* e = std::getenv(v); return e && *e; };
  if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    *error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (!sdl_load(error)) return false;
  // The window class the desktop matches with the desktop entry's name (X11 WM_CLASS,
  // the Wayland app id); SDL reads some of these from the environment.
  setenv("SDL_VIDEO_X11_WMCLASS", MIRDA_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", MIRDA_APP_ID, 0);
  sdl.SDL_SetHint("SDL_VIDEO_X11_WMCLASS", MIRDA_APP_ID);
  sdl.SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", MIRDA_APP_ID);
  sdl.SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  sdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (sdl.SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = sdl.SDL_GetError();
    return false;
  }
  // Size: the command line's scale, else the last window's size or scale, else the
  // largest whole factor that fits the usable area of the first display.
  SDL_Rect area{0, 0, PC_SCREEN_W * 2 + kFrameW, PC_SCREEN_H * 2 + kFrameH};
  bool have_area = sdl.SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0;
  int s = scale > 0 ? scale : settings.scale > 0 ? settings.scale
          : have_area ? window_fit_scale(area.w, area.h, kFrameW, kFrameH) : 2;
  int w = PC_SCREEN_W * s, h = PC_SCREEN_H * s;
  // Sharp pixels at any factor: the auto window is the largest 4:3 window that fits.
  if (scale == 0 && settings.scale == 0 && have_area && !settings.picture_whole)
    window_fit_size(area.w, area.h, kFrameW, kFrameH, &w, &h);
  if (scale == 0 && settings.window_w > 0 && settings.window_h > 0) {
    w = settings.window_w;
    h = settings.window_h;
  }
  // Position: the last one while the window's top stays on a display, else centred in
  // the usable area (its title bar on the screen even when it is larger).
  int x = area.x + (area.w - w) / 2, y = area.y + (area.h - h - kFrameH) / 2 + kFrameH;
  if (x < area.x) x = area.x;
  if (y < area.y) y = area.y;
  if (settings.window_placed) {
    int n = sdl.SDL_GetNumVideoDisplays();
    for (int d = 0; d < n; ++d) {
      SDL_Rect b;
      if (sdl.SDL_GetDisplayBounds(d, &b) == 0 && contains(b, settings.window_x + w / 2, settings.window_y)) {
        x = settings.window_x;
        y = settings.window_y;
        break;
      }
    }
  }
  g_win = sdl.SDL_CreateWindow(kTitle, x, y, w, h,
                               SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!g_win) {
    *error = sdl.SDL_GetError();
    sdl.SDL_Quit();
    return false;
  }
  g_picture_whole = settings.picture_whole;
  g_keep_placement = true;
  g_fake_fullscreen = false;
  g_saved_x = x, g_saved_y = y, g_saved_w = w, g_saved_h = h;
  set_icon();
  if (!choose_present(error)) {
    window_close();
    return false;
  }
  SDL_DisplayMode mode;
  if (sdl.SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    g_refresh_ms = 1000 / mode.refresh_rate;
  g_cursor_shown = -1;
  g_notify_until = 0;
  g_title = kTitle;
  update_host_pointer();
  sdl.SDL_StartTextInput();
  mouse_queue_reset(on_button_sent);
  update_view();
  g_fullscreen_check_ms = fullscreen ? sdl.SDL_GetTicks64() + 600 : 0;
  g_frames = 0;
  g_last_present_ms = 0;
  return true;
}

bool window_open(int scale, bool fullscreen, std::string* error) {
  bool ok = window_open(PC_HOST_SETTINGS(), scale, fullscreen, error);
  g_keep_placement = false;  // not a player's window: mirda.ini stays as it is
  return ok;
}

void window_pump(int64_t deadline, bool wait) {
  SDL_Event e;
  while (sdl.SDL_PollEvent(&e)) handle(e);
  mouse_queue_feed(int64_t(sdl.SDL_GetTicks64()));
  if (host_signal_pending()) pc_host_request_close();
  script_step();
  present_if_changed();
  if (!wait) return;
  for (;;) {
    int64_t t = pc_host_clock();
    int64_t until = deadline;
    bool dirty = pc_host_picture_generation() != g_shown_gen;
    if (dirty) {
      int64_t ms_left = int64_t(g_last_present_ms) + g_refresh_ms - int64_t(sdl.SDL_GetTicks64());
      int64_t next_present = t + ms_left * PC_CLOCK_HZ / 1000;
      if (next_present < until) until = next_present;
    }
    if (until <= t) {
      present_if_changed();
      if (deadline <= pc_host_clock()) return;
      continue;
    }
    int ms = int((until - t) * 1000 / PC_CLOCK_HZ) + 1;
    if (sdl.SDL_WaitEventTimeout(&e, ms)) {
      handle(e);
      while (sdl.SDL_PollEvent(&e)) handle(e);
      mouse_queue_feed(int64_t(sdl.SDL_GetTicks64()));
      script_step();
      present_if_changed();
      return;  // input arrived: the program looks at it
    }
    if (host_signal_pending()) pc_host_request_close();
    mouse_queue_feed(int64_t(sdl.SDL_GetTicks64()));
    script_step();
    present_if_changed();
    if (pc_host_clock() >= deadline) return;
  }
}

uint64_t window_frames() { return g_frames; }

std::string window_present_path() { return g_path_name; }

bool window_present_now() { return g_win && present_if_changed(true); }

SDL_Window* window_handle() { return g_win; }

void window_notify(const std::string& utf8) {
  if (!g_win) return;
  follow_machine_title();
  std::string t = g_title + " - " + utf8;
  sdl.SDL_SetWindowTitle(g_win, t.c_str());
  g_notify_until = sdl.SDL_GetTicks64() + kNotifyMs;
}

void window_close() {
  if (!g_win) return;
  // The window's last size and position for the next run (not those of fullscreen).
  if (!g_keep_placement) {
  } else if (!fullscreen_now()) {
    int x, y, w, h;
    sdl.SDL_GetWindowPosition(g_win, &x, &y);
    sdl.SDL_GetWindowSize(g_win, &w, &h);
    save_placement(x, y, w, h);
  } else {
    save_placement(g_saved_x, g_saved_y, g_saved_w, g_saved_h);
  }
  if (g_big) sdl.SDL_DestroyTexture(g_big);
  if (g_tex) sdl.SDL_DestroyTexture(g_tex);
  if (g_ren) sdl.SDL_DestroyRenderer(g_ren);
  sdl.SDL_DestroyWindow(g_win);
  g_tex = nullptr;
  g_big = nullptr;
  g_ren = nullptr;
  g_win = nullptr;
  sdl.SDL_Quit();
}
