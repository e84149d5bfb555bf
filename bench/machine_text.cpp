// SPDX-License-Identifier: GPL-3.0-or-later
// The readable machine description of the default machine: its project written as text,
// the text read back into a project, and `mirda-tool convert` both ways through files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/records.h"
#include "machine_text.h"
#include "tool.h"
#include "bench_dir.h"

namespace {

std::string pda_path() { return bench_game_dir() + "/MIRDA/MIRDA.PDA"; }

// The machine's project; false (with the benchmark skipped) when there is none.
bool project(benchmark::State& state, T_PRJAUT* prj) {
  std::ifstream f(pda_path(), std::ios::binary);
  const std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() != sizeof *prj) {
    state.SkipWithError("no default game directory (build it, or set MIRDA_BENCH_VERZ)");
    return false;
  }
  std::memcpy(static_cast<void*>(prj), d.data(), sizeof *prj);
  return true;
}

T_PRJAUT g_prj, g_back;

void BM_ProjectToText(benchmark::State& state) {
  if (!project(state, &g_prj)) return;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string t = machine_to_text(g_prj, machine_standard_names());
    bytes += t.size();
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_ProjectToText)->Unit(benchmark::kMicrosecond);

void BM_TextToProject(benchmark::State& state) {
  if (!project(state, &g_prj)) return;
  const std::string t = machine_to_text(g_prj, machine_standard_names());
  std::string error;
  for (auto _ : state) {
    if (!machine_from_text(t, &g_back, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(&g_back);
  }
  if (std::memcmp(&g_prj, &g_back, sizeof g_prj) != 0)
    state.SkipWithError("the text did not build the same project");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_TextToProject)->Unit(benchmark::kMicrosecond);

// The command line's work: project file -> text file -> project file.
void BM_ConvertBothWays(benchmark::State& state) {
  if (!project(state, &g_prj)) return;
  char pattern[] = "/tmp/mirda-bench-text-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string dir = pattern, txt = dir + "/mirda.txt", pda = dir + "/mirda.pda";
  for (auto _ : state) {
    if (verb_convert({pda_path(), txt}) != 0 || verb_convert({txt, pda}) != 0) {
      state.SkipWithError("convert failed");
      break;
    }
  }
  std::error_code error;
  std::filesystem::remove_all(dir, error);
}
BENCHMARK(BM_ConvertBothWays)->Unit(benchmark::kMicrosecond);

}  // namespace
