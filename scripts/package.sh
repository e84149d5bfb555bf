#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package talvo-mirda_VERSION_ARCH.deb in build/ (or $MIRDA_BUILD_DIR)
# with cpack; its dependencies come from dpkg-shlibdeps. Extra arguments go to cmake.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${MIRDA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" "$@"
cd "$BUILD"
cpack -G DEB
ls -1 "$BUILD"/talvo-mirda_*.deb
