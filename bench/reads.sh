#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The score server's reads under load (bench/README.md, "Reads under load"):
#   bash bench/reads.sh [BUILD] [OPTIONS...]   (options go to bench/reads.py: --duration S,
#                                                --entries N, --server-cores 1,4, ...)
# On SQLite, then on a throwaway PostgreSQL 15 cluster (tests/scores/postgres.sh). Each
# figure is a bounded wrk run; every server it starts is stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
cmake --build "$build" --target korvald-scores -j4 >/dev/null
python3 bench/reads.py "$build" sqlite "$@"
bash tests/scores/postgres.sh "$build" python3 bench/reads.py "$build" postgres "$@"
