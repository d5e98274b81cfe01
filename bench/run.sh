#!/usr/bin/env bash
# Speed and memory of the tools on generated files. First at the size of real files:
# each tool's median run next to cp and sed on the same file, a batch of 10,000 files
# next to the same batch copied, and peak memory next to cat's. Then on 200 MB: each
# tool's median time next to cat (and sed), its peak resident memory at several input
# sizes. A chart of both in docs/benchmark.svg.
# Usage: bench/run.sh (or make bench); RUNS=N sets the runs of the large files,
# SMALL_RUNS=N those of a small file, BATCH_RUNS=N those of a batch.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

SMALL_RUNS=${SMALL_RUNS:-500}
BATCH_RUNS=${BATCH_RUNS:-10}
BATCH_FILES=${BATCH_FILES:-10000}

scratch=build/bench
speeds=$scratch/speeds.dat  # name, MB/s and place of each bar of the chart
small=$scratch/small.dat    # name, milliseconds per run of a small file and place
chart=docs/benchmark.svg

# time_small_files DIR: the three tools in DIR on a film's subtitles (film.srt) and
# a transcript (talk.txt), each next to cp of a file of the size of its output and
# sed on its input, run without a shell in a UTF-8 locale.
time_small_files() {
  local dir=$1
  (
    cd "$dir"
    ./linecue talk.txt >/dev/null </dev/null
    mv talk.txt.srt talk-size.srt
    LC_ALL=C.UTF-8 TIMER_SHELL=none WARMUP=20 RUNS=$SMALL_RUNS time_runs \
      "./cueflat film.srt" "./cuenodeco film.srt" "cp film.srt copy.srt" \
      "sed -e 's/<[^>]*>//g' film.srt" \
      "./linecue talk.txt" "cp talk-size.srt copy.srt" "sed -e 's/<[^>]*>//g' talk.txt" |
      awk -v film="$(size_kb film.srt)" -v cues="$(grep -c -- '-->' film.srt)" \
        -v talk="$(size_kb talk.txt)" -v out="$(size_kb talk-size.srt)" -v runs="$SMALL_RUNS" '
      function row(i, name, cp, sed) {
        printf "  %-16s %5.2f ms (%.2f to %.2f)", name, t[i] * 1000, lo[i] * 1000, hi[i] * 1000
        if (cp) {
          printf "  %4.2f x cp, %4.2f x sed  (goal: at most 1.1 x cp, below sed)  %s",
            t[i] / t[cp], t[i] / t[sed], t[i] <= 1.1 * t[cp] && t[i] < t[sed] ? "met" : "MISSED"
        }
        printf "\n"
      }
      {t[NR] = $1; lo[NR] = $2; hi[NR] = $3}
      END {
        printf "\nSubtitle file of %d kB, %d cues: median (fastest to slowest) of %d runs\n",
          film, cues, runs
        row(1, "cueflat", 3, 4); row(2, "cuenodeco", 3, 4); row(3, "cp"); row(4, "sed")
        printf "\nText of %d kB, %d kB of output: median (fastest to slowest) of %d runs\n",
          talk, out, runs
        row(5, "linecue", 6, 7); row(6, "cp (output size)"); row(7, "sed")
        # Bars of the chart: each tool beside the copy and the sed run of its own input.
        split("cueflat cuenodeco cp sed linecue cp sed", bar)
        split("0 1 2 3 5 6 7", place)
        for (i = 1; i <= 7; ++i) printf "%s %.2f %d\n", bar[i], t[i] * 1000, place[i] > "small.part"
      }'
    rm -f copy.srt film.srt.txt film.srt_nodeco.srt
  )
  cat "$dir/small.part" >>"$small"
}

# batch_list DIR FILE SUFFIX: DIR/batch gets BATCH_FILES links to DIR/FILE, named
# NNNNN.SUFFIX; their names, each ended by a NUL, go to DIR/batch.SUFFIX.list.
batch_list() {
  python3 -c 'import os, sys
folder, file, suffix, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
os.makedirs(os.path.join(folder, "batch"), exist_ok=True)
with open(os.path.join(folder, f"batch.{suffix}.list"), "w") as names:
    for i in range(count):
        name = f"batch/{i:05}.{suffix}"
        if not os.path.exists(os.path.join(folder, name)):
            os.link(os.path.join(folder, file), os.path.join(folder, name))
        names.write(name + "\0")' "$1" "$2" "$3" "$BATCH_FILES"
}

# time_batches DIR: each tool on BATCH_FILES files, as many runs at a time as
# there are processors, next to cp copying the same files (for linecue: files of
# its output's size) alike.
time_batches() {
  local dir=$1 jobs
  jobs=$(nproc)
  batch_list "$dir" film.srt srt
  batch_list "$dir" talk.txt txt
  batch_list "$dir" talk-size.srt out
  (
    cd "$dir"
    local each="xargs -0 -P$jobs -n1"
    LC_ALL=C.UTF-8 RUNS=$BATCH_RUNS ROUNDS=$((BATCH_RUNS < 5 ? BATCH_RUNS : 5)) time_runs \
      "$each ./cueflat <batch.srt.list >/dev/null" \
      "$each ./cuenodeco <batch.srt.list >/dev/null" \
      "xargs -0 -P$jobs -I{} cp {} {}.copy <batch.srt.list" \
      "$each ./linecue <batch.txt.list >/dev/null" \
      "xargs -0 -P$jobs -I{} cp {} {}.copy <batch.out.list" |
      awk -v files="$BATCH_FILES" -v jobs="$jobs" -v runs="$BATCH_RUNS" '
      function row(i, name, cp) {
        printf "  %-16s %6.0f files/s", name, files / t[i]
        if (cp) printf "  %4.2f x the time of the cp batch  (goal: at most 1.2)  %s",
          t[i] / t[cp], t[i] <= 1.2 * t[cp] ? "met" : "MISSED"
        printf "\n"
      }
      {t[NR] = $1}
      END {
        printf "\nBatches of %d files, %d at a time (xargs -P%d -n1): median of %d runs\n",
          files, jobs, jobs, runs
        row(1, "cueflat", 3); row(2, "cuenodeco", 3); row(3, "cp")
        row(4, "linecue", 5); row(5, "cp (output size)")
      }'
  )
  rm -rf "$dir/batch" "$dir"/batch.*.list
}

# small_peak_memory DIR: each tool's peak resident memory on the small files next
# to cat's on the subtitle file.
small_peak_memory() {
  local dir=$1 cat_kb kb run
  cat_kb=$(cd "$dir" && peak_kilobytes cat film.srt)
  printf '\nPeak resident memory on the small files (goal: within 1 MB of cat)\n'
  for run in "cueflat film.srt" "cuenodeco film.srt" "linecue talk.txt"; do
    # shellcheck disable=SC2086  # the tool and its file
    kb=$(cd "$dir" && LC_ALL=C.UTF-8 peak_kilobytes ./$run)
    awk -v name="${run%% *}" -v kb="$kb" -v cat="$cat_kb" 'BEGIN {
      printf "  %-16s %4.1f MB, cat %4.1f MB  %s\n", name, kb * 1024 / 1e6, cat * 1024 / 1e6,
        (kb - cat) * 1024 < 1e6 ? "met" : "MISSED"
    }'
  done
  rm -f "$dir/film.srt.txt" "$dir/film.srt_nodeco.srt" "$dir/talk.txt.srt"
}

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
        printf "%s %.0f 5\ncat %.0f 6\n", tool, mb / t[1], mb / t[2] > "speeds.part"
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
          printf "%s %.0f %d\n", name[i], mb / t[i], i - 1 > "speeds.part"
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

need_timers

cmake --preset release >/dev/null
cmake --build --preset release --target linecue cueflat cuenodeco
mkdir -p "$scratch"
: >"$speeds"
: >"$small"

mkdir -p "$scratch/small"
cp build/release/cueflat/cueflat build/release/cuenodeco/cuenodeco "$scratch/small/"
tool_folder build/release/linecue/linecue "$scratch/small"
make_input gen_srt.py 0.08 "$scratch/small/film.srt"
make_input gen_text.py 0.04 "$scratch/small/talk.txt"
time_small_files "$scratch/small"
time_batches "$scratch/small"
small_peak_memory "$scratch/small"

tool_folder build/release/linecue/linecue "$scratch/linecue"
make_input gen_text.py 50 "$scratch/linecue/text50.txt"
time_against_cat "$scratch/linecue" linecue text50.txt text50.txt.srt

mkdir -p "$scratch/subtitles"
cp build/release/cueflat/cueflat build/release/cuenodeco/cuenodeco "$scratch/subtitles/"
make_input gen_srt.py 200 "$scratch/subtitles/subs200.srt"
time_subtitle_tools "$scratch/subtitles" subs200.srt

bench/chart.sh "$small" "$speeds" "$chart"

peak_memory "$scratch/linecue" linecue .srt gen_text.py 5 50 200
peak_memory "$scratch/subtitles" cueflat .txt gen_srt.py 20 200 1000
peak_memory "$scratch/subtitles" cuenodeco _nodeco.srt gen_srt.py 20 200 1000
