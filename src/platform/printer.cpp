// SPDX-License-Identifier: GPL-3.0-or-later
// The BIOS printer service (int 17h) on LPT1 and LPT2. Each port either appends what
// it gets to LPT1.PRN / LPT2.PRN in the game directory, or collects a job and hands it
// to the host's spooler (`lp`, run with a fixed argument vector, no shell), or is
// offline. A job ends when the port is initialised again, when its target changes or
// the program ends, and after two seconds without a character (a spooled job only
// after a form feed). A job for a print file is appended to it at the job's end, in one
// go; its text is UTF-8 or code page 437 as the settings say. The end of a job is told
// through pc_notify.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "base/cp437.h"
#include "platform/pc_internal.h"

namespace {

struct Port {
  int target = PC_PRINTER_FILE;
  bool online = true;
  std::string job;  // the job collected so far
  int64_t last = 0;
};
Port g_port[2];

// Counts the ports with a job collected, after a job was begun or ended.
void count_jobs() { pcint::g_print_jobs = int(!g_port[0].job.empty()) + int(!g_port[1].job.empty()); }
std::string g_spooler = "lp";
PcPrintJobFn g_job_fn = nullptr;
bool g_print_utf8 = true;

constexpr uint8_t kReady = 0x90;    // not busy, selected
constexpr uint8_t kOffline = 0x28;  // I/O error, out of paper
constexpr uint8_t kTimeout = 0x01;

const char* file_name(int port) { return port == 0 ? "LPT1.PRN" : "LPT2.PRN"; }

// CP437 bytes as the print file wants them.
std::string file_text(const std::string& bytes) {
  if (!g_print_utf8) return bytes;
  std::string out;
  for (char c : bytes) {
    if ((unsigned char)c < 0x80) {
      out += c;
    } else {
      char one[2] = {c, 0};
      out += cp437::to_utf8(one);
    }
  }
  return out;
}

// A job appended to the port's print file, in one go: the file is replaced by its old
// text (copied by the kernel) and the job, never written through a link another program
// put there. A print file of PC_PRINT_FILE_ASIDE bytes or more first goes aside as
// LPT1.ALT / LPT2.ALT, so that a job never copies more than that.
bool append_file(int p, const std::string& bytes) {
  bool ok = pcint::append_by_replacing(file_name(p), file_text(bytes), p == 0 ? "LPT1.ALT" : "LPT2.ALT",
                                            PC_PRINT_FILE_ASIDE);
  std::string msg = std::string(ok ? "Gedruckt nach " : "Druck nach ") + file_name(p) +
                    (ok ? "" : " fehlgeschlagen");
  pc_notify(msg.c_str());
  return ok;
}

// Runs the spooler with the job on its standard input. The job's code page 437 text
// is handed over as UTF-8; line feeds and form feeds stay as they are.
bool spool(const std::string& job) {
  std::string text = cp437::to_utf8(job.c_str(), job.size());
  // to_utf8 stops at a NUL byte: send the rest piece by piece
  if (job.find('\0') != std::string::npos) {
    text.clear();
    for (char c : job) {
      if (c == 0) continue;
      char one[2] = {c, 0};
      text += cp437::to_utf8(one);
    }
  }
  if (g_job_fn) return g_job_fn(text);
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    dup2(fds[0], 0);
    close(fds[0]);
    close(fds[1]);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) { dup2(devnull, 1); close(devnull); }
    char a0[256];
    std::snprintf(a0, sizeof a0, "%s", g_spooler.c_str());
    char a1[] = "-s";
    char a2[] = "-t";
    char a3[] = "TALVO-MIRDA";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    execvp(a0, argv);
    _exit(127);
  }
  close(fds[0]);
  void (*old)(int) = std::signal(SIGPIPE, SIG_IGN);
  size_t off = 0;
  bool ok = true;
  while (off < text.size()) {
    ssize_t n = write(fds[1], text.data() + off, text.size() - off);
    if (n <= 0) { ok = false; break; }
    off += size_t(n);
  }
  close(fds[1]);
  std::signal(SIGPIPE, old);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void flush_port(int p) {
  Port& port = g_port[p];
  if (port.job.empty()) return;
  std::string job;
  job.swap(port.job);
  count_jobs();
  if (!spool(job)) {
    std::fprintf(stderr, "mirda: the print spooler \"%s\" did not take the job of LPT%d; "
                 "it was appended to LPT%d.PRN\n", g_spooler.c_str(), p + 1, p + 1);
    append_file(p, job);
    return;
  }
  // A front-end of its own offers the job as a file (the browser's download).
  std::string lpt = "(LPT" + std::to_string(p + 1) + ")";
  std::string msg = g_job_fn ? "Druck als Datei angeboten " + lpt
                             : "Gedruckt \x81" "ber " + g_spooler + " " + lpt;
  pc_notify(msg.c_str());
}

// The end of whatever job the port has.
void end_job(int p) {
  Port& port = g_port[p];
  if (port.job.empty()) return;
  if (port.target == PC_PRINTER_LP) {
    flush_port(p);
  } else {
    std::string job;
    job.swap(port.job);
    count_jobs();
    append_file(p, job);
  }
}

uint8_t status_of(int p) {
  if (p < 0 || p > 1) return kTimeout;
  if (!g_port[p].online || g_port[p].target == PC_PRINTER_OFFLINE) return kOffline;
  return kReady;
}

}  // namespace

namespace pcint {

int g_print_jobs = 0;

void reset_printer() {
  for (Port& p : g_port) p = Port();
  count_jobs();
  g_spooler = "lp";
  g_job_fn = nullptr;
  g_print_utf8 = true;
}

void int17(PC_REGS* r) {
  int p = r->x.dx;
  switch (r->h.ah) {
    case 0x00: {
      uint8_t st = status_of(p);
      if (st == kReady) {
        Port& port = g_port[p];
        std::string one(1, char(r->h.al));
        port.last = now();
        port.job += one;
        count_jobs();
      }
      r->h.ah = st;
      break;
    }
    case 0x01:
      if (p >= 0 && p <= 1) end_job(p);
      r->h.ah = status_of(p);
      break;
    case 0x02:
      r->h.ah = status_of(p);
      break;
    default: break;
  }
}

void printer_end_idle_jobs(int64_t t) {
  for (int p = 0; p < 2; ++p) {
    Port& port = g_port[p];
    if (port.job.empty() || t - port.last <= 2 * PC_CLOCK_HZ) continue;
    if (port.target != PC_PRINTER_LP || port.job.back() == '\f') end_job(p);
  }
}

}  // namespace pcint

void pc_host_set_printer(int port, int target) {
  if (port < 0 || port > 1) return;
  if (g_port[port].target != target) end_job(port);
  g_port[port].target = target;
}

void pc_host_set_printer_online(int port, bool online) {
  if (port >= 0 && port <= 1) g_port[port].online = online;
}

void pc_host_printer_flush() {
  for (int p = 0; p < 2; ++p) end_job(p);
}

void pc_host_set_print_utf8(bool utf8) { g_print_utf8 = utf8; }

int pc_fputc_print(int c, PC_FILE* f) {
  const unsigned char b = (unsigned char)c;
  if (!g_print_utf8 || b < 0x80) return pc_fputc(b, f);
  char one[2] = {char(b), 0};
  return pc_fputs(cp437::to_utf8(one).c_str(), f) < 0 ? -1 : b;
}

void pc_host_set_spooler(const std::string& program) { g_spooler = program; }

void pc_host_set_print_job(PcPrintJobFn fn) { g_job_fn = fn; }
