// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of mirda-tool simulate: options, the exact statistics and their wire form, the
// batch means, runs of the worker on real machines (counts that must agree, the same
// start state giving the same games, the strategies at the risk ladder, a game that never
// comes back), and the command itself (bad input, worker merge, JSON, plot).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "simulate.h"

#include "simulate/sim_dir.h"
#include "support/pc_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------
// Helpers.

// Runs sim_run in a child process (the system's globals are per process); the child's
// result and statistics.
struct ChildResult {
  int result = -1;
  SimStats stat;
  std::string error;
};

ChildResult in_child(const SimRun& l) {
  int p[2];
  ChildResult k;
  if (::pipe(p) != 0) return k;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    SimStats s;
    SimMachine m;
    std::string f;
    const int r = sim_run(l, &s, &m, &f);
    std::string b = std::string(1, char('0' + r));
    const std::string usable = r == 0 ? sim_stats_pack(s) : f;
    b += usable;
    size_t o = 0;
    while (o < b.size()) {
      const ssize_t n = ::write(p[1], b.data() + o, b.size() - o);
      if (n <= 0) break;
      o += size_t(n);
    }
    _exit(0);
  }
  ::close(p[1]);
  std::string b;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(p[0], buf, sizeof buf)) > 0) b.append(buf, size_t(n));
  ::close(p[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (b.empty()) return k;
  k.result = b[0] - '0';
  if (k.result == 0) {
    if (!sim_stats_unpack(b.substr(1), &k.stat)) k.result = -2;
  } else {
    k.error = b.substr(1);
  }
  return k;
}

SimRun run_(const std::string& dir, uint64_t games, uint32_t state = 1,
             SimStrategy st = SIM_AUTO) {
  SimRun l;
  l.dir = dir;
  l.games = games;
  l.start_state = state;
  l.batch = sim_batch_size(games);
  l.stretches = 7;
  l.strategy = st;
  return l;
}

uint64_t sum(const uint64_t* a, size_t n) {
  uint64_t s = 0;
  for (size_t i = 0; i < n; ++i) s += a[i];
  return s;
}

struct Aufruf {
  // Stays -1 when the command was ended by a signal and so has no exit status.
  int status = -1;
  std::string out, err;
};

std::string file(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the built mirda-tool with `args` (shell words), `env` (assignments) before it.
Aufruf tool(const std::string& args, const std::string& env = "") {
  Aufruf a;
  const std::string bin = std::string(MIRDA_BINARY_DIR) + "/mirda-tool";
  const std::string tmp = pcfix::make_temp_dir();
  const std::string cmd = env + "'" + bin + "' " + args + " >'" + tmp + "/out' 2>'" + tmp + "/err' </dev/null";
  const int st = std::system(cmd.c_str());
  a.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  a.out = file(tmp + "/out");
  a.err = file(tmp + "/err");
  pcfix::remove_tree(tmp);
  return a;
}

size_t lines(const std::string& t) {
  size_t n = 0;
  for (char c : t) n += c == '\n';
  return n;
}

// The number after "key": in a JSON text (keys of the report are unique).
double json_number(const std::string& j, const std::string& key) {
  const std::string k = "\"" + key + "\": ";
  const size_t p = j.find(k);
  if (p == std::string::npos) return NAN;
  return std::strtod(j.c_str() + p + k.size(), nullptr);
}

class SimDir : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& d : dirs_) pcfix::remove_tree(d);
  }
  std::string dir_path(bool pictures, simtest::Anpassung a = nullptr) {
    std::string d = simtest::build_dir(pictures, a);
    if (!d.empty()) dirs_.push_back(d);
    return d;
  }
  std::vector<std::string> dirs_;
};

// ---------------------------------------------------------------------------------------
// Options.

TEST(SimOptions, Table) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* message;  // part of the message on failure
  };
  const Case cases[] = {
      {{}, true, ""},
      {{"--games", "0"}, false, "nothing to simulate"},
      {{"--games", "-5"}, false, "whole number"},
      {{"--games", "12x"}, false, "whole number"},
      {{"--games"}, false, "needs a value"},
      {{"--strategy", "bold"}, false, "unknown strategy 'bold'"},
      {{"--workers", "0"}, false, "1 to 1024"},
      {{"--seed", "x"}, false, "whole number"},
      {{"--cycle-limit", "0"}, false, "above 0"},
      {{"--frobnicate"}, false, "unknown option"},
      {{"--shard", "0/4"}, false, "1 <= K <= N"},
      {{"--shard", "5/4"}, false, "1 <= K <= N"},
      {{"--shard", "2"}, false, "1 <= K <= N"},
      {{"--shard", "2/4", "--workers", "2"}, false, "--workers belongs to mirda-tool merge"},
      {{"--shard", "2/4", "--json", "j"}, false, "--json belongs to mirda-tool merge"},
      {{"--shard", "2/4", "--games", "3"}, false, "fewer games than shards"},
      {{"--part", "p"}, false, "goes with --shard"},
      {{"--shard", "2/4", "--part", "p"}, true, ""},
      {{"--dir", "D", "--games", "7", "--workers", "3", "--seed", "99", "--strategy", "gamble",
        "--json", "j", "--plot", "p.png", "--draw", "--no-progress", "--cycle-limit", "500"},
       true, ""},
  };
  for (const Case& f : cases) {
    SimOptions o;
    std::string error;
    bool help = false;
    const bool ok = sim_options_read(f.args, &o, &error, &help);
    EXPECT_EQ(ok, f.ok) << (f.args.empty() ? "(none)" : f.args[0]);
    if (!f.ok) {
      EXPECT_NE(error.find(f.message), std::string::npos) << error;
    }
  }
  SimOptions o;
  std::string error;
  bool help = false;
  ASSERT_TRUE(sim_options_read(cases[18].args, &o, &error, &help));
  EXPECT_EQ(o.dir, "D");
  EXPECT_EQ(o.games, 7u);
  EXPECT_EQ(o.worker, 3);
  EXPECT_EQ(o.seed, 99u);
  EXPECT_EQ(o.strategy, SIM_GAMBLE);
  EXPECT_EQ(o.json, "j");
  EXPECT_EQ(o.plot, "p.png");
  EXPECT_TRUE(o.draw);
  EXPECT_FALSE(o.progress);
  EXPECT_EQ(o.cycle_limit, 500u);
  // More workers than games: one game each.
  SimOptions w;
  ASSERT_TRUE(sim_options_read({"--games", "2", "--workers", "8"}, &w, &error, &help));
  EXPECT_EQ(w.worker, 2);
}

TEST(SimOptions, SharesAndStartStates) {
  for (uint64_t n : {1ull, 7ull, 100ull, 1000003ull})
    for (int w : {1, 2, 3, 8}) {
      uint64_t s = 0, lo = ~0ull, hi = 0;
      for (int i = 0; i < w; ++i) {
        const uint64_t a = sim_games_share(n, w, i);
        s += a;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
      }
      EXPECT_EQ(s, n);
      EXPECT_LE(hi - lo, 1u);
    }
  EXPECT_EQ(sim_start_state(1, 0), 1u);  // worker 1 starts where the game starts
  EXPECT_EQ(sim_start_state(12345, 0), 12345u);
  std::vector<uint32_t> z;
  for (int w = 0; w < 16; ++w) z.push_back(sim_start_state(7, w));
  std::sort(z.begin(), z.end());
  EXPECT_EQ(std::unique(z.begin(), z.end()), z.end());
  EXPECT_NE(sim_start_state(7, 1), sim_start_state(8, 1));
}

// ---------------------------------------------------------------------------------------
// Statistics.

SimStats example(uint64_t k) {
  SimStats s;
  s.games = 10 * k;
  s.cycles = 3000 * k;
  s.ticks = 2000 * k;
  s.inserted = 50 * k;
  s.paid = 30 * k;
  s.won = 17 * k;
  s.credit_diff = -int64_t(k);
  s.hits = 2 * k;
  s.longest_no_win = 4 + k;
  s.reel_ind[3] = k;
  s.reel_ind[GWERM_MAX] = 9 * k;
  s.payout[1][2] = 5 * k;
  s.risk[2][6][0] = k;
  s.risk_games[RISIKO_MAX] = k;
  s.game_cycles.count(300, 10 * k);
  s.game_win.count(0, 8 * k);
  s.game_win.count(3 + k, 2 * k);
  s.batches = {{3 * k, k}, {3 * k, 2 * k}};
  s.worker_batches = {2};
  s.stretches = {{7 * k, 21 * k, 5 * k}, {3 * k, 9 * k, 12 * k}};
  s.worker_stretches = {2};
  s.wall_seconds = 0.5 * double(k);
  s.wall_max = 0.5 * double(k);
  return s;
}

TEST(SimStats, WireFormExactAndChecked) {
  const SimStats s = example(3);
  const std::string b = sim_stats_pack(s);
  SimStats t;
  ASSERT_TRUE(sim_stats_unpack(b, &t));
  EXPECT_EQ(sim_stats_pack(t), b);
  EXPECT_EQ(t.credit_diff, -3);
  EXPECT_EQ(t.game_win.n.size(), 7u);
  EXPECT_EQ(t.risk[2][6][0], 3u);
  EXPECT_DOUBLE_EQ(t.wall_seconds, 1.5);
  // Cut short, one byte too many, another version, a length beyond the buffer.
  EXPECT_FALSE(sim_stats_unpack(b.substr(0, b.size() - 1), &t));
  EXPECT_FALSE(sim_stats_unpack(b + "x", &t));
  std::string v = b;
  v[0] ^= 1;
  EXPECT_FALSE(sim_stats_unpack(v, &t));
  SimStats empty_;
  std::string l = sim_stats_pack(empty_);
  // The first histogram's length word follows the fixed counts: make it huge.
  const size_t pos = l.size() - 8 * (3 + 4 + 2);  // 3 histogram lengths, 4 list lengths, 2 times
  for (int i = 0; i < 8; ++i) l[pos + size_t(i)] = char(0xFF);
  EXPECT_FALSE(sim_stats_unpack(l, &t));
}

// A balance that does not hold is shown, in the text and in the JSON; one that holds adds
// nothing to either.
TEST(SimStats, BalanceDriftIsShown) {
  SimStats s;
  s.games = 10;
  s.inserted = 100;
  s.won = 40;
  s.paid = 30;
  s.taken_out = 60;
  s.credit_diff = 50;
  SimMachine m;
  SimOptions o;
  EXPECT_EQ(sim_report_text(s, m, o).find("balance drift"), std::string::npos);
  EXPECT_EQ(sim_report_json(s, m, o).find("balance_drift"), std::string::npos);
  s.taken_out = 57;
  EXPECT_NE(sim_report_text(s, m, o).find("balance drift                     +3"), std::string::npos)
      << sim_report_text(s, m, o);
  EXPECT_NE(sim_report_json(s, m, o).find("\"balance_drift\": 3}"), std::string::npos);
}

TEST(SimStats, MergeAddsExactly) {
  SimStats z = example(1);
  sim_stats_merge(&z, example(2));
  EXPECT_EQ(z.games, 30u);
  EXPECT_EQ(z.won, 51u);
  EXPECT_EQ(z.credit_diff, -3);
  EXPECT_EQ(z.longest_no_win, 6u);  // the longest of the two, not the sum
  EXPECT_EQ(z.reel_ind[3], 3u);
  EXPECT_EQ(z.payout[1][2], 15u);
  EXPECT_EQ(z.game_cycles.n[300], 30u);
  EXPECT_EQ(z.game_win.n[4], 2u);
  EXPECT_EQ(z.game_win.n[5], 4u);
  ASSERT_EQ(z.batches.size(), 4u);
  EXPECT_EQ(z.batches[2].won, 2u);
  EXPECT_EQ(z.worker_batches, (std::vector<int32_t>{2, 2}));
  ASSERT_EQ(z.stretches.size(), 4u);
  EXPECT_EQ(z.stretches[3].won, 24u);
  EXPECT_EQ(z.worker_stretches, (std::vector<int32_t>{2, 2}));
  EXPECT_DOUBLE_EQ(z.wall_seconds, 1.5);
  EXPECT_DOUBLE_EQ(z.wall_max, 1.0);
}

TEST(SimStats, QuantilesAndBatchMeans) {
  SimHisto h;
  for (uint64_t v = 1; v <= 100; ++v) h.count(v);
  EXPECT_EQ(h.sum(), 100u);
  EXPECT_EQ(h.value_sum(), 5050u);
  EXPECT_EQ(h.quantile(0.5), 50u);
  EXPECT_EQ(h.quantile(0.99), 99u);
  EXPECT_EQ(h.quantile(1.0), 100u);
  EXPECT_EQ(h.max(), 100u);
  SimHisto e;
  EXPECT_EQ(e.quantile(0.5), 0u);
  SimHisto skewed;
  skewed.count(7, 99);
  skewed.count(1000, 1);
  EXPECT_EQ(skewed.quantile(0.99), 7u);
  EXPECT_EQ(skewed.quantile(0.999), 1000u);

  SimStats s;
  s.paid = 300;
  s.won = 210;
  s.batches = {{100, 50}, {100, 70}, {100, 90}};  // ratios 0.5, 0.7, 0.9: sd 0.2
  const SimRatio q = sim_ratio(s);
  EXPECT_DOUBLE_EQ(q.quote, 0.7);
  EXPECT_NEAR(q.batch_mean_ratio, 0.7, 1e-12);
  EXPECT_NEAR(q.half_width, 4.303 * 0.2 / std::sqrt(3.0), 1e-9);
  EXPECT_EQ(q.batches, 3u);
  s.batches.resize(1);
  EXPECT_EQ(sim_ratio(s).half_width, 0.0);
}

// ---------------------------------------------------------------------------------------
// Runs of the worker.

TEST_F(SimDir, CountsAgree) {
  const std::string d = dir_path(false);
  ASSERT_FALSE(d.empty());
  const ChildResult k = in_child(run_(d, 300));
  ASSERT_EQ(k.result, 0) << k.error;
  const SimStats& s = k.stat;
  EXPECT_EQ(s.games, 300u);
  EXPECT_EQ(s.paid, 300u * prjaut.spiel_kosten);  // automatic coins: every game is paid
  EXPECT_EQ(sum(s.reel_ind, GWERM_MAX + 1), 300u);  // one reel run a game
  EXPECT_EQ(s.game_cycles.sum(), 300u);
  EXPECT_EQ(s.game_cycles.value_sum(), s.cycles);
  EXPECT_EQ(s.game_ticks.value_sum(), s.ticks);
  EXPECT_EQ(s.game_win.value_sum(), s.won);
  EXPECT_EQ(s.batches.size(), 100u);
  uint64_t bb = 0, bg = 0;
  for (const SimBatch& b : s.batches) {
    bb += b.paid;
    bg += b.won;
  }
  EXPECT_EQ(bb, s.paid);
  EXPECT_EQ(bg, s.won);
  // The plot's stretches cover every game.
  uint64_t ss = 0, sg = 0;
  for (const SimStretch& x : s.stretches) {
    ss += x.games;
    sg += x.won;
  }
  EXPECT_EQ(ss, s.games);
  EXPECT_EQ(sg, s.won);
  // Every payout drawn is one payout finished; risk results of the counted ladders.
  uint64_t draws = 0;
  for (auto& b : s.payout) draws += sum(b, AUSSP_EINTR_MAX);
  EXPECT_EQ(draws, sum(s.payout_ind, GWERM_MAX + 1));
  uint64_t risk = 0;
  for (auto& l : s.risk)
    for (auto& v : l) risk += sum(v, RISIKO_STUF_MAX);
  EXPECT_EQ(risk, sum(s.risk_games, RISIKO_MAX));
  EXPECT_EQ(sum(s.risk_ind, GWERM_MAX + 1), sum(s.risk_games, RISIKO_MAX + 1));
  EXPECT_LE(s.longest_no_win, s.games - s.hits);
  EXPECT_GE(s.inserted + s.won, s.paid);
  EXPECT_GT(s.reports, 0u);  // no pictures: logged, not fatal
  // Money taken out is counted where the credit counter gives it out: the balance holds.
  EXPECT_EQ(int64_t(s.inserted + s.won) - int64_t(s.paid + s.taken_out), s.credit_diff);
}

// A run's figures without what the host's clock puts in: the wall time and the date and
// time at the start of each log line (two runs that straddle a second differ there).
void without_clock(SimStats* s) {
  s->wall_seconds = s->wall_max = 0;
  for (std::string& line : s->log_head) {
    const size_t date = line.find(' ');
    const size_t clock = date == std::string::npos ? date : line.find(' ', date + 1);
    if (clock != std::string::npos) line.erase(0, clock + 1);
  }
}

TEST_F(SimDir, SameStartSameGames) {
  const std::string d = dir_path(false);
  ASSERT_FALSE(d.empty());
  const ChildResult a = in_child(run_(d, 150, 4711));
  const ChildResult b = in_child(run_(d, 150, 4711));
  const ChildResult c = in_child(run_(d, 150, 4712));
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(b.result, 0);
  ASSERT_EQ(c.result, 0);
  SimStats x = a.stat, y = b.stat, z = c.stat;
  for (SimStats* s : {&x, &y, &z}) without_clock(s);
  EXPECT_EQ(sim_stats_pack(x), sim_stats_pack(y));
  EXPECT_NE(sim_stats_pack(x), sim_stats_pack(z));
}

TEST_F(SimDir, DrawingChangesNothing) {
  // Pictures for every image, and a risk game in every game, so that much is drawn.
  const std::string d = dir_path(true, simtest::gamble_every_game);
  ASSERT_FALSE(d.empty());
  SimRun l = run_(d, 120, 99);
  l.draw = true;
  const ChildResult drawn = in_child(l);
  l.draw = false;
  const ChildResult not_drawn = in_child(l);
  ASSERT_EQ(drawn.result, 0) << drawn.error;
  ASSERT_EQ(not_drawn.result, 0) << not_drawn.error;
  SimStats x = drawn.stat, y = not_drawn.stat;
  for (SimStats* s : {&x, &y}) without_clock(s);
  EXPECT_EQ(sim_stats_pack(x), sim_stats_pack(y));
  EXPECT_EQ(x.risk_games[0], 120u);
  EXPECT_GT(x.hits, 0u);
}

TEST_F(SimDir, StrategiesAtTheRiskLadder) {
  const std::string d = dir_path(false, simtest::gamble_every_game);
  ASSERT_FALSE(d.empty());
  const ChildResult collect = in_child(run_(d, 60, 1, SIM_COLLECT));
  const ChildResult risk = in_child(run_(d, 60, 1, SIM_GAMBLE));
  ASSERT_EQ(collect.result, 0) << collect.error;
  ASSERT_EQ(risk.result, 0) << risk.error;
  // Every game ends on ladder 0 from step 1.
  EXPECT_EQ(collect.stat.risk_games[0], 60u);
  EXPECT_EQ(risk.stat.risk_games[0], 60u);
  uint64_t n = 0;
  for (int v = 0; v < RISIKO_STUF_MAX; ++v)
    for (int e = 0; e < RISIKO_STUF_MAX; ++e) {
      const uint64_t c1 = collect.stat.risk[0][v][e];
      const uint64_t c2 = risk.stat.risk[0][v][e];
      // Collecting: the ladder runs out where it started.
      if (c1) {
        EXPECT_TRUE(v == 1 && e == 1) << v << " -> " << e;
      }
      // Gambling: the loss or a step above the start, never the start itself.
      if (c2) {
        EXPECT_TRUE(v == 1 && e != 1) << v << " -> " << e;
      }
      n += c2;
    }
  EXPECT_EQ(n, 60u);
  EXPECT_EQ(collect.stat.risk[0][1][1], 60u);
}

TEST_F(SimDir, RandomKeysPlayOn) {
  const std::string d = dir_path(false);
  ASSERT_FALSE(d.empty());
  SimRun l = run_(d, 200, 1, SIM_RANDOM);
  l.random_seed = 99;
  const ChildResult k = in_child(l);
  ASSERT_EQ(k.result, 0) << k.error;
  EXPECT_EQ(k.stat.games, 200u);
  EXPECT_EQ(sum(k.stat.reel_ind, GWERM_MAX + 1), 200u);
  // Key presses are passes without time of their own: without them every pass is a tick.
  const ChildResult a = in_child(run_(d, 200, 1, SIM_AUTO));
  ASSERT_EQ(a.result, 0);
  EXPECT_LE(a.stat.cycles, a.stat.ticks);
  EXPECT_GT(k.stat.cycles - a.stat.cycles, k.stat.ticks - a.stat.ticks);
}

TEST_F(SimDir, GameThatNeverReturnsIsReported) {
  const std::string d = dir_path(false, simtest::gamble_without_end);
  ASSERT_FALSE(d.empty());
  SimRun l = run_(d, 20, 1, SIM_COLLECT);
  l.cycle_limit = 3000;
  const ChildResult k = in_child(l);
  EXPECT_EQ(k.result, 1);
  EXPECT_NE(k.error.find("game 1 did not come back to phase 0"), std::string::npos) << k.error;
  EXPECT_NE(k.error.find("phase 6"), std::string::npos) << k.error;
  EXPECT_NE(k.error.find("after 3000 cycles"), std::string::npos) << k.error;
  // The player who gambles gets every game to its end on the same machine.
  l.strategy = SIM_GAMBLE;
  const ChildResult g = in_child(l);
  EXPECT_EQ(g.result, 0) << g.error;
  EXPECT_EQ(g.stat.games, 20u);
}

// ---------------------------------------------------------------------------------------
// The command.

TEST_F(SimDir, BadInputOneLineStatus2) {
  const std::string good = dir_path(false);
  const std::string empty_ = pcfix::make_temp_dir();
  dirs_.push_back(empty_);
  const std::string broken = dir_path(false);
  ASSERT_FALSE(good.empty());
  ASSERT_FALSE(broken.empty());
  {
    std::fstream f(broken + "/MIRDA/MIRDA.PDA", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x5A');
  }
  const std::string cases[] = {
      "simulate --dir '" + empty_ + "' --games 10",
      "simulate --dir '" + empty_ + "/fehlt' --games 10",
      "simulate --dir '" + broken + "' --games 10",
      "simulate --dir '" + good + "' --games 0",
      "simulate --dir '" + good + "' --strategy cautious",
      "simulate --dir '" + good + "' --wrokers 2",
      "simulate --dir '" + good + "' --games 5 --json '" + empty_ + "/fehlt/r.json'",
      "simulate --dir '" + good + "' --games 5 --namen '" + empty_ + "/fehlt.txt'",
      "simulate --dir '" + good + "' --games 5 --namen '" + empty_ + "/falsch.txt'",
  };
  {
    std::ofstream t(empty_ + "/falsch.txt", std::ios::binary);
    t << "[namen]\nsymbol 7up = 0x00800000\n";
  }
  for (const std::string& f : cases) {
    const Aufruf a = tool(f);
    EXPECT_EQ(a.status, 2) << f;
    EXPECT_EQ(lines(a.err), 1u) << f << "\n" << a.err;
    EXPECT_EQ(a.err.rfind("mirda-tool simulate: ", 0), 0u) << a.err;
    EXPECT_TRUE(a.out.empty()) << f;
  }
}

TEST_F(SimDir, WorkersAreMergedExactly) {
  const std::string d = dir_path(false);
  ASSERT_FALSE(d.empty());
  const std::string tmp = pcfix::make_temp_dir();
  dirs_.push_back(tmp);
  std::filesystem::remove(d + "/RAVEDE/FEHLER.TXT");
  const Aufruf a = tool("simulate --dir '" + d + "' --games 201 --workers 2 --seed 5 --json '" +
                        tmp + "/r.json' --plot '" + tmp + "/r.png'");
  ASSERT_EQ(a.status, 0) << a.err;
  // The game directory given is left as it was: the log went into the workers' copies.
  EXPECT_FALSE(std::filesystem::exists(d + "/RAVEDE/FEHLER.TXT"));
  // The same two workers by hand: shares, start states and batch size of the tool.
  SimStats m;
  for (int w = 0; w < 2; ++w) {
    SimRun l = run_(d, sim_games_share(201, 2, w), sim_start_state(5, w));
    l.batch = sim_batch_size(201);
    l.stretches = sim_stretch_size(201, 2);
    const ChildResult k = in_child(l);
    ASSERT_EQ(k.result, 0) << k.error;
    sim_stats_merge(&m, k.stat);
  }
  const std::string j = file(tmp + "/r.json");
  EXPECT_EQ(json_number(j, "games"), 201.0);
  EXPECT_EQ(json_number(j, "won"), double(m.won));
  EXPECT_EQ(json_number(j, "paid_for_games"), double(m.paid));
  EXPECT_EQ(json_number(j, "inserted"), double(m.inserted));
  EXPECT_EQ(json_number(j, "games_with_win"), double(m.hits));
  EXPECT_EQ(json_number(j, "longest_run_without_win"), double(m.longest_no_win));
  EXPECT_EQ(json_number(j, "cycles"), double(m.cycles));
  EXPECT_EQ(json_number(j, "batches"), double(sim_ratio(m).batches));
  EXPECT_NEAR(json_number(j, "value"), sim_ratio(m).quote, 1e-6);
  // Every figure of the report is in the JSON.
  for (const char* k : {"\"inserted\"", "\"paid_for_games\"", "\"won\"", "\"payout_ratio\"",
                        "\"ci95_low\"", "\"ci95_high\"", "\"hit_rate\"", "\"series\"",
                        "\"mean_series_length\"", "\"share_of_payout\"", "\"wins_per_index\"",
                        "\"payout_draws\"", "\"configured_per_mille\"", "\"risk_results\"",
                        "\"game_cycles\"", "\"game_seconds\"", "\"median\"", "\"p99\"",
                        "\"longest_run_without_win\"", "\"times_real_time_per_worker\""}) {
    EXPECT_NE(j.find(k), std::string::npos) << k;
  }
  // The text report carries the same figures.
  EXPECT_NE(a.out.find("201 games"), std::string::npos);
  EXPECT_NE(a.out.find("payout ratio"), std::string::npos);
  // The plot is a PNG of the plot's size.
  const std::string png = file(tmp + "/r.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](size_t o) {
    return (uint32_t(uint8_t(png[o])) << 24) | (uint32_t(uint8_t(png[o + 1])) << 16) |
           (uint32_t(uint8_t(png[o + 2])) << 8) | uint32_t(uint8_t(png[o + 3]));
  };
  EXPECT_EQ(be32(16), 800u);
  EXPECT_EQ(be32(20), 620u);
}

}  // namespace

namespace {

// Every entry below `dir` (links not followed) with its kind, size and modification time.
std::string existing(const std::string& dir) {
  std::string r;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    r += it->path().string() + " " + std::to_string(st.st_mode) + " " +
         std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "\n";
  }
  return r;
}

// simulate and check read the game directory in place: nothing is written into it or into
// the temporary directory, links and special files in it are left alone (a copy followed
// links out of the directory and stopped at a FIFO or a dangling link), and the reports
// of the game still come back with the results.
TEST_F(SimDir, DirectoryReadInPlaceNothingWritten) {
  const std::string d = dir_path(false);  // no pictures: the game logs reports
  ASSERT_FALSE(d.empty());
  const std::string outside = pcfix::make_temp_dir();
  const std::string tmp = pcfix::make_temp_dir();
  dirs_.push_back(outside);
  dirs_.push_back(tmp);
  ASSERT_TRUE(pcfix::write_host_file(outside + "/GROSS.DAT", std::string(4096, 'x')));
  std::filesystem::create_directory_symlink(outside, d + "/MIRDA/AUSSEN");
  std::filesystem::create_symlink("/nonexistent/mirda-test", d + "/MIRDA/ALT.LNK");
  ASSERT_EQ(::mkfifo((d + "/RAVEDE/ROHR").c_str(), 0600), 0);
  std::filesystem::remove(d + "/RAVEDE/FEHLER.TXT");
  const std::string before = existing(d) + existing(outside);
  const std::string env = "TMPDIR='" + tmp + "' ";

  for (const std::string& verb :
       {std::string("simulate --games 80 --workers 2 --no-progress"), std::string("check")}) {
    const Aufruf a = tool(verb + " --dir '" + d + "'", env);
    EXPECT_NE(a.status, 2) << verb << ": " << a.err;
    EXPECT_EQ(a.err.find("cannot copy"), std::string::npos) << a.err;
    EXPECT_EQ(existing(d) + existing(outside), before) << verb;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << verb;
    if (verb.rfind("simulate", 0) == 0) {
      EXPECT_EQ(a.status, 0) << a.err;
      EXPECT_NE(a.out.find("report(s) for its log"), std::string::npos) << a.out;
      EXPECT_NE(a.out.find("first lines of worker 1's log:"), std::string::npos) << a.out;
    }
  }
}

}  // namespace
