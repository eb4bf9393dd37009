#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: bench/open-vs.sh [--sizes SIZES] [--runs RUNS] [--corpus FILE] PROGRAM...
#
# Starts each PROGRAM (a command name or path) with the same generated document
# (lines of the corpus drawn evenly with a fixed seed) under its own
# Xvfb, alternating the programs, and prints per size and program the medians of
# the time until its first window is visible, until text is first painted in
# the middle of that window, until it goes idle (no CPU used for IDLE_MS) and
# of its resident memory then.
#   -s, --sizes SIZES   comma-separated sizes, K and M meaning KiB and MiB
#                       (default 10M; 0 is an empty file), e.g. -s 10M,50M,100M
#   -n, --runs RUNS     starts per program and size (default 3)
#   -c, --corpus FILE   the text the documents are made of (default: the
#                       project's own tests/data/mixed-sample.txt)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
sizes=10M
runs=3
corpus=$here/../tests/data/mixed-sample.txt
idle_ms=${IDLE_MS:-500}
usage() { sed -n '3,15p' "$0"; exit 2; }
while [ $# -gt 0 ]; do
    case $1 in
        -s | --sizes) [ $# -ge 2 ] || usage; sizes=$2; shift 2 ;;
        -n | --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
        -c | --corpus) [ $# -ge 2 ] || usage; corpus=$2; shift 2 ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || usage
[ -s "$corpus" ] || { echo "open-vs.sh: cannot read the corpus $corpus" >&2; exit 1; }
for tool in Xvfb xdotool xwd python3 setsid; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install xvfb xdotool x11-apps python3)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# The server says on the descriptor which display it took.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
read -r display <"$work/display"
export DISPLAY=:$display
# Every program starts from the same empty settings.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

bytes_of() {
    case $1 in
        *K) echo $((${1%K} * 1024)) ;;
        *M) echo $((${1%M} * 1024 * 1024)) ;;
        *) echo "$1" ;;
    esac
}

make_document() { # SIZE FILE
    local size=$1 file=$2
    if [ "$size" -eq 0 ]; then
        : >"$file"
        return
    fi
    # Lines drawn evenly, with a fixed seed, and no half line at the end.
    python3 - "$corpus" "$size" "$file" <<'PY'
import random, sys
corpus, size, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(corpus, "rb") as f:
    lines = [line if line.endswith(b"\n") else line + b"\n" for line in f.read().splitlines(keepends=True)]
draw = random.Random(1)
with open(out, "wb") as f:
    written = 0
    while True:
        chunk = b"".join(draw.choices(lines, k=4096))
        if written + len(chunk) > size:
            for line in chunk.splitlines(keepends=True):
                if written + len(line) > size:
                    break
                f.write(line)
                written += len(line)
            break
        f.write(chunk)
        written += len(chunk)
PY
}

echo "corpus: $corpus"
IFS=, read -r -a size_list <<<"$sizes"
for size in "${size_list[@]}"; do
    document=$work/document-$size.txt
    make_document "$(bytes_of "$size")" "$document"
    python3 - "$document" "$runs" "$idle_ms" "$@" <<'EOF'
import os, signal, statistics, struct, subprocess, sys, time

document, runs, idle_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
programs = sys.argv[4:]
tick = os.sysconf("SC_CLK_TCK")

def cpu_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return None

def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0

def visible_window(pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True).stdout.split()
    return found[-1] if found else None

def shows_text(window):
    """Whether the middle of the window holds dark pixels, as lines of text do."""
    shot = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True).stdout
    if len(shot) < 100:
        return False
    header = struct.unpack(">25I", shot[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    if bits_per_pixel != 32:
        return False
    pixels = shot[header_size + 12 * ncolors:]
    dark = 0
    for y in range(height * 3 // 10, height * 7 // 10, 2):
        row = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        for x in range(width // 10, width * 9 // 10, 2):
            b, g, r = (row[4 * x], row[4 * x + 1], row[4 * x + 2]) if byte_order == 0 else \
                      (row[4 * x + 3], row[4 * x + 2], row[4 * x + 1])
            if r < 110 and g < 110 and b < 110:
                dark += 1
    return dark > 40

def measure(program):
    start = time.monotonic()
    child = subprocess.Popen([program, document], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    visible = painted = None
    window = None
    last_cpu, last_change = cpu_ticks(child.pid), start
    empty = os.path.getsize(document) == 0
    while child.poll() is None and time.monotonic() - start < 600:
        now = time.monotonic()
        if window is None:
            window = visible_window(child.pid)
            if window is not None:
                visible = now - start
        if window is not None and painted is None and (empty or shows_text(window)):
            painted = time.monotonic() - start
        cpu = cpu_ticks(child.pid)
        if cpu != last_cpu:
            last_cpu, last_change = cpu, now
        elif painted is not None and (now - last_change) * 1000 >= idle_ms:
            break
        time.sleep(0.02)
    idle = last_change - start
    rss = rss_kb(child.pid)
    try:
        os.killpg(child.pid, signal.SIGTERM)
        child.wait(timeout=10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()
    return visible, painted, idle, rss

results = {program: [] for program in programs}
for run in range(runs):
    for program in programs:
        results[program].append(measure(program))

def median_ms(values):
    values = [v for v in values if v is not None]
    return f"{statistics.median(values) * 1000:.0f}" if values else "-"

print(f"{os.path.getsize(document)} bytes, {runs} runs each, median")
print(f"{'program':<32} {'visible ms':>11} {'text ms':>11} {'idle ms':>11} {'RSS MB':>8}")
for program in programs:
    rows = results[program]
    rss = statistics.median(row[3] for row in rows) / 1024
    print(f"{program:<32} {median_ms([r[0] for r in rows]):>11} {median_ms([r[1] for r in rows]):>11} "
          f"{median_ms([r[2] for r in rows]):>11} {rss:>8.0f}")
EOF
done
