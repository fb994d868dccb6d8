#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts and closes the book again and again as a reader would: open the
# cover (the turn sound plays), turn once, close with alt+F4 and answer Yes.
# Counts the runs that did not end with status 0 and keeps their cores.
# Usage: bench/exitloop.sh [runs] [app]   (build first; needs xvfb, openbox,
# xdotool). Set PULSE_SERVER to play through a PulseAudio server.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100}
app=$(realpath "${2:-build/bin/ebook}")
display=${EXITLOOP_DISPLAY:-:16}
export DISPLAY=$display
work=$(mktemp -d)
cores=${EXITLOOP_CORES:-/tmp/exitloop-cores}
mkdir -p "$cores"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
ulimit -c unlimited
bad=0
hung=0
for i in $(seq "$runs"); do
    home=$work/h$i
    mkdir -p "$home/run" && chmod 700 "$home/run"
    (cd "$home" && exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" TEMP="$work/" \
        "$app" >"$home/log" 2>&1) &
    pid=$!
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --onlyvisible --name '^星河札記$' 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    sleep 0.5
    # Random short pauses, so that the close comes at different points of
    # the turn and its sound.
    xdotool key --window "$win" Right
    sleep 0.$((RANDOM % 6))
    xdotool key --window "$win" Right
    sleep 0.$((RANDOM % 4))
    xdotool windowactivate --sync "$win" 2>/dev/null
    xdotool key alt+F4
    box=""
    for _ in $(seq 30); do
        box=$(xdotool search --onlyvisible --name '^離開電子書' 2>/dev/null | head -1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key y
    for _ in $(seq 100); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 $pid 2>/dev/null; then
        hung=$((hung + 1))
        kill -9 $pid
    fi
    wait $pid
    rc=$?
    if [ $rc -ne 0 ]; then
        bad=$((bad + 1))
        echo "run $i: status $rc"
        tail -3 "$home/log"
        [ -f "$home/core" ] && cp "$home/core" "$cores/core.$i"
    fi
    rm -rf "$home"
done
echo "runs=$runs abnormal=$bad hung=$hung"
