#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Process start to the first painted frame of the cover, on a 1920 x 1080
# screen under Xvfb with openbox. Prints every run and the median in ms.
# Usage: bench/startup.sh [runs]   (build first; needs xvfb, openbox, x11-utils). EBOOK=path/to/ebook
#        times another build.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
program=${EBOOK:-build/bin/ebook}
. bench/xsession.sh
xsession_start 1920x1080
times=()
for i in $(seq "$runs"); do
    start=$(date +%s%N)
    out=$(EBOOK_QUIT_AFTER_FIRST_PAINT=1 "$program" 2>/dev/null || true)
    end=$(date +%s%N)
    [ "$out" = "first-paint" ] || { echo "run $i: no first paint" >&2; exit 1; }
    ms=$(( (end - start) / 1000000 ))
    times+=("$ms")
    echo "run $i: $ms ms"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}')
echo "median: $median ms over $runs runs"
