#!/bin/sh
# The cross build's emulator: runs a Windows program under wine, in the prefix
# WINEPREFIX, with the loader WINELOADER and the server WINESERVER.
#
# wine's server and its background programs outlive the program that starts
# them; started by a test, they would hold the test's output pipes open and the
# test would wait for them. So they are started here on /dev/null, and the
# server lasts a while past the last program. The first run makes the prefix
# and waits for that server to save it and end: a server started before the
# prefix exists never saves it whole. The lock makes tests that start at once
# wait for this instead of doing it too; -o keeps it from the server, which
# would hold it to its end.
#
# Every wine program starts without address randomisation (setarch -R, which
# its children inherit): Debian's wine64 has no preloader, and about once in
# 8,000 starts a heap placed at random covers the page at 0x7ffe0000 that wine
# needs for its shared user data, and wine ends with status 1.
norandom="setarch $(uname -m) -R"
$norandom flock -o "$WINEPREFIX.lock" sh -c '
  if [ ! -d "$WINEPREFIX" ]; then "$WINELOADER" cmd /c exit; "$WINESERVER" -w; fi
  "$WINESERVER" -p15 || exit 0  # one runs already
  "$WINELOADER" cmd /c exit' </dev/null >/dev/null 2>&1
exec $norandom "$WINELOADER" "$@"
