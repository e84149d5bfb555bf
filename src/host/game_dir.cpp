// SPDX-License-Identifier: GPL-3.0-or-later
// The game directory of the front-ends: where it is, and the installed default that
// fills and updates it.
#include "host/game_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/pc_host.h"

namespace {

bool is_dir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the directory open as `dfd` holds a game (a RAVEDE or MIRDA directory).
bool holds_game_at(int dfd) {
  const int lfd = openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = lfd >= 0 ? fdopendir(lfd) : nullptr;
  if (!d) {
    if (lfd >= 0) close(lfd);
    return false;
  }
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    for (char& c : n) c = char(std::toupper((unsigned char)c));
    struct stat st;
    if ((n == "RAVEDE" || n == "MIRDA") && fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
      found = true;
  }
  closedir(d);
  return found;
}

bool holds_game(const std::string& dir) {
  const int dfd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool found = holds_game_at(dfd);
  close(dfd);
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

bool write_all(int fd, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The whole of the regular file `name` in the directory open as `dfd` (no link followed).
bool read_at(int dfd, const std::string& name, std::string* out) {
  const int fd = openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  out->clear();
  char buf[65536];
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out->append(buf, size_t(n));
  }
  close(fd);
  return ok;
}

// Writes `data` as the file `name` of the directory open as `dfd` through a replacement
// file beside it (named as the DOS layer names its own, so one left behind by a crash is
// removed at the next start; made exclusively, no link followed), renamed over the old
// file once complete.
bool replace_at(int dfd, const std::string& name, const std::string& data) {
  static uint64_t seed = uint64_t(getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(time(nullptr));
  for (int tries = 0; tries < 100; ++tries) {
    std::string temp = "." + name + ".";
    for (int i = 0; i < 6; ++i) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      temp += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[seed % 62];
    }
    const int fd = openat(dfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    bool ok = write_all(fd, data);
    if (close(fd) != 0) ok = false;
    if (ok && renameat(dfd, temp.c_str(), dfd, name.c_str()) == 0) return true;
    unlinkat(dfd, temp.c_str(), 0);
    return false;
  }
  return false;
}

// Copies the tree `from` into the directory open as `to`, everything made beneath that
// handle without following a link: files missing in `to` always; with `refresh` also the
// machine's static files whose content differs (counted in *replaced). The version
// stamp is left to the caller in a refresh.
bool copy_tree_at(const std::string& from, int to, bool refresh, int* replaced) {
  DIR* d = opendir(from.c_str());
  if (!d) return false;
  bool ok = true;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n == ".built" || n == PC_LOCK_FILE) continue;
    if (refresh && n == HOST_VERSION_STAMP) continue;
    std::string s = from + "/" + n;
    struct stat st;
    if (stat(s.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (mkdirat(to, n.c_str(), 0777) != 0 && errno != EEXIST) {
        ok = false;
        continue;
      }
      const int sub = openat(to, n.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ok = sub >= 0 && copy_tree_at(s, sub, refresh, replaced) && ok;
      if (sub >= 0) close(sub);
    } else if (S_ISREG(st.st_mode)) {
      struct stat ts;
      if (fstatat(to, n.c_str(), &ts, AT_SYMLINK_NOFOLLOW) == 0) {
        // The player's own files stay; a static file of the machine is renewed.
        if (!refresh || !static_file(n) || !S_ISREG(ts.st_mode)) continue;
        std::string fresh, old;
        if (!read_all(s, &fresh)) {
          ok = false;
          continue;
        }
        if (read_at(to, n, &old) && old == fresh) continue;
        if (replace_at(to, n, fresh)) ++*replaced;
        else ok = false;
        continue;
      }
      std::string data;
      const int fd = read_all(s, &data)
                         ? openat(to, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)
                         : -1;
      if (fd < 0 || !write_all(fd, data)) ok = false;
      if (fd >= 0 && close(fd) != 0) ok = false;
    }
  }
  closedir(d);
  return ok;
}

// The first line of the version stamp of the directory open as `dfd`; "" when it has
// none.
std::string version_at(int dfd) {
  std::string text;
  if (!read_at(dfd, HOST_VERSION_STAMP, &text)) return std::string();
  size_t end = text.find_first_of("\r\n");
  return text.substr(0, end);
}

std::string version_of(const std::string& dir) {
  std::string text;
  if (!read_all(dir + "/" + HOST_VERSION_STAMP, &text)) return std::string();
  size_t end = text.find_first_of("\r\n");
  return text.substr(0, end);
}

}  // namespace

bool host_copy_tree(const std::string& from, const std::string& to) {
  int replaced = 0;
  if (!mkdirs(to)) return false;
  const int dfd = open(to.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = copy_tree_at(from, dfd, false, &replaced);
  close(dfd);
  return ok;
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
  // The directory whose lock is held, whatever has been renamed since.
  int dfd = pc_host_open_game_dir(dir);
  if (dfd < 0 && errno == ENOENT && mkdirs(dir)) dfd = pc_host_open_game_dir(dir);
  if (dfd < 0) {
    *error = "cannot open the game directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  int replaced = 0;
  if (!holds_game_at(dfd)) {
    const bool ok = copy_tree_at(seed, dfd, false, &replaced);
    close(dfd);
    if (!ok) *error = "cannot copy the default game directory " + seed + " to " + dir;
    return ok;
  }
  const std::string installed = version_of(seed);
  // A game directory without a stamp comes from a version before the stamps.
  if (installed.empty() || !host_version_newer(installed, version_at(dfd))) {
    close(dfd);
    return true;
  }
  std::string stamp;
  const bool ok = copy_tree_at(seed, dfd, true, &replaced) &&
                  read_all(seed + "/" + HOST_VERSION_STAMP, &stamp) &&
                  replace_at(dfd, HOST_VERSION_STAMP, stamp);
  close(dfd);
  if (!ok) {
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
