// SPDX-License-Identifier: GPL-3.0-or-later
// Command line and game directory of the front-ends.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "host/host.h"
#include "platform/pc_host.h"

const char* const HOST_USAGE =
    "usage: mirda [--dir DIR] [--headless] [--script FILE] [--record FILE]\n"
    "             [--audio FILE.wav] [--scale N] [--fullscreen] [--realtime] [--help]\n"
    "             [ARGUMENT]\n"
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
    "  --help          this text\n"
    "  ARGUMENT        one argument for the program itself (skips its memory test)\n";

int host_parse_args(int argc, char** argv, HostOptions* o, std::string* error) {
  *o = HostOptions();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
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
      if (v.size() != 1 || v[0] < '1' || v[0] > '8') {
        *error = "--scale needs a number from 1 to 8";
        return 2;
      }
      o->scale = v[0] - '0';
    } else if (a == "--fullscreen") {
      o->fullscreen = true;
    } else if (a == "--realtime") {
      o->realtime = true;
    } else if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      *error = "unknown option " + a;
      return 2;
    } else {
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

namespace {

bool is_dir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool holds_game(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    for (char& c : n) c = char(std::toupper((unsigned char)c));
    if ((n == "RAVEDE" || n == "MIRDA") && is_dir(dir + "/" + e->d_name)) found = true;
  }
  closedir(d);
  return found;
}

bool mkdirs(const std::string& p) {
  for (size_t i = 1; i <= p.size(); ++i)
    if (i == p.size() || p[i] == '/') {
      std::string part = p.substr(0, i);
      if (!is_dir(part) && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  return is_dir(p);
}

}  // namespace

bool host_copy_tree(const std::string& from, const std::string& to) {
  if (!mkdirs(to)) return false;
  DIR* d = opendir(from.c_str());
  if (!d) return false;
  bool ok = true;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n == ".built" || n == PC_LOCK_FILE) continue;
    std::string s = from + "/" + n, t = to + "/" + n;
    struct stat st;
    if (stat(s.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ok = host_copy_tree(s, t) && ok;
    } else if (S_ISREG(st.st_mode)) {
      struct stat ts;
      if (stat(t.c_str(), &ts) == 0) continue;  // keep what the player has
      std::ifstream in(s, std::ios::binary);
      std::ofstream out(t, std::ios::binary);
      if (!in || !out) {
        ok = false;
      } else if (in.peek() != std::ifstream::traits_type::eof()) {  // an empty file is copied too
        out << in.rdbuf();
        if (!out) ok = false;
      }
    }
  }
  closedir(d);
  return ok;
}

std::string host_default_game_dir(const std::string& argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, size_t(n)) : argv0;
  size_t sl = exe.rfind('/');
  std::string bindir = sl == std::string::npos ? "." : exe.substr(0, sl);
  const std::string candidates[] = {bindir + "/game", bindir + "/../share/talvo-mirda/game"};
  for (const std::string& c : candidates)
    if (holds_game(c)) return c;
  return std::string();
}

bool host_game_dir(const HostOptions& o, const std::string& argv0, std::string* dir,
                   std::string* error) {
  if (!o.dir.empty()) {
    if (!is_dir(o.dir)) {
      *error = "the game directory " + o.dir + " does not exist";
      return false;
    }
    *dir = o.dir;
    return true;
  }
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) && holds_game(cwd)) {
    *dir = cwd;
    return true;
  }
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      *error = "neither --dir, XDG_DATA_HOME nor HOME is set";
      return false;
    }
    base = std::string(home) + "/.local/share";
  }
  std::string d = base + "/talvo-mirda";
  if (!mkdirs(d)) {
    *error = "cannot create the game directory " + d;
    return false;
  }
  if (!holds_game(d)) {
    std::string seed = host_default_game_dir(argv0);
    if (!seed.empty() && !host_copy_tree(seed, d)) {
      *error = "cannot copy the default game directory " + seed + " to " + d;
      return false;
    }
  }
  *dir = d;
  return true;
}
