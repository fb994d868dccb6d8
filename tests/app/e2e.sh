#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Opens the book under Xvfb with openbox and checks what a reader sees:
# the guide on a first start, the movie written to TEMP (over a stale longer file), a maximised window
# titled with the book's name showing its cover, the toolbar after the cover
# opens, the right-click menu, the about box under its own title and back
# from minimised, a second start handing over to the open book, the normal
# window's one size after restoring and when its frame changes, and the sound setting stored when
# the reader answers Yes to the close question.
set -euo pipefail
app=$1
movie=$2
source "$(dirname "$0")/../../bench/xsession.sh"
work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run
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
    import -display "$display" -window root "$work/fail.png" 2>/dev/null && cp "$work/fail.png" /tmp/e2e-fail.png || true
    exit 1
}

# A display of its own, so runs side by side never meet.
xsession_screen 1280x800 "$work" 2>"$work/xsession.log" || fail "no X server with openbox: $(cat "$work/xsession.log")"
display=$DISPLAY

# A stale, longer file where the movie goes.
head -c $(( $(stat -c %s "$movie") + 4096 )) /dev/zero > "$work/B19980712007"
TEMP="$work/" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^星河札記$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled 星河札記"

# A new reader: the settings are created as the installer would leave them, and the guide opens.
guide=""
for _ in $(seq 50); do
    guide=$(xdotool search --onlyvisible --name '^基礎操作說明$' 2>/dev/null | head -1 || true)
    [ -n "$guide" ] && break
    sleep 0.1
done
[ -n "$guide" ] || fail "no guide on the first start"
# Under the guide the whole window is the book's: the margin right of the stage has the stage's
# colour, neither the light window colour nor an unpainted black.
stage_colour=$(grep -a -o -m1 '"backgroundColor": *"#[0-9a-fA-F]*"' "$movie" | grep -o '#[0-9a-fA-F]*' | tr a-f A-F)
[ -n "$stage_colour" ] || fail "the movie names no stage colour"
eval "$(xdotool getwindowgeometry --shell "$window")"
margin=""
for _ in $(seq 20); do
    import -display "$display" -window root "$work/guide.png"
    margin=$(convert "$work/guide.png" -crop "1x1+$((X + WIDTH - 1))+$((Y + HEIGHT / 2))" -format '#%[hex:p{0,0}]' info:)
    [ "$margin" = "$stage_colour" ] && break
    sleep 0.1
done
[ "$margin" = "$stage_colour" ] || fail "the margin under the guide is $margin, not the stage's $stage_colour"
grep -q '"showHelp" = REG_SZ 31 00' "$XDG_CONFIG_HOME/tarquel/registry.hive" || fail "the new hive holds no showHelp 1"
xdotool windowactivate --sync "$guide" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 30); do xdotool search --onlyvisible --name '^基礎操作說明$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^基礎操作說明$' >/dev/null 2>&1 && fail "the guide did not close"
sleep 1
cmp -s "$movie" "$work/B19980712007" || fail "the movie file differs from the embedded movie"

# Maximised: about the whole screen.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -ge 1200 ] && [ "$HEIGHT" -ge 700 ] || fail "window is ${WIDTH}x${HEIGHT}, not maximised"

# The closed cover: the right half of the book is the cover picture, the
# left half the stage background; the toolbar is hidden.
import -display "$display" -window root "$work/cover.png"
colours=$(convert "$work/cover.png" -crop 400x400+700+200 -format %k info:)
[ "$colours" -gt 50 ] || fail "the cover area shows $colours colours"

# Right-click: the book's own small menu.
xdotool mousemove --window "$window" 640 400
xdotool click 3
sleep 0.7
import -display "$display" -window root "$work/menu.png"
changed=$(compare -metric AE -fuzz 5% "$work/cover.png" "$work/menu.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 500 ] || fail "no menu appeared on the right click ($changed pixels changed)"
xdotool key Escape
sleep 0.3

# Opening the cover brings the toolbar after the turn.
xdotool key --window "$window" Right
sleep 2.2
import -display "$display" -window root "$work/open.png"
before=$(convert "$work/cover.png" -crop 300x30+5+25 -format '%[fx:mean]' info:)
after=$(convert "$work/open.png" -crop 300x30+5+25 -format '%[fx:mean]' info:)
awk -v a="$after" -v b="$before" 'BEGIN { exit !(a - b > 0.2) }' || fail "no toolbar after the cover opened ($before, $after)"

state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
# The title the window manager shows (searching by name sees only WM_NAME).
title() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
about() {
    xdotool mousemove --window "$window" 300 300
    xdotool click 3
    sleep 0.5
    xdotool key Down Return
    sleep 0.8
}

# About: the box carries its own title, nothing appended; minimised, the
# next About brings it back.
about
box=$(xdotool search --onlyvisible --name '^關於翻頁電子書$' | head -1 || true)
[ -n "$box" ] || fail "no about box"
[ "$(title "$box")" = 關於翻頁電子書 ] || fail "the about box is titled '$(title "$box")'"
xdotool windowminimize "$box"
for _ in $(seq 30); do [ "$(state "$box")" = Iconic ] && break; sleep 0.1; done
[ "$(state "$box")" = Iconic ] || fail "the about box did not minimise"
about
[ "$(state "$box")" = Normal ] || fail "About left the minimised box $(state "$box")"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
sleep 0.3

# A second start while the book is minimised: it brings the open book back
# and ends, with no second window.
xdotool windowminimize "$window"
for _ in $(seq 30); do [ "$(state "$window")" = Iconic ] && break; sleep 0.1; done
TEMP="$work/" timeout 20 "$app" >"$work/second.log" 2>&1 || fail "the second start ended with $?"
sleep 0.5
[ "$(state "$window")" = Normal ] || fail "the second start left the book $(state "$window")"
[ "$(xdotool search --onlyvisible --name '^星河札記$' | wc -l)" -eq 1 ] || fail "a second book window opened"
kill -0 "$app_pid" 2>/dev/null || fail "the first book ended on the second start"

# Restored from maximised (a double click on the title bar): the window's
# one size, 768 x 576 outside. The book sets its size as the state changes,
# and again once the window manager has put the normal frame round it; under
# load either step may come late, so the size is read when it has come and
# then must hold.
outer_size() {
    local WIDTH HEIGHT X Y SCREEN WINDOW left right top bottom
    eval "$(xdotool getwindowgeometry --shell "$window")"
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((WIDTH + left + right))x$((HEIGHT + top + bottom))"
}
maximised() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED; }
xdotool mousemove 640 8
xdotool click --repeat 2 --delay 80 1
for _ in $(seq 100); do maximised || break; sleep 0.1; done
maximised && fail "the double click on the title bar left the window maximised"
outer=""
settled() { # the outer size, once it is 768x576 (or after ten seconds)
    for _ in $(seq 100); do
        outer=$(outer_size)
        [ "$outer" = 768x576 ] && return 0
        sleep 0.1
    done
    return 1
}
settled || fail "restored to $outer, not 768x576"
sleep 0.5
outer=$(outer_size)
[ "$outer" = 768x576 ] || fail "restored to 768x576, then $outer"
# The window manager may change the frame later with no move or resize of
# the window, which then learns of it only from the property: the outer
# size stays the same.
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
xprop -id "$window" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "3, 3, 30, 9"
settled || fail "with a wider frame the window is $outer outside, not 768x576"
xprop -id "$window" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "$extents"
settled || fail "back in its own frame the window is $outer outside, not 768x576"

# Close: answer No first (nothing stored), then Yes.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key alt+F4
sleep 0.8
question=$(xdotool search --onlyvisible --name '^離開電子書' | head -1 || true)
[ -n "$question" ] || fail "no close question"
[ "$(title "$question")" = 離開電子書 ] || fail "the close question is titled '$(title "$question")'"
xdotool key n
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the book closed although the answer was No"
[ ! -f "$XDG_CONFIG_HOME/tarquel/registry.hive" ] || ! grep -q soundOn "$XDG_CONFIG_HOME/tarquel/registry.hive" \
    || fail "soundOn was stored although the answer was No"
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key alt+F4
sleep 0.8
box=$(xdotool search --onlyvisible --name '^離開電子書' | head -1 || true)
[ -n "$box" ] || fail "no close question"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key y
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the book did not close after Yes"
grep -q '"soundOn"' "$XDG_CONFIG_HOME/tarquel/registry.hive" || fail "soundOn not stored in the hive"
echo "e2e: all checks passed"
