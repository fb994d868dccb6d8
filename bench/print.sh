#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time and peak memory of printing the whole chapter (25 spreads) to a PDF
# file at 300 dpi from the command line, with no display.
# Usage: bench/print.sh [runs]   (build first; needs GNU time and pdfinfo)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for run in $(seq "$runs"); do
    env -u DISPLAY HOME="$tmp/home" /usr/bin/time -f '%e %M' -o "$tmp/time" \
        build/bin/ebook --print-to "$tmp/book.pdf" --chapter 0 >/dev/null
    read -r seconds kib <"$tmp/time"
    sheets=$(pdfinfo "$tmp/book.pdf" | awk '/^Pages:/ {print $2}')
    size=$(stat -c %s "$tmp/book.pdf")
    echo "run $run: $sheets sheets in ${seconds} s, peak resident $((kib / 1024)) MiB, file $((size / 1024 / 1024)) MiB"
done
