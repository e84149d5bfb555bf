// SPDX-License-Identifier: GPL-3.0-or-later
// Statistics of a simulation run: exact counts, their merge, their wire form between the
// worker processes and the parent, the batch-means estimate and the reports.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "simulate.h"
#include "tool.h"

// ---------------------------------------------------------------------------------------
// Histograms.

void SimHisto::count(uint64_t v, uint64_t k) {
  // The list is indexed by the value itself: counting 500 into an empty histogram makes 501
  // entries. Memory follows the largest value, not the number of counts.
  if (v >= n.size()) n.resize(v + 1, 0);
  n[v] += k;
}

uint64_t SimHisto::sum() const {
  uint64_t s = 0;
  for (uint64_t k : n) s += k;
  return s;
}

// Sum of the counted values with their multiplicity, which mean() divides by sum(). Counts 1, 0, 2
// for the values 0, 1, 2 give 4.
uint64_t SimHisto::value_sum() const {
  uint64_t s = 0;
  for (size_t v = 0; v < n.size(); ++v) s += n[v] * v;
  return s;
}

// Walks the cumulative count up to the target rank. With counts 1, 0, 2, 1 and q = 0.5 the target
// is 2; the running count goes 1, 1, 3, so the result is 2. An empty histogram gives 0.
uint64_t SimHisto::quantile(double q) const {
  const uint64_t total = sum();
  if (total == 0) return 0;
  // The smallest v with at least ceil(q * n) values at or below it.
  uint64_t target = uint64_t(std::ceil(q * double(total)));
  // q = 0 would give rank 0, which value 0 meets even with no count; rank 1 makes it the smallest
  // counted value.
  if (target < 1) target = 1;
  uint64_t c = 0;
  for (size_t v = 0; v < n.size(); ++v) {
    c += n[v];
    if (c >= target) return v;
  }
  // Reached when the target exceeds the total, as with q above 1.
  return n.empty() ? 0 : n.size() - 1;
}

// Searches from the top, since the list may end in zero counts. A result of 0 stands both for an
// empty histogram and for one that counted nothing but zeros.
uint64_t SimHisto::max() const {
  for (size_t v = n.size(); v-- > 0;)
    if (n[v] != 0) return v;
  return 0;
}

// ---------------------------------------------------------------------------------------
// Merge.

namespace {

// The two lists may differ in length; the target grows to the longer one, and values missing in q
// leave its counts as they are.
void histo_merge(SimHisto* z, const SimHisto& q) {
  if (q.n.size() > z->n.size()) z->n.resize(q.n.size(), 0);
  for (size_t v = 0; v < q.n.size(); ++v) z->n[v] += q.n[v];
}

// Array extents are part of the deduced type, so adding fields of different shape does not
// compile. The versions for more dimensions peel off one index and call the next lower one, which
// therefore has to be declared before them.
template <typename T, size_t N>
void field_add(T (&z)[N], const T (&q)[N]) {
  for (size_t i = 0; i < N; ++i) z[i] += q[i];
}
template <typename T, size_t N, size_t M>
void field_add(T (&z)[N][M], const T (&q)[N][M]) {
  for (size_t i = 0; i < N; ++i) field_add(z[i], q[i]);
}
template <typename T, size_t N, size_t M, size_t K>
void field_add(T (&z)[N][M][K], const T (&q)[N][M][K]) {
  for (size_t i = 0; i < N; ++i) field_add(z[i], q[i]);
}

}  // namespace

// Adds the part q to z. The lists of batches and stretches are appended, and worker_batches and
// worker_stretches grow in the same order, so history can tell by the counts which stretches
// belong to which worker. The order of the merge calls therefore decides the worker order.
void sim_stats_merge(SimStats* z, const SimStats& q) {
  z->games += q.games;
  z->cycles += q.cycles;
  z->ticks += q.ticks;
  z->inserted += q.inserted;
  z->paid += q.paid;
  z->won += q.won;
  z->taken_out += q.taken_out;
  z->credit_diff += q.credit_diff;
  z->hits += q.hits;
  // The parts are separate runs of games, so a winless run does not continue from one into the
  // next; the longest of either stands.
  z->longest_no_win = std::max(z->longest_no_win, q.longest_no_win);
  z->special_norm += q.special_norm;
  z->special_mult += q.special_mult;
  z->series += q.series;
  z->series_games += q.series_games;
  z->series_won += q.series_won;
  field_add(z->reel_ind, q.reel_ind);
  field_add(z->payout_ind, q.payout_ind);
  field_add(z->risk_ind, q.risk_ind);
  field_add(z->payout, q.payout);
  field_add(z->risk, q.risk);
  field_add(z->risk_games, q.risk_games);
  // Has to stand before worker_batches is extended below: sim_run leaves one entry there per
  // worker, so an empty list means that nothing has been merged yet.
  if (z->worker_batches.empty()) z->log_head = q.log_head;  // the first part's log
  z->reports += q.reports;
  z->system_call_count += q.system_call_count;
  z->system_call_worker_count += q.system_call_worker_count;
  histo_merge(&z->game_cycles, q.game_cycles);
  histo_merge(&z->game_ticks, q.game_ticks);
  histo_merge(&z->game_win, q.game_win);
  z->batches.insert(z->batches.end(), q.batches.begin(), q.batches.end());
  z->worker_batches.insert(z->worker_batches.end(), q.worker_batches.begin(),
                           q.worker_batches.end());
  z->stretches.insert(z->stretches.end(), q.stretches.begin(), q.stretches.end());
  z->worker_stretches.insert(z->worker_stretches.end(), q.worker_stretches.begin(), q.worker_stretches.end());
  // Summed time serves the figures per worker, the maximum those for all workers together: two
  // workers of 10 s each give 20 s and 10 s.
  z->wall_seconds += q.wall_seconds;
  z->wall_max = std::max(z->wall_max, q.wall_max);
}

// ---------------------------------------------------------------------------------------
// Wire form: a version word, then every field as 64-bit little-endian words; histograms
// and lists with their length first; the host times as their bit patterns.

namespace {

// The words carry no field names, so a reader depends on the same order and array sizes as the
// writer. sim_stats_unpack refuses data that begins with another word; a change of the layout
// needs a new value here.
constexpr uint64_t kVersion = 0x4D53494D00000003ULL;

// Builds the binary wire form, not JSON, by appending to b. WireReader has a counterpart for each
// of the writing methods.
struct JsonWriter {
  std::string b;
  void w(uint64_t v) {
    // Shifting instead of copying memory makes the byte order the same on any host: 258 is written
    // as 02 01 and six zero bytes.
    for (int i = 0; i < 8; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
  }
  void d(double x) {
    uint64_t v;
    std::memcpy(&v, &x, 8);
    w(v);
  }
  void h(const SimHisto& hs) {
    w(hs.n.size());
    for (uint64_t k : hs.n) w(k);
  }
  void s(const std::string& t) {
    w(t.size());
    // The bytes follow without padding, so later words need not start at a multiple of 8.
    b += t;
  }
};

// Reads the words back from a string it refers to but does not own, so the string must outlive the
// reader. A read past the end clears ok, which is not set again; callers may read on and test ok
// once at the end.
struct WireReader {
  const std::string& b;
  size_t p = 0;
  bool ok = true;
  explicit WireReader(const std::string& s) : b(s) {}
  uint64_t r() {
    // On a short buffer p stays where it is and 0 is returned, so p does not pass the end of the
    // string.
    if (p + 8 > b.size()) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(b[p + i])) << (8 * i);
    p += 8;
    return v;
  }
  double d() {
    uint64_t v = r();
    double x;
    std::memcpy(&x, &v, 8);
    return x;
  }
  // A length that the rest of the buffer can hold (every element takes 8 bytes).
  bool length(uint64_t* n, size_t elem = 8) {
    *n = r();
    // Checked before the callers allocate, so a damaged length cannot ask for a huge list.
    // Dividing the rest avoids the overflow that n * elem could have: with 40 bytes left and 16
    // per element, at most 2 are accepted. After a false result n must not be used.
    if (!ok || *n > (b.size() - p) / elem) ok = false;
    return ok;
  }
  void h(SimHisto* hs) {
    uint64_t n;
    if (!length(&n)) return;
    hs->n.resize(n);
    for (uint64_t i = 0; i < n; ++i) hs->n[i] = r();
  }
  std::string s() {
    uint64_t n;
    // Text takes one byte per element, so its length is checked against the bytes left.
    if (!length(&n, 1)) return "";
    std::string t = b.substr(p, size_t(n));
    p += size_t(n);
    return t;
  }
};

// The one list of the plain counters, used by both packing and unpacking, so that the two
// directions cannot differ in order. A counter added to SimStats travels between processes once it
// is named here, and sim_stats_merge needs it as well.
template <typename F>
void all_numbers(SimStats& s, F&& f) {
  f(s.games); f(s.cycles); f(s.ticks); f(s.inserted); f(s.paid); f(s.won);
  f(s.taken_out);
  // The signed difference passes through as its unsigned bit pattern, which C++ permits for the
  // signed and unsigned forms of one type. A value of -5 travels as 2^64 - 5 and comes back as -5.
  uint64_t& gd = reinterpret_cast<uint64_t&>(s.credit_diff);
  f(gd);
  f(s.hits); f(s.longest_no_win); f(s.special_norm); f(s.special_mult); f(s.series);
  f(s.series_games); f(s.series_won);
  for (auto& v : s.reel_ind) f(v);
  for (auto& v : s.payout_ind) f(v);
  for (auto& v : s.risk_ind) f(v);
  for (auto& b : s.payout)
    for (auto& v : b) f(v);
  for (auto& l : s.risk)
    for (auto& a : l)
      for (auto& v : a) f(v);
  for (auto& v : s.risk_games) f(v);
  f(s.reports);
  f(s.system_call_count);
  f(s.system_call_worker_count);
}

}  // namespace

std::string sim_stats_pack(const SimStats& s0) {
  // all_numbers takes a changeable reference because unpacking writes through it; the function
  // passed here just reads, so s0 stays unchanged.
  SimStats& s = const_cast<SimStats&>(s0);
  JsonWriter w;
  w.w(kVersion);
  all_numbers(s, [&](uint64_t& v) { w.w(v); });
  w.h(s.game_cycles);
  w.h(s.game_ticks);
  w.h(s.game_win);
  w.w(s.batches.size());
  for (const SimBatch& b : s.batches) {
    w.w(b.paid);
    w.w(b.won);
  }
  w.w(s.worker_batches.size());
  // Through uint32_t first, so that a negative count is not sign-extended to 64 bits; the reader
  // reverses the two casts.
  for (int32_t n : s.worker_batches) w.w(uint64_t(uint32_t(n)));
  w.w(s.stretches.size());
  for (const SimStretch& x : s.stretches) {
    w.w(x.games);
    w.w(x.paid);
    w.w(x.won);
  }
  w.w(s.worker_stretches.size());
  for (int32_t n : s.worker_stretches) w.w(uint64_t(uint32_t(n)));
  w.d(s.wall_seconds);
  w.d(s.wall_max);
  w.w(s.log_head.size());
  for (const std::string& z : s.log_head) w.s(z);
  return w.b;
}

// Reads in exactly the order in which sim_stats_pack writes. The result is false for another
// version word, for a buffer that ends early and for bytes left over. After false, s may hold part
// of the data and is not to be used.
bool sim_stats_unpack(const std::string& b, SimStats* s) {
  *s = SimStats{};
  WireReader r(b);
  if (r.r() != kVersion) return false;
  all_numbers(*s, [&](uint64_t& v) { v = r.r(); });
  r.h(&s->game_cycles);
  r.h(&s->game_ticks);
  r.h(&s->game_win);
  uint64_t n;
  // A batch takes two words, hence 16 bytes; a stretch below takes three, hence 24. These sizes
  // have to follow the number of fields read in the loops.
  if (r.length(&n, 16)) {
    s->batches.resize(n);
    for (SimBatch& x : s->batches) {
      x.paid = r.r();
      x.won = r.r();
    }
  }
  if (r.length(&n)) {
    s->worker_batches.resize(n);
    for (int32_t& x : s->worker_batches) x = int32_t(uint32_t(r.r()));
  }
  if (r.length(&n, 24)) {
    s->stretches.resize(n);
    for (SimStretch& x : s->stretches) {
      x.games = r.r();
      x.paid = r.r();
      x.won = r.r();
    }
  }
  if (r.length(&n)) {
    s->worker_stretches.resize(n);
    for (int32_t& x : s->worker_stretches) x = int32_t(uint32_t(r.r()));
  }
  s->wall_seconds = r.d();
  s->wall_max = r.d();
  // A string takes at least the 8 bytes of its length word, so the default element size bounds
  // this list too.
  if (r.length(&n)) {
    s->log_head.resize(n);
    for (std::string& z : s->log_head) z = r.s();
  }
  return r.ok && r.p == b.size();
}

// ---------------------------------------------------------------------------------------
// Batch means.

namespace {

// Two-sided 95 % quantile of Student's t for 1..30 degrees of freedom; above, the normal.
double t95(size_t df) {
  // Entry 0 is a filler, so that the degrees of freedom serve directly as the index: two batches
  // have one degree and get 12.706.
  static const double t[] = {0,     12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365,
                             2.306, 2.262,  2.228, 2.201, 2.179, 2.160, 2.145, 2.131,
                             2.120, 2.110,  2.101, 2.093, 2.086, 2.080, 2.074, 2.069,
                             2.064, 2.060,  2.056, 2.052, 2.048, 2.045, 2.042};
  if (df == 0) return 0;
  if (df <= 30) return t[df];
  // Above the table the factor falls in steps, each the value at the upper end of its range: 100
  // batches have 99 degrees of freedom and get 1.980.
  if (df <= 60) return 2.000;
  if (df <= 120) return 1.980;
  return 1.960;
}

}  // namespace

// Gives two estimates. quote divides the total won by the total paid; batch_mean_ratio averages
// the ratios of the batches with equal weight, and the confidence interval is centred on it.
// Batches of 60 and 70 won per 100 paid give a mean of 0.65, a standard deviation of 0.0707 and a
// half width of 12.706 * 0.0707 / 1.414 = 0.635.
SimRatio sim_ratio(const SimStats& s) {
  SimRatio q;
  q.quote = s.paid ? double(s.won) / double(s.paid) : 0.0;
  size_t k = 0;
  double sum = 0;
  for (const SimBatch& b : s.batches) {
    // A batch in which nothing was paid has no ratio. The second loop has to skip the same
    // batches, or k would not match the sum of squares.
    if (b.paid == 0) continue;
    sum += double(b.won) / double(b.paid);
    ++k;
  }
  q.batches = k;
  if (k == 0) return q;
  q.batch_mean_ratio = sum / double(k);
  // One batch shows no spread, and k - 1 would be a division by zero below. Callers test batches
  // >= 2 before they use the half width.
  if (k < 2) return q;
  double qs = 0;
  for (const SimBatch& b : s.batches) {
    if (b.paid == 0) continue;
    const double d = double(b.won) / double(b.paid) - q.batch_mean_ratio;
    qs += d * d;
  }
  // Divided by k - 1, because the mean was estimated from the same batches.
  const double sd = std::sqrt(qs / double(k - 1));
  q.half_width = t95(k - 1) * sd / std::sqrt(double(k));
  return q;
}

// A payout ratio cannot be negative, but mean minus half width can when the batches are few or
// scatter widely.
double sim_ratio_low(const SimRatio& q) {
  const double u = q.batch_mean_ratio - q.half_width;
  return u > 0 ? u : 0.0;
}

// ---------------------------------------------------------------------------------------
// Reports.

namespace {

// The PC timer's input clock of 1193182 Hz over a full 16-bit count gives about 18.2 ticks a
// second.
constexpr double kTicksPerSecond = double(1193182) / 65536.0;

// uint64_t may be unsigned long, which does not match %llu in a format string.
unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

// Ten units make one DM, so the last digit becomes the tens of the pfennigs: 1234 units print as
// 123.40 DM.
std::string dm(uint64_t units) {
  return fmt("%llu.%02llu DM", ull(units / 10), ull((units % 10) * 10));
}

// Gives 0 for an empty denominator, so the reports can divide by counts that may be zero, such as
// series or games.
double share(uint64_t a, uint64_t b) { return b ? double(a) / double(b) : 0.0; }

// Entries of payout block b before its end entry.
int block_length(const SimMachine& m, int b) {
  // A picture number of -1 ends the block early; the index test comes first, so a full block
  // without an end entry is not read past its bounds.
  int n = 0;
  while (n < AUSSP_EINTR_MAX && m.payout_picture[b][n] != -1) ++n;
  return n;
}

uint64_t block_sum(const SimStats& s, int b) {
  uint64_t n = 0;
  // Runs over the whole block, past its end entry too, so that the shares in the reports refer to
  // every draw counted.
  for (int e = 0; e < AUSSP_EINTR_MAX; ++e) n += s.payout[b][e];
  return n;
}

double mean(const SimHisto& h) { return share(h.value_sum(), h.sum()); }

std::string json_text(const std::string& t) {
  std::string o = "\"";
  for (unsigned char c : t) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      o += fmt("\\u%04x", unsigned(c));
    } else {
      o += char(c);
    }
  }
  return o + "\"";
}

}  // namespace

// The half width shrinks with the square root of the number of games, so the games needed grow
// with the square of the ratio: 10000 games with a half width of 0.02 call for 40000 to reach
// 0.01. A result of 0 means that no estimate is possible.
uint64_t sim_games_for(const SimStats& s, const SimRatio& q, double half_width) {
  if (q.batches < 2 || half_width <= 0) return 0;
  const double n = double(s.games) * (q.half_width / half_width) * (q.half_width / half_width);
  // Capped before the cast, since converting a double beyond the range of uint64_t is undefined.
  return n >= 1e18 ? uint64_t(1e18) : uint64_t(std::ceil(n));
}

// Builds the report from the merged counts; m supplies the names and configured values to set
// beside them, o the settings of the run. Tables leave out rows without counts, except the
// configured entries of a payout block that was drawn.
std::string sim_report_text(const SimStats& s, const SimMachine& m, const SimOptions& o) {
  std::string r;
  const SimRatio q = sim_ratio(s);
  const double game_time = double(s.ticks) / kTicksPerSecond;
  r += fmt("Machine \"%s\": %llu games, strategy %s, seed %llu, %d worker(s), drawing %s\n",
           m.name.c_str(), ull(s.games), sim_strategy_name(o.strategy), ull(o.seed), o.worker,
           o.draw ? "on" : "off");
  r += "\nMoney (units of 0.10 DM)\n";
  r += fmt("  inserted              %14llu  %s\n", ull(s.inserted), dm(s.inserted).c_str());
  r += fmt("  paid for games        %14llu  %s  (%d a game)\n", ull(s.paid), dm(s.paid).c_str(),
           m.game_cost);
  r += fmt("  won                   %14llu  %s\n", ull(s.won), dm(s.won).c_str());
  r += fmt("  taken out             %14llu  %s\n", ull(s.taken_out), dm(s.taken_out).c_str());
  r += fmt("  credit at the end     %+14lld\n", static_cast<long long>(s.credit_diff));
  // Every unit counted where it came in or went out: what the balance leaves over is a
  // fault of the counting, shown.
  const long long drift = static_cast<long long>(s.inserted) + static_cast<long long>(s.won) -
                          static_cast<long long>(s.paid) - static_cast<long long>(s.taken_out) -
                          static_cast<long long>(s.credit_diff);
  if (drift != 0)
    r += fmt("  balance drift         %+14lld  (inserted + won - paid - taken out - credit)\n", drift);
  if (q.batches >= 2) {
    r += fmt("  payout ratio          %13.2f %%  (95 %% confidence %.2f .. %.2f %%, %zu batches)\n",
             100 * q.quote, 100 * sim_ratio_low(q),
             100 * (q.batch_mean_ratio + q.half_width), q.batches);
    // The targets are fractions of the stake, so 0.01 stands for one percentage point of the
    // payout ratio.
    r += fmt("  games for +-1 %%        %13llu  (+-0.5 %%: %llu, +-0.1 %%: %llu; from the batches' variance)\n",
             ull(sim_games_for(s, q, 0.01)), ull(sim_games_for(s, q, 0.005)),
             ull(sim_games_for(s, q, 0.001)));
  } else
    r += fmt("  payout ratio          %13.2f %%  (too few games for a confidence interval)\n",
             100 * q.quote);
  // sim_run also counts a game as a hit when it credits special games without money, so this rate
  // may lie above the share of games that won money.
  r += fmt("  hit rate              %13.2f %%  (%llu games with a win)\n",
           100 * share(s.hits, s.games), ull(s.hits));
  r += fmt("  longest run without a win  %llu games\n", ull(s.longest_no_win));

  r += "\nSpecial games\n";
  r += fmt("  credited              %llu normal, %llu multiplied\n", ull(s.special_norm),
           ull(s.special_mult));
  r += fmt("  series                %llu, mean length %.2f games\n", ull(s.series),
           share(s.series_games, s.series));
  r += fmt("  share of the payout   %.2f %%  (%llu units won in %llu special games)\n",
           100 * share(s.series_won, s.won), ull(s.series_won),
           ull(s.series_games));

  r += "\nGame length        mean    median      99 %   longest\n";
  r += fmt("  cycles       %9.1f %9llu %9llu %9llu\n", mean(s.game_cycles),
           ull(s.game_cycles.quantile(0.5)), ull(s.game_cycles.quantile(0.99)),
           ull(s.game_cycles.max()));
  // Quantiles are taken in whole ticks and converted afterwards, so the median and 99 % columns
  // move in steps of about 0.055 s.
  r += fmt("  seconds      %9.2f %9.2f %9.2f %9.2f\n", mean(s.game_ticks) / kTicksPerSecond,
           double(s.game_ticks.quantile(0.5)) / kTicksPerSecond,
           double(s.game_ticks.quantile(0.99)) / kTicksPerSecond,
           double(s.game_ticks.max()) / kTicksPerSecond);

  r += "\nWins per win index (reel line)        reels   payouts      risk\n";
  // Runs to GWERM_MAX inclusive: sim_run puts indexes outside the range into that extra last slot,
  // printed as "none".
  for (int i = 0; i <= GWERM_MAX; ++i) {
    if (!s.reel_ind[i] && !s.payout_ind[i] && !s.risk_ind[i]) continue;
    std::string name = fmt("%-4s", i < GWERM_MAX ? std::to_string(i).c_str() : "none");
    const auto w = m.win_line.find(i);
    if (w != m.win_line.end()) name += " " + w->second;
    r += fmt("  %-30s %12llu %9llu %9llu\n", name.c_str(), ull(s.reel_ind[i]),
             ull(s.payout_ind[i]), ull(s.risk_ind[i]));
  }

  r += "\nPayout draws    block entry  image  index      draws   per mille  configured\n";
  for (int b = 0; b < AUSSP_MAX; ++b) {
    const uint64_t n = block_sum(s, b);
    if (n == 0) continue;
    const int len = block_length(m, b);
    for (int e = 0; e < AUSSP_EINTR_MAX; ++e) {
      // Configured entries appear even with no draws, so a gap shows up. Entries behind the end
      // entry appear only if they were drawn.
      if (e >= len && s.payout[b][e] == 0) continue;
      // The measured share stands beside the configured one: 30 of 200 draws in a block print as
      // 150.00 per mille.
      r += fmt("                %5d %5d %6d %6d %10llu %11.2f %11d\n", b, e, m.payout_picture[b][e],
               m.payout_win_ind[b][e], ull(s.payout[b][e]), 1000.0 * share(s.payout[b][e], n),
               m.payout_per_mille[b][e]);
    }
  }

  r += "\nRisk results    ladder  start -> end      count\n";
  for (int l = 0; l < RISIKO_MAX; ++l)
    for (int v = 0; v < RISIKO_STUF_MAX; ++v)
      for (int n = 0; n < RISIKO_STUF_MAX; ++n)
        if (s.risk[l][v][n])
          r += fmt("                %6d  %5d -> %-5d %9llu\n", l, v, n, ull(s.risk[l][v][n]));
  // The extra last slot holds risk games whose ladder number was out of range.
  for (int l = 0; l <= RISIKO_MAX; ++l)
    if (s.risk_games[l])
      r += fmt("  risk games on ladder %s: %llu\n", l < RISIKO_MAX ? std::to_string(l).c_str() : "(other)",
               ull(s.risk_games[l]));

  r += "\nSpeed\n";
  r += fmt("  game time simulated   %.0f s (%.1f h), %llu cycles\n", game_time, game_time / 3600,
           ull(s.cycles));
  if (s.wall_max > 0) {
    // Divides by the summed time, while "together" divides by the slowest worker. For 10000 games
    // on two workers of 10 s each that is 500 and 1000 games per second.
    const double per_worker = s.wall_seconds > 0 ? double(s.games) / s.wall_seconds : 0;
    r += fmt("  host time             %.2f s (slowest worker), %.2f s summed\n", s.wall_max,
             s.wall_seconds);
    r += fmt("  games per second      %.0f per worker, %.0f together\n", per_worker,
             double(s.games) / s.wall_max);
    r += fmt("  times real time       %.0f per worker, %.0f together\n",
             s.wall_seconds > 0 ? game_time / s.wall_seconds : 0, game_time / s.wall_max);
    // Shown when each worker delivered its counters; with some missing, the calls would be spread
    // over games they do not cover.
    if (s.system_call_worker_count == uint64_t(o.worker) && s.games > 0)
      r += fmt("  system calls          %.3f per game (reads and writes of the workers in their\n"
               "                        games, from the kernel's counters in /proc/self/io)\n",
               double(s.system_call_count) / double(s.games));
  }
  if (s.reports)
    r += fmt("\nThe system made %llu report(s) for its log RAVEDE\\FEHLER.TXT (kept by the workers;\n"
             "the game directory is read in place and not written).\n",
             ull(s.reports));
  return r;
}

std::string sim_report_text_with_log(const SimStats& s, const SimMachine& m, const SimOptions& o) {
  std::string text = sim_report_text(s, m, o);
  if (s.reports && !s.log_head.empty()) {
    // sim_stats_merge keeps the log lines of the first part merged, whereas the number of reports
    // covers all parts.
    text += "  first lines of worker 1's log:\n";
    for (const std::string& z : s.log_head)
      text += "    " + cp437::to_utf8(z.c_str(), z.size()) + "\n";
  }
  return text;
}

// Carries the same figures as the text report under fixed keys. Unlike there, the interval is
// written whatever the number of batches, so a reader has to look at "batches": below 2 there is
// no interval behind the bounds.
std::string sim_report_json(const SimStats& s, const SimMachine& m, const SimOptions& o) {
  const SimRatio q = sim_ratio(s);
  const double game_time = double(s.ticks) / kTicksPerSecond;
  std::string j = "{\n";
  j += "  \"machine\": " + json_text(m.name) + ",\n";
  j += fmt("  \"strategy\": \"%s\",\n  \"seed\": %llu,\n  \"workers\": %d,\n  \"drawing\": %s,\n",
           sim_strategy_name(o.strategy), ull(o.seed), o.worker, o.draw ? "true" : "false");
  j += fmt("  \"games\": %llu,\n  \"game_price\": %d,\n", ull(s.games), m.game_cost);
  j += fmt("  \"money\": {\"inserted\": %llu, \"paid_for_games\": %llu, \"won\": %llu, "
           "\"taken_out\": %llu, \"credit_change\": %lld",
           ull(s.inserted), ull(s.paid), ull(s.won), ull(s.taken_out),
           static_cast<long long>(s.credit_diff));
  const long long drift = static_cast<long long>(s.inserted) + static_cast<long long>(s.won) -
                          static_cast<long long>(s.paid) - static_cast<long long>(s.taken_out) -
                          static_cast<long long>(s.credit_diff);
  // The key appears just when the balance is off, so its presence alone is a signal; the object is
  // closed on the next line in either case.
  if (drift != 0) j += fmt(", \"balance_drift\": %lld", drift);
  j += "},\n";
  j += fmt("  \"payout_ratio\": {\"value\": %.6f, \"batch_mean\": %.6f, \"ci95_low\": %.6f, "
           "\"ci95_high\": %.6f, \"batches\": %zu, \"games_for_half_width\": "
           "{\"0.01\": %llu, \"0.005\": %llu, \"0.001\": %llu}},\n",
           q.quote, q.batch_mean_ratio, sim_ratio_low(q), q.batch_mean_ratio + q.half_width,
           q.batches, ull(sim_games_for(s, q, 0.01)), ull(sim_games_for(s, q, 0.005)),
           ull(sim_games_for(s, q, 0.001)));
  j += fmt("  \"hit_rate\": %.6f,\n  \"games_with_win\": %llu,\n  \"longest_run_without_win\": %llu,\n",
           share(s.hits, s.games), ull(s.hits), ull(s.longest_no_win));
  j += fmt("  \"special_games\": {\"normal_credited\": %llu, \"multiplied_credited\": %llu, "
           "\"series\": %llu, \"games_played\": %llu, \"mean_series_length\": %.4f, "
           "\"money_won\": %llu, \"share_of_payout\": %.6f},\n",
           ull(s.special_norm), ull(s.special_mult), ull(s.series), ull(s.series_games),
           share(s.series_games, s.series), ull(s.series_won),
           share(s.series_won, s.won));
  j += fmt("  \"game_cycles\": {\"mean\": %.4f, \"median\": %llu, \"p99\": %llu, \"max\": %llu},\n",
           mean(s.game_cycles), ull(s.game_cycles.quantile(0.5)),
           ull(s.game_cycles.quantile(0.99)), ull(s.game_cycles.max()));
  j += fmt("  \"game_seconds\": {\"mean\": %.4f, \"median\": %.4f, \"p99\": %.4f, \"max\": %.4f},\n",
           mean(s.game_ticks) / kTicksPerSecond,
           double(s.game_ticks.quantile(0.5)) / kTicksPerSecond,
           double(s.game_ticks.quantile(0.99)) / kTicksPerSecond,
           double(s.game_ticks.max()) / kTicksPerSecond);
  j += "  \"wins_per_index\": [";
  bool first_entry = true;
  for (int i = 0; i <= GWERM_MAX; ++i) {
    if (!s.reel_ind[i] && !s.payout_ind[i] && !s.risk_ind[i]) continue;
    // The separator goes before an entry, not after it, since the loop cannot know whether another
    // will follow. A list without entries stays valid JSON.
    j += first_entry ? "\n" : ",\n";
    first_entry = false;
    j += fmt("    {\"index\": %s, \"reels\": %llu, \"payouts\": %llu, \"risk\": %llu}",
             i < GWERM_MAX ? std::to_string(i).c_str() : "null", ull(s.reel_ind[i]),
             ull(s.payout_ind[i]), ull(s.risk_ind[i]));
  }
  j += "\n  ],\n  \"payout_draws\": [";
  first_entry = true;
  for (int b = 0; b < AUSSP_MAX; ++b) {
    const uint64_t n = block_sum(s, b);
    // Blocks without draws are not skipped as in the text report: their configured entries are
    // listed with 0 draws, and share() returns 0 for them.
    const int len = block_length(m, b);
    for (int e = 0; e < AUSSP_EINTR_MAX; ++e) {
      if (e >= len && s.payout[b][e] == 0) continue;
      j += first_entry ? "\n" : ",\n";
      first_entry = false;
      j += fmt("    {\"block\": %d, \"entry\": %d, \"image\": %d, \"win_index\": %d, "
               "\"draws\": %llu, \"per_mille\": %.4f, \"configured_per_mille\": %d}",
               b, e, m.payout_picture[b][e], m.payout_win_ind[b][e], ull(s.payout[b][e]),
               1000.0 * share(s.payout[b][e], n), m.payout_per_mille[b][e]);
    }
  }
  j += "\n  ],\n  \"risk_results\": [";
  first_entry = true;
  for (int l = 0; l < RISIKO_MAX; ++l)
    for (int v = 0; v < RISIKO_STUF_MAX; ++v)
      for (int n = 0; n < RISIKO_STUF_MAX; ++n) {
        if (!s.risk[l][v][n]) continue;
        j += first_entry ? "\n" : ",\n";
        first_entry = false;
        j += fmt("    {\"ladder\": %d, \"start\": %d, \"end\": %d, \"count\": %llu}", l, v, n,
                 ull(s.risk[l][v][n]));
      }
  j += "\n  ],\n  \"risk_games_per_ladder\": [";
  // A plain array with the ladder number as position; the last element, at RISIKO_MAX, counts
  // ladder numbers out of range.
  for (int l = 0; l <= RISIKO_MAX; ++l) j += fmt("%s%llu", l ? ", " : "", ull(s.risk_games[l]));
  j += "],\n";
  j += "  \"money_won_per_game\": [";
  first_entry = true;
  for (size_t w = 0; w < s.game_win.n.size(); ++w) {
    if (!s.game_win.n[w]) continue;
    // Pairs of amount and number of games, leaving out amounts that did not occur: [0, 70], [4,
    // 30] means 70 games without money and 30 that won 4 units.
    j += fmt("%s[%zu, %llu]", first_entry ? "" : ", ", w, ull(s.game_win.n[w]));
    first_entry = false;
  }
  j += "],\n";
  j += fmt("  \"cycles\": %llu,\n  \"game_time_seconds\": %.2f,\n", ull(s.cycles), game_time);
  j += fmt("  \"host_seconds\": {\"slowest_worker\": %.4f, \"summed\": %.4f},\n", s.wall_max,
           s.wall_seconds);
  j += fmt("  \"games_per_second_per_worker\": %.2f,\n",
           s.wall_seconds > 0 ? double(s.games) / s.wall_seconds : 0.0);
  j += fmt("  \"times_real_time_per_worker\": %.2f,\n",
           s.wall_seconds > 0 ? game_time / s.wall_seconds : 0.0);
  // An optional member has to end with its own comma, because the member after it closes the
  // object.
  if (s.system_call_worker_count == uint64_t(o.worker) && s.games > 0)
    j += fmt("  \"read_write_system_calls_per_game\": %.4f,\n",
             double(s.system_call_count) / double(s.games));
  j += fmt("  \"reports_logged\": %llu\n}\n", ull(s.reports));
  return j;
}

// ---------------------------------------------------------------------------------------
// Options and the shares of the workers.

namespace {

bool number_read(const std::string& t, uint64_t* v) {
  // Nineteen digits reach at most 9999999999999999999, which fits into 64 bits, so the loop needs
  // no overflow test. Signs, blanks and an empty text are refused, and v is written on success
  // alone.
  if (t.empty() || t.size() > 19) return false;
  uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + uint64_t(c - '0');
  }
  *v = n;
  return true;
}

}  // namespace

// The splitmix64 step: neighbouring inputs give widely different outputs, and since its operations
// can be undone, different inputs do not collide.
uint64_t sim_splitmix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

const char* sim_strategy_name(SimStrategy s) {
  switch (s) {
    case SIM_AUTO: return "auto";
    case SIM_COLLECT: return "collect";
    case SIM_GAMBLE: return "gamble";
    case SIM_RANDOM: return "random";
  }
  // For a value outside the enumeration; the switch has no default, so a compiler can warn about a
  // strategy added without a name.
  return "?";
}

uint32_t sim_start_state(uint64_t seed, int w) {
  // Worker 0 starts from the low 32 bits of the seed itself, so seeds that differ by a multiple of
  // 2^32 give it the same start. The other workers get the upper half of a mixed value.
  if (w == 0) return uint32_t(seed);
  return uint32_t(sim_splitmix(seed * 0x100000001B3ULL + uint64_t(w)) >> 32);
}

uint64_t sim_games_share(uint64_t n, int workers, int w) {
  if (workers <= 0) return 0;
  const uint64_t a = uint64_t(workers);
  // The first n % a workers take one game more, so the shares add up to n: 10 games on 3 workers
  // give 4, 3 and 3. w counts from 0.
  return n / a + (uint64_t(w) < n % a ? 1 : 0);
}

// Aims at about 400 curve points per worker: a million games on 4 workers give 250000 / 400 = 625
// games a stretch.
uint64_t sim_stretch_size(uint64_t n, int workers) {
  const uint64_t per = workers > 0 ? n / uint64_t(workers) : n;
  const uint64_t b = per / 400;
  // At least 1, because sim_run closes a stretch when its game count equals the size, which 0
  // would not match.
  return b ? b : 1;
}

uint64_t sim_batch_size(uint64_t n) {
  // A hundredth of n, so 5000 games give batches of 50. sim_run does not store an unfinished last
  // batch; its games count in the totals but not in the interval.
  const uint64_t b = n / 100;
  return b ? b : 1;
}

bool sim_options_read(const std::vector<std::string>& args, SimOptions* o, std::string* error,
                        bool* help) {
  *help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances the loop's own index, so the value is not read as an option in the next round.
    // Whatever follows is taken, even a text that begins with dashes.
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    std::string v;
    uint64_t n = 0;
    // Ends the reading at once: options after it are not checked, nor are the combinations below.
    if (a == "--help" || a == "-h") {
      *help = true;
      return true;
    } else if (a == "--dir") {
      if (!value(&v)) return false;
      o->dir = v;
    } else if (a == "--games") {
      if (!value(&v)) return false;
      if (!number_read(v, &n)) {
        *error = "--games takes a whole number, not '" + v + "'";
        return false;
      }
      if (n == 0) {
        *error = "--games 0: there is nothing to simulate";
        return false;
      }
      o->games = n;
    } else if (a == "--workers") {
      if (!value(&v)) return false;
      if (!number_read(v, &n) || n < 1 || n > 1024) {
        *error = "--workers takes a number from 1 to 1024, not '" + v + "'";
        return false;
      }
      o->worker = int(n);
    } else if (a == "--seed") {
      if (!value(&v)) return false;
      if (!number_read(v, &n)) {
        *error = "--seed takes a whole number, not '" + v + "'";
        return false;
      }
      o->seed = n;
    } else if (a == "--strategy") {
      if (!value(&v)) return false;
      if (v == "auto") o->strategy = SIM_AUTO;
      else if (v == "collect") o->strategy = SIM_COLLECT;
      else if (v == "gamble") o->strategy = SIM_GAMBLE;
      else if (v == "random") o->strategy = SIM_RANDOM;
      else {
        *error = "unknown strategy '" + v + "' (auto, collect, gamble or random)";
        return false;
      }
    } else if (a == "--json") {
      if (!value(&v)) return false;
      o->json = v;
    } else if (a == "--plot") {
      if (!value(&v)) return false;
      o->plot = v;
    } else if (a == "--cycle-limit") {
      if (!value(&v)) return false;
      if (!number_read(v, &n) || n == 0) {
        *error = "--cycle-limit takes a number above 0, not '" + v + "'";
        return false;
      }
      o->cycle_limit = n;
    } else if (a == "--shard") {
      if (!value(&v)) return false;
      const size_t st = v.find('/');
      uint64_t k = 0;
      // The missing slash is tested first, since the calls after it rely on st. In "3/8" the parts
      // are 3 and 8; a second slash fails as a character that is not a digit. The upper limit
      // keeps both numbers within int.
      if (st == std::string::npos || !number_read(v.substr(0, st), &k) ||
          !number_read(v.substr(st + 1), &n) || n < 1 || n > 100000 || k < 1 || k > n) {
        *error = "--shard takes K/N with 1 <= K <= N <= 100000, not '" + v + "'";
        return false;
      }
      o->shard_k = int(k);
      o->shard_n = int(n);
    } else if (a == "--part") {
      if (!value(&v)) return false;
      o->part = v;
    } else if (a == "--namen") {
      if (!value(&v)) return false;
      o->names = v;
    } else if (a == "--draw") {
      o->draw = true;
    } else if (a == "--no-progress") {
      o->progress = false;
    } else {
      *error = "unknown option '" + a + "'";
      return false;
    }
  }
  // Combinations are judged after the whole line has been read, so the order of the options does
  // not matter. A shard_n of 0 means that no shard was asked for.
  if (o->shard_n) {
    // Tests the values, not whether an option was given: "--workers 1" passes. With several
    // conflicts the first in this order is named.
    const char* not_alone = o->worker != 1 ? "--workers" : !o->json.empty() ? "--json"
                        : !o->plot.empty() ? "--plot" : nullptr;
    if (not_alone) {
      *error = std::string("--shard plays one worker's games and writes them as a part: ") + not_alone +
                " belongs to mirda-tool merge";
      return false;
    }
    // With at least as many games as shards, an even split leaves no shard without a game.
    if (o->games < uint64_t(o->shard_n)) {
      *error = "--shard " + std::to_string(o->shard_k) + "/" + std::to_string(o->shard_n) +
                ": fewer games than shards";
      return false;
    }
  } else if (!o->part.empty()) {
    *error = "--part goes with --shard K/N";
    return false;
  }
  // Keeps workers from ending up without a game: 3 games with 8 workers run on 3.
  if (o->games < uint64_t(o->worker)) o->worker = int(o->games);
  return true;
}

