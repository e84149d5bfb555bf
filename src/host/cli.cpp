// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of mirda.
#include "host/cli.h"

// Turns argv into a HostOptions record in one pass from left to right, and holds the usage text. A
// word either sets a flag, takes the next word as its value, or becomes the program's single
// argument. The first unusable word ends the pass with 2 and a message, which host_main prints
// with the usage text. Combinations are not checked here: --audio without --headless is refused by
// host_main.
const char* const HOST_USAGE =
    "usage: mirda [--dir DIR] [--headless] [--script FILE] [--record FILE]\n"
    "             [--audio FILE.wav] [--scale N] [--fullscreen] [--realtime] [--watch]\n"
    "             [--help] [ARGUMENT]\n"
    "\n"
    "  --dir DIR       game directory (default: the current directory when it holds\n"
    "                  RAVEDE or MIRDA, else ~/.local/share/talvo-mirda)\n"
    "  --headless      run without a window, in virtual time\n"
    "  --script FILE   play the input in FILE (wait, key, type, move, click, press,\n"
    "                  release, screenshot, close); a close request follows its end\n"
    "  --record FILE   write the session's input to FILE in the same form\n"
    "  --audio FILE    headless: write the machine's sound to FILE (WAV) in the\n"
    "                  program's time\n"
    "  --scale N       window size 640 x 480 times N (1 to 8)\n"
    "  --fullscreen    start in fullscreen (Alt+Enter switches)\n"
    "  --realtime      headless runs in wall-clock time\n"
    "  --watch         follow the machine's files: a changed picture or colour table\n"
    "                  is read again and shown while the game goes on\n"
    "  --help          this text\n"
    "  ARGUMENT        one argument for the program itself (skips its memory test)\n";

int host_parse_args(int argc, char** argv, HostOptions* o, std::string* error) {
  *o = HostOptions();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's own i, so the value is not read again as an option. It may begin with a
    // dash: "--dir --headless" sets dir to "--headless".
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    if (a == "--dir") {
      if (!value(&o->dir)) return 2;
    } else if (a == "--headless") {
      o->headless = true;
    } else if (a == "--script") {
      if (!value(&o->script)) return 2;
    } else if (a == "--record") {
      if (!value(&o->record)) return 2;
    } else if (a == "--audio") {
      if (!value(&o->audio)) return 2;
    } else if (a == "--scale") {
      std::string v;
      if (!value(&v)) return 2;
      // The length is tested first, so "" and "10" are refused before v[0] is read; "3" gives 3.
      if (v.size() != 1 || v[0] < '1' || v[0] > '8') {
        *error = "--scale needs a number from 1 to 8";
        return 2;
      }
      o->scale = v[0] - '0';
    } else if (a == "--fullscreen") {
      o->fullscreen = true;
    } else if (a == "--realtime") {
      o->realtime = true;
    } else if (a == "--watch") {
      o->watch = true;
    } else if (a == "--help" || a == "-h") {
      // The pass goes on, so a bad word after --help still returns 2.
      o->help = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      *error = "unknown option " + a;
      return 2;
    } else {
      // "-" and "" also land here; the flag makes even an empty argument count.
      if (o->has_program_arg) {
        *error = "only one argument goes to the program";
        return 2;
      }
      o->program_arg = a;
      o->has_program_arg = true;
    }
  }
  return 0;
}
