#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built Debian package with apt-get, plays a headless script with the
# installed `mirda` from PATH in a fresh home, checks the man pages and the game directory
# it made, and removes the package again. Needs root (CI runs as root).
# Usage: try-deb.sh PACKAGE.deb
set -eu
DEB="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
T="$(mktemp -d)"
cleanup() { apt-get remove -y talvo-mirda >/dev/null 2>&1 || true; rm -rf "$T"; }
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y "$DEB"
deps="$(dpkg-deb -f "$DEB" Depends)"
echo "try-deb: Depends: $deps"
# The window needs SDL even where the program loads it only for a window run.
case "$deps" in *libsdl2*) ;; *) echo "try-deb: the package does not depend on SDL2" >&2; exit 1 ;; esac
command -v mirda >/dev/null || { echo "try-deb: mirda is not on PATH" >&2; exit 1; }
[ "$(command -v mirda)" = /usr/bin/mirda ] || { echo "try-deb: mirda is not the installed one" >&2; exit 1; }
mkdir -p "$T/home"
printf 'wait 600\nkey 1\nwait 200\nkey Space\nwait 400\nscreenshot shot.png\n' >"$T/play.txt"
(cd "$T" && env -i PATH=/usr/bin:/bin HOME="$T/home" mirda --headless --script play.txt)
[ -f "$T/home/.local/share/talvo-mirda/MIRDA/MIRDA.PDA" ] || { echo "try-deb: no game directory" >&2; exit 1; }
[ -f "$T/shot.png" ] || { echo "try-deb: no screenshot" >&2; exit 1; }
man -w mirda >/dev/null && man -w mirda-tool >/dev/null
desktop-file-validate /usr/share/applications/talvo-mirda.desktop
apt-get remove -y talvo-mirda
[ ! -e /usr/bin/mirda ] || { echo "try-deb: mirda still there after removal" >&2; exit 1; }
echo "try-deb: installed, played and removed $(basename "$DEB")"
