#!/usr/bin/env bash
# Peak memory of the whole process after turning through every spread twice:
# the book opens maximised on a 1920 x 1080 screen under Xvfb with openbox,
# the Right arrow turns forward to the back cover, the Left arrow all the way
# back to the front cover. Prints the peak resident size (VmHWM).
# Usage: bench/memory.sh   (build first; needs xvfb, openbox, xdotool)
set -euo pipefail
cd "$(dirname "$0")/.."
display=:98
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
tmp=$(mktemp -d)
# A runtime folder of its own: an open book of the reader's must not take the start over.
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run"
DISPLAY=$display TEMP="$tmp/" HOME="$tmp/home" build/bin/ebook >/dev/null 2>&1 &
app=$!
trap 'kill -9 $app 2>/dev/null; kill $wm $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
sleep 3
window=$(DISPLAY=$display xdotool search --sync --pid "$app" | tail -1)
DISPLAY=$display xdotool windowactivate --sync "$window" 2>/dev/null || true
key() {
    DISPLAY=$display xdotool key --window "$window" "$1"
    sleep 1.4 # one turn is 8 to 11 frames at 8 per second
}
for pass in 1; do
    for _ in $(seq 27); do key Right; done # cover, 25 spreads, back cover
    for _ in $(seq 27); do key Left; done
done
grep -E 'VmHWM|VmRSS' "/proc/$app/status"
