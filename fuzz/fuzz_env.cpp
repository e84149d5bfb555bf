// SPDX-License-Identifier: GPL-3.0-or-later
// Common ground of the fuzz targets (see fuzz_env.h).
#include "fuzz_env.h"

#include <dirent.h>
#include <errno.h>
#include <setjmp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <set>
#include <vector>

#include "app/m_main.h"
#include "app/spiel.h"
#include "manual_text.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "display/hret.h"
#include "files/m_ls.h"
#include "graphics/mouse.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "memory/m_sp.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "ui/dialoge.h"
#include "base/fehler.h"
#include "support/musterverz.h"
#include "support/system_state.h"

namespace fz {
namespace {

constexpr int64_t kEpoch = 1710504000;  // 15 March 2024, 12:00:00 UTC

std::string g_verz;
std::string g_wurzel;  // the game directory of the runs (g_verz unless spielverz says)
std::string g_anleitung;

// A small manual: emphasised lines, labels and references, print ranges, and the
// statistics lines that are filled in on output.
const char* const kAnleitText =
    "@zeilenlaenge 60\n"
    "@[h] Anleitung\n"
    "@[>stat] Zur Statistik\n"
    "Text der ersten Seite mit Umlauten äöüß.\n"
    "\n"
    "@[:stat] Statistik\n"
    "$1 Spiele\n"
    "$2 Geld\n"
    "$3 Zeit\n"
    "@[>anf] Zurück\n"
    "@[:anf] Ende\n"
    "@druck 1 anf stat\n"
    "@druck 2 stat anf\n";

// The system's globals are put back by the reset list the tests use
// (systest::reset_system); what the platform holds goes with pc_host_reset, except the
// file cache, which the game directory's snapshot keeps true (see abbild_zurueck).

// ---------------------------------------------------------------------------------------
// Input. Each byte of the input is one action, taken when the program waits with no key
// pending and no button held:
//   00-7F  a key of the table below (byte modulo its size)
//   80-BF  left click at (next byte * 640 / 256, byte after * 480 / 256)
//   C0-DF  let (byte & 1F) + 1 waits pass without input
//   E0-FF  right click at a position as for the left click
const char* const kTasten[] = {
    "Enter", "Esc", "Space", "Tab", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home",
    "End", "Backspace", "Delete", "Insert", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "j", "n", "q",
    "s", "x", "z", "A", "J", "N", "+", "-", ".", ",", "\\", ":", "*", "?",
    // Settings, manual, program information, the machine's other menu keys, and the
    // gamble keys of the risk ladders.
    "e", "E", "h", "H", "p", "P", "i", "I", "S", "Q", "<", ">", "_"};
constexpr size_t kTastenAnz = sizeof kTasten / sizeof kTasten[0];

const uint8_t* g_ein = nullptr;
size_t g_ein_n = 0, g_ein_pos = 0;
int g_pause = 0;
int g_taste_los = 0;   // pump calls until the held button is released
bool g_ersatz_enter = true;
int g_ersatz_anz = 0;
constexpr int kErsatzMax = 300;
int64_t g_grenze_clock = 0;
bool g_schliessen = false;      // close at the end of the input (am_ende_schliessen)
bool g_geschlossen = false;     // the close request has been made

sigjmp_buf g_sprung;
bool g_sprung_bereit = false;

[[noreturn]] void zurueck() {
  g_sprung_bereit = false;
  siglongjmp(g_sprung, 1);
}

void taste(const char* name) {
  uint8_t sc = 0, ch = 0;
  if (pc_host_key_by_name(name, &sc, &ch)) pc_host_push_key(sc, ch);
}

void klick(bool rechts) {
  int x = g_ein_pos < g_ein_n ? g_ein[g_ein_pos++] * 640 / 256 : 320;
  int y = g_ein_pos < g_ein_n ? g_ein[g_ein_pos++] * 480 / 256 : 240;
  pc_host_mouse_move(x, y);
  pc_host_mouse_button(rechts ? 1 : 0, true);
  g_taste_los = 3;
}

// The close request of a whole run; the run gets a further budget for its end.
void schliessen_anfragen() {
  g_geschlossen = true;
  g_grenze_clock = pc_host_clock() + g_grenze_clock;
  pc_host_request_close();
}

void pumpe(int64_t, bool) {
  if (g_sprung_bereit && pc_host_clock() > g_grenze_clock) {
    if (!g_schliessen || g_geschlossen) zurueck();
    schliessen_anfragen();
    return;
  }
  if (g_taste_los > 0) {
    if (--g_taste_los == 0) {
      pc_host_mouse_button(0, false);
      pc_host_mouse_button(1, false);
    }
    return;
  }
  if (pc_host_keys_waiting() > 0) return;
  if (g_pause > 0) {
    --g_pause;
    return;
  }
  if (g_ein_pos >= g_ein_n) {
    // Input used up: a text-mode key wait or a modal screen (the mouse pointer shown; the
    // game loop never shows it) gets Enter or Esc, the game loop nothing. A run ends after
    // a bounded number of these keys: every one may open and close a dialog.
    if (g_schliessen) {
      if (!g_geschlossen) schliessen_anfragen();
      return;
    }
    PC_MOUSE_STATE m;
    pc_host_mouse_state(&m);
    if (pc_host_video_mode() != 0x03 && m.show_count < 0) return;
    if (g_sprung_bereit && ++g_ersatz_anz > kErsatzMax) zurueck();
    taste(g_ersatz_enter ? "Enter" : "Esc");
    g_ersatz_enter = !g_ersatz_enter;
    return;
  }
  const uint8_t b = g_ein[g_ein_pos++];
  if (b < 0x80) {
    taste(kTasten[b % kTastenAnz]);
  } else if (b < 0xC0) {
    klick(false);
  } else if (b < 0xE0) {
    g_pause = b & 0x1F;
  } else {
    klick(true);
  }
}

void schliessen() { zurueck(); }

void ende(int) {
  if (g_sprung_bereit) zurueck();
}

// The directory tree, made again where a run removed part of it (the file cache then
// starts afresh: what it knew of the removed part is gone).
bool mkdirs() {
  bool gemacht = false;
  for (const char* sub : {"/RAVEDE", "/MIRDA", "/MIRDA/BILDER", "/MIRDA/SPIELDAT", "/ANLEIT.SAV", "/BILDER"})
    if (::mkdir((g_verz + sub).c_str(), 0755) == 0) gemacht = true;
  if (gemacht) pc_host_drop_file_cache();
  return true;
}

// The game directory's files, written with the system's own routines, and the manual.
bool verz_bauen() {
  bool ok = musterverz::write(g_verz, prjaut, musterverz::KLEIN);
  std::vector<uint8_t> anl;
  std::string fehler;
  if (ok && anl_from_text(kAnleitText, &anl, &fehler)) {
    g_anleitung.assign(anl.begin(), anl.end());
    std::FILE* f = std::fopen((g_verz + "/MIRDA/MIRDA.ANL").c_str(), "wb");
    ok = f && std::fwrite(anl.data(), 1, anl.size(), f) == anl.size();
    if (f) std::fclose(f);
    pc_host_file_changed(g_verz + "/MIRDA/MIRDA.ANL");
  } else {
    std::fprintf(stderr, "fuzz: manual text: %s\n", fehler.c_str());
  }
  return ok;
}

// Releases what the machines of the previous input hold (the program keeps them to its
// end): image sets with their pictures, loaded projects and dynamic data, colour tables.
// Game-file records and the manual stay: their own routines release them at the next
// load.
void maschinen_frei() {
  std::set<T_BILD*> bilder;
  for (int a = 0; a < AUT_MAX; ++a) {
    if (T_BIAUT* sa = autsa.autosatz[a]) {
      for (T_BISA& b : sa->bildsatz)
        if (b.bilddaten && b.bilddaten != H_RET_PLATTE) bilder.insert(b.bilddaten);
      pc_farfree(sa);
    }
    if (autsa.autoprj[a] && autsa.autoprj[a] != &prjaut) pc_farfree(autsa.autoprj[a]);
    if (autsa.autodyn[a] && autsa.autodyn[a] != &dynaut) pc_farfree(autsa.autodyn[a]);
    autsa.autosatz[a] = nullptr;
    autsa.autoprj[a] = nullptr;
    autsa.autodyn[a] = nullptr;
  }
  for (int a = 0; a < DAC_AUT_MAX; ++a) {
    if (dacaut[a].akt > 0 && dacaut[a].buf[0]) pc_farfree(dacaut[a].buf[0]);
    dacaut[a].akt = 0;
    dacaut[a].buf[0] = nullptr;
  }
  for (T_BILD* b : bilder) s_bild_loesch(b);
}

// The game directory is this process's own and every change to it from outside the DOS
// layer is reported (abbild_zurueck, datei, loesch, mkdirs), so the file cache is
// trusted and outlives the reset before every input: the files of the directory are
// read once per process.
void plattform(const std::string& dir) {
  PcFrontEnd fe;
  fe.dir = dir;
  fe.files = PC_FILES_KEPT;
  fe.epoch = kEpoch;
  fe.pump = pumpe;
  fe.exit_hook = ende;  // while no input runs (g_sprung_bereit false) the process ends
  pc_run_begin(fe);
}

}  // namespace

namespace {
Abbild g_abbild;  // the game directory as verz() built it

std::string lesen(const std::string& pfad) {
  std::string daten;
  std::FILE* f = std::fopen(pfad.c_str(), "rb");
  if (!f) return daten;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) daten.append(buf, n);
  std::fclose(f);
  return daten;
}

void schreiben(const std::string& pfad, const std::string& daten) {
  std::FILE* f = std::fopen(pfad.c_str(), "wb");
  bool ok = f && (daten.empty() || std::fwrite(daten.data(), 1, daten.size(), f) == daten.size());
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "fuzz: %s cannot be written\n", pfad.c_str());
    std::abort();
  }
  pc_host_file_changed(pfad);
}
}  // namespace

void auflisten(const std::string& wurzel, const std::string& rel, std::vector<std::string>* dateien,
               std::vector<std::string>* verz) {
  DIR* d = ::opendir((wurzel + (rel.empty() ? "" : "/" + rel)).c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string r = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    if (::lstat((wurzel + "/" + r).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (verz) verz->push_back(r);
      auflisten(wurzel, r, dateien, verz);
    } else if (dateien) {
      dateien->push_back(r);
    }
  }
  ::closedir(d);
}

namespace {

constexpr uint32_t kNotizMaske = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                 IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW |
                                 IN_ONLYDIR;

// A watch on every directory of the snapshot, on a new descriptor. Without one (no
// inotify, or a watch that cannot be set) every put back compares the whole tree.
void notizen_an(Abbild* a) {
  if (a->notiz_fd >= 0) ::close(a->notiz_fd);
  a->wachen.clear();
  a->notiz_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (a->notiz_fd < 0) return;
  std::vector<std::string> verz{""};
  verz.insert(verz.end(), a->verzeichnisse.begin(), a->verzeichnisse.end());
  for (const std::string& v : verz) {
    const int wd = ::inotify_add_watch(a->notiz_fd, (a->wurzel + (v.empty() ? "" : "/" + v)).c_str(),
                                       kNotizMaske);
    if (wd < 0) {
      ::close(a->notiz_fd);
      a->notiz_fd = -1;
      a->wachen.clear();
      return;
    }
    a->wachen.emplace_back(wd, v);
  }
}

// Reads the notes that have come since the last read: the names (relative) of the files
// they concern into `namen`. False when the notes alone cannot say what changed: a
// directory made, removed or renamed, a watched directory gone or moved, an overflow.
bool notizen_lesen(Abbild* a, std::set<std::string>* namen) {
  bool genug = true;
  alignas(inotify_event) char buf[16384];
  for (;;) {
    const ssize_t n = ::read(a->notiz_fd, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) genug = false;
      return genug;
    }
    for (ssize_t i = 0; i < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
      i += ssize_t(sizeof(inotify_event) + e->len);
      if (e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_ISDIR | IN_UNMOUNT)) {
        genug = false;
        continue;
      }
      const std::string* verz = nullptr;
      for (const auto& [wd, v] : a->wachen)
        if (wd == e->wd) verz = &v;
      if (!verz || e->len == 0) {
        genug = false;
        continue;
      }
      const std::string name(e->name);
      namen->insert(verz->empty() ? name : *verz + "/" + name);
    }
  }
}

// One file of the snapshot put back with its contents; whatever else stands at its name
// (a link, a directory, a file of another mode or with a second name) goes first.
void datei_zurueck(const std::string& w, AbbildDatei& d) {
  const std::string p = w + "/" + d.rel;
  struct stat st;
  if (::lstat(p.c_str(), &st) == 0 &&
      (!S_ISREG(st.st_mode) || st.st_mode != d.st.st_mode || st.st_nlink != 1)) {
    pc_host_file_changed(p);
    ::unlink(p.c_str());
  }
  schreiben(p, d.daten);
  ::stat(p.c_str(), &d.st);
}

// The whole tree compared with the snapshot and put back.
void ganz_zurueck(Abbild* a) {
  const std::string& w = a->wurzel;
  bool verz_anders = false;
  for (const std::string& v : a->verzeichnisse)
    if (::mkdir((w + "/" + v).c_str(), 0755) == 0) verz_anders = true;
  std::vector<std::string> dateien, verz;
  auflisten(w, "", &dateien, &verz);
  std::set<std::string> da(dateien.begin(), dateien.end());
  std::set<std::string> soll;
  for (AbbildDatei& d : a->dateien) {
    soll.insert(d.rel);
    const std::string p = w + "/" + d.rel;
    struct stat st;
    // Unchanged since it was put back last: the same inode, size and times (a file
    // the run wrote, or replaced by a new one, differs in one of them).
    const bool gleich = da.count(d.rel) && ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        st.st_ino == d.st.st_ino && st.st_size == d.st.st_size &&
                        st.st_mtim.tv_sec == d.st.st_mtim.tv_sec &&
                        st.st_mtim.tv_nsec == d.st.st_mtim.tv_nsec &&
                        st.st_ctim.tv_sec == d.st.st_ctim.tv_sec &&
                        st.st_ctim.tv_nsec == d.st.st_ctim.tv_nsec;
    if (!gleich) datei_zurueck(w, d);
  }
  for (const std::string& r : dateien) {
    if (soll.count(r) || r == ".mirda.lock" || r == ".built") continue;
    const std::string p = w + "/" + r;
    pc_host_file_changed(p);  // before: a link to the file is still known by its inode
    ::unlink(p.c_str());
  }
  std::sort(verz.rbegin(), verz.rend());
  for (const std::string& v : verz)
    if (!a->verzeichnisse.count(v) && ::rmdir((w + "/" + v).c_str()) == 0) verz_anders = true;
  if (verz_anders) pc_host_drop_file_cache();
}

// The files the notes name put back or removed. False when that is not enough: a name
// not in the snapshot that is a second name of a file (a write through it changed a
// file of the snapshot under a name no note gives), or anything but a file.
bool benannte_zurueck(Abbild* a, const std::set<std::string>& namen) {
  const std::string& w = a->wurzel;
  for (const std::string& r : namen) {
    auto it = std::lower_bound(a->dateien.begin(), a->dateien.end(), r,
                               [](const AbbildDatei& d, const std::string& x) { return d.rel < x; });
    if (it != a->dateien.end() && it->rel == r) {
      datei_zurueck(w, *it);
      continue;
    }
    if (r == ".mirda.lock" || r == ".built") continue;
    const std::string p = w + "/" + r;
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) continue;  // made and removed again
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink != 1)) return false;
    pc_host_file_changed(p);  // before: a link to the file is still known by its inode
    ::unlink(p.c_str());
  }
  return true;
}

}  // namespace

void abbild_merken(Abbild* a, const std::string& wurzel) {
  a->wurzel = wurzel;
  a->dateien.clear();
  a->verzeichnisse.clear();
  std::vector<std::string> dateien, verz;
  auflisten(wurzel, "", &dateien, &verz);
  std::sort(dateien.begin(), dateien.end());
  for (const std::string& r : dateien) {
    if (r == ".built" || r == ".mirda.lock") continue;
    AbbildDatei d{r, lesen(wurzel + "/" + r), {}};
    ::stat((wurzel + "/" + r).c_str(), &d.st);
    a->dateien.push_back(std::move(d));
  }
  a->verzeichnisse.insert(verz.begin(), verz.end());
  notizen_an(a);
}

void abbild_zurueck(Abbild* a) {
  std::set<std::string> namen;
  if (a->notiz_fd >= 0 && notizen_lesen(a, &namen) && benannte_zurueck(a, namen)) {
    // The notes of the put back itself are no changes of a run.
    std::set<std::string> eigene;
    if (notizen_lesen(a, &eigene)) {
      ++a->nach_notizen;
      return;
    }
  }
  ganz_zurueck(a);
  notizen_an(a);  // the directories may be new ones: watches on them afresh
  ++a->ganz;
}

const std::string& verz() {
  if (g_verz.empty()) {
    setenv("TZ", "UTC", 1);
    tzset();
    // On a tmpfs where there is one: every input puts back the files the last one wrote
    // (the log, game files), and a file made on a tmpfs costs next to nothing.
    const char* t = std::getenv("TMPDIR");
    std::string ort = t && *t ? t : "/tmp";
    if (::access("/dev/shm", W_OK | X_OK) == 0) ort = "/dev/shm";
    std::string muster = ort + "/mirda-fuzz-XXXXXX";
    if (!mkdtemp(muster.data())) std::abort();
    g_verz = muster;
    mkdirs();
    // Built through the DOS layer on its own directory, even where the runs play another.
    plattform(g_verz);
    if (!verz_bauen()) {
      std::fprintf(stderr, "fuzz: the game directory %s cannot be built\n", g_verz.c_str());
      std::abort();
    }
    systest::reset_system();
    abbild_merken(&g_abbild, g_verz);
    std::atexit([] {
      std::string befehl = "rm -rf '" + g_verz + "'";
      if (std::system(befehl.c_str()) != 0) {}
    });
  }
  return g_verz;
}

void datei(const std::string& rel, const uint8_t* d, size_t n) {
  const std::string pfad = verz() + "/" + rel;
  std::FILE* f = std::fopen(pfad.c_str(), "wb");
  if (!f) {
    mkdirs();  // the directory tree may have been removed from outside: make it again
    f = std::fopen(pfad.c_str(), "wb");
  }
  if (!f) {
    std::fprintf(stderr, "fuzz: %s cannot be written: %s\n", pfad.c_str(), std::strerror(errno));
    std::abort();
  }
  if (n && std::fwrite(d, 1, n, f) != n) std::abort();
  std::fclose(f);
  pc_host_file_changed(pfad);
}

void loesch(const std::string& rel) {
  const std::string pfad = verz() + "/" + rel;
  pc_host_file_changed(pfad);  // before: a link to the file is still known by its inode
  ::unlink(pfad.c_str());
}

void neustart(const uint8_t* eingabe, size_t n, uint32_t grenze_ticks) {
  verz();
  maschinen_frei();
  systest::reset_system();
  // Whatever the last input wrote into the game directory (game files, the log, print
  // files, the configuration) is gone again: an input's outcome depends on it alone.
  if (g_wurzel.empty()) abbild_zurueck(&g_abbild);
  plattform(g_wurzel.empty() ? g_verz : g_wurzel);
  pc_set_close_handler(schliessen);
  g_ein = eingabe;
  g_ein_n = n;
  g_ein_pos = 0;
  g_pause = 0;
  g_taste_los = 0;
  g_ersatz_enter = true;
  g_ersatz_anz = 0;
  g_grenze_clock = int64_t(grenze_ticks) * PC_TICK_CLOCKS;
  g_schliessen = false;
  g_geschlossen = false;
}

void am_ende_schliessen() { g_schliessen = true; }

void spielverz(const std::string& host) { g_wurzel = host; }

bool grafik() {
  if (setgraphik(1) != 0) return false;
  font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  if (!font_z) return false;
  maus_vorh = int16_t(s_maus_test());
  s_farb_init();
  return true;
}

bool maschine(int autnum, bool intern) {
  ini_inidp();
  if (intern) std::strcpy(autp_pfad[autnum], "INTERN");
  s_pconf_lad();
  speich_vorb();
  if (!grafik()) return false;
  if (autnum != 0 && init_auto(0) != 0) return false;
  autsa.akt = int16_t(autnum);
  autsa.angez = int16_t(autnum);
  autsa.bearb = int16_t(autnum);
  return init_auto(autnum) == 0;
}

void spielen(int autnum, long durchlaeufe) {
  T_SPIEL_ZUST zs;
  spiel_zust_init(&zs);
  spiel_eintritt(autnum, &zs);
  pc_set_close_handler(schliessen);
  for (long i = 0; i < durchlaeufe && !zs.ende; ++i) spiel_durchlauf(autnum, &zs);
}

const std::string& anleitung() {
  verz();
  return g_anleitung;
}

namespace {

// The outcome of a run in one number, for MIRDA_FUZZ_ERGEBNIS: how it ended, the
// machine time, the screen (the planes or the text), the console, the sound log and every
// file of the game directory with its contents. Two runs of the same input have the
// same number whatever ran before them in the process.
struct Fnv {
  uint64_t h = 0xcbf29ce484222325ull;
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  }
  template <class T>
  void wert(T v) { add(&v, sizeof v); }
  void text(const std::string& t) {
    wert(t.size());
    add(t.data(), t.size());
  }
};

void ergebnis_schreiben(bool selbst, const std::string* abgewiesen = nullptr) {
  static std::FILE* aus = [] {
    const char* pfad = std::getenv("MIRDA_FUZZ_ERGEBNIS");
    return pfad && *pfad ? std::fopen(pfad, "a") : nullptr;
  }();
  if (!aus) return;
  Fnv f;
  if (abgewiesen) {
    f.text(*abgewiesen);
    std::fprintf(aus, "%016llx\n", static_cast<unsigned long long>(f.h));
    std::fflush(aus);
    return;
  }
  f.wert(selbst);
  f.wert(pc_host_clock());
  const int modus = pc_host_video_mode();
  f.wert(modus);
  if (modus == 0x03) {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) f.wert(pc_host_text_cell(c, r));
  } else {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) f.wert(uint8_t(pc_host_pixel_colour(x, y)));
  }
  f.text(pc_host_console_output());
  f.text(pc_host_sound_log());
  const std::string& w = g_wurzel.empty() ? g_verz : g_wurzel;
  std::vector<std::string> dateien, verz;
  auflisten(w, "", &dateien, &verz);
  std::sort(dateien.begin(), dateien.end());
  std::sort(verz.begin(), verz.end());
  for (const std::string& v : verz) f.text(v);
  for (const std::string& r : dateien) {
    f.text(r);
    f.text(lesen(w + "/" + r));
  }
  std::fprintf(aus, "%016llx\n", static_cast<unsigned long long>(f.h));
  std::fflush(aus);
}

}  // namespace

void ergebnis(bool selbst) { ergebnis_schreiben(selbst); }

void ergebnis_abgewiesen(const std::string& warum) { ergebnis_schreiben(false, &warum); }

bool lauf(void (*f)(void* ctx), void* ctx) {
  if (sigsetjmp(g_sprung, 0) != 0) {
    pc_host_set_exit_hook(nullptr);
    pc_set_close_handler(nullptr);
    ergebnis_schreiben(false);
    s_bild_loesch(font_z);
    font_z = nullptr;
    return false;
  }
  g_sprung_bereit = true;
  f(ctx);
  g_sprung_bereit = false;
  ergebnis_schreiben(true);
  s_bild_loesch(font_z);
  font_z = nullptr;
  return true;
}

// Not traced for coverage: the loop over a 30 KB record would cost each input 30,000
// traced comparisons that tell the fuzzer nothing about the program.
__attribute__((no_sanitize("coverage"))) void pruefsumme_setzen(uint8_t* satz, size_t len) {
  if (len < 4) return;
  uint32_t s = 0;
  for (size_t i = 0; i + 4 < len; ++i) s += uint32_t(int32_t(int8_t(satz[i])));
  std::memcpy(satz + len - 4, &s, 4);
}

}  // namespace fz
