#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# bash tests/scores/slowhttp.sh BUILD_DIR: slowhttptest, a tool no one here wrote, runs
# its slow-headers, slow-body and range attacks against a real korvald-scores, 500
# connections for 20 seconds each; meanwhile a plain request must be answered within a
# second, every time. The server holds every attacking connection (its per-address cap
# raised: all of them come from 127.0.0.1), so the test is of the event loop and the
# time limits, not of the refusal at the door. Exits 77 (skipped) without slowhttptest.
set -euo pipefail
build=$(realpath "$1")
command -v slowhttptest >/dev/null || { echo "slowhttp.sh: slowhttptest is not installed" >&2; exit 77; }
command -v curl >/dev/null || { echo "slowhttp.sh: curl is not installed" >&2; exit 77; }

work=$(mktemp -d /tmp/korvald-slowhttp-XXXXXX)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/site"
{ echo '<!doctype html><title>Korvald</title>'; head -c 200000 /dev/zero | tr '\0' 'k'; } >"$work/site/index.html"
# Under the address sanitizer, freed memory is held back for a while; keep that small, so
# that the resident memory is still the server's.
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16} "$build/korvald-scores" --port 0 --db "$work/scores.db" --art "$build/art" --site "$work/site" \
    --workers 2 --max-connections-per-address 4000 >"$work/out" 2>"$work/log" &
server=$!
for _ in $(seq 100); do grep -q 'http://' "$work/out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's|^korvald-scores: serving http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/out")
[ -n "$port" ] || { echo "slowhttp.sh: the server did not start" >&2; cat "$work/log" >&2; exit 1; }
url=http://127.0.0.1:$port

failed=0
attack() {
    local name=$1; shift
    # The attack in the background, plain requests beside it, each timed.
    timeout 60 slowhttptest "$@" -c 500 -r 250 -l 20 -p 3 -v 0 >"$work/$name.out" 2>&1 &
    local attacker=$! probes=0 slow=0 worst=0
    sleep 1  # let it open its first connections
    while kill -0 "$attacker" 2>/dev/null; do
        local t
        t=$(curl -s -o /dev/null -m 1 -w '%{http_code} %{time_total}' "$url/api/version" || echo "000 1")
        probes=$((probes + 1))
        local code=${t% *} seconds=${t#* }
        local ms=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 }')
        [ "$ms" -gt "$worst" ] && worst=$ms
        if [ "$code" != 200 ] || [ "$ms" -ge 1000 ]; then slow=$((slow + 1)); fi
        sleep 0.5
    done
    wait "$attacker" || true
    echo "$name: $probes plain requests during the attack, the slowest $worst ms, $slow failed or slower than 1 s"
    if [ "$probes" -lt 1 ] || [ "$slow" -gt 0 ]; then failed=1; fi
    if ! kill -0 "$server" 2>/dev/null; then echo "$name: the server died" >&2; failed=1; fi
    local rss
    rss=$(awk '/VmRSS/ { print $2 }' "/proc/$server/status")
    echo "$name: the server's resident memory after it: $rss KiB"
    [ "$rss" -lt 262144 ] || failed=1
}

attack slow-headers -H -i 5 -x 24 -u "$url/api/version"
attack slow-body -B -i 5 -x 24 -s 4096 -u "$url/api/scores"
# A thousand ranges (a header of some 6 KiB): answered whole, once, each time.
attack range -R -a 5 -b 1000 -i 5 -u "$url/index.html"
grep -q 'HEAD /index.html 200 ' "$work/log" || { echo "range: no whole answer to the ranges" >&2; failed=1; }
if grep -q ' 206 ' "$work/log"; then echo "range: several ranges were answered as parts" >&2; failed=1; fi

# SIGTERM after all that: the server stops at once.
kill -TERM "$server"
for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server" 2>/dev/null; then echo "slowhttp.sh: the server did not stop within 5 s" >&2; failed=1; fi
wait "$server" 2>/dev/null || true
server=
[ "$failed" = 0 ] && echo "slowhttp.sh: the server held" || { tail -n 5 "$work"/*.out >&2; exit 1; }
