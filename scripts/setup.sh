#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages, as root) and builds Korvald into
# build/. Safe to run again: it installs only what is missing and rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-missing.sh

packages=(g++ cmake make pkg-config libsdl2-dev libopenmpt-dev libpng-dev libfreetype-dev
          fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev util-linux
          nlohmann-json3-dev
          ${KORVALD_EXTRA_PACKAGES:-})
install_missing "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KORVALD_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(nproc)"
