#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# bash tests/scores/nginx.sh BUILD_DIR: the shipped nginx site (packaging/nginx/) in a
# real nginx, with a throwaway certificate and its paths pointed at a folder of its own,
# in front of a real korvald-scores on a Unix socket. Over https, checked against that
# certificate: the game page with the server's own security headers, the API, a ticket,
# the table page; the client nginx names reaching the server, and one a client writes
# itself not; /healthz and /metrics not served through it. Exits 77 (skipped) without
# nginx, openssl or curl.
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$(dirname "$0")/../..")
for tool in nginx openssl curl python3; do
    command -v "$tool" >/dev/null || { echo "nginx.sh: $tool is not installed" >&2; exit 77; }
done

work=$(mktemp -d /tmp/korvald-nginx-XXXXXX)
server= proxy=
cleanup() {
    [ -n "$proxy" ] && kill "$proxy" 2>/dev/null && wait "$proxy" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "nginx.sh: $*" >&2; echo "--- server log" >&2; cat "$work/server.log" >&2 || true;
         echo "--- nginx log" >&2; cat "$work/nginx/error.log" >&2 || true; exit 1; }
# nginx's workers (as nobody, when the test runs as root) reach the site and the socket.
chmod 0755 "$work"

# A stand-in for the browser build.
mkdir "$work/site"
echo '<!doctype html><title>Korvald</title><p>the game' >"$work/site/index.html"
printf '\0asm\1\0\0\0' >"$work/site/korvald.wasm"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=scores.example.org \
    -addext subjectAltName=DNS:scores.example.org \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

group=$(id -gn)
user=$(id -un)
if [ "$(id -u)" = 0 ]; then user=nobody; group=nogroup; fi

# The server: the Unix socket only for the public side, its group nginx's workers'; the
# site over TCP beside it to compare headers with; health and metrics on a port of their own.
"$build/korvald-scores" --listen "unix:$work/api.sock" --socket-group "$group" --port 0 \
    --site "$work/site" --db "$work/scores.db" --art "$build/art" --workers 1 --rate-limit 3 \
    --admin-bind 127.0.0.1:0 --relax-real-time >"$work/out" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do grep -q 'serving' "$work/out" 2>/dev/null && break; sleep 0.1; done
direct=$(sed -n 's|.*serving http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/out")
admin=$(sed -n 's|.*metrics at http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/out")
[ -n "$direct" ] && [ -n "$admin" ] || fail "the server did not start"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
plain=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# The shipped files with this test's paths and ports; everything else as shipped.
mkdir -p "$work/nginx/snippets"
cp "$source/packaging/nginx/korvald-game-headers.conf" "$source/packaging/nginx/korvald-scores-proxy.conf" \
    "$work/nginx/snippets/"
sed -e "s|unix:/run/korvald-scores/api.sock|unix:$work/api.sock|" \
    -e "s|listen 80;|listen 127.0.0.1:$plain;|" -e '/listen \[::\]:/d' \
    -e "s|listen 443 ssl http2;|listen 127.0.0.1:$port ssl http2;|" \
    -e "s|/etc/letsencrypt/live/scores.example.org/fullchain.pem|$work/cert.pem|" \
    -e "s|/etc/letsencrypt/live/scores.example.org/privkey.pem|$work/key.pem|" \
    -e "s|root /var/www/korvald;|root $work/site;|" \
    -e "s|/etc/nginx/snippets/|$work/nginx/snippets/|" \
    "$source/packaging/nginx/korvald-scores.conf" >"$work/nginx/site.conf"
grep -q "$work/api.sock" "$work/nginx/site.conf" || fail "the site file's socket was not found to change"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
master_process on;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
$( [ "$(id -u)" = 0 ] && echo "user $user $group;" )
events { worker_connections 64; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log $work/nginx/access.log;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    include $work/nginx/site.conf;
}
CONF
nginx -t -q -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>"$work/nginx/test.log" || {
    cat "$work/nginx/test.log" >&2; fail "nginx -t refused the site file"; }
timeout 120 nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
proxy=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$plain/" && break; sleep 0.1; done

url=https://scores.example.org:$port
tls() { curl -sS --max-time 30 --cacert "$work/cert.pem" --resolve "scores.example.org:$port:127.0.0.1" "$@"; }

# Plain http is sent to https.
[ "$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' "http://127.0.0.1:$plain/x")" = "301 https://127.0.0.1/x" ] ||
    fail "http is not sent on to https"

# The game page, with the headers the server itself sends with it.
tls -D "$work/page.headers" -o "$work/page" "$url/"
grep -q 'the game' "$work/page" || fail "the game page was not served"
curl -sS -D "$work/direct.headers" -o /dev/null "http://127.0.0.1:$direct/"
for header in Content-Security-Policy Referrer-Policy X-Content-Type-Options; do
    mine=$(grep -i "^$header:" "$work/page.headers" | tr -d '\r')
    theirs=$(grep -i "^$header:" "$work/direct.headers" | tr -d '\r')
    [ -n "$theirs" ] || fail "the server sends no $header"
    [ "${mine,,}" = "${theirs,,}" ] || fail "nginx's $header differs from the server's: '$mine' / '$theirs'"
done
grep -qi '^Strict-Transport-Security:' "$work/page.headers" || fail "no Strict-Transport-Security"
[ "$(tls -o /dev/null -w '%{content_type}' "$url/korvald.wasm")" = application/wasm ] ||
    fail "the WebAssembly is not served as application/wasm"
[ "$(tls -o /dev/null -w '%{http_code}' "$url/nothing-here")" = 404 ] || fail "a missing file is not 404"

# The API and the table page, from the server through the socket.
tls "$url/api/version" | grep -q '"version"' || fail "/api/version did not come through"
# A ticket is asked for a player key (here 32 zero bytes, in base64url).
key_body="{\"key\":\"$(printf 'A%.0s' $(seq 43))\"}"
[ "$(tls -o "$work/ticket" -w '%{http_code}' -H 'Content-Type: application/json' -d "$key_body" \
    "$url/api/tickets")" = 201 ] ||
    fail "no ticket: $(cat "$work/ticket")"
grep -q '"ticket"' "$work/ticket" || fail "the ticket's answer has no ticket"
[ "$(tls -o /dev/null -w '%{http_code}' "$url/api/scores?period=all")" = 200 ] || fail "/api/scores failed"
tls -D "$work/table.headers" -o "$work/table" "$url/scores"
grep -q '<table\|<html' "$work/table" || fail "/scores is not the table page"
grep -qi "^Content-Security-Policy: default-src 'none'" "$work/table.headers" ||
    fail "the table page lost its own policy"

# The client as nginx names it reaches the server; one the client writes itself does not:
# with a rate of 3 a minute, the forged addresses share the one bucket of 127.0.0.1.
for forged in 203.0.113.7 203.0.113.8; do
    tls -o /dev/null -X POST -H 'Content-Length: 0' -H "X-Forwarded-For: $forged" \
        -H "Forwarded: for=$forged" "$url/api/tickets"
done
[ "$(tls -o /dev/null -w '%{http_code}' -X POST -H 'Content-Length: 0' -H 'X-Forwarded-For: 203.0.113.9' \
    "$url/api/tickets")" = 429 ] || fail "a client's own X-Forwarded-For gave it a new bucket"
grep -q '^127\.0\.0\.1;via=unix POST /api/tickets 201' "$work/server.log" || fail "the server did not see the client nginx named"
if grep -q '203\.0\.113' "$work/server.log"; then fail "a forged address reached the server"; fi

# Health and metrics are the operator's: not through nginx, only on their own port.
for path in /healthz /metrics; do
    [ "$(tls -o /dev/null -w '%{http_code}' "$url$path")" = 404 ] || fail "$path is served through nginx"
    [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$admin$path")" = 200 ] ||
        fail "$path is not on the operator's port"
done

echo "nginx.sh: the shipped site serves the game with the server's headers and the API through the socket"
