#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Builds Korvald and its benchmarks, then measures everything bench/README.md lists: the
# Google Benchmark programs (routines, whole frames, the present path, with a summary of
# ratios), headless throughput, idle CPU of the window, start-up time and peak memory.
# usage: bash bench/run.sh [BUILD_FOLDER [BENCHMARK_OPTIONS...]]
#   without a folder: installs what is missing (with xvfb for the window figures) and
#   builds build/ as scripts/setup.sh does; with one: builds just what is measured there.
#   Options after the folder go to korvald_bench (--benchmark_filter=PlayFrame, say).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
    KORVALD_EXTRA_PACKAGES="xvfb xauth time" bash scripts/setup.sh
    build=build
else
    build=$1
    shift
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target korvald korvald_bench art -j"$(nproc)"
fi
[ -x "$build/bench/korvald_bench" ] || {
    echo "bench: $build/bench/korvald_bench was not built (is libbenchmark-dev installed?)" >&2
    exit 1
}

echo "== Google Benchmark (CPU time; 5 repetitions, medians)"
runner=()
# Under Xvfb the window's own flip is measured too.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${runner[@]}" "$build/bench/korvald_bench" --benchmark_repetitions=5 \
    --benchmark_display_aggregates_only=true "$@"
echo
bash bench/system.sh "$build"
