// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool simulate: plays many games of a machine headless, in virtual time, with the
// system's own game loop, phases and mechanics, and reports what the machine pays.
//
// The pieces: options (simulate.cpp), the statistics of a run with their exact merge,
// their wire form between worker processes and the reports (simulate_stats.cpp), one
// worker playing its games in the current process (simulate_run.cpp) and the plot
// (simulate_plot.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/m_def.h"

// ---------------------------------------------------------------------------------------
// Options.

enum SimStrategie {
  SIM_AUTO = 0,     // the machine's own automatic gamble
  SIM_SAMMELN = 1,  // never gamble: the risk ladder runs out and collects
  SIM_RISIKO = 2,   // always gamble, up to the top or the loss
  SIM_ZUFALL = 3,   // random key presses at random cycles
};

struct SimOptionen {
  std::string dir = ".";
  uint64_t spiele = 100000;
  int worker = 1;
  uint64_t saat = 1;
  SimStrategie strategie = SIM_AUTO;
  std::string json;            // empty: no JSON report
  std::string plot;            // empty: no plot
  bool zeichnen = false;       // drawing in the stand-in VGA
  uint64_t zyklus_grenze = 1000000;  // cycles of one game before it counts as hung
  bool fortschritt = true;     // progress bar on standard error when it is a terminal
  // --shard K/N: play only the games worker K (1..N) of an N-worker run plays and write
  // the partial result (0/0: a whole run).
  int shard_k = 0, shard_n = 0;
  std::string part;            // the partial result's file (empty: standard output)
};

// Parses the arguments of the verb (without the verb). False with a one-line message in
// *fehler on bad input; *hilfe is set for --help.
bool sim_optionen_lesen(const std::vector<std::string>& args, SimOptionen* o, std::string* fehler,
                        bool* hilfe);
const char* sim_strategie_name(SimStrategie s);

// Generator start state of worker w for the simulation seed (worker 0 starts from the
// seed itself, so `--seed 1` with one worker starts where the game starts).
uint32_t sim_start_zustand(uint64_t saat, int w);

// A 64-bit mixing step (for deriving start states and the tool's own key generator).
uint64_t sim_splitmix(uint64_t x);

// Games of worker w when n games are shared by `anz` workers.
uint64_t sim_spiele_anteil(uint64_t n, int anz, int w);

// Games per batch of the batch means (the same for every worker, so batches merge).
uint64_t sim_batch_groesse(uint64_t n);
// Games per stretch of the plot's curve for n games shared by `anz` workers.
uint64_t sim_spur_groesse(uint64_t n, int anz);

// ---------------------------------------------------------------------------------------
// Statistics of a run. Every figure is an exact count; merging two runs adds them (the
// longest run without a win takes the maximum: workers play separate games).

struct SimHisto {
  std::vector<uint64_t> n;  // n[v] = how often value v occurred
  void zaehle(uint64_t v, uint64_t k = 1);
  uint64_t summe() const;        // number of values
  uint64_t wert_summe() const;   // sum of the values
  uint64_t quantil(double q) const;  // smallest v with at least q of the values <= v
  uint64_t max() const;
};

struct SimBatch {
  uint64_t bezahlt = 0;  // money paid for the batch's games
  uint64_t gewonnen = 0; // money won in them
};

// A stretch of a worker's games for the plot (the last one may be shorter).
struct SimSpur {
  uint64_t spiele = 0;
  uint64_t bezahlt = 0;
  uint64_t gewonnen = 0;
};

struct SimStat {
  uint64_t spiele = 0;
  uint64_t zyklen = 0;        // passes of the game loop in the games
  uint64_t takte = 0;         // clock ticks of virtual time in the games
  uint64_t eingeworfen = 0;   // money inserted (units of 10 Pfennig)
  uint64_t bezahlt = 0;       // money paid for games
  uint64_t gewonnen = 0;      // money won
  uint64_t entnommen = 0;     // money taken out (credit above the limit, cash-out)
  int64_t guthaben_diff = 0;  // credit at the end minus credit at the start
  uint64_t treffer = 0;       // games that credited money or special games
  uint64_t laengste_niete = 0;  // longest run of games without a win
  // Special games.
  uint64_t sonder_norm = 0;   // normal special games credited
  uint64_t sonder_mult = 0;   // multiplied special games credited
  uint64_t serien = 0;        // special-game series begun
  uint64_t serien_spiele = 0; // games played as special games
  uint64_t serien_gewonnen = 0;  // money won in special games
  // Wins per win index: reel results, payout prizes, risk results (index GWERM_MAX: none).
  uint64_t walz_ind[GWERM_MAX + 1] = {};
  uint64_t aussp_ind[GWERM_MAX + 1] = {};
  uint64_t risiko_ind[GWERM_MAX + 1] = {};
  // Payout draws per block and entry; risk results per ladder, start step, end step.
  uint64_t aussp[AUSSP_MAX][AUSSP_EINTR_MAX] = {};
  uint64_t risiko[RISIKO_MAX][RISIKO_STUF_MAX][RISIKO_STUF_MAX] = {};
  uint64_t risiko_spiele[RISIKO_MAX + 1] = {};  // risk games per ladder (last: other)
  uint64_t berichte = 0;      // reports the system logged (lines of its log)
  std::vector<std::string> log_anfang;  // the first lines of the first part's log (CP437)
  SimHisto spiel_zyklen;      // cycles per game
  SimHisto spiel_takte;       // clock ticks per game
  SimHisto spiel_gewinn;      // money won per game
  std::vector<SimBatch> batches;  // complete batches only
  std::vector<int32_t> worker_batches;  // batches of each worker, in worker order
  std::vector<SimSpur> spur;            // stretches of the games, for the plot
  std::vector<int32_t> worker_spur;     // stretches of each worker, in worker order
  // Read and write system calls the workers made in their games (the kernel's per-process
  // counters syscr + syscw of /proc/self/io; opens, stats, seeks and the like are not in
  // them), and the number of workers that could read those counters.
  uint64_t systemaufrufe = 0;
  uint64_t systemaufrufe_worker = 0;
  double wand_sekunden = 0;   // host time of the play (sum over workers)
  double wand_max = 0;        // host time of the slowest worker
};

void sim_stat_merge(SimStat* ziel, const SimStat& q);

// Wire form between a worker and the parent (exact, little-endian, versioned).
std::string sim_stat_packen(const SimStat& s);
bool sim_stat_auspacken(const std::string& b, SimStat* s);

// What the reports need to know of the machine besides the counts.
struct SimMaschine {
  std::string name;
  uint64_t summe = 0;  // checksum of the project file (FNV-1a, 64 bits) that parts compare
  int spiel_kosten = 0;
  int aussp_bild[AUSSP_MAX][AUSSP_EINTR_MAX] = {};     // -1 ends a block
  int aussp_promille[AUSSP_MAX][AUSSP_EINTR_MAX] = {};
  int aussp_gew_ind[AUSSP_MAX][AUSSP_EINTR_MAX] = {};
  int risiko_eintr[RISIKO_MAX] = {};
  std::map<int, std::string> gewinnlinie;  // win row -> its win line in words ("kirsche * *")
};

// Batch-means estimate of the payout ratio: mean of the batch ratios and the half width
// of the 95 % confidence interval (0 when fewer than two batches).
struct SimQuote {
  double quote = 0;      // money won / money paid, whole run
  double batch_mittel = 0;
  double halbbreite = 0;
  size_t batches = 0;
};
SimQuote sim_quote(const SimStat& s);
// Games a run of this machine needs for an interval of half width `halbbreite` (a ratio:
// 0.01 is +-1 %), from the variance of the batches measured: the half width shrinks with
// the square root of the games. 0 without an interval.
uint64_t sim_spiele_fuer(const SimStat& s, const SimQuote& q, double halbbreite);
// Lower end of the interval, at least 0 (a ratio is never negative).
double sim_quote_unten(const SimQuote& q);

std::string sim_bericht_text(const SimStat& s, const SimMaschine& m, const SimOptionen& o);
// The text report followed by the first lines of the log when the system made reports.
std::string sim_bericht_text_mit_log(const SimStat& s, const SimMaschine& m, const SimOptionen& o);
std::string sim_bericht_json(const SimStat& s, const SimMaschine& m, const SimOptionen& o);

// ---------------------------------------------------------------------------------------
// Partial results of a run spread over machines (--shard K/N) and their merge.

// The partial result of shard K of N as JSON: the run's options, the machine's figures
// and every count of the statistics, exactly (integers as integers, host times as
// numbers that read back to the same double).
std::string sim_teil_json(const SimStat& s, const SimMaschine& m, const SimOptionen& o);
// Reads one part. False with a one-line message (names no file).
bool sim_teil_lesen(const std::string& json, SimStat* s, SimMaschine* m, SimOptionen* o,
                    std::string* fehler);
// Checks that the parts belong to one run (the same machine, seed, strategy, games,
// drawing, cycle limit and N, every shard once) and merges them in shard order into *s
// with the run's options in *o (workers = N) and the machine in *m. False with a message.
bool sim_teile_merge(const std::vector<std::string>& jsons, const std::vector<std::string>& namen,
                     SimStat* s, SimMaschine* m, SimOptionen* o, std::string* fehler);

// Writes the plot: payout ratio converging over the games, distribution of the money won
// per game. False with a message on failure.
bool sim_plot_schreiben(const std::string& pfad, const SimStat& s, std::string* fehler);

// ---------------------------------------------------------------------------------------
// One worker, in the current process (the system's globals are per process: one worker
// per process). `dir` is the game directory it plays: read in place, never written (the
// DOS layer is read-only for the run; the reports the system would log are counted and
// their first lines kept in the statistics).

// Progress of a running worker.
struct SimStand {
  uint64_t spiele = 0;
  uint64_t bezahlt = 0;
  uint64_t gewonnen = 0;
};
using SimStandFn = void (*)(const SimStand& st, void* ctx);
// Called when the run cannot go on inside a pass (the game waits for input that never
// comes, the program ended itself) with the message and the first lines of the log; the
// process then ends with status 1. Without one, the message goes to standard error.
using SimAbbruchFn = void (*)(const std::string& text, const std::vector<std::string>& log);

struct SimLauf {
  std::string dir;
  uint64_t spiele = 0;
  uint32_t start_zustand = 1;
  uint64_t batch = 1;
  uint64_t spur = 1;           // games per stretch of the plot
  SimStrategie strategie = SIM_AUTO;
  bool zeichnen = false;
  uint64_t zyklus_grenze = 1000000;
  uint64_t zufall_saat = 1;    // the player's own random keys (strategy random)
  SimStandFn stand = nullptr;  // called every 64 games with the progress
  void* stand_ctx = nullptr;
  SimAbbruchFn abbruch = nullptr;
};

// Result: 0 done; 1 the game hung (message in *fehler); 2 no usable project (message).
int sim_lauf(const SimLauf& l, SimStat* s, SimMaschine* m, std::string* fehler);

// Checks that DIR holds a usable machine (the project file of machine 1 with the right
// length and checksum). False with a one-line message.
bool sim_projekt_pruefen(const std::string& dir, std::string* fehler);

// The names and tables of the machine in DIR that the reports list. False when the
// project cannot be read.
bool sim_maschine_lesen(const std::string& dir, SimMaschine* m);
