#!/bin/sh
# Runs the tools on the bundled examples in a fresh folder and shows what they wrote.
set -eu
build=${1:-build/release}
demo=$build/demo
rm -rf "$demo"
mkdir -p "$demo"
cp examples/talk.txt "$demo/"

# The settings file beside the built linecue answers both questions (a home of
# the demo's own holds no settings of the user's), and the waits for Enter go on
# at the end of standard input.
home=$(cd "$demo" && pwd)/home
HOME=$home XDG_CONFIG_HOME=$home/.config "$build/linecue/linecue" "$demo/talk.txt" </dev/null
printf '\n==> %s <==\n' "$demo/talk.txt.srt"
cat "$demo/talk.txt.srt"

# Back to plain text, then a copy of a subtitle file with its markup removed.
"$build/cueflat/cueflat" "$demo/talk.txt.srt" </dev/null
printf '\n==> %s <==\n' "$demo/talk.txt.srt.txt"
cat "$demo/talk.txt.srt.txt"

cp examples/tagged.srt "$demo/"
"$build/cuenodeco/cuenodeco" "$demo/tagged.srt" </dev/null
printf '\n==> %s <==\n' "$demo/tagged.srt_nodeco.srt"
cat "$demo/tagged.srt_nodeco.srt"
