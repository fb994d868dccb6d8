#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# serve-review.sh PORT [BUILD_DIR]
# Serves the built guided-reading sound movies on http://127.0.0.1:PORT/ as
# the download server lays them out (<book id>/Review/<book id>_<n>.hsm),
# in the foreground until stopped. HEAD and GET both carry Content-Length.
# Installs nothing: scripts/setup-debian.sh provides python3.
set -euo pipefail
port=${1:?usage: serve-review.sh PORT [BUILD_DIR]}
build=${2:-$(cd "$(dirname "$0")/.." && pwd)/build}
root=$build/serve
[[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 0 ] && [ "$port" -le 65535 ] || {
    echo "serve-review.sh: PORT must be a number from 0 (any free port) to 65535" >&2
    exit 2
}
[ -d "$root" ] || {
    echo "serve-review.sh: $root does not exist; build the project first" >&2
    exit 1
}
python=$(command -v /usr/bin/python3 || command -v python3)
exec "$python" -u -m http.server "$port" --bind 127.0.0.1 --directory "$root"
