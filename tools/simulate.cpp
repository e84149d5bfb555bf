// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool simulate: options, the worker processes and their pipes, the progress bar,
// and the reports of the merged results.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/cp437.h"
#include "simulate.h"
#include "tool.h"

namespace fs = std::filesystem;

namespace {

const char kHilfe[] =
    "usage: mirda-tool simulate [--dir DIR] [--games N] [--workers W] [--seed S]\n"
    "                           [--strategy auto|collect|gamble|random] [--json FILE]\n"
    "                           [--plot FILE.png] [--cycle-limit C] [--draw] [--no-progress]\n"
    "                           [--shard K/N [--part FILE]]\n"
    "\n"
    "Plays N games (default 100000) of the machine in the game directory DIR (default .)\n"
    "with the game's own loop, phases and mechanics, headless in virtual time, with\n"
    "automatic coins and automatic start, and reports what the machine pays.\n"
    "\n"
    "  --workers W     W worker processes (default 1), each with its own generator start\n"
    "                  state derived from the seed; the results are merged exactly\n"
    "  --seed S        simulation seed (default 1: worker 1 starts from the game's own\n"
    "                  start state)\n"
    "  --strategy      auto: the machine's automatic gamble; collect: never gamble;\n"
    "                  gamble: always gamble to the top or the loss; random: random key\n"
    "                  presses at random cycles (default auto)\n"
    "  --json FILE     the report as JSON as well\n"
    "  --plot FILE     a PNG: the payout ratio over the games, money won per game\n"
    "  --cycle-limit C cycles one game may take before it counts as hung (default 1000000)\n"
    "  --draw          draw into the stand-in video memory as in play (slower)\n"
    "  --no-progress   no progress bar on standard error\n"
    "  --shard K/N     play only the games worker K of an N-worker run plays (the same\n"
    "                  start state and share) and write them as a partial result in JSON;\n"
    "                  'mirda-tool merge' makes the report of all N parts, the same as\n"
    "                  --workers N on one machine gives (the speed figures aside)\n"
    "  --part FILE     the partial result into FILE (default: standard output)\n";

const char kMergeHilfe[] =
    "usage: mirda-tool merge [--json FILE] [--plot FILE.png] PART.json ...\n"
    "\n"
    "Reads the partial results of 'mirda-tool simulate --shard K/N' (one per shard, in any\n"
    "order), checks that they belong to one run (the same machine, seed, strategy, games,\n"
    "drawing and N, every shard once), adds their counts up exactly and prints the report\n"
    "that 'mirda-tool simulate --workers N' prints for the same run on one machine. The\n"
    "speed figures are those of the parts: host time summed, and the slowest shard.\n"
    "\n"
    "  --json FILE     the report as JSON as well\n"
    "  --plot FILE     a PNG: the payout ratio over the games, money won per game\n";

// ---------------------------------------------------------------------------------------
// Frames on a worker's pipe: a type byte, a 32-bit length, the payload.
constexpr char kStand = 'P';
constexpr char kErgebnis = 'R';
constexpr char kFehler = 'E';

void frame_schreiben(int fd, char typ, const std::string& nutz) {
  std::string b;
  b.push_back(typ);
  const uint32_t n = uint32_t(nutz.size());
  for (int i = 0; i < 4; ++i) b.push_back(char((n >> (8 * i)) & 0xFF));
  b += nutz;
  size_t p = 0;
  while (p < b.size()) {
    ssize_t w = ::write(fd, b.data() + p, b.size() - p);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += size_t(w);
  }
}

// Takes one complete frame off the front of `puffer`.
bool frame_nehmen(std::string* puffer, char* typ, std::string* nutz) {
  if (puffer->size() < 5) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t((*puffer)[1 + i])) << (8 * i);
  if (puffer->size() < 5 + size_t(n)) return false;
  *typ = (*puffer)[0];
  *nutz = puffer->substr(5, n);
  puffer->erase(0, 5 + size_t(n));
  return true;
}

std::string stand_packen(const SimStand& st) {
  std::string b;
  for (uint64_t v : {st.spiele, st.bezahlt, st.gewonnen})
    for (int i = 0; i < 8; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
  return b;
}

SimStand stand_auspacken(const std::string& b) {
  uint64_t v[3] = {};
  for (int k = 0; k < 3 && b.size() >= size_t(8 * (k + 1)); ++k)
    for (int i = 0; i < 8; ++i) v[k] |= uint64_t(uint8_t(b[8 * k + i])) << (8 * i);
  return SimStand{v[0], v[1], v[2]};
}

// A worker reports its progress at most five times a second.
int g_stand_fd = -1;

// A worker that cannot go on: status digit, message, a zero byte, the log's first lines.
void abbruch_frame(char code, const std::string& text, const std::vector<std::string>& log) {
  std::string b(1, code);
  b += text;
  b.push_back('\0');
  for (size_t i = 0; i < log.size(); ++i) {
    if (i) b.push_back('\n');
    b += log[i];
  }
  frame_schreiben(g_stand_fd, kFehler, b);
}

void abbruch_senden(const std::string& text, const std::vector<std::string>& log) {
  const std::string vor = "mirda-tool simulate: ";
  abbruch_frame('1', text.rfind(vor, 0) == 0 ? text.substr(vor.size()) : text, log);
}
void stand_senden(const SimStand& st, void*) {
  static auto letzt = std::chrono::steady_clock::time_point{};
  const auto jetzt = std::chrono::steady_clock::now();
  if (jetzt - letzt < std::chrono::milliseconds(200)) return;
  letzt = jetzt;
  frame_schreiben(g_stand_fd, kStand, stand_packen(st));
}

// ---------------------------------------------------------------------------------------
// Progress bar.

std::string dauer(double s) {
  if (s < 0 || s > 1e7) return "--:--";
  const long t = long(s + 0.5);
  char b[32];
  if (t >= 3600)
    std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", t / 3600, (t / 60) % 60, t % 60);
  else
    std::snprintf(b, sizeof b, "%ld:%02ld", t / 60, t % 60);
  return b;
}

void balken(uint64_t fertig, uint64_t gesamt, uint64_t bezahlt, uint64_t gewonnen, double sek) {
  const int breite = 30;
  const double f = gesamt ? double(fertig) / double(gesamt) : 1.0;
  std::string bar(size_t(breite), '.');
  for (int i = 0; i < int(f * breite) && i < breite; ++i) bar[size_t(i)] = '#';
  const double rate = sek > 0 ? double(fertig) / sek : 0;
  const double rest = rate > 0 ? double(gesamt - fertig) / rate : -1;
  std::fprintf(stderr, "\r[%s] %3.0f%% %llu/%llu games  %.0f games/s  ratio %.2f%%  left %s  ",
               bar.c_str(), 100 * f, static_cast<unsigned long long>(fertig),
               static_cast<unsigned long long>(gesamt), rate,
               bezahlt ? 100.0 * double(gewonnen) / double(bezahlt) : 0.0, dauer(rest).c_str());
  std::fflush(stderr);
}

// Lines of the game's log (CP437) for the terminal.
std::vector<std::string> utf8_zeilen(const std::vector<std::string>& log) {
  std::vector<std::string> z;
  for (const std::string& l : log) z.push_back(cp437::to_utf8(l.c_str(), l.size()));
  return z;
}

// A file the report can be written to (tried before the games are played).
bool schreibbar(const std::string& pfad) {
  std::error_code ec;
  const bool da = fs::exists(pfad, ec);
  FILE* f = std::fopen(pfad.c_str(), "ab");
  if (!f) return false;
  std::fclose(f);
  if (!da) fs::remove(pfad, ec);
  return true;
}

// Interrupt or termination of the parent: the workers are ended.
volatile sig_atomic_t g_abbruch = 0;
void abbruch_signal(int sig) { g_abbruch = sig; }

// The partial result of a shard: to standard output, or into the file (whole or not at
// all: written beside it and renamed).
int teil_schreiben(const SimStat& s, const SimMaschine& m, const SimOptionen& o) {
  const std::string j = sim_teil_json(s, m, o);
  if (o.part.empty()) {
    std::fputs(j.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const std::string neu = o.part + ".neu";
  std::FILE* f = std::fopen(neu.c_str(), "wb");
  bool ok = f && std::fwrite(j.data(), 1, j.size(), f) == j.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(neu.c_str(), o.part.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(neu.c_str());
    tool_error("simulate", "cannot write '" + o.part + "'");
    return 1;
  }
  return 0;
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string puffer;
  SimStand stand;
  bool fertig = false;
  bool ergebnis_da = false;
  SimStat stat;
  std::string fehler;
  std::vector<std::string> log;  // the log's first lines when it failed
  int fehler_code = 0;
};

}  // namespace

int verb_simulate(const std::vector<std::string>& args) {
  SimOptionen o;
  std::string fehler;
  bool hilfe = false;
  if (!sim_optionen_lesen(args, &o, &fehler, &hilfe)) {
    tool_error("simulate", fehler);
    return 2;
  }
  if (hilfe) {
    std::fputs(kHilfe, stdout);
    return 0;
  }
  if (!sim_projekt_pruefen(o.dir, &fehler)) {
    tool_error("simulate", fehler);
    return 2;
  }
  for (const std::string* p : {&o.json, &o.plot, &o.part})
    if (!p->empty() && !schreibbar(*p)) {
      tool_error("simulate", "cannot write '" + *p + "'");
      return 2;
    }

  // Every worker reads the game directory in place and writes nothing into it (the
  // reports the game would log come back with the results).
  // A shard plays worker K of an N-worker run, alone.
  const int anz = o.shard_n ? o.shard_n : o.worker;
  const int erster = o.shard_n ? o.shard_k - 1 : 0;
  const uint64_t batch = sim_batch_groesse(o.spiele);
  std::vector<Worker> ws(size_t(o.shard_n ? 1 : o.worker));
  std::fflush(stdout);
  std::fflush(stderr);
  auto aufgeben = [&](const std::string& text, int status) {
    for (const Worker& W : ws)
      if (W.pid > 0) ::kill(W.pid, SIGTERM);
    for (const Worker& W : ws)
      if (W.pid > 0) ::waitpid(W.pid, nullptr, 0);
    if (!text.empty()) tool_error("simulate", text);
    return status;
  };
  struct sigaction sa {};
  sa.sa_handler = abbruch_signal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  for (int i = 0; i < int(ws.size()); ++i) {
    const int w = erster + i;
    int p[2];
    if (::pipe(p) != 0) return aufgeben("cannot make a pipe", 1);
    const pid_t pid = ::fork();
    if (pid < 0) return aufgeben("cannot start a worker process", 1);
    if (pid == 0) {
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGTERM, SIG_DFL);
      ::close(p[0]);
      for (int v = 0; v < i; ++v) ::close(ws[size_t(v)].fd);
      g_stand_fd = p[1];
      SimLauf l;
      l.dir = o.dir;
      l.abbruch = abbruch_senden;
      l.spiele = sim_spiele_anteil(o.spiele, anz, w);
      l.start_zustand = sim_start_zustand(o.saat, w);
      l.batch = batch;
      l.spur = sim_spur_groesse(o.spiele, anz);
      l.strategie = o.strategie;
      l.zeichnen = o.zeichnen;
      l.zyklus_grenze = o.zyklus_grenze;
      l.zufall_saat = sim_splitmix(o.saat ^ (0xA5A5A5A5ULL + uint64_t(w)));
      l.stand = stand_senden;
      SimStat s;
      SimMaschine m;
      std::string f;
      const int r = sim_lauf(l, &s, &m, &f);
      if (r != 0) {
        abbruch_frame(char('0' + r), f, s.log_anfang);
      } else {
        frame_schreiben(p[1], kErgebnis, sim_stat_packen(s));
      }
      ::close(p[1]);
      _exit(0);
    }
    ::close(p[1]);
    ws[size_t(i)].pid = pid;
    ws[size_t(i)].fd = p[0];
  }

  // Collect the frames; show the progress.
  const bool zeige = o.fortschritt && ::isatty(2);
  const auto t0 = std::chrono::steady_clock::now();
  auto letzt = t0;
  size_t offen = ws.size();
  while (offen > 0) {
    std::vector<pollfd> pf;
    std::vector<size_t> wi;
    for (size_t i = 0; i < ws.size(); ++i)
      if (!ws[i].fertig) {
        pf.push_back(pollfd{ws[i].fd, POLLIN, 0});
        wi.push_back(i);
      }
    const int r = ::poll(pf.data(), nfds_t(pf.size()), 200);
    if (g_abbruch) {
      if (zeige) std::fprintf(stderr, "\n");
      return aufgeben("interrupted", 128 + int(g_abbruch));
    }
    if (r < 0 && errno != EINTR) break;
    for (size_t k = 0; k < pf.size(); ++k) {
      if (!(pf[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& W = ws[wi[k]];
      char b[65536];
      const ssize_t n = ::read(W.fd, b, sizeof b);
      if (n > 0) {
        W.puffer.append(b, size_t(n));
        char typ;
        std::string nutz;
        while (frame_nehmen(&W.puffer, &typ, &nutz)) {
          if (typ == kStand) {
            W.stand = stand_auspacken(nutz);
          } else if (typ == kErgebnis) {
            W.ergebnis_da = sim_stat_auspacken(nutz, &W.stat);
            if (!W.ergebnis_da) W.fehler = "a worker sent results that cannot be read";
          } else if (typ == kFehler && !nutz.empty()) {
            W.fehler_code = nutz[0] - '0';
            // The message, then after a zero byte the first lines of the log.
            const size_t null = nutz.find('\0');
            W.fehler = nutz.substr(1, null == std::string::npos ? std::string::npos : null - 1);
            W.log.clear();
            size_t p = null;
            while (p != std::string::npos && p + 1 < nutz.size()) {
              const size_t e = nutz.find('\n', p + 1);
              W.log.push_back(nutz.substr(p + 1, e == std::string::npos ? e : e - p - 1));
              p = e;
            }
          }
        }
      } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        W.fertig = true;
        ::close(W.fd);
        --offen;
      }
    }
    const auto jetzt = std::chrono::steady_clock::now();
    if (zeige && std::chrono::duration<double>(jetzt - letzt).count() >= 0.25) {
      letzt = jetzt;
      SimStand summe;
      for (const Worker& W : ws) {
        const SimStand& st = W.ergebnis_da ? SimStand{W.stat.spiele, W.stat.bezahlt, W.stat.gewonnen}
                                           : W.stand;
        summe.spiele += st.spiele;
        summe.bezahlt += st.bezahlt;
        summe.gewonnen += st.gewonnen;
      }
      balken(summe.spiele, o.shard_n ? sim_spiele_anteil(o.spiele, anz, erster) : o.spiele,
             summe.bezahlt, summe.gewonnen,
             std::chrono::duration<double>(jetzt - t0).count());
    }
  }
  for (Worker& W : ws) {
    int status = 0;
    ::waitpid(W.pid, &status, 0);
    if (!W.ergebnis_da && W.fehler.empty()) {
      W.fehler_code = 1;
      W.fehler = WIFSIGNALED(status) ? "a worker process died (signal " +
                                           std::to_string(WTERMSIG(status)) + ")"
                                     : "a worker process ended without results";
    }
  }
  if (zeige) std::fprintf(stderr, "\r%*s\r", 110, "");

  // Merge in worker order.
  SimStat gesamt;
  int code = 0;
  for (size_t i = 0; i < ws.size(); ++i) {
    if (!ws[i].fehler.empty()) {
      if (code == 0) {
        tool_error("simulate", (o.shard_n ? "shard " : "worker ") + std::to_string(erster + int(i) + 1) +
                                   ": " + ws[i].fehler);
        code = ws[i].fehler_code == 2 ? 2 : 1;
      }
      continue;
    }
    sim_stat_merge(&gesamt, ws[i].stat);
  }
  const std::vector<std::string> log_zeilen =
      utf8_zeilen(ws.front().fehler.empty() ? ws.front().stat.log_anfang : ws.front().log);
  if (code != 0 && !log_zeilen.empty())
    std::fprintf(stderr, "  first lines of the game's log:\n");
  if (code != 0)
    for (const std::string& z : log_zeilen) std::fprintf(stderr, "    %s\n", z.c_str());
  if (code != 0) return code;

  // The machine's figures for the report (the project has been checked).
  SimMaschine m;
  sim_maschine_lesen(o.dir, &m);

  if (o.shard_n) return teil_schreiben(gesamt, m, o);
  std::fputs(sim_bericht_text_mit_log(gesamt, m, o).c_str(), stdout);
  if (!o.json.empty()) {
    std::ofstream j(o.json, std::ios::binary | std::ios::trunc);
    j << sim_bericht_json(gesamt, m, o);
    if (!j) {
      tool_error("simulate", "cannot write '" + o.json + "'");
      return 1;
    }
  }
  if (!o.plot.empty()) {
    if (!sim_plot_schreiben(o.plot, gesamt, &fehler)) {
      tool_error("simulate", fehler);
      return 1;
    }
  }
  return 0;
}

namespace {

constexpr off_t kTeilMax = off_t(256) << 20;  // bytes of one partial result

bool teil_datei_lesen(const std::string& pfad, std::string* inhalt, std::string* fehler) {
  const int fd = ::open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *fehler = "cannot read '" + pfad + "': " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kTeilMax) {
    ::close(fd);
    *fehler = "'" + pfad + "' is not a partial result (not a regular file of at most 256 MB)";
    return false;
  }
  inhalt->resize(size_t(st.st_size));
  size_t n = 0;
  while (n < inhalt->size()) {
    const ssize_t r = ::read(fd, inhalt->data() + n, inhalt->size() - n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    n += size_t(r);
  }
  ::close(fd);
  inhalt->resize(n);
  return true;
}

}  // namespace

int verb_merge(const std::vector<std::string>& args) {
  std::string json, plot;
  std::vector<std::string> dateien;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kMergeHilfe, stdout);
      return 0;
    }
    if (a == "--json" || a == "--plot") {
      if (i + 1 >= args.size()) {
        tool_error("merge", a + " needs a value");
        return 2;
      }
      (a == "--json" ? json : plot) = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      tool_error("merge", "unknown option '" + a + "'");
      return 2;
    } else {
      dateien.push_back(a);
    }
  }
  if (dateien.empty()) {
    tool_error("merge", "no parts given (mirda-tool merge PART.json ...)");
    return 2;
  }
  std::vector<std::string> inhalte(dateien.size());
  std::string fehler;
  for (size_t i = 0; i < dateien.size(); ++i)
    if (!teil_datei_lesen(dateien[i], &inhalte[i], &fehler)) {
      tool_error("merge", fehler);
      return 2;
    }
  SimStat gesamt;
  SimMaschine m;
  SimOptionen o;
  if (!sim_teile_merge(inhalte, dateien, &gesamt, &m, &o, &fehler)) {
    tool_error("merge", fehler);
    return 2;
  }
  for (const std::string* p : {&json, &plot})
    if (!p->empty() && !schreibbar(*p)) {
      tool_error("merge", "cannot write '" + *p + "'");
      return 2;
    }
  std::fputs(sim_bericht_text_mit_log(gesamt, m, o).c_str(), stdout);
  if (!json.empty()) {
    std::ofstream j(json, std::ios::binary | std::ios::trunc);
    j << sim_bericht_json(gesamt, m, o);
    if (!j) {
      tool_error("merge", "cannot write '" + json + "'");
      return 1;
    }
  }
  if (!plot.empty() && !sim_plot_schreiben(plot, gesamt, &fehler)) {
    tool_error("merge", fehler);
    return 1;
  }
  return 0;
}
