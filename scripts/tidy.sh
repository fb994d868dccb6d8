#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy (.clang-tidy) over every C++ file in src/ with build/compile_commands.json;
# exits non-zero at any finding. Usage: scripts/tidy.sh [build folder] (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: $build/compile_commands.json is missing; configure the build first" >&2
    exit 2
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
# The headers are checked through the files that include them (HeaderFilterRegex).
mapfile -t files < <(git ls-files 'src/*.cpp')
# The generated moc files need the build's autogen step to have run.
printf '%s\0' "${files[@]}" |
    xargs -0 -n 4 -P "${TIDY_JOBS:-$(nproc)}" "$tidy" -p "$build" --quiet
