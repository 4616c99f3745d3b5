// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// korvald-scores: the score table that plays every submitted game again before it lists
// it.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "io/StandardStreams.h"
#include "scores/Admin.h"
#include "scores/Recording.h"
#include "scores/Server.h"
#include "scores/Store.h"
#include "scores/Sweeper.h"
#include "scores/VerifyCommand.h"
#include "scores/WorkerPool.h"

namespace {

// The limits' defaults are written from the defaults themselves, so --help stays true.
std::string Usage()
{
    // A default-constructed HttpLimits is the source of the figures spliced in below. The other
    // defaults (port 8080, 60 a minute, 86400 seconds) are plain text here, so a change to one of
    // them has to be made in this text too.
    const scores::HttpLimits d;
    // Generic because the limits differ in type: some are plain ints, others sizes.
    const auto n = [](auto value) { return std::to_string(value); };
    // Whole seconds by integer division, so a default of 2500 ms would be shown as 2. Keep the
    // timeout defaults at multiples of 1000.
    const auto s = [](int ms) { return std::to_string(ms / 1000); };
    return "Usage: korvald-scores [OPTION]...\n"
           "       korvald-scores verify FILE\n"
           "       korvald-scores admin [--db WHERE] COMMAND   (the operator's commands: admin "
           "--help)\n"
           "Serves a table of proven Korvald scores: every submitted game is played again with\n"
           "the game's own code before it is listed.\n"
           "\n"
           "  --bind ADDRESS       the address to listen on (default 127.0.0.1, this machine "
           "only)\n"
           "  --port N             the port (default 8080; 0 picks a free one)\n"
           "  --db WHERE           a SQLite file (default ./scores.db) or a PostgreSQL\n"
           "                       connection string (postgresql://...)\n"
           "  --art FOLDER         the game's art (default: art beside this program, else ./art)\n"
           "  --site FOLDER        also serve the browser build from FOLDER at / (scripts/web.sh\n"
           "                       builds it into build-web/site); the table page is at /scores\n"
           "  --workers N          games checked at once, each in a process of its own\n"
           "                       (default: the machine's cores)\n"
           "  --queue N            submissions that may wait for a checker; more are answered\n"
           "                       'busy' (default: 4 per worker)\n"
           "  --rate-limit N       tickets, and submissions, per address per minute (default 60)\n"
           "  --ticket-lifetime S  seconds a ticket stays valid (default 86400)\n"
           "\n"
           "Limits of the HTTP layer (a request past one is refused before its bytes are held):\n"
           "  --max-connections N  connections held at once (default " +
           n(d.maxConnections) +
           "); more are\n"
           "                       answered 503 too_many_connections at once\n"
           "  --max-connections-per-address N\n"
           "                       connections from one address (default " +
           n(d.maxConnectionsPerAddress) +
           ")\n"
           "  --max-header-bytes N the request line and headers together (default " +
           n(d.maxHeaderBytes) +
           ")\n"
           "  --max-header-fields N\n"
           "                       header fields of a request (default " +
           n(d.maxHeaderFields) +
           ")\n"
           "  --max-body-bytes N   a request's body, fixed or chunked (default " +
           n(d.maxBodyBytes) +
           ")\n"
           "  --max-form-bytes N   a form-encoded body (default " +
           n(d.maxFormBodyBytes) +
           ")\n"
           "  --header-timeout S   seconds from a request's first byte to its headers' end\n"
           "                       (default " +
           s(d.headerTimeoutMs) +
           ")\n"
           "  --body-timeout S     seconds for a request's whole body (default " +
           s(d.bodyTimeoutMs) +
           ")\n"
           "  --idle-timeout S     seconds a kept-alive connection waits for a request\n"
           "                       (default " +
           s(d.idleTimeoutMs) +
           ")\n"
           "  --send-timeout S     seconds for an answer to be taken (default " +
           s(d.writeTimeoutMs) +
           ")\n"
           "  --io-threads N       threads reading and writing connections (default " +
           n(d.ioThreads) +
           ")\n"
           "\n"
           "  --relax-real-time    FOR TESTS ONLY: accept games submitted sooner than they could\n"
           "                       have been played (20 ms a frame); never use it for a real "
           "table\n"
           "  --test-clock-file FILE  FOR TESTS ONLY: the time is the number in FILE\n"
           "                       (milliseconds since 1970, read at each request), not the\n"
           "                       system's; never use it for a real table\n"
           "  --help               show this and exit\n"
           "\n"
           "'verify FILE' checks one recording offline as the server does and prints each game\n"
           "over, 'game N: score S at frame F' (exit 0), or why it cannot (exit 1).\n"
           "\n"
           "Recordings are capped at 180000 frames (one hour) and 1 MiB. SIGTERM or SIGINT stop\n"
           "the server once started submissions are done.\n";
}

// What the command line sets, filled in by the option loop in main. An empty art folder, zero
// workers and a negative queue mean "not given"; main replaces them after the loop, when the
// values they depend on are known.
struct Options {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string db = "scores.db";
    std::string art;
    int workers = 0;
    // Zero cannot mean "not given" here, because --queue 0 is a valid request for no waiting
    // places.
    int queue = -1;
    scores::ServerSettings settings;
};

// Succeeds only when the whole text is one decimal number within low and high, both included.
// "80x" fails because parsing stops before the end, "+80" and " 80" because from_chars takes
// neither a plus sign nor leading blanks, and a number too big for 64 bits through the error code.
// A number that is merely out of range has already been stored in value, so callers must not use
// it after false.
bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && value >= low && value <= high;
}

// Prints the complaint and hands back 2, the exit status for a wrong command line or a missing
// folder. Failures to open the database or bind the address exit with 1 instead.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "korvald-scores: %s\n", message.c_str());
    return 2;
}

std::string DefaultArt(const char* argv0)
{
    // The error_code overload keeps an unreadable /proc from throwing; the relative folder is the
    // answer then.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // The link names the real executable, however it was started: for /opt/game/korvald-scores the
    // folder tried is /opt/game/art.
    if (!error && std::filesystem::is_directory(self.parent_path() / "art")) {
        return (self.parent_path() / "art").string();
    }
    (void)argv0;
    // Relative to the working directory and not checked here; main refuses to start if no such
    // folder exists.
    return "art";
}

}  // namespace

int main(int argc, char** argv)
{
    // A closed standard error would otherwise be the next file opened (the database),
    // and every line logged would be written into it.
    io::OpenClosedStandardStreams();
    std::vector<std::string> args(argv + 1, argv + argc);
    // The sub-commands are told apart by the first argument before any option is parsed, and each
    // returns from here, so none of them opens a socket or changes signal handling in this
    // function. With any other number of arguments, --verify-worker falls through to the option
    // loop and is refused as unknown.
    if (args.size() == 2 && args[0] == "--verify-worker") return scores::RunVerifyWorker(args[1]);
    // Only the first word counts, so server options cannot stand before admin. Everything after it
    // is passed on unparsed.
    if (!args.empty() && args[0] == "admin")
        return scores::RunAdmin({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "verify") {
        if (args.size() != 2) return Fail("verify needs one recording: korvald-scores verify FILE");
        return scores::RunVerifyCommand(args[1]);
    }

    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        // A reference to this element, not to whatever i points at: it still names the option
        // after value() has moved i on, which the timeout message relies on.
        const std::string& name = args[i];
        // Takes the next argument as the option's value and advances i, so the loop does not read
        // it again as an option. It is taken whatever it looks like: "--db --help" sets the
        // database to "--help". At the end of the line it returns false and leaves out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // False covers a missing value, text that is not a number and a number outside the range
        // alike, so one message per option must suit all three.
        auto number = [&](int64_t low, int64_t high, int64_t& out) {
            std::string text;
            return value(text) && ParseInt(text, low, high, out);
        };
        int64_t n = 0;
        if (name == "--help" || name == "-h") {
            std::fputs(Usage().c_str(), stdout);
            return 0;
        } else if (name == "--bind") {
            if (!value(o.bind) || o.bind.empty()) return Fail("--bind needs an address");
        } else if (name == "--port") {
            // 0 is let through: the system then picks the port, and the line printed at start
            // shows the real one.
            if (!number(0, 65535, n)) return Fail("--port needs a number from 0 to 65535");
            o.port = static_cast<int>(n);
        } else if (name == "--db") {
            if (!value(o.db) || o.db.empty())
                return Fail("--db needs a file or a connection string");
        } else if (name == "--art") {
            if (!value(o.art) || o.art.empty()) return Fail("--art needs a folder");
        } else if (name == "--site") {
            if (!value(o.settings.site) || o.settings.site.empty())
                return Fail("--site needs a folder");
        } else if (name == "--workers") {
            // The lower bound of 1 keeps 0 free as the mark for "not given".
            if (!number(1, 256, n)) return Fail("--workers needs a number from 1 to 256");
            o.workers = static_cast<int>(n);
        } else if (name == "--queue") {
            if (!number(0, 10000, n)) return Fail("--queue needs a number from 0 to 10000");
            o.queue = static_cast<int>(n);
        } else if (name == "--rate-limit") {
            if (!number(1, 1'000'000, n)) return Fail("--rate-limit needs a number from 1 on");
            o.settings.rateLimit = n;
        } else if (name == "--ticket-lifetime") {
            if (!number(0, 365LL * 86400, n)) return Fail("--ticket-lifetime needs seconds");
            // The multiplication is done in 64 bits: the longest lifetime allowed, 365 days, is
            // 31,536,000,000 ms, more than a 32-bit int holds.
            o.settings.ticketLifetimeMs = n * 1000;
        } else if (name == "--max-connections") {
            if (!number(1, 1'000'000, n)) return Fail("--max-connections needs a number from 1");
            o.settings.http.maxConnections = static_cast<int>(n);
        } else if (name == "--max-connections-per-address") {
            if (!number(1, 1'000'000, n))
                return Fail("--max-connections-per-address needs a number from 1");
            o.settings.http.maxConnectionsPerAddress = static_cast<int>(n);
        } else if (name == "--max-header-bytes") {
            if (!number(1024, 1 << 20, n))
                return Fail("--max-header-bytes needs a number from 1024 to 1048576");
            o.settings.http.maxHeaderBytes = static_cast<size_t>(n);
        } else if (name == "--max-header-fields") {
            if (!number(8, 10'000, n))
                return Fail("--max-header-fields needs a number from 8 to 10000");
            o.settings.http.maxHeaderFields = static_cast<size_t>(n);
        } else if (name == "--max-body-bytes") {
            if (!number(1024, 1 << 30, n))
                return Fail("--max-body-bytes needs a number from 1024 to 1073741824");
            o.settings.http.maxBodyBytes = static_cast<size_t>(n);
        } else if (name == "--max-form-bytes") {
            if (!number(0, 1 << 30, n)) return Fail("--max-form-bytes needs a number from 0");
            o.settings.http.maxFormBodyBytes = static_cast<size_t>(n);
        } else if (name == "--header-timeout" || name == "--body-timeout" ||
                   name == "--idle-timeout" || name == "--send-timeout") {
            if (!number(1, 3600, n)) return Fail(name + " needs seconds from 1 to 3600");
            // At most 3600 * 1000 = 3,600,000, which fits an int.
            const int ms = static_cast<int>(n * 1000);
            // The chain of conditions below yields the member itself, not a copy, so the
            // assignment at its end writes into the limits. The last branch is --send-timeout, the
            // only name left; a fifth timeout option needs a branch of its own or it would land
            // there.
            auto& limits = o.settings.http;
            (name == "--header-timeout" ? limits.headerTimeoutMs
             : name == "--body-timeout" ? limits.bodyTimeoutMs
             : name == "--idle-timeout" ? limits.idleTimeoutMs
                                        : limits.writeTimeoutMs) = ms;
        } else if (name == "--io-threads") {
            if (!number(1, 64, n)) return Fail("--io-threads needs a number from 1 to 64");
            o.settings.http.ioThreads = static_cast<int>(n);
        } else if (name == "--relax-real-time") {
            o.settings.relaxRealTime = true;
        } else if (name == "--test-clock-file") {
            if (!value(o.settings.testClockFile) || o.settings.testClockFile.empty())
                return Fail("--test-clock-file needs a file");
        } else {
            // There are no positional arguments, so a stray word ends up here as well.
            return Fail("unknown option '" + name + "' (see --help)");
        }
    }
    // hardware_concurrency may return 0 when the count is unknown; max turns that into one worker.
    if (o.workers == 0)
        o.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Must follow the choice of workers. On four cores with neither option given, that is 4
    // workers and 16 waiting places, and the handler threads set below come to 4 + 16 + 8 = 28.
    if (o.queue < 0) o.queue = 4 * o.workers;
    if (o.art.empty()) o.art = DefaultArt(argv[0]);
    if (!std::filesystem::is_directory(o.art))
        return Fail("no art folder at " + o.art + " (--art)");
    // An empty site means the option was not given, and no build is required then. A wrong folder
    // is reported now, at start, instead of showing up in a visitor's browser.
    if (!o.settings.site.empty() &&
        !std::filesystem::is_regular_file(o.settings.site + "/index.html")) {
        return Fail("no browser build in " + o.settings.site +
                    " (--site: a folder with index.html)");
    }
    // Enough threads for the routes that reads are answered while every checker is busy.
    o.settings.http.handlerThreads = o.workers + o.queue + 8;
    // Every connection is a descriptor: take what the system allows, and hold no more
    // connections than that leaves room for (the checkers' pipes, the database, the site).
    rlimit files{};
    // If the limit cannot be read, the connection limit stays as configured.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // A process may raise its soft limit as far as the hard one without special rights.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        // Read back because the raise may have been refused; the sum below must use the limit
        // really in force.
        getrlimit(RLIMIT_NOFILE, &files);
        // Descriptors kept for everything that is not a connection: 64 in general and 4 for each
        // worker, so 80 with 4 workers.
        const rlim_t spare = 64 + 4 * static_cast<rlim_t>(o.workers);
        auto& limits = o.settings.http;
        // With 1024 files, 4 workers and 1000 connections asked for, 1000 + 80 is over 1024, so
        // the limit drops to 1024 - 80 = 944.
        if (files.rlim_cur != RLIM_INFINITY &&
            static_cast<rlim_t>(limits.maxConnections) + spare > files.rlim_cur) {
            // rlim_t is unsigned, so the subtraction is made only when it cannot wrap; a system
            // with hardly any descriptors still gets one connection.
            limits.maxConnections =
                static_cast<int>(files.rlim_cur > spare ? files.rlim_cur - spare : 1);
            std::fprintf(
                stderr, "korvald-scores: %d connections at most, as the system allows %llu files\n",
                limits.maxConnections, static_cast<unsigned long long>(files.rlim_cur));
        }
    }

    // Stop signals are taken by one thread of their own; every other thread blocks them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // A hangup, such as a closed terminal, stops the server the same way as SIGTERM.
    sigaddset(&stops, SIGHUP);
    // Has to come before anything below starts a thread: new threads inherit the mask, and a
    // thread without it could take the signal and end the process by its default action.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // Writing to a connection or pipe whose other end has closed then fails with an error at that
    // call instead of killing the whole server.
    signal(SIGPIPE, SIG_IGN);

    // Declared ahead of the sweeper, the pool and the server, and so destroyed after them, since
    // locals go in reverse order. The sweeper and the server are both handed this store by
    // reference.
    std::unique_ptr<scores::Store> store;
    scores::Durability durability;
    // Opening the database reports failure by throwing; here that becomes one line and exit status
    // 1.
    try {
        store = scores::OpenStore(o.db);
        durability = store->CommitDurability();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvald-scores: %s\n", error.what());
        return 1;
    }
    // Only a warning: the server goes on with the database as it is set up.
    if (!durability.durable) {
        std::fprintf(stderr,
                     "korvald-scores: warning: the database may lose what it has just answered "
                     "201 for when the machine loses power (%s)\n",
                     durability.settings.c_str());
    }
    scores::Sweeper sweeper(*store, o.settings.ticketLifetimeMs);
    // The running executable's own path, since argv[0] may be a bare name found through PATH.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    scores::WorkerPool pool(program, o.art, o.workers, o.queue);
    scores::ScoreServer server(*store, pool, o.settings);
    std::string error;
    // Bound before the address is announced, so a port already in use ends the program without a
    // misleading "serving" line.
    if (!server.Bind(o.bind, o.port, error)) {
        std::fprintf(stderr, "korvald-scores: %s\n", error.c_str());
        return 1;
    }
    // A prefix test that only chooses the wording below. A PostgreSQL connection string is not
    // printed, because it may contain a password.
    const bool postgres = o.db.rfind("postgres", 0) == 0;
    std::printf("korvald-scores: serving http://%s:%d/ from %s, %d checkers\n", o.bind.c_str(),
                server.Port(), postgres ? "PostgreSQL" : ("SQLite " + o.db).c_str(), o.workers);
    // Standard output is fully buffered when it is a pipe or a file; without the flush, a script
    // waiting for this line to learn the port would not see it.
    std::fflush(stdout);

    // The two flags tell the two ways of ending apart: signalled is set by the stopper once a
    // signal has arrived, served by this thread once Serve has returned.
    std::atomic<bool> signalled = false;
    std::atomic<bool> served = false;
    // Started after the mask was set, because sigwait needs its signals blocked. It refers to
    // server and both flags, so it must be joined before they go out of scope.
    std::thread stopper([&server, &signalled, &served, stops] {
        int signal = 0;
        sigwait(&stops, &signal);
        signalled = true;
        // Serve had already ended, so there is nothing left to stop; this is the path taken when
        // the main thread sends the wake-up signal itself.
        if (served) return;
        std::fprintf(stderr, "korvald-scores: stopping, finishing started submissions\n");
        // A stop that comes before the server has begun to listen would be lost: ask
        // again until it has ended.
        while (!served) {
            server.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // Blocks here until the stopper's call to Stop takes effect or the socket fails.
    server.Serve();
    // Ends the stopper's loop, which would otherwise keep calling Stop and never let the join
    // return.
    served = true;
    // Serve ends without a signal only when the socket failed: wake the stopper then.
    if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
    // Destroying a thread object that is still joinable would terminate the program.
    stopper.join();
    std::fprintf(stderr, "korvald-scores: stopped\n");
    return 0;
}
