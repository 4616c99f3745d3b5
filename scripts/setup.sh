#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages, as root) and builds Korvald into
# build/. Safe to run again: it installs only what is missing and rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config libsdl2-dev libopenmpt-dev libpng-dev libfreetype-dev
          fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev util-linux
          ${KORVALD_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "korvald: these packages are missing and installing them needs root: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KORVALD_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(nproc)"
