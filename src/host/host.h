// SPDX-License-Identifier: GPL-3.0-or-later
// The front-ends: command line, game directory, window (SDL2) and headless runs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc_host.h"

struct HostOptions {
  std::string dir;            // --dir
  bool headless = false;      // --headless
  std::string script;         // --script FILE
  std::string record;         // --record FILE
  std::string audio;          // --audio FILE.wav (headless)
  int scale = 0;              // --scale N (0: from mirda.ini)
  bool fullscreen = false;    // --fullscreen
  bool realtime = false;      // --realtime
  bool help = false;          // --help
  std::string program_arg;    // the single argument for the program (empty: none)
  bool has_program_arg = false;
};

extern const char* const HOST_USAGE;

// Parses the command line. 0 = fine; 2 = unusable (message in *error).
int host_parse_args(int argc, char** argv, HostOptions* o, std::string* error);

// The game directory: --dir, else the current directory when it holds RAVEDE or MIRDA,
// else ${XDG_DATA_HOME:-~/.local/share}/talvo-mirda (created). For that one, `seed`
// (when given) gets the installed default game directory that fills and updates it
// (host_update_game_dir; "" when none is installed). Returns false with a message when
// no directory can be used.
bool host_game_dir(const HostOptions& o, const std::string& argv0, std::string* dir,
                   std::string* error, std::string* seed = nullptr);
// The installed default game directory for the program at argv0 ("" when none): game/
// beside the program in a build tree, else the installed data's game/.
std::string host_default_game_dir(const std::string& argv0);
// Copies the tree `from` into `to` (created); existing files are kept.
bool host_copy_tree(const std::string& from, const std::string& to);
// The version stamp of a game directory: a hidden file whose first line is the version
// of the program that built the directory's machine.
inline constexpr const char* HOST_VERSION_STAMP = ".mirda.version";
// Whether dotted version a is newer than b ("1.10" > "1.9" > "1.0" = "1" > "").
bool host_version_newer(const std::string& a, const std::string& b);
// Fills the game directory `dir` from the installed default `seed` when it holds no game
// yet, and brings it up to date when the installed default carries a newer version stamp:
// files it lacks are copied and the machine's static files (projects, pictures, colour
// tables, manual, sounds) replaced; the player's game files, the dynamic data, the
// program configuration, mirda.ini and everything else of the player's stay. *message
// says what was renewed ("" when nothing). False (and *error) when the directory cannot
// be filled; true with *error when the game can play on but the update failed (it is
// tried again at the next start). Call it with the directory's lock held.
bool host_update_game_dir(const std::string& dir, const std::string& seed, std::string* message,
                          std::string* error);

// The whole run: parses the command line, sets up the platform and the front-end, calls
// `program` with argv[0] and the program's own argument, and returns the exit status.
int host_main(int argc, char** argv, int (*program)(int, char**));

// Window front-end (window.cpp). `settings` gives the window's size, position and
// fullscreen; `scale` (0: from the settings) and `fullscreen` come from the command line.
// window_close writes the window's last scale, size and position back to mirda.ini.
bool window_open(const PC_HOST_SETTINGS& settings, int scale, bool fullscreen, std::string* error);
bool window_open(int scale, bool fullscreen, std::string* error);  // default settings
void window_pump(int64_t deadline, bool wait);
void window_close();
uint64_t window_frames();  // frames presented since the window opened
// How the window presents: "renderer NAME" or "surface" (the window's own pixels,
// chosen when the renderer would draw in software).
std::string window_present_path();
// Presents the picture now when it changed, without waiting for the display's refresh
// (benchmarks); false when nothing was to be shown.
bool window_present_now();
// The SDL window (tests and benchmarks look at its pixels); nullptr when none is open.
struct SDL_Window;
SDL_Window* window_handle();
// A message box on the display (SDL), for a player who started the program from a menu
// and sees no terminal; returns when it is closed. False when no display can show one.
bool window_message_box(const std::string& title, const std::string& utf8);
// A message in the window's title for a few seconds (pc_host_set_notify of a window run).
void window_notify(const std::string& utf8);

// Placement of the picture in a window of win_w x win_h pixels: the largest whole
// multiple of 640 x 480 that fits, centred with black borders; with `fit`, as large as
// the window allows at 4:3 (also when the window is smaller than 640 x 480).
struct WindowView {
  int x, y, w, h;
};
WindowView window_view(int win_w, int win_h, bool fit);
// The largest whole scale factor (1..8) whose window, with `frame_w` x `frame_h` pixels of
// the window manager's frame, fits a usable display area of area_w x area_h; 1 when none.
int window_fit_scale(int area_w, int area_h, int frame_w, int frame_h);

// The window's mouse input for the driver (mouse_queue.cpp): a button change goes out
// once the program has read the mouse since the one before, so a press and release that
// arrive together are both seen. `on_sent` is told of every button change handed out.
using MouseSentFn = void (*)(int button, bool down, int x, int y);
void mouse_queue_reset(MouseSentFn on_sent);
void mouse_queue_move(int x, int y, int64_t now_ms);
void mouse_queue_button(int button, bool down, int x, int y, int64_t now_ms);
void mouse_queue_feed(int64_t now_ms);  // hands out what is due
size_t mouse_queue_size();              // events still waiting
// Sound through SDL audio (audio_sdl.cpp), for window runs: the device is opened and
// *sound (the front-end's record) names it; false (and a message) when no audio device
// can be opened; play goes on silent then.
bool audio_open(int volume, PcSound* sound, std::string* error);
void audio_close();
void audio_toggle_mute();  // the window's mute key; tells the player in the title bar
// Sound of a headless run into a WAV file in machine time (audio_wav.cpp): the file is
// opened and, with `sound_on`, *sound (the front-end's record) is its sink.
bool audio_wav_open(const std::string& path, bool sound_on, int volume, PcSound* sound,
                    std::string* error);
bool audio_wav_close();  // false when the file could not be written
// Signals (SIGINT, SIGTERM) become a close request; a second one ends the process.
void host_install_signals();
bool host_signal_pending();
