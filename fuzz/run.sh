#!/bin/sh
# Runs every fuzz target of a built fuzz preset for the given number of seconds,
# on its seed corpus plus what earlier runs found. Fails at the first finding;
# the input that caused it is left in BUILD/artifacts/.
set -eu
build=$1
seconds=$2
mkdir -p "$build/artifacts" "$build/logs"
for seeds in "$(dirname "$0")"/corpus/*/; do
  target=$(basename "$seeds")
  found=$build/corpus/$target
  log=$build/logs/$target.log
  mkdir -p "$found"
  echo "== $target: $seconds s"
  # -close_fd_mask=1 silences the code's own console lines; libFuzzer reports on stderr.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -close_fd_mask=1 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$found" "$seeds" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "== $target: FINDING (input in $build/artifacts/)"
    exit 1
  fi
  grep -E '^Done|^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$log" | tail -n 4
done
