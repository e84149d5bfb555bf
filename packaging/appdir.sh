#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# An AppImage-ready AppDir: the install tree of a release build under usr/ (the programs
# find their data relative to their own folder), AppRun, the desktop entry and icon at
# the top, and the libraries the programs need that a desktop system may lack (SDL2,
# which the window loads with dlopen so that dependency scanners miss it, libpng) in
# usr/lib. Nothing is downloaded; `appimagetool OUT/AppDir` packs it into one file.
# Usage: appdir.sh OUT   (the build goes to OUT/build, the AppDir to OUT/AppDir;
#                         MIRDA_APPDIR_BUILD=DIR installs an existing build tree instead)
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$1"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
APP="$OUT/AppDir"
ID=org.talvo_mirda.TalvoMirda
BUILD="${MIRDA_APPDIR_BUILD:-}"
if [ -z "$BUILD" ]; then
  BUILD="$OUT/build"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRDA_TESTS=OFF \
    -DMIRDA_BENCH=OFF -DCMAKE_INSTALL_BINDIR=bin
  cmake --build "$BUILD" --parallel "${MIRDA_JOBS:-$(nproc)}"
fi
rm -rf "$APP"
DESTDIR="$APP" cmake --install "$BUILD" --prefix /usr --strip >/dev/null
BIN="$(sed -n 's/^CMAKE_INSTALL_BINDIR:[A-Z]*=//p' "$BUILD/CMakeCache.txt")"
[ -x "$APP/usr/$BIN/mirda" ] || { echo "appdir: no usr/$BIN/mirda in the install tree" >&2; exit 1; }

# Libraries: SDL2 (found as the loader finds it) and what it and the programs link
# directly, except the base of every desktop system (C and C++ runtime, zlib, X11,
# Wayland, GL, the sound servers), which must come from the system the AppDir runs on.
mkdir -p "$APP/usr/lib"
sdl="$(ldconfig -p | awk '/libSDL2-2\.0\.so\.0 .*x86-64/ { print $NF; exit }')"
[ -n "$sdl" ] || sdl="$(ldconfig -p | awk '/libSDL2-2\.0\.so\.0 / { print $NF; exit }')"
[ -n "$sdl" ] && [ -f "$sdl" ] || { echo "appdir: libSDL2-2.0.so.0 not found (libsdl2-2.0-0)" >&2; exit 1; }
base='^(ld-linux|libc|libm|libdl|libpthread|librt|libresolv|libutil|libgcc_s|libstdc\+\+|libz|libX[A-Za-z0-9]*|libxcb[a-z0-9-]*|libwayland-[a-z]*|libxkbcommon|libGL[A-Za-z]*|libEGL|libgbm|libdrm|libdecor-0|libasound|libpulse)\.so'
cp -L "$sdl" "$APP/usr/lib/libSDL2-2.0.so.0"
for f in "$APP/usr/$BIN/mirda" "$APP/usr/$BIN/mirda-tool" "$sdl"; do
  needed="$(objdump -p "$f" | awk '$1 == "NEEDED" { print $2 }')"
  for name in $needed; do
    printf '%s\n' "$name" | grep -Eq "$base" && continue
    path="$(ldd "$f" | awk -v n="$name" '$1 == n && $2 == "=>" { print $3 }')"
    [ -f "$path" ] || { echo "appdir: $name of $f not found" >&2; exit 1; }
    cp -L "$path" "$APP/usr/lib/$name"
  done
done

cat >"$APP/AppRun" <<EOF
#!/bin/sh
# The AppDir's entry: mirda, or mirda-tool as "AppRun mirda-tool VERB ...", with the
# bundled libraries first.
HERE="\$(dirname "\$(readlink -f "\$0")")"
export LD_LIBRARY_PATH="\$HERE/usr/lib\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}"
if [ "\${1:-}" = mirda-tool ]; then
  shift
  exec "\$HERE/usr/$BIN/mirda-tool" "\$@"
fi
exec "\$HERE/usr/$BIN/mirda" "\$@"
EOF
chmod 755 "$APP/AppRun"
cp "$APP/usr/share/applications/$ID.desktop" "$APP/$ID.desktop"
cp "$APP/usr/share/icons/hicolor/256x256/apps/$ID.png" "$APP/$ID.png"
ln -sf "$ID.png" "$APP/.DirIcon"
echo "appdir: $APP (bundled: $(cd "$APP/usr/lib" && ls | tr '\n' ' '))"
