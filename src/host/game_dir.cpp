// SPDX-License-Identifier: GPL-3.0-or-later
// The game directory of the front-ends.
#include "host/game_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/pc_host.h"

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
