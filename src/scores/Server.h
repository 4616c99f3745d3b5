// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The score server's HTTP interface over a store and a pool of verifying workers.
#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace scores {

class Store;
class WorkerPool;

struct ServerSettings {
    bool relaxRealTime = false;  // tests only: accept games sooner than playable
    int64_t ticketLifetimeMs = 24 * 3600 * 1000;
    int64_t rateLimit = 60;  // tickets, and submissions, per address per minute
    int threads = 8;         // threads answering requests
    std::string site;        // the browser build's folder, served at /; empty: none
};

// Requests larger than this are refused before they are read: a recording at its cap,
// escaped in JSON, plus the other fields.
inline constexpr size_t kMaxBodyBytes = (2u << 20) + 16384;

class ScoreServer {
public:
    ScoreServer(Store& store, WorkerPool& pool, ServerSettings settings);
    ~ScoreServer();

    // Binds; false with a message when the address cannot be used. Port 0 picks a free one.
    bool Bind(const std::string& host, int port, std::string& error);
    int Port() const { return port_; }
    // Serves until Stop; requests under way are finished first.
    void Serve();
    void Stop();

private:
    void Routes();
    std::unique_ptr<httplib::Server> http_;
    Store& store_;
    WorkerPool& pool_;
    ServerSettings settings_;
    int port_ = 0;
    int listenSocket_ = -1;
};

}  // namespace scores
