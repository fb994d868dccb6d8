#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of the whole process after turning through every spread twice:
# the book opens maximised on a 1920 x 1080 screen under Xvfb with openbox,
# the Right arrow turns forward to the back cover, the Left arrow all the way
# back to the front cover. Prints the peak resident size (VmHWM), the resident
# size now (VmRSS) and the proportional set size (Pss, shared pages split among
# the processes that map them).
# Usage: bench/memory.sh   (EBOOK=path measures another build; build first; needs xvfb,
#        openbox, xdotool, x11-utils, imagemagick)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/xsession.sh
xsession_start 1920x1080
"${EBOOK:-build/bin/ebook}" >/dev/null 2>&1 &
app=$!
xsession_pids=("$app" "${xsession_pids[@]}")
# MEMORY_TRACE=FILE records the resident sizes ten times a second, to find
# the moment of the peak.
if [ -n "${MEMORY_TRACE:-}" ]; then
    (while [ -r "/proc/$app/status" ]; do
        printf '%s ' "$(date +%s.%N | cut -c1-14)"
        grep -E '^(VmRSS|RssAnon|RssFile|RssShmem):' "/proc/$app/status" | awk '{printf "%s %s ", $1, $2}'
        echo
        sleep 0.1
    done) >"$MEMORY_TRACE" 2>/dev/null &
fi
window=$(xdotool search --sync --onlyvisible --pid "$app" --name '^星河札記$' | tail -1)
# A new reader gets the guide over the book; it is closed as a reader closes it.
for _ in $(seq 30); do
    guide=$(xdotool search --onlyvisible --pid "$app" --name '^基礎操作說明$' 2>/dev/null | head -1 || true)
    [ -n "$guide" ] && break
    sleep 0.1
done
if [ -n "$guide" ]; then
    xdotool windowactivate --sync "$guide" 2>/dev/null || true
    xdotool key Escape
    sleep 0.5
fi
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1
# Keys through XTEST to the focused book, as a reader's keyboard sends them.
key() {
    xdotool key "$1"
    sleep 1.4 # one turn is 8 to 11 frames at 8 per second
}
shot() { import -window root rgb:- | md5sum; }
cover=$(shot)
key Right
# Keys that went nowhere would leave a figure of the closed cover.
[ "$(shot)" != "$cover" ] || { echo "the book did not open" >&2; exit 1; }
for _ in $(seq 26); do key Right; done # 25 spreads, back cover
for _ in $(seq 27); do key Left; done
grep -E 'VmHWM|VmRSS' "/proc/$app/status"
grep -E '^Pss:' "/proc/$app/smaps_rollup"
grep -E '^(RssAnon|RssFile|RssShmem):' "/proc/$app/status"
if [ -n "${MEMORY_TRACE:-}" ]; then
    # The resident size of each mapped file and of the anonymous memory, largest first.
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 ? $6 : "[anon]" } /^Rss:/ { rss[name] += $2 }
         END { for (n in rss) if (rss[n] >= 256) printf "%8d kB %s\n", rss[n], n }' \
        "/proc/$app/smaps" | sort -rn >"$MEMORY_TRACE.maps"
fi
kill -9 "$app"
