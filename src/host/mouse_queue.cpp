// SPDX-License-Identifier: GPL-3.0-or-later
// The window's mouse input on its way to the driver. Host events come in batches: a tap
// on a touchpad or a click from a remote desktop brings the press and the release in one
// batch, and handing both to the driver at once would leave the program nothing to see.
// So button changes queue up, and the next one goes out only once the program has read
// the mouse (int 33h 0003h) since the one before and a timer tick has passed (the rule
// of the script player's click), or after half a second for a program that does not
// read it. Motion between them keeps its place in the order.
#include "host/window.h"

#include <deque>

#include "platform/pc.h"
#include "platform/pc_host.h"

namespace {

struct MouseEvent {
  int button;  // -1: a move only
  bool down;
  int x, y;
};

std::deque<MouseEvent> g_queue;
bool g_waiting = false;     // a button change went out and waits to be seen
uint32_t g_sent_polls = 0;  // the driver's poll count when it went out
uint32_t g_sent_tick = 0;
int64_t g_sent_ms = 0;
MouseSentFn g_on_sent = nullptr;

bool seen(int64_t now_ms) {
  if (!g_waiting) return true;
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  if ((m.polls != g_sent_polls && pc_ticks() != g_sent_tick) || now_ms - g_sent_ms >= 500) {
    g_waiting = false;
    return true;
  }
  return false;
}

}  // namespace

void mouse_queue_reset(MouseSentFn on_sent) {
  g_queue.clear();
  g_waiting = false;
  g_on_sent = on_sent;
}

void mouse_queue_move(int x, int y, int64_t now_ms) {
  if (g_queue.empty() && seen(now_ms)) {
    pc_host_mouse_move(x, y);
    return;
  }
  if (!g_queue.empty() && g_queue.back().button < 0) {
    g_queue.back().x = x;  // moves in a row: only the last counts
    g_queue.back().y = y;
  } else {
    g_queue.push_back({-1, false, x, y});
  }
}

void mouse_queue_button(int button, bool down, int x, int y, int64_t now_ms) {
  g_queue.push_back({button, down, x, y});
  mouse_queue_feed(now_ms);
}

void mouse_queue_feed(int64_t now_ms) {
  while (!g_queue.empty() && seen(now_ms)) {
    MouseEvent e = g_queue.front();
    g_queue.pop_front();
    pc_host_mouse_move(e.x, e.y);
    if (e.button < 0) continue;
    pc_host_mouse_button(e.button, e.down);
    PC_MOUSE_STATE m;
    pc_host_mouse_state(&m);
    g_waiting = true;
    g_sent_polls = m.polls;
    g_sent_tick = pc_ticks();
    g_sent_ms = now_ms;
    if (g_on_sent) g_on_sent(e.button, e.down, e.x, e.y);
  }
}

size_t mouse_queue_size() { return g_queue.size(); }
