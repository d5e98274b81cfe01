#!/usr/bin/env bash
# Speed and memory of the tools on generated files. First at the size of real files:
# each tool's median run next to cp and sed on the same file, a batch of 10,000 files
# next to the same batch copied, and peak memory next to cat's. Then on 50 MB of text
# and 200 MB of subtitles, on a disk file system and on tmpfs: each tool's time as a
# ratio to cat's, beside the floor of a plain read and write loop; then peak resident
# memory at several input sizes. A chart of both in build/bench/benchmark.svg, which
# becomes the published one only when copied to docs/benchmark.svg.
# Usage: bench/run.sh (or make bench); RUNS=N sets the runs of the large files,
# SMALL_RUNS=N those of a small file, BATCH_RUNS=N those of a batch; BASELINE=DIR
# times another build's tools beside these on the large files, and BENCH_TMPFS
# names the folder on tmpfs (/dev/shm/srtkit-bench).
set -euo pipefail
BASELINE=${BASELINE:+$(realpath "$BASELINE")}
cd "$(dirname "$0")/.."
. bench/lib.sh

SMALL_RUNS=${SMALL_RUNS:-500}
BATCH_RUNS=${BATCH_RUNS:-10}
BATCH_FILES=${BATCH_FILES:-10000}

scratch=build/bench
# The large files run there (a disk file system) and again on tmpfs.
tmpfs=${BENCH_TMPFS:-/dev/shm/srtkit-bench}
speeds=$scratch/speeds.dat  # name, MB/s and place of each bar of the chart
small=$scratch/small.dat    # name, milliseconds per run of a small file and place
chart=$scratch/benchmark.svg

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

# large_files DIR NAME [chart]: in DIR, on its file system, one hyperfine -N run
# in ROUNDS rounds of: linecue on 50 MB of text beside cat of a file of its
# output's size, cueflat and cuenodeco on 200 MB of subtitles beside cat of that
# file, and the floor of each (bench/io_floor.c: the tool's input read and its
# output's size written, in blocks of 1 MiB); with BASELINE, that build's tools
# too. Prints each one's median time and the median over the rounds of each
# round's ratio to its cat. With chart, sed runs as well and the MB/s go to the
# chart. cat runs under sh -c for its redirection, which costs it about 1 ms.
large_files() {
  local dir=$1 name=$2 chart=${3:-}
  (
    cd "$dir"
    ./linecue text50.txt </dev/null >/dev/null
    ./cueflat subs200.srt </dev/null >/dev/null
    ./cuenodeco subs200.srt </dev/null >/dev/null
    mv text50.txt.srt same-size.out
    local labels=(linecue cat-text floor-linecue cueflat cuenodeco cat-subs floor-cueflat
      floor-cuenodeco)
    local commands=("./linecue text50.txt" "sh -c 'exec cat same-size.out >copy.out'"
      "./io_floor text50.txt floor.out $(wc -c <same-size.out)"
      "./cueflat subs200.srt" "./cuenodeco subs200.srt" "sh -c 'exec cat subs200.srt >copy.out'"
      "./io_floor subs200.srt floor.out $(wc -c <subs200.srt.txt)"
      "./io_floor subs200.srt floor.out $(wc -c <subs200.srt_nodeco.srt)")
    if [ -n "$BASELINE" ]; then
      labels+=(baseline-linecue baseline-cueflat baseline-cuenodeco)
      commands+=("baseline/linecue text50.txt" "baseline/cueflat subs200.srt"
        "baseline/cuenodeco subs200.srt")
    fi
    if [ -n "$chart" ]; then
      labels+=(sed)
      commands+=("sh -c 'LC_ALL=C exec sed -e \"s/<[^>]*>//g\" subs200.srt >sed.out'")
    fi
    time_rounds "${commands[@]}" >rounds.txt
    local fs
    fs=$(findmnt -nf -o FSTYPE -T . || stat -f -c %T .)
    python3 - rounds.txt "$name" "$fs" "$(size_mb same-size.out)" "$(size_mb subs200.srt)" \
      "$chart" "${labels[@]}" <<'PYTHON'
import statistics, sys
rounds, name, fs, text_mb, subs_mb, chart, *labels = sys.argv[1:]
times = {label: {} for label in labels}
for line in open(rounds):
    r, i, t = line.split()
    times[labels[int(i)]][int(r)] = float(t)
def ms(label): return statistics.median(times[label].values()) * 1000
def ratio(label, to):
    per_round = [times[label][r] / times[to][r] for r in times[label]]
    return statistics.median(per_round), min(per_round), max(per_round)
print(f"\nLarge files on {name} ({fs}): median wall time of the runs, and the median over the "
      f"{len(times['cat-text'])} rounds of each round's ratio")
print("  text: 50 MB, linecue's output "
      f"{text_mb} MB, cat of that size {ms('cat-text'):.1f} ms; subtitles: {subs_mb} MB, cat "
      f"{ms('cat-subs'):.1f} ms")
goals = {"linecue": {"tmpfs": 1.3, "disk": 1.4}, "cueflat": {"tmpfs": 1.25},
         "cuenodeco": {"tmpfs": 1.2, "disk": 1.2}}
for tool, cat in (("linecue", "cat-text"), ("cueflat", "cat-subs"), ("cuenodeco", "cat-subs")):
    r, lo, hi = ratio(tool, cat)
    goal = goals[tool].get(name)
    verdict = f"goal: at most {goal}  {'met' if r <= goal else 'MISSED'}" if goal else "no goal"
    print(f"  {tool:10s} {ms(tool):7.1f} ms  {r:4.2f} x cat ({lo:.2f} to {hi:.2f}), floor "
          f"{ratio('floor-' + tool, cat)[0]:4.2f} x cat, {ratio(tool, 'floor-' + tool)[0]:4.2f} x "
          f"floor  ({verdict})")
    if "baseline-" + tool in times:
        print(f"  {'baseline':10s} {ms('baseline-' + tool):7.1f} ms  "
              f"{ratio('baseline-' + tool, cat)[0]:4.2f} x cat; this build / baseline: "
              f"{ratio(tool, 'baseline-' + tool)[0]:.2f}")
if chart:
    bars = [("cueflat", "cueflat", subs_mb, 0), ("cuenodeco", "cuenodeco", subs_mb, 1),
            ("cat", "cat-subs", subs_mb, 2), ("sed", "sed", subs_mb, 3),
            ("linecue", "linecue", text_mb, 5), ("cat", "cat-text", text_mb, 6)]
    with open("speeds.part", "w") as out:
        for bar, label, mb, place in bars:
            out.write(f"{bar} {float(mb) * 1000 / ms(label):.0f} {place}\n")
PYTHON
    rm -f same-size.out copy.out floor.out sed.out rounds.txt text50.txt.srt subs200.srt.txt \
      subs200.srt_nodeco.srt
  )
  if [ -n "$chart" ]; then cat "$dir/speeds.part" >>"$speeds"; fi
}

# large_file_folder DIR: the tools, the floor, the inputs and, with BASELINE,
# the baseline build's tools in DIR.
large_file_folder() {
  local dir=$1
  mkdir -p "$dir"
  cp build/release/cueflat/cueflat build/release/cuenodeco/cuenodeco "$scratch/io_floor" "$dir/"
  tool_folder build/release/linecue/linecue "$dir"
  [ "$dir" = "$scratch/large" ] || cp "$scratch/large/text50.txt" "$scratch/large/subs200.srt" "$dir/"
  if [ -n "$BASELINE" ]; then
    mkdir -p "$dir/baseline"
    cp "$BASELINE/linecue" "$BASELINE/cueflat" "$BASELINE/cuenodeco" "$dir/baseline/"
    timing_settings "$dir/baseline"
  fi
}

# peak_memory DIR TOOL SUFFIX GENERATOR MEGABYTES...: the tool's peak resident memory
# on generated files of each size; the input's name plus SUFFIX is the tool's output.
peak_memory() {
  local dir=$1 tool=$2 suffix=$3 generator=$4 mb kb input
  shift 4
  printf '\n%s peak resident memory (goal: under 4.5 MB whatever the size)\n' "$tool"
  for mb in "$@"; do
    input=$(input_name "$generator" "$mb")
    make_input "$generator" "$mb" "$dir/$input"
    kb=$(cd "$dir" && peak_kilobytes "./$tool" "$input")
    rm -f "$dir/$input$suffix"
    awk -v mb="$mb" -v kb="$kb" 'BEGIN {
      printf "  %4d MB input: %5.1f MB  %s\n", mb, kb * 1024 / 1e6, kb * 1024 < 4.5e6 ? "met" : "MISSED"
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
machine

cmake --preset release >/dev/null
cmake --build --preset release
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

cc -O2 -o "$scratch/io_floor" bench/io_floor.c
mkdir -p "$scratch/large"
make_input gen_text.py 50 "$scratch/large/text50.txt"
make_input gen_srt.py 200 "$scratch/large/subs200.srt"
large_file_folder "$scratch/large"
large_files "$scratch/large" disk chart
if [ -d "$(dirname "$tmpfs")" ]; then
  large_file_folder "$tmpfs"
  large_files "$tmpfs" tmpfs
  rm -rf "$tmpfs"
fi

bench/chart.sh "$small" "$speeds" "$chart"

peak_memory "$scratch/large" linecue .srt gen_text.py 5 50 200
peak_memory "$scratch/large" cueflat .txt gen_srt.py 20 200 1000
peak_memory "$scratch/large" cuenodeco _nodeco.srt gen_srt.py 20 200 1000
