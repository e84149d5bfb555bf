// SPDX-License-Identifier: GPL-3.0-or-later
// Common ground of the fuzz targets: a game directory made once per process, the
// stand-in PC reset before every input, the data model's globals back at their start
// values, input played from the fuzz data while the program waits, and a bounded run:
// a reader that still waits after its budget of clock ticks, or that ends the program,
// comes back to the target instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace fz {

// A snapshot of a game directory: its files and directories. abbild_zurueck puts it
// back as it was. The kernel's change notes (inotify) on every directory of the snapshot
// name the files that were written, made, removed or renamed since the last put back:
// only those are put back or removed. Where the notes cannot say it alone (a directory
// made, removed or renamed, a note queue that overflowed, a second name of a file), the
// whole tree is compared: a file by inode, size and times, so an unchanged one costs one
// lstat. Every change is reported to the file cache.
struct AbbildDatei {
  std::string rel;    // '/' separated, below the directory
  std::string daten;  // the contents
  struct stat st;     // as it was put back last
};
struct Abbild {
  std::string wurzel;
  std::vector<AbbildDatei> dateien;  // sorted
  std::set<std::string> verzeichnisse;
  // The change notes: the inotify descriptor (-1: none, every put back compares the whole
  // tree) and the directory (relative, "" the root) of each watch.
  int notiz_fd = -1;
  std::vector<std::pair<int, std::string>> wachen;
  // Put backs since the snapshot that compared the whole tree, and those that went by the
  // notes alone.
  unsigned long ganz = 0, nach_notizen = 0;
};
void abbild_merken(Abbild* a, const std::string& wurzel);
void abbild_zurueck(Abbild* a);
// Every regular file (and other non-directory) and every directory below `wurzel`
// (relative names, '/' separated).
void auflisten(const std::string& wurzel, const std::string& rel, std::vector<std::string>* dateien,
               std::vector<std::string>* verz);

// The game directory (host path) with RAVEDE, MIRDA, MIRDA/BILDER, MIRDA/SPIELDAT and
// ANLEIT.SAV; the built-in hall and machine written as project files, the program
// configuration, a system font and a small picture for every image the built-in list
// names. Made on the first call.
const std::string& verz();

// Writes `n` bytes as file `rel` of the game directory ('/' separated).
void datei(const std::string& rel, const uint8_t* d, size_t n);
void loesch(const std::string& rel);

// Before every input: platform at power-on state with the game directory, virtual time
// from a fixed calendar time, the system's globals and the units' own state as at
// program start, the game directory of verz() back as it was built, and
// `eingabe` as the input played while the program waits (see fuzz_env.cpp for the byte
// code). When the input is used up, a key wait in text mode or a modal screen gets
// Enter and Esc in turn, 300 of them, then the run ends as at its tick budget.
void neustart(const uint8_t* eingabe, size_t n, uint32_t grenze_ticks = 4000);

// For whole runs of the program: once the input is used up, or when the tick budget is
// used up, the window is closed (a close request) instead of the run being broken off; the run is broken off only when it has
// not ended a further budget later. Holds until the next neustart.
void am_ende_schliessen();

// The game directory neustart puts the platform on from now on, instead of verz(): one
// that this process alone uses and whose changes from outside the program it reports
// with pc_host_file_changed (or pc_host_drop_file_cache), since the file cache is
// trusted and kept from input to input.
void spielverz(const std::string& host);

// Graphics mode, system font, mouse and attribute controller, as the start-up sets them.
// false when they cannot be set up.
bool grafik();

// Paths, configuration and memory preparation (EMS) as the start-up sets them, then (for
// a machine other than the hall, the hall first) machine autnum with its image
// set, project (from its file, or built-in when intern), colour table and dynamic data.
bool maschine(int autnum, bool intern);

// The game loop of machine autnum from its entry, pass after pass, until `durchlaeufe`
// passes are done or the user ends the program (the tick budget ends it too, see lauf).
void spielen(int autnum, long durchlaeufe);

// The manual file the game directory holds (MIRDA\MIRDA.ANL), as bytes.
const std::string& anleitung();

// Runs `f` so that a run past its tick budget, a close request or the program's end
// (pc_exit) comes back here: true when f returned by itself. With MIRDA_FUZZ_ERGEBNIS
// set to a file name, one line is appended to that file after every run: a hash of its
// outcome (how it ended, machine time, screen, console, sound log, the game directory's
// files), the same for the same input whatever ran before it in the process.
bool lauf(void (*f)(void* ctx), void* ctx);

// The outcome line of MIRDA_FUZZ_ERGEBNIS (see lauf) for a target that runs its input
// without lauf: written at the end of each input. An input refused before anything ran
// gives the hash of the refusal's text alone.
void ergebnis(bool selbst = true);
void ergebnis_abgewiesen(const std::string& warum);

// The checksum rule of project and game files: the sum of the bytes before the last
// four, each a signed byte, stored in those four (little-endian).
void pruefsumme_setzen(uint8_t* satz, size_t len);

}  // namespace fz
