#!/bin/sh
# Installs the Debian packages of the lists deps/NAME.txt that this machine
# lacks. A list names one package a line; "include OTHER" takes in deps/OTHER.txt.
# As root it installs them with apt-get; as another user it stops, printing the
# line to type. Where there is no dpkg or apt-get, or with SRTKIT_NO_INSTALL=1,
# it does nothing.
# Usage: tools/deps.sh NAME...   (make TARGET runs it with the target's name)
set -eu
cd "$(dirname "$0")/.."

[ "${SRTKIT_NO_INSTALL:-}" = 1 ] && exit 0
command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1 || exit 0

# packages NAME: the packages of deps/NAME.txt and of the lists it includes.
packages() {
  [ -f "deps/$1.txt" ] || { echo "$0: no list deps/$1.txt" >&2; exit 2; }
  while read -r word rest; do
    case $word in
      '' | '#'*) ;;
      include) packages "$rest" ;;
      *) echo "$word" ;;
    esac
  done <"deps/$1.txt"
}

all=$(for name in "$@"; do packages "$name"; done) || exit 2
missing=
for package in $(echo "$all" | sort -u); do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

lists=$(for name in "$@"; do printf ' deps/%s.txt' "$name"; done)
if [ "$(id -u)" != 0 ]; then
  echo "This machine lacks packages of$lists; install them with" >&2
  echo "  sudo apt-get install$missing" >&2
  exit 1
fi
echo "Installing the packages of$lists that this machine lacks:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q -o DPkg::Lock::Timeout=600
# shellcheck disable=SC2086  # one word per package
apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
