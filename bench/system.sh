#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Whole-program figures of a built Korvald: headless throughput, idle CPU of the window
# on the title screen under Xvfb, start-up time to the first frame and peak memory.
# usage: bash bench/system.sh BUILD_FOLDER [IDLE_SECONDS]
set -euo pipefail
source "$(dirname "$0")/taps.sh"

build=$(cd "${1:?usage: bash bench/system.sh BUILD_FOLDER [IDLE_SECONDS]}" && pwd)
idle_seconds=${2:-10}
game=$build/korvald
[ -x "$game" ] || { echo "bench: no $game; build it first" >&2; exit 1; }
[ -d "$build/art" ] || { echo "bench: no $build/art; build the art target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/art" "$work/art"
cd "$work"

# Frames after which the window shows its first game frame: the 2 s banner and the
# fade, which reaches black after half of its 1.5 s.
banner_and_fade=2.75

echo "== Machine"
echo "cpu:     $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
echo "memory:  $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "system:  $(uname -sr), $(. /etc/os-release && echo "$PRETTY_NAME")"
echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) before the runs"

# Runs the game with /usr/bin/time; prints "wall user sys maxrss_kb".
timed() {
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
        { echo "bench: '$*' failed:" >&2; cat "$work/stderr.txt" >&2; exit 1; }
    cat "$work/time.txt"
}

report_rate() {  # label frames "wall user sys rss"
    local label=$1 frames=$2
    read -r wall user sys rss <<<"$3"
    awk -v l="$label" -v f="$frames" -v w="$wall" -v u="$user" -v s="$sys" -v r="$rss" \
        'BEGIN { printf "%-34s %6d frames %7.2f s  %8.0f frames/s  %6.1f us CPU/frame  peak RSS %5.1f MiB\n",
                 l, f, w, f / w, (u + s) * 1e6 / f, r / 1024 }'
}

echo
echo "== Headless throughput (no window, no sound device, virtual time)"
frames=30000
taps_script "$frames" >taps.txt
report_rate "scripted taps" "$frames" "$(timed "$game" --headless --frames "$frames" --seed 7 --input taps.txt)"
report_rate "scripted taps, --trace" "$frames" \
    "$(timed "$game" --headless --frames "$frames" --seed 7 --input taps.txt --trace trace.jsonl)"
shots=()
for ((f = 100; f <= 3000; f += 100)); do shots+=(--shot "$f:shot$f.png"); done
report_rate "scripted taps, a PNG every 100" 3000 \
    "$(timed "$game" --headless --frames 3000 --seed 7 --input taps.txt "${shots[@]}")"
if "$game" --help | grep -q -- --autoplay; then
    report_rate "--autoplay" "$frames" "$(timed "$game" --headless --frames "$frames" --seed 7 --autoplay)"
fi

echo
echo "== Start-up to the first frame (best of 5)"
best_headless=999
for _ in 1 2 3 4 5; do
    read -r wall _ _ _ <<<"$(timed "$game" --headless --frames 1 --seed 7)"
    best_headless=$(awk -v a="$best_headless" -v b="$wall" 'BEGIN { print (b < a) ? b : a }')
done
echo "headless: ${best_headless} s to run frame 1 and exit (the banner costs no wall time)"

if command -v xvfb-run >/dev/null; then
    best_window=999
    for _ in 1 2 3 4 5; do
        xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/time -f "%e %U %S %M" -o time.txt \
            "$game" --window --mute --frames 1 --seed 7 >/dev/null 2>&1
        read -r wall _ _ window_rss <time.txt
        best_window=$(awk -v a="$best_window" -v b="$wall" 'BEGIN { print (b < a) ? b : a }')
    done
    awk -v w="$best_window" -v b="$banner_and_fade" -v r="$window_rss" 'BEGIN {
        printf "window:   %.2f s to run frame 1 and exit, %.2f s without the banner and fade; peak RSS %.1f MiB\n",
               w, w - b, r / 1024 }'

    echo
    echo "== Idle: the window on the title screen at 50 frames a second, ${idle_seconds} s"
    cat >idle.sh <<'EOF'
#!/usr/bin/env bash
# Runs inside xvfb-run: CPU time of the game (and of the X server) per wall second.
game=$1 seconds=$2 mode=$3
"$game" $mode --mute & pid=$!
sleep 4   # past the banner and the fade
ticks=$(getconf CLK_TCK)
xpid=$(tr -d ' ' <"/tmp/.X${DISPLAY#:}-lock" 2>/dev/null || true)
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
g0=$(cpu "$pid"); x0=${xpid:+$(cpu "$xpid")}; t0=$(date +%s.%N)
sleep "$seconds"
g1=$(cpu "$pid"); x1=${xpid:+$(cpu "$xpid")}; t1=$(date +%s.%N)
rss=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
kill "$pid"; wait "$pid" 2>/dev/null || true
awk -v g="$((g1 - g0))" -v x="${x1:-0}" -v x0="${x0:-0}" -v t="$ticks" -v a="$t0" -v b="$t1" \
    -v r="$rss" -v m="${mode:-full screen}" 'BEGIN {
    w = b - a
    printf "%-12s game %5.1f %% of one core, X server %4.1f %%, game peak RSS %.1f MiB\n",
           m, 100 * g / t / w, 100 * (x - x0) / t / w, r / 1024 }'
EOF
    xvfb-run -a -s "-screen 0 1280x1024x24" bash idle.sh "$game" "$idle_seconds" --window
    xvfb-run -a -s "-screen 0 1920x1080x24" bash idle.sh "$game" "$idle_seconds" ""
    echo "(a loop that spins burns 100 % of one core)"
else
    echo "window figures skipped: xvfb-run is not installed (apt-get install xvfb xauth)"
fi
