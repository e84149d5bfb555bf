#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a bounded time, starting from the seed corpora in fuzz/corpus/<target>/.
# Fails when any target finds a crash, a sanitizer report, a leak, a hang or runs out of
# memory; the input that shows it is kept in <build>/fuzz-funde/.
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET [TARGET ...]]   (default 60 s, all targets)
# With MIRDA_FUZZ_RUNS=N each target instead makes N executions from a fixed seed, so a run
# repeats exactly (CI uses this: what passed on one machine passes on the next).
# With MIRDA_FUZZ_JOBS=J (J > 1) each target runs as J processes on J cores that share its
# corpus (libFuzzer's -jobs), each making N/J executions (or running SECONDS): for long
# runs; the executions of all J are added up. Not repeatable input for input.
# The build goes to $MIRDA_FUZZ_BUILD_DIR (default build-fuzz); the corpora grown there
# are kept between runs in <build>/fuzz-korpus/.
#
#        scripts/fuzz.sh check [TARGET ...]
# checks instead that each input's outcome depends on that input alone: every file of the
# target's corpus (the grown one, or the seeds when there is none) is run in one process
# in name order and in another in the reverse order, and up to $MIRDA_FUZZ_CHECK_ALONE
# (default 8) of them each alone in a fresh process; the outcome of each run (the hash
# the targets write with MIRDA_FUZZ_ERGEBNIS) must be the same in all of them. Targets
# that write no outcome are skipped.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
MODE=fuzz
if [ "${1:-}" = check ]; then
  MODE=check
  shift
  SECS=0
else
  SECS="${1:-60}"
  [ $# -gt 0 ] && shift
fi
BUILD="${MIRDA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is missing (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 1
fi

# The whole-program target plays the default game directory of the plain tree (build/ or
# $MIRDA_BUILD_DIR), made there when missing.
PLAIN="${MIRDA_BUILD_DIR:-$ROOT/build}"
if [ ! -f "$PLAIN/game/.built" ]; then
  [ -f "$PLAIN/build.ninja" ] || cmake -S "$ROOT" -B "$PLAIN" -G Ninja >/dev/null
  cmake --build "$PLAIN" --target game_dir
fi
PLAIN="$(cd "$PLAIN" && pwd)"
CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DMIRDA_FUZZ=ON -DMIRDA_TESTS=OFF \
  -DMIRDA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRDA_FUZZ_GAME_DIR="$PLAIN/game" >/dev/null
ninja -C "$BUILD" fuzz_targets
BUILD="$(cd "$BUILD" && pwd)"  # absolute: parallel jobs run in directories of their own

if [ $# -gt 0 ]; then
  TARGETS="$*"
else
  TARGETS="$(cd "$ROOT/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//; s/^fuzz_//' | grep -v '^env$')"
fi

leaks_of() {
  # Targets that set up a whole machine leave its records to the end of the process, as
  # the program does; their leak check would only report those.
  case "$1" in
    projekt|dyn|spieldatei|konfig|farbe|anleit|spiel|programm) echo 0 ;;
    *) echo 1 ;;
  esac
}

if [ "$MODE" = check ]; then
  status=0
  summary=""
  work="$BUILD/fuzz-check"
  for t in $TARGETS; do
    bin="$BUILD/fuzz/fuzz_$t"
    korpus="$BUILD/fuzz-korpus/$t"
    [ -d "$korpus" ] && [ -n "$(ls -A "$korpus")" ] || korpus="$ROOT/fuzz/corpus/$t"
    [ -d "$korpus" ] || continue
    rm -rf "$work"
    mkdir -p "$work"
    find "$korpus" -maxdepth 1 -type f | LC_ALL=C sort >"$work/list"
    n="$(wc -l <"$work/list")"
    [ "$n" -gt 0 ] || continue
    echo "== check $t ($n inputs) =="
    run() {  # run OUTCOME_FILE LIST_FILE
      set +e
      # Without the leak check: it runs an input a second time where it suspects a leak.
      # shellcheck disable=SC2046
      ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" MIRDA_FUZZ_ERGEBNIS="$1" \
        "$bin" -timeout=30 -rss_limit_mb=2048 -detect_leaks=0 $(cat "$2") >>"$work/log" 2>&1
      r=$?
      set -e
      return $r
    }
    ok=1
    : >"$work/vor"
    : >"$work/rueck"
    tac "$work/list" >"$work/list.rueck"
    if ! run "$work/vor" "$work/list" || ! run "$work/rueck" "$work/list.rueck"; then
      ok=0
      echo "check $t: a run failed; the report:"
      grep -E 'ERROR|runtime error|SUMMARY|Running:' "$work/log" | tail -n 20
    elif [ "$(wc -l <"$work/vor")" -eq 0 ]; then
      echo "check $t: the target writes no outcome, skipped"
      summary="$summary
$t: no outcome written, skipped"
      continue
    elif [ "$(wc -l <"$work/vor")" -ne "$n" ] || [ "$(wc -l <"$work/rueck")" -ne "$n" ]; then
      ok=0
      echo "check $t: $(wc -l <"$work/vor") and $(wc -l <"$work/rueck") outcomes for $n inputs"
    else
      tac "$work/rueck" | paste -d ' ' "$work/list" "$work/vor" - >"$work/paare"
      if awk '$2 != $3 {print "check '"$t"': " $1 " gives " $2 " in name order, " $3 " in reverse order"; bad = 1} END {exit bad}' "$work/paare"; then :; else ok=0; fi
      alone="${MIRDA_FUZZ_CHECK_ALONE:-8}"
      step=$(((n + alone - 1) / (alone > 0 ? alone : 1)))
      i=0
      while [ "$alone" -gt 0 ] && [ "$i" -lt "$n" ]; do
        line="$(sed -n "$((i + 1))p" "$work/paare")"
        f="${line%% *}"
        echo "$f" >"$work/eins"
        : >"$work/allein"
        if ! run "$work/allein" "$work/eins"; then
          ok=0
          echo "check $t: $f fails alone"
        elif [ "$(cat "$work/allein")" != "$(echo "$line" | cut -d ' ' -f 2)" ]; then
          ok=0
          echo "check $t: $f gives $(cat "$work/allein") alone, $(echo "$line" | cut -d ' ' -f 2) after other inputs"
        fi
        i=$((i + step))
      done
    fi
    if [ "$ok" -eq 1 ]; then
      summary="$summary
$t: ok, $n inputs, each the same outcome in both orders and alone"
    else
      status=1
      summary="$summary
$t: OUTCOME DEPENDS ON EARLIER INPUTS (or a run failed), see above"
    fi
  done
  echo "== check summary ==$summary"
  exit $status
fi

JOBS="${MIRDA_FUZZ_JOBS:-1}"
case "$JOBS" in ''|*[!0-9]*|0) echo "fuzz: MIRDA_FUZZ_JOBS must be a number of at least 1" >&2; exit 1 ;; esac
FUNDE="$BUILD/fuzz-funde"
mkdir -p "$FUNDE" "$BUILD/fuzz-tmp"
# The targets' game directories go below the build, out of reach of /tmp clean-ups.
export TMPDIR="$BUILD/fuzz-tmp"
status=0
summary=""
for t in $TARGETS; do
  bin="$BUILD/fuzz/fuzz_$t"
  korpus="$BUILD/fuzz-korpus/$t"
  # A repeatable run starts from the seed corpus alone.
  [ -n "${MIRDA_FUZZ_RUNS:-}" ] && rm -rf "$korpus"
  mkdir -p "$korpus"
  [ -d "$ROOT/fuzz/corpus/$t" ] && cp -n "$ROOT/fuzz/corpus/$t"/* "$korpus"/ 2>/dev/null || true
  leaks="$(leaks_of "$t")"
  log="$BUILD/fuzz-$t.log"
  if [ -n "${MIRDA_FUZZ_RUNS:-}" ]; then
    runs="$MIRDA_FUZZ_RUNS"
    # The game target plays thousands of passes an execution: a twentieth of the runs.
    [ "$t" = spiel ] && runs=$((runs / 20 + 1))
    # A whole run of the program from its start to its end: a tenth.
    [ "$t" = programm ] && runs=$((runs / 10 + 1))
    if [ "$JOBS" -gt 1 ]; then
      limit="-runs=$(((runs + JOBS - 1) / JOBS))"
    else
      limit="-runs=$runs -seed=1"
    fi
    echo "== fuzz $t ($runs runs) =="
  else
    limit="-max_total_time=$SECS"
    echo "== fuzz $t ($SECS s) =="
  fi
  # The J processes write their logs as fuzz-<n>.log into the current directory.
  jobdir="$BUILD/fuzz-jobs/$t"
  if [ "$JOBS" -gt 1 ]; then
    rm -rf "$jobdir"
    mkdir -p "$jobdir"
    limit="$limit -jobs=$JOBS -workers=$JOBS"
  fi
  set +e
  # shellcheck disable=SC2086
  (if [ "$JOBS" -gt 1 ]; then cd "$jobdir"; fi
   ASAN_OPTIONS="detect_leaks=$leaks${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$bin" $limit -timeout=30 -rss_limit_mb=2048 -max_len=40000 \
     -detect_leaks="$leaks" -print_final_stats=1 -artifact_prefix="$FUNDE/$t-" \
     "$korpus") >"$log" 2>&1
  rc=$?
  set -e
  if [ "$JOBS" -gt 1 ]; then
    # A job that found something ends early; the others' stop is reported as well.
    for j in "$jobdir"/fuzz-*.log; do
      [ -f "$j" ] && grep -q -E '^==[0-9]+==ERROR|runtime error|Test unit written' "$j" && rc=1
    done
    cat "$jobdir"/fuzz-*.log >>"$log" 2>/dev/null || true
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$jobdir"/fuzz-*.log | awk '{s += $1} END {print s}')"
  else
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  fi
  cov="$(grep -o 'cov: [0-9]*' "$log" | sed 's/cov: //' | sort -n | tail -n 1)"
  ft="$(grep -o 'ft: [0-9]*' "$log" | sed 's/ft: //' | sort -n | tail -n 1)"
  if [ "$rc" -ne 0 ]; then
    status=1
    echo "fuzz $t: FINDING (exit $rc); the report:"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written|#[0-9]+ 0x' "$log" | head -n 40
    summary="$summary
$t: FINDING, ${execs:-?} executions, coverage ${cov:-?} edges / ${ft:-?} features"
  else
    summary="$summary
$t: ok, ${execs:-?} executions, coverage ${cov:-?} edges / ${ft:-?} features"
  fi
done
echo "== fuzz summary ==$summary"
exit $status
