#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Kivo with its tests and runs them: once in a
# normal build, once more under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, and those that run threads under ThreadSanitizer; then runs the
# fuzz targets for a minute each and checks the install target and the package.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --tests
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_BUILD_TESTS=ON -DKIVO_BUILD_BENCHMARKS=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON
cmake --build build-sanitize --parallel "$jobs"
# Qt is built without frame pointers: only a full unwind records the library
# frames that the suppressions of the toolkit's own leaks match.
ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=16 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"

# The tests of code that runs in several threads, under ThreadSanitizer. Qt is
# built without it: its own memory accesses and threads are left out, while
# its locking still orders the program's threads (a suppression of its
# libraries would drop that too, and report the loader's hand-over as a race).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_THREAD_SANITIZE=ON -DKIVO_BUILD_TESTS=ON
cmake --build build-tsan --parallel "$jobs" --target \
    $(ctest --test-dir build --show-only -L threads | awk '/Test +#/ { sub(/\..*/, "", $3); print $3 }' | sort -u)
TSAN_OPTIONS=ignore_noninstrumented_modules=1:halt_on_error=1 \
    ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" -L threads

tools/fuzz.sh 60

tools/check-packaging.sh
