#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the speed benchmarks of a build and prints one table: each benchmark's figure and
# its ratio to the ceiling. The ceiling is the cost of a pass's mechanics
# (bench_mechanik's BM_MechanicsPass: the simulation's passes on the default machine with
# only their mechanics, playing the same games), and the line under it gives the gap of
# the simulation's own pass, measured in the same runs. A benchmark of the game loop (it
# counts cycles: passes of the loop) shows its time per cycle, and the ratio says how
# many ceilings one pass costs; any other shows its time per iteration, and the ratio is
# that time in ceilings. The last column has the benchmark's counters.
#
# Usage: scripts/bench.sh [NAME ...]   (names of bench_NAME programs; default: mechanik
#        simulate game blit draw platform machine_images manual machine_text; the soak
#        run bench_soak is a memory check of minutes and runs only when named)
# The build is $MIRDA_BUILD_DIR (default build/); the results stay in <build>/bench-results/.
# Needs jq (scripts/install-deps.sh --bench).
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${MIRDA_BUILD_DIR:-$ROOT/build}"
if ! command -v jq >/dev/null 2>&1; then
  echo "bench: jq is missing (scripts/install-deps.sh --bench installs it)" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- mechanik simulate game blit draw platform machine_images manual machine_text
fi
case " $* " in
  *" mechanik "*) ;;
  *) set -- mechanik "$@" ;;
esac
OUT="$BUILD/bench-results"
mkdir -p "$OUT"

status=0
for name in "$@"; do
  prog="$BUILD/bench_$name"
  if [ ! -x "$prog" ]; then
    echo "bench: $prog is missing (build with -DMIRDA_BENCH=ON)" >&2
    exit 1
  fi
  echo "bench: running bench_$name ..." >&2
  if ! "$prog" --benchmark_out="$OUT/$name.json" --benchmark_out_format=json >"$OUT/$name.txt" 2>&1; then
    echo "bench: bench_$name failed (see $OUT/$name.txt)" >&2
    status=1
  fi
done

# One JSON array of every run: program, name, time in ns, counters, error.
for name in "$@"; do
  [ -s "$OUT/$name.json" ] || continue
  jq --arg prog "$name" '[.benchmarks[] | select(.run_type != "aggregate") |
      {prog: $prog, name: .name, error: (.error_message // null),
       ns: (.real_time * ({"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit] // 1)),
       counters: (to_entries | map(select(.value | type == "number")) |
                  map(select(.key | IN("iterations", "real_time", "cpu_time", "repetitions",
                    "repetition_index", "threads", "family_index",
                    "per_family_instance_index") | not)) | from_entries)}]' "$OUT/$name.json"
done | jq -s -r '
  add as $all |
  def cycle_rate: (.counters["cycles/s"] // .counters.cycles_per_s_per_worker //
                   .counters.cycles_per_s // null);
  def fmt(x): if x >= 100 then (x | round | tostring)
              elif x >= 10 then ((x * 10 | round) / 10 | tostring)
              else ((x * 100 | round) / 100 | tostring) end;
  def si(x): if x >= 1e9 then fmt(x / 1e9) + "G" elif x >= 1e6 then fmt(x / 1e6) + "M"
             elif x >= 1e3 then fmt(x / 1e3) + "k" else fmt(x) end;
  ([$all[] | select(.prog == "mechanik" and (.name | startswith("BM_MechanicsPass")) and
                   .error == null and cycle_rate != null)] | first) as $mp |
  (if $mp then 1e9 / ($mp | cycle_rate) else null end) as $ceil |
  "ceiling: the mechanics of a pass, " +
    (if $ceil then fmt($ceil) + " ns a cycle" +
       (if ($mp.counters.x_real_time // 0) > 0 then
          ", " + si($mp.counters.x_real_time) + " x real time" else "" end)
     else "not measured" + ([$all[] | select(.prog == "mechanik" and
                                  (.name | startswith("BM_MechanicsPass")) and .error) |
                             " (" + .error + ")"] | first // "") end),
  (if $ceil and ($mp.counters.sim_ns_per_pass // 0) > 0 then
     "gap: a pass of the simulation in the same runs, " + fmt($mp.counters.sim_ns_per_pass) +
     " ns a cycle = " + fmt($mp.counters.sim_ns_per_pass / $ceil) + " x the ceiling"
   else empty end),
  "",
  (["benchmark", "figure", "x ceiling", "counters"] | @tsv),
  ($all[] |
    (if .error then [.prog + ": " + .name,
                     (if (.error | startswith("skipped")) then "skipped" else "FAILED" end), "", .error]
     else (cycle_rate) as $r |
       (if $r != null and $r > 0 then 1e9 / $r else .ns end) as $t |
       [.prog + ": " + .name,
        (if $r != null and $r > 0 then fmt($t) + " ns/cycle"
         elif $t >= 1e6 then fmt($t / 1e6) + " ms" elif $t >= 1e3 then fmt($t / 1e3) + " us"
         else fmt($t) + " ns" end),
        (if $ceil then fmt($t / $ceil) else "" end),
        (.counters | to_entries | map(.key + "=" + si(.value)) | join(" "))]
     end) | @tsv)
' | column -t -s "$(printf '\t')"
exit $status
