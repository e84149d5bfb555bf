// SPDX-License-Identifier: GPL-3.0-or-later
// Signals of the front-ends (signals.cpp).
#pragma once

// Signals (SIGINT, SIGTERM) become a close request; a second one ends the process.
void host_install_signals();
bool host_signal_pending();
