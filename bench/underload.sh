#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command beside a given number of busy processes, one core's worth of work each, to
# see how a figure holds up on a loaded machine: bench/underload.sh 12 bench/repaint.sh.
# By default they share the command's session, so the kernel shares each core among all their
# threads alike. With --apart they run in a session of their own, as a job started from another
# terminal does: where the kernel groups sessions (sched_autogroup_enabled), the two sessions
# then share each core as two groups, whatever their numbers of threads.
# Usage: bench/underload.sh [--apart] LOAD COMMAND [ARGS...]   (LOAD busy processes, 0 for none)
set -euo pipefail
apart=""
[ "${1:-}" = --apart ] && { apart=1; shift; }
[ $# -ge 2 ] || { echo "usage: $0 [--apart] LOAD COMMAND [ARGS...]" >&2; exit 2; }
load=$1
shift
busy=()
stop() { [ ${#busy[@]} -eq 0 ] || kill -- "${busy[@]}" 2>/dev/null || true; }
trap stop EXIT
if [ -n "$apart" ]; then
    # One session, its own process group: stopped as one.
    setsid bash -c 'for _ in $(seq "$1"); do (while :; do :; done) & done; wait' busy "$load" &
    busy=(-$!)
else
    for _ in $(seq "$load"); do
        (while :; do :; done) &
        busy+=($!)
    done
fi
"$@"
