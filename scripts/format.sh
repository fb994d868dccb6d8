#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-format (.clang-format) over every C++ file in src/ tests/ bench/ tools/ fuzz/.
# Usage: scripts/format.sh [--check]; with --check nothing is changed and any file that would
# change is named and fails the run, without it the files are formatted in place.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
dirs=(src tests bench tools fuzz)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- "${dirs[@]}" | grep -E '\.(cpp|h)$')
else
    mapfile -t files < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
if [ "${1:-}" = "--check" ]; then
    drift=()
    for f in "${files[@]}"; do
        "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || drift+=("$f")
    done
    if [ ${#drift[@]} -gt 0 ]; then
        printf 'not formatted: %s\n' "${drift[@]}" >&2
        echo "format: ${#drift[@]} of ${#files[@]} files drift; run scripts/format.sh" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files formatted"
else
    "$format" -i "${files[@]}"
fi
