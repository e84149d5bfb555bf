// The front-ends: command line, game directory, window (SDL2) and headless runs.
#pragma once

#include <cstdint>
#include <string>

struct HostOptions {
  std::string dir;            // --dir
  bool headless = false;      // --headless
  std::string script;         // --script FILE
  std::string record;         // --record FILE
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
// Signals (SIGINT, SIGTERM) become a close request; a second one ends the process.
void host_install_signals();
bool host_signal_pending();
