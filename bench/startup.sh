#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Process start to the first painted frame of the cover, on a 1920 x 1080
# screen under Xvfb with openbox: from just before the program is started to the moment
# its first frame is painted into the window's buffer, as the program reports it. The time
# the ended process takes to be torn down is shown beside it, not counted.
# Prints every run and the medians in ms.
# Usage: bench/startup.sh [runs]   (build first; needs xvfb, openbox, x11-utils). EBOOK=path/to/ebook
#        times another build.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
program=${EBOOK:-build/bin/ebook}
. bench/xsession.sh
xsession_start 1920x1080
median() {
    sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'
}
painted=()
ended=()
for i in $(seq "$runs"); do
    start=$(date +%s%6N)
    out=$(EBOOK_QUIT_AFTER_FIRST_PAINT=1 "$program" 2>/dev/null || true)
    end=$(date +%s%6N)
    case "$out" in
        "first-paint "*) at=${out#first-paint } ;;
        *) echo "run $i: no first paint" >&2; exit 1 ;;
    esac
    paint_ms=$(awk -v a="$at" -v s="$start" 'BEGIN {printf "%.1f", (a - s) / 1000}')
    end_ms=$(awk -v e="$end" -v s="$start" 'BEGIN {printf "%.1f", (e - s) / 1000}')
    painted+=("$paint_ms")
    ended+=("$end_ms")
    echo "run $i: first paint $paint_ms ms (process gone at $end_ms ms)"
done
echo "median: $(printf '%s\n' "${painted[@]}" | median) ms to the first paint over $runs runs" \
     "($(printf '%s\n' "${ended[@]}" | median) ms to the process gone)"
