#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A 200 MB sound file over loopback: the book's download (bench_download,
# "loadSound" through the main window) against curl -o of the same URL, in
# turns, three runs each. Prints each run and the medians, with our peak
# memory above the idle window.
# Usage: bench/download.sh [SIZE_MB]   (build first; needs curl and python3)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-200}
tmp=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT

id=B19980712007
mkdir -p "$tmp/www/$id/Review" "$tmp/book"
head -c "${size_mb}M" /dev/urandom >"$tmp/www/$id/Review/${id}_1.hsm"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$tmp/www" "$port" >/dev/null 2>&1 &
server=$!
url="http://127.0.0.1:$port/$id/Review/${id}_1.hsm"
for _ in $(seq 50); do curl -sfI "$url" >/dev/null 2>&1 && break; sleep 0.1; done

ours=() theirs=() above=()
for run in 1 2 3; do
    start=$(date +%s.%N)
    curl -s -o "$tmp/curl.out" "$url"
    end=$(date +%s.%N)
    t=$(awk "BEGIN { printf \"%.3f\", $end - $start }")
    theirs+=("$t")
    rm -f "$tmp/curl.out"

    line=$(QT_QPA_PLATFORM=offscreen HOME="$tmp/home" build/bench/bench_download \
        "http://127.0.0.1:$port/" "$tmp/book" 1)
    cmp -s "$tmp/book/Review/${id}_1.hsm" "$tmp/www/$id/Review/${id}_1.hsm" || {
        echo "run $run: the downloaded file differs" >&2
        exit 1
    }
    rm -f "$tmp/book/Review/${id}_1.hsm"
    ours+=("$(sed 's/.*seconds=\([0-9.]*\).*/\1/' <<<"$line")")
    above+=("$(sed 's/.*above_idle_mb=\([0-9.]*\).*/\1/' <<<"$line")")
    echo "run $run: curl ${t}s; ours $line"
done

median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
c=$(median "${theirs[@]}")
o=$(median "${ours[@]}")
m=$(median "${above[@]}")
echo "median: curl ${c}s, ours ${o}s, ratio $(awk "BEGIN { printf \"%.2f\", $o / $c }"), memory above idle ${m} MB (${size_mb} MB file)"
