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

void SimHisto::zaehle(uint64_t v, uint64_t k) {
  if (v >= n.size()) n.resize(v + 1, 0);
  n[v] += k;
}

uint64_t SimHisto::summe() const {
  uint64_t s = 0;
  for (uint64_t k : n) s += k;
  return s;
}

uint64_t SimHisto::wert_summe() const {
  uint64_t s = 0;
  for (size_t v = 0; v < n.size(); ++v) s += n[v] * v;
  return s;
}

uint64_t SimHisto::quantil(double q) const {
  const uint64_t gesamt = summe();
  if (gesamt == 0) return 0;
  // The smallest v with at least ceil(q * n) values at or below it.
  uint64_t ziel = uint64_t(std::ceil(q * double(gesamt)));
  if (ziel < 1) ziel = 1;
  uint64_t c = 0;
  for (size_t v = 0; v < n.size(); ++v) {
    c += n[v];
    if (c >= ziel) return v;
  }
  return n.empty() ? 0 : n.size() - 1;
}

uint64_t SimHisto::max() const {
  for (size_t v = n.size(); v-- > 0;)
    if (n[v] != 0) return v;
  return 0;
}

// ---------------------------------------------------------------------------------------
// Merge.

namespace {

void histo_merge(SimHisto* z, const SimHisto& q) {
  if (q.n.size() > z->n.size()) z->n.resize(q.n.size(), 0);
  for (size_t v = 0; v < q.n.size(); ++v) z->n[v] += q.n[v];
}

template <typename T, size_t N>
void feld_add(T (&z)[N], const T (&q)[N]) {
  for (size_t i = 0; i < N; ++i) z[i] += q[i];
}
template <typename T, size_t N, size_t M>
void feld_add(T (&z)[N][M], const T (&q)[N][M]) {
  for (size_t i = 0; i < N; ++i) feld_add(z[i], q[i]);
}
template <typename T, size_t N, size_t M, size_t K>
void feld_add(T (&z)[N][M][K], const T (&q)[N][M][K]) {
  for (size_t i = 0; i < N; ++i) feld_add(z[i], q[i]);
}

}  // namespace

void sim_stat_merge(SimStat* z, const SimStat& q) {
  z->spiele += q.spiele;
  z->zyklen += q.zyklen;
  z->takte += q.takte;
  z->eingeworfen += q.eingeworfen;
  z->bezahlt += q.bezahlt;
  z->gewonnen += q.gewonnen;
  z->entnommen += q.entnommen;
  z->guthaben_diff += q.guthaben_diff;
  z->treffer += q.treffer;
  z->laengste_niete = std::max(z->laengste_niete, q.laengste_niete);
  z->sonder_norm += q.sonder_norm;
  z->sonder_mult += q.sonder_mult;
  z->serien += q.serien;
  z->serien_spiele += q.serien_spiele;
  z->serien_gewonnen += q.serien_gewonnen;
  feld_add(z->walz_ind, q.walz_ind);
  feld_add(z->aussp_ind, q.aussp_ind);
  feld_add(z->risiko_ind, q.risiko_ind);
  feld_add(z->aussp, q.aussp);
  feld_add(z->risiko, q.risiko);
  feld_add(z->risiko_spiele, q.risiko_spiele);
  if (z->worker_batches.empty()) z->log_anfang = q.log_anfang;  // the first part's log
  z->berichte += q.berichte;
  z->systemaufrufe += q.systemaufrufe;
  z->systemaufrufe_worker += q.systemaufrufe_worker;
  histo_merge(&z->spiel_zyklen, q.spiel_zyklen);
  histo_merge(&z->spiel_takte, q.spiel_takte);
  histo_merge(&z->spiel_gewinn, q.spiel_gewinn);
  z->batches.insert(z->batches.end(), q.batches.begin(), q.batches.end());
  z->worker_batches.insert(z->worker_batches.end(), q.worker_batches.begin(),
                           q.worker_batches.end());
  z->spur.insert(z->spur.end(), q.spur.begin(), q.spur.end());
  z->worker_spur.insert(z->worker_spur.end(), q.worker_spur.begin(), q.worker_spur.end());
  z->wand_sekunden += q.wand_sekunden;
  z->wand_max = std::max(z->wand_max, q.wand_max);
}

// ---------------------------------------------------------------------------------------
// Wire form: a version word, then every field as 64-bit little-endian words; histograms
// and lists with their length first; the host times as their bit patterns.

namespace {

constexpr uint64_t kVersion = 0x4D53494D00000003ULL;

struct Schreiber {
  std::string b;
  void w(uint64_t v) {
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
    b += t;
  }
};

struct Leser {
  const std::string& b;
  size_t p = 0;
  bool ok = true;
  explicit Leser(const std::string& s) : b(s) {}
  uint64_t r() {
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
  bool laenge(uint64_t* n, size_t elem = 8) {
    *n = r();
    if (!ok || *n > (b.size() - p) / elem) ok = false;
    return ok;
  }
  void h(SimHisto* hs) {
    uint64_t n;
    if (!laenge(&n)) return;
    hs->n.resize(n);
    for (uint64_t i = 0; i < n; ++i) hs->n[i] = r();
  }
  std::string s() {
    uint64_t n;
    if (!laenge(&n, 1)) return "";
    std::string t = b.substr(p, size_t(n));
    p += size_t(n);
    return t;
  }
};

template <typename F>
void alle_zahlen(SimStat& s, F&& f) {
  f(s.spiele); f(s.zyklen); f(s.takte); f(s.eingeworfen); f(s.bezahlt); f(s.gewonnen);
  f(s.entnommen);
  uint64_t& gd = reinterpret_cast<uint64_t&>(s.guthaben_diff);
  f(gd);
  f(s.treffer); f(s.laengste_niete); f(s.sonder_norm); f(s.sonder_mult); f(s.serien);
  f(s.serien_spiele); f(s.serien_gewonnen);
  for (auto& v : s.walz_ind) f(v);
  for (auto& v : s.aussp_ind) f(v);
  for (auto& v : s.risiko_ind) f(v);
  for (auto& b : s.aussp)
    for (auto& v : b) f(v);
  for (auto& l : s.risiko)
    for (auto& a : l)
      for (auto& v : a) f(v);
  for (auto& v : s.risiko_spiele) f(v);
  f(s.berichte);
  f(s.systemaufrufe);
  f(s.systemaufrufe_worker);
}

}  // namespace

std::string sim_stat_packen(const SimStat& s0) {
  SimStat& s = const_cast<SimStat&>(s0);
  Schreiber w;
  w.w(kVersion);
  alle_zahlen(s, [&](uint64_t& v) { w.w(v); });
  w.h(s.spiel_zyklen);
  w.h(s.spiel_takte);
  w.h(s.spiel_gewinn);
  w.w(s.batches.size());
  for (const SimBatch& b : s.batches) {
    w.w(b.bezahlt);
    w.w(b.gewonnen);
  }
  w.w(s.worker_batches.size());
  for (int32_t n : s.worker_batches) w.w(uint64_t(uint32_t(n)));
  w.w(s.spur.size());
  for (const SimSpur& x : s.spur) {
    w.w(x.spiele);
    w.w(x.bezahlt);
    w.w(x.gewonnen);
  }
  w.w(s.worker_spur.size());
  for (int32_t n : s.worker_spur) w.w(uint64_t(uint32_t(n)));
  w.d(s.wand_sekunden);
  w.d(s.wand_max);
  w.w(s.log_anfang.size());
  for (const std::string& z : s.log_anfang) w.s(z);
  return w.b;
}

bool sim_stat_auspacken(const std::string& b, SimStat* s) {
  *s = SimStat{};
  Leser r(b);
  if (r.r() != kVersion) return false;
  alle_zahlen(*s, [&](uint64_t& v) { v = r.r(); });
  r.h(&s->spiel_zyklen);
  r.h(&s->spiel_takte);
  r.h(&s->spiel_gewinn);
  uint64_t n;
  if (r.laenge(&n, 16)) {
    s->batches.resize(n);
    for (SimBatch& x : s->batches) {
      x.bezahlt = r.r();
      x.gewonnen = r.r();
    }
  }
  if (r.laenge(&n)) {
    s->worker_batches.resize(n);
    for (int32_t& x : s->worker_batches) x = int32_t(uint32_t(r.r()));
  }
  if (r.laenge(&n, 24)) {
    s->spur.resize(n);
    for (SimSpur& x : s->spur) {
      x.spiele = r.r();
      x.bezahlt = r.r();
      x.gewonnen = r.r();
    }
  }
  if (r.laenge(&n)) {
    s->worker_spur.resize(n);
    for (int32_t& x : s->worker_spur) x = int32_t(uint32_t(r.r()));
  }
  s->wand_sekunden = r.d();
  s->wand_max = r.d();
  if (r.laenge(&n)) {
    s->log_anfang.resize(n);
    for (std::string& z : s->log_anfang) z = r.s();
  }
  return r.ok && r.p == b.size();
}

// ---------------------------------------------------------------------------------------
// Batch means.

namespace {

// Two-sided 95 % quantile of Student's t for 1..30 degrees of freedom; above, the normal.
double t95(size_t df) {
  static const double t[] = {0,     12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365,
                             2.306, 2.262,  2.228, 2.201, 2.179, 2.160, 2.145, 2.131,
                             2.120, 2.110,  2.101, 2.093, 2.086, 2.080, 2.074, 2.069,
                             2.064, 2.060,  2.056, 2.052, 2.048, 2.045, 2.042};
  if (df == 0) return 0;
  if (df <= 30) return t[df];
  if (df <= 60) return 2.000;
  if (df <= 120) return 1.980;
  return 1.960;
}

}  // namespace

SimQuote sim_quote(const SimStat& s) {
  SimQuote q;
  q.quote = s.bezahlt ? double(s.gewonnen) / double(s.bezahlt) : 0.0;
  size_t k = 0;
  double summe = 0;
  for (const SimBatch& b : s.batches) {
    if (b.bezahlt == 0) continue;
    summe += double(b.gewonnen) / double(b.bezahlt);
    ++k;
  }
  q.batches = k;
  if (k == 0) return q;
  q.batch_mittel = summe / double(k);
  if (k < 2) return q;
  double qs = 0;
  for (const SimBatch& b : s.batches) {
    if (b.bezahlt == 0) continue;
    const double d = double(b.gewonnen) / double(b.bezahlt) - q.batch_mittel;
    qs += d * d;
  }
  const double sd = std::sqrt(qs / double(k - 1));
  q.halbbreite = t95(k - 1) * sd / std::sqrt(double(k));
  return q;
}

double sim_quote_unten(const SimQuote& q) {
  const double u = q.batch_mittel - q.halbbreite;
  return u > 0 ? u : 0.0;
}

// ---------------------------------------------------------------------------------------
// Reports.

namespace {

constexpr double kTakteJeSekunde = double(1193182) / 65536.0;

unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

std::string dm(uint64_t einheiten) {
  return fmt("%llu.%02llu DM", ull(einheiten / 10), ull((einheiten % 10) * 10));
}

double anteil(uint64_t a, uint64_t b) { return b ? double(a) / double(b) : 0.0; }

// Entries of payout block b before its end entry.
int block_laenge(const SimMaschine& m, int b) {
  int n = 0;
  while (n < AUSSP_EINTR_MAX && m.aussp_bild[b][n] != -1) ++n;
  return n;
}

uint64_t block_summe(const SimStat& s, int b) {
  uint64_t n = 0;
  for (int e = 0; e < AUSSP_EINTR_MAX; ++e) n += s.aussp[b][e];
  return n;
}

double mittel(const SimHisto& h) { return anteil(h.wert_summe(), h.summe()); }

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

uint64_t sim_spiele_fuer(const SimStat& s, const SimQuote& q, double halbbreite) {
  if (q.batches < 2 || halbbreite <= 0) return 0;
  const double n = double(s.spiele) * (q.halbbreite / halbbreite) * (q.halbbreite / halbbreite);
  return n >= 1e18 ? uint64_t(1e18) : uint64_t(std::ceil(n));
}

std::string sim_bericht_text(const SimStat& s, const SimMaschine& m, const SimOptionen& o) {
  std::string r;
  const SimQuote q = sim_quote(s);
  const double spielzeit = double(s.takte) / kTakteJeSekunde;
  r += fmt("Machine \"%s\": %llu games, strategy %s, seed %llu, %d worker(s), drawing %s\n",
           m.name.c_str(), ull(s.spiele), sim_strategie_name(o.strategie), ull(o.saat), o.worker,
           o.zeichnen ? "on" : "off");
  r += "\nMoney (units of 0.10 DM)\n";
  r += fmt("  inserted              %14llu  %s\n", ull(s.eingeworfen), dm(s.eingeworfen).c_str());
  r += fmt("  paid for games        %14llu  %s  (%d a game)\n", ull(s.bezahlt), dm(s.bezahlt).c_str(),
           m.spiel_kosten);
  r += fmt("  won                   %14llu  %s\n", ull(s.gewonnen), dm(s.gewonnen).c_str());
  r += fmt("  taken out             %14llu  %s\n", ull(s.entnommen), dm(s.entnommen).c_str());
  r += fmt("  credit at the end     %+14lld\n", static_cast<long long>(s.guthaben_diff));
  // Every unit counted where it came in or went out: what the balance leaves over is a
  // fault of the counting, shown.
  const long long drift = static_cast<long long>(s.eingeworfen) + static_cast<long long>(s.gewonnen) -
                          static_cast<long long>(s.bezahlt) - static_cast<long long>(s.entnommen) -
                          static_cast<long long>(s.guthaben_diff);
  if (drift != 0)
    r += fmt("  balance drift         %+14lld  (inserted + won - paid - taken out - credit)\n", drift);
  if (q.batches >= 2) {
    r += fmt("  payout ratio          %13.2f %%  (95 %% confidence %.2f .. %.2f %%, %zu batches)\n",
             100 * q.quote, 100 * sim_quote_unten(q),
             100 * (q.batch_mittel + q.halbbreite), q.batches);
    r += fmt("  games for +-1 %%        %13llu  (+-0.5 %%: %llu, +-0.1 %%: %llu; from the batches' variance)\n",
             ull(sim_spiele_fuer(s, q, 0.01)), ull(sim_spiele_fuer(s, q, 0.005)),
             ull(sim_spiele_fuer(s, q, 0.001)));
  } else
    r += fmt("  payout ratio          %13.2f %%  (too few games for a confidence interval)\n",
             100 * q.quote);
  r += fmt("  hit rate              %13.2f %%  (%llu games with a win)\n",
           100 * anteil(s.treffer, s.spiele), ull(s.treffer));
  r += fmt("  longest run without a win  %llu games\n", ull(s.laengste_niete));

  r += "\nSpecial games\n";
  r += fmt("  credited              %llu normal, %llu multiplied\n", ull(s.sonder_norm),
           ull(s.sonder_mult));
  r += fmt("  series                %llu, mean length %.2f games\n", ull(s.serien),
           anteil(s.serien_spiele, s.serien));
  r += fmt("  share of the payout   %.2f %%  (%llu units won in %llu special games)\n",
           100 * anteil(s.serien_gewonnen, s.gewonnen), ull(s.serien_gewonnen),
           ull(s.serien_spiele));

  r += "\nGame length        mean    median      99 %   longest\n";
  r += fmt("  cycles       %9.1f %9llu %9llu %9llu\n", mittel(s.spiel_zyklen),
           ull(s.spiel_zyklen.quantil(0.5)), ull(s.spiel_zyklen.quantil(0.99)),
           ull(s.spiel_zyklen.max()));
  r += fmt("  seconds      %9.2f %9.2f %9.2f %9.2f\n", mittel(s.spiel_takte) / kTakteJeSekunde,
           double(s.spiel_takte.quantil(0.5)) / kTakteJeSekunde,
           double(s.spiel_takte.quantil(0.99)) / kTakteJeSekunde,
           double(s.spiel_takte.max()) / kTakteJeSekunde);

  r += "\nWins per win index (reel line)        reels   payouts      risk\n";
  for (int i = 0; i <= GWERM_MAX; ++i) {
    if (!s.walz_ind[i] && !s.aussp_ind[i] && !s.risiko_ind[i]) continue;
    std::string name = fmt("%-4s", i < GWERM_MAX ? std::to_string(i).c_str() : "none");
    const auto w = m.gewinnlinie.find(i);
    if (w != m.gewinnlinie.end()) name += " " + w->second;
    r += fmt("  %-30s %12llu %9llu %9llu\n", name.c_str(), ull(s.walz_ind[i]),
             ull(s.aussp_ind[i]), ull(s.risiko_ind[i]));
  }

  r += "\nPayout draws    block entry  image  index      draws   per mille  configured\n";
  for (int b = 0; b < AUSSP_MAX; ++b) {
    const uint64_t n = block_summe(s, b);
    if (n == 0) continue;
    const int len = block_laenge(m, b);
    for (int e = 0; e < AUSSP_EINTR_MAX; ++e) {
      if (e >= len && s.aussp[b][e] == 0) continue;
      r += fmt("                %5d %5d %6d %6d %10llu %11.2f %11d\n", b, e, m.aussp_bild[b][e],
               m.aussp_gew_ind[b][e], ull(s.aussp[b][e]), 1000.0 * anteil(s.aussp[b][e], n),
               m.aussp_promille[b][e]);
    }
  }

  r += "\nRisk results    ladder  start -> end      count\n";
  for (int l = 0; l < RISIKO_MAX; ++l)
    for (int v = 0; v < RISIKO_STUF_MAX; ++v)
      for (int n = 0; n < RISIKO_STUF_MAX; ++n)
        if (s.risiko[l][v][n])
          r += fmt("                %6d  %5d -> %-5d %9llu\n", l, v, n, ull(s.risiko[l][v][n]));
  for (int l = 0; l <= RISIKO_MAX; ++l)
    if (s.risiko_spiele[l])
      r += fmt("  risk games on ladder %s: %llu\n", l < RISIKO_MAX ? std::to_string(l).c_str() : "(other)",
               ull(s.risiko_spiele[l]));

  r += "\nSpeed\n";
  r += fmt("  game time simulated   %.0f s (%.1f h), %llu cycles\n", spielzeit, spielzeit / 3600,
           ull(s.zyklen));
  if (s.wand_max > 0) {
    const double je_worker = s.wand_sekunden > 0 ? double(s.spiele) / s.wand_sekunden : 0;
    r += fmt("  host time             %.2f s (slowest worker), %.2f s summed\n", s.wand_max,
             s.wand_sekunden);
    r += fmt("  games per second      %.0f per worker, %.0f together\n", je_worker,
             double(s.spiele) / s.wand_max);
    r += fmt("  times real time       %.0f per worker, %.0f together\n",
             s.wand_sekunden > 0 ? spielzeit / s.wand_sekunden : 0, spielzeit / s.wand_max);
    if (s.systemaufrufe_worker == uint64_t(o.worker) && s.spiele > 0)
      r += fmt("  system calls          %.3f per game (reads and writes of the workers in their\n"
               "                        games, from the kernel's counters in /proc/self/io)\n",
               double(s.systemaufrufe) / double(s.spiele));
  }
  if (s.berichte)
    r += fmt("\nThe system made %llu report(s) for its log RAVEDE\\FEHLER.TXT (kept by the workers;\n"
             "the game directory is read in place and not written).\n",
             ull(s.berichte));
  return r;
}

std::string sim_bericht_text_mit_log(const SimStat& s, const SimMaschine& m, const SimOptionen& o) {
  std::string text = sim_bericht_text(s, m, o);
  if (s.berichte && !s.log_anfang.empty()) {
    text += "  first lines of worker 1's log:\n";
    for (const std::string& z : s.log_anfang)
      text += "    " + cp437::to_utf8(z.c_str(), z.size()) + "\n";
  }
  return text;
}

std::string sim_bericht_json(const SimStat& s, const SimMaschine& m, const SimOptionen& o) {
  const SimQuote q = sim_quote(s);
  const double spielzeit = double(s.takte) / kTakteJeSekunde;
  std::string j = "{\n";
  j += "  \"machine\": " + json_text(m.name) + ",\n";
  j += fmt("  \"strategy\": \"%s\",\n  \"seed\": %llu,\n  \"workers\": %d,\n  \"drawing\": %s,\n",
           sim_strategie_name(o.strategie), ull(o.saat), o.worker, o.zeichnen ? "true" : "false");
  j += fmt("  \"games\": %llu,\n  \"game_price\": %d,\n", ull(s.spiele), m.spiel_kosten);
  j += fmt("  \"money\": {\"inserted\": %llu, \"paid_for_games\": %llu, \"won\": %llu, "
           "\"taken_out\": %llu, \"credit_change\": %lld",
           ull(s.eingeworfen), ull(s.bezahlt), ull(s.gewonnen), ull(s.entnommen),
           static_cast<long long>(s.guthaben_diff));
  const long long drift = static_cast<long long>(s.eingeworfen) + static_cast<long long>(s.gewonnen) -
                          static_cast<long long>(s.bezahlt) - static_cast<long long>(s.entnommen) -
                          static_cast<long long>(s.guthaben_diff);
  if (drift != 0) j += fmt(", \"balance_drift\": %lld", drift);
  j += "},\n";
  j += fmt("  \"payout_ratio\": {\"value\": %.6f, \"batch_mean\": %.6f, \"ci95_low\": %.6f, "
           "\"ci95_high\": %.6f, \"batches\": %zu, \"games_for_half_width\": "
           "{\"0.01\": %llu, \"0.005\": %llu, \"0.001\": %llu}},\n",
           q.quote, q.batch_mittel, sim_quote_unten(q), q.batch_mittel + q.halbbreite,
           q.batches, ull(sim_spiele_fuer(s, q, 0.01)), ull(sim_spiele_fuer(s, q, 0.005)),
           ull(sim_spiele_fuer(s, q, 0.001)));
  j += fmt("  \"hit_rate\": %.6f,\n  \"games_with_win\": %llu,\n  \"longest_run_without_win\": %llu,\n",
           anteil(s.treffer, s.spiele), ull(s.treffer), ull(s.laengste_niete));
  j += fmt("  \"special_games\": {\"normal_credited\": %llu, \"multiplied_credited\": %llu, "
           "\"series\": %llu, \"games_played\": %llu, \"mean_series_length\": %.4f, "
           "\"money_won\": %llu, \"share_of_payout\": %.6f},\n",
           ull(s.sonder_norm), ull(s.sonder_mult), ull(s.serien), ull(s.serien_spiele),
           anteil(s.serien_spiele, s.serien), ull(s.serien_gewonnen),
           anteil(s.serien_gewonnen, s.gewonnen));
  j += fmt("  \"game_cycles\": {\"mean\": %.4f, \"median\": %llu, \"p99\": %llu, \"max\": %llu},\n",
           mittel(s.spiel_zyklen), ull(s.spiel_zyklen.quantil(0.5)),
           ull(s.spiel_zyklen.quantil(0.99)), ull(s.spiel_zyklen.max()));
  j += fmt("  \"game_seconds\": {\"mean\": %.4f, \"median\": %.4f, \"p99\": %.4f, \"max\": %.4f},\n",
           mittel(s.spiel_takte) / kTakteJeSekunde,
           double(s.spiel_takte.quantil(0.5)) / kTakteJeSekunde,
           double(s.spiel_takte.quantil(0.99)) / kTakteJeSekunde,
           double(s.spiel_takte.max()) / kTakteJeSekunde);
  j += "  \"wins_per_index\": [";
  bool erst = true;
  for (int i = 0; i <= GWERM_MAX; ++i) {
    if (!s.walz_ind[i] && !s.aussp_ind[i] && !s.risiko_ind[i]) continue;
    j += erst ? "\n" : ",\n";
    erst = false;
    j += fmt("    {\"index\": %s, \"reels\": %llu, \"payouts\": %llu, \"risk\": %llu}",
             i < GWERM_MAX ? std::to_string(i).c_str() : "null", ull(s.walz_ind[i]),
             ull(s.aussp_ind[i]), ull(s.risiko_ind[i]));
  }
  j += "\n  ],\n  \"payout_draws\": [";
  erst = true;
  for (int b = 0; b < AUSSP_MAX; ++b) {
    const uint64_t n = block_summe(s, b);
    const int len = block_laenge(m, b);
    for (int e = 0; e < AUSSP_EINTR_MAX; ++e) {
      if (e >= len && s.aussp[b][e] == 0) continue;
      j += erst ? "\n" : ",\n";
      erst = false;
      j += fmt("    {\"block\": %d, \"entry\": %d, \"image\": %d, \"win_index\": %d, "
               "\"draws\": %llu, \"per_mille\": %.4f, \"configured_per_mille\": %d}",
               b, e, m.aussp_bild[b][e], m.aussp_gew_ind[b][e], ull(s.aussp[b][e]),
               1000.0 * anteil(s.aussp[b][e], n), m.aussp_promille[b][e]);
    }
  }
  j += "\n  ],\n  \"risk_results\": [";
  erst = true;
  for (int l = 0; l < RISIKO_MAX; ++l)
    for (int v = 0; v < RISIKO_STUF_MAX; ++v)
      for (int n = 0; n < RISIKO_STUF_MAX; ++n) {
        if (!s.risiko[l][v][n]) continue;
        j += erst ? "\n" : ",\n";
        erst = false;
        j += fmt("    {\"ladder\": %d, \"start\": %d, \"end\": %d, \"count\": %llu}", l, v, n,
                 ull(s.risiko[l][v][n]));
      }
  j += "\n  ],\n  \"risk_games_per_ladder\": [";
  for (int l = 0; l <= RISIKO_MAX; ++l) j += fmt("%s%llu", l ? ", " : "", ull(s.risiko_spiele[l]));
  j += "],\n";
  j += "  \"money_won_per_game\": [";
  erst = true;
  for (size_t w = 0; w < s.spiel_gewinn.n.size(); ++w) {
    if (!s.spiel_gewinn.n[w]) continue;
    j += fmt("%s[%zu, %llu]", erst ? "" : ", ", w, ull(s.spiel_gewinn.n[w]));
    erst = false;
  }
  j += "],\n";
  j += fmt("  \"cycles\": %llu,\n  \"game_time_seconds\": %.2f,\n", ull(s.zyklen), spielzeit);
  j += fmt("  \"host_seconds\": {\"slowest_worker\": %.4f, \"summed\": %.4f},\n", s.wand_max,
           s.wand_sekunden);
  j += fmt("  \"games_per_second_per_worker\": %.2f,\n",
           s.wand_sekunden > 0 ? double(s.spiele) / s.wand_sekunden : 0.0);
  j += fmt("  \"times_real_time_per_worker\": %.2f,\n",
           s.wand_sekunden > 0 ? spielzeit / s.wand_sekunden : 0.0);
  if (s.systemaufrufe_worker == uint64_t(o.worker) && s.spiele > 0)
    j += fmt("  \"read_write_system_calls_per_game\": %.4f,\n",
             double(s.systemaufrufe) / double(s.spiele));
  j += fmt("  \"reports_logged\": %llu\n}\n", ull(s.berichte));
  return j;
}

// ---------------------------------------------------------------------------------------
// Options and the shares of the workers.

namespace {

bool zahl_lesen(const std::string& t, uint64_t* v) {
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

uint64_t sim_splitmix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

const char* sim_strategie_name(SimStrategie s) {
  switch (s) {
    case SIM_AUTO: return "auto";
    case SIM_SAMMELN: return "collect";
    case SIM_RISIKO: return "gamble";
    case SIM_ZUFALL: return "random";
  }
  return "?";
}

uint32_t sim_start_zustand(uint64_t saat, int w) {
  if (w == 0) return uint32_t(saat);
  return uint32_t(sim_splitmix(saat * 0x100000001B3ULL + uint64_t(w)) >> 32);
}

uint64_t sim_spiele_anteil(uint64_t n, int anz, int w) {
  if (anz <= 0) return 0;
  const uint64_t a = uint64_t(anz);
  return n / a + (uint64_t(w) < n % a ? 1 : 0);
}

uint64_t sim_spur_groesse(uint64_t n, int anz) {
  const uint64_t je = anz > 0 ? n / uint64_t(anz) : n;
  const uint64_t b = je / 400;
  return b ? b : 1;
}

uint64_t sim_batch_groesse(uint64_t n) {
  const uint64_t b = n / 100;
  return b ? b : 1;
}

bool sim_optionen_lesen(const std::vector<std::string>& args, SimOptionen* o, std::string* fehler,
                        bool* hilfe) {
  *hilfe = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto wert = [&](std::string* v) {
      if (i + 1 >= args.size()) {
        *fehler = a + " needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    std::string v;
    uint64_t n = 0;
    if (a == "--help" || a == "-h") {
      *hilfe = true;
      return true;
    } else if (a == "--dir") {
      if (!wert(&v)) return false;
      o->dir = v;
    } else if (a == "--games") {
      if (!wert(&v)) return false;
      if (!zahl_lesen(v, &n)) {
        *fehler = "--games takes a whole number, not '" + v + "'";
        return false;
      }
      if (n == 0) {
        *fehler = "--games 0: there is nothing to simulate";
        return false;
      }
      o->spiele = n;
    } else if (a == "--workers") {
      if (!wert(&v)) return false;
      if (!zahl_lesen(v, &n) || n < 1 || n > 1024) {
        *fehler = "--workers takes a number from 1 to 1024, not '" + v + "'";
        return false;
      }
      o->worker = int(n);
    } else if (a == "--seed") {
      if (!wert(&v)) return false;
      if (!zahl_lesen(v, &n)) {
        *fehler = "--seed takes a whole number, not '" + v + "'";
        return false;
      }
      o->saat = n;
    } else if (a == "--strategy") {
      if (!wert(&v)) return false;
      if (v == "auto") o->strategie = SIM_AUTO;
      else if (v == "collect") o->strategie = SIM_SAMMELN;
      else if (v == "gamble") o->strategie = SIM_RISIKO;
      else if (v == "random") o->strategie = SIM_ZUFALL;
      else {
        *fehler = "unknown strategy '" + v + "' (auto, collect, gamble or random)";
        return false;
      }
    } else if (a == "--json") {
      if (!wert(&v)) return false;
      o->json = v;
    } else if (a == "--plot") {
      if (!wert(&v)) return false;
      o->plot = v;
    } else if (a == "--cycle-limit") {
      if (!wert(&v)) return false;
      if (!zahl_lesen(v, &n) || n == 0) {
        *fehler = "--cycle-limit takes a number above 0, not '" + v + "'";
        return false;
      }
      o->zyklus_grenze = n;
    } else if (a == "--shard") {
      if (!wert(&v)) return false;
      const size_t st = v.find('/');
      uint64_t k = 0;
      if (st == std::string::npos || !zahl_lesen(v.substr(0, st), &k) ||
          !zahl_lesen(v.substr(st + 1), &n) || n < 1 || n > 100000 || k < 1 || k > n) {
        *fehler = "--shard takes K/N with 1 <= K <= N <= 100000, not '" + v + "'";
        return false;
      }
      o->shard_k = int(k);
      o->shard_n = int(n);
    } else if (a == "--part") {
      if (!wert(&v)) return false;
      o->part = v;
    } else if (a == "--draw") {
      o->zeichnen = true;
    } else if (a == "--no-progress") {
      o->fortschritt = false;
    } else {
      *fehler = "unknown option '" + a + "'";
      return false;
    }
  }
  if (o->shard_n) {
    const char* nicht = o->worker != 1 ? "--workers" : !o->json.empty() ? "--json"
                        : !o->plot.empty() ? "--plot" : nullptr;
    if (nicht) {
      *fehler = std::string("--shard plays one worker's games and writes them as a part: ") + nicht +
                " belongs to mirda-tool merge";
      return false;
    }
    if (o->spiele < uint64_t(o->shard_n)) {
      *fehler = "--shard " + std::to_string(o->shard_k) + "/" + std::to_string(o->shard_n) +
                ": fewer games than shards";
      return false;
    }
  } else if (!o->part.empty()) {
    *fehler = "--part goes with --shard K/N";
    return false;
  }
  if (o->spiele < uint64_t(o->worker)) o->worker = int(o->spiele);
  return true;
}

