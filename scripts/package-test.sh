#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Installs the package that scripts/package.sh built, as a player would
# (apt install ./korvald_*.deb), starts the game from the installed files, checks the
# menu entry, metadata and manual page where the system put them, removes the package
# again, and checks that nothing of it is left but the player's data folder. As root; a
# korvald package that is installed already is left alone and the check is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "package-test: $*" >&2; exit 1; }
step() { printf '  %s\n' "$*"; }

deb=$(ls build-package/korvald_*.deb 2>/dev/null | head -n 1) || true
[ -n "$deb" ] || fail "no package in build-package/: run scripts/package.sh first"
[ "$(id -u)" -eq 0 ] || fail "installing a package needs root"
if dpkg-query -W -f='${Status}' korvald 2>/dev/null | grep -q "install ok installed"; then
    echo "package-test: korvald is installed on this machine already; left alone, check skipped"
    exit 0
fi

id=invalid.korvald.korvald
scratch=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" -eq 1 ]; then apt-get remove --purge -y -qq korvald >/dev/null 2>&1 || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive

echo "==== apt install ./$deb"
if ! apt-get install -y -qq "./$deb" >"$scratch/apt.log" 2>&1; then
    apt-get update -qq
    apt-get install -y -qq "./$deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; fail "apt install failed"; }
fi
installed=1
dpkg -L korvald | sort >"$scratch/files"

step "the game starts from the installed files and keeps its score in the data folder"
home=$scratch/home
mkdir -p "$home" "$scratch/here"
printf '5 escape down\n' >"$scratch/here/quit.txt"
(cd "$scratch/here" && env -u XDG_DATA_HOME HOME="$home" /usr/games/korvald --headless --frames 100 \
    --input quit.txt) || fail "the installed game did not run"
data=$home/.local/share/korvald
[ "$(readlink "$data/art")" = /usr/share/games/korvald/art ] || fail "no art link in $data"
grep -q "Hi=0" "$data/Korvald.ini" || fail "no high score in $data/Korvald.ini"
[ "$(ls "$scratch/here")" = quit.txt ] || fail "files left where the launcher started"

step "a file name ending in a newline is that file, not another"
printf 'not ours' >"$scratch/here/notes"
(cd "$scratch/here" && env -u XDG_DATA_HOME HOME="$home" /usr/games/korvald --headless --frames 3 \
    --trace $'notes\n') || fail "the installed game did not run with an odd trace name"
[ "$(cat "$scratch/here/notes")" = "not ours" ] || fail "the launcher wrote to another file"
[ -s "$scratch/here/"$'notes\n' ] || fail "no trace in the file named with a newline"

step "--help and --version with no home, or one that cannot be written, create nothing"
nobody_home=$scratch/nobody-home
mkdir -p "$nobody_home" "$scratch/nobody-here"
chmod 555 "$nobody_home" "$scratch/nobody-here"
chmod 711 "$scratch"  # mktemp's 0700 would keep that user out of the home, not just its writes
as_nobody() { (cd "$scratch/nobody-here" && setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"); }
as_nobody env -u HOME -u XDG_DATA_HOME /usr/games/korvald --help | grep -q -- "--window" || fail "--help without HOME"
as_nobody env -u HOME -u XDG_DATA_HOME /usr/games/korvald --version | grep -q "^korvald " || fail "--version without HOME"
as_nobody env HOME="$nobody_home" /usr/games/korvald --help >/dev/null || fail "--help with a read-only home"
as_nobody env HOME="$nobody_home" /usr/games/korvald --version >/dev/null || fail "--version with a read-only home"
[ -z "$(find "$nobody_home" "$scratch/nobody-here" -mindepth 1)" ] || fail "--help or --version created files"

step "menu entry, metadata, icons and manual page validate where they were installed"
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml" >/dev/null
[ -f "/usr/share/icons/hicolor/16x16/apps/$id.png" ] || fail "no 16 x 16 icon"
man -w 6 korvald >/dev/null || fail "man 6 korvald finds no page"
[ -f /usr/share/bash-completion/completions/korvald ] || fail "no bash completion"
bash -c 'source /usr/share/bash-completion/completions/korvald; COMP_WORDS=(korvald --no-m); COMP_CWORD=1; _korvald; [ "${COMPREPLY[*]}" = --no-music ]' || fail "the bash completion does not complete --no-m"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z /usr/share/man/man6/korvald.6.gz >/dev/null

echo "==== apt remove --purge korvald"
apt-get remove --purge -y -qq korvald >/dev/null
installed=0
left=()
while read -r path; do
    case $path in
        /. | /usr | /usr/games | /usr/libexec | /usr/share | /usr/share/* ) 
            # shared folders may stay; anything of ours under them may not
            case $path in
                /usr/share/doc/korvald* | /usr/share/games/korvald* | /usr/share/man/man6/korvald* | \
                    /usr/share/bash-completion/completions/korvald | \
                    */"$id".*) [ -e "$path" ] && left+=("$path") ;;
            esac ;;
        *) [ -e "$path" ] && [ ! -d "$path" ] && left+=("$path") ;;
    esac
done <"$scratch/files"
for path in /usr/libexec/korvald /usr/share/games/korvald /usr/games/korvald; do
    [ -e "$path" ] && left+=("$path")
done
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
[ -f "$data/Korvald.ini" ] || fail "the player's data folder went with the package"
echo "package-test: installed, played, validated and removed; only the player's data folder stays"
