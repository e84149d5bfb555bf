// SPDX-License-Identifier: GPL-3.0-or-later
// mirda's run on the stand-in PC: command line, game directory, host settings, the
// window or headless front-end, signals, script and recording, exit.
#include <cstdio>

#include "host/audio.h"
#include "host/cli.h"
#include "host/game_dir.h"
#include "host/host.h"
#include "host/script.h"
#include "host/signals.h"
#include "host/window.h"
#include "platform/pc.h"
#include "platform/pc_host.h"

namespace {

bool g_window = false;
bool g_audio_wav = false;

void headless_pump(int64_t deadline, bool wait) {
  if (host_signal_pending()) pc_host_request_close();
  script_pump(deadline, wait);
}

// Headless runs say on the terminal what a window shows in its title.
void headless_notify(const std::string& utf8) {
  std::fprintf(stderr, "%s\n", utf8.c_str());
  std::fflush(stderr);
}

void at_exit(int /*status*/) {
  pc_host_printer_flush();
  if (rec_active() && !rec_finish()) std::fprintf(stderr, "mirda: cannot write the recording\n");
  if (g_audio_wav && !audio_wav_close()) std::fprintf(stderr, "mirda: cannot write the sound file\n");
  g_audio_wav = false;
  if (g_window) {
    audio_close();
    window_close();
    g_window = false;
  }
}

}  // namespace

namespace {

int (*g_program)(int, char**) = nullptr;
std::string g_record;

// The program of a run; the recording starts with it, at machine time 0.
int run_program(int argc, char** argv) {
  if (!g_record.empty()) rec_start(g_record);
  return g_program(argc, argv);
}

}  // namespace

int host_main(int argc, char** argv, int (*program)(int, char**)) {
  HostOptions o;
  std::string err;
  if (host_parse_args(argc, argv, &o, &err) != 0) {
    std::fprintf(stderr, "mirda: %s\n%s", err.c_str(), HOST_USAGE);
    return 2;
  }
  if (o.help) {
    std::fputs(HOST_USAGE, stdout);
    return 0;
  }
  if (!o.audio.empty() && !o.headless) {
    std::fprintf(stderr, "mirda: --audio writes the sound of headless runs; add --headless\n%s",
                 HOST_USAGE);
    return 2;
  }
  std::vector<ScriptCmd> cmds;
  if (!o.script.empty() && !script_load(o.script, &cmds, &err)) {
    std::fprintf(stderr, "mirda: %s: %s\n", o.script.c_str(), err.c_str());
    return 2;
  }
  std::string dir, seed;
  if (!host_game_dir(o, argc > 0 ? argv[0] : "mirda", &dir, &err, &seed)) {
    std::fprintf(stderr, "mirda: %s\n", err.c_str());
    return 1;
  }
  // One program per game directory: a second one stops here, before touching anything,
  // and says why where the player may not see a terminal.
  if (!pc_host_lock_dir(dir, &err)) {
    std::fprintf(stderr, "mirda: %s\n", err.c_str());
    if (!o.headless) {
      if (pc_host_dir_in_use(dir))
        window_message_box("TALVO-MIRDA is already running",
                           "TALVO-MIRDA is already running in the game directory\n" + dir +
                               "\n\nSwitch to the window of the running game, or end it "
                               "before starting it again.");
      else
        window_message_box("TALVO-MIRDA cannot start", "TALVO-MIRDA cannot start: " + err + ".");
    }
    return 1;
  }
  // The game directory in the player's data folder: filled from the installed default on
  // the first start, its machine renewed after an upgrade (told once, below).
  std::string news;
  if (!host_update_game_dir(dir, seed, &news, &err)) {
    std::fprintf(stderr, "mirda: %s\n", err.c_str());
    pc_host_unlock_dir();
    return 1;
  }
  if (!err.empty()) std::fprintf(stderr, "mirda: %s\n", err.c_str());
  // Replacement files of saves that were cut off: no program holds the directory now.
  pc_host_leftover_files(dir, nullptr, true);
  pc_host_set_root(dir);
  PC_HOST_SETTINGS settings;
  if (!pc_host_load_settings(&settings, &err))
    std::fprintf(stderr, "mirda: %s (the default is used)\n", err.c_str());
  bool fullscreen = o.fullscreen || settings.fullscreen;

  PcFrontEnd fe;
  fe.dir = dir;
  fe.settings = &settings;
  fe.exit_hook = at_exit;
  fe.watch = o.watch;
  if (!o.headless) {
    if (!window_open(settings, o.scale, fullscreen, &err)) {
      std::fprintf(stderr, "mirda: cannot open a window (%s); use --headless to run without one\n",
                   err.c_str());
      pc_host_unlock_dir();
      return 1;
    }
    g_window = true;
    fe.realtime = true;
    fe.pump = window_pump;
    fe.notify = window_notify;
    if (settings.sound && !audio_open(settings.volume, &fe.sound, &err))
      std::fprintf(stderr, "mirda: no sound (%s); the game plays on silent\n", err.c_str());
  } else {
    fe.realtime = o.realtime;
    fe.pump = headless_pump;
    fe.echo = true;
    fe.notify = headless_notify;
    if (!o.audio.empty()) {
      if (!audio_wav_open(o.audio, settings.sound, settings.volume, &fe.sound, &err)) {
        std::fprintf(stderr, "mirda: %s: %s\n", o.audio.c_str(), err.c_str());
        pc_host_unlock_dir();
        return 1;
      }
      g_audio_wav = true;
    }
  }
  if (!news.empty()) (o.headless ? headless_notify : window_notify)(news);
  // Input from a script (a headless run without one ends at once with a close request).
  script_play(cmds, o.headless || !o.script.empty(), std::string());
  fe.input_source = [] { return !script_done(); };
  g_record = o.record;
  g_program = program;
  host_install_signals();

  std::string a0 = argc > 0 ? argv[0] : "mirda";
  std::vector<char*> pargv;
  pargv.push_back(a0.data());
  if (o.has_program_arg) pargv.push_back(o.program_arg.data());
  pargv.push_back(nullptr);
  int status = pc_run(fe, run_program, int(pargv.size() - 1), pargv.data());
  std::fflush(stdout);
  if (status == 0 && script_failed()) status = 1;
  pc_host_unlock_dir();
  return status;
}
