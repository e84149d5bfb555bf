// SPDX-License-Identifier: GPL-3.0-or-later
// The far heap: allocations are counted against the free conventional memory figure, so
// that the program's memory tests and shortage paths behave as on the PC.
#include <cstdlib>
#include <cstring>

#include "platform/pc_internal.h"

namespace {

uint64_t g_limit = 600000;  // free memory at start
uint64_t g_used = 0;
uint32_t g_generation = 1;  // blocks of an earlier reset do not count any more

// Each block carries its size and the reset generation in front of it (16 bytes, keeps
// the alignment).
constexpr size_t kHeader = 16;

}  // namespace

namespace pcint {
void reset_memory() {
  g_limit = 600000;
  g_used = 0;
  ++g_generation;
}
}  // namespace pcint

void* pc_farmalloc(uint32_t size) {
  if (uint64_t(size) + g_used > g_limit) return nullptr;
  unsigned char* p = static_cast<unsigned char*>(std::malloc(size_t(size) + kHeader));
  if (!p) return nullptr;
  std::memcpy(p, &size, sizeof size);
  std::memcpy(p + 4, &g_generation, sizeof g_generation);
  g_used += size;
  return p + kHeader;
}

void* pc_farcalloc(uint32_t count, uint32_t size) {
  uint64_t total = uint64_t(count) * size;
  if (total > 0xFFFFFFFFu) return nullptr;
  void* p = pc_farmalloc(uint32_t(total));
  if (p) std::memset(p, 0, size_t(total));
  return p;
}

void pc_farfree(void* p) {
  if (!p) return;
  unsigned char* b = static_cast<unsigned char*>(p) - kHeader;
  uint32_t size, gen;
  std::memcpy(&size, b, sizeof size);
  std::memcpy(&gen, b + 4, sizeof gen);
  if (gen == g_generation) g_used -= size < g_used ? size : g_used;
  std::free(b);
}

uint32_t pc_farcoreleft() { return g_used >= g_limit ? 0 : uint32_t(g_limit - g_used); }

void pc_host_set_free_memory(uint32_t bytes) { g_limit = uint64_t(bytes) + g_used; }
