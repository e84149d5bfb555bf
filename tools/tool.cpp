// SPDX-License-Identifier: GPL-3.0-or-later
// What every verb of mirda-tool shares: the sources of the default machine, the error line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc.h"
#include "platform/pc_host.h"
#include "tool.h"


// MIRDA_ASSETS, else the sources installed with the tool (<prefix>/share/games/talvo-mirda/
// assets, found from the tool's own folder), else the link to the source tree that a
// build tree holds beside the tool, else "assets" in the current directory. No path of
// the machine that built the tool is compiled in.
std::string tool_assets_dir() {
  const char* env = std::getenv("MIRDA_ASSETS");
  if (env != nullptr && *env != 0) return env;
  struct stat st;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    std::string exe(buf, size_t(n));
    std::string bindir = exe.substr(0, exe.rfind('/'));
    for (const std::string& c : {bindir + "/" MIRDA_DATA_FROM_BIN "/assets", bindir + "/assets"})
      if (stat(c.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return c;
  }
  return "assets";
}

bool tool_read_file(const std::string& path, std::string* data, size_t max) {
  return pc_host_read_regular(path, data, max);
}

bool tool_dos_read(const std::string& dos, std::string* data) {
  PC_FILE* f = pc_fopen(dos.c_str(), "rb");
  if (f == nullptr) return false;
  data->clear();
  char buf[16384];
  size_t n;
  while ((n = pc_fread(buf, 1, sizeof buf, f)) > 0) data->append(buf, n);
  const bool ok = pc_ferror(f) == 0;
  pc_fclose(f);
  return ok;
}

void tool_error(const std::string& verb, const std::string& message) {
  std::fprintf(stderr, "mirda-tool %s: %s\n", verb.c_str(), message.c_str());
}

std::string fmt(const char* f, ...) {
  va_list ap;
  va_start(ap, f);
  va_list again;
  va_copy(again, ap);
  char buf[256];
  const int n = std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  std::string s;
  if (n < 0) {
    va_end(again);
    return s;
  }
  if (size_t(n) < sizeof buf) {
    s.assign(buf, size_t(n));
  } else {
    s.resize(size_t(n));
    std::vsnprintf(s.data(), size_t(n) + 1, f, again);
  }
  va_end(again);
  return s;
}
