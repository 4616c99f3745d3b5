#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# bash tests/scores/postgres.sh BUILD_DIR [COMMAND...]: starts a throwaway PostgreSQL 15
# cluster in a temporary folder (as an unprivileged user when run as root, listening
# only on a Unix socket in that folder), runs COMMAND with KORVALD_TEST_POSTGRES set to
# it, stops the cluster and removes the folder. Without COMMAND it runs the score
# server's tests on PostgreSQL.
set -euo pipefail
build=$(realpath "$1"); shift
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/initdb" ] || { echo "postgres.sh: PostgreSQL 15 is not installed (postgresql-15)" >&2; exit 1; }
if [ $# -eq 0 ]; then set -- "$build/tests/test_scores" --gtest_filter='*/PostgreSQL'; fi

dir=$(mktemp -d /tmp/korvald-pg-XXXXXX)
chmod 755 "$dir"
as_owner=()
owner=$(id -un)
if [ "$(id -u)" = 0 ]; then
    owner=nobody
    chown nobody "$dir"
    # From inside the cluster's folder: the caller's may be one that user cannot enter.
    as_owner=(env -C "$dir" runuser -u nobody --)
fi
stop() {
    "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap stop EXIT
"${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U "$owner" --auth=trust --no-sync \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
# No TCP at all; fsync off: the cluster lives for one test run.
"${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir -c listen_addresses='' -c fsync=off -c max_connections=300" start >/dev/null
export KORVALD_TEST_POSTGRES="postgresql://$owner@/postgres?host=$dir"
"$@"
