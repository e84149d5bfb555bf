#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build: installs what is missing, builds the site into build-web/site/
# (index.html, mirda.js, mirda.wasm and the default game directory packed in mirda.data).
#   scripts/web.sh              build the site
#   scripts/web.sh serve [PORT] build it and serve it on http://127.0.0.1:PORT/ (8080)
#   scripts/web.sh test         build it and run the browser tests (headless Chromium)
#   scripts/web.sh measure      build it and measure it there (size, first frame, CPU)
# The native tree (build/ or $MIRDA_BUILD_DIR) makes the default game directory and, for
# the tests, the headless pictures the browser's are compared with.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${MIRDA_BUILD_DIR:-$ROOT/build}"
WEB="${MIRDA_WEB_BUILD_DIR:-$ROOT/build-web}"
CMD="${1:-build}"

# What is missing, from Debian (scripts/install-deps.sh): the native tree's packages and
# Emscripten, for the tests and measurements also Chromium and Node.js.
case "$CMD" in
  test|measure) "$ROOT/scripts/install-deps.sh" --web-test >/dev/null ;;
  *) "$ROOT/scripts/install-deps.sh" --web >/dev/null ;;
esac
# Emscripten's JavaScript optimiser needs acorn, which Debian keeps in /usr/share/nodejs;
# a node of another origin first on PATH does not look there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# The default game directory (and the native program for the tests) from the native tree.
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
fi
if [ "$CMD" = test ]; then
  cmake --build "$BUILD" --target game_dir icons mirda
else
  cmake --build "$BUILD" --target game_dir icons
fi

# The packed copy of the default game directory; the packer leaves out empty folders
# (the game files' folder starts empty), so each gets a hidden placeholder. It is
# renewed only when the default changed, so the site is not relinked for nothing.
mkdir -p "$WEB"
if [ ! -f "$WEB/default/.built" ] || [ "$BUILD/game/.built" -nt "$WEB/default/.built" ]; then
  rm -rf "$WEB/default"
  cp -R "$BUILD/game" "$WEB/default"
  find "$WEB/default" -type d -empty -exec touch {}/.keep \;
fi
if [ ! -f "$WEB/build.ninja" ]; then
  emcmake cmake -S "$ROOT" -B "$WEB" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMIRDA_WEB_GAME_DIR="$WEB/default"
fi
cmake --build "$WEB" --parallel "${MIRDA_WEB_JOBS:-$(nproc)}"
SITE="$WEB/site"
mkdir -p "$SITE"
cp "$ROOT/web/index.html" "$WEB/mirda.js" "$WEB/mirda.wasm" "$WEB/mirda.data" "$SITE/"
# The program's icon (drawn by the native tree) for the tab and the installed page.
for n in 32 128 256; do
  cp "$BUILD/icons/hicolor/${n}x${n}/apps/talvo-mirda.png" "$SITE/icon-$n.png"
done
echo "site: $SITE"

case "$CMD" in
  build) ;;
  serve)
    PORT="${2:-8080}"
    echo "open http://127.0.0.1:$PORT/"
    exec python3 "$ROOT/web/serve.py" "$SITE" "$PORT" ;;
  test)
    exec node "$ROOT/tests/web/run.js" --site "$SITE" --mirda "$BUILD/mirda" --game "$BUILD/game" ;;
  measure)
    exec node "$ROOT/tests/web/measure.js" "$SITE" ;;
  *)
    echo "usage: scripts/web.sh [build | serve [PORT] | test | measure]" >&2
    exit 2 ;;
esac
