// The window front-end (SDL2): presents the picture when it changed, at most once per
// display refresh, lays the mouse pointer over it, turns host keys and the mouse into
// PC input, and sleeps in SDL_WaitEventTimeout while the program waits.
//
// SDL is loaded with dlopen when the first window opens: a headless run never maps it
// nor the many libraries it pulls in. Only its declarations come from the headers.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/cp437.h"
#include "host/host.h"
#include "host/script.h"
#include "platform/pc.h"
#include "platform/pc_host.h"

namespace {

// The SDL functions the window uses, looked up in the library at the first window_open.
#define MIRDA_SDL_FUNCTIONS(X)                                                           \
  X(SDL_Init) X(SDL_Quit) X(SDL_GetError) X(SDL_SetHint) X(SDL_GetTicks64)              \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetWindowFlags) X(SDL_SetWindowFullscreen) \
  X(SDL_CreateRenderer) X(SDL_DestroyRenderer) X(SDL_RenderSetLogicalSize)               \
  X(SDL_CreateTexture) X(SDL_DestroyTexture) X(SDL_UpdateTexture)                        \
  X(SDL_SetRenderDrawColor) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent)    \
  X(SDL_GetCurrentDisplayMode) X(SDL_ShowCursor) X(SDL_StartTextInput)                   \
  X(SDL_PollEvent) X(SDL_WaitEventTimeout)

struct SdlApi {
#define MIRDA_SDL_MEMBER(f) decltype(&::f) f = nullptr;
  MIRDA_SDL_FUNCTIONS(MIRDA_SDL_MEMBER)
#undef MIRDA_SDL_MEMBER
};
SdlApi sdl;
bool g_sdl_loaded = false;

// Loads SDL once (it stays loaded: it may have threads and handlers of its own).
bool sdl_load(std::string* error) {
  if (g_sdl_loaded) return true;
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    *error = std::string("SDL2 cannot be loaded: ") + (e ? e : "libSDL2-2.0.so.0 not found");
    return false;
  }
  SdlApi api;
#define MIRDA_SDL_LOOKUP(f)                                                      \
  api.f = reinterpret_cast<decltype(api.f)>(dlsym(lib, #f));                     \
  if (!api.f) {                                                                  \
    *error = "the SDL2 library is too old (no " #f "; 2.0.18 or newer is needed)"; \
    return false;                                                                \
  }
  MIRDA_SDL_FUNCTIONS(MIRDA_SDL_LOOKUP)
#undef MIRDA_SDL_LOOKUP
  sdl = api;
  g_sdl_loaded = true;
  return true;
}

SDL_Window* g_win = nullptr;
SDL_Renderer* g_ren = nullptr;
SDL_Texture* g_tex = nullptr;
std::vector<uint32_t> g_rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
std::vector<uint32_t> g_shown_rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
bool g_have_shown = false;  // g_shown_rgb holds what the window shows
uint64_t g_frames = 0;
uint64_t g_shown_gen = 0;
uint64_t g_last_present_ms = 0;
int g_refresh_ms = 16;
uint8_t g_last_scan = 0;       // PC scan code of the last key that will bring text
uint32_t g_last_scan_time = 0;
int g_rec_x = -1, g_rec_y = -1;
uint32_t g_rec_move_tick = 0;
bool g_pending_move = false;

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

void screenshot() {
  pc_mkdir("SCREENS");
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "SCREENS\\SHOT%04d.PNG", n);
    std::string host;
    if (!pc_host_resolve(name, &host)) return;
    FILE* f = std::fopen(host.c_str(), "rb");
    if (f) { std::fclose(f); continue; }
    if (!screenshot_write(host)) std::fprintf(stderr, "mirda: cannot write %s\n", host.c_str());
    return;
  }
}

void handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      pc_host_request_close();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        g_shown_gen = 0;
        g_have_shown = false;
      }
      break;
    case SDL_KEYDOWN: {
      SDL_Scancode s = e.key.keysym.scancode;
      if ((s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
        if (!e.key.repeat) {
          bool fs = sdl.SDL_GetWindowFlags(g_win) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          sdl.SDL_SetWindowFullscreen(g_win, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          g_shown_gen = 0;
          g_have_shown = false;
        }
        break;
      }
      if (s == SDL_SCANCODE_F12) {
        if (!e.key.repeat) screenshot();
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
      } else {
        g_last_scan = scan;  // the character follows as text input
        g_last_scan_time = e.key.timestamp;
      }
      break;
    }
    case SDL_TEXTINPUT: {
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
      int x = e.motion.x, y = e.motion.y;
      x = x < 0 ? 0 : x >= PC_SCREEN_W ? PC_SCREEN_W - 1 : x;
      y = y < 0 ? 0 : y >= PC_SCREEN_H ? PC_SCREEN_H - 1 : y;
      pc_host_mouse_move(x, y);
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
      int x = e.button.x, y = e.button.y;
      x = x < 0 ? 0 : x >= PC_SCREEN_W ? PC_SCREEN_W - 1 : x;
      y = y < 0 ? 0 : y >= PC_SCREEN_H ? PC_SCREEN_H - 1 : y;
      pc_host_mouse_move(x, y);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      pc_host_mouse_button(b, down);
      g_pending_move = false;
      if (down && b < 2) rec_press(x, y, b == 1);
      if (!down && b < 2) {
        PC_MOUSE_STATE m;
        pc_host_mouse_state(&m);
        if (!(m.buttons & 3)) rec_release();
      }
      break;
    }
    default: break;
  }
}

void present_if_changed() {
  uint64_t gen = pc_host_picture_generation();
  if (gen == g_shown_gen) return;
  uint64_t now = sdl.SDL_GetTicks64();
  if (now - g_last_present_ms < uint64_t(g_refresh_ms)) return;
  pc_host_render(g_rgb.data(), true);
  g_shown_gen = gen;
  // Writes that leave the picture as it was (a lamp drawn again in the same state) need
  // no new frame.
  if (g_have_shown && g_rgb == g_shown_rgb) return;
  g_shown_rgb = g_rgb;
  g_have_shown = true;
  sdl.SDL_UpdateTexture(g_tex, nullptr, g_rgb.data(), PC_SCREEN_W * 4);
  sdl.SDL_SetRenderDrawColor(g_ren, 0, 0, 0, 255);
  sdl.SDL_RenderClear(g_ren);
  sdl.SDL_RenderCopy(g_ren, g_tex, nullptr, nullptr);
  sdl.SDL_RenderPresent(g_ren);
  ++g_frames;
  g_last_present_ms = now;
}

}  // namespace

bool window_open(int scale, bool fullscreen, std::string* error) {
  auto set = [](const char* v) { const char* e = std::getenv(v); return e && *e; };
  if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    *error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (!sdl_load(error)) return false;
  if (sdl.SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = sdl.SDL_GetError();
    return false;
  }
  sdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  g_win = sdl.SDL_CreateWindow("TALVO-MIRDA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           PC_SCREEN_W * scale, PC_SCREEN_H * scale,
                           SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!g_win) {
    *error = sdl.SDL_GetError();
    sdl.SDL_Quit();
    return false;
  }
  g_ren = sdl.SDL_CreateRenderer(g_win, -1, 0);
  if (!g_ren) g_ren = sdl.SDL_CreateRenderer(g_win, -1, SDL_RENDERER_SOFTWARE);
  if (!g_ren) {
    *error = sdl.SDL_GetError();
    sdl.SDL_DestroyWindow(g_win);
    sdl.SDL_Quit();
    return false;
  }
  sdl.SDL_RenderSetLogicalSize(g_ren, PC_SCREEN_W, PC_SCREEN_H);
  g_tex = sdl.SDL_CreateTexture(g_ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                            PC_SCREEN_W, PC_SCREEN_H);
  SDL_DisplayMode mode;
  if (sdl.SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    g_refresh_ms = 1000 / mode.refresh_rate;
  sdl.SDL_ShowCursor(SDL_DISABLE);
  sdl.SDL_StartTextInput();
  g_shown_gen = 0;
  g_have_shown = false;
  g_frames = 0;
  return true;
}

void window_pump(int64_t deadline, bool wait) {
  SDL_Event e;
  while (sdl.SDL_PollEvent(&e)) handle(e);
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
      script_step();
      present_if_changed();
      return;  // input arrived: the program looks at it
    }
    if (host_signal_pending()) pc_host_request_close();
    script_step();
    present_if_changed();
    if (pc_host_clock() >= deadline) return;
  }
}

uint64_t window_frames() { return g_frames; }

void window_close() {
  if (!g_win) return;
  if (g_tex) sdl.SDL_DestroyTexture(g_tex);
  if (g_ren) sdl.SDL_DestroyRenderer(g_ren);
  sdl.SDL_DestroyWindow(g_win);
  g_tex = nullptr;
  g_ren = nullptr;
  g_win = nullptr;
  sdl.SDL_Quit();
}
