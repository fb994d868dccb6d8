#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CPU of the real program at rest with the book open on its first spread, over 20 seconds
# (utime + stime from /proc/PID/stat, as a share of one core), with the repaints and damage
# events the X server saw meanwhile. Each screen size gets a fresh Xvfb with openbox.
# Usage: bench/idlecpu.sh [seconds] [WIDTHxHEIGHT...]   (default 20 s at 1920x1080; add
#        3840x2160 for 4K; build first; needs xvfb, openbox, x11-utils). EBOOK=path/to/ebook
#        measures another build of the program, an older one say, to compare in turns.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080)
[ -x build/bench/bench_repaint ] || { echo "build build/bench/bench_repaint first" >&2; exit 1; }
program=${EBOOK:-build/bin/ebook}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
. bench/xsession.sh
for size in "${sizes[@]}"; do
    echo "screen: $size"
    xsession_start "$size"
    build/bench/bench_repaint --idle "$seconds" "$program"
    xsession_stop
done
