#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The browser tests: builds the site, serves it, and in headless Chromium
#  - plays an autoplayed game and a scripted game in the page's test mode and compares
#    their traces with the desktop game's, byte for byte (and again in headless Firefox);
#  - compares the page's pictures of the title and of a busy play frame with the
#    desktop's screenshots, pixel for pixel;
#  - plays the page as a player would (plays_test.js);
#  - checks the page around the game: a fresh run after the game ends, failures said in
#    words, the buttons beside the picture, the pause of a hidden tab (page_test.js);
#  - the page's own faults, in Chromium and in Firefox: a data file missing, cut short or
#    of junk said in words, SPACE left to the game after a click on a button, a run that
#    cannot go to the table saying so, finished games sent in order through a busy
#    server and a refused name (page_faults_test.js, with ticket_stub.js);
#  - the player in Chromium and in Firefox: tickets for the browser's key and games
#    signed by it, the key's own name, the player code taken from one browser into the
#    other, the Daily button and its attempts, the day's best played on an idle title
#    (players_test.js, with ticket_stub.js);
#  - the static host's script (scripts/serve-site.py): its command line and what it
#    serves (serve_site_test.py, no browser);
#  - plays for the table: the page served by a real korvald-scores takes a ticket, sends
#    a scripted game, the table page lists it and its Watch link replays it as the desktop
#    does (scores_test.js; about a minute and a half: the game is played in real time).
# Usage: bash tests/web/run.sh [native build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
native=${1:-build}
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

# The site plus the test's input scripts, served from one folder.
mkdir -p "$work/desktop"
web_server_start "$work" build-web/site tests/web/scripted-game.txt ||
    { echo "web tests: the test server did not start" >&2; exit 1; }
site=$web_server_url
ln -s "$root/$native/art" "$work/desktop/art"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

if python3 tests/web/serve_site_test.py >"$work/serve-site.log" 2>&1; then
    pass "the site's static server takes its arguments and serves compressed copies"
else
    fail "the site's static server: $(tail -5 "$work/serve-site.log")"
fi

# Pixels of a PNG as raw RGB, hashed.
pixels() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1; }

# compare NAME QUERY DESKTOP_ARGS... : the page's test mode against the desktop's run.
compare() {
    local name=$1 query=$2
    shift 2
    local dir="$work/$name"
    mkdir -p "$dir/page"
    (cd "$work/desktop" && rm -f Korvald.ini &&
        "$root/$native/korvald" --headless --trace "$dir/desktop.jsonl" "$@" >/dev/null)
    if ! node tests/web/run_page.js "$site/?headless=1&trace=1&$query" "$dir/page.jsonl" \
        "$dir/page" >"$dir/page.log" 2>&1; then
        fail "$name: the page's run failed: $(tail -3 "$dir/page.log")"
        return
    fi
    if cmp -s "$dir/desktop.jsonl" "$dir/page.jsonl"; then
        pass "$name: $(wc -l <"$dir/page.jsonl") trace lines equal the desktop's byte for byte"
    else
        fail "$name: the traces differ: $(cmp "$dir/desktop.jsonl" "$dir/page.jsonl" | head -1)"
    fi
}

compare autoplay "autoplay=1&seed=3&frames=3000&shots=50,1680" \
    --autoplay --seed 3 --frames 3000 --shot "50:$work/autoplay/desktop-50.png" \
    --shot "1680:$work/autoplay/desktop-1680.png"
for frame in 50 1680; do
    page_png="$work/autoplay/page/shot-$frame.png"
    desktop_png="$work/autoplay/desktop-$frame.png"
    if [ -f "$page_png" ] && [ "$(pixels "$page_png")" = "$(pixels "$desktop_png")" ]; then
        pass "picture of frame $frame equals the desktop's screenshot pixel for pixel"
    else
        fail "picture of frame $frame differs from the desktop's screenshot"
    fi
done
compare scripted "input=scripted-game.txt&frames=2700" \
    --input "$root/tests/web/scripted-game.txt" --frames 2700

# The same runs in headless Firefox (WebDriver BiDi): the traces equal the desktop's too.
for name in autoplay scripted; do
    case $name in
        autoplay) query="autoplay=1&seed=3&frames=3000" ;;
        scripted) query="input=scripted-game.txt&frames=2700" ;;
    esac
    if node tests/web/run_page_firefox.js "$site/?headless=1&trace=1&$query" \
        "$work/$name/firefox.jsonl" >"$work/$name/firefox.log" 2>&1 &&
        cmp -s "$work/$name/desktop.jsonl" "$work/$name/firefox.jsonl"; then
        pass "$name in Firefox: the trace equals the desktop's byte for byte"
    else
        fail "$name in Firefox: $(tail -2 "$work/$name/firefox.log") $(cmp "$work/$name/desktop.jsonl" "$work/$name/firefox.jsonl" 2>&1 | head -1)"
    fi
done

if node tests/web/plays_test.js "$site" "$root/$native/korvald" "$work/desktop"; then
    pass "the page plays"
else
    fail "the page does not play as it should"
fi

# Files for the page's failure cases: a replay that is no input script, one over the
# input-script limit (sparse: it takes no room on disk).
head -c 600 /dev/urandom | base64 >"$work/site/garbage.txt"
truncate -s 70M "$work/site/huge.txt"
# Sites beside the real one whose data file is missing, cut short, or junk of its size.
for broken in nodata shortdata junkdata; do
    mkdir "$work/site/$broken"
    for f in build-web/site/*; do
        case ${f##*/} in korvald.data | korvald.data.gz) ;; *) ln -s "$(realpath "$f")" "$work/site/$broken/" ;; esac
    done
done
data_bytes=$(stat -c %s build-web/site/korvald.data)
head -c 500000 build-web/site/korvald.data >"$work/site/shortdata/korvald.data"
head -c "$data_bytes" /dev/urandom >"$work/site/junkdata/korvald.data"
for browser in chromium firefox; do
    if node tests/web/page_faults_test.js "$browser" "$site" "$root/build-web/site"; then
        pass "the page's own faults are mended in $browser"
    else
        fail "the page's own faults in $browser"
    fi
done

for browser in chromium firefox; do
    if node tests/web/players_test.js "$browser" "$root/build-web/site"; then
        pass "the player's key, code, daily challenge and attract loop work in $browser"
    else
        fail "the player in $browser"
    fi
done

if KORVALD_SITE_DIR="$work/site" node tests/web/page_test.js "$site" "$root/$native/korvald" "$work/desktop"; then
    pass "the page around the game behaves"
else
    fail "the page around the game misbehaves"
fi

if [ -x "$root/$native/korvald-scores" ] &&
    node tests/web/scores_test.js "$root/build-web/site" "$root/$native/korvald-scores" \
        "$root/$native/korvald" "$work/desktop"; then
    pass "the page plays for the score table"
else
    fail "the page does not play for the score table (is korvald-scores built?)"
fi

echo
if ((failures)); then
    echo "web tests: $failures failed"
    exit 1
fi
echo "web tests: all passed"
