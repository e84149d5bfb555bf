#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program with all its tests in a single process (ctest runs each test in
# a process of its own). Fails when a test fails or when a test ends the process before
# the program's last test has run (Google Test leaves its premature-exit file behind).
# Leaks are not looked for here: like a DOS program, the system never gives back what its
# machines hold at the end, and a reset between tests drops those blocks; the run of each
# test in its own process (ctest) checks leaks as before.
set -u
BIN="$1"
shift
MARK="$(mktemp "${TMPDIR:-/tmp}/mirda-whole-XXXXXX")"
rm -f "$MARK"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" TEST_PREMATURE_EXIT_FILE="$MARK" "$BIN" "$@"
RC=$?
if [ -e "$MARK" ]; then
  rm -f "$MARK"
  echo "$(basename "$BIN"): a test ended the process before the last test had run" >&2
  exit 1
fi
exit $RC
