#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The AppDir of `scripts/package.sh appdir`, moved to another place and started with a
# bare environment: AppRun plays a headless script, fills the game directory in the
# home, opens a window (SDL's dummy driver) with the bundled SDL, and its mirda-tool
# builds the AppDir's own default game directory byte for byte; the desktop entry passes
# its validator.
# Usage: check-appdir.sh APPDIR
set -eu
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "check-appdir: $*" >&2; exit 1; }
ID=org.talvo_mirda.TalvoMirda
cp -a "$1" "$T/App"
A="$T/App"
for f in AppRun "$ID.desktop" "$ID.png" .DirIcon usr/lib/libSDL2-2.0.so.0; do
  [ -e "$A/$f" ] || fail "no $f"
done
desktop-file-validate "$A/$ID.desktop" 2>&1 |
  grep -v 'key "SingleMainWindow" in group "Desktop Entry", but keys extending' | { ! grep .; } ||
  fail "desktop entry"
mkdir -p "$T/home" "$T/cwd"
printf 'wait 300\nkey 1\nwait 100\nscreenshot shot.png\n' >"$T/play.txt"
run() { (cd "$T/cwd" && env -i PATH=/usr/bin:/bin HOME="$T/home" "$@"); }
run "$A/AppRun" --headless --script "$T/play.txt" >"$T/play.log" 2>&1 ||
  { cat "$T/play.log" >&2; fail "AppRun did not play"; }
[ -f "$T/cwd/shot.png" ] || fail "no screenshot"
[ -f "$T/home/.local/share/talvo-mirda/MIRDA/MIRDA.PDA" ] || fail "no game directory in the home"
printf 'wait 20\n' >"$T/short.txt"
run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_DEBUG=libs "$A/AppRun" --script "$T/short.txt" \
  >"$T/window.log" 2>&1 || { tail -n 20 "$T/window.log" >&2; fail "AppRun did not open a window"; }
grep -q "calling init: $A/usr/lib/libSDL2-2.0.so.0" "$T/window.log" ||
  fail "the window did not load the bundled SDL: $(grep 'init:.*SDL' "$T/window.log")"
run "$A/AppRun" mirda-tool build-default "$T/built" >"$T/built.log" 2>&1 ||
  { cat "$T/built.log" >&2; fail "AppRun mirda-tool build-default"; }
diff -r -x .mirda.lock "$T/built" "$A/usr/share/games/talvo-mirda/game" >"$T/diff.log" 2>&1 ||
  { head -n 20 "$T/diff.log" >&2; fail "mirda-tool of the AppDir built another default"; }
echo "check-appdir: the AppDir plays, opens its window with the bundled SDL and builds its default"
