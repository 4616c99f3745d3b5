#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The score server's figures (bench/README.md, "Score server"): bash bench/scores.sh [BUILD]
# Verification speed and reading on SQLite, then reading on a throwaway PostgreSQL 15.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target korvald korvald-scores art -j"$(nproc)" >/dev/null
python3 bench/scores.py "$build"
bash tests/scores/postgres.sh "$build" python3 bench/scores.py "$build" --postgres-only
