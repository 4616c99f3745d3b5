#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The score server on this machine, with the game and its table: one full site.
#   bash scripts/scores.sh [OPTION]...   installs what is missing (as root), builds the
#                                        server and the browser build, and serves on
#                                        SQLite (./scores.db) at http://localhost:8080/:
#                                        the game at /, the table page at /scores
# --db, --port and --bind (and every other option of korvald-scores --help) pass through,
# for example: bash scripts/scores.sh --db postgresql://me@/korvald?host=/run/postgresql
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-missing.sh
source scripts/packages.sh

mapfile -t packages < <(build_depends)
install_missing "${packages[@]}"

build=${KORVALD_BUILD:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target korvald-scores >/dev/null
# The browser build (the game's page, its script and data), served by the same server.
KORVALD_NATIVE_BUILD=$build bash scripts/web.sh build >/dev/null
exec "$build/korvald-scores" --port 8080 --site build-web/site "$@"
