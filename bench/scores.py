#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
"""The score server's figures: verification speed, read latency on a table of a million
entries (SQLite, and PostgreSQL when KORVALD_TEST_POSTGRES names a cluster), and read
throughput with wrk. Bounded in count and time.

usage: python3 bench/scores.py BUILD_DIR [--entries N] [--postgres-only] [--checks-only]
Run it through tests/scores/postgres.sh to measure PostgreSQL too (bench/scores.sh does).
"""
import argparse, base64, hashlib, http.client, json, os, random, re, resource, sqlite3
import subprocess, sys, tempfile, time
from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

ap = argparse.ArgumentParser()
ap.add_argument("build")
ap.add_argument("--entries", type=int, default=1_000_000)
ap.add_argument("--postgres-only", action="store_true")
ap.add_argument("--checks-only", action="store_true",
                help="only what a check costs: verification and the refused submissions")
args = ap.parse_args()
build = os.path.abspath(args.build)
server_bin = os.path.join(build, "korvald-scores")
tmp = tempfile.mkdtemp(prefix="korvald-bench-")


# The bench's player: a ticket is asked for its key, and each game signed with it.
PLAYER = Ed25519PrivateKey.generate()
KEY = base64.urlsafe_b64encode(PLAYER.public_key().public_bytes(
    serialization.Encoding.Raw, serialization.PublicFormat.Raw)).rstrip(b"=").decode()
TICKET_BODY = json.dumps({"key": KEY}).encode()


def submission(ticket, name, score, version, recording):
    """A submission's body, signed as the game signs it."""
    claims = "".join(f"{line}\n" for line in [
        "korvald-score-1", ticket, name, score, version,
        hashlib.sha256(recording.encode()).hexdigest()])
    signature = base64.urlsafe_b64encode(PLAYER.sign(claims.encode())).rstrip(b"=").decode()
    return json.dumps({"ticket": ticket, "name": name, "score": score, "version": version,
                       "recording": recording, "key": KEY, "signature": signature})


def start(db, *extra):
    p = subprocess.Popen([server_bin, "--port", "0", "--db", db, "--relax-real-time",
                          "--rate-limit", "1000000", *extra],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(re.search(r"127\.0\.0\.1:(\d+)/", p.stdout.readline()).group(1))
    return p, port


def stop(p):
    p.terminate()
    p.wait()


def verification():
    """Frames a second a core, the worker alone, then end to end through the server."""
    d = os.path.join(tmp, "game")
    os.makedirs(d)
    os.symlink(os.path.join(build, "art"), os.path.join(d, "art"))
    subprocess.run([os.path.join(build, "korvald"), "--headless", "--autoplay", "--seed", "3",
                    "--frames", "9000", "--record", "rec.txt"], cwd=d, check=True,
                   stdout=subprocess.DEVNULL)
    rec = open(os.path.join(d, "rec.txt")).read()
    runs = 5
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.time()
    out = subprocess.run([server_bin, "--verify-worker", os.path.join(build, "art")],
                         input=(f"0 {len(rec)}\n{rec}" * runs).encode(), capture_output=True,
                         check=True).stdout.decode().split("\n")
    wall = time.time() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    outcome, score, frames, _ = out[0].split()
    frames = int(frames)
    print(f"verification: a game of {frames} frames ({frames / 50:.0f} s of play), score {score}")
    print(f"  worker alone: {runs * frames / cpu:,.0f} frames/s per core of CPU "
          f"({runs * frames / wall:,.0f} frames/s wall), {cpu / runs * 1000:.0f} ms CPU a game")
    # End to end: ticket, then the submission until it is stored.
    p, port = start(os.path.join(tmp, "e2e.db"), "--workers", "1")
    times = []
    for _ in range(2):
        c = http.client.HTTPConnection("127.0.0.1", port)
        c.request("POST", "/api/tickets", body=TICKET_BODY,
                  headers={"Content-Type": "application/json"})
        t = json.loads(c.getresponse().read())
        r = re.sub(r"^seed \d+", f"seed {t['seed']}", rec, flags=re.M)
        d2 = os.path.join(tmp, f"g{t['seed']}")
        os.makedirs(d2)
        os.symlink(os.path.join(build, "art"), os.path.join(d2, "art"))
        subprocess.run([os.path.join(build, "korvald"), "--headless", "--autoplay", "--seed",
                        str(t["seed"]), "--frames", "9000", "--record", "rec.txt",
                        "--trace", "t.jsonl"], cwd=d2, check=True, stdout=subprocess.DEVNULL)
        score, nframes, last = None, 0, None
        for n, line in enumerate(open(os.path.join(d2, "t.jsonl"))):
            j = json.loads(line)
            if j["GameState"] == 15 and last != 15 and score is None:
                score, nframes = j["Score"], n
            last = j["GameState"]
        body = submission(t["ticket"], "bench", score,
                          json.loads(http_get(port, "/api/version"))["version"],
                          open(os.path.join(d2, "rec.txt")).read())
        c = http.client.HTTPConnection("127.0.0.1", port)
        t0 = time.time()
        c.request("POST", "/api/scores", body=body, headers={"Content-Type": "application/json"})
        reply = c.getresponse()
        reply.read()
        times.append((time.time() - t0, nframes, reply.status))
    stop(p)
    for seconds, nframes, status in times:
        print(f"  end to end (HTTP {status}): {nframes} frames in {seconds * 1000:.0f} ms, "
              f"{nframes / seconds:,.0f} frames/s")


def post(port, path, body):
    c = http.client.HTTPConnection("127.0.0.1", port)
    c.request("POST", path, body=body, headers={"Content-Type": "application/json"})
    reply = c.getresponse()
    return reply.status, json.loads(reply.read())


def refusals():
    """What a submission that cannot be listed costs, end to end, one checker: a seed
    alone, and a listed game sent again (its recording cut at its game over, as the
    game's own client sends it)."""
    p, port = start(os.path.join(tmp, "refusals.db"), "--workers", "1")
    version = json.loads(http_get(port, "/api/version"))["version"]
    _, t = post(port, "/api/tickets", TICKET_BODY)
    d = os.path.join(tmp, f"r{t['seed']}")
    os.makedirs(d)
    os.symlink(os.path.join(build, "art"), os.path.join(d, "art"))
    subprocess.run([os.path.join(build, "korvald"), "--headless", "--autoplay", "--seed",
                    str(t["seed"]), "--frames", "9000", "--record", "rec.txt",
                    "--trace", "t.jsonl"], cwd=d, check=True, stdout=subprocess.DEVNULL)
    score, over, last = None, 0, None
    for n, line in enumerate(open(os.path.join(d, "t.jsonl"))):
        j = json.loads(line)
        if j["GameState"] == 15 and last != 15 and score is None:
            score, over = j["Score"], n
        last = j["GameState"]
    lines = open(os.path.join(d, "rec.txt")).read().splitlines(keepends=True)
    game = "".join(l for l in lines if not l[:1].isdigit() or int(l.split()[0]) <= over)

    def body(ticket, score, recording):
        return submission(ticket, "bench", score, version, recording)

    status, _ = post(port, "/api/scores", body(t["ticket"], score, game))
    print(f"refused submissions, end to end, one checker (a listed game of {over} frames, "
          f"HTTP {status}):")
    _, bare = post(port, "/api/tickets", TICKET_BODY)
    for what, sent in [("a seed alone", body(bare["ticket"], 0, f"seed {bare['seed']}\n")),
                       ("the listed game sent again", body(t["ticket"], score, game))]:
        times, reasons = [], set()
        for _ in range(3):
            t0 = time.perf_counter()
            _, reply = post(port, "/api/scores", sent)
            times.append(time.perf_counter() - t0)
            reasons.add(reply.get("error"))
        print(f"  {what} ({', '.join(sorted(map(str, reasons)))}): median "
              f"{percentile(times, .5) * 1000:.1f} ms of 3")
    stop(p)


def http_get(port, path):
    c = http.client.HTTPConnection("127.0.0.1", port)
    c.request("GET", path)
    return c.getresponse().read()


# The fill writes the entries directly, so the counts the server keeps are made afresh.
REBUILD_COUNTS = (
    "UPDATE entry_count SET n = (SELECT COUNT(*) FROM entries);"
    "DELETE FROM score_counts;"
    "INSERT INTO score_counts (score, n) SELECT score, COUNT(*) FROM entries GROUP BY score;"
    "DELETE FROM day_counts;"
    "INSERT INTO day_counts (day, n) SELECT verified_ms / 86400000, COUNT(*) FROM entries "
    "GROUP BY verified_ms / 86400000;"
    "DELETE FROM band_counts;"
    "INSERT INTO band_counts (band, n) SELECT score / 1024, SUM(n) FROM score_counts "
    "GROUP BY score / 1024;")


def fill_sqlite(path, n):
    p, _ = start(path)  # the server makes the schema
    stop(p)
    db = sqlite3.connect(path)
    db.execute("INSERT INTO tickets (id, seed, issued_ms) VALUES ('bench', 1, 0)")
    rnd = random.Random(1)
    now = int(time.time() * 1000)
    db.executemany(
        "INSERT INTO entries (ticket, game, name, score, frames, verified_ms, recording) "
        "VALUES ('bench', ?, ?, ?, 9000, ?, 'seed 1')",
        ((i, f"p{i}", rnd.randrange(0, 2000) * 100, now - rnd.randrange(0, 30 * 86400000))
         for i in range(n)))
    db.executescript(REBUILD_COUNTS)
    db.commit()
    db.close()


def fill_postgres(uri, n):
    p, _ = start(uri)
    stop(p)
    sql = ("INSERT INTO tickets (id, seed, issued_ms) VALUES ('bench', 1, 0);"
           "INSERT INTO entries (ticket, game, name, score, frames, verified_ms, recording) "
           f"SELECT 'bench', g, 'p' || g, (random() * 2000)::int * 100, 9000, "
           f"{int(time.time() * 1000)} - (random() * 30 * 86400000)::bigint, 'seed 1' "
           f"FROM generate_series(1, {n}) g; "
           f"{REBUILD_COUNTS}")
    subprocess.run(["psql", "-q", uri, "-c", sql], check=True)
    # What autovacuum does soon after a load: statistics, and the visibility map that lets
    # a count of tied entries read the index alone.
    subprocess.run(["psql", "-q", uri, "-c", "VACUUM ANALYZE"], check=True)


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(q * len(values)))]


def reads(label, db, n):
    p, port = start(db)
    c = http.client.HTTPConnection("127.0.0.1", port)
    rnd = random.Random(2)

    def timed(path):
        t0 = time.perf_counter()
        c.request("GET", path)
        body = c.getresponse().read()
        return time.perf_counter() - t0, body

    for name, path_of in [("best 100 (all time)", lambda: "/api/scores?limit=100"),
                          ("best 100 (this week)", lambda: "/api/scores?period=week&limit=100"),
                          ("a page deep down", lambda: f"/api/scores?offset={rnd.randrange(n - 100)}&limit=100"),
                          ("25 around an entry", lambda: f"/api/scores/{rnd.randrange(1, n)}/around?n=25"),
                          ("25 around a top-1000 entry", None)]:
        if path_of is None:
            top = json.loads(http_get(port, "/api/scores?limit=100&offset=900"))["entries"]
            ids = [e["id"] for e in top]
            path_of = lambda: f"/api/scores/{rnd.choice(ids)}/around?n=25"
        samples = []
        deadline = time.time() + 20
        for _ in range(300):
            samples.append(timed(path_of())[0])
            if time.time() > deadline:
                break
        print(f"  {label}, {name}: p50 {percentile(samples, .5) * 1000:.2f} ms, "
              f"p99 {percentile(samples, .99) * 1000:.2f} ms ({len(samples)} requests)")
    w = subprocess.run(["wrk", "-t2", "-c16", "-d8s", f"http://127.0.0.1:{port}/api/scores?limit=100"],
                       capture_output=True, text=True)
    rate = re.search(r"Requests/sec:\s+([\d.]+)", w.stdout)
    print(f"  {label}, wrk 8 s, 16 connections, best 100: "
          f"{float(rate.group(1)) if rate else 0:,.0f} requests/s")
    w = subprocess.run(["wrk", "-t2", "-c16", "-d8s", f"http://127.0.0.1:{port}/api/version"],
                       capture_output=True, text=True)
    rate = re.search(r"Requests/sec:\s+([\d.]+)", w.stdout)
    print(f"  {label}, wrk 8 s, 16 connections, /api/version: "
          f"{float(rate.group(1)) if rate else 0:,.0f} requests/s")
    stop(p)


if args.checks_only:
    verification()
    refusals()
    subprocess.run(["rm", "-rf", tmp])
    sys.exit(0)
if not args.postgres_only:
    verification()
    refusals()
    path = os.path.join(tmp, "million.db")
    t0 = time.time()
    fill_sqlite(path, args.entries)
    print(f"reading, SQLite, {args.entries:,} entries (filled in {time.time() - t0:.0f} s):")
    reads("SQLite", path, args.entries)
cluster = os.environ.get("KORVALD_TEST_POSTGRES")
if cluster:
    subprocess.run(["psql", "-q", cluster, "-c", "CREATE DATABASE bench"], check=True)
    uri = cluster.replace("/postgres?", "/bench?")
    t0 = time.time()
    fill_postgres(uri, args.entries)
    print(f"reading, PostgreSQL 15, {args.entries:,} entries (filled in {time.time() - t0:.0f} s):")
    reads("PostgreSQL", uri, args.entries)
subprocess.run(["rm", "-rf", tmp])
