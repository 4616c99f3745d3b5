// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Server.h"

#include <sys/random.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>

#include "game/SimulationVersion.h"
#include "io/FileReader.h"
#include "scores/Daily.h"
#include "scores/EntriesJson.h"
#include "scores/PlayerPage.h"
#include "scores/SiteFiles.h"
#include "scores/Store.h"
#include "scores/Submission.h"
#include "scores/SubmitChecks.h"
#include "scores/TablePage.h"
#include "scores/WorkerPool.h"

namespace scores {
namespace {

using nlohmann::json;

// Microseconds since the system clock's epoch. This clock can be set back or forward, so two
// readings can differ by something other than the time that passed between them.
int64_t SystemNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The test clock's moment: a whole number of milliseconds, alone in its file.
std::optional<int64_t> ReadTestClock(const std::string& path)
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(path, 64, failure);
    if (!bytes) return std::nullopt;
    // The digits are gathered by hand so that a sign, a blank or a letter yields nothing instead
    // of a half-read number. "1500\n" gives 1500; "\n1500" and "15 " give nullopt. A newline ends
    // the number only once a digit has been seen, and a 17th digit is refused.
    int64_t ms = 0;
    int digits = 0;
    for (const uint8_t c : *bytes) {
        if (c == '\n' && digits > 0) break;
        if (c < '0' || c > '9' || ++digits > 16) return std::nullopt;
        ms = ms * 10 + (c - '0');
    }
    // Only an empty file gets here without a digit: it is no moment, rather than moment 0.
    if (digits == 0) return std::nullopt;
    return ms;
}

// Gives two hex digits for each random byte, so RandomHex(16), a ticket's id, is 32 characters
// long.
std::string RandomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    size_t got = 0;
    // getrandom may hand over fewer bytes than asked for, so each turn asks only for the rest and
    // writes it behind what is already there.
    while (got < bytes) {
        const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : raw) {
        // A plain char may be signed, so each byte is made unsigned before it is split: 0xa7 gives
        // index 10 and then 7, "a7".
        hex += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// A seed is taken only from a call that filled all four of its bytes; after anything else the
// whole seed is drawn again.
uint32_t RandomSeed()
{
    uint32_t seed = 0;
    while (getrandom(&seed, sizeof seed, 0) != sizeof seed) {
    }
    return seed;
}

// The start of today, or of this week (Monday), in UTC.
int64_t PeriodStartMs(const std::string& period, int64_t now)
{
    // Zero is the epoch, so "all" reaches back before every entry made since 1970. Any word but
    // "all" and "day" is treated as a week below; callers therefore check the period first and
    // send "daily" to BestOfDay instead.
    if (period == "all") return 0;
    const int64_t day = 24 * 3600 * 1000;
    const int64_t today = now - now % day;
    if (period == "day") return today;
    // Days since the epoch become a weekday with Monday as 0: day 0 gives 3, a Thursday. Day 10
    // gives (10 + 3) % 7 = 6, a Sunday, so its week starts on day 4, Monday 5 January 1970.
    const int64_t weekday = (today / day + 3) % 7;  // 1970-01-01 was a Thursday
    return today - weekday * day;
}

// For a body that is JSON text already, as the entry and player writers produce it. It is taken by
// value so that a caller can move a long list in, and it is closed with a line break.
void SendJsonText(HttpResponse& res, int status, std::string body)
{
    res.status = status;
    body += '\n';
    res.contentType = "application/json";
    res.body = std::move(body);
}

// Text that is not valid UTF-8 would make dump throw by default; with the replace handler such
// bytes become U+FFFD and the answer still goes out. The -1 keeps the JSON on one line.
void SendJson(HttpResponse& res, int status, const json& body)
{
    SendJsonText(res, status, body.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The table page allows no script, no frame and nothing from elsewhere.
void SendHtml(HttpResponse& res, int status, const std::string& html)
{
    res.status = status;
    res.SetHeader("Content-Security-Policy",
                  "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; "
                  "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    res.SetHeader("Referrer-Policy", "no-referrer");
    res.contentType = "text/html; charset=utf-8";
    res.body = html;
}

// The game page runs its own scripts and WebAssembly, fetches its own files and the
// server's API, and plays its own songs; it loads nothing from elsewhere and is never
// shown inside another site's frame.
constexpr const char* kGamePagePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' "
    "'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self' data: "
    "blob:; "
    "worker-src 'self'; manifest-src 'self'; object-src 'none'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'none'";

// Turns a response into a refusal while keeping the headers set on it so far. Callers rely on
// this: they set Retry-After first and then call Send, and a plain assignment of RefusalResponse
// would drop it.
void Send(HttpResponse& res, const Refusal& refusal)
{
    const auto headers = std::move(res.headers);
    res = RefusalResponse(refusal);
    res.headers = headers;
}

// A whole non-negative number from a query parameter, within bounds.
std::optional<int64_t> QueryNumber(const HttpRequest& req, const char* key, int64_t fallback,
                                   int64_t low, int64_t high)
{
    // A missing parameter gives the fallback, which is not held against low and high. A parameter
    // that is there but malformed or out of bounds gives nullopt, so a caller can refuse it
    // instead of quietly using the default.
    if (!req.HasParam(key)) return fallback;
    const std::string text = req.Param(key);
    // Twelve digits are at most 999,999,999,999, so the sum below cannot overflow before the
    // bounds are checked.
    if (text.empty() || text.size() > 12) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Reads an entry's id from an address or a query. Eighteen digits always fit an int64_t, so no
// overflow check is needed; callers treat nullopt like an id that no entry has.
std::optional<int64_t> EntryId(const std::string& text)
{
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

using Matches = std::smatch;

// One address the server answers. The pattern has to match the whole path, and its groups reach
// the answer as Matches. These point into the request's path, so an answer must copy what it wants
// to keep after the request is gone.
struct ScoreServer::Route {
    std::string method;
    std::regex pattern;
    std::function<void(const HttpRequest&, const Matches&, HttpResponse&)> answer;
};

ScoreServer::ScoreServer(Store& store, WorkerPool& pool, ServerSettings settings)
    : store_(store), pool_(pool), settings_(std::move(settings))
{
    // Both the daily tickets and /api/daily derive their seed from this secret, so it has to be in
    // place before the first request. The store is handed a new secret, but the one it returns is
    // what counts.
    dailySecret_ = store_.DailySecret(NewDailySecret());
    // The routes are added before the HTTP server exists, so no request can meet a list that is
    // still growing. Answer only reads it afterwards.
    Routes();
    http_ = std::make_unique<HttpServer>(
        settings_.http, [this](const HttpRequest& request) { return Answer(request); });
}

// Defined here because Route is complete only in this file, and destroying the list of routes
// needs the complete type.
ScoreServer::~ScoreServer() = default;

bool ScoreServer::Bind(const std::string& host, int port, std::string& error)
{
    return http_->Bind(host, port, error);
}

void ScoreServer::Serve() { http_->Serve(); }

int64_t ScoreServer::NowUs() const
{
    // The test clock's file is read again at each call, so a test can move time while the server
    // runs. It also means that two calls within one request may give different moments.
    if (settings_.testClockFile.empty()) return SystemNowUs();
    // A test clock that cannot be read is no moment to play with: the system's is.
    const std::optional<int64_t> ms = ReadTestClock(settings_.testClockFile);
    return ms ? *ms * 1000 : SystemNowUs();
}
void ScoreServer::Stop() { http_->Stop(); }

// The first route whose method and whole path match, in the order they were added.
HttpResponse ScoreServer::Answer(const HttpRequest& request)
{
    HttpResponse response;
    Matches matches;
    for (const Route& route : routes_) {
        if (route.method == request.method &&
            std::regex_match(request.path, matches, route.pattern)) {
            route.answer(request, matches, response);
            return response;
        }
    }
    // Reached when no route fits, which includes a known path asked for with another method.
    Send(response, Refuse(ReasonNamed("not_found")));
    return response;
}

void ScoreServer::Routes()
{
    // Helpers of this function are captured by value in the routes, since the routes outlive this
    // call; a reference to a local would dangle by the first request. Order matters too, because
    // Answer takes the first match.
    const auto Add = [this](const char* method, const char* pattern, auto answer) {
        routes_.push_back({method, std::regex(pattern), std::move(answer)});
    };
    // True when the address has sent more requests of this kind than the limit allows.
    auto limited = [this](const HttpRequest& req, HttpResponse& res, const char* kind) {
        // Requests are counted per address and kind, so asking for tickets does not use up the
        // allowance for submissions. On true the refusal is already written and the caller must
        // return at once.
        const RateAnswer answer =
            store_.CountRequest(req.remoteAddress, kind, NowMs(), settings_.rateLimit);
        if (answer.allowed) return false;
        // Retry-After is in whole seconds and is rounded up, so that a client does not come back
        // too early: 1500 ms gives 2, and 1 ms gives 1.
        res.SetHeader("Retry-After", std::to_string((answer.retryAfterMs + 999) / 1000));
        Send(res, Refuse(ReasonNamed("rate_limited")));
        return true;
    };

    Add("GET", "/api/version", [](const HttpRequest&, const Matches&, HttpResponse& res) {
        SendJson(res, 200, {{"version", kSimulationVersion}});
    });

    Add("POST", "/api/tickets",
        [this, limited](const HttpRequest& req, const Matches&, HttpResponse& res) {
            // Counted before the body is read, so malformed requests use up the allowance as well.
            if (limited(req, res, "ticket")) return;
            auto read = ReadTicketRequest(req.body);
            if (const Refusal* refusal = std::get_if<Refusal>(&read)) {
                return Send(res, *refusal);
            }
            const TicketAsked& asked = std::get<TicketAsked>(read);
            if (store_.KeyBanned(asked.key)) return Send(res, Refuse(ReasonNamed("key_banned")));
            // The clock is read once, so the ticket's moment of issue and the day of its challenge
            // cannot fall on different sides of midnight.
            const int64_t nowUs = NowUs();
            Ticket ticket{RandomHex(16), RandomSeed(), nowUs / 1000, 0, asked.key, nowUs};
            json answer;
            if (asked.daily) {
                ticket.dailyDay = DayOf(ticket.issuedMs);
                // This comes after the checks on the body and the key, so a request refused by
                // those costs no attempt. An attempt is counted when the ticket is given out, not
                // when a game is submitted.
                if (!store_.CountDailyAttempt(asked.key, ticket.dailyDay)) {
                    return Send(res, Refuse(ReasonNamed("attempts_used")));
                }
                // The random seed gives way to the day's, the same for every player. It must be
                // set before AddTicket, so that the stored ticket and the answer name the same
                // seed.
                ticket.seed = DailySeed(dailySecret_, ticket.dailyDay);
                answer["day"] = DayText(ticket.dailyDay);
            }
            store_.AddTicket(ticket);
            answer["ticket"] = ticket.id;
            answer["seed"] = ticket.seed;
            SendJson(res, 201, answer);
        });

    // Tells the day's seed without giving a ticket, so asking costs no attempt and the seed can be
    // practised freely.
    Add("GET", "/api/daily", [this](const HttpRequest&, const Matches&, HttpResponse& res) {
        const int64_t day = DayOf(NowMs());
        SendJson(res, 200,
                 {{"day", DayText(day)},
                  {"seed", DailySeed(dailySecret_, day)},
                  {"attempts", kDailyAttempts},
                  {"ends", DayEndText(day)}});
    });

    // A submission passes from cheap checks to dear ones: rate, form, ticket and claims first,
    // then the replay by the worker pool, then the comparison of its result with the claim and the
    // clock. An entry is stored only after all of them.
    Add("POST", "/api/scores",
        [this, limited](const HttpRequest& req, const Matches&, HttpResponse& res) {
            if (limited(req, res, "submission")) return;
            auto read = ReadSubmission(req.body);
            if (const Refusal* refusal = std::get_if<Refusal>(&read)) {
                return Send(res, *refusal);
            }
            const Submission& submission = std::get<Submission>(read);
            const std::string& ticketId = submission.ticket;
            const int64_t claimed = submission.score;
            const std::optional<Ticket> ticket = store_.FindTicket(ticketId);
            // Taken before the replay, so the time the checker needs is not credited to the player
            // as playing time in the too_fast check.
            const int64_t now = NowMs();
            // From here on the ticket is used without asking whether it was found, so this call
            // has to refuse a submission whose ticket is absent.
            if (const std::optional<Refusal> refusal =
                    RefuseBeforePlay(submission, ticket, now, settings_.ticketLifetimeMs, store_)) {
                return Send(res, *refusal);
            }

            // One ticket covers a run of several games in one recording. The number already
            // submitted is also the zero-based index of the game to check: after two submitted
            // games, index 2 is the third.
            const std::optional<WorkerAnswer> answer =
                pool_.Verify(submission.recording, ticket->gamesSubmitted);
            // No answer at all means busy and worth another try, hence the Retry-After; an answer
            // that is not ok means that the replay itself failed.
            if (!answer) {
                res.SetHeader("Retry-After", "2");
                return Send(res, Refuse(ReasonNamed("busy")));
            }
            if (!answer->ok) {
                return Send(res,
                            Refuse(ReasonNamed("internal"), "the game could not be played again"));
            }
            const Verification& played = answer->verification;
            if (played.outcome != Verification::Outcome::GameOver) {
                // Tells a repeated recording from an unfinished one. With two games submitted, a
                // recording with exactly two finished games holds nothing new and gets
                // ticket_used; one with a single finished game gets not_finished, naming game 3.
                // On a fresh ticket it is always not_finished.
                if (ticket->gamesSubmitted > 0 && played.gameOvers == ticket->gamesSubmitted) {
                    return Send(res, Refuse(ReasonNamed("ticket_used")));
                }
                return Send(res,
                            Refuse(ReasonNamed("not_finished"),
                                   "the recording ends before game " +
                                       std::to_string(ticket->gamesSubmitted + 1) + " is over"));
            }
            if (played.score != claimed) {
                return Send(res, Refuse(ReasonNamed("score_mismatch")));
            }
            // A game takes its frames' time to play: 20 ms a frame, less a little slack for
            // clocks and networks.
            const int64_t playable = played.frames * 20;
            // Two seconds plus a fiftieth of the playing time. For 9000 frames, playable is
            // 180,000 ms and slack 5600 ms, so a submission less than 174,400 ms after the
            // ticket's issue is too fast.
            const int64_t slack = 2000 + playable / 50;
            if (!settings_.relaxRealTime && now - ticket->issuedMs < playable - slack) {
                return Send(res, Refuse(ReasonNamed("too_fast")));
            }
            NewEntry entry{ticketId,
                           ticket->gamesSubmitted,
                           submission.name,
                           claimed,
                           played.frames,
                           NowMs(),
                           submission.recording,
                           submission.key,
                           submission.skeleton,
                           ticket->dailyDay};
            // The ticket was read before the replay, and another submission may have taken the
            // same game or name since. The outcome reported here is therefore what decides,
            // whatever the earlier checks said.
            const EntryAdded added = store_.AddEntry(entry);
            if (added.outcome == EntryAdded::Outcome::GameTaken) {
                return Send(res,
                            Refuse(ReasonNamed("ticket_used"),
                                   "this game of the ticket's run has been submitted already"));
            }
            if (added.outcome == EntryAdded::Outcome::NameTaken) {
                return Send(res,
                            Refuse(ReasonNamed("name_taken"),
                                   std::string(added.reserved
                                                   ? "this name, or one that looks the same, was "
                                                     "listed before names had keys and is kept for "
                                                     "its player"
                                                   : "this name, or one that looks the same, "
                                                     "belongs to another player") +
                                       ": choose another name (--player-name, PlayerName= or the "
                                       "page's form) and send the game again"));
            }
            const int64_t id = added.id;
            // Read back for its rank, which is known only once the entry stands among the others.
            // If it cannot be found, the answer still reports success, with rank 0.
            const std::optional<Entry> stored = store_.FindEntry(id);
            SendJson(res, 201,
                     {{"id", std::to_string(id)},
                      {"rank", stored ? stored->rank : 0},
                      {"score", claimed},
                      {"frames", played.frames},
                      {"game", entry.game + 1}});
        });

    Add("GET", "/api/scores", [this](const HttpRequest& req, const Matches&, HttpResponse& res) {
        const std::string period = req.HasParam("period") ? req.Param("period") : "all";
        const auto offset = QueryNumber(req, "offset", 0, 0, 1'000'000'000);
        const auto limit = QueryNumber(req, "limit", 100, 1, 100);
        const auto best = QueryNumber(req, "best", 0, 0, 1);
        const bool daily = period == "daily";
        const std::optional<int64_t> day =
            req.HasParam("day") ? ParseDay(req.Param("day")) : DayOf(NowMs());
        // The tests for missing values must stay ahead of *best, which may be read only when best
        // holds a number. A day given with any period but daily is refused rather than ignored.
        if ((period != "all" && period != "day" && period != "week" && !daily) || !offset ||
            !limit || !best || !day || (daily && *best == 1) || (req.HasParam("day") && !daily)) {
            return Send(res, Refuse(ReasonNamed("parse_error"),
                                    "period is all, day, week or daily (with day=YYYY-MM-DD, "
                                    "today when left out); best 0 or 1, not with daily; offset "
                                    "from 0; limit 1 to 100"));
        }
        const int64_t since = daily ? 0 : PeriodStartMs(period, NowMs());
        // Only one of the three lists is asked for. BestOfDay goes by the day, so since plays no
        // part in a daily list.
        const Page page = daily        ? store_.BestOfDay(*day, *offset, *limit)
                          : *best == 1 ? store_.BestPerPlayer(since, *offset, *limit)
                                       : store_.Best(since, *offset, *limit);
        SendJsonText(res, 200, EntriesJson(page.entries, page.total));
    });

    Add("GET", R"(/api/players/(.+))",
        [this](const HttpRequest& req, const Matches& matches, HttpResponse& res) {
            const auto offset = QueryNumber(req, "offset", 0, 0, 1'000'000'000);
            const auto limit = QueryNumber(req, "limit", 25, 1, 100);
            if (!offset || !limit) {
                return Send(res,
                            Refuse(ReasonNamed("parse_error"), "offset from 0; limit 1 to 100"));
            }
            const std::optional<PlayerPage> player =
                ReadPlayer(store_, matches[1].str(), *offset, *limit);
            if (!player) return Send(res, Refuse(ReasonNamed("not_found"), "no such player"));
            SendJsonText(res, 200, PlayerJson(*player));
        });

    // The group admits no slash, so this pattern leaves the longer /around and /recording
    // addresses to their own routes.
    Add("GET", R"(/api/scores/([^/]+))",
        [this](const HttpRequest&, const Matches& matches, HttpResponse& res) {
            const auto id = EntryId(matches[1].str());
            // A malformed id never reaches the store and gets the same not_found as an unknown
            // one.
            const auto entry = id ? store_.FindEntry(*id) : std::nullopt;
            if (!entry) return Send(res, Refuse(ReasonNamed("not_found"), "no such entry"));
            std::string body;
            AppendEntryJson(body, *entry);
            SendJsonText(res, 200, std::move(body));
        });

    Add("GET", R"(/api/scores/([^/]+)/around)",
        [this](const HttpRequest& req, const Matches& matches, HttpResponse& res) {
            const auto n = QueryNumber(req, "n", 25, 0, 100);
            if (!n) return Send(res, Refuse(ReasonNamed("parse_error"), "n is 0 to 100"));
            const auto id = EntryId(matches[1].str());
            const auto entry = id ? store_.FindEntry(*id) : std::nullopt;
            if (!entry) return Send(res, Refuse(ReasonNamed("not_found"), "no such entry"));
            SendJsonText(res, 200, EntriesJson(store_.Around(*entry, *n), std::nullopt));
        });

    Add("GET", R"(/api/scores/([^/]+)/recording)",
        [this](const HttpRequest&, const Matches& matches, HttpResponse& res) {
            const auto id = EntryId(matches[1].str());
            const auto text = id ? store_.Recording(*id) : std::nullopt;
            if (!text) return Send(res, Refuse(ReasonNamed("not_found"), "no such entry"));
            res.contentType = "text/plain; charset=utf-8";
            res.body = std::move(*text);
            res.rangeable = true;
        });

    // The table page: the best of a period a page at a time, or one entry among its
    // neighbours.
    const auto table = [this](const HttpRequest& req, HttpResponse& res) {
        // Checks its query as GET /api/scores does, but answers mistakes with a page. It has no
        // limit parameter: a page is kTableRows long.
        TableView view;
        if (req.HasParam("period")) view.period = req.Param("period");
        const auto offset = QueryNumber(req, "offset", 0, 0, 1'000'000'000);
        const bool daily = view.period == "daily";
        view.today = DayOf(NowMs());
        const std::optional<int64_t> day =
            req.HasParam("day") ? ParseDay(req.Param("day")) : view.today;
        if ((view.period != "all" && view.period != "day" && view.period != "week" && !daily) ||
            !offset || !day || (req.HasParam("day") && !daily)) {
            return SendHtml(res, 400,
                            TableErrorHtml("This table does not exist: the period is all, day, "
                                           "week or daily (with a day as YYYY-MM-DD), and the "
                                           "offset a whole number from 0."));
        }
        view.offset = *offset;
        view.day = *day;
        // An entry asked for with around takes the place of the period's list: the offset is still
        // checked but does not choose the rows, and no total is set.
        if (req.HasParam("around")) {
            const auto id = EntryId(req.Param("around"));
            const auto entry = id ? store_.FindEntry(*id) : std::nullopt;
            if (!entry) return SendHtml(res, 404, TableErrorHtml("There is no such game."));
            view.around = entry->id;
            view.entries = store_.Around(*entry, 25);
        } else {
            Page page =
                daily ? store_.BestOfDay(view.day, view.offset, kTableRows)
                      : store_.Best(PeriodStartMs(view.period, NowMs()), view.offset, kTableRows);
            view.entries = std::move(page.entries);
            view.total = page.total;
        }
        SendHtml(res, 200, TablePageHtml(view));
    };
    const auto player = [this](const HttpRequest& req, const std::string& name, HttpResponse& res) {
        const auto offset = QueryNumber(req, "offset", 0, 0, 1'000'000'000);
        if (!offset) {
            return SendHtml(res, 400, TableErrorHtml("The offset is a whole number from 0."));
        }
        const std::optional<PlayerPage> page = ReadPlayer(store_, name, *offset, kTableRows);
        if (!page) return SendHtml(res, 404, TableErrorHtml("Nobody plays under that name."));
        SendHtml(res, 200, PlayerPageHtml(*page));
    };
    // A table that cannot be read now is still a page, in words, not JSON.
    const auto inWords = [](HttpResponse& res, auto page) {
        // The page is built inside the try, so an exception from the store or from the page's
        // writer ends here.
        try {
            page();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "korvald-scores: the table cannot be read: %s\n", error.what());
            // Starts from an empty response, so nothing that was filled in before the exception is
            // mixed into the error page.
            res = HttpResponse();
            SendHtml(res, 503,
                     TableErrorHtml("The table cannot be read just now. Try again in a moment."));
            res.SetHeader("Retry-After", "5");
        }
    };
    Add("GET", R"(/players/(.+))",
        [player, inWords](const HttpRequest& req, const Matches& matches, HttpResponse& res) {
            // Capturing by reference is fine here: inWords runs the page before this answer
            // returns.
            inWords(res, [&] { player(req, matches[1].str(), res); });
        });
    Add("GET", "/scores", [table](const HttpRequest& req, const Matches&, HttpResponse& res) {
        // The same fallback as inWords gives the player's page: a line on stderr and a 503 page
        // with Retry-After.
        try {
            table(req, res);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "korvald-scores: the table cannot be read: %s\n", error.what());
            res = HttpResponse();
            SendHtml(res, 503,
                     TableErrorHtml("The table cannot be read just now. Try again in a moment."));
            res.SetHeader("Retry-After", "5");
        }
    });

    // The browser build's files, when a folder is given; nothing else is served from disk.
    if (settings_.site.empty()) return;
    // This pattern matches any path, so it has to be added last; placed earlier, it would take
    // every GET from the routes behind it. An /api/ address that no other route knows also ends up
    // here when a site is set.
    Add("GET", R"(/.*)", [this](const HttpRequest& req, const Matches&, HttpResponse& res) {
        const auto path = SiteFilePath(settings_.site, req.path);
        // The file is read only when the path maps to one, and a path that maps to none is refused
        // just like a file that cannot be read. The content type below comes from the mapped path,
        // not from the requested one.
        const auto bytes = path ? ReadSiteFile(settings_.site, req.path) : std::nullopt;
        if (!bytes) return Send(res, Refuse(ReasonNamed("not_found")));
        res.contentType = SiteContentType(*path);
        res.body.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        res.rangeable = true;
        res.SetHeader("Content-Security-Policy", kGamePagePolicy);
        res.SetHeader("Referrer-Policy", "no-referrer");
    });
}

}  // namespace scores
