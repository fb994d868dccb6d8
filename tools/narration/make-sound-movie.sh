#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make-sound-movie.sh TEXT OUTDIR
# Speaks a guided-reading text with espeak-ng, joins the sentences with sox
# and writes OUTDIR/movie.json, OUTDIR/narration.wav and OUTDIR/movie.qrc,
# ready for rcc. The manifest names the moments of the movie's commands:
# the presenter starts with the first sentence and stops after the last, and
# steps aside (toggleAnimation) around each sentence marked with "~".
set -euo pipefail
text=$1
out=$2
# The plain "cmn" voice of espeak-ng 1.51 reads the pinyin it looks up as
# English letters; the pinyin voice speaks the same characters in Mandarin.
voice=${NARRATION_VOICE:-cmn-latn-pinyin}
rate=22050
gap=0.6

rm -rf "$out"
mkdir -p "$out/parts"
title=""
cues=()
parts=()
t=0.4
n=0
# A short lead-in of silence before the first sentence.
sox -n -r $rate -c 1 -b 16 "$out/parts/lead.wav" trim 0 $t
parts+=("$out/parts/lead.wav")
cues+=("{\"at\": 0.2, \"command\": \"playAnimation\", \"args\": \"true\"}")
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
    '%'* | '') continue ;;
    '@title '*) title=${line#@title }; continue ;;
    esac
    aside=0
    if [ "${line:0:1}" = "~" ]; then
        aside=1
        line=${line:1}
    fi
    n=$((n + 1))
    raw="$out/parts/raw$n.wav"
    part="$out/parts/part$n.wav"
    espeak-ng -v "$voice" -s 150 -w "$raw" -- "$line"
    sox "$raw" -r $rate -c 1 -b 16 "$part" pad 0 $gap
    length=$(soxi -D "$part")
    if [ $aside = 1 ]; then
        cues+=("{\"at\": $t, \"command\": \"toggleAnimation\", \"args\": \"\"}")
    fi
    t=$(awk -v a="$t" -v b="$length" 'BEGIN { printf "%.3f", a + b }')
    if [ $aside = 1 ]; then
        cues+=("{\"at\": $t, \"command\": \"toggleAnimation\", \"args\": \"\"}")
    fi
    parts+=("$part")
done <"$text"
[ $n -gt 0 ] || { echo "no sentences in $text" >&2; exit 1; }
cues+=("{\"at\": $t, \"command\": \"playAnimation\", \"args\": \"false\"}")

sox "${parts[@]}" "$out/narration.wav"
rm -rf "$out/parts"

json_title=$(printf '%s' "$title" | sed 's/\\/\\\\/g; s/"/\\"/g')
{
    printf '{\n  "kind": "sound",\n'
    printf '  "stage": {"width": 217, "height": 100, "frameRate": 8, "backgroundColor": "#1d2745"},\n'
    printf '  "sound": {\n    "title": "%s",\n    "narration": "narration.wav",\n    "cues": [\n' "$json_title"
    for i in "${!cues[@]}"; do
        sep=","
        [ "$i" -eq $((${#cues[@]} - 1)) ] && sep=""
        printf '      %s%s\n' "${cues[$i]}" "$sep"
    done
    printf '    ]\n  }\n}\n'
} >"$out/movie.json"
cat >"$out/movie.qrc" <<QRC
<RCC>
  <qresource prefix="/">
    <file>movie.json</file>
    <file>narration.wav</file>
  </qresource>
</RCC>
QRC
