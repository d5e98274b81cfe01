#!/usr/bin/env bash
# Speed and memory of the tools on generated files: each tool's median time next to
# cat (and, for the subtitle tools, sed) in the same run, its peak resident memory at
# several input sizes, and a chart of the speeds in docs/benchmark.svg.
# Usage: bench/run.sh (or make bench); RUNS=N sets the runs.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

scratch=build/bench
speeds=$scratch/speeds.dat  # name and MB/s, one a line, for the chart
chart=docs/benchmark.svg

# time_against_cat DIR TOOL INPUT OUTPUT: the tool in DIR converts INPUT (making
# OUTPUT), and cat copies a file of OUTPUT's size to another file beside it.
time_against_cat() {
  local dir=$1 tool=$2 input=$3 output=$4
  (
    cd "$dir"
    "./$tool" "$input" </dev/null >/dev/null
    cp "$output" same-size.out
    time_runs "./$tool $input </dev/null >/dev/null" "cat same-size.out > copy.out" |
      awk -v tool="$tool" -v mb="$(size_mb "$output")" -v runs="$RUNS" '
      {t[NR] = $1; lo[NR] = $2; hi[NR] = $3}
      END {
        printf "\n%s: %.1f MB of output, median (fastest to slowest) of %d runs\n", tool, mb, runs
        printf "  %-10s %7.1f ms (%.0f to %.0f) %6.0f MB/s\n", tool, t[1] * 1000, lo[1] * 1000,
          hi[1] * 1000, mb / t[1]
        printf "  %-10s %7.1f ms (%.0f to %.0f) %6.0f MB/s  (file to file, same size)\n", "cat",
          t[2] * 1000, lo[2] * 1000, hi[2] * 1000, mb / t[2]
        printf "  %s / cat: %.2f  (goal: at most 2)  %s\n", tool, t[1] / t[2],
          t[1] <= 2 * t[2] ? "met" : "MISSED"
        printf "%s %.0f\n", tool, mb / t[1] > "speeds.part"
      }'
    rm -f same-size.out copy.out "$output"
  )
  cat "$dir/speeds.part" >>"$speeds"
}

# time_subtitle_tools DIR INPUT: cueflat and cuenodeco in DIR convert INPUT, next to
# cat copying it and sed removing its markup, all in one run.
time_subtitle_tools() {
  local dir=$1 input=$2
  (
    cd "$dir"
    time_runs "./cueflat $input </dev/null >/dev/null" \
      "./cuenodeco $input </dev/null >/dev/null" \
      "cat $input > copy.out" \
      "LC_ALL=C sed -e 's/<[^>]*>//g' $input > sed.out" |
      awk -v mb="$(size_mb "$input")" -v runs="$RUNS" -v cues="$(grep -c -- '-->' "$input")" '
      BEGIN {split("cueflat cuenodeco cat sed", name)}
      {t[NR] = $1; lo[NR] = $2; hi[NR] = $3}
      END {
        printf "\nSubtitle file of %.1f MB, %d cues: median (fastest to slowest) of %d runs\n",
          mb, cues, runs
        for (i = 1; i <= 4; ++i) {
          printf "  %-10s %7.1f ms (%.0f to %.0f) %6.0f MB/s  %5.2f x cat", name[i], t[i] * 1000,
            lo[i] * 1000, hi[i] * 1000, mb / t[i], t[i] / t[3]
          if (i <= 2) printf "  (goal: at most 1.5)  %s", t[i] <= 1.5 * t[3] ? "met" : "MISSED"
          printf "\n"
          printf "%s %.0f\n", name[i], mb / t[i] > "speeds.part"
        }
      }'
    rm -f copy.out sed.out "$input.txt" "${input}_nodeco.srt"
  )
  cat "$dir/speeds.part" >>"$speeds"
}

# peak_memory DIR TOOL SUFFIX GENERATOR MEGABYTES...: the tool's peak resident memory
# on generated files of each size; the input's name plus SUFFIX is the tool's output.
peak_memory() {
  local dir=$1 tool=$2 suffix=$3 generator=$4 mb kb input
  shift 4
  printf '\n%s peak resident memory (goal: under 8 MB whatever the size)\n' "$tool"
  for mb in "$@"; do
    input=$(input_name "$generator" "$mb")
    make_input "$generator" "$mb" "$dir/$input"
    kb=$(cd "$dir" && peak_kilobytes "./$tool" "$input")
    rm -f "$dir/$input$suffix"
    awk -v mb="$mb" -v kb="$kb" 'BEGIN {
      printf "  %4d MB input: %5.1f MB  %s\n", mb, kb * 1024 / 1e6, kb * 1024 < 8e6 ? "met" : "MISSED"
    }'
  done
}

# input_name GENERATOR MEGABYTES: the name of a generated file.
input_name() {
  case $1 in
    gen_text.py) echo "text$2.txt" ;;
    gen_srt.py) echo "subs$2.srt" ;;
  esac
}

# draw_chart: a bar chart of the speeds, when gnuplot can be had.
draw_chart() {
  if ! need gnuplot gnuplot-nox; then
    echo "gnuplot not found (Debian package gnuplot-nox): no chart" >&2
    return
  fi
  mkdir -p "$(dirname "$chart")"
  gnuplot <<EOF
set terminal svg size 640,320 font "sans,13" background rgb "white"
set output "$chart"
set title "MB of subtitle file per second (linecue: written; the others: read)"
set style fill solid 0.85 noborder
set boxwidth 0.6
stats "$speeds" using 2 nooutput
set yrange [0:STATS_max * 1.15]
set grid ytics
set ytics format "%.0f"
unset key
peer(name) = name eq "cat" || name eq "sed"
plot "$speeds" using 0:2:(peer(strcol(1)) ? 0x9a9a9a : 0x3a6ea5):xtic(1) with boxes lc rgb variable, \
     "" using 0:2:(sprintf("%.0f", \$2)) with labels offset 0,0.8
EOF
  echo "Chart: $chart" >&2
}

need_timers

cmake --preset release >/dev/null
cmake --build --preset release --target linecue cueflat cuenodeco
mkdir -p "$scratch"
: >"$speeds"

tool_folder build/release/linecue/linecue "$scratch/linecue"
make_input gen_text.py 50 "$scratch/linecue/text50.txt"
time_against_cat "$scratch/linecue" linecue text50.txt text50.txt.srt

mkdir -p "$scratch/subtitles"
cp build/release/cueflat/cueflat build/release/cuenodeco/cuenodeco "$scratch/subtitles/"
make_input gen_srt.py 200 "$scratch/subtitles/subs200.srt"
time_subtitle_tools "$scratch/subtitles" subs200.srt

draw_chart

peak_memory "$scratch/linecue" linecue .srt gen_text.py 5 50 200
peak_memory "$scratch/subtitles" cueflat .txt gen_srt.py 20 200 1000
peak_memory "$scratch/subtitles" cuenodeco _nodeco.srt gen_srt.py 20 200 1000
