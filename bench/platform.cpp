// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in PC: presenting one changed frame (planes -> attribute palette -> DAC ->
// RGB), and the CPU the window front-end uses while the program waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/window.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

void set_mode12() {
  pc_host_reset();
  PC_REGS r{};
  r.x.ax = 0x12;
  pc_int86(0x10, &r);
  // a busy picture: every plane different
  for (int p = 0; p < 4; ++p) {
    pc_outp(0x3C4, 2);
    pc_outp(0x3C5, uint8_t(1 << p));
    for (int i = 0; i < 80 * 480; ++i) pc_vram_write(uint16_t(i), uint8_t(i * (p + 3)));
  }
}

void BM_PresentChangedFrame(benchmark::State& state) {
  set_mode12();
  std::vector<uint32_t> rgb(640 * 480);
  bool pointer = state.range(0) != 0;
  if (pointer) {
    PC_REGS r{};
    r.x.ax = 1;
    pc_int86(0x33, &r);
  }
  uint8_t v = 0;
  for (auto _ : state) {
    pc_vram_write(1000, v++);
    pc_host_render(rgb.data(), pointer);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetLabel(pointer ? "with pointer" : "planes only");
}
BENCHMARK(BM_PresentChangedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PresentTextScreen(benchmark::State& state) {
  pc_host_reset();
  for (int i = 0; i < 24; ++i) pc_printf("Zeile %d: TALVO-MIRDA Textbildschirm\n", i);
  std::vector<uint32_t> rgb(640 * 480);
  for (auto _ : state) {
    pc_host_render(rgb.data(), false);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_PresentTextScreen)->Unit(benchmark::kMicrosecond);

// Virtual time: the platform's cost of one pass of the game loop as the simulation
// makes it: a key status poll, four mouse position polls (the position and the buttons,
// twice a pass) and a clock read that waits for the next tick, with the pump of a
// front-end that only watches machine time. Reported as virtual ticks per second.
void pump_waits_only(int64_t, bool) {}

void BM_VirtualGameLoopPass(benchmark::State& state) {
  pc_host_reset();
  pc_host_set_pump(pump_waits_only);
  pc_host_set_pump_waits_only(true);
  PC_TIME t;
  PC_REGS r{};
  for (auto _ : state) {
    r = PC_REGS{};
    r.h.ah = 1;
    pc_int86(0x16, &r);
    for (int i = 0; i < 4; ++i) {
      r.x.ax = 3;
      pc_int86(0x33, &r);
    }
    pc_gettime(&t);
    benchmark::DoNotOptimize(t);
  }
  state.counters["ticks"] = benchmark::Counter(double(pc_ticks()), benchmark::Counter::kIsRate);
  pc_host_set_pump(nullptr);
}
BENCHMARK(BM_VirtualGameLoopPass);

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The window front-end in real time while the program waits in its game loop (a key
// poll, the mouse, the clock once a pass) and in an input wait (keyboard and mouse
// only). Reported: CPU seconds per wall-clock second, in percent of one core. Needs the
// display of DISPLAY: SDL's dummy driver presents nothing and waits for no display, so its
// figure would say nothing about a window; the benchmark refuses to run there.
void BM_WindowIdleCpu(benchmark::State& state) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!std::getenv("DISPLAY") || (driver && std::strcmp(driver, "dummy") == 0)) {
    state.SkipWithError("skipped: no display (SDL's dummy driver presents nothing to measure)");
    return;
  }
  pc_host_reset();
  std::string err;
  if (!window_open(2, false, &err)) {
    state.SkipWithError(("no window: " + err).c_str());
    return;
  }
  pc_host_set_realtime(true);
  pc_host_set_pump(window_pump);
  bool game_loop = state.range(0) != 1;
  bool animate = state.range(0) == 2;  // the picture changes every tick, as in attract mode
  if (animate) {
    PC_REGS m{};
    m.x.ax = 0x12;
    pc_int86(0x10, &m);
  }
  // The first frames set up the renderer (shaders and the like): not part of the figure.
  for (int i = 0; i < 3; ++i) {
    pc_vram_write(0, uint8_t(i));
    pc_host_advance_clocks(0);
    window_pump(pc_host_clock() + PC_CLOCK_HZ / 20, true);
  }
  uint64_t frames0 = window_frames();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double c0 = cpu_seconds();
    auto w0 = std::chrono::steady_clock::now();
    uint32_t t_end = pc_ticks() + 73;  // four seconds
    PC_TIME t;
    while (pc_ticks() < t_end) {
      PC_REGS r{};
      r.h.ah = 1;
      pc_int86(0x16, &r);
      r.x.ax = 3;
      pc_int86(0x33, &r);
      if (game_loop) pc_gettime(&t);
      if (animate) {
        pc_outp(0x3C4, 2);
        pc_outp(0x3C5, 0x0F);
        for (int i = 0; i < 80 * 40; ++i) pc_vram_write(uint16_t(i), uint8_t(pc_ticks() + i));
      }
    }
    cpu += cpu_seconds() - c0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  }
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["frames_per_s"] = double(window_frames() - frames0) / wall;
  state.SetLabel(animate ? "game loop, picture changing" : game_loop ? "game loop" : "input wait");
  pc_host_set_pump(nullptr);
  window_close();
}
// (scale 2 as the window's default)
BENCHMARK(BM_WindowIdleCpu)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
