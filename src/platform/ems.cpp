// SPDX-License-Identifier: GPL-3.0-or-later
// The EMS driver (int 67h) and the interrupt vector look-up (int 21h 35h) through which
// a program finds it. By default no driver is installed: the vector's segment carries
// no device name. The stand-in driver serves a set number of 16 KB pages.
#include <cstring>
#include <vector>

#include "platform/pc_internal.h"

namespace {

// 64 bytes standing for the start of the segment an interrupt vector points to.
uint8_t g_no_driver[64];
uint8_t g_driver_header[64];

struct Handle {
  bool used = false;
  int pages = 0;
  bool saved = false;
};

bool g_installed = false;
int g_total = 0;
uint8_t g_version = 0x40;
uint8_t g_inject[256];
std::vector<Handle> g_handles;
int g_map[4][2];  // physical page -> handle, logical page (-1 unmapped)

constexpr uint16_t kFrameSeg = 0xE000;
constexpr int kMaxHandles = 255;

int free_pages() {
  int used = 0;
  for (const Handle& h : g_handles) if (h.used) used += h.pages;
  return g_total - used;
}

bool valid(unsigned h) { return h < g_handles.size() && g_handles[h].used; }

}  // namespace

namespace pcint {

void reset_ems() {
  g_installed = false;
  g_total = 0;
  g_version = 0x40;
  std::memset(g_inject, 0, sizeof g_inject);
  g_handles.clear();
  std::memset(g_no_driver, 0, sizeof g_no_driver);
  std::memset(g_driver_header, 0, sizeof g_driver_header);
  std::memcpy(g_driver_header + 10, "EMMXXXX0", 8);
  for (auto& m : g_map) m[0] = m[1] = -1;
}

void int21_vector(PC_REGS* r) {
  // AH = 35h: ES:BX = vector AL. far_buf points to the start of that vector's segment.
  if (r->h.al == 0x67 && g_installed) {
    r->far_buf = g_driver_header;
    r->x.bx = 0x0000;
  } else {
    r->far_buf = g_no_driver;
    r->x.bx = 0x0000;
  }
}

void int67(PC_REGS* r) {
  if (!g_installed) return;  // no driver: the vector returns at once
  uint8_t fn = r->h.ah;
  if (g_inject[fn]) {
    r->h.ah = g_inject[fn];
    return;
  }
  uint8_t st = 0;
  switch (fn) {
    case 0x40: break;
    case 0x41: r->x.bx = kFrameSeg; break;
    case 0x42: r->x.bx = uint16_t(free_pages()); r->x.dx = uint16_t(g_total); break;
    case 0x43: {
      int n = r->x.bx;
      if (n == 0) { st = 0x89; break; }
      if (n > g_total) { st = 0x87; break; }
      if (n > free_pages()) { st = 0x88; break; }
      size_t h = 1;  // handle 0 belongs to the operating system
      if (g_handles.empty()) g_handles.resize(1);
      g_handles[0].used = true;
      while (h < g_handles.size() && g_handles[h].used) ++h;
      if (h >= kMaxHandles) { st = 0x85; break; }
      if (h == g_handles.size()) g_handles.resize(h + 1);
      g_handles[h].used = true;
      g_handles[h].pages = n;
      g_handles[h].saved = false;
      r->x.dx = uint16_t(h);
      break;
    }
    case 0x44: {
      unsigned h = r->x.dx;
      if (!valid(h) || h == 0) { st = 0x83; break; }
      if (r->h.al > 3) { st = 0x8B; break; }
      if (r->x.bx == 0xFFFF) { g_map[r->h.al][0] = g_map[r->h.al][1] = -1; break; }
      if (r->x.bx >= g_handles[h].pages) { st = 0x8A; break; }
      g_map[r->h.al][0] = int(h);
      g_map[r->h.al][1] = r->x.bx;
      break;
    }
    case 0x45: {
      unsigned h = r->x.dx;
      if (!valid(h) || h == 0) { st = 0x83; break; }
      if (g_handles[h].saved) { st = 0x86; break; }
      g_handles[h] = Handle();
      for (auto& m : g_map) if (m[0] == int(h)) m[0] = m[1] = -1;
      break;
    }
    case 0x46: r->h.al = g_version; break;
    case 0x47: {
      unsigned h = r->x.dx;
      if (!valid(h)) { st = 0x83; break; }
      if (g_handles[h].saved) { st = 0x8D; break; }
      g_handles[h].saved = true;
      break;
    }
    case 0x48: {
      unsigned h = r->x.dx;
      if (!valid(h)) { st = 0x83; break; }
      if (!g_handles[h].saved) { st = 0x8E; break; }
      g_handles[h].saved = false;
      break;
    }
    case 0x4B: {
      int n = 0;
      for (const Handle& hh : g_handles) if (hh.used) ++n;
      r->x.bx = uint16_t(n);
      break;
    }
    case 0x4C: {
      unsigned h = r->x.dx;
      if (!valid(h)) { st = 0x83; break; }
      r->x.bx = uint16_t(g_handles[h].pages);
      break;
    }
    default: st = 0x84; break;
  }
  r->h.ah = st;
}

}  // namespace pcint

void pc_host_ems_install(int pages) {
  pcint::reset_ems();
  if (pages < 0) return;
  g_installed = true;
  g_total = pages;
}

void pc_host_ems_set_version(uint8_t bcd) { g_version = bcd; }
void pc_host_ems_inject(uint8_t func, uint8_t status) { g_inject[func] = status; }
int pc_host_ems_free_pages() { return g_installed ? free_pages() : 0; }

namespace {
const bool g_ems_power_on = (pcint::reset_ems(), true);
}  // namespace
