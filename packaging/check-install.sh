#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed tree of a build: `cmake --install` with DESTDIR and a prefix, the desktop
# entry, metainfo and man pages through their validators, the icons in their sizes, every
# option and verb of the programs' help texts in the man pages, bash completion, and the
# installed mirda playing a headless script from that tree with its game directory under
# the XDG data directory. Then the installed mirda-tool, with the tree moved elsewhere
# and the source tree out of reach, building the installed default byte for byte; an
# install into a home's ~/.local that leaves the player's game directory to the player;
# and an upgrade: version N played, N+1 with a new manual installed over it.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -eu
BUILD="$(cd "$1" && pwd)"
SRC="$(cd "$2" && pwd)"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null 2>&1 || fail "$1 is missing (scripts/install-deps.sh installs it)"; }
need desktop-file-validate
# desktop-file-validate before 0.27 does not know the keys of version 1.5 of the format
# (SingleMainWindow); that one complaint aside, the entry must pass it.
validate_desktop() {
  desktop-file-validate "$1" >"$T/dfv.log" 2>&1 && return 0
  ! grep -v 'key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' \
    "$T/dfv.log" | grep -q . || { cat "$T/dfv.log" >&2; return 1; }
}
need appstreamcli
need mandoc

# The layout the build was configured with (a Debian package's build puts the programs
# in games/ and its licence in its own copyright file).
cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
BIN="$(cache CMAKE_INSTALL_BINDIR)"
case "$BIN" in /usr/*) BIN="${BIN#/usr/}" ;; /*) fail "a program folder outside the prefix: $BIN" ;; esac
LICENCE_FILES="share/doc/talvo-mirda/COPYING share/doc/talvo-mirda/LICENSE.font"
[ "$(cache MIRDA_INSTALL_LICENSE)" != OFF ] || LICENCE_FILES=""

DESTDIR="$T/root" cmake --install "$BUILD" --prefix /usr >"$T/install.log" 2>&1 ||
  { cat "$T/install.log" >&2; fail "cmake --install failed"; }
R="$T/root/usr"

ID=org.talvo_mirda.TalvoMirda
DATA=share/games/talvo-mirda
for f in $BIN/mirda $BIN/mirda-tool share/applications/$ID.desktop \
         share/man/man6/mirda.6 share/man/man1/mirda-tool.1 \
         share/bash-completion/completions/mirda share/bash-completion/completions/mirda-tool \
         $DATA/game/MIRDA/MIRDA.PDA $DATA/game/.mirda.version $DATA/assets/font/vga8x16.txt \
         share/doc/talvo-mirda/README.md $LICENCE_FILES; do
  [ -e "$R/$f" ] || fail "not installed: $f"
done

[ ! -e "$R/share/talvo-mirda" ] || fail "installed data in share/talvo-mirda, where players keep their game"
D="$R/share/applications/$ID.desktop"
validate_desktop "$D" || fail "desktop entry"
# /usr/bin and /usr/games are on every PATH: the entry starts the program by name.
grep -qx 'Exec=mirda' "$D" && grep -qx 'TryExec=mirda' "$D" && grep -qx 'SingleMainWindow=true' "$D" ||
  fail "desktop entry for /usr: $(grep -E '^(Exec|TryExec|SingleMainWindow)=' "$D" | tr '\n' ' ')"
set -- "$R"/share/metainfo/*.metainfo.xml
[ -f "$1" ] || fail "no metainfo"
appstreamcli validate --no-net "$1" >"$T/as.log" 2>&1 || { cat "$T/as.log" >&2; fail "metainfo"; }
[ "$(basename "$1")" = "$ID.metainfo.xml" ] || fail "metainfo named $(basename "$1")"
grep -q "<id>$ID</id>" "$1" || fail "metainfo id"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$1" || fail "metainfo launchable"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$1" || fail "metainfo licence"
! grep -q 'example\.' "$1" || fail "metainfo names a placeholder address"

for m in "$R/share/man/man6/mirda.6" "$R/share/man/man1/mirda-tool.1"; do
  out="$(mandoc -T lint -W warning "$m" 2>&1)" || true
  [ -z "$out" ] || { echo "$out" >&2; fail "man page $m"; }
  mandoc -T utf8 "$m" >/dev/null || fail "man page $m does not render"
done

# Icons: PNG files of the right size (width and height from the IHDR chunk).
for n in 16 24 32 48 64 128 256; do
  f="$R/share/icons/hicolor/${n}x${n}/apps/$ID.png"
  [ -f "$f" ] || fail "icon $n missing"
  wh="$(od -An -tu1 -j16 -N8 "$f" | awk '{print $3*256+$4, $7*256+$8}')"
  [ "$wh" = "$n $n" ] || fail "icon $n is $wh"
done

# Every option of the help texts is in the man pages.
for opt in $("$R/$BIN/mirda" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
  esc="$(printf '%s' "$opt" | sed 's/-/\\\\-/g')"
  grep -q -- "$esc" "$R/share/man/man6/mirda.6" || fail "mirda(6) lacks $opt"
done
verbs="$("$R/$BIN/mirda-tool" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')"
[ -n "$verbs" ] || fail "mirda-tool --help lists no verbs"
for v in $verbs; do
  vesc="$(printf '%s' "$v" | sed 's/-/\\\\-/g')"
  grep -q "^\.SS $vesc" "$R/share/man/man1/mirda-tool.1" || fail "mirda-tool(1) lacks the verb $v"
  for opt in $("$R/$BIN/mirda-tool" "$v" --help 2>&1 | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
    [ "$opt" = "--help" ] && continue
    esc="$(printf '%s' "$opt" | sed 's/-/\\\\-/g')"
    grep -q -- "$esc" "$R/share/man/man1/mirda-tool.1" || fail "mirda-tool(1) lacks $v $opt"
  done
done

# Bash completion completes the verbs from the installed tool.
if command -v bash >/dev/null 2>&1; then
  got="$(bash -c ". '$R/share/bash-completion/completions/mirda-tool'; COMP_WORDS=('$R/$BIN/mirda-tool' sim); COMP_CWORD=1; _mirda_tool; echo \"\${COMPREPLY[*]}\"")"
  [ "$got" = "simulate" ] || fail "completion of 'sim' gave '$got'"
fi

# The installed program, started outside any game directory, seeds its game directory
# under XDG_DATA_HOME from the installed default and plays.
mkdir -p "$T/home" "$T/xdg" "$T/cwd"
cat >"$T/play.txt" <<'SCRIPT'
wait 600
key 1
wait 200
key Space
wait 400
screenshot shot.png
SCRIPT
(cd "$T/cwd" && env -i PATH=/usr/bin:/bin HOME="$T/home" XDG_DATA_HOME="$T/xdg" \
   "$R/$BIN/mirda" --headless --script "$T/play.txt" >"$T/play.log" 2>&1) ||
  { cat "$T/play.log" >&2; fail "the installed mirda did not play the script"; }
G="$T/xdg/talvo-mirda"
[ -f "$G/MIRDA/MIRDA.PDA" ] || fail "no game directory under XDG_DATA_HOME"
[ -f "$G/mirda.ini" ] || fail "no mirda.ini in the game directory"
[ -f "$T/cwd/shot.png" ] || fail "no screenshot"
ls "$G/MIRDA/"*.SHD >/dev/null 2>&1 || fail "the machine's dynamic data were not saved"
[ ! -e "$T/home/.local/share/talvo-mirda" ] || fail "game directory outside XDG_DATA_HOME"

# The installed mirda-tool builds the installed default byte for byte: from the tree moved
# elsewhere (no path of the build is needed), with the source and build trees hidden
# where a mount namespace can be had, and with none of their data folders in the
# programs' constant data (a source file's name may be there, as assertions keep it).
command -v objcopy >/dev/null 2>&1 || fail "objcopy is missing (binutils)"
# (A sanitizer build, which nobody installs, keeps the source paths for its reports.)
if [ "${MIRDA_SANITIZED:-OFF}" != ON ]; then
  for b in mirda mirda-tool; do
    objcopy -O binary --only-section=.rodata "$R/$BIN/$b" "$T/rodata" || fail "no constant data in $b"
    for p in "$SRC/assets" "$BUILD/assets" "$BUILD/game"; do
      ! grep -qF "$p" "$T/rodata" || fail "$b names $p"
    done
  done
fi
mv "$T/root" "$T/moved"
R="$T/moved/usr"
rebuild="cd '$T/cwd' && env -i PATH=/usr/bin:/bin HOME='$T/home' '$R/$BIN/mirda-tool' build-default '$T/rebuilt'"
if unshare -rm true 2>/dev/null; then
  # (mounts over both trees; one inside the other is hidden with it)
  unshare -rm sh -c "mount -t tmpfs none '$SRC' && { [ ! -d '$BUILD' ] || mount -t tmpfs none '$BUILD'; } &&
    [ ! -e '$SRC/assets' ] && $rebuild" >"$T/rebuild.log" 2>&1 ||
    { cat "$T/rebuild.log" >&2; fail "the installed mirda-tool build-default with the source tree hidden"; }
else
  echo "check-install: no mount namespace here: build-default runs with the source tree in place"
  sh -c "$rebuild" >"$T/rebuild.log" 2>&1 || { cat "$T/rebuild.log" >&2; fail "the installed mirda-tool build-default"; }
fi
diff -r -x .mirda.lock "$T/rebuilt" "$R/$DATA/game" >"$T/diff.log" 2>&1 ||
  { cat "$T/diff.log" >&2; fail "the installed build-default differs from the installed default"; }

# An upgrade: version N (the tree above) was played; version N+1, whose default game
# directory has a new manual and a newer stamp, renews the machine's static files and
# says so once, and keeps the player's files.
N="$(cat "$R/$DATA/game/.mirda.version")"
cp -a "$T/moved" "$T/next"
R1="$T/next/usr"
cp -a "$R/$DATA/assets" "$T/assets-next"
printf '\nNeu in dieser Version: eine Zeile mehr.\n' >>"$T/assets-next/mirda/anleitung.txt"
rm -rf "$R1/$DATA/game"
(cd "$T/cwd" && env -i PATH=/usr/bin:/bin MIRDA_ASSETS="$T/assets-next" "$R1/$BIN/mirda-tool" build-default "$R1/$DATA/game" >"$T/next.log" 2>&1) ||
  { cat "$T/next.log" >&2; fail "building version N+1"; }
rm -f "$R1/$DATA/game/.mirda.lock"
echo "$N.1" >"$R1/$DATA/game/.mirda.version"
! cmp -s "$R1/$DATA/game/MIRDA/MIRDA.ANL" "$G/MIRDA/MIRDA.ANL" || fail "the manual of N+1 is not new"
printf '# mine\n' >>"$G/mirda.ini"
printf 'my game' >"$G/MIRDA/SPIELDAT/MEIN.USD"
cp "$G/MIRDA/MIRDA.SHD" "$T/shd.before"
cp "$G/RAVEDE/RAVEDE.PRC" "$T/prc.before"
printf 'wait 10\n' >"$T/idle.txt"
run_next() {
  (cd "$T/cwd" && env -i PATH=/usr/bin:/bin HOME="$T/home" XDG_DATA_HOME="$T/xdg" \
     "$R1/$BIN/mirda" --headless --script "$T/idle.txt" >"$T/next-$1.log" 2>&1) ||
    { cat "$T/next-$1.log" >&2; fail "version N+1 did not play"; }
}
run_next 1
grep -q "Neue Version $N.1" "$T/next-1.log" || { cat "$T/next-1.log" >&2; fail "the upgrade was not told"; }
cmp -s "$R1/$DATA/game/MIRDA/MIRDA.ANL" "$G/MIRDA/MIRDA.ANL" || fail "the new manual did not reach the player"
[ "$(cat "$G/.mirda.version")" = "$N.1" ] || fail "the game directory's stamp is not N+1"
tail -n 1 "$G/mirda.ini" | grep -qx '# mine' || fail "mirda.ini was replaced"
[ "$(cat "$G/MIRDA/SPIELDAT/MEIN.USD")" = "my game" ] || fail "the player's game file was touched"
cmp -s "$T/shd.before" "$G/MIRDA/MIRDA.SHD" || fail "the machine's dynamic data changed"
cmp -s "$T/prc.before" "$G/RAVEDE/RAVEDE.PRC" || fail "the program configuration changed"
run_next 2
! grep -q "Neue Version" "$T/next-2.log" || fail "the upgrade was told twice"

# An install into a home's ~/.local: the menu entry starts the program by its full path,
# and the game directory the program fills (~/.local/share/talvo-mirda) gets none of the
# installed data (that is in ~/.local/share/games/talvo-mirda).
U="$T/user"
L="$U/.local"
mkdir -p "$U"
env HOME="$U" cmake --install "$BUILD" --prefix "$L" >"$T/local.log" 2>&1 ||
  { cat "$T/local.log" >&2; fail "cmake --install --prefix ~/.local failed"; }
D="$L/share/applications/$ID.desktop"
validate_desktop "$D" || fail "desktop entry in ~/.local"
grep -qx "Exec=$L/$BIN/mirda" "$D" && grep -qx "TryExec=$L/$BIN/mirda" "$D" ||
  fail "desktop entry in ~/.local: $(grep -E '^(Exec|TryExec)=' "$D" | tr '\n' ' ')"
# A prefix whose path needs quoting: the entry quotes the program in Exec.
Q="$T/my games"
cmake -DMIRDA_DESKTOP_IN="$SRC/packaging/$ID.desktop.in" -DMIRDA_DESKTOP_OUT="$T/$ID.desktop" \
  -DMIRDA_BINDIR=bin -DMIRDA_APPSDIR=share/applications -DCMAKE_INSTALL_PREFIX="$Q" \
  -P "$SRC/packaging/desktop-entry.cmake" >"$T/q.log" 2>&1 || { cat "$T/q.log" >&2; fail "desktop entry for $Q"; }
validate_desktop "$Q/share/applications/$ID.desktop" || fail "desktop entry for $Q"
grep -qxF "Exec=\"$Q/bin/mirda\"" "$Q/share/applications/$ID.desktop" &&
  grep -qxF "TryExec=$Q/bin/mirda" "$Q/share/applications/$ID.desktop" ||
  fail "desktop entry for $Q: $(grep -E '^(Exec|TryExec)=' "$Q/share/applications/$ID.desktop" | tr '\n' ' ')"
(cd "$T/cwd" && env -i PATH=/usr/bin:/bin HOME="$U" "$L/$BIN/mirda" --headless --script "$T/play.txt" \
   >"$T/local-play.log" 2>&1) || { cat "$T/local-play.log" >&2; fail "mirda from ~/.local did not play"; }
G="$L/share/talvo-mirda"
[ -f "$G/MIRDA/MIRDA.PDA" ] || fail "no game directory in ~/.local/share/talvo-mirda"
for x in game assets; do
  [ ! -e "$G/$x" ] || fail "installed data ($x) in the player's game directory"
done
[ -f "$L/$DATA/game/MIRDA/MIRDA.PDA" ] || fail "no installed default in ~/.local/$DATA"

echo "check-install: installed tree valid, installed mirda played, installed build-default" \
     "identical, upgrade kept the game, ~/.local install apart from the game directory"
