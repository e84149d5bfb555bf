// SPDX-License-Identifier: GPL-3.0-or-later
// The browser front-end (Emscripten): the picture on a canvas, the page's keyboard,
// mouse and touch events as PC input, the program's waits as sleeps of the page
// (Asyncify), the game directory in IndexedDB. The page side lives in web/mirda-web.js;
// this file holds what the program sees of it.
//
// Two ways to run:
//   - play (index.html): real time, the game directory /game kept in IndexedDB, seeded
//     from the packed default directory /default on the first visit;
//   - test (index.html?script=NAME): the script NAME plays in virtual time as in a
//     headless run; the picture at the script's end stays on the canvas, and the page's
//     mirdaDone becomes true.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/m_main.h"
#include "display/klang.h"
#include "base/cp437.h"
#include "host/game_dir.h"
#include "host/script.h"
#include "platform/pc.h"
#include "platform/pc_host.h"

// ---------------------------------------------------------------------------------------
// The page's side (web/mirda-web.js holds the rest).

// Mounts IndexedDB at /game and loads what it holds. 1 = mounted, 0 = IndexedDB is not
// available (the directory then lives in memory for this visit only).
EM_ASYNC_JS(int, web_mount, (), {
  return await Module.mirdaMount();
});

// Writes /game to IndexedDB now (and again when a write comes during the sync).
EM_JS(void, web_sync, (), { Module.mirdaSync(); });

// Sleeps up to `ms` milliseconds; returns 1 when an input event ended the sleep early.
EM_ASYNC_JS(int, web_sleep, (int ms), {
  return await Module.mirdaSleep(ms);
});

// The test-mode script: its text in *len bytes at the returned address (malloc'ed), or 0
// when it cannot be fetched.
EM_ASYNC_JS(char*, web_fetch_script, (int* len), {
  return await Module.mirdaFetchScript(len);
});

// The next input event of the page into ev[0..4]; returns 0 when there is none.
EM_JS(int, web_next_event, (int* ev), {
  return Module.mirdaNextEvent(ev);
});

// Shows 640 x 480 RGBA pixels on the canvas.
EM_JS(void, web_present, (const uint8_t* rgba), { Module.mirdaPresent(rgba); });

// Whether the program shows its own mouse pointer (the page's then hides).
EM_JS(void, web_program_pointer, (int shown), { Module.mirdaProgramPointer(shown); });

// The script mode of the page: its name (malloc'ed) or 0 for play.
EM_JS(char*, web_script_name, (), {
  var n = Module.mirdaScriptName();
  if (!n) return 0;
  var len = lengthBytesUTF8(n) + 1;
  var p = _malloc(len);
  stringToUTF8(n, p, len);
  return p;
});

// Starts the page's audio output (Web Audio), which pulls the mixed sound with
// web_sound_pull. 0 when the browser has no audio.
EM_JS(int, web_audio_open, (int rate, int buffer), { return Module.mirdaAudioOpen(rate, buffer); });

EM_JS(void, web_set_done, (), { Module.mirdaSetDone(); });
EM_JS(void, web_ended, (int status), { Module.mirdaEnded(status); });
EM_JS(void, web_notify, (const char* utf8), { Module.mirdaNotify(UTF8ToString(utf8)); });
// Offers a finished print job (UTF-8 text) as a download.
EM_JS(void, web_offer_print, (const char* utf8, int len), {
  Module.mirdaOfferPrint(UTF8ToString(utf8, len));
});

// ---------------------------------------------------------------------------------------

namespace {

constexpr int kEvKey = 1;     // scan, character code point
constexpr int kEvMove = 2;    // x, y
constexpr int kEvButton = 3;  // button, down, x, y
constexpr int kEvClick = 4;   // button, x, y: press, released once the program saw it
constexpr int kEvClose = 5;   // the page is being closed

std::vector<uint32_t> g_rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
std::vector<uint32_t> g_rgba(size_t(PC_SCREEN_W) * PC_SCREEN_H);
std::vector<uint32_t> g_shown(size_t(PC_SCREEN_W) * PC_SCREEN_H);
bool g_have_shown = false;
int g_pointer = -1;  // the program's pointer shown (1) or not (0) as told to the page
uint64_t g_shown_gen = 0;
double g_last_present = -1e9;
double g_last_yield = 0;
constexpr double kFrameMs = 1000.0 / 60;
bool g_test = false;     // test mode: virtual time, script input
bool g_frozen = false;   // test mode: the script's end picture stays on the canvas
bool g_closing = false;  // the page is going away: the program ends in virtual time
bool g_ended = false;

// A button pressed that must stay down until the program has seen it, then released
// (a tap, or a click quicker than the program's next poll).
struct Hold {
  bool down = false;        // pressed by us and not yet released
  bool release = false;     // released on the page, not yet handed on
  uint32_t tick = 0, polls = 0;
};
Hold g_hold[3];

void present(bool force) {
  if (g_frozen) return;
  uint64_t gen = pc_host_picture_generation();
  if (!force && gen == g_shown_gen) return;
  double now = emscripten_get_now();
  if (!force && now - g_last_present < kFrameMs) return;
  pc_host_render(g_rgb.data(), true);
  g_shown_gen = gen;
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  int pointer = m.show_count >= 0 ? 1 : 0;
  if (pointer != g_pointer) web_program_pointer(g_pointer = pointer);
  if (!force && g_have_shown && g_rgb == g_shown) return;
  g_shown = g_rgb;
  g_have_shown = true;
  for (size_t i = 0; i < g_rgb.size(); ++i) {
    uint32_t p = g_rgb[i];  // 0x00RRGGBB to the bytes R, G, B, A
    g_rgba[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
  }
  web_present(reinterpret_cast<const uint8_t*>(g_rgba.data()));
  g_last_present = now;
}

// The CP437 byte of a Unicode code point (0 when code page 437 has none).
bool cp437_of(int cp, uint8_t* out) {
  if (cp >= 0 && cp < 0x80) {
    *out = uint8_t(cp);
    return true;
  }
  for (int i = 0; i < 128; ++i)
    if (int(cp437::kHigh[i]) == cp) {
      *out = uint8_t(0x80 + i);
      return true;
    }
  return false;
}

void clamp_xy(int* x, int* y) {
  *x = *x < 0 ? 0 : *x >= PC_SCREEN_W ? PC_SCREEN_W - 1 : *x;
  *y = *y < 0 ? 0 : *y >= PC_SCREEN_H ? PC_SCREEN_H - 1 : *y;
}

void press(int b, int x, int y) {
  clamp_xy(&x, &y);
  pc_host_mouse_move(x, y);
  pc_host_mouse_button(b, true);
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  g_hold[b].down = true;
  g_hold[b].release = false;
  g_hold[b].tick = pc_ticks();
  g_hold[b].polls = m.polls;
}

// Hands on releases the program has had the chance to see the press of.
void step_holds() {
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  uint32_t t = pc_ticks();
  for (int b = 0; b < 3; ++b) {
    Hold& h = g_hold[b];
    if (!h.release) continue;
    bool seen = m.polls > h.polls && t >= h.tick + 1;
    if (seen || t >= h.tick + 18) {
      pc_host_mouse_button(b, false);
      h = Hold();
    }
  }
}

void begin_close() {
  if (g_closing) return;
  g_closing = true;
  // The rest of the run (the close request's saves and the program's end) happens now,
  // before the page goes: in virtual time, without sleeping.
  pc_host_set_realtime(false);
  pc_host_request_close();
}

// Takes the page's input events. Returns whether there were any.
bool drain() {
  bool any = false;
  int ev[5];
  while (int kind = web_next_event(ev)) {
    any = true;
    if (g_test && kind != kEvClose) continue;  // a test's input is its script
    switch (kind) {
      case kEvKey: {
        uint8_t ch;
        if (cp437_of(ev[1], &ch)) pc_host_push_key(uint8_t(ev[0]), ch);
        break;
      }
      case kEvMove: {
        int x = ev[0], y = ev[1];
        clamp_xy(&x, &y);
        pc_host_mouse_move(x, y);
        break;
      }
      case kEvButton: {
        int b = ev[0];
        if (b < 0 || b > 2) break;
        int x = ev[2], y = ev[3];
        if (ev[1]) {
          press(b, x, y);
        } else if (g_hold[b].down) {
          clamp_xy(&x, &y);
          pc_host_mouse_move(x, y);
          g_hold[b].release = true;
        } else {
          pc_host_mouse_button(b, false);
        }
        break;
      }
      case kEvClick: {
        int b = ev[0];
        if (b < 0 || b > 2) break;
        press(b, ev[1], ev[2]);
        g_hold[b].release = true;
        break;
      }
      case kEvClose:
        begin_close();
        break;
      default: break;
    }
  }
  step_holds();
  return any;
}

// Lets the page run (events, timers, the IndexedDB sync) when the program has been busy
// for a while without waiting.
void yield_if_busy() {
  double now = emscripten_get_now();
  if (now - g_last_yield < 50) return;
  web_sleep(0);
  g_last_yield = emscripten_get_now();
}

void test_pump(int64_t /*deadline*/, bool /*wait*/) {
  drain();
  script_step();
  if (g_closing) return;
  if (!g_frozen && script_done()) {
    present(true);
    g_frozen = true;
    web_set_done();
  }
  if (emscripten_get_now() - g_last_yield >= 50) {
    present(false);
    yield_if_busy();
  }
}

void play_pump(int64_t deadline, bool wait) {
  drain();
  if (g_closing) return;
  present(false);
  if (!wait) {
    yield_if_busy();
    return;
  }
  for (;;) {
    int64_t t = pc_host_clock();
    int64_t until = deadline;
    if (pc_host_picture_generation() != g_shown_gen) {
      double ms_left = g_last_present + kFrameMs - emscripten_get_now();
      int64_t next = t + int64_t(ms_left * double(PC_CLOCK_HZ) / 1000.0);
      if (next < until) until = next;
    }
    if (until <= t) {
      present(false);
      if (deadline <= pc_host_clock()) return;
      continue;
    }
    int ms = int((until - t) * 1000 / PC_CLOCK_HZ) + 1;
    bool woke = web_sleep(ms) != 0;
    g_last_yield = emscripten_get_now();
    bool input = drain();
    if (g_closing) return;
    present(false);
    if (woke || input) return;  // the program looks at the input
    if (pc_host_clock() >= deadline) return;
  }
}

void at_exit(int status) {
  if (g_ended) return;
  g_ended = true;
  pc_host_printer_flush();
  if (!g_test) present(true);
  web_sync();
  web_ended(status);
}

void notify(const std::string& utf8) { web_notify(utf8.c_str()); }

bool is_dir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

extern "C" {

// A close request from the page outside the event queue.
EMSCRIPTEN_KEEPALIVE void web_close_request() { begin_close(); }

// The page's audio output takes `n` samples of the mixed sound.
EMSCRIPTEN_KEEPALIVE void web_sound_pull(int16_t* out, int n) {
  if (out && n > 0) pc_host_sound_pull(out, size_t(n));
}


// F11: sound off and on, as in the window.
EMSCRIPTEN_KEEPALIVE void web_toggle_mute() {
  bool m = !pc_host_sound_muted();
  pc_host_sound_set_muted(m);
  pc_notify(m ? "Ton aus (F11: Ton an)" : "Ton an (F11: Ton aus)");
}

// The page brought the sound files (after the first frame): machines that found none
// look again.
EMSCRIPTEN_KEEPALIVE void web_sounds_arrived() { klang_leere_neu_lesen(); }

// Timer ticks of the machine so far (the page measures the game speed with it).
EMSCRIPTEN_KEEPALIVE uint32_t web_ticks() { return pc_ticks(); }

}  // extern "C"

// The printer's jobs go to the page as downloads.
bool web_print_job(const std::string& utf8) {
  web_offer_print(utf8.data(), int(utf8.size()));
  return true;
}

int main() {
  // The runtime starts with a file mask of 0777, which would leave every file made with
  // the mask (replacements of saved files) without any rights, unreadable afterwards.
  umask(022);
  const std::string root = "/game";
  if (!web_mount()) std::fprintf(stderr, "mirda: IndexedDB is not available; games are kept for this visit only\n");
  bool seeded = is_dir(root + "/RAVEDE") || is_dir(root + "/MIRDA");
  if (!seeded) {
    if (!host_copy_tree("/default", root)) std::fprintf(stderr, "mirda: cannot copy the default game directory\n");
    web_sync();
  }

  std::vector<ScriptCmd> cmds;
  char* script = web_script_name();
  if (script) {
    g_test = true;
    int len = 0;
    char* text = web_fetch_script(&len);
    std::string err;
    if (!text) {
      std::fprintf(stderr, "mirda: cannot fetch the script %s\n", script);
      web_ended(2);
      return 2;
    }
    bool ok = script_parse(std::string(text, size_t(len)), &cmds, &err);
    std::free(text);
    if (!ok) {
      std::fprintf(stderr, "mirda: %s: %s\n", script, err.c_str());
      web_ended(2);
      return 2;
    }
    std::free(script);
  }

  pc_host_set_root(root);
  PC_HOST_SETTINGS settings;
  std::string err;
  if (!pc_host_load_settings(&settings, &err))
    std::fprintf(stderr, "mirda: %s (the default is used)\n", err.c_str());
  // A page has no spooler and no printer files to look at: what goes to a printer
  // becomes a download when the job ends.
  for (int p = 0; p < 2; ++p)
    if (settings.printer_target[p] == PC_PRINTER_FILE) settings.printer_target[p] = PC_PRINTER_LP;
  PcFrontEnd fe;
  fe.dir = root;
  fe.settings = &settings;
  fe.notify = notify;
  fe.print_job = web_print_job;
  fe.exit_hook = at_exit;
  if (g_test) {
    fe.pump = test_pump;
    script_play(cmds, true, "/tmp");
    fe.input_source = [] { return !script_done(); };
  } else {
    // Sound: the page pulls it in buffers of kAudioBuffer samples; a sound the program
    // starts is heard two buffers later, so it never waits for more than the one playing.
    constexpr int kAudioBuffer = 2048;
    if (settings.sound && web_audio_open(PC_SOUND_RATE, kAudioBuffer)) {
      fe.sound.out = PC_SOUND_DEVICE;
      fe.sound.latency = 2 * kAudioBuffer;
      fe.sound.volume = settings.volume;
    }
    fe.realtime = true;
    fe.pump = play_pump;
    fe.input_source = [] { return true; };
  }
  g_last_yield = emscripten_get_now();

  char a0[] = "mirda";
  char* argv[] = {a0, nullptr};
  return pc_run(fe, mirda_main, 1, argv);
}
