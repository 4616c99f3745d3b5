#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages of Korvald into build-package/ (as root on Debian 12: it
# installs what is missing): the game, korvald, and the score server, korvald-scores;
# checks them with lintian, and makes the software centre's screenshots with the game's
# own --shot. Install the results with
#   apt install ./build-package/korvald_*.deb
#   apt install ./build-package/korvald-scores_*.deb    # the score table, as a service
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-missing.sh
source scripts/packages.sh

# The package is built without its tests (they run from scripts/test.sh), so what only
# the tests need is left out.
mapfile -t packages < <(build_depends nocheck)
install_missing "${packages[@]}" "${package_tools[@]}"

out=build-package
source=$out/source
rm -rf "$source" "$out"/korvald_* "$out"/korvald-* "$out"/screenshots
mkdir -p "$source"
# A clean copy of the sources (what git tracks, as it stands in the working tree), with
# the Debian folder at its top as Debian's tools expect.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$source"
else
    tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$source"
fi
cp -R packaging/debian "$source/debian"

# A compiler cache, where there is one, makes the next package build quick.
if command -v ccache >/dev/null; then
    export KORVALD_CMAKE_ARGS="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    export CCACHE_BASEDIR="$PWD/$source" CCACHE_NOHASHDIR=1
fi
export DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}"
(cd "$source" && dpkg-buildpackage -b -us -uc -Pnocheck -j"$(nproc)")

deb=$(ls "$out"/korvald_*.deb)
scores_deb=$(ls "$out"/korvald-scores_*.deb)
for package in "$deb" "$scores_deb"; do
    echo "==== lintian $package"
    lintian --fail-on error --info "$package"
done

build=$(ls -d "$source"/obj-*)
cmake --build "$build" --target screenshots >/dev/null
cp -R "$build/screenshots" "$out/screenshots"
echo "Built $deb and $scores_deb; screenshots for the metadata in $out/screenshots"
