#!/usr/bin/env bash
# Runs two builds of the tools on the same inputs and compares every output file,
# console text and exit status byte for byte: cueflat and cuenodeco on each .srt
# input, cueflat on each .txt, linecue on each .txt with several lengths and
# intervals (the last ones past the largest time it writes). Prints one line per
# difference and the counts; fails when there is any difference.
# Usage: bench/compare_builds.sh OLD NEW INPUT...
# OLD and NEW hold linecue, cueflat and cuenodeco (or the .exe of each); EMULATOR
# (for instance the Windows build's wine command) runs them, NEW_EMULATOR (qemu
# for a cross build) those of NEW alone; WORK is the scratch folder (build/compare).
set -euo pipefail
old=$(realpath "$1") new=$(realpath "$2")
shift 2
work=${WORK:-build/compare}
read -r -a old_emulator <<<"${EMULATOR:-}"
read -r -a new_emulator <<<"${NEW_EMULATOR:-${EMULATOR:-}}"
# An interval of 0 counts as none given, and is asked for: 1e-300 adds nothing.
# 0.001 0.001 and 0.01 0.003 came out a millisecond short where doubles kept 80 bits.
timings=("2.33 0.55" "1 0.5" "0.1 1e-300" "0.001 0.001" "0.01 0.003" "3599.9 0.1" "2e11 3e11"
  "1e17 1e-300")
exe=""
[ -e "$old/linecue.exe" ] && exe=.exe

runs=0 outputs=0 differences=0

# run BUILD TOOL INPUT OUTPUT_SUFFIX [LENGTH INTERVAL]: the tool of BUILD on a link to
# INPUT in a folder of its own; leaves the output file, the console text and the
# status in $work/BUILD/.
run() {
  local build=$1 tool=$2 input=$3 suffix=$4 folder="$work/$1" name=${3##*/} dir=$old
  local emulator=("${old_emulator[@]}")
  [ "$build" = new ] && dir=$new emulator=("${new_emulator[@]}")
  rm -rf "$folder" && mkdir -p "$folder"
  cp "$dir/$tool$exe" "$folder/"
  [ $# -eq 6 ] && printf 'length=%s\ninterval=%s\n' "$5" "$6" >"$folder/initsrt.txt"
  ln "$input" "$folder/$name" 2>/dev/null || cp "$input" "$folder/$name"
  (
    cd "$folder"
    set +e
    "${emulator[@]}" "./$tool$exe" "$name" </dev/null >console.txt 2>&1
    echo $? >status.txt
  )
  [ -e "$folder/$name$suffix" ] && mv "$folder/$name$suffix" "$folder/output"
  return 0
}

# compare WHAT: the two runs' output files, consoles and statuses.
compare() {
  runs=$((runs + 1))
  if [ -e "$work/new/output" ]; then outputs=$((outputs + 1)); else echo "no output: $1 ($(cat "$work/new/status.txt"))"; fi
  local part
  for part in output console.txt status.txt; do
    if ! cmp -s "$work/old/$part" "$work/new/$part"; then
      [ -e "$work/old/$part" ] || [ -e "$work/new/$part" ] || continue
      echo "DIFFERENT $part: $1"
      differences=$((differences + 1))
    fi
  done
}

for input in "$@"; do
  case $input in
    *.srt)
      for pair in "cueflat .txt" "cuenodeco _nodeco.srt"; do
        read -r tool suffix <<<"$pair"
        run old "$tool" "$input" "$suffix"
        run new "$tool" "$input" "$suffix"
        compare "$tool $input"
      done
      ;;
    *.txt)
      run old cueflat "$input" .txt
      run new cueflat "$input" .txt
      compare "cueflat $input"
      for timing in "${timings[@]}"; do
        read -r length interval <<<"$timing"
        run old linecue "$input" .srt "$length" "$interval"
        run new linecue "$input" .srt "$length" "$interval"
        compare "linecue $input (length $length, interval $interval)"
      done
      ;;
  esac
done
rm -rf "$work/old" "$work/new"
echo "$runs runs compared ($outputs made an output file), $differences differences"
[ "$differences" -eq 0 ]
