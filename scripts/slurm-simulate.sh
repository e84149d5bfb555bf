#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A simulation spread over a Slurm cluster: one job array task per shard
# (mirda-tool simulate --shard K/N, one CPU each), a wait for the array, then the merge of
# the parts into the report that `mirda-tool simulate --workers N` prints on one machine.
#
# Usage: scripts/slurm-simulate.sh DIR GAMES SHARDS [sbatch options ...]
#   DIR     the game directory on a path every node sees (read in place, never written)
#   GAMES   games of the whole run; SHARDS: N, the number of tasks
#   sbatch options go to sbatch as they are (--partition=..., --time=..., --account=...)
#
# Environment:
#   MIRDA_TOOL      the mirda-tool every node runs (default: mirda-tool on PATH)
#   MIRDA_SEED      simulation seed (default 1); MIRDA_STRATEGY: auto|collect|gamble|random
#   MIRDA_SIM_ARGS  more simulate options for every shard (--draw, --cycle-limit C)
#   MIRDA_PARTS     the directory for the parts and the tasks' logs, on a shared path
#                   (default: a new directory mirda-slurm-XXXXXX in the current one)
#   MIRDA_JSON      the merged report as JSON into this file as well
#   MIRDA_STAGE=1   each task copies the game directory into its node's TMPDIR first:
#                   regular files and directories only (no link is followed or copied),
#                   files of at most 64 MB, the copy removed when the task ends
set -eu

if [ $# -lt 3 ]; then
  echo "usage: $0 DIR GAMES SHARDS [sbatch options ...]" >&2
  exit 2
fi
DIR="$1"
GAMES="$2"
SHARDS="$3"
shift 3
case "$GAMES$SHARDS" in *[!0-9]*|'') echo "$0: GAMES and SHARDS are whole numbers" >&2; exit 2 ;; esac
[ "$SHARDS" -ge 1 ] || { echo "$0: SHARDS must be at least 1" >&2; exit 2; }
[ -d "$DIR" ] || { echo "$0: '$DIR' is not a directory" >&2; exit 2; }
DIR="$(cd "$DIR" && pwd -P)"

TOOL="${MIRDA_TOOL:-mirda-tool}"
case "$TOOL" in
  /*) ;;
  */*) TOOL="$(cd "$(dirname "$TOOL")" && pwd -P)/$(basename "$TOOL")" ;;
  *) TOOL="$(command -v "$TOOL")" || { echo "$0: no mirda-tool on PATH (set MIRDA_TOOL)" >&2; exit 2; } ;;
esac
SEED="${MIRDA_SEED:-1}"
STRATEGY="${MIRDA_STRATEGY:-auto}"
SIM_ARGS="${MIRDA_SIM_ARGS:-}"
STAGE="${MIRDA_STAGE:-0}"
command -v sbatch >/dev/null 2>&1 || { echo "$0: sbatch is missing (Slurm's client commands)" >&2; exit 2; }

# The arguments are checked once here, before anything is submitted.
# shellcheck disable=SC2086
"$TOOL" simulate --dir "$DIR" --games "$GAMES" --seed "$SEED" --strategy "$STRATEGY" \
  $SIM_ARGS --shard "1/$SHARDS" --help >/dev/null

if [ -n "${MIRDA_PARTS:-}" ]; then
  PARTS="$MIRDA_PARTS"
  mkdir -p "$PARTS"
else
  PARTS="$(mktemp -d "$(pwd -P)/mirda-slurm-XXXXXX")"
fi
PARTS="$(cd "$PARTS" && pwd -P)"

# The task: one shard. Values are written into the script quoted for the shell.
q() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
TASK="$PARTS/task.sh"
{
  echo '#!/bin/sh'
  echo 'set -eu'
  echo "TOOL=$(q "$TOOL") DIR=$(q "$DIR") GAMES=$(q "$GAMES") SHARDS=$(q "$SHARDS")"
  echo "SEED=$(q "$SEED") STRATEGY=$(q "$STRATEGY") SIM_ARGS=$(q "$SIM_ARGS") STAGE=$(q "$STAGE")"
  echo "PARTS=$(q "$PARTS")"
  cat <<'EOF'
K="$SLURM_ARRAY_TASK_ID"
D="$DIR"
if [ "$STAGE" = 1 ]; then
  D="$(mktemp -d "${TMPDIR:-/tmp}/mirda-stage-XXXXXX")"
  trap 'rm -rf "$D"' EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  (cd "$DIR" && find . -type d ! -name . -print | while IFS= read -r d; do mkdir -p "$D/$d"; done)
  (cd "$DIR" && find . -type f -size -65537k -print | while IFS= read -r f; do
    cp --no-dereference --sparse=always "$f" "$D/$f"; done)
fi
# shellcheck disable=SC2086
"$TOOL" simulate --dir "$D" --games "$GAMES" --seed "$SEED" --strategy "$STRATEGY" $SIM_ARGS \
  --no-progress --shard "$K/$SHARDS" --part "$PARTS/part-$K.json"
EOF
} >"$TASK"
chmod +x "$TASK"

echo "slurm-simulate: $SHARDS shard(s) of $GAMES games, parts in $PARTS" >&2
sbatch --parsable --wait --array="1-$SHARDS" --cpus-per-task=1 --ntasks=1 \
  --job-name=mirda-simulate --output="$PARTS/slurm-%A_%a.log" "$@" "$TASK" >"$PARTS/job-id" || {
  echo "slurm-simulate: the job array failed (sbatch status $?); the tasks' logs are in $PARTS" >&2
  for f in "$PARTS"/slurm-*.log; do [ -s "$f" ] && sed -n '1,5p' "$f" >&2; done
  exit 1
}

set --
k=1
while [ "$k" -le "$SHARDS" ]; do
  [ -f "$PARTS/part-$k.json" ] || { echo "slurm-simulate: shard $k wrote no part (see $PARTS)" >&2; exit 1; }
  set -- "$@" "$PARTS/part-$k.json"
  k=$((k + 1))
done
if [ -n "${MIRDA_JSON:-}" ]; then
  "$TOOL" merge --json "$MIRDA_JSON" "$@"
else
  "$TOOL" merge "$@"
fi
