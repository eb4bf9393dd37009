#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running Kivo need on Debian 12 or later; with --tests
# also what its tests, benchmarks, fuzz targets and packaging checks need.
#
#   tools/install-deps.sh [--tests]
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qtbase5-dev qtbase5-dev-tools qtbase5-private-dev libhunspell-dev
    famfamfam-silk
    fonts-liberation2
    qttools5-dev qttools5-dev-tools qttranslations5-l10n fonts-sil-scheherazade
    hunspell-en-us myspell-fa hunspell-ar
)
if [ "${1:-}" = --tests ]; then
    packages+=(
        xvfb xauth xdotool
        libbenchmark-dev
        desktop-file-utils appstream dpkg-dev file binutils-mingw-w64-x86-64
        clang libclang-rt-dev
        libqt5svg5-dev lintian man-db fonts-noto-core
        unicode-data
    )
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
