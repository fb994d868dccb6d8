#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) into build-fuzz/ and runs each
# for a while, a few at a time, starting from its seed corpus in fuzz/<target>/corpus.
# Prints executions, executions per second and crashes per target; exits non-zero when any
# target crashed. Inputs it finds go to build-fuzz/fuzz-runs/<target>/, never into the tree.
#
# Usage: bench/fuzz-long.sh [--stop-on-crash] [seconds per target] [parallel runs] [target...]
#   default: 300 seconds, 4 at a time, every target. Without --stop-on-crash a target goes on
#   fuzzing after a crash (libFuzzer's fork mode) and the crashes are counted and kept;
#   FUZZ_WORKERS=n gives each target n worker processes (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."

stop_on_crash=0
if [ "${1:-}" = "--stop-on-crash" ]; then
    stop_on_crash=1
    shift
fi
seconds=${1:-300}
parallel=${2:-4}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in fuzz/*/corpus; do
        targets+=("$(basename "$(dirname "$dir")")")
    done
fi

build=build-fuzz
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DEBOOK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc)"

runs="$build/fuzz-runs"
export runs seconds stop_on_crash build

run_one() {
    local target=$1
    local dir="$runs/$target"
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    local mode=()
    # Fork mode keeps fuzzing after a crash; with one worker the figures are per core.
    [ "$stop_on_crash" = 1 ] \
        || mode=(-fork="${FUZZ_WORKERS:-1}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    # A target's own flags, one a line, in fuzz/<target>/options.
    [ -f "fuzz/$target/options" ] && mapfile -t -O "${#mode[@]}" mode < <(grep -v -e '^#' -e '^$' "fuzz/$target/options")
    local status=0
    "$build/fuzz/fuzz_$target" "${mode[@]}" -max_total_time="$seconds" -timeout=25 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
        "$dir/corpus" "fuzz/$target/corpus" >"$dir/log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

failed=0
printf '%-14s %12s %10s %8s  %s\n' target executions exec/s crashes artifacts
for target in "${targets[@]}"; do
    dir="$runs/$target"
    # The last status line carries the total: "#123456 ..." or, in fork mode, "#123456: ...".
    execs=$(grep -oE '^#[0-9]+' "$dir/log" | tail -1 | tr -d '#')
    execs=${execs:-0}
    crashes=$(find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) | wc -l)
    status=$(cat "$dir/status")
    [ "$status" = 0 ] || [ "$crashes" -gt 0 ] || crashes="exit $status"
    [ "$crashes" = 0 ] || failed=1
    printf '%-14s %12s %10s %8s  %s\n' "$target" "$execs" "$(( execs / seconds ))" "$crashes" \
        "$dir/artifacts"
done
if [ "$failed" = 1 ] && [ "$stop_on_crash" = 1 ]; then
    for target in "${targets[@]}"; do
        [ "$(cat "$runs/$target/status")" = 0 ] && continue
        echo
        echo "== $target: $runs/$target/log"
        grep -m1 -A24 -E 'ERROR:|broken:|runtime error' "$runs/$target/log" || tail -20 "$runs/$target/log"
    done
fi
exit "$failed"
