// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The score server's HTTP interface over a store and a pool of verifying workers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scores/HttpServer.h"

namespace scores {

class Store;
class WorkerPool;

struct ServerSettings {
    bool relaxRealTime = false;  // tests only: accept games sooner than playable
    std::string testClockFile;   // tests only: the time is this file's number of ms
    int64_t ticketLifetimeMs = 24 * 3600 * 1000;
    int64_t rateLimit = 60;  // tickets, and submissions, per address per minute
    std::string site;        // the browser build's folder, served at /; empty: none
    // The HTTP layer's limits. Bodies larger than its cap (a recording at its own cap,
    // escaped in JSON, plus the other fields) are refused before they are read.
    HttpLimits http;
};

class ScoreServer {
public:
    ScoreServer(Store& store, WorkerPool& pool, ServerSettings settings);
    ~ScoreServer();

    // Binds; false with a message when the address cannot be used. Port 0 picks a free one.
    bool Bind(const std::string& host, int port, std::string& error);
    int Port() const { return http_->Port(); }
    // Serves until Stop; requests under way are finished first.
    void Serve();
    void Stop();

    struct Route;

private:
    void Routes();
    HttpResponse Answer(const HttpRequest& request);
    // Now, in microseconds since 1970: the system's, or the test clock's.
    int64_t NowUs() const;
    int64_t NowMs() const { return NowUs() / 1000; }
    Store& store_;
    WorkerPool& pool_;
    ServerSettings settings_;
    std::vector<Route> routes_;
    std::string dailySecret_;  // never logged nor served
    std::unique_ptr<HttpServer> http_;
};

}  // namespace scores
