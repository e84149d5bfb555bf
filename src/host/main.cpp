// SPDX-License-Identifier: GPL-3.0-or-later
// mirda: the program on the stand-in PC, in a window or headless.
#include "app/m_main.h"
#include "host/host.h"

int main(int argc, char** argv) { return host_main(argc, argv, mirda_main); }
