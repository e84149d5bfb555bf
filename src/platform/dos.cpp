// DOS files inside the game directory: path resolution (case-insensitive, one component
// at a time, confined to the game directory), buffered files, safe replacement of record
// files, directory search with DOS names, dates and times.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/pc_internal.h"

struct PC_FILE {
  FILE* fp;
  bool error;
  bool replace;
  std::string temp;    // replacement: the new file
  std::string target;  // replacement: the file it replaces
};

namespace {

std::string g_root = ".";

bool ieq(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
  return true;
}

std::string real_root() {
  char buf[PATH_MAX];
  if (!realpath(g_root.c_str(), buf)) return g_root;
  return buf;
}

// True when host path p (existing) lies inside the game directory after following links.
bool inside_root(const std::string& p) {
  char buf[PATH_MAX];
  if (!realpath(p.c_str(), buf)) return false;
  std::string rr = real_root();
  std::string rp = buf;
  if (rp == rr) return true;
  if (rr == "/") return true;
  return rp.size() > rr.size() && rp.compare(0, rr.size(), rr) == 0 && rp[rr.size()] == '/';
}

// Finds `name` in directory `dir` ignoring case (an exact match first); *st gets the
// entry's own status (lstat: a link is seen as the link).
std::string find_entry(const std::string& dir, const std::string& name, struct stat* st) {
  std::string exact = dir + "/" + name;
  if (lstat(exact.c_str(), st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return std::string();
  std::vector<std::string> hits;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && ieq(n, name)) hits.push_back(n);
  }
  closedir(d);
  if (hits.empty()) return std::string();
  std::sort(hits.begin(), hits.end());
  // Gone since the listing: followed like a link, which refuses it.
  if (lstat((dir + "/" + hits.front()).c_str(), st) != 0) st->st_mode = S_IFLNK;
  return hits.front();
}

bool split_dos(const char* path, std::vector<std::string>* parts) {
  if (!path || !*path) return false;
  if (path[0] == '\\' || path[0] == '/') return false;  // absolute
  if (std::strchr(path, ':')) return false;              // drive letter or device
  std::string cur;
  for (const char* p = path;; ++p) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (cur == "..") return false;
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

// DOS name of a host entry in 8.3 upper case; false when the name has no such form.
bool dos_name(const std::string& n, std::string* out) {
  if (n.empty() || n[0] == '.') return false;
  size_t dot = n.find('.');
  std::string base = n.substr(0, dot), ext = dot == std::string::npos ? "" : n.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
    return false;
  std::string r;
  for (char c : n) {
    unsigned char u = (unsigned char)c;
    if (u <= ' ' || std::strchr("\"*+,/:;<=>?[\\]|", c)) return false;
    r += char(std::toupper(u));
  }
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

struct Entry { std::string name; bool dir; uint32_t size; uint16_t t, d; };

bool search(PC_FFBLK* ff) {
  std::string pat = ff->pattern_;
  size_t bs = pat.find_last_of("\\/");
  std::string dir = bs == std::string::npos ? "" : pat.substr(0, bs);
  std::string name = bs == std::string::npos ? pat : pat.substr(bs + 1);
  if (name.empty()) return false;
  std::string host;
  if (dir.empty()) {
    host = g_root;
  } else {
    bool exists = false;
    if (!pcint::resolve(dir.c_str(), &host, &exists) || !exists) return false;
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  DIR* d = opendir(host.c_str());
  if (!d) return false;
  std::vector<Entry> list;
  while (dirent* e = readdir(d)) {
    std::string dn;
    if (!dos_name(e->d_name, &dn)) continue;
    if (!dos_match(name, dn)) continue;
    std::string full = host + "/" + e->d_name;
    if (stat(full.c_str(), &st) != 0) continue;
    if (!inside_root(full)) continue;
    bool isdir = S_ISDIR(st.st_mode);
    if (isdir && !(ff->attrib_ & 0x10)) continue;
    if (!isdir && !S_ISREG(st.st_mode)) continue;
    struct tm lt {};
    time_t mt = st.st_mtime;
    localtime_r(&mt, &lt);
    list.push_back({dn, isdir, isdir ? 0u : uint32_t(st.st_size), uint16_t(dos_time_word(lt)),
                    uint16_t(dos_date_word(lt))});
  }
  closedir(d);
  std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  if (ff->index_ < 0 || size_t(ff->index_) >= list.size()) return false;
  const Entry& e = list[size_t(ff->index_)];
  std::snprintf(ff->name, sizeof ff->name, "%s", e.name.c_str());
  ff->attrib = e.dir ? 0x10 : 0x20;
  ff->size = e.size;
  ff->ftime = e.t;
  ff->fdate = e.d;
  ++ff->index_;
  return true;
}

PC_FILE* wrap(FILE* fp) {
  if (!fp) return nullptr;
  PC_FILE* f = new PC_FILE;
  f->fp = fp;
  f->error = false;
  f->replace = false;
  return f;
}

bool sync_dir(const std::string& file) {
  size_t sl = file.rfind('/');
  std::string dir = sl == std::string::npos ? "." : file.substr(0, sl);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  fsync(fd);
  close(fd);
  return true;
}

}  // namespace

namespace pcint {

bool resolve(const char* dos_path, std::string* host, bool* exists) {
  std::vector<std::string> parts;
  *exists = false;
  if (!split_dos(dos_path, &parts)) return false;
  std::string cur = g_root;
  if (parts.empty()) {
    *host = cur;
    *exists = true;
    return true;
  }
  // Every component taken so far is a plain entry (no link, no "..") below the game
  // directory, so the path stays inside it; only a link has to be followed and checked.
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    struct stat st;
    std::string found = find_entry(cur, parts[i], &st);
    if (found.empty()) {
      if (!last) return false;
      *host = cur + "/" + parts[i];
      return true;
    }
    std::string next = cur + "/" + found;
    if (S_ISLNK(st.st_mode)) {
      if (stat(next.c_str(), &st) != 0) {
        // A dangling link: refused.
        return false;
      }
      if (!inside_root(next)) return false;
    }
    if (!last && !S_ISDIR(st.st_mode)) return false;
    cur = next;
  }
  *host = cur;
  *exists = true;
  return true;
}

}  // namespace pcint

// ---------------------------------------------------------------------------------------

void pc_host_set_root(const std::string& dir) { g_root = dir.empty() ? "." : dir; }
const std::string& pc_host_root() { return g_root; }

bool pc_host_resolve(const char* dos_path, std::string* host_path) {
  bool exists;
  return pcint::resolve(dos_path, host_path, &exists);
}

PC_FILE* pc_fopen(const char* path, const char* mode) {
  if (!mode) return nullptr;
  std::string host;
  bool exists;
  if (!pcint::resolve(path, &host, &exists)) return nullptr;
  char m[4];
  int k = 0;
  bool plus = std::strchr(mode, '+') != nullptr;
  char kind = mode[0];
  if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
  m[k++] = kind;
  if (plus) m[k++] = '+';
  m[k++] = 'b';
  m[k] = 0;
  if (exists) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  } else if (kind == 'r') {
    return nullptr;
  }
  return wrap(std::fopen(host.c_str(), m));
}

size_t pc_fread(void* buf, size_t size, size_t count, PC_FILE* f) {
  if (!f || size == 0 || count == 0) return 0;
  return std::fread(buf, size, count, f->fp);
}

size_t pc_fwrite(const void* buf, size_t size, size_t count, PC_FILE* f) {
  if (!f || size == 0 || count == 0) return 0;
  size_t n = std::fwrite(buf, size, count, f->fp);
  if (n != count) f->error = true;
  return n;
}

int pc_fseek(PC_FILE* f, long offset, int whence) {
  if (!f) return -1;
  return std::fseek(f->fp, offset, whence) == 0 ? 0 : -1;
}

long pc_ftell(PC_FILE* f) { return f ? std::ftell(f->fp) : -1L; }

int pc_fflush(PC_FILE* f) {
  if (!f) return EOF;
  if (std::fflush(f->fp) != 0) { f->error = true; return EOF; }
  return 0;
}

int pc_fclose(PC_FILE* f) {
  if (!f) return EOF;
  if (f->replace) return pc_fclose_replace(f, true);
  bool bad = f->error || std::ferror(f->fp);
  if (std::fclose(f->fp) != 0) bad = true;
  delete f;
  return bad ? EOF : 0;
}

int pc_feof(PC_FILE* f) { return f ? std::feof(f->fp) : 1; }
int pc_ferror(PC_FILE* f) { return f ? (f->error || std::ferror(f->fp)) : 1; }
int pc_fgetc(PC_FILE* f) { return f ? std::fgetc(f->fp) : EOF; }

int pc_fputc(int c, PC_FILE* f) {
  if (!f) return EOF;
  int r = std::fputc(c, f->fp);
  if (r == EOF) f->error = true;
  return r;
}

int pc_fputs(const char* s, PC_FILE* f) {
  if (!f) return EOF;
  int r = std::fputs(s, f->fp);
  if (r == EOF) f->error = true;
  return r;
}

int pc_fprintf(PC_FILE* f, const char* fmt, ...) {
  if (!f) return -1;
  va_list ap;
  va_start(ap, fmt);
  int r = std::vfprintf(f->fp, fmt, ap);
  va_end(ap);
  if (r < 0) f->error = true;
  return r;
}

int pc_remove(const char* path) {
  std::string host;
  bool exists;
  if (!pcint::resolve(path, &host, &exists) || !exists) return -1;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return unlink(host.c_str()) == 0 ? 0 : -1;
}

int pc_rename(const char* from, const char* to) {
  std::string hf, ht;
  bool ef, et;
  if (!pcint::resolve(from, &hf, &ef) || !ef) return -1;
  if (!pcint::resolve(to, &ht, &et)) return -1;
  if (std::rename(hf.c_str(), ht.c_str()) != 0) return -1;
  sync_dir(ht);
  return 0;
}

int pc_mkdir(const char* path) {
  std::string host;
  bool exists;
  if (!pcint::resolve(path, &host, &exists)) return -1;
  struct stat st;
  if (exists) return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
  return mkdir(host.c_str(), 0777) == 0 ? 0 : -1;
}

PC_FILE* pc_fopen_replace(const char* path) {
  std::string host;
  bool exists;
  if (!pcint::resolve(path, &host, &exists)) return nullptr;
  if (exists) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  }
  size_t sl = host.rfind('/');
  std::string dir = host.substr(0, sl), base = host.substr(sl + 1);
  std::string tmpl = dir + "/." + base + ".XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  int fd = mkstemp(buf.data());
  if (fd < 0) return nullptr;
  mode_t um = umask(0);
  umask(um);
  fchmod(fd, 0666 & ~um);
  FILE* fp = fdopen(fd, "w+b");
  if (!fp) {
    close(fd);
    unlink(buf.data());
    return nullptr;
  }
  PC_FILE* f = wrap(fp);
  f->replace = true;
  f->temp = buf.data();
  f->target = host;
  return f;
}

int pc_fclose_replace(PC_FILE* f, bool commit) {
  if (!f) return EOF;
  bool bad = f->error || std::ferror(f->fp);
  if (std::fflush(f->fp) != 0) bad = true;
  if (!bad && fsync(fileno(f->fp)) != 0) bad = true;
  if (std::fclose(f->fp) != 0) bad = true;
  int result = 0;
  if (bad || !commit || !f->replace) {
    if (f->replace) unlink(f->temp.c_str());
    result = EOF;
  } else if (std::rename(f->temp.c_str(), f->target.c_str()) != 0) {
    unlink(f->temp.c_str());
    result = EOF;
  } else {
    sync_dir(f->target);
  }
  delete f;
  return result;
}

int pc_findfirst(const char* pattern, PC_FFBLK* ff, int attrib) {
  if (!pattern || !ff) return -1;
  if (std::strlen(pattern) >= sizeof ff->pattern_) return -1;
  std::snprintf(ff->pattern_, sizeof ff->pattern_, "%s", pattern);
  ff->attrib_ = attrib;
  ff->index_ = 0;
  return search(ff) ? 0 : -1;
}

int pc_findnext(PC_FFBLK* ff) {
  if (!ff) return -1;
  return search(ff) ? 0 : -1;
}
