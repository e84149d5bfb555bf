#!/bin/sh
# Runs one test program with all its tests in a single process (ctest runs each test in
# a process of its own). Fails when a test fails or when a test ends the process before
# the program's last test has run (Google Test leaves its premature-exit file behind).
set -u
BIN="$1"
shift
MARK="$(mktemp "${TMPDIR:-/tmp}/mirda-whole-XXXXXX")"
rm -f "$MARK"
TEST_PREMATURE_EXIT_FILE="$MARK" "$BIN" "$@"
RC=$?
if [ -e "$MARK" ]; then
  rm -f "$MARK"
  echo "$(basename "$BIN"): a test ended the process before the last test had run" >&2
  exit 1
fi
exit $RC
