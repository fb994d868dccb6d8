#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the book into a temporary prefix and reads it from there under Xvfb with openbox,
# as a new reader would: the installed files, the guide on the first start until its box is
# ticked, Help on F1
# over the closed cover, full screen on F11, the window's icon and dark edges, and, after a
# close and a new start, the book opening onto the spread it was closed on; a remember-file
# that cannot be read gives the cover and the contents spread as always.
# Exits 77 (skipped) where Xvfb, openbox or xdotool are missing.
set -euo pipefail
source "$(dirname "$0")/../../bench/xsession.sh"
build=$1
for tool in Xvfb openbox xdotool xprop import convert compare; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
prefix=$work/prefix
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run TEMP=$work/
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
display=""
pids=()
cleanup() {
    # The book first, then the screen; each is asked to end and waited for, so that the next
    # run finds its display free.
    xsession_pids=("${pids[@]}" "${xsession_pids[@]}")
    xsession_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -n "$display" ] && import -display "$display" -window root /tmp/install-fail.png 2>/dev/null || true
    # The shots taken so far, to see what differed.
    rm -rf /tmp/install-fail-shots && mkdir -p /tmp/install-fail-shots && cp "$work"/*.png /tmp/install-fail-shots/ 2>/dev/null || true
    exit 1
}

# The installed tree.
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"
id=$(sed -n 's/^Icon=//p' "$prefix"/share/applications/*.desktop)
[ -n "$id" ] || fail "no desktop file with an icon"
[ -x "$prefix/bin/ebook" ] || fail "no bin/ebook"
book_dir=$(dirname "$(readlink -f "$prefix/bin/ebook")")
for f in Help.html introduction_open.html news.tql news2.tql libebook-backends.so Review/man.hsm help/turn.svg \
    help/icons/help.svg; do
    [ -f "$book_dir/$f" ] || fail "$f is not installed beside the executable"
done
[ -f "$prefix/share/applications/$id.desktop" ] || fail "the desktop file is not named $id.desktop"
[ -f "$prefix/share/icons/hicolor/256x256/apps/$id.png" ] || fail "no icon $id.png"
[ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "no metainfo"
grep -q "^Exec=ebook$" "$prefix/share/applications/$id.desktop" || fail "the desktop file does not start ebook"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/validate.log" 2>&1 \
        || { cat "$work/validate.log"; fail "the metainfo does not validate"; }
fi

xsession_screen 1280x800 "$work" 2>"$work/xsession.log" || fail "no X server with openbox: $(cat "$work/xsession.log")"
display=$DISPLAY

find_window() { # name, tenths of a second to wait
    local w=""
    for _ in $(seq "${2:-100}"); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$w" ] && break
        sleep 0.1
    done
    echo "$w"
}
gone() { for _ in $(seq 30); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
shot() { import -display "$display" -window root "$work/$1.png"; }
# Differing pixels of two shots within the book (the page bar and the toolbar left out).
differ() { compare -metric AE -fuzz 3% -extract 1100x600+90+150 "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1 || true; }
# A shot taken once the picture holds still (a turn may still be playing under load).
settled() {
    shot "$1"
    for _ in $(seq 40); do
        sleep 0.25
        shot "$1.next"
        [ "$(differ "$1" "$1.next")" -lt 50 ] && return 0
        mv "$work/$1.next.png" "$work/$1.png"
    done
}
# True once a settled shot matches the reference, waiting up to about ten seconds.
settles_like() { # reference, name
    for _ in $(seq 10); do
        settled "$2"
        [ "$(differ "$1" "$2")" -lt 2000 ] && return 0
        sleep 0.5
    done
    return 1
}
start() {
    "$prefix/bin/ebook" >>"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    window=$(find_window '^星河札記$')
    [ -n "$window" ] || fail "no book window from the installed book"
}
close_yes() {
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key alt+F4
    local q
    q=$(find_window '^離開電子書' 30)
    [ -n "$q" ] || fail "no close question"
    xdotool windowactivate --sync "$q" 2>/dev/null || true
    xdotool key y
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "the book did not close"
    return 0
}
turn() { xdotool key --window "$window" Right; sleep "${1:-2.2}"; }

# First start: the guide, from the settings a new reader is given.
start
guide=$(find_window '^基礎操作說明$' 50)
[ -n "$guide" ] || fail "no guide on the first start of the installed book"
xdotool windowactivate --sync "$guide" 2>/dev/null || true
# The reader asks not to see it again.
xdotool mousemove --window "$guide" 8 388 click 1
sleep 0.3
grep -q '"showHelp" = REG_SZ 2d 32 00' "$XDG_CONFIG_HOME/tarquel/registry.hive" || fail "the guide's box did not store -2"
xdotool key Escape
gone '^基礎操作說明$' || fail "the guide did not close"
sleep 1
settled cover

# Every window carries the book's icon; the margin round the player is the book's dark.
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (256 x 256)' || xprop -id "$window" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL)' \
    || fail "the book window has no icon"
edge=$(convert "$work/cover.png" -crop 6x600+1272+100 -format '%[fx:mean]' info:)
awk -v e="$edge" 'BEGIN { exit !(e < 0.25) }' || fail "the window's right edge is light ($edge)"

# Help on F1 over the closed cover, where no toolbar is shown.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key F1
help=$(find_window '^說明$' 30)
[ -n "$help" ] || fail "F1 on the cover opened no help window"
xprop -id "$help" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL)' || fail "the help window has no icon"
xdotool windowclose "$help" 2>/dev/null || xdotool key --window "$help" Escape
gone '^說明$' || fail "the help window did not close"

# Read a while: open, three spreads on, then close.
turn
settled contents
turn 1.5; turn 1.5; turn
settled read
close_yes
place=$XDG_DATA_HOME/tarquel/ebook/stores/r_B19980712007.json
grep -q '"page":7' "$place" || fail "the place kept is $(cat "$place" 2>/dev/null)"

# Next start: no guide again, the cover, then straight on to the spread of pages 6 and 7.
start
sleep 1.5
[ -z "$(find_window '^基礎操作說明$' 5)" ] || fail "the guide came back on the second start"
settles_like cover cover2 || fail "the second start does not show the closed cover"
turn 4
settles_like read resumed || fail "reopening did not turn to the spread read last ($(differ read resumed) pixels differ)"
close_yes

# A remember-file that cannot be read: the cover, then the contents spread as always.
printf 'not a place' >"$place"
start
sleep 1.5
settles_like cover cover3 || fail "a bad remember-file changed the cover"
turn 3
settles_like contents contents3 || fail "a bad remember-file did not open onto the contents"
ls "$place".unreadable-* >/dev/null 2>&1 || fail "the bad remember-file was not set aside"

# F11: full screen, and back (last: the pictures compared above all come from windows
# that were never full screen).
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key F11
sleep 1.5
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "F11 did not go full screen"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 800 ] || fail "full screen is ${WIDTH}x${HEIGHT}"
xdotool key F11
sleep 1.5
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && fail "F11 again did not leave full screen"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT || fail "F11 again did not go back to maximised"
sleep 0.5

close_yes
echo "install: all checks passed"
