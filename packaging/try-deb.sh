#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The built Debian package as a user gets it: installed with apt-get, `mirda` from PATH
# (/usr/games) playing a headless script in a fresh home, the copyright file, man pages
# and desktop entry; under Xvfb (when there) a second start while the game runs, which
# must show a message box; an upgrade to a version N+1 whose manual changed (made from
# this package with dpkg-deb), which must renew the player's manual, say so once and keep
# the player's game; removal and purge, which must leave none of the package's files.
# Needs root (CI runs as root).
# Usage: try-deb.sh PACKAGE.deb
set -eu
DEB="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
T="$(mktemp -d)"
XVFB=""
cleanup() {
  [ -z "$XVFB" ] || kill "$XVFB" 2>/dev/null || true
  apt-get purge -y talvo-mirda >/dev/null 2>&1 || true
  rm -rf "$T"
}
trap cleanup EXIT
fail() { echo "try-deb: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive
DATA=/usr/share/games/talvo-mirda
PLAYER_PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games

apt-get install -y "$DEB"
deps="$(dpkg-deb -f "$DEB" Depends)"
echo "try-deb: Depends: $deps"
# The window needs SDL even where the program loads it only for a window run.
case "$deps" in *libsdl2*) ;; *) fail "the package does not depend on SDL2" ;; esac
[ "$(env PATH="$PLAYER_PATH" sh -c 'command -v mirda')" = /usr/games/mirda ] ||
  fail "mirda is not /usr/games/mirda on a player's PATH"
grep -q '^Files: assets/font/vga8x16.txt' /usr/share/doc/talvo-mirda/copyright &&
  grep -q 'Dmitry Bolkhovityanov' /usr/share/doc/talvo-mirda/copyright ||
  fail "the copyright file lacks the font's terms"
man -w mirda >/dev/null && man -w mirda-tool >/dev/null
# (desktop-file-validate before 0.27 does not know SingleMainWindow of version 1.5)
desktop-file-validate /usr/share/applications/org.talvo_mirda.TalvoMirda.desktop 2>&1 |
  grep -v 'key "SingleMainWindow" in group "Desktop Entry", but keys extending' | { ! grep .; } ||
  fail "desktop entry"

play() {  # play SCRIPT LOG: mirda from PATH in the player's home
  (cd "$T" && env -i PATH="$PLAYER_PATH" HOME="$T/home" mirda --headless --script "$1" >"$2" 2>&1) ||
    { cat "$2" >&2; fail "mirda did not play $1"; }
}
mkdir -p "$T/home"
G="$T/home/.local/share/talvo-mirda"
printf 'wait 600\nkey 1\nwait 200\nkey Space\nwait 400\nscreenshot shot.png\n' >"$T/play.txt"
play "$T/play.txt" "$T/play.log"
[ -f "$G/MIRDA/MIRDA.PDA" ] || fail "no game directory"
[ -f "$T/shot.png" ] || fail "no screenshot"
[ "$(cat "$G/.mirda.version")" = "$(cat $DATA/game/.mirda.version)" ] || fail "no version stamp"

# A second start while the game runs: a line on standard error and a message box.
if command -v Xvfb >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1; then
  Xvfb :57 -screen 0 1280x1024x24 -nolisten tcp >"$T/xvfb.log" 2>&1 &
  XVFB=$!
  window() {  # window TEXT: waits up to 20 s for a window whose title holds TEXT
    i=0
    while [ $i -lt 200 ]; do
      DISPLAY=:57 xwininfo -root -tree 2>/dev/null | grep -q "$1" && return 0
      sleep 0.1
      i=$((i + 1))
    done
    return 1
  }
  xrun() { env -i PATH="$PLAYER_PATH" HOME="$T/home" DISPLAY=:57 SDL_AUDIODRIVER=dummy "$@"; }
  printf 'wait 100000\n' >"$T/long.txt"
  xrun mirda --script "$T/long.txt" >"$T/first.log" 2>&1 &
  FIRST=$!
  window '"TALVO-MIRDA' || { cat "$T/first.log" >&2; fail "the first window did not open"; }
  xrun mirda >"$T/second.log" 2>&1 &
  SECOND=$!
  window '"TALVO-MIRDA is already running"' || { cat "$T/second.log" >&2; fail "no message box at the second start"; }
  kill "$SECOND"
  wait "$SECOND" || true
  grep -q "is in use by another program" "$T/second.log" || fail "the second start said nothing on standard error"
  kill "$FIRST"
  wait "$FIRST" || true
  kill "$XVFB"
  wait "$XVFB" 2>/dev/null || true
  XVFB=""
  echo "try-deb: a second start showed its message box"
else
  echo "try-deb: no Xvfb: the second start's message box is not tried"
fi

# Version N+1: this package with a changed manual and a newer version.
N="$(dpkg-deb -f "$DEB" Version)"
N1="$N.1"
dpkg-deb -R "$DEB" "$T/next"
cp -a $DATA/assets "$T/assets"
printf '\nNeu in Version %s: eine Zeile mehr.\n' "$N1" >>"$T/assets/mirda/anleitung.txt"
(cd "$T" && MIRDA_ASSETS="$T/assets" /usr/games/mirda-tool build-default "$T/built" >"$T/built.log" 2>&1) ||
  { cat "$T/built.log" >&2; fail "cannot build the manual of N+1"; }
cp "$T/built/MIRDA/MIRDA.ANL" "$T/next$DATA/game/MIRDA/MIRDA.ANL"
echo "$N1" >"$T/next$DATA/game/.mirda.version"
sed -i "s/^Version: .*/Version: $N1/" "$T/next/DEBIAN/control"
(cd "$T/next" && find usr -type f -exec md5sum {} + | sort -k 2 >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$T/next" "$T/next.deb" >/dev/null
printf '# mine\n' >>"$G/mirda.ini"
cp "$G/MIRDA/MIRDA.SHD" "$T/shd.before"
apt-get install -y "$T/next.deb"
[ "$(dpkg-query -W -f='${Version}' talvo-mirda)" = "$N1" ] || fail "N+1 is not installed"
printf 'wait 10\n' >"$T/idle.txt"
play "$T/idle.txt" "$T/next1.log"
grep -q "Neue Version $N1" "$T/next1.log" || { cat "$T/next1.log" >&2; fail "the upgrade was not told"; }
cmp -s "$G/MIRDA/MIRDA.ANL" "$DATA/game/MIRDA/MIRDA.ANL" || fail "the new manual did not reach the player"
tail -n 1 "$G/mirda.ini" | grep -qx '# mine' || fail "the player's mirda.ini was replaced"
cmp -s "$T/shd.before" "$G/MIRDA/MIRDA.SHD" || fail "the machine's dynamic data changed"
play "$T/idle.txt" "$T/next2.log"
! grep -q "Neue Version" "$T/next2.log" || fail "the upgrade was told twice"

# Removal and purge leave none of the package's files; the player's game stays theirs.
dpkg -L talvo-mirda >"$T/files"
apt-get remove -y talvo-mirda
[ ! -e /usr/games/mirda ] || fail "mirda still there after removal"
dpkg --purge talvo-mirda
left=""
while read -r f; do
  [ -f "$f" ] && left="$left $f"
done <"$T/files"
[ -z "$left" ] || fail "left after purge:$left"
for d in $DATA /usr/share/doc/talvo-mirda; do
  [ ! -e "$d" ] || fail "$d left after purge"
done
[ -f "$G/MIRDA/MIRDA.SHD" ] || fail "the purge took the player's game"
echo "try-deb: installed, played, upgraded, removed and purged $(basename "$DEB")"
