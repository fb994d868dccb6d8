# SPDX-License-Identifier: MIT
# Sourced by the X benchmarks and tests: a screen of its own under Xvfb with openbox, and a fresh reader.
# xsession_start WIDTHxHEIGHT sets DISPLAY, HOME, the XDG folders and TEMP; all of it goes at exit.
# xsession_screen WIDTHxHEIGHT FOLDER starts only the server and the window manager and sets DISPLAY;
# their ids join xsession_pids, and the caller, with its own folder, ends them.
xsession_pids=()
xsession_work=""
xsession_stop() {
    local p alive _
    for p in "${xsession_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    # A process that does not end on the request is not waited for long.
    for _ in $(seq 30); do
        alive=""
        for p in "${xsession_pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
        [ -z "$alive" ] && break
        sleep 0.1
    done
    for p in "${xsession_pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    for p in "${xsession_pids[@]}"; do wait "$p" 2>/dev/null || true; done
    xsession_pids=()
    [ -n "$xsession_work" ] && rm -rf "$xsession_work"
    xsession_work=""
}
xsession_screen() {
    # The server picks a free display and says which once it is ready.
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$2/display" >/dev/null 2>&1 &
    xsession_pids+=($!)
    local _
    for _ in $(seq 100); do [ -s "$2/display" ] && break; sleep 0.1; done
    [ -s "$2/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$(head -1 "$2/display")
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >"$2/openbox.log" 2>&1 &
    local wm=$! starts=1
    xsession_pids+=($wm)
    # The window manager is there once it names its check window on the root, which under
    # load can take seconds; a window mapped before that would open unmanaged. Under load
    # openbox has been seen to fail to open a display that xdpyinfo had just opened: it is
    # started again, three times in all.
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        if ! kill -0 "$wm" 2>/dev/null; then
            [ "$starts" -ge 3 ] && break
            starts=$((starts + 1))
            openbox >>"$2/openbox.log" 2>&1 &
            wm=$!
            xsession_pids+=($wm)
        fi
        sleep 0.1
    done
    echo "openbox did not start on $DISPLAY: $(tail -3 "$2/openbox.log")" >&2
    return 1
}
xsession_start() {
    xsession_work=$(mktemp -d)
    trap xsession_stop EXIT
    # The reader's folders come first: openbox reads its settings from them too.
    export HOME=$xsession_work/home XDG_CONFIG_HOME=$xsession_work/home/.config
    export XDG_DATA_HOME=$xsession_work/home/.local/share XDG_RUNTIME_DIR=$xsession_work/run
    export TEMP=$xsession_work/ QT_QPA_PLATFORM=xcb
    mkdir -p "$HOME"
    # A runtime folder of its own: an open book of the reader's must not take the start over.
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    xsession_screen "$1" "$xsession_work" || exit 1
}
