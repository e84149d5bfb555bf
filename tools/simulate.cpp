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
#include "machine_text.h"
#include "simulate.h"
#include "tool.h"

namespace fs = std::filesystem;

namespace {

// Only the text lives here: the options are parsed by sim_options_read, and the defaults quoted
// (100000 games, 1 worker, seed 1, 1000000 cycles) repeat the initialisers of SimOptions, so a
// change to one needs a change to the other.
const char kHelp[] =
    "usage: mirda-tool simulate [--dir DIR] [--games N] [--workers W] [--seed S]\n"
    "                           [--strategy auto|collect|gamble|random] [--json FILE]\n"
    "                           [--plot FILE.png] [--cycle-limit C] [--draw] [--no-progress]\n"
    "                           [--namen FILE.TXT] [--shard K/N [--part FILE]]\n"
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
    "  --namen FILE    name the win rows' symbols with those a machine description declares\n"
    "                  in its [namen] (symbol NAME = BITS) besides the default machine's\n"
    "  --shard K/N     play only the games worker K of an N-worker run plays (the same\n"
    "                  start state and share) and write them as a partial result in JSON;\n"
    "                  'mirda-tool merge' makes the report of all N parts, the same as\n"
    "                  --workers N on one machine gives (the speed figures aside)\n"
    "  --part FILE     the partial result into FILE (default: standard output)\n";

const char kMergeHelp[] =
    "usage: mirda-tool merge [--json FILE] [--plot FILE.png] PART.json ...\n"
    "\n"
    "Reads the partial results of 'mirda-tool simulate --shard K/N' (one per shard, in any\n"
    "order), checks that they belong to one run (the same machine, seed, strategy, games,\n"
    "drawing and N, every shard once), adds their counts up exactly and prints the report\n"
    "that 'mirda-tool simulate --workers N' prints for the same run on one machine. The\n"
    "speed figures are those of the parts: host time summed, and the slowest shard. The win\n"
    "rows are named as the parts name them (simulate --shard ... --namen FILE); parts that\n"
    "name them differently are refused.\n"
    "\n"
    "  --json FILE     the report as JSON as well\n"
    "  --plot FILE     a PNG: the payout ratio over the games, money won per game\n";

// ---------------------------------------------------------------------------------------
// Frames on a worker's pipe: a type byte, a 32-bit length, the payload.
constexpr char kProgress = 'P';
// The payload is what sim_stats_pack makes.
constexpr char kResult = 'R';
// The payload is built by abort_frame and taken apart again in the read loop of verb_simulate.
constexpr char kError = 'E';

// The length goes out low byte first: a progress payload of 24 bytes becomes 'P', 24, 0, 0, 0 and
// the payload, 29 bytes in all. A pipe may take only part of a write, so the loop goes on from
// where the last one stopped. On any error but an interrupted call it gives up silently; the
// parent then never sees that frame complete.
void frame_write(int fd, char kind, const std::string& usable) {
  std::string b;
  b.push_back(kind);
  const uint32_t n = uint32_t(usable.size());
  for (int i = 0; i < 4; ++i) b.push_back(char((n >> (8 * i)) & 0xFF));
  b += usable;
  size_t p = 0;
  while (p < b.size()) {
    ssize_t w = ::write(fd, b.data() + p, b.size() - p);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += size_t(w);
  }
}

// Takes one complete frame off the front of `buffer`.
bool frame_take(std::string* buffer, char* kind, std::string* usable) {
  // Type and length take five bytes. While the header or the payload is incomplete, nothing is
  // consumed and the outputs stay untouched, so the caller simply appends more bytes and asks
  // again.
  if (buffer->size() < 5) return false;
  uint32_t n = 0;
  // The step through uint8_t matters where char is signed: a byte such as 0xF0 would otherwise be
  // sign-extended and set all the higher bits of the length.
  for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t((*buffer)[1 + i])) << (8 * i);
  if (buffer->size() < 5 + size_t(n)) return false;
  *kind = (*buffer)[0];
  *usable = buffer->substr(5, n);
  // The next frame, if one has arrived, now starts at offset 0, which lets the caller loop until
  // false.
  buffer->erase(0, 5 + size_t(n));
  return true;
}

// Three 64-bit counts, low byte first, 24 bytes in all. The order games, paid, won must match
// progress_unpack and the member order of SimProgress.
std::string progress_pack(const SimProgress& st) {
  std::string b;
  for (uint64_t v : {st.games, st.paid, st.won})
    for (int i = 0; i < 8; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
  return b;
}

// A payload that is too short is no error: counts that are not wholly there stay 0.
SimProgress progress_unpack(const std::string& b) {
  uint64_t v[3] = {};
  for (int k = 0; k < 3 && b.size() >= size_t(8 * (k + 1)); ++k)
    for (int i = 0; i < 8; ++i) v[k] |= uint64_t(uint8_t(b[8 * k + i])) << (8 * i);
  return SimProgress{v[0], v[1], v[2]};
}

// A worker reports its progress at most five times a second.
int g_progress_fd = -1;

// A worker that cannot go on: status digit, message, a zero byte, the log's first lines.
void abort_frame(char code, const std::string& text, const std::vector<std::string>& log) {
  // Example: status 2, text "no project" and two log lines give "2no project", a zero byte, then
  // "line a\nline b". The text must hold no zero byte itself, as the parent cuts at the first one.
  std::string b(1, code);
  b += text;
  b.push_back('\0');
  for (size_t i = 0; i < log.size(); ++i) {
    if (i) b.push_back('\n');
    b += log[i];
  }
  frame_write(g_progress_fd, kError, b);
}

// The callback sim_run's abort path uses, with status 1. The verb's prefix is cut from the text
// because the parent hands the message to tool_error together with the verb.
void abort_send(const std::string& text, const std::vector<std::string>& log) {
  const std::string prefix = "mirda-tool simulate: ";
  abort_frame('1', text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text, log);
}
// Calls that come less than 200 ms after the last one sent are dropped, not queued, so the last
// counts the parent holds may lag behind the worker. The static time is per process, hence per
// worker.
void progress_send(const SimProgress& st, void*) {
  static auto last = std::chrono::steady_clock::time_point{};
  const auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(200)) return;
  last = now;
  frame_write(g_progress_fd, kProgress, progress_pack(st));
}

// ---------------------------------------------------------------------------------------
// Progress bar.

std::string duration_text(double s) {
  // A negative time is how progress_bar says that no rate is known yet; very long estimates get
  // the same dashes.
  if (s < 0 || s > 1e7) return "--:--";
  // Rounded to the nearest second: 59.6 becomes 60 and prints as 1:00, 3725 prints as 1:02:05.
  const long t = long(s + 0.5);
  char b[32];
  if (t >= 3600)
    std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", t / 3600, (t / 60) % 60, t % 60);
  else
    std::snprintf(b, sizeof b, "%ld:%02ld", t / 60, t % 60);
  return b;
}

// Redraws one line in place: the carriage return goes back to its start, and the trailing blanks
// cover the end of a slightly longer line before it. A total of 0 counts as complete, and nothing
// paid yet gives a ratio of 0 instead of a division by zero.
void progress_bar(uint64_t done, uint64_t total, uint64_t paid, uint64_t won, double sec) {
  const int width = 30;
  const double f = total ? double(done) / double(total) : 1.0;
  std::string bar(size_t(width), '.');
  for (int i = 0; i < int(f * width) && i < width; ++i) bar[size_t(i)] = '#';
  const double rate = sec > 0 ? double(done) / sec : 0;
  const double rest = rate > 0 ? double(total - done) / rate : -1;
  std::fprintf(stderr, "\r[%s] %3.0f%% %llu/%llu games  %.0f games/s  ratio %.2f%%  left %s  ",
               bar.c_str(), 100 * f, static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total), rate,
               paid ? 100.0 * double(won) / double(paid) : 0.0, duration_text(rest).c_str());
  std::fflush(stderr);
}

// Lines of the game's log (CP437) for the terminal.
std::vector<std::string> utf8_lines(const std::vector<std::string>& log) {
  std::vector<std::string> z;
  for (const std::string& l : log) z.push_back(cp437::to_utf8(l.c_str(), l.size()));
  return z;
}

// A file the report can be written to (tried before the games are played).
bool writable(const std::string& path) {
  // Append mode leaves the content of an existing file alone. A file that the test itself created
  // is removed again, so a run that fails later leaves no empty report behind.
  std::error_code ec;
  const bool present = fs::exists(path, ec);
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return false;
  std::fclose(f);
  if (!present) fs::remove(path, ec);
  return true;
}

// Interrupt or termination of the parent: the workers are ended.
volatile sig_atomic_t g_abort = 0;
// The handler only stores the signal number, which is all that is done in signal context; the poll
// loop sees it and ends the workers.
void abort_signal(int sig) { g_abort = sig; }

// The partial result of a shard: to standard output, or into the file (whole or not at
// all: written beside it and renamed).
int part_write(const SimStats& s, const SimMachine& m, const SimOptions& o) {
  const std::string j = sim_part_json(s, m, o);
  if (o.part.empty()) {
    std::fputs(j.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The new file lies in the same directory as its target, so the rename stays within one file
  // system and replaces the old file in one step.
  const std::string fresh = o.part + ".neu";
  std::FILE* f = std::fopen(fresh.c_str(), "wb");
  bool ok = f && std::fwrite(j.data(), 1, j.size(), f) == j.size();
  // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
  // write.
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(fresh.c_str(), o.part.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(fresh.c_str());
    tool_error("simulate", "cannot write '" + o.part + "'");
    return 1;
  }
  return 0;
}

// The parent's view of one child process. It ends up with either have_result and stat, or a
// non-empty error; the merge goes by error alone.
struct Worker {
  pid_t pid = -1;
  // The read end of the worker's pipe, closed by the parent when done is set.
  int fd = -1;
  // Bytes received that do not yet make a whole frame.
  std::string buffer;
  // The last counts received from the worker; a value here, not a callback as in SimRun.
  SimProgress progress_fn;
  bool done = false;
  bool have_result = false;
  SimStats stat;
  std::string error;
  std::vector<std::string> log;  // the log's first lines when it failed
  // The status sim_run returned, or 1; 2 (no usable project) is passed on as the exit status.
  int error_status = 0;
};

}  // namespace

// Checks everything that can fail cheaply, forks the workers, gathers their frames until each pipe
// is closed, then merges and reports. Misuse and an unusable project give 2, a failed run or
// report 1, an interrupt 128 plus the signal number.
int verb_simulate(const std::vector<std::string>& args) {
  SimOptions o;
  std::string error;
  bool help = false;
  if (!sim_options_read(args, &o, &error, &help)) {
    tool_error("simulate", error);
    return 2;
  }
  if (help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // Checked once before forking, so that a bad directory gives one message and not one from each
  // worker.
  if (!sim_project_check(o.dir, &error)) {
    tool_error("simulate", error);
    return 2;
  }
  MachineNames names;
  if (!machine_symbol_names(o.names, &names, &error)) {
    tool_error("simulate", error);
    return 2;
  }
  for (const std::string* p : {&o.json, &o.plot, &o.part})
    if (!p->empty() && !writable(*p)) {
      tool_error("simulate", "cannot write '" + *p + "'");
      return 2;
    }

  // Every worker reads the game directory in place and writes nothing into it (the
  // reports the game would log come back with the results).
  // A shard plays worker K of an N-worker run, alone.
  const int workers = o.shard_n ? o.shard_n : o.worker;
  // Worker numbers count from 0 inside and from 1 for the user: --shard 3/8 gives workers = 8,
  // first = 2 and a single entry in ws, which plays as worker 2 of 8.
  const int first = o.shard_n ? o.shard_k - 1 : 0;
  // Taken from the games of the whole run, also for a shard; batches of different sizes could not
  // be merged.
  const uint64_t batch = sim_batch_size(o.games);
  std::vector<Worker> ws(size_t(o.shard_n ? 1 : o.worker));
  // Output still buffered would be copied into each child by the fork and might be written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  // Ends the workers started so far and reaps them. The test for a positive pid is essential:
  // entries not yet forked hold -1, and kill with -1 signals every process the user may signal.
  auto give_up = [&](const std::string& text, int status) {
    for (const Worker& W : ws)
      if (W.pid > 0) ::kill(W.pid, SIGTERM);
    for (const Worker& W : ws)
      if (W.pid > 0) ::waitpid(W.pid, nullptr, 0);
    if (!text.empty()) tool_error("simulate", text);
    return status;
  };
  struct sigaction sa {};
  sa.sa_handler = abort_signal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  for (int i = 0; i < int(ws.size()); ++i) {
    // The worker's number in the whole run; games share, start state and key seed depend on it,
    // which is why a shard plays the same games as that worker does in an undivided run.
    const int w = first + i;
    int p[2];
    if (::pipe(p) != 0) return give_up("cannot make a pipe", 1);
    const pid_t pid = ::fork();
    if (pid < 0) return give_up("cannot start a worker process", 1);
    if (pid == 0) {
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGTERM, SIG_DFL);
      ::close(p[0]);
      // The fork copied the parent's read ends of the earlier pipes. Closed here, they leave the
      // parent as the only reader of those pipes.
      for (int v = 0; v < i; ++v) ::close(ws[size_t(v)].fd);
      g_progress_fd = p[1];
      SimRun l;
      l.dir = o.dir;
      l.abort_fn = abort_send;
      l.games = sim_games_share(o.games, workers, w);
      l.start_state = sim_start_state(o.seed, w);
      l.batch = batch;
      l.stretches = sim_stretch_size(o.games, workers);
      l.strategy = o.strategy;
      l.draw = o.draw;
      l.cycle_limit = o.cycle_limit;
      // The worker number goes into the mix, so with the random strategy workers of one run press
      // different keys, yet the same seed repeats them.
      l.random_seed = sim_splitmix(o.seed ^ (0xA5A5A5A5ULL + uint64_t(w)));
      l.progress_fn = progress_send;
      SimStats s;
      SimMachine m;
      std::string f;
      const int r = sim_run(l, &s, &m, &f);
      if (r != 0) {
        // The status travels as one digit, which the parent turns back by subtracting '0'.
        abort_frame(char('0' + r), f, s.log_head);
      } else {
        frame_write(p[1], kResult, sim_stats_pack(s));
      }
      ::close(p[1]);
      // Leaves without exit handlers or flushing the stdio buffers inherited from the parent. The
      // status is 0 even after a failure, since the error frame has already told it.
      _exit(0);
    }
    ::close(p[1]);
    // The parent's copy of the write end had to be closed first: as long as any process holds it
    // open, the read never reports end of file and the collecting loop would not finish. It also
    // keeps later children from inheriting it.
    ws[size_t(i)].pid = pid;
    ws[size_t(i)].fd = p[0];
  }

  // Collect the frames; show the progress.
  const bool show = o.progress && ::isatty(2);
  const auto t0 = std::chrono::steady_clock::now();
  auto last = t0;
  size_t open_count = ws.size();
  while (open_count > 0) {
    // Rebuilt each round from the pipes still open; wi[k] gives the worker that belongs to pf[k],
    // as the two numberings drift apart once a worker is done.
    std::vector<pollfd> pf;
    std::vector<size_t> wi;
    for (size_t i = 0; i < ws.size(); ++i)
      if (!ws[i].done) {
        pf.push_back(pollfd{ws[i].fd, POLLIN, 0});
        wi.push_back(i);
      }
    // The timeout of 200 ms lets the bar and the interrupt flag be looked at even when no worker
    // sends anything.
    const int r = ::poll(pf.data(), nfds_t(pf.size()), 200);
    if (g_abort) {
      if (show) std::fprintf(stderr, "\n");
      return give_up("interrupted", 128 + int(g_abort));
    }
    if (r < 0 && errno != EINTR) break;
    for (size_t k = 0; k < pf.size(); ++k) {
      // A hang-up is read like data: bytes may still be waiting in the pipe, and only a read of 0
      // marks the end.
      if (!(pf[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& W = ws[wi[k]];
      char b[65536];
      const ssize_t n = ::read(W.fd, b, sizeof b);
      if (n > 0) {
        W.buffer.append(b, size_t(n));
        char kind;
        std::string usable;
        // One read can bring several frames or a piece of one; a large result is put together over
        // many rounds.
        while (frame_take(&W.buffer, &kind, &usable)) {
          if (kind == kProgress) {
            W.progress_fn = progress_unpack(usable);
          } else if (kind == kResult) {
            W.have_result = sim_stats_unpack(usable, &W.stat);
            if (!W.have_result) W.error = "a worker sent results that cannot be read";
          } else if (kind == kError && !usable.empty()) {
            W.error_status = usable[0] - '0';
            // The message, then after a zero byte the first lines of the log.
            const size_t null = usable.find('\0');
            // The text lies between the status digit and the zero byte: in "1abc" with the zero
            // byte at 4, it is 3 bytes from offset 1.
            W.error = usable.substr(1, null == std::string::npos ? std::string::npos : null - 1);
            W.log.clear();
            size_t p = null;
            // p stands on the separator before the next line: first the zero byte, then each
            // newline. After the last line find gives npos and the loop ends; with nothing after
            // the zero byte it does not start.
            while (p != std::string::npos && p + 1 < usable.size()) {
              const size_t e = usable.find('\n', p + 1);
              W.log.push_back(usable.substr(p + 1, e == std::string::npos ? e : e - p - 1));
              p = e;
            }
          }
        }
      } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        W.done = true;
        ::close(W.fd);
        --open_count;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (show && std::chrono::duration<double>(now - last).count() >= 0.25) {
      last = now;
      SimProgress sum;
      for (const Worker& W : ws) {
        // Once the result is there its final counts are used, because the last progress frame may
        // have been dropped by the 200 ms limit.
        const SimProgress& st = W.have_result ? SimProgress{W.stat.games, W.stat.paid, W.stat.won}
                                           : W.progress_fn;
        sum.games += st.games;
        sum.paid += st.paid;
        sum.won += st.won;
      }
      // A shard's bar runs to its own share of the games, not to those of the whole run.
      progress_bar(sum.games, o.shard_n ? sim_games_share(o.games, workers, first) : o.games,
             sum.paid, sum.won,
             std::chrono::duration<double>(now - t0).count());
    }
  }
  for (Worker& W : ws) {
    int status = 0;
    ::waitpid(W.pid, &status, 0);
    // A worker that was killed or left early sent neither result nor error; without a message here
    // it would be merged as an empty run.
    if (!W.have_result && W.error.empty()) {
      W.error_status = 1;
      W.error = WIFSIGNALED(status) ? "a worker process died (signal " +
                                           std::to_string(WTERMSIG(status)) + ")"
                                     : "a worker process ended without results";
    }
  }
  // Overwrites the bar with 110 blanks, so that the report starts on a clean line.
  if (show) std::fprintf(stderr, "\r%*s\r", 110, "");

  // Merge in worker order.
  SimStats total;
  int code = 0;
  for (size_t i = 0; i < ws.size(); ++i) {
    if (!ws[i].error.empty()) {
      // Only the first failure in worker order is reported and sets the exit status; the later
      // ones are passed over.
      if (code == 0) {
        tool_error("simulate", (o.shard_n ? "shard " : "worker ") + std::to_string(first + int(i) + 1) +
                                   ": " + ws[i].error);
        code = ws[i].error_status == 2 ? 2 : 1;
      }
      continue;
    }
    // The order counts: the lists of batches and stretches per worker are kept in worker order,
    // and the log lines kept are those of the first part.
    sim_stats_merge(&total, ws[i].stat);
  }
  const std::vector<std::string> log_lines =
      utf8_lines(ws.front().error.empty() ? ws.front().stat.log_head : ws.front().log);
  if (code != 0 && !log_lines.empty())
    std::fprintf(stderr, "  first lines of the game's log:\n");
  if (code != 0)
    for (const std::string& z : log_lines) std::fprintf(stderr, "    %s\n", z.c_str());
  // One failed worker means no report at all: the counts left would cover fewer games than were
  // asked for.
  if (code != 0) return code;

  // The machine's figures for the report (the project has been checked).
  SimMachine m;
  sim_machine_read(o.dir, &m, &names);

  // A shard ends here with its partial result; the win rows' names just read into m go along with
  // it.
  if (o.shard_n) return part_write(total, m, o);
  std::fputs(sim_report_text_with_log(total, m, o).c_str(), stdout);
  if (!o.json.empty()) {
    std::ofstream j(o.json, std::ios::binary | std::ios::trunc);
    j << sim_report_json(total, m, o);
    if (!j) {
      tool_error("simulate", "cannot write '" + o.json + "'");
      return 1;
    }
  }
  if (!o.plot.empty()) {
    if (!sim_plot_write(o.plot, total, &error)) {
      tool_error("simulate", error);
      return 1;
    }
  }
  return 0;
}

namespace {

constexpr size_t kPartMax = size_t(256) << 20;  // bytes of one partial result

// Relies on errno as tool_read_file leaves it: EINVAL and EFBIG are told as a file of the wrong
// kind or size, anything else by the system's own text.
bool part_file_read(const std::string& path, std::string* content, std::string* error) {
  if (tool_read_file(path, content, kPartMax)) return true;
  if (errno == EINVAL || errno == EFBIG)
    *error = "'" + path + "' is not a partial result (not a regular file of at most 256 MB)";
  else
    *error = "cannot read '" + path + "': " + std::strerror(errno);
  return false;
}

}  // namespace

// Plays nothing: o, m and total all come from the parts, and the reports are then made by the same
// functions as in verb_simulate. Bad arguments and parts that do not fit together give 2, a report
// that cannot be written 1.
int verb_merge(const std::vector<std::string>& args) {
  std::string json, plot;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kMergeHelp, stdout);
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
      // A lone "-" also lands here, as an ordinary file name.
      files.push_back(a);
    }
  }
  if (files.empty()) {
    tool_error("merge", "no parts given (mirda-tool merge PART.json ...)");
    return 2;
  }
  // Same index as files, so that contents[i] stays paired with its name in sim_parts_merge.
  std::vector<std::string> contents(files.size());
  std::string error;
  for (size_t i = 0; i < files.size(); ++i)
    if (!part_file_read(files[i], &contents[i], &error)) {
      tool_error("merge", error);
      return 2;
    }
  SimStats total;
  SimMachine m;
  SimOptions o;
  if (!sim_parts_merge(contents, files, &total, &m, &o, &error)) {
    tool_error("merge", error);
    return 2;
  }
  // Tried before the report is printed, so an unwritable path ends the verb without any output on
  // standard output.
  for (const std::string* p : {&json, &plot})
    if (!p->empty() && !writable(*p)) {
      tool_error("merge", "cannot write '" + *p + "'");
      return 2;
    }
  std::fputs(sim_report_text_with_log(total, m, o).c_str(), stdout);
  if (!json.empty()) {
    std::ofstream j(json, std::ios::binary | std::ios::trunc);
    j << sim_report_json(total, m, o);
    if (!j) {
      tool_error("merge", "cannot write '" + json + "'");
      return 1;
    }
  }
  if (!plot.empty() && !sim_plot_write(plot, total, &error)) {
    tool_error("merge", error);
    return 1;
  }
  return 0;
}
