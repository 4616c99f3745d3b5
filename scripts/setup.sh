#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Installs what the build needs (Debian 12 packages, as root) and builds Korvald into
# build/. Safe to run again: it installs only what is missing and rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-missing.sh
source scripts/packages.sh

# The Debian package's build dependencies (the score server's libraries among them), tests
# and benchmarks included, and whatever the caller adds (KORVALD_EXTRA_PACKAGES, words).
mapfile -t packages < <(build_depends)
install_missing "${packages[@]}" ${KORVALD_EXTRA_PACKAGES:-}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KORVALD_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(nproc)"
