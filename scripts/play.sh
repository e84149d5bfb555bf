#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the game in a window. Arguments go to
# mirda (for example --scale 3 or --dir DIR).
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
BUILD="${MIRDA_BUILD_DIR:-$ROOT/build}"
DIR_ARGS=""
case " $* " in
  *" --dir "*) ;;
  *) if [ -d "$BUILD/game" ]; then DIR_ARGS="--dir $BUILD/game.play"; fi ;;
esac
if [ -n "$DIR_ARGS" ] && [ ! -d "$BUILD/game.play" ]; then
  # A copy of the default game directory to play in; the build keeps its own clean.
  cp -r "$BUILD/game" "$BUILD/game.play"
fi
# shellcheck disable=SC2086
exec "$BUILD/mirda" $DIR_ARGS "$@"
