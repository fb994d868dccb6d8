#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command beside a given number of busy processes, one core's worth of work each, to
# see how a figure holds up on a loaded machine: bench/underload.sh 12 bench/repaint.sh.
# Usage: bench/underload.sh LOAD COMMAND [ARGS...]   (LOAD busy processes, 0 for none)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 LOAD COMMAND [ARGS...]" >&2; exit 2; }
load=$1
shift
busy=()
stop() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true; }
trap stop EXIT
for _ in $(seq "$load"); do
    (while :; do :; done) &
    busy+=($!)
done
"$@"
