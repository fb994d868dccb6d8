#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Repaint timing of page turns: the real program on a screen of its own (Xvfb, openbox), turned
# from the front cover to the back cover and back with the arrow keys; bench_repaint prints each
# turn's key-to-first-repaint time and the gaps between repaints during turns.
# Usage: bench/repaint.sh [WIDTHxHEIGHT] [runs] [bench_repaint options]   (default 1920x1080,
#        1 run; build first; needs xvfb, openbox, x11-utils)
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-1920x1080}
runs=${2:-1}
shift 2 || shift $#
[ -x build/bench/bench_repaint ] || { echo "build build/bench/bench_repaint first" >&2; exit 1; }
. bench/xsession.sh
for run in $(seq "$runs"); do
    [ "$runs" -gt 1 ] && echo "run $run at $size"
    xsession_start "$size"
    build/bench/bench_repaint "$@" build/bin/ebook
    xsession_stop
done
