// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pc_fixture.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "host/png.h"
#include "base/fehler.h"
#include "data/globals.h"
#include "host/script.h"
#include "support/system_state.h"

namespace pcfix {

// Gives each test a machine of its own. SetUp makes a fresh directory and passes it to
// reset_platform, which resets the globals before it starts the platform run; TearDown closes the
// error log, ends the run and deletes the directory, in that order. Input takes two routes: the
// key and mouse helpers push into the platform at once, while a script is parsed, queued and then
// played by the pump. TreeWatch works apart from the fixture and reports through inotify what
// happens in a directory tree.
std::string make_temp_dir() {
  const char* t = std::getenv("TMPDIR");
  std::string tmpl = std::string(t && *t ? t : "/tmp") + "/mirda-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X in place, so it needs a writable copy that ends
  // in a zero byte.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) return std::string();
  return buf.data();
}

void remove_tree(const std::string& dir) {
  if (dir.empty()) return;
  // FTW_DEPTH visits a directory after its contents, so it is empty when remove reaches it.
  // FTW_PHYS does not follow symbolic links: the link goes, its target stays. A failed remove ends
  // the walk.
  nftw(dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); },
       16, FTW_DEPTH | FTW_PHYS);
}

TreeWatch::TreeWatch(const std::string& dir) {
  // Non-blocking, so that events() can read until the queue is empty and then return instead of
  // waiting.
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  const uint32_t mask = IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_OPEN |
                        IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF;
  // An inotify watch covers one directory and not its subtree, so each directory found gets its
  // own. Paths here are relative to the tree, "" being its root. If one watch fails, the
  // descriptor is closed and ok() turns false, so a partly watched tree is not taken for a whole
  // one.
  std::vector<std::string> todo = {""};
  while (!todo.empty()) {
    const std::string rel = todo.back();
    todo.pop_back();
    const std::string path = dir + (rel.empty() ? "" : "/" + rel);
    const int w = inotify_add_watch(fd_, path.c_str(), mask | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (w < 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    dirs_.emplace_back(w, rel);
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        struct stat st;
        // lstat does not follow links, so a link to a directory is not entered and cannot lead out
        // of the tree or round in a circle.
        if (n != "." && n != ".." && lstat((path + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          todo.push_back(rel.empty() ? n : rel + "/" + n);
      }
      closedir(d);
    }
  }
  events();  // what the watching itself did (listing the directories)
}

TreeWatch::~TreeWatch() {
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> TreeWatch::events() {
  std::vector<std::string> out;
  if (fd_ < 0) return out;
  alignas(inotify_event) char buf[16384];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
      off += ssize_t(sizeof(inotify_event) + e->len);
      // The kernel sends this when a watch ends, for example after its directory was deleted; it
      // is no access to the tree.
      if (e->mask & IN_IGNORED) continue;
      std::string where;
      for (const auto& d : dirs_)
        if (d.first == e->wd) where = d.second;
      // A name is present only for an entry inside the watched directory: directory "MIRDA" and
      // name "A.SHB" give "MIRDA/A.SHB". Without one the event concerns the directory itself, and
      // the root is then shown as ".".
      if (e->len > 0) where += (where.empty() ? "" : "/") + std::string(e->name);
      static const std::pair<uint32_t, const char*> kinds[] = {
          {IN_ACCESS, "read"},     {IN_MODIFY, "written"},   {IN_ATTRIB, "status changed"},
          {IN_CLOSE_WRITE, "closed after writing"},         {IN_OPEN, "opened"},
          {IN_MOVED_FROM, "moved away"}, {IN_MOVED_TO, "moved in"}, {IN_CREATE, "made"},
          {IN_DELETE, "removed"}, {IN_DELETE_SELF, "removed"}};
      for (const auto& k : kinds)
        if (e->mask & k.first) out.push_back((where.empty() ? "." : where) + ": " + k.second);
    }
  }
  return out;
}

void reset_platform(const std::string& dir) {
  systest::reset_system();
  setenv("TZ", "UTC", 1);
  tzset();
  script_play({}, false, std::string());
  PcFrontEnd fe;
  fe.dir = dir;
  fe.epoch = PC_FIXTURE_EPOCH;
  fe.pump = script_pump;
  // True while queued commands remain, the opposite of input_done().
  fe.input_source = [] { return !script_done(); };
  pc_run_begin(fe);
}

std::string read_host_file(const std::string& path, bool* ok) {
  std::ifstream f(path, std::ios::binary);
  if (ok) *ok = bool(f);
  if (!f) return std::string();
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool write_host_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}

}  // namespace pcfix

void PcFixture::SetUp() {
  dir = pcfix::make_temp_dir();
  // A failure here skips the test body, but gtest still calls TearDown, where remove_tree ignores
  // the empty name.
  ASSERT_FALSE(dir.empty()) << "no temporary directory";
  pcfix::reset_platform(dir);
}

void PcFixture::TearDown() {
  s_fehl_ende();
  pc_run_end(0);
  pcfix::remove_tree(dir);
}

void PcFixture::reports_to_log_only(bool debug) {
  for (int k = 0; k < AUSG_STEU_ANZ; ++k) {
    // Walks the table as a flat run of three-byte entries; entry 4 starts at byte 12.
    uint8_t* t = &ausg_steu[0][0][0] + 3 * k;
    t[0] = k == 4 && !debug ? 0 : 1;
    t[1] = 0;
    t[2] = 0;
  }
}

std::string PcFixture::host_path(const std::string& rel) const {
  std::string r = rel;
  for (char& c : r) if (c == '\\') c = '/';
  return dir + "/" + r;
}

void PcFixture::mkdirs(const std::string& rel) {
  std::string p = host_path(rel);
  // Makes every prefix that ends at a '/' or at the end: "A/B" makes A, then A/B. A directory that
  // exists already makes mkdir fail, which does no harm.
  for (size_t i = dir.size() + 1; i <= p.size(); ++i)
    if (i == p.size() || p[i] == '/') ::mkdir(p.substr(0, i).c_str(), 0777);
}

void PcFixture::write_file(const std::string& rel, const std::string& bytes) {
  std::string p = host_path(rel);
  size_t sl = p.rfind('/');
  // For a file directly in the game directory the last '/' is at dir.size(), and there is nothing
  // to make.
  if (sl > dir.size()) mkdirs(p.substr(dir.size() + 1, sl - dir.size() - 1));
  ASSERT_TRUE(pcfix::write_host_file(p, bytes)) << p;
}

std::string PcFixture::read_file(const std::string& rel) const {
  return pcfix::read_host_file(host_path(rel));
}

bool PcFixture::exists(const std::string& rel) const {
  struct stat st;
  return ::stat(host_path(rel).c_str(), &st) == 0;
}

void PcFixture::key(const char* name) {
  uint8_t s, c;
  ASSERT_TRUE(pc_host_key_by_name(name, &s, &c)) << name;
  pc_host_push_key(s, c);
}

void PcFixture::key(uint8_t scan_code, uint8_t ch) { pc_host_push_key(scan_code, ch); }

void PcFixture::type(const char* text) {
  for (const char* p = text; *p; ++p) {
    uint8_t s, c;
    // A character without a key stops here; those before it are already in the key buffer.
    ASSERT_TRUE(pc_host_key_for_char(uint8_t(*p), &s, &c)) << int(uint8_t(*p));
    pc_host_push_key(s, c);
  }
}

void PcFixture::move(int x, int y) { pc_host_mouse_move(x, y); }

void PcFixture::press(int x, int y, bool right) {
  pc_host_mouse_move(x, y);
  pc_host_mouse_button(right ? 1 : 0, true);
}

void PcFixture::release() {
  for (int b = 0; b < 3; ++b) pc_host_mouse_button(b, false);
}

bool PcFixture::input(const std::string& script) {
  std::vector<ScriptCmd> cmds;
  std::string err;
  // The whole script is parsed before anything is queued, so a bad line leaves the queue as it
  // was.
  if (!script_parse(script, &cmds, &err)) {
    ADD_FAILURE() << "input script: " << err;
    return false;
  }
  for (ScriptCmd& c : cmds)
    if (c.kind == SC_SCREENSHOT && !c.text.empty() && c.text[0] != '/') c.text = dir + "/" + c.text;
  script_append(cmds);
  script_step();
  return true;
}

bool PcFixture::input_done() const { return script_done(); }

void PcFixture::ticks(uint32_t n) { pc_host_advance_ticks(n); }

std::vector<uint32_t> PcFixture::frame(bool pointer) const {
  std::vector<uint32_t> rgb(size_t(PC_SCREEN_W) * PC_SCREEN_H);
  pc_host_render(rgb.data(), pointer);
  return rgb;
}

uint32_t PcFixture::pixel(int x, int y, bool pointer) const {
  // Outside the screen the result is 0, which cannot be told from black.
  if (x < 0 || y < 0 || x >= PC_SCREEN_W || y >= PC_SCREEN_H) return 0;
  // Each call renders the whole picture; to look at many pixels, take frame() once and index it
  // the same way: (10, 2) is 2 * 640 + 10 = 1290.
  return frame(pointer)[size_t(y) * PC_SCREEN_W + size_t(x)];
}

int PcFixture::colour(int x, int y) const { return pc_host_pixel_colour(x, y); }

bool PcFixture::screenshot(const std::string& path) const { return screenshot_write(path); }
