#!/bin/sh
# Makes each locale NAME (LANGUAGE_TERRITORY.CHARSET, such as ja_JP.UTF-8) in DIR
# with localedef, unless it is there already. LOCPATH=DIR lets a program find
# them; nothing on the machine changes, so no root is needed. localedef's
# sources come with Debian's locales package.
# Usage: make_locales.sh DIR NAME...
set -eu
dir=$1
shift
mkdir -p "$dir"
for name; do
  [ -f "$dir/$name/LC_CTYPE" ] && continue
  rm -rf "$dir/$name.new"
  # Made beside and then renamed, so that an interrupted run leaves no half a locale.
  localedef --no-archive -i "${name%%.*}" -f "${name#*.}" "$dir/$name.new"
  mv "$dir/$name.new" "$dir/$name"
  echo "made $dir/$name"
done
