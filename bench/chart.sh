#!/usr/bin/env bash
# Draws the benchmark's chart with gnuplot: milliseconds per run of the small
# files, and MB per second on the large ones. Each data file holds lines of a
# name, a figure and the bar's place; a tool's bars stand beside the copy and
# the sed run of its own input, the subtitle tools' group left of linecue's.
# Usage: bench/chart.sh SMALL.dat SPEEDS.dat OUT.svg
set -euo pipefail
small=$1 speeds=$2 chart=$3

if ! command -v gnuplot >/dev/null 2>&1; then
  echo "gnuplot not found (Debian package gnuplot-nox): no chart" >&2
  exit 0
fi
mkdir -p "$(dirname "$chart")"
gnuplot <<GNUPLOT
set terminal svg size 1080,380 font "sans,13" background rgb "white"
set output "$chart"
set multiplot layout 1,2
set style fill solid 0.85 noborder
set boxwidth 0.6
set grid ytics
set xtics rotate by -30 nomirror
unset key
peer(name) = name eq "cp" || name eq "cat" || name eq "sed"
colour(name) = peer(name) ? 0x9a9a9a : 0x3a6ea5

set title "ms per run of a small file"
set autoscale xy
stats "$small" using 2 nooutput
set yrange [0:STATS_max * 1.3]
set ytics format "%.1f"
set label 1 "80 kB subtitles" at 1.5, graph 0.93 center
set label 2 "40 kB text" at 6, graph 0.93 center
set xrange [-0.7:7.7]
plot "$small" using 3:2:(colour(strcol(1))):xtic(1) with boxes lc rgb variable, \
     "" using 3:2:(sprintf("%.2f", \$2)) with labels offset 0,0.8

set title "MB per second on a large file (linecue: MB written)"
set autoscale xy
stats "$speeds" using 2 nooutput
set yrange [0:STATS_max * 1.3]
set ytics format "%.0f"
set label 1 "200 MB subtitles" at 1.5, graph 0.93 center
set label 2 "50 MB text" at 5.5, graph 0.93 center
set xrange [-0.7:6.7]
plot "$speeds" using 3:2:(colour(strcol(1))):xtic(1) with boxes lc rgb variable, \
     "" using 3:2:(sprintf("%.0f", \$2)) with labels offset 0,0.8
unset multiplot
GNUPLOT
echo "Chart: $chart" >&2
