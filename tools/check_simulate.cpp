// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation of mirda-tool check: worker processes play the machine of a game
// directory with the simulation's own worker (sim_lauf), which reads the directory in
// place and writes nothing into it. The first round runs while the files are checked;
// then blocks follow, as many at a time as there are cores, until the payout ratio's
// interval lies on one side of each bound or the time budget is used.
#include "check_simulate.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool alles_schreiben(int fd, const std::string& b) {
  size_t n = 0;
  while (n < b.size()) {
    const ssize_t w = ::write(fd, b.data() + n, b.size() - n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    n += size_t(w);
  }
  return true;
}

uint64_t block_spiele(uint64_t spiele, int b) {
  return b < CHECK_SIM_WORKER ? sim_spiele_anteil(spiele, CHECK_SIM_WORKER, b)
                              : spiele / uint64_t(CHECK_SIM_WORKER);
}

bool block_starten(CheckSim* sim) {
  const int b = sim->naechster;
  const uint64_t n = block_spiele(sim->spiele, b);
  if (n == 0) return false;
  int p[2];
  if (::pipe(p) != 0) {
    sim->fehler = "cannot make a pipe for the simulation";
    return false;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(p[0]);
    ::close(p[1]);
    sim->fehler = "cannot start a simulation process";
    return false;
  }
  if (pid == 0) {
    ::close(p[0]);
    for (const CheckSim::Worker& v : sim->worker) ::close(v.fd);
    SimLauf l;
    l.dir = sim->dir;
    l.spiele = n;
    l.start_zustand = sim_start_zustand(1, b);
    l.batch = sim_batch_groesse(sim->spiele);
    l.spur = sim_spur_groesse(sim->spiele, CHECK_SIM_WORKER);
    l.zufall_saat = sim_splitmix(1 ^ (0xA5A5A5A5ULL + uint64_t(b)));
    SimStat s;
    SimMaschine m;
    std::string f;
    const int r = sim_lauf(l, &s, &m, &f);
    // 'E' and the message, or 'S' and the packed statistics.
    alles_schreiben(p[1], r != 0 ? "E" + f : "S" + sim_stat_packen(s));
    ::close(p[1]);
    _exit(0);
  }
  ::close(p[1]);
  sim->worker.push_back(CheckSim::Worker{pid, p[0], b, {}});
  ++sim->naechster;
  return true;
}

void alle_beenden(CheckSim* sim) {
  for (const CheckSim::Worker& w : sim->worker) ::kill(w.pid, SIGTERM);
  for (const CheckSim::Worker& w : sim->worker) {
    ::close(w.fd);
    int st = 0;
    while (::waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
    }
  }
  sim->worker.clear();
}

int kerne() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n < CHECK_SIM_WORKER ? CHECK_SIM_WORKER : n > 256 ? 256 : int(n);
}

// Whether the interval lies on one side of each bound (per cent).
bool entschieden(const SimQuote& q, const CheckSimGrenzen& g) {
  const double unten = 100 * (q.batch_mittel - q.halbbreite), oben = 100 * (q.batch_mittel + q.halbbreite);
  for (double b : {g.max, g.min})
    if (b >= 0 && unten <= b && oben >= b) return false;
  return q.batches >= 2;
}

}  // namespace

uint64_t check_sim_spiele_noetig(uint64_t spiele, double mitte, double halbbreite, double grenze) {
  const double d = std::fabs(mitte - grenze);
  if (halbbreite < d) return 0;
  if (d <= 0) return UINT64_MAX;
  const double n = double(spiele) * (halbbreite / d) * (halbbreite / d);
  return n >= 1e18 ? UINT64_MAX : uint64_t(std::ceil(n));
}

bool check_sim_start(const std::string& dir, uint64_t spiele, CheckSim* sim) {
  *sim = CheckSim{};
  sim->dir = dir;
  sim->spiele = spiele;
  sim->start = std::chrono::steady_clock::now();
  for (int w = 0; w < CHECK_SIM_WORKER; ++w)
    if (!block_starten(sim)) return false;
  return true;
}

bool check_sim_ende(CheckSim* sim, const CheckSimGrenzen& g, CheckSimErgebnis* e) {
  *e = CheckSimErgebnis{};
  std::map<int, SimStat> fertig;  // blocks done, not merged yet
  SimStat gesamt;
  int gemischt = 0;  // blocks merged, in order
  const int parallel = kerne();
  bool ok = sim->fehler.empty();
  bool genug = false;
  const auto ende = sim->start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(g.budget));
  while (ok && !genug) {
    // Merge what is done, in block order; after the first round, test after each block.
    for (auto it = fertig.find(gemischt); it != fertig.end(); it = fertig.find(gemischt)) {
      sim_stat_merge(&gesamt, it->second);
      fertig.erase(it);
      ++gemischt;
      if (gemischt >= CHECK_SIM_WORKER && entschieden(sim_quote(gesamt), g)) {
        genug = true;
        break;
      }
    }
    if (genug) break;
    const bool zeit = std::chrono::steady_clock::now() < ende;
    if (gemischt >= CHECK_SIM_WORKER && !zeit) break;
    while (zeit && int(sim->worker.size()) < parallel && sim->naechster >= CHECK_SIM_WORKER &&
           block_starten(sim)) {
    }
    if (sim->naechster < CHECK_SIM_WORKER || !sim->fehler.empty()) {
      ok = false;
      break;
    }
    // Nothing runs: every block started is merged, and time is up.
    if (sim->worker.empty()) break;
    std::vector<pollfd> pf;
    for (const CheckSim::Worker& w : sim->worker) pf.push_back(pollfd{w.fd, POLLIN, 0});
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now());
    // The first round is waited for whatever the budget.
    const int warte = gemischt < CHECK_SIM_WORKER
                          ? 200
                          : int(std::max<int64_t>(1, std::min<int64_t>(200, rest.count())));
    if (::poll(pf.data(), nfds_t(pf.size()), warte) < 0 && errno != EINTR) {
      ok = false;
      sim->fehler = "cannot wait for the simulation";
      break;
    }
    for (size_t k = pf.size(); k-- > 0;) {
      if (!(pf[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      CheckSim::Worker& w = sim->worker[k];
      char b[65536];
      const ssize_t r = ::read(w.fd, b, sizeof b);
      if (r < 0 && errno == EINTR) continue;
      if (r > 0) {
        w.puffer.append(b, size_t(r));
        continue;
      }
      // The end of the block's result.
      ::close(w.fd);
      int st = 0;
      while (::waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
      }
      SimStat s;
      if (!w.puffer.empty() && w.puffer[0] == 'E') {
        sim->fehler = w.puffer.substr(1);
        ok = false;
      } else if (w.puffer.empty() || w.puffer[0] != 'S' || !sim_stat_auspacken(w.puffer.substr(1), &s)) {
        sim->fehler = "a simulation process ended without its result";
        ok = false;
      } else {
        fertig[w.block] = std::move(s);
      }
      sim->worker.erase(sim->worker.begin() + long(k));
    }
  }
  alle_beenden(sim);
  if (!ok) return false;
  e->q = sim_quote(gesamt);
  e->spiele = gesamt.spiele;
  e->entschieden = entschieden(e->q, g);
  return true;
}
