#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Kivo and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)" --target kivo
exec build/kivo "$@"
