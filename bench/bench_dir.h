// SPDX-License-Identifier: GPL-3.0-or-later
// The game directory the benchmarks play: the default game directory the build makes
// beside the benchmark programs (<build>/game), or the one MIRDA_BENCH_VERZ names; empty
// when neither is there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& bench_game_dir() {
  static const std::string dir = [] {
    if (const char* v = std::getenv("MIRDA_BENCH_VERZ")) return std::string(v);
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto game = exe.parent_path() / "game";
    if (!error && std::filesystem::exists(game / "MIRDA" / "MIRDA.PDA", error))
      return game.string();
    return std::string();
  }();
  return dir;
}
