#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds TALVO-MIRDA in build/ (or $MIRDA_BUILD_DIR) with all cores.
# Extra arguments go to cmake (for example -DMIRDA_SANITIZE=ON).
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${MIRDA_BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@"
cmake --build "$BUILD" --parallel "$(nproc)"
