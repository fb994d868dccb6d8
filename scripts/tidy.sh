#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy (.clang-tidy) over the C++ files of src/ that the build compiles, with the
# build's compile_commands.json; any finding fails the run. The headers are checked through
# the files that include them. Usage: scripts/tidy.sh [build folder, default build]
# (TIDY_JOBS=n runs n at a time, default all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json; build first (scripts/build.sh)" >&2
    exit 2
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
# Only what this platform builds: registrywin.cpp, say, is for Windows.
mapfile -t files < <(python3 - "$build/compile_commands.json" "$PWD/src/" <<'PY'
import json, os, sys
src = sys.argv[2]
files = {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))}
print("\n".join(sorted(f for f in files if f.startswith(src) and f.endswith(".cpp"))))
PY
)
if [ ${#files[@]} -eq 0 ]; then
    echo "tidy: no source of src/ in $build/compile_commands.json" >&2
    exit 2
fi
printf '%s\0' "${files[@]}" |
    xargs -0 -n 2 -P "${TIDY_JOBS:-$(nproc)}" "$tidy" -p "$build" --quiet 2> >(grep -v ' warnings generated\.$' >&2)
echo "tidy: ${#files[@]} files clean"
