// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots, and the window's present with the path it chooses for the display (DISPLAY; under Xvfb the
// window's own pixels, on a graphics card a renderer): one frame in which the reels of
// the default machine's picture size change (three 100 x 130 areas), and one in which
// everything changes, at window scales 2 and 4: the picture's conversion to RGB, finding
// what changed, scaling and handing it to the display. MIRDA_PRESENT=renderer measures
// the renderer path instead. Without a display it is skipped.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/png.h"
#include "host/window.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"

namespace {

void paint_rows(int y0, int y1, int x0_byte, int x1_byte, uint8_t seed) {
  for (int p = 0; p < 4; ++p) {
    pc_outp(0x3C4, 2);
    pc_outp(0x3C5, uint8_t(1 << p));
    for (int y = y0; y < y1; ++y)
      for (int x = x0_byte; x < x1_byte; ++x) pc_vram_write(uint16_t(y * 80 + x), uint8_t(x * 7 + y * (p + 3) + seed));
  }
}

void BM_WindowPresent(benchmark::State& state) {
  const int scale = int(state.range(0));
  const bool whole = state.range(1) != 0;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display (DISPLAY or WAYLAND_DISPLAY)");
    return;
  }
  pc_host_reset();
  std::string err;
  if (!window_open(scale, false, &err)) {
    state.SkipWithError(("no window: " + err).c_str());
    return;
  }
  PC_REGS r{};
  r.x.ax = 0x12;
  pc_int86(0x10, &r);
  paint_rows(0, 480, 0, 80, 0);
  window_present_now();
  uint8_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();  // the program's drawing is not the present's work
    if (whole) {
      paint_rows(0, 480, 0, 80, seed++);
    } else {
      for (int reel = 0; reel < 3; ++reel) paint_rows(100, 230, 21 + reel * 13, 21 + reel * 13 + 12, seed++);
    }
    state.ResumeTiming();
    if (!window_present_now()) {
      state.SkipWithError("no frame presented");
      break;
    }
  }
  state.SetLabel(window_present_path() + (whole ? ", whole picture" : ", reels"));
  window_close();
}
BENCHMARK(BM_WindowPresent)
    ->ArgsProduct({{2, 4}, {0, 1}})
    ->ArgNames({"scale", "whole"})
    ->MeasureProcessCPUTime()  // a renderer may draw in threads of its own
    ->Unit(benchmark::kMicrosecond);

// The same in a window the size of a laptop's and a desktop's screen (1366 x 768 and
// 1920 x 1080): the picture at 4:3 with the sharp scaling of a factor that is not whole.
void BM_WindowPresentSharp(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const bool whole = state.range(2) != 0;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display (DISPLAY or WAYLAND_DISPLAY)");
    return;
  }
  pc_host_reset();
  std::string err;
  if (!window_open(1, false, &err)) {
    state.SkipWithError(("no window: " + err).c_str());
    return;
  }
  SDL_SetWindowSize(window_handle(), w, h);
  window_pump(pc_host_clock(), false);
  PC_REGS r{};
  r.x.ax = 0x12;
  pc_int86(0x10, &r);
  paint_rows(0, 480, 0, 80, 0);
  window_present_now();
  uint8_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    if (whole) {
      paint_rows(0, 480, 0, 80, seed++);
    } else {
      for (int reel = 0; reel < 3; ++reel) paint_rows(100, 230, 21 + reel * 13, 21 + reel * 13 + 12, seed++);
    }
    state.ResumeTiming();
    if (!window_present_now()) {
      state.SkipWithError("no frame presented");
      break;
    }
  }
  state.SetLabel(window_present_path() + (whole ? ", whole picture" : ", reels"));
  window_close();
}
BENCHMARK(BM_WindowPresentSharp)
    ->Args({1366, 768, 0})
    ->Args({1366, 768, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->ArgNames({"w", "h", "whole"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A screenshot (F12, the script's screenshot): the picture with the pointer to RGB and
// into a PNG file. The picture: the default machine's screen as the program shows it
// after its start (a PNG the build's game directory does not have, so one is drawn
// like it: large areas of one colour, text and lamps), or every pixel different.
void BM_Screenshot(benchmark::State& state) {
  const bool busy = state.range(0) != 0;
  pc_host_reset();
  PC_REGS r{};
  r.x.ax = 0x12;
  pc_int86(0x10, &r);
  if (busy) {
    paint_rows(0, 480, 0, 80, 0);
  } else {
    pc_outp(0x3C4, 2);
    for (int band = 0; band < 16; ++band) {  // 16 bands of one colour each, text-like rows
      pc_outp(0x3C5, uint8_t(band & 15));
      for (int y = band * 30; y < band * 30 + 30; ++y)
        for (int x = 0; x < 80; ++x) pc_vram_write(uint16_t(y * 80 + x), y % 16 < 8 && x % 3 == 0 ? 0x5A : 0xFF);
    }
  }
  char tmpl[] = "/tmp/mirda-bench-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::string path = std::string(dir) + "/shot.png";
  for (auto _ : state) {
    if (!screenshot_write(path)) {
      state.SkipWithError("screenshot not written");
      break;
    }
  }
  std::remove(path.c_str());
  rmdir(dir);
  state.SetLabel(busy ? "every pixel different" : "areas and text");
}
BENCHMARK(BM_Screenshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
