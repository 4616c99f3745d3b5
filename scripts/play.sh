#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the game (full screen; pass --window for
# a window). Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "korvald: no display here; for a game without one run: cd build && ./korvald --headless --autoplay --frames 5000"
    exit 1
fi
cd build
exec ./korvald "$@"
