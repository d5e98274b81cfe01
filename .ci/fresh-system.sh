#!/usr/bin/env bash
# Follows the README on a fresh system: a minimal Debian 12 made with
# debootstrap, with make added and nothing else, gets a copy of the source and
# runs `make demo`, `make test` and `make test-package` as root with no LANG
# and no standard input. A second round of both tests must then install and
# remove nothing.
# Usage: .ci/fresh-system.sh [FOLDER]
# FOLDER (new or empty) keeps the system; without it a folder in /var/tmp is
# used and removed. DEBIAN_MIRROR overrides deb.debian.org.
set -euo pipefail
cd "$(dirname "$0")/.."

root=${1:-}
keep=${root:+yes}
if [ -z "$root" ]; then
  root=$(mktemp -d /var/tmp/srtkit-fresh.XXXXXX)
  chmod 755 "$root"  # the system's /, which every user of the tests must pass
fi
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

# Unmounts what was mounted in the system; removes it unless asked to keep it,
# and never while anything is still mounted there.
cleanup() {
  local m
  for m in proc dev; do
    if mountpoint -q "$root/$m"; then umount -R "$root/$m" || umount -R -l "$root/$m"; fi
  done
  if [ -z "$keep" ]; then
    if findmnt -rn -o TARGET | grep -q "^$root/"; then
      echo "fresh system: $root still has mounts; not removed" >&2
    else
      rm -rf --one-file-system "$root"
    fi
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# in_system COMMAND: runs a shell command in the system as a new root login
# would have it, but with no LANG and no standard input.
in_system() {
  chroot "$root" /usr/bin/env -i PATH="$path" sh -c "cd /root/srtkit && $1" </dev/null
}

start=$(date +%s)
echo "== fresh system: debootstrap --variant=minbase bookworm $root"
debootstrap --variant=minbase --include=make bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 30 "$root.debootstrap.log"; exit 1; }
rm -f "$root.debootstrap.log"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount --bind /proc "$root/proc"

mkdir "$root/root/srtkit"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$root/root/srtkit"

echo "== fresh system: make demo && make test && make test-package"
in_system 'make demo && make test && make test-package'
echo "== fresh system: both tests again, which must install and remove nothing"
dpkg_log=$root/var/log/dpkg.log
before=$(wc -l <"$dpkg_log")
in_system 'make test && make test-package'
if [ "$(wc -l <"$dpkg_log")" != "$before" ]; then
  echo "fresh system: the second round changed packages:" >&2
  tail -n "+$((before + 1))" "$dpkg_log" >&2
  exit 1
fi
echo "== fresh system: passed in $(($(date +%s) - start)) s"
