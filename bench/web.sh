#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The browser build against the desktop build, on the same games in one run: the cost of
# a headless frame in each (a scripted game and an autoplayed one, no trace), and the
# site's size per file. The web build is built first (scripts/web.sh build).
#   bash bench/web.sh [native build folder, default build] [frames, default 2600]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
native=${1:-build}
frames=${2:-2600}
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
mkdir -p "$work/desktop"
ln -s "$root/$native/art" "$work/desktop/art"
# The page reads the script from beside the site's files.
web_server_start "$work" build-web/site tests/web/scripted-game.txt ||
    { echo "bench: the web server did not start" >&2; exit 1; }

cp tests/web/scripted-game.txt "$work/desktop/"

# best_of CMD...: the least of three timings the command prints.
best_of() {
    local best=
    for _ in 1 2 3; do
        local t
        t=$("$@")
        best=$(python3 -c "a='$best'; b=$t; print(b if not a else min(float(a), b))")
    done
    echo "$best"
}

# Seconds the desktop build takes for a headless run (start-up included).
desktop_run() {
    local start end
    start=$(date +%s.%N)
    (cd "$work/desktop" && "$root/$native/korvald" --headless "$@" >/dev/null)
    end=$(date +%s.%N)
    python3 -c "print($end - $start)"
}

# Seconds the page's game takes for a run (start-up included, the page's loading not).
page_run() {
    node tests/web/run_page.js "$web_server_url/?headless=1&$1" "$work/t.jsonl" |
        sed -n 's/.*game \([0-9.]*\) s.*/\1/p'
}

# compare NAME FRAMES QUERY DESKTOP_ARGS...: the cost of one frame in each build, with the
# start-up (a run of 0 frames) taken off.
compare() {
    local name=$1 n=$2 query=$3
    shift 3
    local d0 dn p0 pn
    d0=$(best_of desktop_run "$@" --frames 0)
    dn=$(best_of desktop_run "$@" --frames "$n")
    p0=$(best_of page_run "$query&frames=0")
    pn=$(best_of page_run "$query&frames=$n")
    python3 - "$name" "$d0" "$dn" "$p0" "$pn" "$n" <<'PY'
import sys
name = sys.argv[1]
d0, dn, p0, pn, n = map(float, sys.argv[2:])
desktop = (dn - d0) / n * 1000
page = (pn - p0) / n * 1000
print(f"{name}: desktop frame {desktop:.3f} ms, browser frame {page:.3f} ms, ratio {page / desktop:.2f}")
PY
}

compare "scripted game, $frames frames" "$frames" "input=scripted-game.txt" \
    --input scripted-game.txt
compare "autoplayed game, $frames frames" "$frames" "autoplay=1&seed=3" --autoplay --seed 3

echo "site (build-web/site), bytes per file:"
(cd build-web/site && du -b -- * | sort -k2 && du -cb -- * | tail -1)
