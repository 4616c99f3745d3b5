#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# The browser build.
#   bash scripts/web.sh build   installs what is missing and builds the site into
#                               build-web/site/ (index.html at its root)
#   bash scripts/web.sh         builds it and serves it on http://localhost:8000/
# Put the folder build-web/site/ on any static web host to publish the game.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-missing.sh
source scripts/packages.sh
root=$(pwd)
what=${1:-serve}
port=${KORVALD_WEB_PORT:-8000}

# The desktop build (for the art and the song renderer) and the browser build's tools.
mapfile -t packages < <(build_depends)
packages+=("${web_tools[@]}")
# A node from elsewhere will do for emscripten.
if command -v node >/dev/null; then packages=("${packages[@]/nodejs/}"); fi
install_missing ${packages[@]}

native=${KORVALD_NATIVE_BUILD:-build}
web=build-web
site=$web/site
# Debian's emscripten finds its JavaScript helpers there when node is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The art and the song renderer come from the desktop build.
if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$native" -j"$(nproc)" --target art songrender >/dev/null

rm -rf "$web/pack"
mkdir -p "$web/pack/art" "$web/songs" "$site"
# Every picture, font and sample the game loads; the songs go as compressed renders.
for f in "$native"/art/*; do
    case "$f" in *.s3m | *.mod | *.png) ;; *) cp "$f" "$web/pack/art/" ;; esac
done
songs_json="{"
sep=""
for song in "$native"/art/*.s3m "$native"/art/*.mod; do
    name=$(basename "$song")
    stem=${name%.*}
    wav="$web/songs/$stem.wav"
    read -r _ frames _ loop < <("$native/tools/songrender/songrender" "$song" "$wav" 44100)
    if [ ! -f "$site/$stem.ogg" ] || [ "$wav" -nt "$site/$stem.ogg" ]; then
        oggenc --quiet -q 1 -o "$site/$stem.ogg" "$wav"
    fi
    songs_json+="$sep\"./art/$name\":{\"file\":\"$stem.ogg\",\"rate\":44100,\"frames\":$frames,\"loop\":$loop}"
    sep=","
done
echo "$songs_json}" > "$site/songs.json"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
emcmake cmake -S . -B "$web/cmake" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DKORVALD_PACK_DIR="$root/$web/pack" >/dev/null
cmake --build "$web/cmake" -j"$(nproc)"
cp "$web/cmake/korvald.js" "$web/cmake/korvald.wasm" "$web/cmake/korvald.data" "$site/"
cp web/index.html web/korvald-page.js web/korvald-player.js web/korvald-page.css web/manifest.webmanifest web/service-worker.js "$site/"
cp LICENSE "$site/LICENSE.txt"
cp "$native"/art/korvald_icon_{64,128,256}.png "$site/"
# Compressed copies beside the files that shrink, for hosts that serve them as they are.
for f in "$site"/*.html "$site"/*.css "$site"/*.js "$site"/*.wasm "$site"/*.data "$site"/*.json "$site"/*.webmanifest; do
    gzip -9 -n -k -f "$f"
done
echo "Site in $site:"
( cd "$site" && du -b -- * | sort -k2 )

if [ "$what" = build ]; then exit 0; fi
echo "Serving on http://localhost:$port/ (Ctrl+C stops)"
exec python3 scripts/serve-site.py "$site" "$port"
