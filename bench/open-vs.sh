#!/usr/bin/env bash
# Usage: bench/open-vs.sh [-s BYTES] [-n RUNS] PROGRAM...
#
# Starts each PROGRAM with the same generated document (lines of the mixed
# Persian/English corpus, repeated and shuffled with a fixed seed) under Xvfb,
# alternating the programs, and prints per program the median time until its
# first window is visible, the median time until it goes idle (no CPU used for
# IDLE_MS) and the median resident memory when idle.
set -euo pipefail

size=$((10 * 1024 * 1024))
runs=5
idle_ms=${IDLE_MS:-400}
while getopts "s:n:" option; do
    case $option in
        s) size=$OPTARG ;;
        n) runs=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '2,9p' "$0"; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/../../shared/corpus/mixed-fa-en.txt
[ -f "$corpus" ] || corpus=$here/../tests/data/mixed-sample.txt
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "$tool is needed (apt-get install xvfb xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
document=$work/document.txt
(shuf --random-source=<(yes) -r -n $((size / 16 + 1)) "$corpus" || true) | head -c "$size" > "$work/raw"
sed '$d' "$work/raw" > "$document" # no half line at the end

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display

now_ms() { date +%s%3N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# Prints "visible_ms idle_ms rss_kb" for one start of the program.
measure() {
    local start pid visible="" last_cpu last_change now cpu
    start=$(now_ms)
    "$@" "$document" >/dev/null 2>&1 &
    pid=$!
    last_cpu=$(cpu_ticks $pid)
    last_change=$start
    while kill -0 $pid 2>/dev/null; do
        now=$(now_ms)
        if [ -z "$visible" ] && xdotool search --onlyvisible --pid $pid >/dev/null 2>&1; then
            visible=$((now - start))
        fi
        cpu=$(cpu_ticks $pid)
        if [ "$cpu" != "$last_cpu" ]; then
            last_cpu=$cpu
            last_change=$now
        elif [ -n "$visible" ] && [ $((now - last_change)) -ge "$idle_ms" ]; then
            break
        fi
        sleep 0.02
    done
    echo "${visible:-0} $((last_change - start)) $(rss_kb $pid)"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

declare -A results
for ((run = 0; run < runs; run++)); do
    for program in "$@"; do
        results[$program]+="$(measure $program)"$'\n'
    done
done

printf '%s bytes, %d runs each, median\n' "$(stat -c %s "$document")" "$runs"
printf '%-40s %12s %12s %12s\n' program "visible ms" "idle ms" "RSS MB"
for program in "$@"; do
    lines=${results[$program]}
    visible=$(awk 'NF {print $1}' <<<"$lines" | median)
    idle=$(awk 'NF {print $2}' <<<"$lines" | median)
    rss=$(awk 'NF {print $3}' <<<"$lines" | median)
    printf '%-40s %12s %12s %12s\n' "$program" "$visible" "$idle" "$((rss / 1024))"
done
