#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test with ctest. Extra arguments go
# to cmake (for example -DMIRDA_SANITIZE=ON -DMIRDA_WERROR=ON).
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" "$@"
BUILD="${MIRDA_BUILD_DIR:-$ROOT/build}"
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
