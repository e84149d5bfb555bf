// SPDX-License-Identifier: GPL-3.0-or-later
// One program per game directory: an advisory lock on the directory itself. The lock
// belongs to an open file description, so the kernel drops it when the process ends in
// whatever way; a crash never leaves a directory locked.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc_internal.h"

namespace {

int g_lock_fd = -1;
dev_t g_lock_dev = 0;
ino_t g_lock_ino = 0;
std::string g_lock_path;  // the path the lock was taken under

// An open descriptor of the directory itself, which carries its lock: a rename or an
// unlink of a name inside it cannot take the lock away, and nothing is written into the
// directory for it. -1 with errno when the directory cannot be opened.
int lock_handle(const std::string& dir, struct stat* dir_st) {
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return -1;
  if (fstat(dfd, dir_st) != 0) {
    int e = errno;
    close(dfd);
    errno = e;
    return -1;
  }
  return dfd;
}

}  // namespace

bool pc_host_lock_dir(const std::string& dir, std::string* why) {
  const std::string d = dir.empty() ? "." : dir;
  struct stat dst;
  if (g_lock_fd >= 0) {
    if (stat(d.c_str(), &dst) == 0 && dst.st_dev == g_lock_dev && dst.st_ino == g_lock_ino)
      return true;  // held already
    pc_host_unlock_dir();
  }
  int fd = lock_handle(d, &dst);
  if (fd < 0) {
    if (why) *why = "cannot open the game directory " + d + ": " + std::strerror(errno);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    close(fd);
    if (why) {
      if (e == EWOULDBLOCK)
        *why = "the game directory " + d + " is in use by another program";
      else
        *why = "cannot lock the game directory " + d + ": " + std::strerror(e);
    }
    return false;
  }
  g_lock_fd = fd;
  g_lock_dev = dst.st_dev;
  g_lock_ino = dst.st_ino;
  g_lock_path = d;
  return true;
}

void pc_host_unlock_dir() {
  if (g_lock_fd >= 0) close(g_lock_fd);
  g_lock_fd = -1;
  g_lock_path.clear();
}

int pc_host_open_game_dir(const std::string& dir) {
  const std::string d = dir.empty() ? "." : dir;
  const int fd = pcint::locked_dir_handle(d);
  return fd >= 0 ? fd : open(d.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int pcint::locked_dir_handle(const std::string& dir) {
  if (g_lock_fd < 0 || dir != g_lock_path) return -1;
  // A descriptor of its own (not a duplicate): closing it never touches the lock.
  return openat(g_lock_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}


bool pc_host_dir_in_use(const std::string& dir) {
  const std::string d = dir.empty() ? "." : dir;
  struct stat dst;
  if (g_lock_fd >= 0 && stat(d.c_str(), &dst) == 0 && dst.st_dev == g_lock_dev &&
      dst.st_ino == g_lock_ino)
    return true;
  int fd = lock_handle(d, &dst);
  if (fd < 0) return false;
  bool busy = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return busy;
}

namespace {

// The name of a replacement file of the DOS layer: "." + the name it replaces (a DOS
// name) + "." + six letters or digits.
bool replacement_name(const char* n) {
  size_t len = std::strlen(n);
  if (len < 1 + 1 + 1 + 6 || n[0] != '.' || n[len - 7] != '.') return false;
  for (size_t i = len - 6; i < len; ++i) {
    unsigned char c = (unsigned char)n[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  std::string base(n + 1, len - 8);
  return pc_host_dos_path_ok(base.c_str()) && base.find('\\') == std::string::npos &&
         base.find('/') == std::string::npos;
}

void leftovers_in(int dfd, const std::string& rel, int depth, std::vector<std::string>* found,
                  bool remove) {
  int lfd = openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lfd < 0) return;
  DIR* d = fdopendir(lfd);
  if (!d) {
    close(lfd);
    return;
  }
  std::vector<std::string> subdirs;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (e->d_name[0] != '.') subdirs.push_back(e->d_name);
    } else if (S_ISREG(st.st_mode) && replacement_name(e->d_name)) {
      if (found) found->push_back(rel + e->d_name);
      if (remove) unlinkat(dfd, e->d_name, 0);
    }
  }
  closedir(d);
  if (depth <= 0) return;
  for (const std::string& sub : subdirs) {
    int sfd = openat(dfd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sfd < 0) continue;
    leftovers_in(sfd, rel + sub + "\\", depth - 1, found, remove);
    close(sfd);
  }
}

}  // namespace

int pc_host_leftover_files(const std::string& dir, std::vector<std::string>* found, bool remove) {
  // The locked directory when this process holds its lock: the one it plays in.
  const std::string d = dir.empty() ? "." : dir;
  int dfd = pcint::locked_dir_handle(d);
  if (dfd < 0) dfd = open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  std::vector<std::string> all;
  leftovers_in(dfd, "", 4, &all, remove);
  close(dfd);
  if (found) found->insert(found->end(), all.begin(), all.end());
  return int(all.size());
}
