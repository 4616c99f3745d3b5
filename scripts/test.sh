#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
KORVALD_EXTRA_PACKAGES="xvfb xauth" bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
