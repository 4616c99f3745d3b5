#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Installs what is missing, checks that every file says its licence, builds, and runs
# every test (the desktop files among them checked by desktop-file-validate, appstreamcli
# and man), then the score server's tests again on a throwaway PostgreSQL 15, then the
# browser build's tests in headless Chromium and Firefox ESR against the desktop build.
# Then the Debian packages: built, checked
# by lintian, installed, played, removed; the score server's started as its unit would
# start it and played against. Then the reliability passes:
# the tests again under the address and undefined-behaviour sanitizers, a soak of the
# whole game under them, and a short run of every fuzz target. Any failure fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
KORVALD_EXTRA_PACKAGES="${test_tools[*]} ${web_tools[*]}" bash scripts/setup.sh
# Every file says its licence (two SPDX lines at its top, or an entry in .reuse/dep5).
reuse lint >/dev/null || { reuse lint | tail -n 25; exit 1; }
ctest --test-dir build --output-on-failure -j"$(nproc)"

# Sizes of the reliability passes, measured to keep the whole script well under an hour
# on two cores; raise them for a longer look.
soak_frames="${KORVALD_SOAK_FRAMES:-150000}"
fuzz_seconds="${KORVALD_FUZZ_SECONDS:-25}"

stage() { printf '\n==== %s (at %d s)\n' "$*" "$SECONDS"; }

stage "the score server's tests on a real PostgreSQL 15"
bash tests/scores/postgres.sh build

stage "browser build and tests (headless Chromium against the desktop build)"
bash tests/web/run.sh build

stage "Debian package"
bash scripts/package.sh
bash scripts/package-test.sh
bash scripts/package-test-scores.sh

stage "sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALD_SANITIZE=ON \
    -DKORVALD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"

stage "tests under the sanitizers"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
# The window tests (the gamepad's among them) run in the plain pass above (one at a
# time); the vsync test times frames on the real clock, which the sanitizers slow, so
# they are left out here. The game without an audio device, the game stopped by a
# hang-up in a window, the game in a window that ends at its frame limit and the one whose
# standard streams are closed open a window
# too, whose system libraries leak at exit (Mesa's GL driver, which SDL tries for the
# window, leaks what it sets up once) where the leak's stack cannot be told apart from
# ours: those runs check every memory error but not leaks.
window_tests='^(WindowTest|LiveWindowTest|VsyncTest|GamepadTest)\.'
system_leak_tests='^(Faults\.NoAudioDevice|StopSignal\.HangUpInAWindow|EndingTest\.TheFrameLimitSavesTheBestAsACloseDoes|EndingTest\.ClosedStandardStreamsNeitherHangTheEndNorTheStopSignal)'
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -E "$window_tests|$system_leak_tests"
ASAN_OPTIONS="detect_leaks=0" \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -R "$system_leak_tests"

stage "soak under the sanitizers: $soak_frames frames"
# A small quarantine, so that the memory check sees the game's memory and not the
# sanitizer's store of freed blocks filling up.
ASAN_OPTIONS="quarantine_size_mb=16" build-asan/tools/soak/soak --frames "$soak_frames" \
    --stretch 25000 --sample-every 10000

stage "fuzz build (clang)"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DKORVALD_FUZZ=ON -DKORVALD_TESTS=OFF -DKORVALD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzzers -j"$(nproc)"

stage "fuzz: ${fuzz_seconds}s a target"
bash fuzz/run.sh build-fuzz "$fuzz_seconds"
