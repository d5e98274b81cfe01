#!/bin/sh
# The .deb of the source package (debian/), as make package makes it: built by
# dpkg-buildpackage in a copy of the sources, build/deb/srtkit/, so that the
# tree stays clean, without the tools' suite (make test runs it) and without
# the debug symbols' package; then copied into OUT. Its times are those of
# debian/changelog's entry.
# Usage: tools/build-deb.sh OUT
set -eu
cd "$(dirname "$0")/.."
out=$1
copy=build/deb/srtkit
rm -rf build/deb
mkdir -p "$copy" "$out"
# The sources as a clone holds them, the changes not yet committed included;
# without git, all but the builds.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$copy"
else
  tar --exclude=./build -cf - . | tar -xf - -C "$copy"
fi
(cd "$copy" && DEB_BUILD_OPTIONS="nocheck noddebs" dpkg-buildpackage -b -us -uc)
cp build/deb/*.deb "$out/"
