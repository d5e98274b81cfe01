#!/usr/bin/env bash
# Times linecue built with each given I/O block size (bytes; default 64 KiB to 4 MiB)
# on the generated 50 MB text, next to cat, with peak memory. Each size is a release
# build of a copy of the sources with kIoBlockSize changed.
# Usage: bench/block_sizes.sh [BYTES...]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

scratch=build/bench/blocks
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(65536 262144 1048576 4194304)

sh tools/deps.sh bench
need_timers

rm -rf "$scratch/src"
mkdir -p "$scratch/src" "$scratch/run"
tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$scratch/src"
cmake -S "$scratch/src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF >/dev/null

commands=()
for size in "${sizes[@]}"; do
  sed -i "s/kIoBlockSize = .*;/kIoBlockSize = std::size_t{$size};/" "$scratch/src/common/block_size.h"
  grep -q "kIoBlockSize = std::size_t{$size};" "$scratch/src/common/block_size.h"
  cmake --build "$scratch/build" --target linecue >/dev/null
  cp "$scratch/build/linecue/linecue" "$scratch/run/linecue-$size"
  commands+=("./linecue-$size text50.txt </dev/null >/dev/null")
done

timing_settings "$scratch/run"
make_input gen_text.py 50 "$scratch/run/text50.txt"
cd "$scratch/run"
"./linecue-${sizes[0]}" text50.txt </dev/null >/dev/null
cp text50.txt.srt same-size.out
mapfile -t times < <(time_runs "${commands[@]}" "cat same-size.out > copy.out" | cut -d" " -f1)
cat_time=${times[${#sizes[@]}]}
mb=$(size_mb text50.txt.srt)
printf '\nlinecue by I/O block size: %s MB of output, median of %d runs\n' "$mb" "$RUNS"
for i in "${!sizes[@]}"; do
  kb=$(peak_kilobytes "./linecue-${sizes[i]}" text50.txt)
  awk -v s="${sizes[i]}" -v t="${times[i]}" -v c="$cat_time" -v mb="$mb" -v kb="$kb" 'BEGIN {
    printf "  %5d KiB %8.1f ms %6.0f MB/s  %.2f x cat  peak %.1f MB\n", s / 1024, t * 1000,
      mb / t, t / c, kb * 1024 / 1e6
  }'
done
awk -v c="$cat_time" -v mb="$mb" 'BEGIN {printf "  cat       %8.1f ms %6.0f MB/s\n", c * 1000, mb / c}'
rm -f same-size.out copy.out text50.txt.srt
