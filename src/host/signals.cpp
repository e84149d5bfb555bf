// SPDX-License-Identifier: GPL-3.0-or-later
// Signals of the front-ends: the first SIGINT or SIGTERM becomes a close request at the
// next pump, a second one ends the process.
#include "host/signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_signals = 0;

void on_signal(int sig) {
  g_signals = g_signals + 1;
  if (g_signals >= 2) {
    // A second signal: the program did not get to its end in time.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
}

}  // namespace

void host_install_signals() {
  g_signals = 0;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool host_signal_pending() { return g_signals != 0; }
