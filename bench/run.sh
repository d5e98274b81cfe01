#!/usr/bin/env bash
# Speed and memory of the tools on generated files: each tool's median time next to
# cat writing a file of the same size in the same run, and its peak resident memory
# at several input sizes. Usage: bench/run.sh (or make bench); RUNS=N sets the runs.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

scratch=build/bench

# time_against_cat DIR TOOL INPUT OUTPUT: the tool in DIR converts INPUT (making
# OUTPUT), and cat copies a file of OUTPUT's size to another file beside it.
time_against_cat() {
  local dir=$1 tool=$2 input=$3 output=$4
  (
    cd "$dir"
    "./$tool" "$input" </dev/null >/dev/null
    cp "$output" same-size.out
    local times
    mapfile -t times < <(median_seconds "./$tool $input </dev/null >/dev/null" \
      "cat same-size.out > copy.out")
    awk -v tool="$tool" -v t="${times[0]}" -v c="${times[1]}" -v mb="$(size_mb "$output")" \
      -v runs="$RUNS" 'BEGIN {
      printf "\n%s: %.1f MB of output, median of %d runs\n", tool, mb, runs
      printf "  %-10s %8.1f ms %8.0f MB/s\n", tool, t * 1000, mb / t
      printf "  %-10s %8.1f ms %8.0f MB/s  (file to file, same size)\n", "cat", c * 1000, mb / c
      printf "  %s / cat: %.2f  (goal: at most 2)  %s\n", tool, t / c, t <= 2 * c ? "met" : "MISSED"
    }'
    rm -f same-size.out copy.out "$output"
  )
}

# peak_memory DIR TOOL SUFFIX MEGABYTES...: the tool's peak resident memory on
# generated text of each size; the input gives the tool's output name plus SUFFIX.
peak_memory() {
  local dir=$1 tool=$2 suffix=$3 mb kb
  shift 3
  printf '\n%s peak resident memory (goal: under 8 MB whatever the size)\n' "$tool"
  for mb in "$@"; do
    make_text "$mb" "$dir/text$mb.txt"
    kb=$(cd "$dir" && peak_kilobytes "./$tool" "text$mb.txt")
    rm -f "$dir/text$mb.txt$suffix"
    awk -v mb="$mb" -v kb="$kb" 'BEGIN {
      printf "  %4d MB input: %5.1f MB  %s\n", mb, kb * 1024 / 1e6, kb * 1024 < 8e6 ? "met" : "MISSED"
    }'
  done
}

need_timers

cmake --preset release >/dev/null
cmake --build --preset release --target linecue

tool_folder build/release/linecue/linecue "$scratch/linecue"
make_text 50 "$scratch/linecue/text50.txt"
time_against_cat "$scratch/linecue" linecue text50.txt text50.txt.srt
peak_memory "$scratch/linecue" linecue .srt 5 50 200
