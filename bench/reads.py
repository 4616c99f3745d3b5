#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
"""The score server's reads under load (bench/README.md, "Reads under load"): a table of
1,000,000 entries with many per score, korvald-scores pinned to 1 core and then to 4,
wrk (bench/reads.lua) on cores of its own, each read alone and the three mixed, and a
page at random offsets with its latency percentiles. Bounded: each run is DURATION
seconds of wrk.

usage: python3 bench/reads.py BUILD_DIR sqlite|postgres [--entries N] [--duration S]
       [--server-cores 1,4] [--first-core C]
PostgreSQL needs KORVALD_TEST_POSTGRES (bench/reads.sh runs it through
tests/scores/postgres.sh); its cluster is pinned to as many cores as the server, cores
of its own.
"""
import argparse, json, os, random, re, sqlite3, subprocess, sys, tempfile, time
import urllib.request

ap = argparse.ArgumentParser()
ap.add_argument("build")
ap.add_argument("database", choices=["sqlite", "postgres"])
ap.add_argument("--entries", type=int, default=1_000_000)
ap.add_argument("--scores", type=int, default=2000, help="distinct scores (ties: entries/scores)")
ap.add_argument("--duration", type=int, default=10)
ap.add_argument("--server-cores", default="1,4")
ap.add_argument("--first-core", type=int, default=1)
ap.add_argument("--connections", type=int, default=64)
args = ap.parse_args()
build = os.path.abspath(args.build)
server_bin = os.path.join(build, "korvald-scores")
lua = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reads.lua")
tmp = tempfile.mkdtemp(prefix="korvald-reads-")
cores = os.cpu_count()
if cores < args.first_core + 4 + 4 + 4:
    print(f"reads.py: this machine has {cores} cores; the 4-core runs want the server's 4, "
          "the database's 4 and wrk's 4 apart", file=sys.stderr)


def cpus(first, n):
    return ",".join(str(c) for c in range(first, first + n))


def start(db, server_cpus):
    p = subprocess.Popen(["taskset", "-c", server_cpus, server_bin, "--port", "0", "--db", db,
                          # One checker; a queue of 56 gives the server 65 threads
                          # (checkers + queue + 8), one for each of wrk's connections.
                          "--rate-limit", "1000000", "--workers", "1", "--queue", "56"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = p.stdout.readline()
    m = re.search(r"127\.0\.0\.1:(\d+)/", line)
    if not m:
        p.kill()
        sys.exit(f"reads.py: the server did not start: {line!r}")
    return p, int(m.group(1))


def stop(p):
    p.terminate()
    try:
        p.wait(timeout=20)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


DAY_MS = 86_400_000
DAYS_MS = 30 * DAY_MS  # the entries are verified over the last 30 days, a fifth this week


def week_start(now):
    """Monday 00:00 UTC of this week, as the server counts its weeks."""
    today = now - now % DAY_MS
    return today - ((today // DAY_MS + 3) % 7) * DAY_MS


# The fill writes the entries directly, then the counts the server keeps.
REBUILD_COUNTS = (
    "UPDATE entry_count SET n = (SELECT COUNT(*) FROM entries);"
    "DELETE FROM score_counts;"
    "INSERT INTO score_counts (score, n) SELECT score, COUNT(*) FROM entries GROUP BY score;"
    "DELETE FROM day_counts;"
    "INSERT INTO day_counts (day, n) SELECT verified_ms / 86400000, COUNT(*) FROM entries "
    "GROUP BY verified_ms / 86400000;"
    "DELETE FROM band_counts;"
    "INSERT INTO band_counts (band, n) SELECT score / 1024, SUM(n) FROM score_counts "
    "GROUP BY score / 1024;"
    "DELETE FROM day_band_counts;"
    "INSERT INTO day_band_counts (day, band, n) SELECT verified_ms / 86400000, score / 1024, "
    "COUNT(*) FROM entries GROUP BY verified_ms / 86400000, score / 1024;")


def fill_sqlite(path, n):
    p, _ = start(path, "0")  # the server makes the schema
    stop(p)
    db = sqlite3.connect(path)
    db.execute("PRAGMA synchronous=OFF")
    db.execute("INSERT INTO tickets (id, seed, issued_ms, games_submitted) VALUES ('bench', 1, 0, ?)", (n,))
    rnd = random.Random(1)
    now = int(time.time() * 1000)
    week = now - week_start(now)

    def verified(i):
        return now - rnd.randrange(0, week + 1) if i % 5 == 0 else now - rnd.randrange(0, DAYS_MS)

    db.executemany(
        "INSERT INTO entries (ticket, game, name, score, frames, verified_ms, recording) "
        "VALUES ('bench', ?, ?, ?, 9000, ?, 'seed 1')",
        ((i, f"p{i}", rnd.randrange(0, args.scores) * 100, verified(i)) for i in range(n)))
    db.executescript(REBUILD_COUNTS)
    db.commit()
    db.execute("ANALYZE")
    db.close()


def fill_postgres(uri, n):
    p, _ = start(uri, "0")
    stop(p)
    now = int(time.time() * 1000)
    sql = (f"INSERT INTO tickets (id, seed, issued_ms, games_submitted) VALUES ('bench', 1, 0, {n});"
           "INSERT INTO entries (ticket, game, name, score, frames, verified_ms, recording) "
           f"SELECT 'bench', g, 'p' || g, (random() * {args.scores - 1})::int * 100, 9000, "
           f"{now} - (random() * CASE WHEN g % 5 = 0 THEN {now - week_start(now)} "
           f"ELSE {DAYS_MS} END)::bigint, 'seed 1' "
           f"FROM generate_series(1, {n}) g; {REBUILD_COUNTS}")
    subprocess.run(["psql", "-q", uri, "-c", sql], check=True)
    # What autovacuum does soon after a load: statistics, and the visibility map.
    subprocess.run(["psql", "-q", uri, "-c", "VACUUM ANALYZE"], check=True)


def pin_postgres(uri, cluster_cpus):
    """Pins the cluster (its postmaster and every process it has) to `cluster_cpus`; the
    server's connections, opened after, are forked from it and inherit it."""
    out = subprocess.run(["psql", "-qAt", uri, "-c", "SELECT pg_postmaster_start_time(), "
                          "(SELECT setting FROM pg_settings WHERE name = 'data_directory')"],
                         capture_output=True, text=True, check=True).stdout.strip()
    data = out.split("|")[1]
    pid = open(os.path.join(data, "postmaster.pid")).readline().strip()
    subprocess.run(["taskset", "-a", "-p", "-c", cluster_cpus, pid], check=True,
                   stdout=subprocess.DEVNULL)
    children = subprocess.run(["pgrep", "-P", pid], capture_output=True, text=True).stdout.split()
    for child in children:
        subprocess.run(["taskset", "-a", "-p", "-c", cluster_cpus, child],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def week_total(port):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/api/scores?period=week&limit=1") as r:
        return json.load(r)["total"]


def wrk(port, route, wrk_cpus, connections, threads, latency=False):
    env = dict(os.environ, ROUTE=route, ENTRIES=str(args.entries), WEEK=str(week_total(port)))
    cmd = ["taskset", "-c", wrk_cpus, "wrk", f"-t{threads}", f"-c{connections}",
           f"-d{args.duration}s", "--timeout", "5s", "-s", lua]
    if latency:
        cmd.append("--latency")
    out = subprocess.run(cmd + [f"http://127.0.0.1:{port}/"], env=env, capture_output=True,
                         text=True, timeout=args.duration + 30)
    rate = re.search(r"Requests/sec:\s+([\d.]+)", out.stdout)
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out.stdout)
    result = {"rate": float(rate.group(1)) if rate else 0.0,
              "errors": int(errors.group(1)) if errors else 0}
    for q in ("50", "90", "99"):
        m = re.search(rf"^\s+{q}%\s+([\d.]+)(us|ms|s)\s*$", out.stdout, re.M)
        if m:
            scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[m.group(2)]
            result["p" + q] = float(m.group(1)) * scale
    if out.stderr.strip():
        print("  wrk: " + out.stderr.strip().splitlines()[0], file=sys.stderr)
    return result


def load():
    return open("/proc/loadavg").read().split()[0]


def main():
    t0 = time.time()
    if args.database == "sqlite":
        db = os.path.join(tmp, "million.db")
        fill_sqlite(db, args.entries)
        name = "SQLite"
    else:
        cluster = os.environ.get("KORVALD_TEST_POSTGRES")
        if not cluster:
            sys.exit("reads.py: postgres needs KORVALD_TEST_POSTGRES (run bench/reads.sh)")
        subprocess.run(["psql", "-q", cluster, "-c", "CREATE DATABASE reads"], check=True)
        db = cluster.replace("/postgres?", "/reads?")
        fill_postgres(db, args.entries)
        name = "PostgreSQL 15"
    print(f"{name}: {args.entries:,} entries, {args.scores:,} scores "
          f"(about {args.entries // args.scores} entries a score), filled in "
          f"{time.time() - t0:.0f} s; {args.duration} s of wrk a figure, load {load()}")
    for n in [int(c) for c in args.server_cores.split(",")]:
        first = args.first_core
        server_cpus = cpus(first, n)
        db_cpus = cpus(first + n, n)
        wrk_n = max(2, n)
        wrk_cpus = cpus(first + (2 * n if args.database == "postgres" else n), wrk_n)
        if args.database == "postgres":
            pin_postgres(db, db_cpus)
        p, port = start(db, server_cpus)
        where = f"server on {n} core{'s' if n > 1 else ''} ({server_cpus})"
        if args.database == "postgres":
            where += f", PostgreSQL on {n} other{'s' if n > 1 else ''} ({db_cpus})"
        print(f"  {where}, wrk on {wrk_cpus}, {args.connections} connections:")
        for route in ("mixed", "best", "around", "entry", "version"):
            r = wrk(port, route, wrk_cpus, args.connections, wrk_n)
            print(f"    {route:7}: {r['rate']:9,.0f} requests/s, {r['rate'] / n:8,.0f} a core"
                  f"{'' if not r['errors'] else ', %d not 200' % r['errors']} (load {load()})")
        # A deep page alone (one connection), then four at once; of all time, then of
        # this week.
        for route, connections in (("deep", 1), ("deep", 4), ("weekdeep", 1), ("weekdeep", 4)):
            r = wrk(port, route, wrk_cpus, connections, 1, latency=True)
            table = "this week's table" if route == "weekdeep" else "the table"
            print(f"    a page of {table} at a random offset, {connections} connection"
                  f"{'s' if connections > 1 else ''}: {r['rate']:,.0f} requests/s, "
                  f"p50 {r.get('p50', 0):.2f} ms, p90 {r.get('p90', 0):.2f} ms, "
                  f"p99 {r.get('p99', 0):.2f} ms (load {load()})")
        stop(p)
    subprocess.run(["rm", "-rf", tmp])


main()
