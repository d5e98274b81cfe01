# shellcheck shell=bash
# Shared steps of the benchmark scripts; sourced from the repository root.

RUNS=${RUNS:-30}
WARMUP=3

# Installs a Debian package when its program is missing and this is a root shell
# with apt-get; false when the program is still missing.
need() {
  if ! has "$1" && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing $2" >&2
    apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$2" >&2
  fi
  has "$1"
}

has() { command -v "$1" >/dev/null 2>&1; }

# hyperfine if it can be had, else this file's own loop; /usr/bin/time in any case.
need_timers() {
  need hyperfine hyperfine || echo "hyperfine not found: timing with a loop of this script" >&2
  need /usr/bin/time time || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }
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

# time_runs COMMAND...: runs the commands (shell lines, in the current folder) one
# after the other and prints each one's median, fastest and slowest wall time in
# seconds, one command a line.
time_runs() {
  if has hyperfine; then
    hyperfine --style basic --warmup "$WARMUP" --runs "$RUNS" --export-json timings.json "$@" >&2
    python3 -c 'import json, sys
for r in json.load(open(sys.argv[1]))["results"]: print(r["median"], r["min"], r["max"])' timings.json
    return
  fi
  local cmd _
  for cmd in "$@"; do
    for _ in $(seq "$WARMUP"); do sh -c "$cmd"; done
    for _ in $(seq "$RUNS"); do
      local t0 t1
      t0=$(date +%s%N)
      sh -c "$cmd"
      t1=$(date +%s%N)
      echo $((t1 - t0))
    done | sort -n | awk '{t[NR] = $1} END {
      m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      print m / 1e9, t[1] / 1e9, t[NR] / 1e9
    }'
  done
}

# peak_kilobytes PROGRAM ARG...: the peak resident memory of one run, standard input empty.
peak_kilobytes() {
  /usr/bin/time -v "$@" </dev/null 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ {print $2}'
}

# size_mb FILE
size_mb() { awk -v b="$(wc -c <"$1")" 'BEGIN {printf "%.1f", b / 1e6}'; }
