#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each for a bounded time,
# starting from the seeds in tests/fuzz/corpus/. Inputs found along the way go
# to a temporary folder; a crash leaves its input in build-fuzz/.
#
#   tools/fuzz.sh [SECONDS_PER_TARGET]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
targets=(fuzz_textfile fuzz_search)

tools/install-deps.sh --tests
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKIVO_SANITIZE=ON -DKIVO_BUILD_FUZZERS=ON -DKIVO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
status=0
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target"
    cp tests/fuzz/corpus/"$target"/* "$scratch/$target"/
    log="$scratch/$target.log"
    if (cd "$build" && "./tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
            "$scratch/$target") >"$log" 2>&1; then
        result=passed
    else
        result=FAILED
        status=1
        tail -n 40 "$log"
    fi
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "$target: $result, ${executions:-0} executions in ${seconds} s, $(ls "$scratch/$target" | wc -l) inputs in the corpus"
done
exit "$status"
