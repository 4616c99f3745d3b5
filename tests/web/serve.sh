# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Sourced by the browser tests and the browser benchmark: serves the built site on the
# loopback for the page's runs.
#
#   web_server_start WORK SITE [FILE...]
#       serves SITE's files, and the FILEs beside them, from WORK/site (links only, so
#       nothing is written into SITE) on a free port of 127.0.0.1; returns once the
#       server answers, with its address in $web_server_url. Fails, saying why, when it
#       does not start or does not answer within ten seconds.
#   web_server_stop
#       stops it; safe to call when it never started (call it from the clean-up trap).
web_server_pid=
web_server_url=

web_server_start() {
    local work=$1 site=$2 port= f deadline=$((SECONDS + 10))
    shift 2
    mkdir -p "$work/site"
    for f in "$site"/* "$@"; do ln -s "$(realpath "$f")" "$work/site/"; done
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" \
        >"$work/server.log" 2>&1 &
    web_server_pid=$!
    while ((SECONDS <= deadline)); do
        if ! kill -0 "$web_server_pid" 2>/dev/null; then
            echo "the web server stopped: $(tail -1 "$work/server.log")" >&2
            web_server_pid=
            return 1
        fi
        [ -n "$port" ] || port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
        if [ -n "$port" ] && web_server_answers "$port"; then
            web_server_url="http://127.0.0.1:$port"
            return 0
        fi
        sleep 0.1
    done
    echo "the web server did not answer within ten seconds: $(tail -1 "$work/server.log")" >&2
    web_server_stop
    return 1
}

# True when the server on `port` serves the page.
web_server_answers() {
    local fd status=
    exec {fd}<>"/dev/tcp/127.0.0.1/$1" || return 1
    printf 'GET /index.html HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&"$fd"
    IFS= read -r -t 2 status <&"$fd" || true
    exec {fd}>&-
    [[ $status == "HTTP/"*" 200 "* ]]
}

web_server_stop() {
    if [ -n "$web_server_pid" ]; then
        kill "$web_server_pid" 2>/dev/null || true
        wait "$web_server_pid" 2>/dev/null || true
    fi
    web_server_pid=
}
