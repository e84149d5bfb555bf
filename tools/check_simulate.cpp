// SPDX-License-Identifier: GPL-3.0-or-later
// The short simulation of mirda-tool check: a few worker processes play the machine of a
// game directory with the simulation's own worker (sim_lauf), which reads the directory
// in place and writes nothing into it, while the check goes on; the merged statistics
// give the payout ratio with its interval.
#include "check_simulate.h"

#include <cerrno>
#include <string>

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

std::string alles_lesen(int fd) {
  std::string b;
  char puffer[65536];
  for (;;) {
    const ssize_t r = ::read(fd, puffer, sizeof puffer);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    b.append(puffer, size_t(r));
  }
  return b;
}

}  // namespace

bool check_sim_start(const std::string& dir, uint64_t spiele, CheckSim* sim) {
  *sim = CheckSim{};
  sim->spiele = spiele;
  const uint64_t batch = sim_batch_groesse(spiele);
  std::fflush(stdout);
  std::fflush(stderr);
  for (int w = 0; w < CHECK_SIM_WORKER; ++w) {
    int p[2];
    if (::pipe(p) != 0) {
      sim->fehler = "cannot make a pipe for the simulation";
      return false;
    }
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
      l.dir = dir;
      l.spiele = sim_spiele_anteil(spiele, CHECK_SIM_WORKER, w);
      l.start_zustand = sim_start_zustand(1, w);
      l.batch = batch;
      l.spur = sim_spur_groesse(spiele, CHECK_SIM_WORKER);
      l.zufall_saat = sim_splitmix(1 ^ (0xA5A5A5A5ULL + uint64_t(w)));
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
    sim->worker.push_back(CheckSim::Worker{pid, p[0]});
  }
  return true;
}

bool check_sim_ende(CheckSim* sim, SimQuote* q) {
  SimStat gesamt;
  bool ok = sim->fehler.empty();
  for (CheckSim::Worker& w : sim->worker) {
    const std::string b = alles_lesen(w.fd);
    ::close(w.fd);
    int st = 0;
    while (::waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (!ok) continue;
    SimStat s;
    if (!b.empty() && b[0] == 'E') {
      sim->fehler = b.substr(1);
      ok = false;
    } else if (b.empty() || b[0] != 'S' || !sim_stat_auspacken(b.substr(1), &s)) {
      sim->fehler = "a simulation process ended without its result";
      ok = false;
    } else {
      sim_stat_merge(&gesamt, s);
    }
  }
  sim->worker.clear();
  if (!ok) return false;
  *q = sim_quote(gesamt);
  sim->spiele = gesamt.spiele;
  return true;
}
