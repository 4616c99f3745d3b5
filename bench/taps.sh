# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Sourced by the benchmarks. taps_script FRAMES [FIRST, default 5]: a scripted game of
# taps from frame FIRST to FRAMES: a shot every 8 frames and a reversal after every
# eighth; the game restarts itself from the title after each game over.
taps_script() {
    local frames=$1 frame=${2:-5} shot=0 held
    while [ "$frame" -lt "$frames" ]; do
        held=1
        [ $((shot % 9)) -eq 8 ] && held=33
        echo "$frame space down"
        echo "$((frame + held)) space up"
        frame=$((frame + held + 7))
        shot=$((shot + 1))
    done
}
