// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A real korvald-scores against requests and socket patterns meant to knock it over:
// each gets its answer, the server stays small, and a plain request is answered within
// a second while thousands of idle and slow connections are held.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "Backends.h"
#include "RawHttp.h"
#include "ScoresSupport.h"
#include "game/SimulationVersion.h"
#include "scores/Store.h"
#include "support/Command.h"

namespace {

using namespace std::chrono_literals;
// 256 MiB, given in KiB. The chunked body tried below is 400 MiB, so a server that kept such a
// body in memory would go past this.
constexpr long kMaxResidentKiB = 256 * 1024;

// Wall-clock time, because the ticket and the entry are stored with times since the epoch. The
// tests measure how long something took with steady_clock instead, which clock changes do not
// move.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Sends `head`, then `piece` again and again until `total` bytes or until the server
// answers; the answer and how much was sent.
struct Flood {
    // Stays empty when the connection could not be opened or the head could not be sent.
    std::string answer;
    // Counts the head and the pieces whose Send succeeded. Bytes still in the kernel's socket
    // buffers count too, so a bound on it has to be looser than the server's own cap.
    size_t sent = 0;
};
// The loop looks for no answer itself: it ends when Send returns false or the total is reached,
// and only then is the answer read. The total is checked before a piece goes out, so the last
// piece may run past it.
Flood SendUntilAnswered(int port, const std::string& head, const std::string& piece, size_t total)
{
    RawSocket socket(port);
    Flood flood;
    if (!socket.Open() || !socket.Send(head)) return flood;
    flood.sent = head.size();
    while (flood.sent < total && socket.Send(piece)) flood.sent += piece.size();
    flood.answer = socket.ReadAll(5s);
    return flood;
}

// One connection for one request. A failure to open or send gives an empty string, which the
// callers then meet in their status check.
std::string Exchange(int port, const std::string& request, std::chrono::milliseconds limit = 5s)
{
    RawSocket socket(port);
    if (!socket.Open() || !socket.Send(request)) return {};
    return socket.ReadAll(limit);
}

// Parsing is told not to throw, so a body that is not JSON, such as a recording or a page, gives a
// discarded value and the reason "". That is why the successful cases can expect "".
std::string ReasonOf(const std::string& answer)
{
    const auto body = nlohmann::json::parse(BodyOf(answer), nullptr, false);
    return body.is_object() ? body.value("error", "") : "";
}

class Hostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each client socket takes a descriptor in this process. The largest test holds 500 + 1500
        // + 200 = 2200 of them, more than the common soft limit of 1024.
        RaiseFileLimit(8192);
        // One entry with a recording of a megabyte to ask ranges of.
        auto store = scores::OpenStore(database_.Where());
        // The ticket goes in before the entry that names it.
        store->AddTicket({"feed", 1, NowMs(), 0, "", 0});
        // Exactly 1 MiB: 7 bytes of seed line, 2^20 - 8 of filler and the final newline. Offset
        // 5000000 therefore lies past the end, and bytes 7 to 16 are the first ten of the filler.
        recording_ = "seed 1\n" + std::string((1u << 20) - 8, '#') + "\n";
        entry_ = *store->AddEntry({"feed", 0, "ann", 100, 1000, NowMs(), recording_, "", ""}).Id();
        site_.Write("index.html", "<!doctype html><title>game</title>");
        std::filesystem::create_directory(site_ / "inner");
        site_.Write("inner/page.txt", "inside");
        // Three links, to the root folder, to a file outside and to a page in the same folder. All
        // are expected to give 404, so what counts is being a link, not where it leads;
        // inner/page.txt is the real file that must still be served.
        std::filesystem::create_directory_symlink("/", site_ / "root");
        std::filesystem::create_symlink("/etc/passwd", site_ / "passwd");
        std::filesystem::create_symlink("index.html", site_ / "again.html");
    }

    // Runs a server on the fixture's database and site folder. The store opened in SetUp is a
    // local there and is gone by now. A failed start is only recorded, with the server's log, and
    // the test goes on.
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--site", site_.Path().string()});
        auto server = std::make_unique<ServerProcess>(database_.Where(), args);
        EXPECT_TRUE(server->Started()) << server->Log();
        return server;
    }

    TestDatabase database_{Backend::Sqlite};
    GameDir site_{false};
    std::string recording_;
    int64_t entry_ = 0;
};

TEST_F(Hostile, EveryHostileRequestGetsItsAnswerAndTheServerStaysSmall)
{
    auto server = Start({"--workers", "2"});
    const int port = server->Port();
    const std::string recording = "/api/scores/" + std::to_string(entry_) + "/recording";
    // One range plus 999 more, each asking for the whole recording. Honoured one by one they would
    // come to about 1000 MiB for a single small request.
    std::string thousandRanges = "bytes=0-";
    for (int i = 1; i < 1000; ++i) thousandRanges += ",0-";
    // Ends after a header line but without the blank line, so that each case can add its own Range
    // line and then close the head.
    const std::string get = "GET " + recording + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";

    // The cases that do not ask for the connection to be closed all expect a refusal. The two that
    // expect 413 announce a body but send none of it, so the answer has to come from the head
    // alone.
    const struct {
        const char* what;
        std::string request;
        int status;
        const char* reason;  // "" for an answer that is no refusal
    } cases[] = {
        {"a thousand ranges: the whole recording once",
         get + "Range: " + thousandRanges + "\r\n\r\n", 200, ""},
        {"one range", get + "Range: bytes=7-16\r\n\r\n", 206, ""},
        {"one range past the end", get + "Range: bytes=5000000-\r\n\r\n", 416,
         "range_not_satisfiable"},
        {"two Content-Length",
         "POST /api/tickets HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n",
         400, "bad_request"},
        {"a list for a Content-Length",
         "POST /api/tickets HTTP/1.1\r\nHost: x\r\nContent-Length: 0, 0\r\n\r\n", 400,
         "bad_request"},
        {"Content-Length and Transfer-Encoding",
         "POST /api/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
         "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400, "bad_request"},
        {"Transfer-Encoding that is not chunked",
         "POST /api/scores HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", 400,
         "bad_request"},
        {"a form body past the form's cap",
         "POST /api/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded"
         "\r\nContent-Length: 9000\r\n\r\n",
         413, "too_large"},
        {"a body past the cap, said in its length",
         "POST /api/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 400000000\r\n\r\n", 413,
         "too_large"},
        {"a request line of garbage", "\x01\x02 nonsense\r\n\r\n", 400, "bad_request"},
        {"a line break in the path",
         "GET /x%0Aforged%1b[2J HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404,
         "not_found"},
        {"a site link to /",
         "GET /root/etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, "not_found"},
        {"a site link to a file outside",
         "GET /passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, "not_found"},
        {"a site link inside the folder",
         "GET /again.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, "not_found"},
        {"a site file in a folder",
         "GET /inner/page.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200, ""},
    };
    // All cases run against the same server, one after another, and memory is read after each, so
    // a growth is reported with the request that caused it.
    for (const auto& c : cases) {
        const std::string answer = Exchange(port, c.request);
        EXPECT_EQ(StatusOf(answer), c.status) << c.what << ": " << answer.substr(0, 300);
        EXPECT_EQ(ReasonOf(answer), c.reason) << c.what;
        EXPECT_LT(ResidentKiB(server->Pid()), kMaxResidentKiB) << c.what;
    }
    // The status alone would not show that the recording came once, so the body is compared byte
    // for byte.
    const std::string whole = Exchange(port, get + "Range: " + thousandRanges + "\r\n\r\n");
    EXPECT_EQ(BodyOf(whole), recording_);
    // Both ends of a range are included: 7-16 is 16 - 7 + 1 = 10 bytes.
    EXPECT_EQ(BodyOf(Exchange(port, get + "Range: bytes=7-16\r\n\r\n")), recording_.substr(7, 10));

    // The game page says what it may load, and that no other site may frame it.
    {
        const std::string page =
            Exchange(port, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(StatusOf(page), 200);
        // The search is for the exact spelling, letter case included. 'wasm-unsafe-eval' lets the
        // page compile WebAssembly without also allowing eval of script text.
        for (const char* part :
             {"Content-Security-Policy: default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'",
              "frame-ancestors 'none'", "X-Content-Type-Options: nosniff"}) {
            EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page.substr(0, 600);
        }
    }

    // A POST that says no length is answered at once, though the client keeps the
    // connection open.
    {
        RawSocket socket(port);
        ASSERT_TRUE(socket.Send("POST /api/scores HTTP/1.1\r\nHost: x\r\n\r\n"));
        const auto start = std::chrono::steady_clock::now();
        // Waits for the first bytes before reading the rest, so the time measured is that of the
        // answer's arrival and not of the connection's end.
        ASSERT_TRUE(socket.Readable(1s)) << "no answer within a second";
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        const std::string answer = socket.ReadAll(2s);
        EXPECT_EQ(StatusOf(answer), 411) << answer;
        EXPECT_EQ(ReasonOf(answer), "length_required");
    }

    // A chunked body of 400 MiB is refused as it passes the cap, not read whole.
    {
        // Chunk sizes are written in hexadecimal: 10000 is 65536, the same as 0x10000 letters. The
        // size line and the closing line break make each piece 65545 bytes.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
        const Flood flood = SendUntilAnswered(
            port, "POST /api/scores HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
            chunk, 400u << 20);
        EXPECT_EQ(StatusOf(flood.answer), 413) << flood.answer.substr(0, 300);
        EXPECT_EQ(ReasonOf(flood.answer), "too_large");
        EXPECT_LT(flood.sent, 32u << 20) << "the server read on past its cap";
    }
    // Two million header lines: refused within the header's cap.
    {
        std::string lines;
        // Lines are sent 4096 at a time to spare a call for each. The blank line that ends a head
        // is never sent, so the refusal has to come while the head is still open.
        for (int i = 0; i < 4096; ++i) lines += "X-Line: " + std::to_string(i) + "\r\n";
        const Flood flood =
            SendUntilAnswered(port, "GET /api/version HTTP/1.1\r\nHost: x\r\n", lines, 22u << 20);
        EXPECT_EQ(StatusOf(flood.answer), 431) << flood.answer.substr(0, 300);
        EXPECT_EQ(ReasonOf(flood.answer), "headers_too_large");
        EXPECT_LT(flood.sent, 32u << 20);
    }
    // A long word in a recording is not echoed back.
    {
        // The word fills a single line of 900,000 letters. The answer is expected to be 400 and
        // not 413, so this body is not refused for its size, and a reply under 400 bytes cannot
        // contain the word.
        const std::string body = Submission(
            "00", "ann", 1, "seed 1\n" + std::string(900'000, 'w') + "\n", kSimulationVersion);
        const std::string answer = Exchange(
            port, "POST /api/scores HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ(StatusOf(answer), 400) << answer.substr(0, 300);
        EXPECT_LT(BodyOf(answer).size(), 400u) << BodyOf(answer).substr(0, 300);
    }
    EXPECT_LT(ResidentKiB(server->Pid()), kMaxResidentKiB);
    // A negative time means that no proper answer came.
    EXPECT_GE(TimedGetMs(port), 0) << "the server stopped answering";

    const int status = server->Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server->Log();
    const std::string log = server->Log();
    // The path was sent with %0A and %1b. The log must show the decoded bytes as the visible text
    // \x0a and \x1b, which keeps the request on one line.
    EXPECT_NE(log.find("GET /x\\x0aforged\\x1b[2J 404"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nforged"), std::string::npos) << "a forged line in the log";
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "a raw escape in the log";
}

TEST_F(Hostile, APlainRequestIsAnsweredWhileThousandsOfIdleAndSlowConnectionsAreHeld)
{
    RaiseFileLimit(8192);
    // All connections come from one address, so both caps are raised above the 2200 held here. The
    // 60-second limits keep the server from closing any of them for being idle or slow during the
    // test.
    auto server =
        Start({"--workers", "2", "--max-connections", "5000", "--max-connections-per-address",
               "5000", "--header-timeout", "60", "--idle-timeout", "60"});
    const int port = server->Port();
    // 500 kept alive after one request each.
    std::vector<RawSocket> sockets;
    for (int i = 0; i < 500; ++i) {
        // This reference holds only until the next emplace_back, which may move the sockets to new
        // storage.
        RawSocket& socket = sockets.emplace_back(port);
        ASSERT_TRUE(socket.Send("GET /api/version HTTP/1.1\r\nHost: x\r\n\r\n")) << i;
    }
    // Reading starts once all 500 requests are out. The answers must be taken off the sockets
    // here, since the count at the end takes a socket with anything to read as lost.
    for (RawSocket& socket : sockets) {
        ASSERT_TRUE(socket.Readable(5s));
        char buffer[4096];
        ASSERT_GT(::recv(socket.Fd(), buffer, sizeof buffer, 0), 0);
    }
    // 1,500 more that never say a word, and 200 that drip a header a byte at a time.
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(sockets.emplace_back(port).Open()) << i;
    // Kept apart from the others because these are written to in each round; they are not part of
    // the final count.
    std::vector<RawSocket> slow;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(slow.emplace_back(port).Send("GET /api/version HTTP/1.1\r\nX-Slow: ")) << i;
    }
    for (int round = 0; round < 5; ++round) {
        for (RawSocket& socket : slow) EXPECT_TRUE(socket.Send("a")) << "round " << round;
        // Both bounds are needed: a failed request gives a negative time, which would pass the
        // check for less than a second.
        const long ms = TimedGetMs(port);
        EXPECT_GE(ms, 0) << "round " << round;
        EXPECT_LT(ms, 1000) << "round " << round;
        EXPECT_LT(ResidentKiB(server->Pid()), kMaxResidentKiB);
        std::this_thread::sleep_for(200ms);
    }
    // The idle and the slow are still held, none was dropped to make room.
    int held = 0;
    // A connection closed by the other side also becomes readable, at its end. A socket with
    // nothing to read is therefore still open: 500 + 1500 = 2000.
    for (RawSocket& socket : sockets) held += socket.Readable(0ms) ? 0 : 1;
    EXPECT_EQ(held, 2000);
}

TEST_F(Hostile, ConnectionsPastTheCapsAreRefusedAtOnceAndTimeLimitsClose)
{
    auto server = Start(
        {"--max-connections-per-address", "4", "--header-timeout", "1", "--idle-timeout", "1"});
    const int port = server->Port();
    std::vector<RawSocket> held;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(held.emplace_back(port).Open());
    // A connect can succeed in the kernel before the server has accepted the connection. The pause
    // lets the server count all four before the fifth arrives.
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    const std::string refused = Exchange(port, "GET /api/version HTTP/1.1\r\nHost: x\r\n\r\n", 2s);
    // The held connections run out of time after one second, so an answer within that second is a
    // refusal and not a wait for a free place.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_EQ(ReasonOf(refused), "too_many_connections");

    // The held ones said nothing: each is closed when its header's time is out, and the
    // address may connect again.
    for (RawSocket& socket : held) {
        ASSERT_TRUE(socket.Readable(3s)) << "a silent connection was kept past its limit";
        // Readable with nothing to read means that the server closed the connection without
        // sending an answer.
        EXPECT_EQ(socket.ReadAll(1s), "");
    }
    held.clear();
    std::this_thread::sleep_for(100ms);
    EXPECT_GE(TimedGetMs(port), 0);
}

TEST_F(Hostile, SigtermStopsWithinSecondsWhileSlowSendersDripAndFinishesTheSubmission)
{
    auto server = Start({"--relax-real-time"});
    const int port = server->Port();
    auto client = server->Client();
    const TicketInfo ticket = TakeTicket(client);
    // The game is played from the ticket's own seed, so that the submission is one the server can
    // accept with 201. It is recorded before the slow connections open.
    const DesktopGame game = RecordDesktopGame(ticket.seed, OneGameKeys(), kOneGameFrames);
    ASSERT_EQ(game.gameOvers.size(), 1u) << "seed " << ticket.seed;
    std::vector<RawSocket> slow;
    // Odd ones stop inside a header, even ones inside a body with 2 of 100 bytes sent. At one byte
    // every 100 ms the body needs about 9.8 seconds more, longer than the 5 seconds allowed for
    // the stop.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(slow.emplace_back(port).Send(
            i % 2 ? "GET /api/version HTTP/1.1\r\nX-Slow: "
                  : "POST /api/tickets HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nab"));
    }
    std::atomic<bool> dripping = true;
    // Uses the sockets by reference, so the vector must not change while this runs and the thread
    // is joined before the test ends. Failed sends are ignored, as the server closes these
    // connections when it stops.
    std::thread dripper([&] {
        while (dripping) {
            for (RawSocket& socket : slow) socket.Send("a");
            std::this_thread::sleep_for(100ms);
        }
    });
    // std::launch::async starts the submission now; a deferred one would run only at get(), after
    // the server has gone. It makes a client of its own rather than share one between threads.
    auto reply = std::async(std::launch::async, [&] {
        auto c = server->Client();
        return PostJson(
            c, "/api/scores",
            Submission(ticket.id, "late", game.gameOvers[0], game.recording, kSimulationVersion));
    });
    // Gives the submission time to reach the server before the stop.
    std::this_thread::sleep_for(150ms);
    const auto start = std::chrono::steady_clock::now();
    const int status = server->Stop();
    // Taken before the join, so the dripper's last sleep does not count.
    const auto took = std::chrono::steady_clock::now() - start;
    dripping = false;
    dripper.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server->Log();
    EXPECT_LT(took, 5s);
    const Reply answer = reply.get();
    EXPECT_EQ(answer.status, 201) << answer.text;
}

TEST_F(Hostile, AStoreThatFailsGivesTheTablePageInWordsAndTheInterfaceJson)
{
    auto server = Start({});
    const int port = server->Port();
    // Shows that the page works first, so the later failure comes from the missing table.
    ASSERT_EQ(
        StatusOf(Exchange(port, "GET /scores HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")),
        200);
    // The table goes away under the server.
    sqlite3* db = nullptr;
    // A second connection to the same database file, opened while the server is running.
    ASSERT_EQ(sqlite3_open(database_.Where().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, "ALTER TABLE entries RENAME TO entries_gone", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    const std::string page =
        Exchange(port, "GET /scores HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The same fault has two forms: a reader of the page gets HTML with 503, with the framing rule
    // still set, and a caller of the interface gets JSON with 500.
    EXPECT_EQ(StatusOf(page), 503) << page.substr(0, 300);
    EXPECT_NE(page.find("Content-Type: text/html"), std::string::npos) << page.substr(0, 300);
    EXPECT_NE(page.find("frame-ancestors 'none'"), std::string::npos);
    EXPECT_NE(page.find("<html"), std::string::npos);
    const std::string api =
        Exchange(port, "GET /api/scores HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(api), 500) << api.substr(0, 300);
    EXPECT_EQ(ReasonOf(api), "internal");
}

TEST(HttpLimitOptions, ABadValueIsOneLineNamingTheOption)
{
    // Zero, no number, too small, too large, negative, an exponent, and an option with its value
    // left out.
    for (const char* args :
         {"--max-connections 0", "--max-connections-per-address x", "--max-header-bytes 10",
          "--max-header-fields 99999999", "--max-body-bytes -1", "--header-timeout 0",
          "--body-timeout 1e3", "--idle-timeout", "--send-timeout 99999", "--io-threads 65"}) {
        const CommandResult run =
            RunCommand(std::string(KORVALD_SCORES_BINARY) + " " + args, args, 10s);
        EXPECT_EQ(run.exitCode, 2) << args << ": " << run.output;
        // Without a space, as in "--idle-timeout", find gives npos and substr keeps the whole
        // text.
        const std::string option = std::string(args).substr(0, std::string(args).find(' '));
        EXPECT_NE(run.output.find(option), std::string::npos) << args << ": " << run.output;
        // The first line break is also the last character, so there is exactly one line. Empty
        // output would pass this comparison too; the search for the option's name catches it.
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << args << ": " << run.output;
    }
    const CommandResult help =
        RunCommand(std::string(KORVALD_SCORES_BINARY) + " --help", "help", 10s);
    for (const char* shown : {"--max-connections N  connections held at once (default 4096)",
                              "(default 16384)", "(default 2113536)", "--io-threads N"}) {
        EXPECT_NE(help.output.find(shown), std::string::npos) << shown;
    }
}

}  // namespace
