#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The browser build against the desktop build, on the same games in one run: the cost of
# a headless frame in each (a scripted game of taps and an autoplayed one, no trace),
# and the site's size per file. The web build is built first (scripts/web.sh build).
#   bash bench/web.sh [native build folder, default build] [frames, default 30000]
#                     [runs, default 5]
# Each figure is the median of the runs. A run is timed by the program's own side: the
# page's clock (performance.now) from the call into the game to its end, the desktop's
# wall time of the process; the start-up (the median of as many runs of 0 frames) is
# taken off both, and its share of a run is shown. Beside it, the CPU time each build
# spent (the desktop process's; the page's renderer process's, its compiler threads
# included), start-up likewise taken off: on a loaded machine the wall clock also counts
# the waits for a core, which fall unevenly on one process and on a browser's many.
# Before the timing, one traced run of each game in each build checks that both builds
# played the same frames.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/taps.sh
root=$(pwd)
native=${1:-build}
frames=${2:-30000}
runs=${3:-5}
export KORVALD_NATIVE_BUILD=$native
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
bash scripts/web.sh build >/dev/null

source tests/web/serve.sh
work=$(mktemp -d)
cleanup() {
    web_server_stop
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/files"

# A scripted game of taps for the whole run.
{
    echo "seed 4242"
    taps_script "$frames" 40
} >"$work/files/taps.txt"
# The page reads the script from beside the site's files.
web_server_start "$work" build-web/site "$work/files/taps.txt" ||
    { echo "bench: the web server did not start" >&2; exit 1; }

# median VALUES...: the middle value (the mean of the two middle ones for an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# desktop_game ARGS...: a headless game of the desktop build in a folder of its own, as
# the page's game runs in a fresh browser profile: no high score from an earlier run.
desktop_game() {
    local dir
    dir=$(mktemp -d "$work/desktop.XXXXXX")
    ln -s "$root/$native/art" "$dir/art"
    cp "$work/files/taps.txt" "$dir/"
    (cd "$dir" && "$root/$native/korvald" --headless "$@" >/dev/null)
}

# The desktop build's headless run: wall seconds and CPU seconds (start-up included).
desktop_run() {
    local start end cpu TIMEFORMAT='%U %S'
    start=$(date +%s.%N)
    # `time` reports on the pipe; the game's own errors still reach the terminal.
    cpu=$({ time desktop_game "$@" 2>&4; } 4>&2 2>&1 | awk '{ print $1 + $2 }')
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" -v cpu="$cpu" 'BEGIN { print b - a, cpu }'
}

# The page's game: seconds by the page's clock (its loading not) and the CPU seconds of
# its renderer process (its loading included).
page_run() {
    node tests/web/run_page.js "$web_server_url/?headless=1&$1" "$work/t.jsonl" |
        sed -n 's/.*game \([0-9.]*\) s, renderer cpu \([0-9.]*\) s.*/\1 \2/p'
}

# runs_of CMD...: the medians of each of the two figures the command prints, over $runs.
runs_of() {
    local walls=() cpus=() run wall cpu
    for ((run = 0; run < runs; run++)); do
        read -r wall cpu < <("$@")
        walls+=("$wall")
        cpus+=("$cpu")
    done
    echo "$(median "${walls[@]}") $(median "${cpus[@]}")"
}

# same_trace NAME QUERY DESKTOP_ARGS...: one traced run of each build; both traces equal.
same_trace() {
    local name=$1 query=$2
    shift 2
    desktop_game "$@" --frames "$frames" --trace "$work/desktop.jsonl"
    node tests/web/run_page.js "$web_server_url/?headless=1&trace=1&$query&frames=$frames" \
        "$work/page.jsonl" >/dev/null
    if ! cmp -s "$work/desktop.jsonl" "$work/page.jsonl"; then
        echo "bench: $name: the browser's trace differs from the desktop's" >&2
        exit 1
    fi
    echo "$name: traces of $(wc -l <"$work/page.jsonl") frames equal in both builds"
}

# compare NAME QUERY DESKTOP_ARGS...: the cost of one frame in each build.
compare() {
    local name=$1 query=$2
    shift 2
    local d0 dn p0 pn
    d0=$(runs_of desktop_run "$@" --frames 0)
    dn=$(runs_of desktop_run "$@" --frames "$frames")
    p0=$(runs_of page_run "$query&frames=0")
    pn=$(runs_of page_run "$query&frames=$frames")
    awk -v name="$name" -v d0="$d0" -v dn="$dn" -v p0="$p0" -v pn="$pn" -v n="$frames" 'BEGIN {
        split(d0, a); split(dn, b); split(p0, c); split(pn, d)
        desktop = (b[1] - a[1]) / n * 1000; page = (d[1] - c[1]) / n * 1000
        printf "%s: desktop frame %.4f ms, browser frame %.4f ms, ratio %.2f", name, desktop, page, page / desktop
        printf " (start-up %.1f %% of a desktop run, %.1f %% of a page run)\n", 100 * a[1] / b[1], 100 * c[1] / d[1]
        desktop = (b[2] - a[2]) / n * 1000; page = (d[2] - c[2]) / n * 1000
        printf "%s, CPU time: desktop frame %.4f ms, browser frame %.4f ms, ratio %.2f", name, desktop, page, page / desktop
        printf " (start-up %.1f %% of a desktop run, %.1f %% of a page run)\n", 100 * a[2] / b[2], 100 * c[2] / d[2] }'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) before the runs"
same_trace "taps" "input=taps.txt" --input taps.txt
same_trace "autoplay" "autoplay=1&seed=3" --autoplay --seed 3
compare "scripted taps, $frames frames" "input=taps.txt" --input taps.txt
compare "autoplayed game, $frames frames" "autoplay=1&seed=3" --autoplay --seed 3

echo "site (build-web/site), bytes per file:"
(cd build-web/site && du -b -- * | sort -k2 && du -cb -- * | tail -1)
