// SPDX-License-Identifier: GPL-3.0-or-later
// Virtual time: ticks, time of day, retrace, and the waits that make time pass.
#include <ctime>
#include <vector>

#include "support/pc_fixture.h"

namespace {

int hundredths_stamp() {
  PC_TIME t;
  pc_gettime(&t);
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

bool key_waiting() {
  PC_REGS r{};
  r.h.ah = 0x01;
  pc_int86(0x16, &r);
  return !(r.x.flags & PC_FLAG_ZERO);
}

int g_handler_calls = 0;
void handler() { ++g_handler_calls; }

}  // namespace

class Time : public PcFixture {};

TEST_F(Time, AClockReadOncePerPassSeesEveryTickOnce) {
  int last = hundredths_stamp();
  uint32_t t0 = pc_ticks();
  for (int pass = 1; pass <= 1000; ++pass) {
    key_waiting();  // a game loop pass: keyboard, mouse, clock
    PC_REGS r{};
    r.x.ax = 3;
    pc_int86(0x33, &r);
    pc_int86(0x33, &r);
    int now = hundredths_stamp();
    ASSERT_NE(now, last) << "pass " << pass;
    ASSERT_EQ(pc_ticks() - t0, uint32_t(pass)) << "one tick a pass, none skipped";
    last = now;
  }
}

TEST_F(Time, ReadingTheClockWithoutPollingCostsNoTimeButAClockLoopStillMoves) {
  hundredths_stamp();
  uint32_t t0 = pc_ticks();
  for (int i = 0; i < 20; ++i) {  // a burst of log lines, each with its time stamp
    PC_FILE* f = pc_fopen("LOG.TXT", "ab");
    pc_fputs("x\n", f);
    pc_fclose(f);
    hundredths_stamp();
  }
  EXPECT_EQ(pc_ticks(), t0);
  // A loop that only watches the clock (drawing on the way) gets its tick after 32 reads.
  int s0 = hundredths_stamp();
  int n = 0;
  while (hundredths_stamp() == s0) pc_vram_write(0, uint8_t(++n));
  EXPECT_EQ(pc_ticks(), t0 + 1);
  EXPECT_LE(n, 32);
  // One idle poll between two reads makes the second wait.
  hundredths_stamp();
  key_waiting();
  hundredths_stamp();
  EXPECT_EQ(pc_ticks(), t0 + 2);
}

TEST_F(Time, AWaitForInputThatNeverComesEndsInACloseRequest) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(pc_getch(), 27);
  EXPECT_TRUE(pc_close_requested());
  EXPECT_NEAR(pc_ticks() / 18.2065, 600, 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none is to come"), std::string::npos);
}

TEST_F(Time, AGameLoopWithoutInputRunsOnForHours) {
  // keyboard, mouse and clock each pass, no input: an hour of virtual time
  uint32_t end = pc_ticks() + 65543;
  PC_REGS r{};
  while (pc_ticks() < end) {
    key_waiting();
    r.x.ax = 3;
    pc_int86(0x33, &r);
    hundredths_stamp();
  }
  EXPECT_FALSE(pc_close_requested());
  // A modal box waits with the pointer shown: that wait does end.
  r.x.ax = 1;
  pc_int86(0x33, &r);
  testing::internal::CaptureStderr();
  while (!key_waiting()) {
    r.x.ax = 3;
    pc_int86(0x33, &r);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(pc_close_requested());
}

TEST_F(Time, TicksRunAt18Point2PerSecond) {
  // The time of day comes from the tick count: it stands at the start of the tick that
  // holds 12:00:00.
  int s0 = hundredths_stamp();
  EXPECT_LE(s0, 12 * 360000);
  EXPECT_GT(s0, 12 * 360000 - 6);
  int32_t cal0 = pc_time();
  EXPECT_EQ(cal0, PC_FIXTURE_EPOCH);
  ticks(1821);  // 1821 * 65536 / 1193182 = 100.02 s
  int s1 = hundredths_stamp();
  EXPECT_NEAR(s1 - s0, 10002, 6);
  EXPECT_EQ(pc_time() - cal0, 100);
  PC_DATE d;
  pc_getdate(&d);
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 15);
}

TEST_F(Time, TimeOfDayFollowsTheTicksAcrossMidnight) {
  // Five seconds before local midnight; tick after tick over midnight, then in jumps: every
  // read gives the start of its tick counted from there.
  time_t tt = time_t(PC_FIXTURE_EPOCH);
  struct tm lt {};
  localtime_r(&tt, &lt);
  const int64_t vorher = (int64_t(lt.tm_hour) * 3600 + lt.tm_min * 60 + lt.tm_sec) - (86400 - 5);
  pc_host_set_epoch(PC_FIXTURE_EPOCH - vorher);
  const int64_t start = int64_t(86400 - 5) * PC_CLOCK_HZ - pc_host_clock() % (86400 * PC_CLOCK_HZ);
  const int64_t basis = start / PC_TICK_CLOCKS, rest = start % PC_TICK_CLOCKS;
  auto expected = [&] {
    const int64_t tick = (rest + pc_host_clock()) / PC_TICK_CLOCKS;
    const int64_t clk = ((basis + tick) * PC_TICK_CLOCKS) % (int64_t(86400) * PC_CLOCK_HZ);
    const int64_t s = clk / PC_CLOCK_HZ;
    return int((s * 100) + (clk % PC_CLOCK_HZ) * 100 / PC_CLOCK_HZ);
  };
  bool midnight = false;
  for (int i = 0; i < 600; ++i) {
    if (i >= 300 && i % 50 == 0) ticks(uint32_t(i / 7));
    const int now = hundredths_stamp();
    ASSERT_EQ(now, expected()) << "read " << i;
    if (i < 300 && now < 100) midnight = true;
    key_waiting();
  }
  EXPECT_TRUE(midnight);
}

namespace {
int g_pump_wait = 0, g_pump_other = 0;
void counting_pump(int64_t, bool wait) { ++(wait ? g_pump_wait : g_pump_other); }
}  // namespace

TEST_F(Time, APumpForWaitsOnlyIsCalledWhenTimeMovesAndTimeRunsAlike) {
  // The same polling loop with a pump for every poll and with one for waits only: the
  // same ticks at the same polls, the waits seen alike, no call for a poll.
  std::vector<uint32_t> trace[2];
  int warte[2] = {0, 0};
  for (int waits_only = 0; waits_only < 2; ++waits_only) {
    pc_host_reset();
    pc_host_set_pump(counting_pump);
    pc_host_set_pump_waits_only(waits_only == 1);
    g_pump_wait = g_pump_other = 0;
    PC_REGS r{};
    for (int i = 0; i < 300; ++i) {
      key_waiting();
      r.x.ax = 3;
      pc_int86(0x33, &r);
      if (i % 3 == 0) hundredths_stamp();
      trace[waits_only].push_back(pc_ticks());
    }
    warte[waits_only] = g_pump_wait;
    if (waits_only == 1) {
      EXPECT_EQ(g_pump_other, 0);
    } else {
      EXPECT_GT(g_pump_other, 0);
    }
  }
  EXPECT_EQ(trace[0], trace[1]);
  EXPECT_EQ(warte[0], warte[1]);
  EXPECT_GT(warte[1], 0);
}

TEST_F(Time, EveryRetraceWaitTakesOneFrame) {
  auto wait_retrace = [] {
    while (pc_inp(0x3DA) & 8) {}
    while (!(pc_inp(0x3DA) & 8)) {}
  };
  wait_retrace();
  int64_t c0 = pc_host_clock();
  for (int i = 0; i < 60; ++i) wait_retrace();
  int64_t frames = (pc_host_clock() - c0) * 60 / PC_CLOCK_HZ;
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 60);
}

TEST_F(Time, ADacBlockWrittenInTheRetraceUsesItUp) {
  // "wait until the retrace runs, then write the palette": 64 palettes take 64 frames,
  // also when the program waits twice before one write.
  uint8_t pal[48] = {};
  int64_t c0 = pc_host_clock();
  for (int i = 0; i < 64; ++i) {
    while (!(pc_inp(0x3DA) & 8)) {}
    while (!(pc_inp(0x3DA) & 8)) {}  // returns at once: the retrace still runs
    PC_REGS r{};
    r.x.ax = 0x1012;
    r.x.cx = 16;
    r.far_buf = pal;
    pc_int86(0x10, &r);
  }
  int64_t frames = (pc_host_clock() - c0) * 60 / PC_CLOCK_HZ;
  EXPECT_GE(frames, 63);
  EXPECT_LE(frames, 64);
}

TEST_F(Time, KeyboardPollingAloneLetsTimePassAndScriptedInputArrive) {
  ASSERT_TRUE(input("wait 5\nkey j\nwait 3\nclick 100 200\n"));
  uint32_t t0 = pc_ticks();
  while (!key_waiting()) {}
  EXPECT_EQ(pc_ticks() - t0, 5u);
  PC_REGS r{};
  pc_int86(0x16, &r);
  EXPECT_EQ(r.x.ax, 0x2400 | 'j');
  // Polling the mouse only: the pointer arrives at tick 8, the button follows a tick
  // after the program has seen it there, stays until seen, then goes.
  r.x.ax = 3;
  do pc_int86(0x33, &(r = PC_REGS{}, r.x.ax = 3, r)); while (r.x.bx == 0);
  EXPECT_EQ(r.x.cx, 100);
  EXPECT_EQ(r.x.dx, 200);
  EXPECT_EQ(pc_ticks() - t0, 9u);
  do pc_int86(0x33, &(r = PC_REGS{}, r.x.ax = 3, r)); while (r.x.bx != 0);
  EXPECT_TRUE(input_done());
}

TEST_F(Time, CloseRequestCallsTheHandlerOnceThenWaitsGiveEsc) {
  pc_set_close_handler(handler);
  EXPECT_FALSE(pc_close_requested());
  input("wait 2\nclose\n");
  int c = pc_getch();
  EXPECT_TRUE(pc_close_requested());
  EXPECT_EQ(g_handler_calls, 1);
  EXPECT_EQ(c, 27);
  EXPECT_EQ(pc_getch(), 27);
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(g_handler_calls, 1);
}

TEST_F(Time, FunctionKeysReachGetchAsZeroAndScanCode) {
  key("F3");
  key("x");
  EXPECT_EQ(pc_getch(), 0);
  EXPECT_EQ(pc_getch(), 0x3D);
  EXPECT_EQ(pc_getch(), 'x');
}
