# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts that install Debian packages: every package the project needs,
# each listed once.
#
# What the build needs is the Debian package's own list, the Build-Depends of
# packaging/debian/control; build_depends prints it. The rest are tools around the
# build, each kind in one list below.

korvald_control=${korvald_control:-$(dirname "${BASH_SOURCE[0]}")/../packaging/debian/control}

# build_depends [nocheck]: the packages of Build-Depends, one a line: the first of any
# alternatives, without versions, architectures or profiles. With "nocheck", without those
# only the tests and benchmarks need (marked <!nocheck>). debhelper-compat, the Debian
# package's helper, is left to package_tools. build-essential (the compiler and make)
# comes first: Debian takes it as given and never lists it.
build_depends() {
    local skip_checks=${1:-} entry name
    echo build-essential
    sed -n '/^Build-Depends:/,/^[^[:space:]]/{s/^Build-Depends://;/^[^[:space:]]/d;p}' \
        "$korvald_control" | tr '\n' ' ' | tr ',' '\n' |
        while read -r entry || [ -n "$entry" ]; do
            [ -n "$entry" ] || continue
            [ "$skip_checks" = nocheck ] && [[ $entry == *'<!nocheck>'* ]] && continue
            entry=${entry%%|*}
            name=${entry%%[[:space:]([<]*}
            [ "$name" = debhelper-compat ] && continue
            echo "$name"
        done
}

# The Debian package: building it and checking it.
package_tools=(dpkg-dev debhelper fakeroot lintian)

# The browser build (scripts/web.sh).
web_tools=(emscripten nodejs vorbis-tools python3)

# The tests around the build (scripts/test.sh): a virtual display, its core fonts (SDL's
# error box draws with them) and window tools, the fuzzing compiler, the validators of the desktop files and the manual page, the browser,
# picture and sound tools of the browser tests (in Chromium and Firefox), setpriv, the
# licence check, strace (which reads the order of a save's calls, and the system calls of
# the packaged score server), the score server's real database and load tool, and what the
# packaged server's test asks it with (systemd-analyze of systemd, curl, jq, pgrep), the
# Prometheus client's parser (it reads /metrics), Python's Ed25519 (the bench signs its
# games) and the slow-client attacks the server
# must hold against.
test_tools=(xvfb xfonts-base xauth xdotool x11-utils clang-14 libclang-rt-14-dev appstream
            desktop-file-utils man-db chromium firefox-esr node-ws ffmpeg util-linux reuse
            strace postgresql-15 wrk systemd curl jq procps python3-prometheus-client python3-cryptography
            slowhttptest)
