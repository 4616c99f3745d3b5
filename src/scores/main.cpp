// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// korvald-scores: the score table that plays every submitted game again before it lists
// it.
#include <signal.h>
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

#include "scores/Recording.h"
#include "scores/Server.h"
#include "scores/Store.h"
#include "scores/VerifyCommand.h"
#include "scores/WorkerPool.h"

namespace {

constexpr const char* kUsage =
    "Usage: korvald-scores [OPTION]...\n"
    "       korvald-scores verify FILE\n"
    "Serves a table of proven Korvald scores: every submitted game is played again with\n"
    "the game's own code before it is listed.\n"
    "\n"
    "  --bind ADDRESS       the address to listen on (default 127.0.0.1, this machine only)\n"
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
    "  --relax-real-time    FOR TESTS ONLY: accept games submitted sooner than they could\n"
    "                       have been played (20 ms a frame); never use it for a real table\n"
    "  --help               show this and exit\n"
    "\n"
    "'verify FILE' checks one recording offline as the server does and prints each game\n"
    "over, 'game N: score S at frame F' (exit 0), or why it cannot (exit 1).\n"
    "\n"
    "Recordings are capped at 180000 frames (one hour) and 1 MiB; request bodies at\n"
    "2 MiB + 16 KiB. SIGTERM or SIGINT stop the server once started submissions are done.\n";

struct Options {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string db = "scores.db";
    std::string art;
    int workers = 0;
    int queue = -1;
    scores::ServerSettings settings;
};

bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && value >= low && value <= high;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "korvald-scores: %s\n", message.c_str());
    return 2;
}

std::string DefaultArt(const char* argv0)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && std::filesystem::is_directory(self.parent_path() / "art")) {
        return (self.parent_path() / "art").string();
    }
    (void)argv0;
    return "art";
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--verify-worker") return scores::RunVerifyWorker(args[1]);
    if (!args.empty() && args[0] == "verify") {
        if (args.size() != 2) return Fail("verify needs one recording: korvald-scores verify FILE");
        return scores::RunVerifyCommand(args[1]);
    }

    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        auto number = [&](int64_t low, int64_t high, int64_t& out) {
            std::string text;
            return value(text) && ParseInt(text, low, high, out);
        };
        int64_t n = 0;
        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (name == "--bind") {
            if (!value(o.bind) || o.bind.empty()) return Fail("--bind needs an address");
        } else if (name == "--port") {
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
            o.settings.ticketLifetimeMs = n * 1000;
        } else if (name == "--relax-real-time") {
            o.settings.relaxRealTime = true;
        } else {
            return Fail("unknown option '" + name + "' (see --help)");
        }
    }
    if (o.workers == 0)
        o.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (o.queue < 0) o.queue = 4 * o.workers;
    if (o.art.empty()) o.art = DefaultArt(argv[0]);
    if (!std::filesystem::is_directory(o.art))
        return Fail("no art folder at " + o.art + " (--art)");
    if (!o.settings.site.empty() &&
        !std::filesystem::is_regular_file(o.settings.site + "/index.html")) {
        return Fail("no browser build in " + o.settings.site +
                    " (--site: a folder with index.html)");
    }
    // Enough threads that reads are answered while every checker is busy.
    o.settings.threads = o.workers + o.queue + 8;

    // Stop signals are taken by one thread of their own; every other thread blocks them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<scores::Store> store;
    try {
        store = scores::OpenStore(o.db);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvald-scores: %s\n", error.what());
        return 1;
    }
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    scores::WorkerPool pool(program, o.art, o.workers, o.queue);
    scores::ScoreServer server(*store, pool, o.settings);
    std::string error;
    if (!server.Bind(o.bind, o.port, error)) {
        std::fprintf(stderr, "korvald-scores: %s\n", error.c_str());
        return 1;
    }
    const bool postgres = o.db.rfind("postgres", 0) == 0;
    std::printf("korvald-scores: serving http://%s:%d/ from %s, %d checkers\n", o.bind.c_str(),
                server.Port(), postgres ? "PostgreSQL" : ("SQLite " + o.db).c_str(), o.workers);
    std::fflush(stdout);

    std::atomic<bool> signalled = false;
    std::atomic<bool> served = false;
    std::thread stopper([&server, &signalled, &served, stops] {
        int signal = 0;
        sigwait(&stops, &signal);
        signalled = true;
        if (served) return;
        std::fprintf(stderr, "korvald-scores: stopping, finishing started submissions\n");
        // A stop that comes before the server has begun to listen would be lost: ask
        // again until it has ended.
        while (!served) {
            server.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    server.Serve();
    served = true;
    // Serve ends without a signal only when the socket failed: wake the stopper then.
    if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(stderr, "korvald-scores: stopped\n");
    return 0;
}
