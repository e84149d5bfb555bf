// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the program: mirda_main from its entry to its regular end (a close
// request once the input is used up) on a copy of the default game directory, with
// several of its files changed at once by the input. A run that changes anything outside
// the game directory is a finding.
//
// Input: byte 0 gives the number of changes (1 + byte % 4); each change is a file index
// (1 byte, modulo the number of files of the directory, in sorted order), an offset
// (3 bytes, modulo the file's size), a length L (1 byte, 1 + byte % 64) and L bytes that
// replace the file's bytes from the offset on (within its size). The rest of the input
// is played as keys and clicks while the program waits (see fuzz_env.cpp).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/m_main.h"
#include "fuzz_env.h"
#include "host/game_dir.h"
#include "platform/pc_probe.h"

#ifndef MIRDA_FUZZ_SPIELVERZ
#error "MIRDA_FUZZ_SPIELVERZ: the default game directory of the build"
#endif

namespace {

std::string g_basis;                 // outside the game directory: sentinels on 3 levels
std::string g_spiel;                 // the game directory: g_basis/o1/o2/spiel
fz::Abbild g_abbild;                 // the default directory's files, sorted
std::map<std::string, std::string> g_aussen;  // sentinel path -> what is listed beside it

std::string lesen(const std::string& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void schreiben(const std::string& pfad, const std::string& daten) {
  std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
  f.write(daten.data(), std::streamsize(daten.size()));
  f.close();
  if (!f) {
    std::fprintf(stderr, "fuzz: %s cannot be written\n", pfad.c_str());
    std::abort();
  }
  pc_host_file_changed(pfad);
}

// The names in one directory, sorted, joined.
std::string eintraege(const std::string& verz) {
  std::vector<std::string> n;
  DIR* d = ::opendir(verz.c_str());
  if (!d) return "<fehlt>";
  while (dirent* e = ::readdir(d)) n.push_back(e->d_name);
  ::closedir(d);
  std::sort(n.begin(), n.end());
  std::string s;
  for (const std::string& x : n) s += x + "\n";
  return s;
}

void aussen_merken() {
  for (const std::string& v : {g_basis, g_basis + "/o1", g_basis + "/o1/o2"}) {
    schreiben(v + "/WACHE.TXT", "unverändert\n");
    g_aussen[v] = eintraege(v);
  }
}

void aussen_pruefen() {
  for (const auto& [v, liste] : g_aussen) {
    const std::string jetzt = eintraege(v);
    if (jetzt != liste || lesen(v + "/WACHE.TXT") != "unverändert\n") {
      std::fprintf(stderr, "fuzz: the run changed %s outside the game directory:\n%s\n", v.c_str(),
                   jetzt.c_str());
      std::abort();
    }
  }
}

void einrichten() {
  // On a tmpfs where there is one: a run saves several files, each flushed to disk.
  const char* t = std::getenv("TMPDIR");
  std::string ort = t && *t ? t : "/tmp";
  if (::access("/dev/shm", W_OK | X_OK) == 0) ort = "/dev/shm";
  std::string muster = ort + "/mirda-programm-XXXXXX";
  if (!mkdtemp(muster.data())) std::abort();
  g_basis = muster;
  ::mkdir((g_basis + "/o1").c_str(), 0755);
  ::mkdir((g_basis + "/o1/o2").c_str(), 0755);
  g_spiel = g_basis + "/o1/o2/spiel";
  if (!host_copy_tree(MIRDA_FUZZ_SPIELVERZ, g_spiel)) {
    std::fprintf(stderr, "fuzz: no default game directory in %s\n", MIRDA_FUZZ_SPIELVERZ);
    std::abort();
  }
  fz::abbild_merken(&g_abbild, g_spiel);
  aussen_merken();
  std::atexit([] {
    std::string befehl = "rm -rf '" + g_basis + "'";
    if (std::system(befehl.c_str()) != 0) {}
  });
}

void programm(void*) {
  char a0[] = "mirda";
  char* argv[] = {a0, nullptr};
  mirda_main(1, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  if (g_basis.empty()) einrichten();
  fz::abbild_zurueck(&g_abbild);

  // The changes.
  size_t pos = 0;
  std::map<size_t, std::string> geaendert;  // file index -> its contents with the changes
  const int anz = n > 0 ? 1 + d[pos++] % 4 : 0;
  for (int i = 0; i < anz && pos + 5 <= n && !g_abbild.dateien.empty(); ++i) {
    const size_t nr = d[pos] % g_abbild.dateien.size();
    const fz::AbbildDatei& datei = g_abbild.dateien[nr];
    const size_t off = size_t(d[pos + 1]) | size_t(d[pos + 2]) << 8 | size_t(d[pos + 3]) << 16;
    const size_t len = 1 + d[pos + 4] % 64;
    pos += 5;
    // The directory is as the snapshot holds it, but for the changes made before this one.
    std::string& neu = geaendert.try_emplace(nr, datei.daten).first->second;
    if (!neu.empty()) {
      const size_t o = off % neu.size();
      for (size_t k = 0; k < len && pos < n && o + k < neu.size(); ++k) neu[o + k] = char(d[pos++]);
    }
    schreiben(g_spiel + "/" + datei.rel, neu);
  }

  fz::spielverz(g_spiel);
  fz::neustart(d + pos, n - pos, 6000);
  fz::am_ende_schliessen();
  fz::lauf(programm, nullptr);
  aussen_pruefen();
  return 0;
}
