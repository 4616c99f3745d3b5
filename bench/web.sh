#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The browser build against the desktop build, on the same games in one run: the cost of
# a headless frame in each (a scripted game of taps and an autoplayed one, no trace),
# and the site's size per file. The web build is built first (scripts/web.sh build).
#   bash bench/web.sh [native build folder, default build] [runs, default 5]
#                     [frames of taps, default 500000] [autoplayed frames, default 60000]
# A run is timed by the program's own side: the page's clock (performance.now) from the
# call into the game to its end, the desktop's wall time of the process. The games are
# long enough that the start-up is about 1 % of a run; it is measured all the same (runs
# of 0 frames) and taken off both. Beside the wall clock, the CPU time each build spent
# (the desktop process's; the page's renderer process's, its compiler threads included),
# start-up likewise taken off: on a loaded machine the wall clock also counts the waits
# for a core, which fall unevenly on one process and on a browser's many.
# Before the timing, one traced run of 30000 frames of each game in each build checks
# that both builds played the same frames.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/taps.sh
root=$(pwd)
native=${1:-build}
runs=${2:-5}
taps_frames=${3:-500000}
autoplay_frames=${4:-60000}
traced_frames=30000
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
    taps_script "$((taps_frames > traced_frames ? taps_frames : traced_frames))" 40
} >"$work/files/taps.txt"
# The page reads the script from beside the site's files.
web_server_start "$work" build-web/site "$work/files/taps.txt" ||
    { echo "bench: the web server did not start" >&2; exit 1; }

# Both builds run on one processor: on a virtual machine like ours the two may run at
# speeds that differ by as much as 1.6 times, and an unpinned run may land on either.
# KORVALD_BENCH_CPU picks another one.
pinned=()
if command -v taskset >/dev/null; then
    pinned=(taskset -c "${KORVALD_BENCH_CPU:-0}")
fi

# desktop_game ARGS...: a headless game of the desktop build in a folder of its own, as
# the page's game runs in a fresh browser profile: no high score from an earlier run.
desktop_game() {
    local dir
    dir=$(mktemp -d "$work/desktop.XXXXXX")
    ln -s "$root/$native/art" "$dir/art"
    cp "$work/files/taps.txt" "$dir/"
    (cd "$dir" && "${pinned[@]}" "$root/$native/korvald" --headless "$@" >/dev/null)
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
    "${pinned[@]}" node tests/web/run_page.js "$web_server_url/?headless=1&$1" "$work/t.jsonl" |
        sed -n 's/.*game \([0-9.]*\) s, renderer cpu \([0-9.]*\) s.*/\1 \2/p'
}

# same_trace NAME QUERY DESKTOP_ARGS...: one traced run of each build; both traces equal.
same_trace() {
    local name=$1 query=$2
    shift 2
    desktop_game "$@" --frames "$traced_frames" --trace "$work/desktop.jsonl"
    node tests/web/run_page.js "$web_server_url/?headless=1&trace=1&$query&frames=$traced_frames" \
        "$work/page.jsonl" >/dev/null
    if ! cmp -s "$work/desktop.jsonl" "$work/page.jsonl"; then
        echo "bench: $name: the browser's trace differs from the desktop's" >&2
        exit 1
    fi
    echo "$name: traces of $(wc -l <"$work/page.jsonl") frames equal in both builds"
}

# compare NAME FRAMES QUERY DESKTOP_ARGS...: the cost of one frame in each build. The runs
# go in pairs, a desktop run and then a page run of the same game: this virtual machine's
# processors change speed under it (by as much as 1.6 times, for minutes at a time), and
# two runs a minute apart may fall on different speeds, while the two runs of a pair
# mostly fall on the same one. Each pair gives a ratio, with the start-ups (the medians
# of as many runs of 0 frames, also in pairs) taken off; the figure is the median of the
# pairs' ratios. The medians of each build's runs are shown beside it.
compare() {
    local name=$1 n=$2 query=$3
    shift 3
    local d0=() p0=() dn=() pn=() run
    for ((run = 0; run < runs; run++)); do
        d0+=("$(desktop_run "$@" --frames 0)")
        p0+=("$(page_run "$query&frames=0")")
    done
    for ((run = 0; run < runs; run++)); do
        dn+=("$(desktop_run "$@" --frames "$n")")
        pn+=("$(page_run "$query&frames=$n")")
    done
    printf '%s\n' "${d0[@]}" >"$work/d0"
    printf '%s\n' "${p0[@]}" >"$work/p0"
    paste -d' ' <(printf '%s\n' "${dn[@]}") <(printf '%s\n' "${pn[@]}") >"$work/pairs"
    awk -v name="$name" -v n="$n" -v d0f="$work/d0" -v p0f="$work/p0" '
        function median(v, count,   i, j, t) {
            for (i = 2; i <= count; i++)
                for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return (count % 2) ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
        }
        BEGIN {
            while ((getline line < d0f) > 0) { split(line, f); dw0[++runs] = f[1]; dc0[runs] = f[2] }
            runs = 0
            while ((getline line < p0f) > 0) { split(line, f); pw0[++runs] = f[1]; pc0[runs] = f[2] }
            startDw = median(dw0, runs); startDc = median(dc0, runs)
            startPw = median(pw0, runs); startPc = median(pc0, runs)
        }
        {
            dw[NR] = $1; dc[NR] = $2; pw[NR] = $3; pc[NR] = $4
            rw[NR] = ($3 - startPw) / ($1 - startDw); rc[NR] = ($4 - startPc) / ($2 - startDc)
            walls = walls sprintf(" %.2f", rw[NR]); cpus = cpus sprintf(" %.2f", rc[NR])
        }
        END {
            pairs = NR
            printf "%s: desktop frame %.4f ms, browser frame %.4f ms (medians), ratio %.2f (median of the pairs:%s)",
                name, (median(dw, pairs) - startDw) / n * 1000, (median(pw, pairs) - startPw) / n * 1000,
                median(rw, pairs), walls
            printf "; start-up %.1f %% of a desktop run, %.1f %% of a page run\n",
                100 * startDw / median(dw, pairs), 100 * startPw / median(pw, pairs)
            printf "%s, CPU time: desktop frame %.4f ms, browser frame %.4f ms (medians), ratio %.2f (median of the pairs:%s)\n",
                name, (median(dc, pairs) - startDc) / n * 1000, (median(pc, pairs) - startPc) / n * 1000,
                median(rc, pairs), cpus
        }' "$work/pairs"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) before the runs"
same_trace "taps" "input=taps.txt" --input taps.txt
same_trace "autoplay" "autoplay=1&seed=3" --autoplay --seed 3
compare "scripted taps, $taps_frames frames" "$taps_frames" "input=taps.txt" --input taps.txt
compare "autoplayed game, $autoplay_frames frames" "$autoplay_frames" "autoplay=1&seed=3" \
    --autoplay --seed 3

echo "site (build-web/site), bytes per file:"
(cd build-web/site && du -b -- * | sort -k2 && du -cb -- * | tail -1)
