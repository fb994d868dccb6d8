# SPDX-License-Identifier: MIT
# Sourced by the X benchmarks: a screen of its own under Xvfb with openbox, and a fresh reader.
# xsession_start WIDTHxHEIGHT sets DISPLAY, HOME, the XDG folders and TEMP; all of it goes at exit.
xsession_pids=()
xsession_work=""
xsession_stop() {
    local p
    for p in "${xsession_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${xsession_pids[@]}"; do wait "$p" 2>/dev/null || true; done
    xsession_pids=()
    [ -n "$xsession_work" ] && rm -rf "$xsession_work"
    xsession_work=""
}
xsession_start() {
    xsession_work=$(mktemp -d)
    trap xsession_stop EXIT
    # The server picks a free display and says which once it is ready.
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$xsession_work/display" >/dev/null 2>&1 &
    xsession_pids+=($!)
    local _
    for _ in $(seq 100); do [ -s "$xsession_work/display" ] && break; sleep 0.1; done
    [ -s "$xsession_work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(head -1 "$xsession_work/display")
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    xsession_pids+=($!)
    sleep 1
    export HOME=$xsession_work/home XDG_CONFIG_HOME=$xsession_work/home/.config
    export XDG_DATA_HOME=$xsession_work/home/.local/share XDG_RUNTIME_DIR=$xsession_work/run
    export TEMP=$xsession_work/ QT_QPA_PLATFORM=xcb
    mkdir -p "$HOME"
    # A runtime folder of its own: an open book of the reader's must not take the start over.
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}
