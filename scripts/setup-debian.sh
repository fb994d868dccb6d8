#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building, running and testing the book needs on Debian 12.
# Only missing packages are installed; run as root (or with sudo available).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins qt6-translations-l10n
    libgl-dev libpng-dev
    fonts-noto-cjk fonts-dejavu-core
    libbenchmark-dev
    xvfb xauth openbox xdotool imagemagick x11-utils
    libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev # bench/repaint.sh and bench/idlecpu.sh
    gstreamer1.0-plugins-base
    clang libclang-rt-14-dev clang-tidy clang-format # fuzzing; scripts/tidy.sh and scripts/format.sh
    poppler-utils time
    curl python3 # bench/download.sh and scripts/serve-review.sh
    espeak-ng sox # the guided-reading narration, spoken at build time
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
