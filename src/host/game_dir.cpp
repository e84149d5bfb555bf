// SPDX-License-Identifier: GPL-3.0-or-later
// The game directory of the front-ends: where it is, and the installed default that
// fills and updates it.
#include "host/game_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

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

namespace {

// The files of the machine that only a new version changes: projects, pictures, colour
// tables, manuals, sounds, source pictures (PCX, and the symbols' PNG pictures). Only
// files the installed default holds are replaced, so a PNG of the player's (a screenshot)
// never is. Everything else in a game directory is the player's (game files, dynamic
// data, the program configuration, mirda.ini, print files, the error log) or not known
// here, and is never replaced.
bool static_file(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = char(std::toupper((unsigned char)c));
  for (const char* k : {"PDA", "SHB", "SHF", "ANL", "VOC", "PCX", "PNG"})
    if (ext == k) return true;
  return false;
}

bool read_all(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes `data` to `path` through a replacement file beside it (named as the DOS layer
// names its own, so one left behind by a crash is removed at the next start), renamed
// over the old file once complete.
bool replace_file(const std::string& path, const std::string& data) {
  size_t sl = path.rfind('/');
  std::string tmpl = path.substr(0, sl + 1) + "." + path.substr(sl + 1) + ".XXXXXX";
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  for (size_t done = 0; ok && done < data.size();) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmpl.c_str(), path.c_str()) == 0) return true;
  unlink(tmpl.c_str());
  return false;
}

// Copies the tree `from` into `to`: files missing in `to` always; with `refresh` also the
// machine's static files whose content differs (counted in *replaced). The version
// stamp is left to the caller in a refresh.
bool copy_tree(const std::string& from, const std::string& to, bool refresh, int* replaced) {
  if (!mkdirs(to)) return false;
  DIR* d = opendir(from.c_str());
  if (!d) return false;
  bool ok = true;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n == ".built" || n == PC_LOCK_FILE) continue;
    if (refresh && n == HOST_VERSION_STAMP) continue;
    std::string s = from + "/" + n, t = to + "/" + n;
    struct stat st;
    if (stat(s.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ok = copy_tree(s, t, refresh, replaced) && ok;
    } else if (S_ISREG(st.st_mode)) {
      struct stat ts;
      if (lstat(t.c_str(), &ts) == 0) {
        // The player's own files stay; a static file of the machine is renewed.
        if (!refresh || !static_file(n) || !S_ISREG(ts.st_mode)) continue;
        std::string fresh, old;
        if (!read_all(s, &fresh)) {
          ok = false;
          continue;
        }
        if (read_all(t, &old) && old == fresh) continue;
        if (replace_file(t, fresh)) ++*replaced;
        else ok = false;
        continue;
      }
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

// The first line of the directory's version stamp; "" when it has none.
std::string version_of(const std::string& dir) {
  std::string text;
  if (!read_all(dir + "/" + HOST_VERSION_STAMP, &text)) return std::string();
  size_t end = text.find_first_of("\r\n");
  return text.substr(0, end);
}

}  // namespace

bool host_copy_tree(const std::string& from, const std::string& to) {
  int replaced = 0;
  return copy_tree(from, to, false, &replaced);
}

bool host_version_newer(const std::string& a, const std::string& b) {
  // Dotted numbers compared part by part ("1.10" is newer than "1.9"); a missing part
  // counts as 0, any text after the digits of a part is ignored.
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    unsigned long x = 0, y = 0;
    for (; i < a.size() && a[i] != '.'; ++i)
      if (std::isdigit((unsigned char)a[i]) && x < 100000000) x = x * 10 + unsigned(a[i] - '0');
    for (; j < b.size() && b[j] != '.'; ++j)
      if (std::isdigit((unsigned char)b[j]) && y < 100000000) y = y * 10 + unsigned(b[j] - '0');
    if (x != y) return x > y;
    if (i < a.size()) ++i;
    if (j < b.size()) ++j;
  }
  return false;
}

bool host_update_game_dir(const std::string& dir, const std::string& seed, std::string* message,
                          std::string* error) {
  message->clear();
  error->clear();
  if (seed.empty()) return true;
  if (!holds_game(dir)) {
    if (!host_copy_tree(seed, dir)) {
      *error = "cannot copy the default game directory " + seed + " to " + dir;
      return false;
    }
    return true;
  }
  const std::string installed = version_of(seed);
  // A game directory without a stamp comes from a version before the stamps.
  if (installed.empty() || !host_version_newer(installed, version_of(dir))) return true;
  int replaced = 0;
  std::string stamp;
  if (!copy_tree(seed, dir, true, &replaced) || !read_all(seed + "/" + HOST_VERSION_STAMP, &stamp) ||
      !replace_file(dir + "/" + HOST_VERSION_STAMP, stamp)) {
    // The game plays on with what it has; the stamp stays old, so the next start tries
    // again.
    *error = "cannot bring the game directory " + dir + " up to version " + installed +
             " from " + seed;
    return true;
  }
  if (replaced > 0)
    *message = "Neue Version " + installed + ": Bilder, Anleitung und Klänge der Maschine erneuert";
  return true;
}

std::string host_default_game_dir(const std::string& argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, size_t(n)) : argv0;
  size_t sl = exe.rfind('/');
  std::string bindir = sl == std::string::npos ? "." : exe.substr(0, sl);
  // A build tree's game/ beside the program, else the installed one.
  const std::string candidates[] = {bindir + "/game", bindir + "/" MIRDA_DATA_FROM_BIN "/game"};
  for (const std::string& c : candidates)
    if (holds_game(c)) return c;
  return std::string();
}

bool host_game_dir(const HostOptions& o, const std::string& argv0, std::string* dir,
                   std::string* error, std::string* seed) {
  if (seed) seed->clear();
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
  if (seed) *seed = host_default_game_dir(argv0);
  *dir = d;
  return true;
}
