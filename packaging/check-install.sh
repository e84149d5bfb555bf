#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed tree of a build: `cmake --install` with DESTDIR and a prefix, the desktop
# entry, metainfo and man pages through their validators, the icons in their sizes, every
# option and verb of the programs' help texts in the man pages, bash completion, and the
# installed mirda playing a headless script from that tree with its game directory under
# the XDG data directory.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -eu
BUILD="$1"
SRC="$2"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null 2>&1 || fail "$1 is missing (scripts/install-deps.sh installs it)"; }
need desktop-file-validate
need appstreamcli
need mandoc

DESTDIR="$T/root" cmake --install "$BUILD" --prefix /usr >"$T/install.log" 2>&1 ||
  { cat "$T/install.log" >&2; fail "cmake --install failed"; }
R="$T/root/usr"

for f in bin/mirda bin/mirda-tool share/applications/talvo-mirda.desktop \
         share/man/man6/mirda.6 share/man/man1/mirda-tool.1 \
         share/bash-completion/completions/mirda share/bash-completion/completions/mirda-tool \
         share/talvo-mirda/game/MIRDA/MIRDA.PDA share/talvo-mirda/assets/font/vga8x16.txt \
         share/doc/talvo-mirda/README.md; do
  [ -e "$R/$f" ] || fail "not installed: $f"
done

desktop-file-validate "$R/share/applications/talvo-mirda.desktop" || fail "desktop entry"
set -- "$R"/share/metainfo/*.metainfo.xml
[ -f "$1" ] || fail "no metainfo"
appstreamcli validate --no-net "$1" >"$T/as.log" 2>&1 || { cat "$T/as.log" >&2; fail "metainfo"; }
grep -q '<launchable type="desktop-id">talvo-mirda.desktop</launchable>' "$1" || fail "metainfo launchable"

for m in "$R/share/man/man6/mirda.6" "$R/share/man/man1/mirda-tool.1"; do
  out="$(mandoc -T lint -W warning "$m" 2>&1)" || true
  [ -z "$out" ] || { echo "$out" >&2; fail "man page $m"; }
  mandoc -T utf8 "$m" >/dev/null || fail "man page $m does not render"
done

# Icons: PNG files of the right size (width and height from the IHDR chunk).
for n in 16 24 32 48 64 128 256; do
  f="$R/share/icons/hicolor/${n}x${n}/apps/talvo-mirda.png"
  [ -f "$f" ] || fail "icon $n missing"
  wh="$(od -An -tu1 -j16 -N8 "$f" | awk '{print $3*256+$4, $7*256+$8}')"
  [ "$wh" = "$n $n" ] || fail "icon $n is $wh"
done

# Every option of the help texts is in the man pages.
for opt in $("$R/bin/mirda" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
  esc="$(printf '%s' "$opt" | sed 's/-/\\\\-/g')"
  grep -q -- "$esc" "$R/share/man/man6/mirda.6" || fail "mirda(6) lacks $opt"
done
verbs="$("$R/bin/mirda-tool" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')"
[ -n "$verbs" ] || fail "mirda-tool --help lists no verbs"
for v in $verbs; do
  vesc="$(printf '%s' "$v" | sed 's/-/\\\\-/g')"
  grep -q "^\.SS $vesc" "$R/share/man/man1/mirda-tool.1" || fail "mirda-tool(1) lacks the verb $v"
  for opt in $("$R/bin/mirda-tool" "$v" --help 2>&1 | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
    [ "$opt" = "--help" ] && continue
    esc="$(printf '%s' "$opt" | sed 's/-/\\\\-/g')"
    grep -q -- "$esc" "$R/share/man/man1/mirda-tool.1" || fail "mirda-tool(1) lacks $v $opt"
  done
done

# Bash completion completes the verbs from the installed tool.
if command -v bash >/dev/null 2>&1; then
  got="$(bash -c ". '$R/share/bash-completion/completions/mirda-tool'; COMP_WORDS=('$R/bin/mirda-tool' sim); COMP_CWORD=1; _mirda_tool; echo \"\${COMPREPLY[*]}\"")"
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
   "$R/bin/mirda" --headless --script "$T/play.txt" >"$T/play.log" 2>&1) ||
  { cat "$T/play.log" >&2; fail "the installed mirda did not play the script"; }
G="$T/xdg/talvo-mirda"
[ -f "$G/MIRDA/MIRDA.PDA" ] || fail "no game directory under XDG_DATA_HOME"
[ -f "$G/mirda.ini" ] || fail "no mirda.ini in the game directory"
[ -f "$T/cwd/shot.png" ] || fail "no screenshot"
ls "$G/MIRDA/"*.SHD >/dev/null 2>&1 || fail "the machine's dynamic data were not saved"
[ ! -e "$T/home/.local/share/talvo-mirda" ] || fail "game directory outside XDG_DATA_HOME"
echo "check-install: installed tree valid, installed mirda played"
