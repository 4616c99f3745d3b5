// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Server.h"

#include <httplib.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "game/SimulationVersion.h"
#include "io/FileReader.h"
#include "scores/EntriesJson.h"
#include "scores/SiteFiles.h"
#include "scores/Store.h"
#include "scores/Submission.h"
#include "scores/TablePage.h"
#include "scores/WorkerPool.h"

namespace scores {
namespace {

using nlohmann::json;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string RandomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    size_t got = 0;
    while (got < bytes) {
        const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : raw) {
        hex += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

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
    if (period == "all") return 0;
    const int64_t day = 24 * 3600 * 1000;
    const int64_t today = now - now % day;
    if (period == "day") return today;
    const int64_t weekday = (today / day + 3) % 7;  // 1970-01-01 was a Thursday
    return today - weekday * day;
}

void SendJsonText(httplib::Response& res, int status, std::string body)
{
    res.status = status;
    body += '\n';
    res.set_content(std::move(body), "application/json");
}

void SendJson(httplib::Response& res, int status, const json& body)
{
    SendJsonText(res, status, body.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The table page allows no script, no frame and nothing from elsewhere.
void SendHtml(httplib::Response& res, int status, const std::string& html)
{
    res.status = status;
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; "
                   "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_content(html, "text/html; charset=utf-8");
}

void Refuse(httplib::Response& res, int status, const char* reason, const std::string& message)
{
    SendJson(res, status, {{"error", reason}, {"message", message}});
}

// A whole non-negative number from a query parameter, within bounds.
std::optional<int64_t> QueryNumber(const httplib::Request& req, const char* key, int64_t fallback,
                                   int64_t low, int64_t high)
{
    if (!req.has_param(key)) return fallback;
    const std::string text = req.get_param_value(key);
    if (text.empty() || text.size() > 12) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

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

ScoreServer::ScoreServer(Store& store, WorkerPool& pool, ServerSettings settings)
    : http_(std::make_unique<httplib::Server>()), store_(store), pool_(pool), settings_(settings)
{
    const size_t threads = static_cast<size_t>(std::max(2, settings_.threads));
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_->set_payload_max_length(kMaxBodyBytes);
    http_->set_read_timeout(10, 0);
    // Keep the listening socket, to widen its queue once it listens (see Bind).
    http_->set_socket_options([this](int sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    });
    http_->set_keep_alive_timeout(15);
    // Answers go out at once, not after the client's delayed acknowledgement.
    http_->set_tcp_nodelay(true);
    http_->set_write_timeout(10, 0);
    http_->set_default_headers(
        {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}});
    // One line a request: no names, no recordings, no bodies.
    http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s %s %d %zu\n", req.remote_addr.c_str(), req.method.c_str(),
                     req.path.c_str(), res.status, res.body.size());
    });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 413) {
            Refuse(res, 413, "too_large",
                   "the request is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
        } else if (res.status == 404) {
            Refuse(res, 404, "not_found", "no such address");
        } else {
            Refuse(res, res.status, "parse_error", "the request could not be read");
        }
    });
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            std::string what = "unknown";
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            std::fprintf(stderr, "korvald-scores: internal error: %s\n", what.c_str());
            Refuse(res, 500, "internal", "the server failed; nothing was stored");
        });
    Routes();
}

ScoreServer::~ScoreServer() = default;

bool ScoreServer::Bind(const std::string& host, int port, std::string& error)
{
    port_ = port == 0 ? http_->bind_to_any_port(host.c_str())
                      : (http_->bind_to_port(host.c_str(), port) ? port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    // The library listens with a queue of five. A burst of clients overflows it, and the
    // kernel then drops their first bytes, which come again only after seconds of
    // back-off: long enough for a connection to time out unanswered. Listening again
    // on the same socket only widens its queue.
    if (listenSocket_ >= 0 && ::listen(listenSocket_, SOMAXCONN) != 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    return true;
}

void ScoreServer::Serve() { http_->listen_after_bind(); }
void ScoreServer::Stop() { http_->stop(); }

void ScoreServer::Routes()
{
    // True when the address has sent more requests of this kind than the limit allows.
    auto limited = [this](const httplib::Request& req, httplib::Response& res, const char* kind) {
        const RateAnswer answer =
            store_.CountRequest(req.remote_addr, kind, NowMs(), settings_.rateLimit);
        if (answer.allowed) return false;
        res.set_header("Retry-After", std::to_string((answer.retryAfterMs + 999) / 1000));
        Refuse(res, 429, "rate_limited", "too many requests from this address; try again soon");
        return true;
    };

    http_->Get("/api/version", [](const httplib::Request&, httplib::Response& res) {
        SendJson(res, 200, {{"version", kSimulationVersion}});
    });

    http_->Post("/api/tickets",
                [this, limited](const httplib::Request& req, httplib::Response& res) {
                    if (limited(req, res, "ticket")) return;
                    Ticket ticket{RandomHex(16), RandomSeed(), NowMs(), 0};
                    store_.AddTicket(ticket);
                    SendJson(res, 201, {{"ticket", ticket.id}, {"seed", ticket.seed}});
                });

    http_->Post("/api/scores", [this, limited](const httplib::Request& req,
                                               httplib::Response& res) {
        if (limited(req, res, "submission")) return;
        auto read = ReadSubmission(req.body);
        if (const Refusal* refusal = std::get_if<Refusal>(&read)) {
            return Refuse(res, refusal->status, refusal->reason, refusal->message);
        }
        const Submission& submission = std::get<Submission>(read);
        const std::string& ticketId = submission.ticket;
        const int64_t claimed = submission.score;
        const std::optional<Ticket> ticket = store_.FindTicket(ticketId);
        if (!ticket) return Refuse(res, 404, "ticket_unknown", "no such ticket");
        const int64_t now = NowMs();
        if (now - ticket->issuedMs > settings_.ticketLifetimeMs) {
            return Refuse(res, 410, "ticket_expired", "the ticket has expired");
        }
        if (*submission.script.seed != ticket->seed) {
            return Refuse(res, 422, "seed_mismatch", "the recording's seed is not the ticket's");
        }

        const std::optional<WorkerAnswer> answer =
            pool_.Verify(submission.recording, ticket->gamesSubmitted);
        if (!answer) {
            res.set_header("Retry-After", "2");
            return Refuse(res, 503, "busy", "every checker is busy; try again in a moment");
        }
        if (!answer->ok) {
            return Refuse(res, 500, "internal", "the game could not be played again");
        }
        const Verification& played = answer->verification;
        if (played.outcome != Verification::Outcome::GameOver) {
            if (ticket->gamesSubmitted > 0 && played.gameOvers == ticket->gamesSubmitted) {
                return Refuse(res, 409, "ticket_used",
                              "every game of this ticket's run has been submitted");
            }
            return Refuse(res, 422, "not_finished",
                          "the recording ends before game " +
                              std::to_string(ticket->gamesSubmitted + 1) + " is over");
        }
        if (played.score != claimed) {
            return Refuse(res, 422, "score_mismatch",
                          "the recording plays into another score than the one claimed");
        }
        // A game takes its frames' time to play: 20 ms a frame, less a little slack for
        // clocks and networks.
        const int64_t playable = played.frames * 20;
        const int64_t slack = 2000 + playable / 50;
        if (!settings_.relaxRealTime && now - ticket->issuedMs < playable - slack) {
            return Refuse(res, 422, "too_fast",
                          "the game was submitted sooner than it could have been played");
        }
        NewEntry entry{ticketId, ticket->gamesSubmitted, submission.name, claimed, played.frames,
                       NowMs(),  submission.recording};
        const std::optional<int64_t> id = store_.AddEntry(entry);
        if (!id) {
            return Refuse(res, 409, "ticket_used",
                          "this game of the ticket's run has been submitted already");
        }
        const std::optional<Entry> stored = store_.FindEntry(*id);
        SendJson(res, 201,
                 {{"id", std::to_string(*id)},
                  {"rank", stored ? stored->rank : 0},
                  {"score", claimed},
                  {"frames", played.frames},
                  {"game", entry.game + 1}});
    });

    http_->Get("/api/scores", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string period = req.has_param("period") ? req.get_param_value("period") : "all";
        const auto offset = QueryNumber(req, "offset", 0, 0, 1'000'000'000);
        const auto limit = QueryNumber(req, "limit", 100, 1, 100);
        if ((period != "all" && period != "day" && period != "week") || !offset || !limit) {
            return Refuse(res, 400, "parse_error",
                          "period is all, day or week; offset from 0; limit 1 to 100");
        }
        const Page page = store_.Best(PeriodStartMs(period, NowMs()), *offset, *limit);
        SendJsonText(res, 200, EntriesJson(page.entries, page.total));
    });

    http_->Get(R"(/api/scores/([^/]+))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   const auto id = EntryId(req.matches[1]);
                   const auto entry = id ? store_.FindEntry(*id) : std::nullopt;
                   if (!entry) return Refuse(res, 404, "not_found", "no such entry");
                   std::string body;
                   AppendEntryJson(body, *entry);
                   SendJsonText(res, 200, std::move(body));
               });

    http_->Get(R"(/api/scores/([^/]+)/around)",
               [this](const httplib::Request& req, httplib::Response& res) {
                   const auto n = QueryNumber(req, "n", 25, 0, 100);
                   if (!n) return Refuse(res, 400, "parse_error", "n is 0 to 100");
                   const auto id = EntryId(req.matches[1]);
                   const auto entry = id ? store_.FindEntry(*id) : std::nullopt;
                   if (!entry) return Refuse(res, 404, "not_found", "no such entry");
                   SendJsonText(res, 200, EntriesJson(store_.Around(*entry, *n), std::nullopt));
               });

    http_->Get(R"(/api/scores/([^/]+)/recording)",
               [this](const httplib::Request& req, httplib::Response& res) {
                   const auto id = EntryId(req.matches[1]);
                   const auto text = id ? store_.Recording(*id) : std::nullopt;
                   if (!text) return Refuse(res, 404, "not_found", "no such entry");
                   res.set_content(*text, "text/plain; charset=utf-8");
               });

    // The table page: the best of a period a page at a time, or one entry among its
    // neighbours.
    http_->Get("/scores", [this](const httplib::Request& req, httplib::Response& res) {
        TableView view;
        if (req.has_param("period")) view.period = req.get_param_value("period");
        const auto offset = QueryNumber(req, "offset", 0, 0, 1'000'000'000);
        if ((view.period != "all" && view.period != "day" && view.period != "week") || !offset) {
            return SendHtml(res, 400,
                            TableErrorHtml("This table does not exist: the period is all, day "
                                           "or week, and the offset a whole number from 0."));
        }
        view.offset = *offset;
        if (req.has_param("around")) {
            const auto id = EntryId(req.get_param_value("around"));
            const auto entry = id ? store_.FindEntry(*id) : std::nullopt;
            if (!entry) return SendHtml(res, 404, TableErrorHtml("There is no such game."));
            view.around = entry->id;
            view.entries = store_.Around(*entry, 25);
        } else {
            Page page = store_.Best(PeriodStartMs(view.period, NowMs()), view.offset, kTableRows);
            view.entries = std::move(page.entries);
            view.total = page.total;
        }
        SendHtml(res, 200, TablePageHtml(view));
    });

    // The browser build's files, when a folder is given; nothing else is served from disk.
    if (settings_.site.empty()) return;
    http_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto path = SiteFilePath(settings_.site, req.path);
        if (!path) return Refuse(res, 404, "not_found", "no such address");
        io::ReadFailure failure;
        const auto bytes = io::ReadWholeFile(*path, kMaxSiteFileBytes, failure);
        if (!bytes) return Refuse(res, 404, "not_found", "no such address");
        res.set_content(reinterpret_cast<const char*>(bytes->data()), bytes->size(),
                        SiteContentType(*path));
    });
}

}  // namespace scores
