// SPDX-License-Identifier: GPL-3.0-or-later
// Clock and the waiting rules of the stand-in PC: machine time in timer clocks, the
// time of day with hundredths that change at timer ticks, calendar seconds, the idle
// poll rule, the host pump, the close request and the program's exit.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/pc_internal.h"

namespace {

bool g_realtime = false;
int64_t g_vclock = 0;  // virtual machine time in clocks
std::chrono::steady_clock::time_point g_real_start = std::chrono::steady_clock::now();
int64_t g_epoch = 0;        // calendar seconds at machine time 0
int64_t g_tick_base = 0;    // timer ticks since local midnight at machine time 0
int64_t g_base_rem = 0;     // clocks into that tick at machine time 0
int64_t g_last_tod_tick = -1;  // tick of the last time-of-day read (-1: none yet)
PcPumpFn g_pump = nullptr;
bool g_pump_waits_only = false;  // the pump is not called for polls that do not wait
bool g_close_handled = false;
int64_t g_close_time = 0;
void (*g_close_handler)() = nullptr;
PcExitFn g_exit_hook = nullptr;
bool g_in_pump = false;
int g_repeats = 0;         // same-tick clock reads in a row without a poll between
int64_t g_starve_since = -1;  // machine time since which the program waits for input
bool (*g_more_input)() = nullptr;

constexpr int64_t kDayClocks = int64_t(86400) * PC_CLOCK_HZ;

// The time of day of the last clock read: its tick, its clocks into the second and the
// time it gave. A read of the same tick gives it again; one a tick later steps it on
// instead of dividing again.
struct TodCache {
  bool valid = false;
  int64_t tick = 0;
  int64_t rest = 0;  // clocks into the second
  PC_TIME time{};
};
TodCache g_tod;

void time_of_day(int64_t tick, PC_TIME* t);

void set_epoch_base(int64_t epoch) {
  g_epoch = epoch;
  time_t tt = time_t(epoch);
  struct tm lt {};
  localtime_r(&tt, &lt);
  int64_t clocks = (int64_t(lt.tm_hour) * 3600 + lt.tm_min * 60 + lt.tm_sec) * PC_CLOCK_HZ;
  g_tick_base = clocks / PC_TICK_CLOCKS;
  g_base_rem = clocks % PC_TICK_CLOCKS;
  g_tod.valid = false;
}

// Whether polls that do not wait call the pump: kept with the pump and its mode.
void pump_setting_changed() {
  pcint::g_poll.poll_limit = g_pump != nullptr && !g_pump_waits_only ? 0 : PC_IDLE_POLLS;
}

void call_pump(int64_t deadline, bool wait) {
  if (!g_pump || g_in_pump) return;
  g_in_pump = true;
  g_pump(deadline, wait);
  g_in_pump = false;
}

// Tick of the day of machine time t (counted from machine time 0's tick). Neither is
// ever negative.
int64_t tick_of(int64_t t) { return int64_t(uint64_t(g_base_rem + t) / PC_TICK_CLOCKS); }

}  // namespace

namespace pcint {

PollState g_poll;

int64_t now() {
  if (!g_realtime) return g_vclock;
  auto d = std::chrono::steady_clock::now() - g_real_start;
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return int64_t((__int128)ns * PC_CLOCK_HZ / 1000000000);
}

void reset_clock() {
  g_realtime = false;
  g_vclock = 0;
  g_real_start = std::chrono::steady_clock::now();
  set_epoch_base(int64_t(std::time(nullptr)));
  g_last_tod_tick = -1;
  g_poll.idle = 0;
  g_pump = nullptr;
  g_pump_waits_only = false;
  pump_setting_changed();
  g_poll.close = false;
  g_close_handled = false;
  g_close_time = 0;
  g_close_handler = nullptr;
  g_exit_hook = nullptr;
  g_in_pump = false;
  g_poll.polled = false;
  g_repeats = 0;
  g_starve_since = -1;
  g_more_input = nullptr;
}

void pump_nowait() {
  if (!g_pump_waits_only) call_pump(now(), false);
}

}  // namespace pcint

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void close_overdue() {
  std::fprintf(stderr, "mirda: the program did not end after the close request\n");
  pc_exit(3);
}

// Virtual time passes until `deadline`: the wait of wait_until without a host sleep, and
// the one of a clock read that waits for its next tick.
[[gnu::always_inline]] inline void wait_virtual(int64_t deadline) {
  if (deadline > g_vclock) g_vclock = deadline;
  pcint::printer_idle(g_vclock);
  call_pump(g_vclock, true);
  // A program that keeps running long after a close request in virtual time would
  // otherwise spin for ever: end it.
  if (pcint::g_poll.close && g_vclock - g_close_time > 600 * PC_CLOCK_HZ) close_overdue();
}

}  // namespace

namespace pcint {

void wait_until(int64_t deadline) {
  if (!g_realtime) {
    wait_virtual(deadline);
    return;
  }
  printer_idle(now());
  if (g_pump && !g_in_pump) {
    call_pump(deadline, true);
    return;
  }
  int64_t t = now();
  if (deadline <= t) return;
  int64_t ns = int64_t((__int128)(deadline - t) * 1000000000 / PC_CLOCK_HZ);
  struct timespec ts{time_t(ns / 1000000000), long(ns % 1000000000)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    if (g_poll.close) break;
  }
}

void clock_read_seen() { g_poll.idle = 0; }

void note_poll() { g_poll.polled = true; }

void note_input() { g_starve_since = -1; }

// A program that waits for input (a blocking key read, or polling with the pointer
// shown as every modal box does) while no input is to come would wait for ever in
// virtual time: after ten minutes of it, a close request.
void starve_check() {
  if (g_realtime || g_poll.close) return;
  bool more = g_more_input ? g_more_input() : g_pump != nullptr;
  if (more) {
    g_starve_since = -1;
    return;
  }
  int64_t t = g_vclock;
  if (g_starve_since < 0) {
    g_starve_since = t;
  } else if (t - g_starve_since > 600 * PC_CLOCK_HZ) {
    std::fprintf(stderr, "mirda: the program waits for input and none is to come: close request\n");
    pc_host_request_close();
  }
}

void idle_poll_rest() {
  if (g_poll.idle >= PC_IDLE_POLLS) {
    g_poll.idle = 0;
    check_close();
    if (pointer_shown()) starve_check();
    wait_until(pc_host_next_tick_clock());
  } else {
    pump_nowait();
  }
}

bool check_close() {
  if (!g_poll.close) return false;
  if (!g_close_handled) {
    g_close_handled = true;
    if (g_close_handler) g_close_handler();
  }
  return true;
}

}  // namespace pcint

namespace {
const bool g_clock_power_on = (set_epoch_base(int64_t(std::time(nullptr))), true);
}  // namespace

// ---------------------------------------------------------------------------------------
// The program's side

void pc_gettime(PC_TIME* t) {
  using namespace pcint;
  int64_t tick = tick_of(now());
  // A read that repeats the tick of the read before waits for the next tick when the
  // program polled in between (keyboard, mouse, 3DAh), or when it is the 32nd such read
  // in a row: a polling loop sees every tick, a log line costs no time.
  if (tick != g_last_tod_tick) {
    g_repeats = 0;
  } else if (g_poll.polled || ++g_repeats >= 32) {
    g_repeats = 0;
    if (g_poll.close) check_close();
    // Wait for the next tick edge: machine time where (g_base_rem + t) reaches the
    // next multiple of a tick.
    const int64_t edge = (tick + 1) * PC_TICK_CLOCKS - g_base_rem;
    if (g_realtime)
      wait_until(edge);
    else
      wait_virtual(edge);
    tick = tick_of(now());
  }
  g_poll.polled = false;
  g_poll.idle = 0;      // the clock was read
  g_starve_since = -1;  // a program that watches the clock is not stuck on input
  g_last_tod_tick = tick;
  time_of_day(tick, t);
}

namespace {

// Time of day at tick `tick` (counted from machine time 0's tick).
void time_of_day(int64_t tick, PC_TIME* t) {
  TodCache& c = g_tod;
  if (c.valid && tick == c.tick) {
    *t = c.time;
    return;
  }
  int second;
  if (c.valid && tick == c.tick + 1) {
    // One tick on: fewer clocks than a second, so at most one carry into the seconds;
    // midnight of the seconds is midnight of the clocks.
    c.rest += PC_TICK_CLOCKS;
    second = c.time.second;
    if (c.rest >= PC_CLOCK_HZ) {
      c.rest -= PC_CLOCK_HZ;
      if (++second == 60) {
        second = 0;
        if (++c.time.minute == 60) {
          c.time.minute = 0;
          if (++c.time.hour == 24) c.time.hour = 0;
        }
      }
    }
  } else {
    int64_t clk = ((g_tick_base + tick) * PC_TICK_CLOCKS) % kDayClocks;
    int64_t secs = clk / PC_CLOCK_HZ;
    c.time.hour = uint8_t(secs / 3600);
    c.time.minute = uint8_t(secs / 60 % 60);
    second = int(secs % 60);
    c.rest = clk % PC_CLOCK_HZ;
    c.valid = true;
  }
  c.tick = tick;
  c.time.second = uint8_t(second);
  // The rest is below PC_CLOCK_HZ: times 100 it fits 32 bits.
  c.time.hundredths = uint8_t(uint32_t(c.rest) * 100u / uint32_t(PC_CLOCK_HZ));
  *t = c.time;
}

}  // namespace

void pc_getdate(PC_DATE* d) {
  time_t tt = time_t(pc_time());
  struct tm lt {};
  localtime_r(&tt, &lt);
  d->year = uint16_t(lt.tm_year + 1900);
  d->month = uint8_t(lt.tm_mon + 1);
  d->day = uint8_t(lt.tm_mday);
}

int32_t pc_time() { return int32_t(g_epoch + pcint::now() / PC_CLOCK_HZ); }

uint32_t pc_ticks() { return uint32_t(tick_of(pcint::now())); }

bool pc_close_requested() { return pcint::g_poll.close; }

void pc_set_close_handler(void (*handler)()) { g_close_handler = handler; }

void pc_exit(int status) {
  pc_host_printer_flush();
  std::fflush(stdout);
  pc_run_end(status);
  std::exit(status);
}

// ---------------------------------------------------------------------------------------
// The host's side

void pc_host_set_realtime(bool realtime) {
  if (realtime == g_realtime) return;
  if (realtime) {
    // Continue from the current virtual time.
    g_real_start = std::chrono::steady_clock::now() -
                   std::chrono::nanoseconds(int64_t((__int128)g_vclock * 1000000000 / PC_CLOCK_HZ));
  } else {
    g_vclock = pcint::now();
  }
  g_realtime = realtime;
}

bool pc_host_realtime() { return g_realtime; }

void pc_host_set_epoch(int64_t unix_seconds) {
  set_epoch_base(unix_seconds - pcint::now() / PC_CLOCK_HZ);
}

int64_t pc_host_clock() { return pcint::now(); }

void pc_host_advance_clocks(int64_t n) {
  if (n <= 0) return;
  if (g_realtime) return;
  pcint::wait_until(g_vclock + n);
}

void pc_host_advance_ticks(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    int64_t tick = tick_of(pcint::now());
    int64_t edge = (tick + 1) * PC_TICK_CLOCKS - g_base_rem;
    if (g_realtime) return;
    pcint::wait_until(edge);
  }
}

void pc_host_set_pump(PcPumpFn pump) {
  g_pump = pump;
  pump_setting_changed();
}

void pc_host_set_pump_waits_only(bool waits_only) {
  g_pump_waits_only = waits_only;
  pump_setting_changed();
}

void pc_host_set_input_source(bool (*more_to_come)()) { g_more_input = more_to_come; }

int64_t pc_host_next_tick_clock() {
  int64_t tick = tick_of(pcint::now());
  return (tick + 1) * PC_TICK_CLOCKS - g_base_rem;
}

void pc_host_request_close() {
  if (!pcint::g_poll.close) g_close_time = pcint::now();
  pcint::g_poll.close = true;
}

void pc_host_set_exit_hook(PcExitFn hook) { g_exit_hook = hook; }

PcExitFn pcint::exit_hook() { return g_exit_hook; }
