#!/bin/sh
# Makes each locale NAME (LANGUAGE_TERRITORY.CHARSET, such as ja_JP.UTF-8) in DIR
# with localedef, unless it is there already. LOCPATH=DIR lets a program find
# them; nothing on the machine changes, so no root is needed. localedef's
# sources come with Debian's locales package.
# --big-endian makes them for a big-endian target's C library.
# Usage: make_locales.sh [--big-endian] DIR NAME...
set -eu
order=
if [ "$1" = --big-endian ]; then
  order=$1
  shift
fi
dir=$1
shift
mkdir -p "$dir"
for name; do
  [ -f "$dir/$name/LC_CTYPE" ] && continue
  rm -rf "$dir/$name.new"
  # Made beside and then renamed, so that an interrupted run leaves no half a locale.
  # shellcheck disable=SC2086  # no word when the order is the host's
  localedef --no-archive $order -i "${name%%.*}" -f "${name#*.}" "$dir/$name.new"
  mv "$dir/$name.new" "$dir/$name"
  echo "made $dir/$name"
done
