#!/usr/bin/env bash
# Static checks over every C++ source of the project: formatting, clang-tidy
# (.clang-tidy) and cppcheck. BUILD holds the compile commands of the lint preset.
set -euo pipefail
build=$1
cd "$(dirname "$0")/.."
sources=$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')

echo "== clang-format"
# shellcheck disable=SC2086  # one word per file
clang-format --dry-run --Werror $sources

echo "== clang-tidy"
# Its count of suppressed warnings from system headers is no news. The Windows
# side of the platform needs the Windows headers: the cross build compiles it.
git ls-files --cached --others --exclude-standard '*.cpp' ':!:*_windows.cpp' |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>&1 |
  sed '/^[0-9]* warnings\( and [0-9]* errors\?\)\? generated\.$/d'

echo "== cppcheck"
cppcheck --project="$build/compile_commands.json" --library=googletest \
  --library=posix --enable=warning,style,performance,portability --inline-suppr \
  --error-exitcode=1 --quiet -j "$(nproc)"
echo "lint: clean"
