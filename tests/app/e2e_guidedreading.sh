#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# e2e_guidedreading.sh APP BUILD_DIR MODE
# The guided reading as a reader meets it, under Xvfb with openbox: the
# sound movies served by scripts/serve-review.sh, the book started with
# EBOOK_DOWNLOAD_BASE pointing there, the cover opened and the toolbar's
# guided-reading button clicked. The player window "播放導讀" must come up
# at its place and size with its elapsed time running, the presenter must
# appear over the book, pause must hold the time, the reader's close must
# close the player, and closing the book onto its cover must close it too.
# MODE "present" puts the chapter's file into Review/ beforehand (it plays
# at once); "download" leaves it out, for the book to fetch.
set -euo pipefail
source "$(dirname "$0")/../../bench/xsession.sh"
app=$1
build=$2
mode=${3:-present}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
book_id=B19980712007
sound=$build/serve/$book_id/Review/${book_id}_0.hsm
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
    [ -n "$display" ] && import -display "$display" -window root /tmp/e2e-guided-fail.png 2>/dev/null || true
    [ -f "$work/app.log" ] && sed -n 1,40p "$work/app.log"
    exit 1
}
[ -f "$sound" ] || fail "no built sound movie at $sound"

# The server, on a port it picks itself.
bash "$source_dir/scripts/serve-review.sh" 0 "$build" >"$work/server.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "serve-review.sh did not start: $(cat "$work/server.log")"
url=http://127.0.0.1:$port/$book_id/Review/${book_id}_0.hsm
size=$(stat -c %s "$sound")
head_length=$(curl -sfI "$url" | tr -d '\r' | sed -n 's/^Content-Length: //Ip')
[ "$head_length" = "$size" ] || fail "HEAD answered Content-Length '$head_length', not $size"
get_length=$(curl -sf -o "$work/fetched.hsm" -D - "$url" | tr -d '\r' | sed -n 's/^Content-Length: //Ip')
[ "$get_length" = "$size" ] && cmp -s "$sound" "$work/fetched.hsm" || fail "GET did not give the sound movie"

# The program beside its own files, as a reader has it.
dir=$work/book
mkdir -p "$dir/Review"
cp "$app" "$dir/ebook"
cp "$build"/bin/Help.html "$build"/bin/introduction_open.html "$build"/bin/news.tql "$build"/bin/news2.tql \
    "$build"/bin/libebook-backends.so "$dir/"
cp "$build/bin/Review/man.hsm" "$dir/Review/"
case $mode in
present) cp "$sound" "$dir/Review/" ;;
download) ;;
*) fail "unknown mode $mode" ;;
esac

xsession_screen 1280x800 "$work" 2>"$work/xsession.log" || fail "no X server with openbox: $(cat "$work/xsession.log")"
display=$DISPLAY

served_before=$(wc -l <"$work/server.log")
TEMP="$work/" EBOOK_DOWNLOAD_BASE="http://127.0.0.1:$port/" "$dir/ebook" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^星河札記$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled 星河札記"
# A new reader gets the guide first; it goes with Escape.
for _ in $(seq 50); do
    guide=$(xdotool search --onlyvisible --name '^基礎操作說明$' 2>/dev/null | head -1 || true)
    [ -n "$guide" ] && break
    sleep 0.1
done
if [ -n "$guide" ]; then
    xdotool windowactivate --sync "$guide" 2>/dev/null || true
    xdotool key Escape
    for _ in $(seq 30); do xdotool search --onlyvisible --name '^基礎操作說明$' >/dev/null 2>&1 || break; sleep 0.1; done
fi
sleep 1.5

# Open the cover: the toolbar comes after the turn.
xdotool key --window "$window" Right
sleep 2.5
import -display "$display" -window root "$work/open.png"

find_player() {
    xdotool search --onlyvisible --name '^播放導讀$' 2>/dev/null | head -1 || true
}
start_reading() {
    # Button 2 of the toolbar, at the window's top left.
    xdotool mousemove --window "$window" 49 21
    sleep 0.3
    xdotool click 1
    player=""
    for _ in $(seq 150); do
        player=$(find_player)
        [ -n "$player" ] && break
        sleep 0.1
    done
    [ -n "$player" ] || fail "no player window after the guided-reading button ($mode)"
    sleep 0.5
}
player_shot() {
    import -display "$display" -window "$player" "$1"
}
region_changed() { # two shots, a crop: how many pixels differ
    convert "$1" -crop "$3" +repage "$work/a.png"
    convert "$2" -crop "$3" +repage "$work/b.png"
    compare -metric AE -fuzz 3% "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1 || true
}

start_reading
kill -0 "$app_pid" 2>/dev/null || fail "the book ended when the guided reading started"
if [ "$mode" = present ]; then
    # Nothing was fetched: the file on disk plays at once.
    ! tail -n +"$((served_before + 1))" "$work/server.log" | grep -qE "(HEAD|GET) /$book_id" \
        || fail "the file on disk was fetched again"
fi
if [ "$mode" = download ]; then
    served=$(tail -n +"$((served_before + 1))" "$work/server.log")
    grep -q "\"HEAD /$book_id/Review/${book_id}_0.hsm" <<<"$served" || fail "the book sent no HEAD"
    grep -q "\"GET /$book_id/Review/${book_id}_0.hsm" <<<"$served" || fail "the book sent no GET"
    [ ! -e "$dir/Review/${book_id}_0.hs" ] || fail "the temporary file was left beside the sound movie"
fi
cmp -s "$sound" "$dir/Review/${book_id}_0.hsm" || fail "Review/ does not hold the sound movie"

info=$(xwininfo -id "$player")
X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
[ "$WIDTH" = 217 ] && [ "$HEIGHT" = 100 ] || fail "the player is ${WIDTH}x${HEIGHT}, not 217x100"
# Its outer corner at 9045 x 735 twips from the screen's corner.
read -r left _ top _ < <(xprop -id "$player" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ "$((X - left))" = 603 ] && [ "$((Y - top))" = 49 ] \
    || fail "the player's frame stands at $((X - left)),$((Y - top)), not at 603,49"

# The elapsed time runs.
player_shot "$work/p1.png"
sleep 2.2
player_shot "$work/p2.png"
ticked=$(region_changed "$work/p1.png" "$work/p2.png" 110x34+60+44)
[ "${ticked:-0}" -gt 20 ] || fail "the elapsed time does not run ($ticked pixels changed)"

# The presenter stands over the book: the book's picture changed outside
# the player window since the cover opened.
import -display "$display" -window root "$work/reading.png"
presenter=$(region_changed "$work/open.png" "$work/reading.png" 330x300+840+480)
[ "${presenter:-0}" -gt 1500 ] || fail "no presenter over the book ($presenter pixels changed)"

# Pause holds the time; play goes on.
xdotool mousemove --window "$player" 33 63 click 1
sleep 0.4
player_shot "$work/p3.png"
sleep 1.5
player_shot "$work/p4.png"
held=$(region_changed "$work/p3.png" "$work/p4.png" 110x34+60+44)
[ "${held:-1}" -eq 0 ] || fail "the time runs on while paused ($held pixels changed)"
xdotool mousemove --window "$player" 33 63 click 1
sleep 1.6
player_shot "$work/p5.png"
resumed=$(region_changed "$work/p4.png" "$work/p5.png" 110x34+60+44)
[ "${resumed:-0}" -gt 20 ] || fail "play did not go on after the pause"

# The reader closes the player; the book goes on.
xdotool windowactivate --sync "$player" 2>/dev/null || true
xdotool key alt+F4
sleep 0.8
[ -z "$(find_player)" ] || fail "the player did not close"
kill -0 "$app_pid" 2>/dev/null || fail "the book ended when the player closed"

# Again, and then the book is closed onto its front cover: the player goes.
xdotool windowactivate --sync "$window" 2>/dev/null || true
start_reading
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" Left
for _ in $(seq 40); do [ -z "$(find_player)" ] && break; sleep 0.1; done
[ -z "$(find_player)" ] || fail "closing the book onto its cover left the player open"
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the book ended when it was closed onto its cover"
if grep -qiE "segmentation|abort|fatal" "$work/app.log"; then fail "the program reported a failure"; fi
echo "e2e guided reading ($mode): all checks passed"
