#!/usr/bin/env bash
# make test-cross: for each architecture named, a release build of the tools and
# their tests with Debian's cross compiler (cmake/linux-cross.cmake), its whole
# suite but the package test run under qemu-user, and its outputs compared byte
# for byte with the native release build's (bench/compare_builds.sh) on the
# examples, the hostile generator's files and the cues of 200,000 lines, at each
# length and interval of that script's table.
# Usage: tests/cross.sh NATIVE_BUILD ARCH...   (ARCH: i386 armhf arm64 ppc64el s390x)
set -euo pipefail
cd "$(dirname "$0")/.."
native=$1
shift
work=build/cross
inputs=$work/inputs

# flat BUILD FOLDER: the three tools of BUILD together in FOLDER.
flat() {
  rm -rf "$2" && mkdir -p "$2"
  local tool
  for tool in linecue cueflat cuenodeco; do cp "$1/$tool/$tool" "$2/"; done
}

rm -rf "$inputs" && mkdir -p "$inputs"
cp examples/talk.txt examples/tagged.srt "$inputs/"
python3 bench/gen_hostile.py 24 "$inputs"
seq 1 200000 >"$inputs/lines.txt"
flat "$native" "$work/native"

jobs=$(nproc)
for arch in "$@"; do
  build=build/cross-$arch
  start=$(date +%s)
  echo "== $arch: build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/linux-cross.cmake" -DSRTKIT_CROSS_ARCH="$arch" >/dev/null
  cmake --build "$build"
  echo "== $arch: the suite under qemu-user"
  ctest --test-dir "$build" --label-exclude '^package$' --output-on-failure -j "$jobs"
  echo "== $arch: every output against the native build's"
  emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:STRING=//p' "$build/CMakeCache.txt")
  flat "$build" "$work/$arch"
  NEW_EMULATOR=${emulator//;/ } WORK=$work/compare bash bench/compare_builds.sh \
    "$work/native" "$work/$arch" "$inputs"/*
  echo "== $arch: passed in $(($(date +%s) - start)) s"
done
