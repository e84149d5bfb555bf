// SPDX-License-Identifier: GPL-3.0-or-later
// One simulation worker: sets the system up in the current process as the program's
// start does (without the memory message and the start-up show), puts the machine into
// the state the end of the start-up show leaves when no game file is chosen, and then
// drives the game loop pass by pass, watching the machine's state to count what the
// games pay.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "machine_text.h"
#include "simulate.h"

#include "app/m_main.h"
#include "app/spiel.h"
#include "app/tastgr.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/autbild.h"
#include "display/basaus.h"
#include "display/bild.h"
#include "display/zykl.h"
#include "files/m_ls.h"
#include "graphics/mouse.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "mechanics/m_vm.h"
#include "base/zufall.h"
#include "memory/m_sp.h"
#include "platform/pc.h"
#include "platform/pc_host.h"
#include "base/fehler.h"
#include "tool.h"

namespace {

constexpr int A = 1;  // the machine played

// Machine time one pass may take before the run counts as stuck in a wait of its own
// (a message box or dialog waiting for a key nobody presses): two minutes. A pass of the
// game loop takes one tick; the longest waits of a pass (palette fades) take seconds.
constexpr int64_t kWaitLimit = 2 * 60 * PC_CLOCK_HZ;

// ---------------------------------------------------------------------------------------
// Files of the game directory, checked before the system reads them (its loaders stop the
// program with a key wait on a missing hall or configuration). Read through the DOS
// layer, as the system reads them.

bool file_read(const std::string& dir, const char* dos, std::string* content) {
  pc_host_set_root(dir);
  return tool_dos_read(dos, content);
}

bool file_len(const std::string& dir, const char* dos, uintmax_t* len) {
  std::string host;
  pc_host_set_root(dir);
  if (!pc_host_resolve(dos, &host)) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return false;
  *len = std::filesystem::file_size(host, ec);
  return !ec;
}

// The reports of the system: the worker reads the game directory in place and writes
// nothing into it, so the lines the log file would get are kept here (the first few, and
// their number). The clock is read as the log does, so that time runs as it would.
constexpr size_t kLogHead = 5;
uint64_t g_reports = 0;
std::vector<std::string> g_log;

void report(int, const char* ausgabe) {
  if (s_fehl_leise > 1) return;  // not even logged
  PC_DATE d;
  PC_TIME t;
  pc_getdate(&d);
  pc_gettime(&t);
  char z[400];
  std::snprintf(z, sizeof z, "%02d.%02d.%02d %02d:%02d:%02d %s", d.day, d.month, d.year, t.hour,
                t.minute, t.second, ausgabe);
  std::string line_of;
  for (const char* p = z;; ++p) {
    if (*p == '\n' || *p == 0) {
      if (!line_of.empty() && line_of.back() == '\r') line_of.pop_back();
      ++g_reports;
      if (g_log.size() < kLogHead) g_log.push_back(line_of);
      line_of.clear();
      if (*p == 0) break;
    } else {
      line_of.push_back(*p);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The run's state (one run per process).

int64_t g_pass_start = 0;
bool g_in_run = false;

SimAbortFn g_abort_fn = nullptr;

[[noreturn]] void abort_fn(const std::string& text) {
  if (g_abort_fn) {
    g_abort_fn(text, g_log);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  _exit(1);
}

std::string phase_text() {
  const T_DYNAUT* dyn = autsa.autodyn[A];
  if (!dyn) return "before the machine was set up";
  char b[96];
  std::snprintf(b, sizeof b, "phase %u (step %u, cycle %u of the phase)", unsigned(dyn->phase),
                unsigned(dyn->phasen_stat), unsigned(dyn->phasen_zyk));
  return b;
}

// Called whenever machine time moves: a pass that waits much longer than the game loop
// ever does sits in a wait of its own.
void pump_events(int64_t deadline, bool) {
  if (!g_in_run) return;
  if (deadline - g_pass_start > kWaitLimit)
    abort_fn("mirda-tool simulate: the game waits for input within one pass (" + phase_text() +
            "): a message box or dialog was opened; see the log RAVEDE\\FEHLER.TXT");
}

void on_exit_hook(int status) {
  abort_fn("mirda-tool simulate: the program ended itself (status " + std::to_string(status) +
          ", " + phase_text() + ")");
}

// The player's own random keys (strategy random): a generator of the tool, never the
// system's, so that the machine's draws stay the machine's.
uint64_t g_random = 1;
uint64_t tool_random() {
  g_random ^= g_random >> 12;
  g_random ^= g_random << 25;
  g_random ^= g_random >> 27;
  return g_random * 0x2545F4914F6CDD1DULL;
}

// Keys of the events the strategies press (scan code, character); found = false when the
// event has no key of its own.
struct KeyPress {
  bool present = false;
  uint8_t scan = 0, ch = 0;
};
KeyPress g_key[ERGLI_MAX];

// The key that fires event e: its character or scan code, and no earlier record of the
// list may take that key first.
KeyPress key_find(int e) {
  KeyPress t;
  T_PRJAUT* prj = autsa.autoprj[A];
  if (e < 0 || e >= ERGLI_MAX || e >= prj->ergli_akt) return t;
  const T_EREIGSA& r = prj->ergli[e];
  const unsigned char c0 = static_cast<unsigned char>(r.c_code[0]);
  const unsigned char c1 = static_cast<unsigned char>(r.c_code[1]);
  if ((r.art & ART_ZEICHEN) && c0 != 0 && !(c0 == '?' && c1 == '?')) {
    uint8_t sc = 0, ch = 0;
    if (!pc_host_key_for_char(c0, &sc, &ch)) {
      sc = 0;
      ch = c0;
    }
    t.scan = sc;
    t.ch = ch;
    t.present = true;
  } else if ((r.art & ART_SCANCODE) && r.s_code != 0) {
    t.scan = static_cast<uint8_t>(r.s_code);
    t.ch = 0;
    t.present = true;
  }
  if (!t.present) return t;
  // With every record enabled, the key search must come out at e.
  int16_t mark[ERGLI_MAX];
  for (int a = 0; a < ERGLI_MAX; ++a) {
    mark[a] = prj->ergli[a].sperr;
    prj->ergli[a].sperr = 1;
  }
  const int found_it = spiel_taste_such(A, t.ch, t.scan);
  for (int a = 0; a < ERGLI_MAX; ++a) prj->ergli[a].sperr = mark[a];
  if (found_it != e) t.present = false;
  return t;
}

void press(int e) {
  if (e < 0 || e >= ERGLI_MAX || !g_key[e].present) return;
  if (pc_host_keys_waiting() > 0) return;
  pc_host_push_key(g_key[e].scan, g_key[e].ch);
}

// Keys a random player may press: the game keys (stop, start, split) and the bubble.
// The end, the manual, the dialogs and the cash-out open modal screens or end the play.
constexpr int kRandomKeys[] = {EREIG_STOP_L, EREIG_STOP_R, EREIG_START, EREIG_TEILEN,
                                 EREIG_BLASE_ZU};
constexpr uint64_t kRandomPerCycles = 50;  // one key in this many passes on average

void strategy_before_pass(SimStrategy st) {
  const T_DYNAUT* dyn = autsa.autodyn[A];
  const T_PRJAUT* prj = autsa.autoprj[A];
  switch (st) {
    case SIM_GAMBLE:
      // Gamble as soon as the ladder takes a key: the input lock runs out in this pass.
      if (dyn->phase == PHASE_RISIKO && dyn->risiko_phase == 2 &&
          dyn->risiko_akt_zyk_werte[4] <= 1) {
        if (prj->ergli[EREIG_STOP_L].sperr == 1 && g_key[EREIG_STOP_L].present)
          press(EREIG_STOP_L);
        else if (prj->ergli[EREIG_STOP_R].sperr == 1)
          press(EREIG_STOP_R);
      }
      break;
    case SIM_RANDOM:
      if (tool_random() % kRandomPerCycles == 0) {
        const int n = int(sizeof kRandomKeys / sizeof kRandomKeys[0]);
        press(kRandomKeys[tool_random() % uint64_t(n)]);
      }
      break;
    default:
      break;
  }
}

// The entry of the game loop without the program information, followed by the end of
// the start-up show when no game file is chosen: the built-in user record with cleared
// statistics plays on.
void entry(T_SPIEL_ZUST* zs, SimStrategy st) {
  spiel_eintritt(A, zs, false);
  pc_set_close_handler(nullptr);  // a worker keeps no game file: nothing to save on a close
  T_DYNAUT* dyn = autsa.autodyn[A];
  const T_PRJAUT* prj = autsa.autoprj[A];

  // End of the start-up show.
  bas_aus(A, 12, 0);
  for (int r = 0; r < prj->walz_anz_akt && r < WALZ_MAX; ++r)
    zykl_eintr(A, dyn->walz_end[r], 0, 0, 0, 0);
  dyn->phase = PHASE_START;
  dyn->phasen_zyk = 0;
  tast_gr_bearb(A, 1, 1);
  stat_reset(A);

  // The player's settings: automatic coins and start, no automatic saves, the gamble by
  // the strategy.
  T_DYNUSER* usr = autsa.autouser[A];
  usr->auto_geldeinw = 1;
  usr->start_auto = 1;
  usr->datei_speich = 0;
  usr->risiko_auto = st == SIM_AUTO ? 1 : 0;
  bas_aus(A, 3, usr->risiko_auto == 1 ? 1 : 0);
  bas_aus(A, 2, 1);
  zaehl_set(A, 0, 0, 0);
  zaehl_set(A, 1, 0, 0);
  zs->phasen_merk = PHASE_VORSPIEL;
  spiel_phasen_wart(A);
  zykl_bearb(A);
}

// The system's own start-up up to the machine's image set, with every report going to
// the log only (a message box would wait for a key).
int build(const SimRun& l, std::string* error) {
  PcFrontEnd fe;
  fe.dir = l.dir;
  // Read in place and never written: each file is read once and kept for the whole run
  // (a file another program replaces meanwhile does not change the games under way).
  fe.read_only = true;
  fe.files = PC_FILES_TRUSTED;
  fe.pump = pump_events;
  fe.pump_waits_only = true;  // it only watches machine time, which polls do not move
  fe.exit_hook = on_exit_hook;
  fe.drawing = l.draw;
  pc_run_begin(fe);
  for (int k = 0; k < AUSG_STEU_ANZ; ++k) {
    uint8_t* t = &ausg_steu[0][0][0] + 3 * k;
    t[0] = 1;
    t[1] = 0;
    t[2] = 0;
  }

  ini_inidp();
  g_reports = 0;
  g_log.clear();
  s_fehl_empfaenger(report);
  uintmax_t len = 0;
  if (file_len(l.dir, prgc_dat, &len) && len == sizeof(T_PRG_CONF)) s_pconf_lad();
  speich_vorb();
  if (setgraphik(1) != 0) {
    *error = "the stand-in VGA refused graphics mode";
    return 1;
  }
  if (file_len(l.dir, "RAVEDE\\FONT.SHB", &len)) font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  maus_vorh = static_cast<int16_t>(s_maus_test());
  s_farb_init();

  // The hall supplies the system pictures and background slots; without a usable one the
  // built-in project stands in.
  if (!file_len(l.dir, autp_pfad[0], &len) || len != sizeof(T_PRJAUT))
    std::strcpy(autp_pfad[0], "INTERN");
  if (init_auto(0) != 0) {
    *error = "the hall's image set cannot be set up";
    return 1;
  }
  autsa.akt = A;
  autsa.angez = A;
  autsa.bearb = A;
  autsa.projek = 0;
  if (init_auto(A) != 0) {
    *error = "the machine's image set cannot be set up";
    return 1;
  }
  return 0;
}

// Counters of the user record at the last game boundary.
struct Snapshot {
  uint64_t paid_out;  // zaehl_geld_aus
  uint16_t inserted_now, won_now, norm, mult;
  uint16_t payout[AUSSP_MAX][AUSSP_EINTR_MAX];
};

void snap(const T_DYNUSER* u, Snapshot* s) {
  s->paid_out = zaehl_geld_aus;
  s->inserted_now = u->geld_eingew;
  s->won_now = u->geld_gew;
  s->norm = u->sondersp_norm_gew;
  s->mult = u->sondersp_mult_gew;
  for (int b = 0; b < AUSSP_MAX; ++b)
    for (int e = 0; e < AUSSP_EINTR_MAX; ++e) s->payout[b][e] = u->aussp_gew[b][e];
}

uint16_t diff16(uint16_t fresh, uint16_t prev) { return static_cast<uint16_t>(fresh - prev); }

int eff_phase(const T_DYNAUT* d) {
  return d->phase == PHASE_WARTEN ? d->apn_phase : int(d->phase);
}

// Read and write system calls of this process so far (syscr + syscw of /proc/self/io);
// false where the kernel does not give them.
bool system_calls_read(uint64_t* n) {
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char b[512];
  const ssize_t len = ::read(fd, b, sizeof b - 1);
  ::close(fd);
  if (len <= 0) return false;
  b[len] = 0;
  const char* r = std::strstr(b, "syscr:");
  const char* w = std::strstr(b, "syscw:");
  if (!r || !w) return false;
  *n = std::strtoull(r + 6, nullptr, 10) + std::strtoull(w + 6, nullptr, 10);
  return true;
}

}  // namespace

bool sim_project_check(const std::string& dir, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    *error = "'" + dir + "' is not a directory";
    return false;
  }
  uintmax_t len = 0;
  if (!file_len(dir, "MIRDA\\MIRDA.PDA", &len)) {
    *error = "'" + dir + "' holds no machine project (MIRDA\\MIRDA.PDA)";
    return false;
  }
  std::string content;
  if (len == sizeof(T_PRJAUT) && !file_read(dir, "MIRDA\\MIRDA.PDA", &content)) {
    *error = "'" + dir + "' holds no machine project (MIRDA\\MIRDA.PDA)";
    return false;
  }
  if (len != sizeof(T_PRJAUT) || content.size() != sizeof(T_PRJAUT)) {
    *error = "the machine project in '" + dir + "' has " +
              std::to_string(len != sizeof(T_PRJAUT) ? len : content.size()) +
              " bytes instead of " + std::to_string(sizeof(T_PRJAUT));
    return false;
  }
  T_PRJAUT* prj = new T_PRJAUT;
  std::memcpy(prj, content.data(), sizeof(T_PRJAUT));
  const bool sum_ok = s_pruefsum(prj, uint32_t(offsetof(T_PRJAUT, pruefsum))) == prj->pruefsum;
  bool ok = sum_ok;
  if (!sum_ok) *error = "the machine project in '" + dir + "' is damaged (checksum)";
  if (ok && (prj->walz_anz_akt < 1 || prj->walz_anz_akt > WALZ_MAX || prj->spiel_kosten == 0)) {
    *error = "the machine project in '" + dir + "' has no reels or no game price";
    ok = false;
  }
  delete prj;
  return ok;
}

bool sim_machine_read(const std::string& dir, SimMachine* m, const MachineNames* names) {
  uintmax_t len = 0;
  std::string content;
  if (!file_len(dir, "MIRDA\\MIRDA.PDA", &len) || len != sizeof(T_PRJAUT) ||
      !file_read(dir, "MIRDA\\MIRDA.PDA", &content) || content.size() != sizeof(T_PRJAUT))
    return false;
  T_PRJAUT* prj = new T_PRJAUT;
  std::memcpy(prj, content.data(), sizeof(T_PRJAUT));
  m->name.assign(prj->aut_name, strnlen(prj->aut_name, AUT_NAME_LEN));
  uint64_t h = 0xCBF29CE484222325ULL;
  for (unsigned char c : content) h = (h ^ c) * 0x100000001B3ULL;
  m->sum = h;
  m->game_cost = prj->spiel_kosten;
  for (int b = 0; b < AUSSP_MAX; ++b)
    for (int e = 0; e < AUSSP_EINTR_MAX; ++e) {
      m->payout_picture[b][e] = prj->aussp_gew_wert[b][e].bildnum;
      m->payout_per_mille[b][e] = prj->aussp_gew_wert[b][e].gew_war;
      m->payout_win_ind[b][e] = prj->aussp_gew_wert[b][e].gew_ind;
    }
  for (int r = 0; r < RISIKO_MAX; ++r) m->risk_entries[r] = prj->risiko_zuli_eintr[r];
  m->win_line = machine_win_lines(*prj, names ? *names : machine_standard_names());
  delete prj;
  return true;
}

int sim_run(const SimRun& l, SimStats* s, SimMachine* m, std::string* error) {
  *s = SimStats{};
  g_abort_fn = l.abort_fn;
  g_reports = 0;
  g_log.clear();
  if (!sim_project_check(l.dir, error)) return 2;
  g_random = l.random_seed ? l.random_seed : 0x9E3779B97F4A7C15ULL;
  g_in_run = true;
  g_pass_start = pc_host_clock();
  // The reports so far, also when the run stops early.
  auto take_reports = [&]() {
    s_fehl_empfaenger(nullptr);
    s->reports = g_reports;
    s->log_head = g_log;
  };
  if (build(l, error) != 0) {
    g_in_run = false;
    take_reports();
    return 2;
  }

  const T_PRJAUT* prj = autsa.autoprj[A];
  sim_machine_read(l.dir, m);

  for (int e = 0; e < ERGLI_MAX; ++e) g_key[e] = key_find(e);
  if (l.strategy == SIM_GAMBLE && !g_key[EREIG_STOP_L].present && !g_key[EREIG_STOP_R].present) {
    *error = "strategy gamble: the machine has no key for its gamble events 10 and 11";
    g_in_run = false;
    take_reports();
    return 2;
  }

  T_SPIEL_ZUST zs;
  g_pass_start = pc_host_clock();
  entry(&zs, l.strategy);
  zufall_setze_zustand(l.start_state);

  Snapshot prev;
  snap(autsa.autouser[A], &prev);
  const int64_t credit_start = autsa.autouser[A]->muenzsp_akt;
  uint32_t spiel_anz = autsa.autouser[A]->spiel_anz;

  // The open game.
  bool game_open = false;
  bool special = false, special_before = false;
  uint64_t cycle = 0, paid = 0;
  uint32_t tick0 = 0;
  uint64_t no_win_run = 0;
  SimBatch batch;
  uint64_t in_batch = 0;
  SimStretch stretches;
  int phase_before = eff_phase(autsa.autodyn[A]);
  const uint64_t cost = prj->spiel_kosten;
  uint64_t calls0 = 0;
  const bool have_calls = system_calls_read(&calls0);
  const auto t0 = std::chrono::steady_clock::now();

  auto close_game = [&]() {
    const T_DYNUSER* u = autsa.autouser[A];
    const uint64_t won_now = diff16(u->geld_gew, prev.won_now);
    const uint64_t norm = diff16(u->sondersp_norm_gew, prev.norm);
    const uint64_t mult = diff16(u->sondersp_mult_gew, prev.mult);
    s->inserted += diff16(u->geld_eingew, prev.inserted_now);
    s->taken_out += zaehl_geld_aus - prev.paid_out;
    s->won += won_now;
    s->paid += paid;
    s->special_norm += norm;
    s->special_mult += mult;
    for (int b = 0; b < AUSSP_MAX; ++b)
      for (int e = 0; e < AUSSP_EINTR_MAX; ++e) s->payout[b][e] += diff16(u->aussp_gew[b][e], prev.payout[b][e]);
    snap(u, &prev);
    ++s->games;
    s->cycles += cycle;
    const uint32_t ticks = pc_ticks() - tick0;
    s->ticks += ticks;
    s->game_cycles.count(cycle);
    s->game_ticks.count(ticks);
    s->game_win.count(won_now);
    if (won_now > 0 || norm > 0 || mult > 0) {
      ++s->hits;
      no_win_run = 0;
    } else if (++no_win_run > s->longest_no_win) {
      s->longest_no_win = no_win_run;
    }
    if (special) {
      ++s->series_games;
      s->series_won += won_now;
      if (!special_before) ++s->series;
    }
    special_before = special;
    batch.paid += paid;
    batch.won += won_now;
    ++stretches.games;
    stretches.paid += paid;
    stretches.won += won_now;
    if (stretches.games == l.stretches) {
      s->stretches.push_back(stretches);
      stretches = SimStretch{};
    }
    if (++in_batch == l.batch) {
      s->batches.push_back(batch);
      batch = SimBatch{};
      in_batch = 0;
    }
    if (l.progress_fn && (s->games & 63) == 0) {
      SimProgress st{s->games, s->paid, s->won};
      l.progress_fn(st, l.progress_ctx);
    }
  };

  // The risk game being watched: ladder and start step, and the ladder's state before
  // the pass.
  bool risk_open = false;
  int risk_ladder = 0, risk_from = 0;

  void (*const pass)(int, T_SPIEL_ZUST*) = l.pass ? l.pass : spiel_durchlauf;
  int result = 0;
  while (s->games < l.games) {
    strategy_before_pass(l.strategy);
    const T_DYNAUT* dyn_before = autsa.autodyn[A];
    const int16_t rp_before = dyn_before->risiko_phase;
    const int16_t step_before = dyn_before->risiko_gewinn;
    const int16_t won_before = dyn_before->risiko_akt_stuf;
    g_pass_start = pc_host_clock();
    pass(A, &zs);
    ++cycle;

    const T_DYNAUT* dyn = autsa.autodyn[A];
    const int16_t rp = dyn->risiko_phase;
    const T_DYNUSER* usr = autsa.autouser[A];
    const int ph = eff_phase(dyn);
    // Most passes change none of what is counted: the risk phase and the game phase stay,
    // no game starts, no risk game is waiting to be watched.
    if (rp == rp_before && ph == phase_before && usr->spiel_anz == spiel_anz &&
        (risk_open || rp != 1) && cycle < l.cycle_limit)
      continue;
    // Risk games, start step to end step. The ladder ends in the pass that leaves it in
    // phase 4, or in phase 1 when the result at once asked for the next risk game (a
    // request still in phase 1 has not run yet: a phase wait may stand before it).
    const bool ended = rp_before == 1 ? rp == 4 : (rp_before == 2 || rp_before == 3) && (rp == 4 || rp == 1);
    if (risk_open && ended) {
      int upto;
      if (rp_before == 1)
        upto = risk_from;  // no step above the start: collected at once
      else if (dyn->sprech_mode == 4)
        upto = 0;  // lost
      else
        upto = step_before + (dyn->risiko_akt_stuf - won_before);
      if (risk_ladder >= 0 && risk_ladder < RISIKO_MAX && risk_from >= 0 &&
          risk_from < RISIKO_STUF_MAX && upto >= 0 && upto < RISIKO_STUF_MAX)
        ++s->risk[risk_ladder][risk_from][upto];
      risk_open = false;
    }
    if (!risk_open && rp == 1) {
      risk_open = true;
      risk_ladder = dyn->risiko_art;
      risk_from = dyn->risiko_start;
    }
    if (ph != phase_before) {
      if (phase_before == PHASE_START && ph == PHASE_WALZEN) paid += cost;
      if (phase_before == PHASE_WALZEN) {
        const uint16_t g = dyn->walz_gewinn;
        ++s->reel_ind[g < GWERM_MAX ? g : GWERM_MAX];
      } else if (phase_before == PHASE_AUSSP) {
        const uint16_t g = dyn->aussp_gewinn;
        ++s->payout_ind[g < GWERM_MAX ? g : GWERM_MAX];
      } else if (phase_before == PHASE_RISIKO) {
        const int16_t g = dyn->risiko_gewinn;
        ++s->risk_ind[g >= 0 && g < GWERM_MAX ? g : GWERM_MAX];
      }
      if (ph == PHASE_RISIKO) {
        const int lt = dyn->risiko_art;
        ++s->risk_games[lt >= 0 && lt < RISIKO_MAX ? lt : RISIKO_MAX];
      }
      phase_before = ph;
    }
    if (usr->spiel_anz != spiel_anz) {
      // A game starts: the one before it is complete.
      spiel_anz = usr->spiel_anz;
      if (game_open) close_game();
      if (s->games >= l.games) break;
      game_open = true;
      special = usr->sondersp_akt > 0;
      cycle = 0;
      paid = 0;
      tick0 = pc_ticks();
      continue;
    }
    if (cycle >= l.cycle_limit) {
      char b[200];
      std::snprintf(b, sizeof b,
                    "game %llu did not come back to phase 0: %s after %llu cycles",
                    static_cast<unsigned long long>(s->games + 1), phase_text().c_str(),
                    static_cast<unsigned long long>(cycle));
      *error = b;
      result = 1;
      break;
    }
  }
  g_in_run = false;
  s->credit_diff = int64_t(autsa.autouser[A]->muenzsp_akt) - credit_start;
  s->wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  uint64_t calls1 = 0;
  if (have_calls && system_calls_read(&calls1) && calls1 >= calls0) {
    s->system_call_count = calls1 - calls0;
    s->system_call_worker_count = 1;
  }
  s->wall_max = s->wall_seconds;
  s->worker_batches.push_back(int32_t(s->batches.size()));
  if (stretches.games) s->stretches.push_back(stretches);
  s->worker_stretches.push_back(int32_t(s->stretches.size()));
  take_reports();
  return result;
}
