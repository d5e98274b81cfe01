# shellcheck shell=bash
# Shared steps of the benchmark scripts; sourced from the repository root.

RUNS=${RUNS:-30}
ROUNDS=${ROUNDS:-5}
WARMUP=${WARMUP:-1}
# Set to none for hyperfine -N: the commands run without a shell in between,
# which would cost more than a small run itself.
TIMER_SHELL=${TIMER_SHELL:-}

# linecue reads the user's settings before its own: the runs here have a home
# of their own, which holds none.
export HOME="$PWD/build/bench/home" XDG_CONFIG_HOME="$PWD/build/bench/home/.config"

has() { command -v "$1" >/dev/null 2>&1; }

# hyperfine if it is there, else this file's own loop; /usr/bin/time in any case.
# make bench installs both (deps/bench.txt).
need_timers() {
  has hyperfine || echo "hyperfine not found: timing with a loop of this script" >&2
  has /usr/bin/time || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }
}

# make_input GENERATOR MEGABYTES PATH: a file from bench/GENERATOR, made again only
# when the generators changed.
make_input() {
  if [ ! -f "$3" ] || [ "bench/$1" -nt "$3" ] || [ bench/gen_text.py -nt "$3" ]; then
    echo "Generating $3" >&2
    python3 "bench/$1" "$2" "$3"
  fi
}

# tool_folder EXE DIR: a fresh copy of the tool in DIR.
tool_folder() {
  mkdir -p "$2"
  cp "$1" "$2/"
  timing_settings "$2"
}

# timing_settings DIR: the settings file that linecue reads beside its executable.
timing_settings() { printf 'length=2.33\ninterval=0.55\n' >"$1/initsrt.txt"; }

# time_runs COMMAND...: runs the commands (shell lines, in the current folder) and
# prints each one's median, fastest and slowest wall time in seconds, one command a
# line. The runs come in ROUNDS rounds of all the commands, so that a change in the
# load of a shared machine falls on all of them alike.
time_runs() {
  local round per=$(((RUNS + ROUNDS - 1) / ROUNDS))
  : >times.txt
  for round in $(seq "$ROUNDS"); do
    echo "Timing round $round of $ROUNDS" >&2
    if has hyperfine; then
      # Its advice on warm-up runs and outliers is no news on a shared machine.
      hyperfine --style none --warmup "$WARMUP" --runs "$per" ${TIMER_SHELL:+--shell="$TIMER_SHELL"} \
        --export-json timings.json "$@" 2> >(grep -v -e '^  Warning:' -e '^ *$' >&2)
      python3 -c 'import json, sys
for i, r in enumerate(json.load(open(sys.argv[1]))["results"]):
    for t in r["times"]: print(i, t)' timings.json >>times.txt
    else
      loop_times "$per" "$@" >>times.txt
    fi
  done
  python3 -c 'import statistics, sys
times = {}
for line in open(sys.argv[1]):
    i, t = line.split()
    times.setdefault(int(i), []).append(float(t))
for i in sorted(times): print(statistics.median(times[i]), min(times[i]), max(times[i]))' times.txt
  rm -f times.txt timings.json
}

# time_rounds COMMAND...: runs the commands (without a shell in between) in ROUNDS
# rounds, the order reversed every other round, and prints for each round and
# command its median wall time in seconds, as lines of the round, the command's
# index and the seconds.
time_rounds() {
  local round per=$(((RUNS + ROUNDS - 1) / ROUNDS)) order i
  for round in $(seq "$ROUNDS"); do
    echo "Timing round $round of $ROUNDS" >&2
    order=()
    for ((i = 1; i <= $#; ++i)); do order+=("$i"); done
    [ $((round % 2)) -eq 0 ] && mapfile -t order < <(printf '%s\n' "${order[@]}" | tac)
    local commands=()
    for i in "${order[@]}"; do commands+=("${!i}"); done
    : >times.txt
    if has hyperfine; then
      hyperfine -N --style none --warmup "$WARMUP" --runs "$per" --export-json timings.json \
        "${commands[@]}" 2> >(grep -v -e '^  Warning:' -e '^ *$' >&2)
      python3 -c 'import json, sys
for i, r in enumerate(json.load(open(sys.argv[1]))["results"]):
    for t in r["times"]: print(i, t)' timings.json >times.txt
    else
      loop_times "$per" "${commands[@]}" >times.txt
    fi
    python3 -c 'import statistics, sys
order = [int(i) - 1 for i in sys.argv[3:]]
times = {}
for line in open(sys.argv[1]):
    i, t = line.split()
    times.setdefault(order[int(i)], []).append(float(t))
for i in sorted(times): print(sys.argv[2], i, statistics.median(times[i]))' times.txt "$round" "${order[@]}"
  done
  rm -f times.txt timings.json
}

# machine: the processor and the number of its cores that the system sees.
machine() {
  printf '\nMachine: %s, %s cores\n' "$(lscpu | sed -n 's/^Model name: *//p')" "$(nproc)"
}

# loop_times RUNS COMMAND...: without hyperfine, each command's wall times after one
# warm-up run, as lines of its index and the seconds.
loop_times() {
  local runs=$1 i=0 cmd _ t0 t1
  shift
  for cmd in "$@"; do
    sh -c "$cmd"
    for _ in $(seq "$runs"); do
      t0=$(date +%s%N)
      sh -c "$cmd"
      t1=$(date +%s%N)
      echo "$i $((t1 - t0))e-9"
    done
    i=$((i + 1))
  done
}

# peak_kilobytes PROGRAM ARG...: the peak resident memory of one run, standard input empty.
peak_kilobytes() {
  /usr/bin/time -v "$@" </dev/null 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ {print $2}'
}

# size_mb FILE
size_mb() { awk -v b="$(wc -c <"$1")" 'BEGIN {printf "%.1f", b / 1e6}'; }

# size_kb FILE
size_kb() { awk -v b="$(wc -c <"$1")" 'BEGIN {printf "%.0f", b / 1e3}'; }
