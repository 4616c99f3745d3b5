// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// /healthz and /metrics of a real server, on its operator's port only: the metrics after
// real requests and real checks, read by the Prometheus client's own parser, and the
// health check failing when the database stops answering.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Backends.h"
#include "PrometheusParser.h"
#include "RawHttp.h"
#include "ScoresSupport.h"
#include "game/SimulationVersion.h"

namespace {

// Drives a running server process over its public and operator's ports and checks what /healthz
// and /metrics report. The parameterised tests take their database from OnEachDatabase, so they
// run once for each backend and skip where it is missing. One sends a fixed set of requests and
// compares the counters with that set, and the other takes the database away and asks for the
// server's health. A last test, on SQLite alone, covers the --admin-bind option.
class HealthAndMetrics : public OnEachDatabase {};

// The figures expected at the end are a tally of the requests made here, so a request added,
// dropped or moved to another port changes them. For example, one more unknown address would turn
// the 4.0 for route=other into 5.0.
TEST_P(HealthAndMetrics, MetricsCountRealRequestsAndChecksOnTheOperatorsPortOnly)
{
    ServerProcess server(database_->Where(), {"--relax-real-time", "--workers", "1"});
    ASSERT_TRUE(server.Started()) << server.Log();
    ASSERT_GT(server.AdminPort(), 0) << server.FirstLine();
    auto client = server.Client();
    auto admin = server.AdminClient();

    const TicketInfo ticket = TakeTicket(client);
    ASSERT_FALSE(ticket.id.empty());
    const DesktopGame game = RecordDesktopGame(ticket.seed, OneGameKeys(), kOneGameFrames);
    ASSERT_EQ(game.gameOvers.size(), 1u) << "seed " << ticket.seed;
    const std::string v = kSimulationVersion;
    // One point too many is refused as score_mismatch. It goes first and on the same ticket as the
    // true score below, so the 201 that follows also shows that a refused score does not use up
    // the ticket.
    EXPECT_EQ(PostJson(client, "/api/scores",
                       Submission(ticket.id, "ann", game.gameOvers[0] + 1, game.recording, v))
                  .status,
              422);
    const Reply listed = PostJson(
        client, "/api/scores", Submission(ticket.id, "ann", game.gameOvers[0], game.recording, v));
    ASSERT_EQ(listed.status, 201) << listed.text;
    // An unfinished JSON object fails in parsing, before there is a game to check. It counts under
    // parse_error and not in korvald_check_seconds, whose 2.0 are the wrong score and the listed
    // one.
    EXPECT_EQ(PostJson(client, "/api/scores", "{").status, 400);
    {
        // Refused by the HTTP layer before the route: still a submission, and its route's.
        RawSocket socket(server.Port());
        // Only the head is sent, announcing 5,000,000 bytes that never follow. The server has to
        // refuse on the announced length; if it waited for the body, no 413 would come within the
        // five seconds.
        socket.Send("POST /api/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 5000000\r\n\r\n");
        EXPECT_EQ(StatusOf(socket.ReadAll(std::chrono::seconds(5))), 413);
    }
    // The three reads under /api/scores, the one answered 404 included, make up the 3.0 of
    // korvald_read_seconds_count. The unknown address after them is not a read of the table.
    EXPECT_EQ(Get(client, "/api/scores?period=all").status, 200);
    EXPECT_EQ(Get(client, "/api/scores/" + listed.body.value("id", std::string())).status, 200);
    EXPECT_EQ(Get(client, "/api/scores/999999").status, 404);
    EXPECT_EQ(Get(client, "/no/such/place?x=1").status, 404);

    // Neither is on the public port.
    EXPECT_EQ(Get(client, "/healthz").status, 404);
    // With /no/such/place and /healthz above and /api/version on the operator's port below, this
    // is one of the four 404s counted as route=other.
    EXPECT_EQ(Get(client, "/metrics").status, 404);
    EXPECT_EQ(Get(admin, "/healthz").status, 200);
    EXPECT_EQ(Get(admin, "/api/version").status, 404);

    // Asked through the HTTP client itself, since the test needs the response's Content-Type
    // header as well as its status and body.
    const auto page = admin.Get("/metrics");
    ASSERT_TRUE(page) << "no answer from the operator's port";
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const std::string parsed = ParsedByPrometheus(page->body);
    for (const char* line : {
             "counter korvald_requests_total{route=/api/tickets,status=201} 1.0",
             "counter korvald_requests_total{route=/api/scores,status=201} 1.0",
             "counter korvald_requests_total{route=/api/scores,status=422} 1.0",
             "counter korvald_requests_total{route=/api/scores,status=400} 1.0",
             "counter korvald_requests_total{route=/api/scores,status=200} 1.0",
             "counter korvald_requests_total{route=/api/scores,status=413} 1.0",
             "counter korvald_requests_total{route=/api/scores/:id,status=200} 1.0",
             "counter korvald_requests_total{route=/api/scores/:id,status=404} 1.0",
             "counter korvald_requests_total{route=/healthz,status=200} 1.0",
             // Addresses no route knows (the operator's /api/version among them) are one
             // label, whatever was asked.
             "counter korvald_requests_total{route=other,status=404} 4.0",
             "counter korvald_submissions_total{reason=listed} 1.0",
             "counter korvald_submissions_total{reason=score_mismatch} 1.0",
             "counter korvald_submissions_total{reason=parse_error} 1.0",
             "counter korvald_submissions_total{reason=too_large} 1.0",
             "gauge korvald_checks_in_progress{} 0.0",
             "gauge korvald_check_queue_length{} 0.0",
             "histogram korvald_check_seconds_count{} 2.0",
             "histogram korvald_read_seconds_count{} 3.0",
             "gauge korvald_entries_listed{} 1.0",
         }) {
        // The newline ties the match to the end of a line, so that an expected "1.0" cannot be met
        // by the start of a longer number such as 1.05.
        EXPECT_NE(parsed.find(std::string(line) + "\n"), std::string::npos)
            << "missing: " << line << "\nparsed:\n"
            << parsed;
    }
    // The path that was asked must not turn up in a label, or every mistyped address would add a
    // time series of its own.
    EXPECT_EQ(parsed.find("no/such"), std::string::npos) << parsed;
}

// The database goes away under a running server: the health check says so, with its
// reason, and says it is well again once the database is back.
TEST_P(HealthAndMetrics, HealthIsUnavailableWhileTheDatabaseDoesNotAnswer)
{
    ServerProcess server(database_->Where(), {});
    ASSERT_TRUE(server.Started()) << server.Log();
    auto admin = server.AdminClient();
    // Healthy first, so that the 503 below can only come from what is done to the database in
    // between.
    ASSERT_EQ(Get(admin, "/healthz").status, 200);

    if (GetParam() == Backend::Sqlite) {
        const std::filesystem::path db = database_->Where();
        const std::filesystem::path away = db.string() + ".away";
        // On POSIX a file already open stays usable after a rename, so the 503 and its "cannot
        // open" show that the health check opens the database by its path.
        std::filesystem::rename(db, away);
        const Reply gone = Get(admin, "/healthz");
        EXPECT_EQ(gone.status, 503) << gone.text;
        EXPECT_EQ(gone.body.value("error", ""), "database_unavailable") << gone.text;
        EXPECT_NE(gone.body.value("message", "").find("cannot open"), std::string::npos)
            << gone.text;
        std::filesystem::rename(away, db);
        EXPECT_EQ(Get(admin, "/healthz").status, 200);
    } else {
        // The server's database dropped under it, its connections ended.
        const std::string where = database_->Where();
        const size_t slash = where.rfind('/', where.find('?'));
        const std::string name = where.substr(slash + 1, where.find('?') - slash - 1);
        // This connects to the cluster's own database from the environment, not to the test's,
        // since PostgreSQL refuses to drop the database a session is connected to.
        PGconn* db = PQconnectdb(std::getenv("KORVALD_TEST_POSTGRES"));
        ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
        // FORCE ends the sessions still open on the database. Without it the server's own
        // connections would make the DROP fail.
        PGresult* dropped = PQexec(db, ("DROP DATABASE " + name + " WITH (FORCE)").c_str());
        EXPECT_EQ(PQresultStatus(dropped), PGRES_COMMAND_OK) << PQerrorMessage(db);
        PQclear(dropped);
        const Reply gone = Get(admin, "/healthz");
        EXPECT_EQ(gone.status, 503) << gone.text;
        EXPECT_EQ(gone.body.value("error", ""), "database_unavailable") << gone.text;
        // The name exists again, but as a new database: the tables and rows dropped above do not
        // come back.
        PQclear(PQexec(db, ("CREATE DATABASE " + name).c_str()));
        PQfinish(db);
    }
    // Holds for both backends: the failed check is also written to the server's log, not only told
    // to whoever asked.
    EXPECT_NE(server.Log().find("health check: "), std::string::npos) << server.Log();
}

TEST(HealthAndMetricsOptions, TheOperatorsPortIsOffOrMustBeHadWhenGiven)
{
    GameDir dir(false);
    const std::string db = (dir / "scores.db").string();
    {
        // The inner block ends this server's life before the next one is started on the same
        // database file.
        ServerProcess off(db, {"--admin-bind", "off"});
        ASSERT_TRUE(off.Started()) << off.Log();
        EXPECT_EQ(off.AdminPort(), 0) << off.FirstLine();
        EXPECT_NE(off.FirstLine().find("--admin-bind off"), std::string::npos) << off.FirstLine();
    }
    // Without --admin-bind there is still an operator's port, and its number is what the second
    // server is made to collide with.
    ServerProcess first(db, {});
    ASSERT_GT(first.AdminPort(), 0);
    // Given, a port already taken is a failure to start, said in one line.
    const std::string taken = "127.0.0.1:" + std::to_string(first.AdminPort());
    ServerProcess second(db, {"--admin-bind", taken});
    EXPECT_FALSE(second.Started());
    // The shift takes the exit code out of a wait status: an exit with 1 is 256, and 256 >> 8 is
    // 1. A death by signal 9 would be 9 and give 0, so a crash does not pass for an orderly
    // refusal.
    EXPECT_EQ(second.Stop() >> 8, 1);
    EXPECT_NE(second.Log().find("cannot listen on 127.0.0.1:" + std::to_string(first.AdminPort()) +
                                " (--admin-bind)"),
              std::string::npos)
        << second.Log();
}

// The tests of the suite run only through this list of backends. GoogleTest allows just letters,
// digits and underscores in the names the lambda returns, so a new backend's BackendName has to
// keep to them.
INSTANTIATE_TEST_SUITE_P(Databases, HealthAndMetrics,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
