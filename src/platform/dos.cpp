// SPDX-License-Identifier: GPL-3.0-or-later
// DOS files inside the game directory: path resolution (case-insensitive, one component
// at a time, confined to the game directory), buffered files, safe replacement of record
// files, directory search with DOS names, dates and times, and the file cache.
//
// Every file access starts from one handle of the game directory, opened when the
// directory is set (the directory this process locked, when it holds a lock under that
// path): a resolution walks from it one component at a time, each directory opened
// relative to the one before without following a link, so that a rename of the game
// directory while the program runs changes nothing for it (its files are read and
// written where they are, never in a new directory of the old name), and a directory
// swapped for a link after the check leads nowhere else. A link met on the way is
// followed by reading it and walking its target the same way: a relative one from the
// directory that holds it, an absolute one from the game directory's handle when it names
// a place inside the game directory (by the absolute path the directory had when it was
// set); one that leads out is refused like a missing file.
//
// The file cache: a file opened for reading is read whole on its first open and served
// from memory afterwards, together with the path below the game directory its DOS path
// resolved to. Each later open checks that file once (one status call relative to the
// game directory's handle, comparing device, inode, size and the change times) so that
// a file another program changed is read again (and a file that had changed within the
// timestamp granularity of its read is read again anyway); with the cache trusted (a
// private copy of a game directory that nothing else touches) not even that, and then a
// path found missing and the names of a directory searched for a name in another case
// are kept too. The layer's own writes drop what they change: the open of a file for
// writing and its close, a replacement put in place and a remove drop that file's
// entries (and the kept missing paths and names, since a file may have been made or
// taken away); rename and mkdir drop everything. Reads of a file that is open for writing
// go to the disk; other files are still served from memory. A file larger than the cache
// holds one file is read from the disk as it is asked for, and one larger than any file
// the program reads is refused before any of it is read.
//
// Replacements, removals, renames and new directories work relative to a handle of the
// directory the resolution found, opened from the game directory's handle one component
// at a time without following a link.
//
// Writes (modes w, a, r+) open the file relative to an open handle of the game
// directory, one component at a time, following no link at any step, and refuse a file
// that is not a regular file or that has more than one hard link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(SYS_openat2) && !defined(__EMSCRIPTEN__)
#include <linux/openat2.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pc_internal.h"
#include "platform/pc_watch.h"

struct PC_FILE {
  FILE* fp;                                 // nullptr: served from memory
  std::shared_ptr<const std::string> mem;   // the cached contents
  long pos;                                 // memory: read position
  bool eof;                                 // memory: a read hit the end
  bool error;
  bool replace;
  bool writer;         // opened for writing (counts in g_writing)
  std::string written; // writer: its path below the game directory
  dev_t dev;           // writer: the file's device and inode
  ino_t ino;
  std::string temp;    // replacement: the new file (a name in `dir`)
  std::string target;  // replacement: the file it replaces (its path below the game directory)
  std::string name;    // replacement: the name it replaces in `dir`
  int dir;             // replacement: the directory's handle, resolved when it was made
};

namespace {

std::string g_root = ".";
int g_root_fd = -1;  // O_PATH handle of the game directory, opened when it is set
// The game directory's absolute path with every link followed, as it was when it was set:
// an absolute link leads inside when it names a place below it.
std::string g_root_real;

struct Cached {
  std::string named;  // the path below the game directory (host names as the DOS path met them)
  struct stat st;
  std::shared_ptr<const std::string> data;
  bool young;  // changed within the timestamp granularity of its read: read again
};
std::unordered_map<std::string, Cached> g_cache;  // by the DOS path as the program wrote it
size_t g_cache_bytes = 0;
bool g_cache_trusted = false;
bool g_cache_kept = false;  // pc_host_reset keeps the cache and its trust
bool g_read_only = false;   // every service that would change the directory refuses
bool g_watch = false;       // pc_files_changed looks at the cached files
uint32_t g_watch_last = 0;  // machine time (ticks) of its last look
// What the files pc_files_changed last saw changed held before (by the DOS path).
std::unordered_map<std::string, std::shared_ptr<const std::string>> g_previous;

// True (errno EROFS) when the game directory is read-only for this process.
bool refused_read_only() {
  if (!g_read_only) return false;
  errno = EROFS;
  return true;
}
// Trusted only: per directory (its path below the game directory as the DOS paths met it)
// its entry names as read once, and the outcome of each name looked up in it (the entry
// found, or none).
struct Found {
  std::string name;  // empty: no such entry
  struct stat st;
};
struct DirNames {
  bool listed = false;
  std::vector<std::string> names;
  std::unordered_map<std::string, Found> found;  // by the name looked up
};
std::unordered_map<std::string, DirNames> g_dirs;
// Files open for writing (device, inode) -> writers open on them: read from the disk,
// under whatever name they are read.
std::map<std::pair<dev_t, ino_t>, int> g_writing;

bool being_written(const struct stat& st) {
  return !g_writing.empty() && g_writing.count({st.st_dev, st.st_ino}) > 0;
}
pcint::FileCacheStats g_stats;
constexpr size_t kCacheMax = size_t(64) << 20;  // all cached files together
constexpr size_t kCacheFileMax = size_t(8) << 20;  // larger files are read from the disk
// No file the program reads comes near this (the largest, a manual, is bounded by its
// line table): a larger one is refused like a file that cannot be read, before any of
// it is read.
constexpr off_t kReadMax = off_t(256) << 20;
// A file changed this recently when it was read may be changed again within the same
// timestamp (file systems that keep whole seconds, or two): its status would not show
// that, so it is read again on its next open instead of being served from memory.
constexpr int64_t kTimestampGrain = 2;
constexpr size_t kFoundMax = 4096;  // names looked up in one directory

void names_changed() { g_dirs.clear(); }

bool ieq(const std::string& a, const std::string& b);

// The file `named` (its path below the game directory) was made or removed: its
// directory's names are read again and the lookups of that name in any case are made
// again.
void name_changed(const std::string& named) {
  if (named.empty()) {
    names_changed();
    return;
  }
  const size_t sl = named.rfind('/');
  auto it = g_dirs.find(sl == std::string::npos ? std::string() : named.substr(0, sl));
  if (it == g_dirs.end()) return;
  it->second.listed = false;
  it->second.names.clear();
  const std::string name = sl == std::string::npos ? named : named.substr(sl + 1);
  auto& found = it->second.found;
  for (auto f = found.begin(); f != found.end();) f = ieq(f->first, name) ? found.erase(f) : std::next(f);
}

void cache_clear() {
  g_cache.clear();
  g_previous.clear();
  g_cache_bytes = 0;
  names_changed();
}

int root_fd();

// The status of the file at `named` below the game directory, relative to its handle
// (links followed: only ever compared with the status of a file read before).
bool stat_named(const std::string& named, struct stat* st) {
  const int rfd = root_fd();
  return rfd >= 0 && fstatat(rfd, named.empty() ? "." : named.c_str(), st, 0) == 0;
}

// Drops the entries of the file at `named` below the game directory: those under that
// name and those of the same file under another (a link to it). `names`: a file may have
// been made or removed too.
void file_changed(const std::string& named, bool names) {
  struct stat st;
  const bool known = stat_named(named, &st);
  for (auto it = g_cache.begin(); it != g_cache.end();) {
    const struct stat& c = it->second.st;
    if (it->second.named == named || (known && c.st_dev == st.st_dev && c.st_ino == st.st_ino)) {
      g_cache_bytes -= it->second.data->size();
      it = g_cache.erase(it);
    } else {
      ++it;
    }
  }
  if (names) name_changed(named);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The game directory's handle, opened by its path when it was not open yet (when it
// was set it did not exist, or none was set); its real path with it.
int root_fd() {
  if (g_root_fd < 0) {
    g_root_fd = open(g_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    char real[PATH_MAX];
    if (g_root_fd >= 0) g_root_real = realpath(g_root.c_str(), real) ? real : g_root;
  }
  return g_root_fd;
}

// The components of host path `p` without empty ones and ".".
std::vector<std::string> host_components(const std::string& p) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string c = p.substr(i, j - i);
    if (!c.empty() && c != ".") out.push_back(std::move(c));
    i = j + 1;
  }
  return out;
}

bool ieq(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
  return true;
}

// Finds `name` in the directory open as `dfd` ignoring case (an exact match first);
// *st gets the entry's own status (a link is seen as the link). `key`: the directory's
// path below the game directory as the DOS path met it, under which a trusted cache keeps
// what it found.
std::string find_entry_uncached(int dfd, const std::string& key, const std::string& name,
                                struct stat* st);

std::string find_entry(int dfd, const std::string& key, const std::string& name, struct stat* st) {
  if (!g_cache_trusted) return find_entry_uncached(dfd, key, name, st);
  // Trusted: each name looked up once (found or not) until names change.
  DirNames& dn = g_dirs[key];
  auto it = dn.found.find(name);
  if (it == dn.found.end()) {
    Found f;
    f.name = find_entry_uncached(dfd, key, name, &f.st);
    if (dn.found.size() >= kFoundMax) dn.found.clear();
    it = dn.found.emplace(name, std::move(f)).first;
  }
  *st = it->second.st;
  return it->second.name;
}

// The names of the directory open as `dfd` (an O_PATH handle will do), "." and ".."
// left out, passed to `take`; false when it cannot be listed.
template <class F>
bool each_name(int dfd, F take) {
  int lfd = openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lfd < 0) return false;
  DIR* d = fdopendir(lfd);
  if (!d) {
    close(lfd);
    return false;
  }
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) take(e->d_name);
  closedir(d);
  return true;
}

std::string find_entry_uncached(int dfd, const std::string& key, const std::string& name,
                                struct stat* st) {
  if (fstatat(dfd, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  std::vector<std::string> hits;
  if (g_cache_trusted) {
    // The directory's names as read once; nothing else changes them.
    DirNames& dn = g_dirs[key];
    if (!dn.listed) {
      if (!each_name(dfd, [&dn](const char* n) { dn.names.push_back(n); })) return std::string();
      dn.listed = true;
    }
    for (const std::string& n : dn.names)
      if (ieq(n, name)) hits.push_back(n);
  } else if (!each_name(dfd, [&](const char* n) {
               if (ieq(n, name)) hits.push_back(n);
             })) {
    return std::string();
  }
  if (hits.empty()) return std::string();
  std::sort(hits.begin(), hits.end());
  // Gone since the listing: followed like a link, which refuses it.
  if (fstatat(dfd, hits.front().c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) st->st_mode = S_IFLNK;
  return hits.front();
}

// One component of a DOS path: a name of 1 to 8 characters, optionally a dot and an
// extension of up to 3, none of them a blank, a control character or one DOS keeps for
// itself; in a search pattern also * and ?.
bool dos_component_ok(const std::string& c, bool pattern) {
  size_t dot = c.find('.');
  size_t base = dot == std::string::npos ? c.size() : dot;
  size_t ext = dot == std::string::npos ? 0 : c.size() - dot - 1;
  if (base == 0 || base > 8 || ext > 3) return false;
  if (dot != std::string::npos && c.find('.', dot + 1) != std::string::npos) return false;
  for (char ch : c) {
    unsigned char u = (unsigned char)ch;
    if (u <= ' ' || u == 0x7F || std::strchr("\"+,/:;<=>[\\]|", ch)) return false;
    if (!pattern && (ch == '*' || ch == '?')) return false;
  }
  return true;
}

bool split_dos(const char* path, std::vector<std::string>* parts) {
  if (!path || !*path) return false;
  if (path[0] == '\\' || path[0] == '/') return false;  // absolute
  if (std::strchr(path, ':')) return false;              // drive letter or device
  std::string cur;
  for (const char* p = path;; ++p) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (cur == "..") return false;
      // DOS names are 8.3: a longer one names no file (as a missing one).
      if (!cur.empty() && cur != "." && !dos_component_ok(cur, false)) return false;
      if (!cur.empty() && cur != ".") parts->push_back(cur);
      cur.clear();
      if (*p == 0) break;
    } else {
      cur += *p;
    }
  }
  return true;
}

int dos_time_word(const struct tm& t) {
  return (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2);
}
int dos_date_word(const struct tm& t) {
  int y = t.tm_year + 1900 - 1980;
  if (y < 0) y = 0;
  return (y << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday;
}

// DOS name of a host entry in 8.3 upper case; false when the name has no such form (by
// the rule every service applies to the names it is given, so that what a search lists
// can be opened).
bool dos_name(const std::string& n, std::string* out) {
  if (n.empty() || n[0] == '.' || !dos_component_ok(n, false)) return false;
  std::string r;
  for (char c : n) r += char(std::toupper((unsigned char)c));
  *out = r;
  return true;
}

// The name in the fixed 11-character form of a directory entry.
void fcb_form(const std::string& name, char out[11], bool pattern) {
  std::memset(out, ' ', 11);
  size_t dot = name.rfind('.');
  std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fill = [pattern](const std::string& s, char* o, size_t n) {
    for (size_t i = 0, k = 0; i < s.size() && k < n; ++i) {
      char c = char(std::toupper((unsigned char)s[i]));
      if (pattern && c == '*') {
        while (k < n) o[k++] = '?';
        return;
      }
      o[k++] = c;
    }
  };
  fill(base, out, 8);
  fill(ext, out + 8, 3);
}

bool dos_match(const std::string& pattern, const std::string& name) {
  char p[11], n[11];
  fcb_form(pattern, p, true);
  fcb_form(name, n, false);
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// A directory below the game directory that a resolution reached: its handle (O_PATH)
// and the host names from the game directory down to it with every link followed, by
// which it is opened again from the game directory's handle when the walk goes up (a
// directory moved meanwhile cannot lead it out).
class Walk {
 public:
  Walk() = default;
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() { drop(); }
  int fd() const { return fd_; }
  bool at_root() {
    drop();
    const int rfd = root_fd();
    fd_ = rfd < 0 ? -1 : fcntl(rfd, F_DUPFD_CLOEXEC, 0);
    return fd_ >= 0;
  }
  // Into the entry `name`, a directory that is no link.
  bool down(const std::string& name) {
    const int n = openat(fd_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (n < 0) return false;
    close(fd_);
    fd_ = n;
    names_.push_back(name);
    return true;
  }
  // To the directory above; false at the game directory (above it is outside).
  bool up() {
    if (names_.empty()) return false;
    std::vector<std::string> keep(names_.begin(), names_.end() - 1);
    if (!at_root()) return false;
    for (const std::string& n : keep)
      if (!down(n)) return false;
    return true;
  }
  // Takes the handle `fd` of the directory reached by the plain directories `names`.
  void adopt(int fd, std::vector<std::string> names) {
    drop();
    fd_ = fd;
    names_ = std::move(names);
  }
  bool copy(const Walk& o) {
    drop();
    fd_ = o.fd_ < 0 ? -1 : fcntl(o.fd_, F_DUPFD_CLOEXEC, 0);
    names_ = o.names_;
    return fd_ >= 0;
  }

 private:
  void drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    names_.clear();
  }
  int fd_ = -1;
  std::vector<std::string> names_;
};

constexpr int kLinksMax = 40;  // links followed in one resolution (the kernel's own limit)

bool follow(Walk& w, const std::string& link, int* budget, std::string* name, struct stat* st);

// Walks the host names `comps` (exact names; ".." goes up, never above the game
// directory) from `w`, following the links met. True when they lead to an existing
// entry: `w` is then at the directory that holds it, *name is its name there ("" when it
// is that directory itself) and *st its status (no link).
bool walk_names(Walk& w, const std::vector<std::string>& comps, int* budget, std::string* name,
                struct stat* st) {
  name->clear();
  for (const std::string& c : comps) {
    if (!name->empty()) {  // more follows: the entry so far must be a directory
      if (!S_ISDIR(st->st_mode) || !w.down(*name)) return false;
      name->clear();
    }
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!w.up()) return false;
      continue;
    }
    struct stat s;
    if (fstatat(w.fd(), c.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(s.st_mode)) {
      if (!follow(w, c, budget, name, st)) return false;
    } else {
      *name = c;
      *st = s;
    }
  }
  return !name->empty() || fstat(w.fd(), st) == 0;
}

// An absolute link target as host names below the game directory; false when it names
// a place outside. Taken by its words where it starts with the game directory's path,
// else with every link on its way followed (a path outside that leads back inside).
bool beneath_root(const std::string& target, std::vector<std::string>* rest) {
  const std::vector<std::string> root = host_components(g_root_real);
  std::vector<std::string> t = host_components(target);
  size_t i = 0;
  while (i < root.size() && i < t.size() && t[i] == root[i]) ++i;
  if (i == root.size()) {
    rest->assign(t.begin() + long(i), t.end());
    return true;
  }
  char buf[PATH_MAX];
  if (!realpath(target.c_str(), buf)) return false;
  t = host_components(buf);
  if (t.size() < root.size() || !std::equal(root.begin(), root.end(), t.begin())) return false;
  rest->assign(t.begin() + long(root.size()), t.end());
  return true;
}

// Follows the link `link` in the directory of `w` (see walk_names for the result).
bool follow(Walk& w, const std::string& link, int* budget, std::string* name, struct stat* st) {
  if (--*budget < 0) return false;
  char buf[PATH_MAX];
  const ssize_t n = readlinkat(w.fd(), link.c_str(), buf, sizeof buf);
  if (n <= 0 || size_t(n) >= sizeof buf) return false;
  const std::string target(buf, size_t(n));
  std::vector<std::string> comps;
  if (target[0] == '/') {
    if (!beneath_root(target, &comps) || !w.at_root()) return false;
  } else {
    size_t i = 0;
    while (i <= target.size()) {
      size_t j = target.find('/', i);
      if (j == std::string::npos) j = target.size();
      comps.push_back(target.substr(i, j - i));
      i = j + 1;
    }
  }
  return walk_names(w, comps, budget, name, st);
}

// Where a DOS path leads: the directory that holds it (links followed) and its name
// there ("" when the path names that directory itself), its status, and the host names
// of its components as the path met them (`parts`, joined by "/" in `named`; for a missing
// last component its DOS name as written): the changes, which follow no link, walk those.
struct Where {
  Walk dir;
  std::string name;
  bool exists = false;
  struct stat st {};
  std::vector<std::string> parts;
  std::string named;
};

// Resolves a DOS path case-insensitively from the game directory's handle, one
// component at a time. False when refused (a link that leads out or nowhere, a missing
// directory on the way, a name that is no DOS name).
bool resolve_where(const char* dos_path, Where* w) {
  std::vector<std::string> parts;
  if (!split_dos(dos_path, &parts)) return false;
  size_t i = 0;
#if defined(SYS_openat2) && !defined(__EMSCRIPTEN__)
  // The directories on the way in one call where the kernel can walk them beneath the
  // handle as written (every name exact, no link): what the walk below would find.
  if (parts.size() >= 2) {
    std::string on_way;
    for (size_t k = 0; k + 1 < parts.size(); ++k) on_way += (k ? "/" : "") + parts[k];
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const int rfd = root_fd();
    const int fd = rfd < 0 ? -1 : int(syscall(SYS_openat2, rfd, on_way.c_str(), &how, sizeof how));
    if (fd >= 0) {
      w->dir.adopt(fd, std::vector<std::string>(parts.begin(), parts.end() - 1));
      w->parts.assign(parts.begin(), parts.end() - 1);
      w->named = std::move(on_way);
      i = parts.size() - 1;
    }
  }
#endif
  if (i == 0 && !w->dir.at_root()) return false;
  int budget = kLinksMax;
  for (; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (!w->name.empty()) {  // into the component before, a directory
      if (!w->dir.down(w->name)) return false;
      w->name.clear();
    }
    struct stat st;
    const std::string found = find_entry(w->dir.fd(), w->named, parts[i], &st);
    if (!w->named.empty()) w->named += '/';
    if (found.empty()) {
      if (!last) return false;
      w->named += parts[i];
      w->parts.push_back(parts[i]);
      w->name = parts[i];
      return true;
    }
    w->named += found;
    w->parts.push_back(found);
    if (S_ISLNK(st.st_mode)) {
      if (!follow(w->dir, found, &budget, &w->name, &w->st)) return false;
    } else {
      w->name = found;
      w->st = st;
    }
    if (!last && !S_ISDIR(w->st.st_mode)) return false;
  }
  if (parts.empty() && fstat(w->dir.fd(), &w->st) != 0) return false;
  w->exists = true;
  return true;
}

// Opens what `w` found (no link followed at the last step).
int open_where(const Where& w, int flags) {
  return openat(w.dir.fd(), w.name.empty() ? "." : w.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
}

struct Entry { std::string name; bool dir; uint32_t size; uint16_t t, d; };

// The listings of the searches in progress: a search lists its directory once, at
// pc_findfirst, and pc_findnext takes the next entry of that listing. A few are kept (a
// program may interleave searches); one that has gone is listed again.
struct Listing {
  uint32_t id = 0;
  std::string pattern;
  int attrib = 0;
  std::vector<Entry> entries;
};
constexpr size_t kListings = 8;
Listing g_listings[kListings];
uint32_t g_next_search = 1;
uint64_t g_dir_listings = 0;
uint64_t g_dir_syncs = 0;  // directories synced after a change of their names

// Lists the matching entries of the pattern's directory: one pass over the directory,
// one status call per matching entry (relative to the open directory); a link is
// followed only to check that it stays inside the game directory.
bool list_dir(const std::string& pattern, int attrib, std::vector<Entry>* list) {
  size_t bs = pattern.find_last_of("\\/");
  std::string dir = bs == std::string::npos ? "" : pattern.substr(0, bs);
  std::string name = bs == std::string::npos ? pattern : pattern.substr(bs + 1);
  // The pattern is a DOS name too: one that is not 8.3 finds nothing (as open does).
  if (name.empty() || !dos_component_ok(name, true)) return false;
  Where w;
  if (dir.empty()) {
    if (!w.dir.at_root() || fstat(w.dir.fd(), &w.st) != 0) return false;
  } else if (!resolve_where(dir.c_str(), &w) || !w.exists || !S_ISDIR(w.st.st_mode)) {
    return false;
  }
  Walk here;  // the directory listed
  if (!here.copy(w.dir) || (!w.name.empty() && !here.down(w.name))) return false;
  int dfd = openat(here.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  DIR* d = fdopendir(dfd);
  if (!d) {
    close(dfd);
    return false;
  }
  ++g_dir_listings;
  // The matching names, each DOS name once: where names differ only in case, the entry
  // that opening the DOS name reaches (the name written so, else the first in byte
  // order), so that what the listing shows is what is opened.
  std::map<std::string, std::string> chosen;  // DOS name -> host name
  while (dirent* e = readdir(d)) {
    std::string dn;
    if (!dos_name(e->d_name, &dn)) continue;
    if (!dos_match(name, dn)) continue;
    auto it = chosen.find(dn);
    if (it == chosen.end())
      chosen.emplace(dn, e->d_name);
    else if (it->second != dn && (dn == e->d_name || std::string(e->d_name) < it->second))
      it->second = e->d_name;
  }
  for (const auto& [dn, host] : chosen) {
    struct stat st;
    if (fstatat(dfd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      Walk lw;
      std::string target;
      int budget = kLinksMax;
      if (!lw.copy(here) || !follow(lw, host, &budget, &target, &st)) continue;
    }
    bool isdir = S_ISDIR(st.st_mode);
    if (isdir && !(attrib & 0x10)) continue;
    if (!isdir && !S_ISREG(st.st_mode)) continue;
    struct tm lt {};
    time_t mt = st.st_mtime;
    localtime_r(&mt, &lt);
    list->push_back({dn, isdir, isdir ? 0u : uint32_t(st.st_size), uint16_t(dos_time_word(lt)),
                     uint16_t(dos_date_word(lt))});
  }
  closedir(d);
  return true;
}

bool search(PC_FFBLK* ff) {
  Listing* l = nullptr;
  for (Listing& k : g_listings)
    if (ff->search_ != 0 && k.id == ff->search_ && k.pattern == ff->pattern_ && k.attrib == ff->attrib_)
      l = &k;
  if (!l) {
    // A new search (or one whose listing has gone): in the slot of the oldest.
    l = &g_listings[0];
    for (Listing& k : g_listings)
      if (k.id < l->id) l = &k;
    l->id = g_next_search++;
    l->pattern = ff->pattern_;
    l->attrib = ff->attrib_;
    l->entries.clear();
    ff->search_ = l->id;
    if (!list_dir(l->pattern, l->attrib, &l->entries)) return false;
  }
  if (ff->index_ < 0 || size_t(ff->index_) >= l->entries.size()) return false;
  const Entry& e = l->entries[size_t(ff->index_)];
  std::snprintf(ff->name, sizeof ff->name, "%s", e.name.c_str());
  ff->attrib = e.dir ? 0x10 : 0x20;
  ff->size = e.size;
  ff->ftime = e.t;
  ff->fdate = e.d;
  ++ff->index_;
  return true;
}

PC_FILE* new_file() {
  PC_FILE* f = new PC_FILE;
  f->fp = nullptr;
  f->pos = 0;
  f->eof = false;
  f->error = false;
  f->replace = false;
  f->writer = false;
  f->dev = 0;
  f->ino = 0;
  f->dir = -1;
  return f;
}

PC_FILE* wrap(FILE* fp) {
  if (!fp) return nullptr;
  PC_FILE* f = new_file();
  f->fp = fp;
  return f;
}

// Resolution of a DOS path: its path below the game directory as met (`named`), whether
// it exists, and the host names of its components (for a missing last component its DOS
// name).
bool resolve_parts(const char* dos_path, std::string* named, bool* exists,
                   std::vector<std::string>* found_parts) {
  Where w;
  *exists = false;
  if (!resolve_where(dos_path, &w)) return false;
  *named = w.named;
  *exists = w.exists;
  if (found_parts) *found_parts = std::move(w.parts);
  return true;
}

// The host path of `named` below the game directory, for those outside the layer.
std::string host_of(const std::string& named) {
  return named.empty() ? g_root : g_root + "/" + named;
}

// The directory that holds the last of `parts`, opened one component at a time from the
// game directory's handle without following links (O_PATH; a new descriptor).
int open_parent_beneath(const std::vector<std::string>& parts) {
  int rfd = root_fd();
  if (rfd < 0 || parts.empty()) return -1;
  int dfd = fcntl(rfd, F_DUPFD_CLOEXEC, 0);
  for (size_t i = 0; dfd >= 0 && i + 1 < parts.size(); ++i) {
    int n = openat(dfd, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dfd);
    dfd = n;
  }
  return dfd;
}

// Opens host path components `parts` below the game directory without following a link
// at any step (each directory with O_NOFOLLOW, the file with O_NOFOLLOW | O_NONBLOCK, so
// a FIFO never blocks). The file must be a regular file with one link. -1 when refused.
int open_beneath(const std::vector<std::string>& parts, int flags) {
  int dfd = open_parent_beneath(parts);
  if (dfd < 0) return -1;
  int fd = openat(dfd, parts.back().c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    close(dfd);
    return -1;
  }
  // One link, and that link is the name opened: seen through the descriptor before and
  // after, and through the name in between (the link count then counts a second name
  // the file had while the name led to it), so a hard link that another program puts in
  // and takes out again around the open is seen too.
  struct stat st, named, again;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            fstatat(dfd, parts.back().c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino && named.st_nlink == 1 &&
            fstat(fd, &again) == 0 && again.st_nlink == 1 &&
            again.st_ctim.tv_sec == st.st_ctim.tv_sec && again.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
  close(dfd);
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

// The whole of the regular file open as `fd` (from its start), of at most `max` bytes;
// a FIFO or device is refused (EINVAL), a larger file before any of it is read (EFBIG).
// *st gets its status. The descriptor stays open.
bool read_fd(int fd, std::string* data, struct stat* st, size_t max) {
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    errno = EINVAL;
    return false;
  }
  if (uint64_t(st->st_size) > max) {
    errno = EFBIG;
    return false;
  }
  // One read of the file's length and one that sees its end (more if it grew, up to the
  // bound).
  data->assign(size_t(st->st_size) + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == data->size()) {
      if (have > max) {
        errno = EFBIG;
        return false;
      }
      data->resize(std::min(data->size() * 2 + 4096, max + 1));
    }
    ssize_t n = read(fd, data->data() + have, data->size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += size_t(n);
  }
  if (have > max) {
    errno = EFBIG;
    return false;
  }
  data->resize(have);
  return true;
}

// The same for a host file named by its path, opened without blocking.
bool read_regular(const std::string& host, std::string* data, struct stat* st, size_t max) {
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = read_fd(fd, data, st, max);
  const int e = errno;
  close(fd);
  errno = e;
  return ok;
}

// Whether a file of status `st`, read at host time `now`, changed within the timestamp
// granularity of the read.
bool changed_lately(const struct stat& st, const struct timespec& now) {
  const int64_t t = std::max<int64_t>(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
  return t + kTimestampGrain > int64_t(now.tv_sec);
}

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Makes a change of the names in the directory of handle `dfd` last: an O_PATH handle
// cannot be synced itself, so the directory is opened for reading from it and synced.
void sync_dir(int dfd) {
  const int fd = openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (fsync(fd) == 0) ++g_dir_syncs;
  close(fd);
}

void writer_closed(PC_FILE* f) {
  auto it = g_writing.find({f->dev, f->ino});
  if (it != g_writing.end() && --it->second <= 0) g_writing.erase(it);
  file_changed(f->written, false);
}

}  // namespace

namespace pcint {

bool resolve(const char* dos_path, std::string* host, bool* exists) {
  std::string named;
  if (!resolve_parts(dos_path, &named, exists, nullptr)) return false;
  *host = host_of(named);
  return true;
}

bool read_beneath(const char* dos_path, std::string* data, size_t max) {
  Where w;
  if (!resolve_where(dos_path, &w)) {
    errno = EXDEV;
    return false;
  }
  if (!w.exists) {
    errno = ENOENT;
    return false;
  }
  const int fd = open_where(w, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = read_fd(fd, data, &st, max);
  const int e = errno;
  close(fd);
  errno = e;
  return ok;
}

namespace {

// A new hidden file ".NAME.XXXXXX" beside `name` in directory `dfd`, made exclusively
// without following a link; -1 when it cannot be made.
int new_temp(int dfd, const std::string& name, std::string* temp, int access = O_WRONLY) {
  static uint64_t seed = uint64_t(getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(time(nullptr));
  for (int tries = 0; tries < 100; ++tries) {
    char suffix[8];
    for (int i = 0; i < 6; ++i) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      suffix[i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[seed % 62];
    }
    suffix[6] = 0;
    *temp = "." + name + "." + suffix;
    int fd = openat(dfd, temp->c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The first `n` bytes of `from` into `to`, copied by the kernel (no copy passes through
// this process's memory where the file system can do it), else in pieces of 64 KB.
bool copy_bytes(int from, int to, off_t n) {
  off_t in = 0;
  while (in < n) {
#ifdef __EMSCRIPTEN__
    errno = ENOSYS;  // the browser build's C library has no copy_file_range
    ssize_t c = -1;
#else
    ssize_t c = copy_file_range(from, &in, to, nullptr, size_t(std::min<off_t>(n - in, off_t(1) << 30)), 0);
#endif
    if (c < 0 && errno == EINTR) continue;
    if (c > 0) continue;
    if (c == 0) return false;  // shorter than it was
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    std::vector<char> buf(65536);
    while (in < n) {
      ssize_t r = pread(from, buf.data(), size_t(std::min<off_t>(n - in, off_t(buf.size()))), in);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0 || !write_all(to, buf.data(), size_t(r))) return false;
      in += r;
    }
  }
  return true;
}

}  // namespace

bool append_by_replacing(const char* dos_path, const std::string& bytes, const char* aside,
                         uint64_t aside_at) {
  if (refused_read_only()) return false;
  std::string named;
  bool exists;
  std::vector<std::string> parts;
  if (!resolve_parts(dos_path, &named, &exists, &parts)) return false;
  int old = -1;
  off_t old_size = 0;
  if (exists) {
    old = open_beneath(parts, O_RDONLY);
    struct stat st;
    if (old < 0 || fstat(old, &st) != 0) {
      if (old >= 0) close(old);
      return false;
    }
    old_size = st.st_size;
  }
  int dfd = open_parent_beneath(parts);
  if (dfd < 0) {
    if (old >= 0) close(old);
    return false;
  }
  const std::string& name = parts.back();
  bool ok = true;
  if (old >= 0 && aside && uint64_t(old_size) >= aside_at) {
    // Large enough: the file goes aside under its other name, the job starts a new one.
    std::vector<std::string> aside_parts;
    ok = split_dos(aside, &aside_parts) && aside_parts.size() == 1 &&
         renameat(dfd, name.c_str(), dfd, aside_parts[0].c_str()) == 0;
    close(old);
    old = -1;
    old_size = 0;
    names_changed();
  }
  std::string temp;
  int fd = ok ? new_temp(dfd, name, &temp) : -1;
  ok = fd >= 0 && (old < 0 || copy_bytes(old, fd, old_size)) &&
       write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  if (old >= 0) close(old);
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok) ok = renameat(dfd, temp.c_str(), dfd, name.c_str()) == 0;
  if (ok) sync_dir(dfd);
  if (!ok && fd >= 0) unlinkat(dfd, temp.c_str(), 0);
  close(dfd);
  file_changed(named, true);
  return ok;
}

bool replace_beneath(const char* dos_path, const std::string& bytes) {
  if (refused_read_only()) return false;
  std::string named;
  bool exists;
  std::vector<std::string> parts;
  if (!resolve_parts(dos_path, &named, &exists, &parts)) return false;
  int dfd = open_parent_beneath(parts);
  if (dfd < 0) return false;
  const std::string& name = parts.back();
  std::string temp;
  int fd = new_temp(dfd, name, &temp);
  bool ok = fd >= 0 && write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok) ok = renameat(dfd, temp.c_str(), dfd, name.c_str()) == 0;
  if (ok) sync_dir(dfd);
  if (!ok && fd >= 0) unlinkat(dfd, temp.c_str(), 0);
  close(dfd);
  file_changed(named, true);
  return ok;
}

// A new file made exclusively beneath the handle of its directory; -1 (errno EEXIST
// when something of that name is there).
int create_new(const char* dos_path) {
  if (refused_read_only()) return -1;
  Where w;
  if (!resolve_where(dos_path, &w)) {
    errno = EXDEV;
    return -1;
  }
  if (w.exists || w.parts.empty()) {
    errno = EEXIST;
    return -1;
  }
  int dfd = open_parent_beneath(w.parts);
  if (dfd < 0) return -1;
  const int fd = openat(dfd, w.parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  const int e = errno;
  close(dfd);
  file_changed(w.named, true);
  errno = e;
  return fd;
}

bool create_beneath(const char* dos_path, const std::string& bytes) {
  const int fd = create_new(dos_path);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), bytes.size());
  if (close(fd) != 0) ok = false;
  return ok;
}

void reset_files() {
  g_read_only = false;
  g_watch = false;
  if (!g_cache_kept) {
    cache_clear();
    g_cache_trusted = false;
  }
  g_stats = FileCacheStats();
}

}  // namespace pcint

// ---------------------------------------------------------------------------------------

void pc_host_set_root(const std::string& dir) {
  std::string d = dir.empty() ? "." : dir;
  // The directory this process locked under this path, when it did: the files are that
  // directory's, whatever has been renamed since.
  const int locked = pcint::locked_dir_handle(d);
  if (d == g_root && g_root_fd >= 0) {
    // The same directory still (not one made anew under the same name): cache kept.
    struct stat a, b;
    const bool now = locked >= 0 ? fstat(locked, &b) == 0 : stat(d.c_str(), &b) == 0;
    if (fstat(g_root_fd, &a) == 0 && now && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
      if (locked >= 0) close(locked);
      return;
    }
  }
  g_root = d;
  if (g_root_fd >= 0) close(g_root_fd);
  g_root_fd = locked;
  char real[PATH_MAX];
  g_root_real = realpath(d.c_str(), real) ? real : d;
  root_fd();  // held from now on: every access starts from it
  cache_clear();
}

bool pc_host_resolve(const char* dos_path, std::string* host_path) {
  bool exists;
  return pcint::resolve(dos_path, host_path, &exists);
}

int pc_host_create_file(const char* dos_path) { return pcint::create_new(dos_path); }

bool pc_host_dos_path_ok(const char* dos_path) {
  std::vector<std::string> parts;
  return split_dos(dos_path, &parts);
}

bool pc_host_read_regular(const std::string& host_path, std::string* data, size_t max_bytes) {
  struct stat st;
  return read_regular(host_path, data, &st, max_bytes);
}

void pc_host_set_file_cache_trusted(bool trusted) {
  if (trusted != g_cache_trusted) names_changed();
  g_cache_trusted = trusted;
}

void pc_host_set_file_cache_kept(bool kept) { g_cache_kept = kept; }

void pc_host_set_read_only(bool read_only) { g_read_only = read_only; }

void pc_host_drop_file_cache() { cache_clear(); }

void pc_host_file_changed(const std::string& host_path) {
  // A host path into the game directory as the layer hands them out: the file below it.
  const std::vector<std::string> root = host_components(g_root);
  const std::vector<std::string> p = host_components(host_path);
  const bool rooted = (host_path[0] == '/') == (g_root[0] == '/');
  if (!rooted || p.size() < root.size() || !std::equal(root.begin(), root.end(), p.begin()) ||
      std::find(p.begin() + long(root.size()), p.end(), "..") != p.end()) {
    cache_clear();  // named some other way: nothing kept can be trusted
    return;
  }
  std::string named;
  for (size_t i = root.size(); i < p.size(); ++i) named += (named.empty() ? "" : "/") + p[i];
  file_changed(named, true);
}

void pc_host_set_watch(bool on) {
  g_watch = on;
  g_watch_last = pc_ticks();
}

namespace {

int open_for_reading(const char* path, std::string* named);

// Whether the file of a cache entry read within the timestamp granularity of a change
// (its status cannot show a change made since in the same second) still holds what was
// read: read again and compared. The entry is no longer young once its change lies that
// far back.
bool still_as_read(const char* path, Cached* c) {
  std::string named;
  const int fd = open_for_reading(path, &named);
  if (fd < 0) return false;
  std::string data;
  struct stat st;
  const bool same = read_fd(fd, &data, &st, kCacheFileMax) && named == c->named && data == *c->data;
  close(fd);
  if (!same) return false;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  c->st = st;
  c->young = changed_lately(st, now);
  return true;
}

}  // namespace

bool pc_files_changed() {
  if (!g_watch) return false;
  const uint32_t now = pc_ticks();
  if (now - g_watch_last < PC_WATCH_TICKS) return false;
  g_watch_last = now;
  bool changed = false;
  for (auto it = g_cache.begin(); it != g_cache.end();) {
    struct stat st;
    if (!stat_named(it->second.named, &st) || !same_file(st, it->second.st) ||
        (it->second.young && !still_as_read(it->first.c_str(), &it->second))) {
      if (!changed) g_previous.clear();
      g_previous[it->first] = it->second.data;
      g_cache_bytes -= it->second.data->size();
      it = g_cache.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) names_changed();
  return changed;
}

bool pc_file_changed_last(const char* path) { return g_previous.count(path) > 0; }

bool pc_file_keep_previous(const char* path) {
  auto prev = g_previous.find(path);
  auto it = g_cache.find(path);
  if (prev == g_previous.end() || it == g_cache.end()) return false;
  g_cache_bytes -= it->second.data->size();
  g_cache_bytes += prev->second->size();
  it->second.data = prev->second;
  it->second.young = false;
  return true;
}

uint64_t pc_host_dir_listings() { return g_dir_listings; }
uint64_t pc_host_dir_syncs() { return g_dir_syncs; }

void pc_host_file_cache_counts(uint64_t* hits, uint64_t* misses) {
  if (hits) *hits = g_stats.hits;
  if (misses) *misses = g_stats.misses;
}

namespace {

// Opens the file a DOS path names for reading (without blocking); *named gets its path
// below the game directory as met. First in one call where the kernel can walk the path
// beneath the handle as written (every name exact, no link on the way), else by the
// resolution. -1 when missing or refused.
int open_for_reading(const char* path, std::string* named) {
#if defined(SYS_openat2) && !defined(__EMSCRIPTEN__)
  std::vector<std::string> parts;
  if (!split_dos(path, &parts) || parts.empty()) return -1;
  std::string exact;
  for (const std::string& p : parts) exact += (exact.empty() ? "" : "/") + p;
  struct open_how how {};
  how.flags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const int rfd = root_fd();
  const int fd = rfd < 0 ? -1 : int(syscall(SYS_openat2, rfd, exact.c_str(), &how, sizeof how));
  if (fd >= 0) {
    *named = std::move(exact);
    return fd;
  }
#endif
  Where w;
  if (!resolve_where(path, &w) || !w.exists) return -1;
  *named = w.named;
  return open_where(w, O_RDONLY | O_NONBLOCK);
}

PC_FILE* open_read_cached(const char* path) {
  std::string key = path;
  auto it = g_cache.find(key);
  if (it != g_cache.end()) {
    struct stat st;
    if (!being_written(it->second.st) &&
        (g_cache_trusted || (!it->second.young && stat_named(it->second.named, &st) &&
                             same_file(st, it->second.st)))) {
      ++g_stats.hits;
      PC_FILE* f = new_file();
      f->mem = it->second.data;
      return f;
    }
    g_cache_bytes -= it->second.data->size();
    g_cache.erase(it);
  }
  ++g_stats.misses;
  std::string named;
  const int fd = open_for_reading(path, &named);
  if (fd < 0) return nullptr;
  // Too large to hold: read from the disk as it is asked for (a file larger than any the
  // program reads is refused before any of it is read).
  auto from_disk = [fd]() -> PC_FILE* {
    struct stat fst;
    FILE* fp = nullptr;
    if (fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode) || fst.st_size > kReadMax ||
        lseek(fd, 0, SEEK_SET) != 0 || !(fp = fdopen(fd, "rb"))) {
      close(fd);
      errno = EFBIG;
      return nullptr;
    }
    return wrap(fp);
  };
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > kCacheFileMax)
    return from_disk();
  auto data = std::make_shared<std::string>();
  if (!read_fd(fd, data.get(), &st, kCacheFileMax)) {
    if (errno == EFBIG) return from_disk();  // grew past the bound meanwhile
    close(fd);
    return nullptr;
  }
  close(fd);
  PC_FILE* f = new_file();
  f->mem = data;
  if (!being_written(st)) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (g_cache_bytes + data->size() > kCacheMax) cache_clear();
    g_cache_bytes += data->size();
    g_cache[key] = Cached{named, st, data, !g_cache_trusted && changed_lately(st, now)};
  }
  return f;
}

}  // namespace

PC_FILE* pc_fopen(const char* path, const char* mode) {
  if (!mode || !path) return nullptr;
  bool plus = std::strchr(mode, '+') != nullptr;
  char kind = mode[0];
  if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
  if (kind == 'r' && !plus) return open_read_cached(path);
  if (refused_read_only()) return nullptr;

  std::string named;
  bool exists;
  std::vector<std::string> parts;
  if (!resolve_parts(path, &named, &exists, &parts)) return nullptr;
  if (!exists && kind == 'r') return nullptr;
  int flags = plus ? O_RDWR : O_WRONLY;
  if (kind != 'r') flags |= O_CREAT;
  if (kind == 'a') flags |= O_APPEND;
  file_changed(named, !exists);
  int fd = open_beneath(parts, flags);
  if (fd < 0) return nullptr;
  // Truncated only once it is known to be the game directory's own file.
  if (kind == 'w' && ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  const char* m = kind == 'r' ? "r+b" : kind == 'w' ? (plus ? "w+b" : "wb") : (plus ? "a+b" : "ab");
  FILE* fp = fdopen(fd, m);
  if (!fp) {
    close(fd);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    std::fclose(fp);
    return nullptr;
  }
  PC_FILE* f = wrap(fp);
  f->writer = true;
  f->written = named;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  ++g_writing[{st.st_dev, st.st_ino}];
  return f;
}

size_t pc_fread(void* buf, size_t size, size_t count, PC_FILE* f) {
  if (!f || size == 0 || count == 0) return 0;
  if (f->fp) return std::fread(buf, size, count, f->fp);
  const std::string& d = *f->mem;
  size_t avail = f->pos < long(d.size()) ? d.size() - size_t(f->pos) : 0;
  size_t want = size * count;
  if (want / size != count) want = SIZE_MAX;
  size_t n = std::min(avail, want);
  if (n > 0) std::memcpy(buf, d.data() + f->pos, n);
  f->pos += long(n);
  if (n < want) f->eof = true;
  return n / size;
}

size_t pc_fwrite(const void* buf, size_t size, size_t count, PC_FILE* f) {
  if (!f || size == 0 || count == 0) return 0;
  if (!f->fp) {
    f->error = true;  // opened for reading
    return 0;
  }
  size_t n = std::fwrite(buf, size, count, f->fp);
  if (n != count) f->error = true;
  return n;
}

int pc_fseek(PC_FILE* f, long offset, int whence) {
  if (!f) return -1;
  if (f->fp) return std::fseek(f->fp, offset, whence) == 0 ? 0 : -1;
  long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos
            : whence == SEEK_END ? long(f->mem->size()) : -1;
  if (base < 0) return -1;
  if ((offset < 0 && base + offset < 0) || (offset > 0 && base > LONG_MAX - offset)) return -1;
  f->pos = base + offset;
  f->eof = false;
  return 0;
}

long pc_ftell(PC_FILE* f) {
  if (!f) return -1L;
  return f->fp ? std::ftell(f->fp) : f->pos;
}

int pc_fflush(PC_FILE* f) {
  if (!f) return EOF;
  if (!f->fp) return 0;
  if (std::fflush(f->fp) != 0) { f->error = true; return EOF; }
  return 0;
}

int pc_fclose(PC_FILE* f) {
  if (!f) return EOF;
  if (f->replace) return pc_fclose_replace(f, true);
  bool bad = f->error;
  if (f->fp) {
    if (std::ferror(f->fp)) bad = true;
    if (std::fclose(f->fp) != 0) bad = true;
  }
  if (f->writer) writer_closed(f);
  delete f;
  return bad ? EOF : 0;
}

int pc_feof(PC_FILE* f) {
  if (!f) return 1;
  return f->fp ? std::feof(f->fp) : f->eof;
}
int pc_ferror(PC_FILE* f) {
  if (!f) return 1;
  return f->error || (f->fp && std::ferror(f->fp));
}
int pc_fgetc(PC_FILE* f) {
  if (!f) return EOF;
  if (f->fp) return std::fgetc(f->fp);
  if (f->pos >= long(f->mem->size())) {
    f->eof = true;
    return EOF;
  }
  return (unsigned char)(*f->mem)[size_t(f->pos++)];
}

int pc_fputc(int c, PC_FILE* f) {
  if (!f) return EOF;
  if (!f->fp) { f->error = true; return EOF; }
  int r = std::fputc(c, f->fp);
  if (r == EOF) f->error = true;
  return r;
}

int pc_fputs(const char* s, PC_FILE* f) {
  if (!f) return EOF;
  if (!f->fp) { f->error = true; return EOF; }
  int r = std::fputs(s, f->fp);
  if (r == EOF) f->error = true;
  return r;
}

int pc_fprintf(PC_FILE* f, const char* fmt, ...) {
  if (!f) return -1;
  if (!f->fp) { f->error = true; return -1; }
  va_list ap;
  va_start(ap, fmt);
  int r = std::vfprintf(f->fp, fmt, ap);
  va_end(ap);
  if (r < 0) f->error = true;
  return r;
}

// Removes, renames, makes and replaces relative to the handle of the directory the
// resolution found, opened one component at a time from the game directory's handle
// without following a link: a directory swapped for a link after the check leads
// nowhere else.

int pc_remove(const char* path) {
  if (refused_read_only()) return -1;
  std::string named;
  bool exists;
  std::vector<std::string> parts;
  if (!resolve_parts(path, &named, &exists, &parts) || !exists || parts.empty()) return -1;
  int dfd = open_parent_beneath(parts);
  if (dfd < 0) return -1;
  struct stat st;
  int r = -1;
  if (fstatat(dfd, parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
    file_changed(named, true);
    r = unlinkat(dfd, parts.back().c_str(), 0) == 0 ? 0 : -1;
  }
  close(dfd);
  return r;
}

int pc_rename(const char* from, const char* to) {
  if (refused_read_only()) return -1;
  std::string hf, ht;
  bool ef, et;
  std::vector<std::string> pf, pt;
  if (!resolve_parts(from, &hf, &ef, &pf) || !ef || pf.empty()) return -1;
  if (!resolve_parts(to, &ht, &et, &pt) || pt.empty()) return -1;
  int df = open_parent_beneath(pf);
  int dt = df >= 0 ? open_parent_beneath(pt) : -1;
  cache_clear();
  int r = -1;
  if (dt >= 0 && renameat(df, pf.back().c_str(), dt, pt.back().c_str()) == 0) {
    sync_dir(dt);
    r = 0;
  }
  if (df >= 0) close(df);
  if (dt >= 0) close(dt);
  return r;
}

int pc_mkdir(const char* path) {
  if (refused_read_only()) return -1;
  std::string named;
  bool exists;
  std::vector<std::string> parts;
  if (!resolve_parts(path, &named, &exists, &parts)) return -1;
  struct stat st;
  if (exists) return stat_named(named, &st) && S_ISDIR(st.st_mode) ? 0 : -1;
  if (parts.empty()) return -1;
  int dfd = open_parent_beneath(parts);
  if (dfd < 0) return -1;
  cache_clear();
  int r = mkdirat(dfd, parts.back().c_str(), 0777) == 0 ? 0 : -1;
  if (r == 0) sync_dir(dfd);
  close(dfd);
  return r;
}

PC_FILE* pc_fopen_replace(const char* path) {
  if (refused_read_only()) return nullptr;
  std::string named;
  bool exists;
  std::vector<std::string> parts;
  if (!resolve_parts(path, &named, &exists, &parts) || parts.empty()) return nullptr;
  int dfd = open_parent_beneath(parts);
  if (dfd < 0) return nullptr;
  const std::string& name = parts.back();
  struct stat st;
  if (exists && (fstatat(dfd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))) {
    close(dfd);
    return nullptr;
  }
  std::string temp;
  int fd = pcint::new_temp(dfd, name, &temp, O_RDWR);
  FILE* fp = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
  if (!fp) {
    if (fd >= 0) {
      close(fd);
      unlinkat(dfd, temp.c_str(), 0);
    }
    close(dfd);
    return nullptr;
  }
  PC_FILE* f = wrap(fp);
  f->replace = true;
  f->temp = temp;
  f->target = named;
  f->name = name;
  f->dir = dfd;
  return f;
}

int pc_fclose_replace(PC_FILE* f, bool commit) {
  if (!f) return EOF;
  if (!f->fp) {  // not a replacement: a file served from memory
    delete f;
    return EOF;
  }
  bool bad = f->error || std::ferror(f->fp);
  if (std::fflush(f->fp) != 0) bad = true;
  if (!bad && fsync(fileno(f->fp)) != 0) bad = true;
  if (std::fclose(f->fp) != 0) bad = true;
  int result = 0;
  if (bad || !commit || !f->replace) {
    if (f->replace) unlinkat(f->dir, f->temp.c_str(), 0);
    result = EOF;
  } else {
    file_changed(f->target, true);
    if (renameat(f->dir, f->temp.c_str(), f->dir, f->name.c_str()) != 0) {
      unlinkat(f->dir, f->temp.c_str(), 0);
      result = EOF;
    } else {
      sync_dir(f->dir);
    }
  }
  if (f->dir >= 0) close(f->dir);
  if (f->writer) writer_closed(f);
  delete f;
  return result;
}

int pc_findfirst(const char* pattern, PC_FFBLK* ff, int attrib) {
  if (!pattern || !ff) return -1;
  if (std::strlen(pattern) >= sizeof ff->pattern_) return -1;
  std::snprintf(ff->pattern_, sizeof ff->pattern_, "%s", pattern);
  ff->attrib_ = attrib;
  ff->index_ = 0;
  ff->search_ = 0;  // a new listing
  return search(ff) ? 0 : -1;
}

int pc_findnext(PC_FFBLK* ff) {
  if (!ff) return -1;
  return search(ff) ? 0 : -1;
}
