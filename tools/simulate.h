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

struct MachineNames;
struct T_SPIEL_ZUST;

// ---------------------------------------------------------------------------------------
// Options.

enum SimStrategy {
  SIM_AUTO = 0,     // the machine's own automatic gamble
  SIM_COLLECT = 1,  // never gamble: the risk ladder runs out and collects
  SIM_GAMBLE = 2,   // always gamble, up to the top or the loss
  SIM_RANDOM = 3,   // random key presses at random cycles
};

struct SimOptions {
  std::string dir = ".";
  uint64_t games = 100000;
  int worker = 1;
  uint64_t seed = 1;
  SimStrategy strategy = SIM_AUTO;
  std::string json;            // empty: no JSON report
  std::string plot;            // empty: no plot
  bool draw = false;       // drawing in the stand-in VGA
  uint64_t cycle_limit = 1000000;  // cycles of one game before it counts as hung
  bool progress = true;     // progress bar on standard error when it is a terminal
  // --shard K/N: play only the games worker K (1..N) of an N-worker run plays and write
  // the partial result (0/0: a whole run).
  int shard_k = 0, shard_n = 0;
  std::string part;            // the partial result's file (empty: standard output)
  std::string names;           // --namen: a description whose symbol names name the win rows
};

// Parses the arguments of the verb (without the verb). False with a one-line message in
// *error on bad input; *help is set for --help.
bool sim_options_read(const std::vector<std::string>& args, SimOptions* o, std::string* error,
                        bool* help);
const char* sim_strategy_name(SimStrategy s);

// Generator start state of worker w for the simulation seed (worker 0 starts from the
// seed itself, so `--seed 1` with one worker starts where the game starts).
uint32_t sim_start_state(uint64_t seed, int w);

// A 64-bit mixing step (for deriving start states and the tool's own key generator).
uint64_t sim_splitmix(uint64_t x);

// Games of worker w when n games are shared by `workers` workers.
uint64_t sim_games_share(uint64_t n, int workers, int w);

// Games per batch of the batch means (the same for every worker, so batches merge).
uint64_t sim_batch_size(uint64_t n);
// Games per stretch of the plot's curve for n games shared by `workers` workers.
uint64_t sim_stretch_size(uint64_t n, int workers);

// ---------------------------------------------------------------------------------------
// Statistics of a run. Every figure is an exact count; merging two runs adds them (the
// longest run without a win takes the maximum: workers play separate games).

struct SimHisto {
  std::vector<uint64_t> n;  // n[v] = how often value v occurred
  void count(uint64_t v, uint64_t k = 1);
  uint64_t sum() const;        // number of values
  uint64_t value_sum() const;   // sum of the values
  uint64_t quantile(double q) const;  // smallest v with at least q of the values <= v
  uint64_t max() const;
};

struct SimBatch {
  uint64_t paid = 0;  // money paid for the batch's games
  uint64_t won = 0; // money won in them
};

// A stretch of a worker's games for the plot (the last one may be shorter).
struct SimStretch {
  uint64_t games = 0;
  uint64_t paid = 0;
  uint64_t won = 0;
};

struct SimStats {
  uint64_t games = 0;
  uint64_t cycles = 0;        // passes of the game loop in the games
  uint64_t ticks = 0;         // clock ticks of virtual time in the games
  uint64_t inserted = 0;   // money inserted (units of 10 Pfennig)
  uint64_t paid = 0;       // money paid for games
  uint64_t won = 0;      // money won
  uint64_t taken_out = 0;     // money taken out (credit above the limit, cash-out)
  int64_t credit_diff = 0;  // credit at the end minus credit at the start
  uint64_t hits = 0;       // games that credited money or special games
  uint64_t longest_no_win = 0;  // longest run of games without a win
  // Special games.
  uint64_t special_norm = 0;   // normal special games credited
  uint64_t special_mult = 0;   // multiplied special games credited
  uint64_t series = 0;        // special-game series begun
  uint64_t series_games = 0; // games played as special games
  uint64_t series_won = 0;  // money won in special games
  // Wins per win index: reel results, payout prizes, risk results (index GWERM_MAX: none).
  uint64_t reel_ind[GWERM_MAX + 1] = {};
  uint64_t payout_ind[GWERM_MAX + 1] = {};
  uint64_t risk_ind[GWERM_MAX + 1] = {};
  // Payout draws per block and entry; risk results per ladder, start step, end step.
  uint64_t payout[AUSSP_MAX][AUSSP_EINTR_MAX] = {};
  uint64_t risk[RISIKO_MAX][RISIKO_STUF_MAX][RISIKO_STUF_MAX] = {};
  uint64_t risk_games[RISIKO_MAX + 1] = {};  // risk games per ladder (last: other)
  uint64_t reports = 0;      // reports the system logged (lines of its log)
  std::vector<std::string> log_head;  // the first lines of the first part's log (CP437)
  SimHisto game_cycles;      // cycles per game
  SimHisto game_ticks;       // clock ticks per game
  SimHisto game_win;      // money won per game
  std::vector<SimBatch> batches;  // complete batches only
  std::vector<int32_t> worker_batches;  // batches of each worker, in worker order
  std::vector<SimStretch> stretches;            // stretches of the games, for the plot
  std::vector<int32_t> worker_stretches;     // stretches of each worker, in worker order
  // Read and write system calls the workers made in their games (the kernel's per-process
  // counters syscr + syscw of /proc/self/io; opens, stats, seeks and the like are not in
  // them), and the number of workers that could read those counters.
  uint64_t system_call_count = 0;
  uint64_t system_call_worker_count = 0;
  double wall_seconds = 0;   // host time of the play (sum over workers)
  double wall_max = 0;        // host time of the slowest worker
};

void sim_stats_merge(SimStats* target, const SimStats& q);

// Wire form between a worker and the parent (exact, little-endian, versioned).
std::string sim_stats_pack(const SimStats& s);
bool sim_stats_unpack(const std::string& b, SimStats* s);

// What the reports need to know of the machine besides the counts.
struct SimMachine {
  std::string name;
  uint64_t sum = 0;  // checksum of the project file (FNV-1a, 64 bits) that parts compare
  int game_cost = 0;
  int payout_picture[AUSSP_MAX][AUSSP_EINTR_MAX] = {};     // -1 ends a block
  int payout_per_mille[AUSSP_MAX][AUSSP_EINTR_MAX] = {};
  int payout_win_ind[AUSSP_MAX][AUSSP_EINTR_MAX] = {};
  int risk_entries[RISIKO_MAX] = {};
  std::map<int, std::string> win_line;  // win row -> its win line in words ("kirsche * *")
};

// Batch-means estimate of the payout ratio: mean of the batch ratios and the half width
// of the 95 % confidence interval (0 when fewer than two batches).
struct SimRatio {
  double quote = 0;      // money won / money paid, whole run
  double batch_mean_ratio = 0;
  double half_width = 0;
  size_t batches = 0;
};
SimRatio sim_ratio(const SimStats& s);
// Games a run of this machine needs for an interval of half width `half_width` (a ratio:
// 0.01 is +-1 %), from the variance of the batches measured: the half width shrinks with
// the square root of the games. 0 without an interval.
uint64_t sim_games_for(const SimStats& s, const SimRatio& q, double half_width);
// Lower end of the interval, at least 0 (a ratio is never negative).
double sim_ratio_low(const SimRatio& q);

std::string sim_report_text(const SimStats& s, const SimMachine& m, const SimOptions& o);
// The text report followed by the first lines of the log when the system made reports.
std::string sim_report_text_with_log(const SimStats& s, const SimMachine& m, const SimOptions& o);
std::string sim_report_json(const SimStats& s, const SimMachine& m, const SimOptions& o);

// ---------------------------------------------------------------------------------------
// Partial results of a run spread over machines (--shard K/N) and their merge.

// The partial result of shard K of N as JSON: the run's options, the machine's figures
// and every count of the statistics, exactly (integers as integers, host times as
// numbers that read back to the same double).
std::string sim_part_json(const SimStats& s, const SimMachine& m, const SimOptions& o);
// Reads one part. False with a one-line message (names no file).
bool sim_part_read(const std::string& json, SimStats* s, SimMachine* m, SimOptions* o,
                    std::string* error);
// Checks that the parts belong to one run (the same machine, seed, strategy, games,
// drawing, cycle limit and N, every shard once) and merges them in shard order into *s
// with the run's options in *o (workers = N) and the machine in *m. False with a message.
bool sim_parts_merge(const std::vector<std::string>& jsons, const std::vector<std::string>& names,
                     SimStats* s, SimMachine* m, SimOptions* o, std::string* error);

// Writes the plot: payout ratio converging over the games, distribution of the money won
// per game. False with a message on failure.
bool sim_plot_write(const std::string& path, const SimStats& s, std::string* error);

// ---------------------------------------------------------------------------------------
// One worker, in the current process (the system's globals are per process: one worker
// per process). `dir` is the game directory it plays: read in place, never written (the
// DOS layer is read-only for the run; the reports the system would log are counted and
// their first lines kept in the statistics).

// Progress of a running worker.
struct SimProgress {
  uint64_t games = 0;
  uint64_t paid = 0;
  uint64_t won = 0;
};
using SimProgressFn = void (*)(const SimProgress& st, void* ctx);
// Called when the run cannot go on inside a pass (the game waits for input that never
// comes, the program ended itself) with the message and the first lines of the log; the
// process then ends with status 1. Without one, the message goes to standard error.
using SimAbortFn = void (*)(const std::string& text, const std::vector<std::string>& log);

struct SimRun {
  std::string dir;
  uint64_t games = 0;
  uint32_t start_state = 1;
  uint64_t batch = 1;
  uint64_t stretches = 1;           // games per stretch of the plot
  SimStrategy strategy = SIM_AUTO;
  bool draw = false;
  uint64_t cycle_limit = 1000000;
  uint64_t random_seed = 1;    // the player's own random keys (strategy random)
  SimProgressFn progress_fn = nullptr;  // called every 64 games with the progress
  void* progress_ctx = nullptr;
  SimAbortFn abort_fn = nullptr;
  // One pass of the game loop; nullptr: the system's own (spiel_durchlauf). A benchmark
  // puts in a pass of its own that leaves parts of it out.
  void (*pass)(int autnum, T_SPIEL_ZUST* zs) = nullptr;
};

// Result: 0 done; 1 the game hung (message in *error); 2 no usable project (message).
int sim_run(const SimRun& l, SimStats* s, SimMachine* m, std::string* error);

// Checks that DIR holds a usable machine (the project file of machine 1 with the right
// length and checksum). False with a one-line message.
bool sim_project_check(const std::string& dir, std::string* error);

// The names and tables of the machine in DIR that the reports list. False when the
// project cannot be read.
// `names` names the win rows' symbols (default: the default machine's names).
bool sim_machine_read(const std::string& dir, SimMachine* m, const MachineNames* names = nullptr);
