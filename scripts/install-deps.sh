#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian/Ubuntu packages TALVO-MIRDA needs to build and test, when any of
# them is missing: compiler, CMake, Ninja, pkg-config, SDL2, libpng, GoogleTest,
# Google Benchmark (with --fuzz also clang and its runtimes, with --bench also jq, with
# --web Emscripten, with --web-test also Chromium and Node.js). Uses apt-get, through
# sudo when not run as root.
set -eu

PACKAGES="g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev"
# The checks of the installed tree and the Debian package: validators of the desktop
# entry, metainfo and man pages, dpkg-shlibdeps for the package's dependencies.
PACKAGES="$PACKAGES desktop-file-utils appstream mandoc dpkg-dev file"
# A virtual X screen for the tests of the window on a laptop's and a desktop's screen.
PACKAGES="$PACKAGES xvfb"
# The check of the layers of src/ (scripts/include-graph.py).
PACKAGES="$PACKAGES python3"
# --fuzz: also clang with its sanitizer and libFuzzer runtimes (scripts/fuzz.sh).
# --bench: also jq, which reads the benchmarks' results (scripts/bench.sh).
# --web: also Emscripten, which builds the site (scripts/web.sh); --web-test: also the
# headless Chromium and Node.js of the browser tests and measurements.
# --package: also debhelper, which builds the Debian package (scripts/package.sh).
# --package-checks: also lintian, the X server Xvfb and the X tools that CI's checks of
# the packages use.
# --slurm: also Slurm (slurm-wlm), munge and iproute2, for CI's one-node cluster
# (.ci/slurm) and scripts/slurm-simulate.sh.
for arg in "$@"; do
  case "$arg" in
    --package) PACKAGES="$PACKAGES debhelper" ;;
    --package-checks) PACKAGES="$PACKAGES debhelper lintian xvfb x11-utils" ;;
    --fuzz) PACKAGES="$PACKAGES clang libclang-rt-14-dev" ;;
    --bench) PACKAGES="$PACKAGES jq" ;;
    --slurm) PACKAGES="$PACKAGES slurm-wlm munge iproute2" ;;
    --web) PACKAGES="$PACKAGES emscripten" ;;
    --web-test) PACKAGES="$PACKAGES emscripten chromium nodejs" ;;
  esac
done

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  echo "install-deps: all needed packages are installed."
  exit 0
fi

echo "install-deps: installing these Debian packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
  echo "install-deps: this needs root rights; sudo may ask for your password."
else
  echo "install-deps: not root and no sudo: please install$missing yourself." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $missing
