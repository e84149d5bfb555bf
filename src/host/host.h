// The front-ends: command line, game directory, window (SDL2) and headless runs.
#pragma once

#include <cstdint>
#include <string>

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
// else ${XDG_DATA_HOME:-~/.local/share}/talvo-mirda, filled on first use from the
// installed default game directory (`seed`; empty: looked up beside the program).
// Returns false with a message when no directory can be used.
bool host_game_dir(const HostOptions& o, const std::string& argv0, std::string* dir,
                   std::string* error);
// The installed default game directory for the program at argv0 ("" when none).
std::string host_default_game_dir(const std::string& argv0);
// Copies the tree `from` into `to` (created); existing files are kept.
bool host_copy_tree(const std::string& from, const std::string& to);

// The whole run: parses the command line, sets up the platform and the front-end, calls
// `program` with argv[0] and the program's own argument, and returns the exit status.
int host_main(int argc, char** argv, int (*program)(int, char**));

// Window front-end (window.cpp).
bool window_open(int scale, bool fullscreen, std::string* error);
void window_pump(int64_t deadline, bool wait);
void window_close();
uint64_t window_frames();  // frames presented since the window opened
// Sound through SDL audio (audio_sdl.cpp), for window runs: false (and a message) when
// no audio device can be opened; play goes on silent then.
bool audio_open(int volume, std::string* error);
void audio_close();
void audio_toggle_mute();  // the window's mute key; tells the player in the title bar
// Sound of a headless run into a WAV file in machine time (audio_wav.cpp).
bool audio_wav_open(const std::string& path, bool sound_on, int volume, std::string* error);
bool audio_wav_close();  // false when the file could not be written
// Signals (SIGINT, SIGTERM) become a close request; a second one ends the process.
void host_install_signals();
bool host_signal_pending();
