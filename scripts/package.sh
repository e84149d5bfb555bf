#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Packages of the tree, each built in a directory of its own (never the developer's
# build/):
#   scripts/package.sh [deb]   the Debian packages talvo-mirda_VERSION_ARCH.deb and its
#                              -dbgsym, built from debian/ with dpkg-buildpackage in
#                              build-deb/ (or $MIRDA_DEB_DIR): hardened, the test suite
#                              run during the build (DEB_BUILD_OPTIONS=nocheck skips it);
#                              and the source package talvo-mirda_VERSION.dsc
#   scripts/package.sh appdir  an AppImage-ready AppDir in build-appdir/AppDir (or
#                              $MIRDA_APPDIR_DIR): the install tree under usr/, AppRun,
#                              the desktop entry, the icon, the SDL library bundled
# The Debian build works on a copy of the tree (the files git knows and new ones it does
# not ignore; without git, everything but build trees), with SOURCE_DATE_EPOCH from the
# last commit, so that two builds of the same tree give the same packages byte for byte.
# MIRDA_MAINTAINER="Name <address>" names who answers for the packages (default: the
# placeholder of debian/control).
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WHAT="${1:-deb}"

copy_tree() {  # copy_tree DEST: the source tree without build trees
  rm -rf "$1"
  mkdir -p "$1"
  if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
       xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
       tar --null -T - -cf -) | tar -xf - -C "$1"
  else
    (cd "$ROOT" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$1"
  fi
}

source_date_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
  elif git -C "$ROOT" log -1 --format=%ct >/dev/null 2>&1; then
    git -C "$ROOT" log -1 --format=%ct
  else
    dpkg-parsechangelog -l "$ROOT/debian/changelog" -STimestamp
  fi
}

case "$WHAT" in
  deb)
    "$ROOT/scripts/install-deps.sh" --package
    OUT="${MIRDA_DEB_DIR:-$ROOT/build-deb}"
    SRC="$OUT/src"
    copy_tree "$SRC"
    rm -f "$OUT"/*.deb "$OUT"/*.changes "$OUT"/*.buildinfo "$OUT"/*.dsc "$OUT"/*.tar.*
    SOURCE_DATE_EPOCH="$(source_date_epoch)"
    export SOURCE_DATE_EPOCH
    # The source package first, from the clean copy; then the binary packages.
    (cd "$OUT" && dpkg-source -b src)
    (cd "$SRC" && dpkg-buildpackage -us -uc -b -j"${MIRDA_JOBS:-$(nproc)}")
    ls -1 "$OUT"/*.deb
    ;;
  appdir)
    exec "$ROOT/packaging/appdir.sh" "${MIRDA_APPDIR_DIR:-$ROOT/build-appdir}"
    ;;
  *)
    echo "usage: scripts/package.sh [deb|appdir]" >&2
    exit 2
    ;;
esac
