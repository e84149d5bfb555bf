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
  # The sound folders go into a package of their own, which the page loads after the
  # first frame (the first frame does not wait for them).
  rm -rf "$WEB/sounds"
  (cd "$WEB/default" && find . -type d -name SOUNDS) | while read -r d; do
    mkdir -p "$WEB/sounds/$(dirname "$d")"
    mv "$WEB/default/$d" "$WEB/sounds/$d"
  done
fi
if [ ! -f "$WEB/build.ninja" ]; then
  emcmake cmake -S "$ROOT" -B "$WEB" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMIRDA_WEB_GAME_DIR="$WEB/default"
fi
cmake --build "$WEB" --parallel "${MIRDA_WEB_JOBS:-$(nproc)}"
SITE="$WEB/site"
rm -rf "$SITE"
mkdir -p "$SITE"
cp "$ROOT/web/index.html" "$WEB/mirda.js" "$WEB/mirda.wasm" "$WEB/mirda.data" "$SITE/"
if [ -d "$WEB/sounds" ]; then
  (cd "$SITE" && python3 "$(dirname "$(readlink -f "$(command -v emcc)")")/tools/file_packager.py" \
     sounds.data --preload "$WEB/sounds@/default" --js-output=sounds.js >/dev/null)
fi
# The program's icon (drawn by the native tree) for the tab and the installed page.
for n in 32 128 256; do
  for f in "$BUILD/icons/hicolor/${n}x${n}/apps/"*.png; do cp "$f" "$SITE/icon-$n.png"; done
done
# The web app manifest, and the service worker with this version's files: its version
# is a digest of them, so that a changed site brings a new worker and a new cache.
cat > "$SITE/manifest.webmanifest" <<'EOF_MANIFEST'
{
  "name": "TALVO-MIRDA",
  "short_name": "TALVO-MIRDA",
  "description": "Wall slot machine with three reels, risk ladders and special games",
  "start_url": "./",
  "scope": "./",
  "display": "fullscreen",
  "orientation": "landscape",
  "background_color": "#000000",
  "theme_color": "#000000",
  "icons": [
    {"src": "icon-128.png", "sizes": "128x128", "type": "image/png"},
    {"src": "icon-256.png", "sizes": "256x256", "type": "image/png"}
  ]
}
EOF_MANIFEST
python3 - "$ROOT/web/sw.js" "$SITE" <<'EOF_SW'
import hashlib, json, os, sys
template, site = sys.argv[1], sys.argv[2]
files = sorted(f for f in os.listdir(site) if f != "sw.js" and os.path.isfile(os.path.join(site, f)))
digest = hashlib.sha256()
for f in files:
    with open(os.path.join(site, f), "rb") as fh:
        digest.update(f.encode() + b"\0" + hashlib.sha256(fh.read()).digest())
text = open(template).read()
text = text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
open(os.path.join(site, "sw.js"), "w").write(text)
EOF_SW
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
