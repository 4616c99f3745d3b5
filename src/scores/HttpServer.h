// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The score server's HTTP/1.1 layer, made for the open internet: event-driven (Boost.Beast
// on Boost.Asio), so an idle or slow connection costs a buffer, never a thread. A few
// threads read and write every connection; the routes, which wait on the store and on
// the checkers, run on a bounded pool of their own and post their answer back. Every
// limit is enforced before the bytes past it are held.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scores/ClientAddress.h"
#include "scores/HttpMessage.h"

namespace scores {

struct HttpLimits {
    size_t maxHeaderBytes = 16 * 1024;  // the request line and every header, together
    size_t maxHeaderFields = 100;
    size_t maxBodyBytes = (2u << 20) + 16384;  // fixed and chunked bodies alike
    size_t maxFormBodyBytes = 8 * 1024;        // application/x-www-form-urlencoded
    int headerTimeoutMs = 10'000;              // from the first byte of a request to its blank line
    int bodyTimeoutMs = 30'000;                // for the whole body
    int idleTimeoutMs = 5'000;    // a kept-alive connection's wait for its next request
    int writeTimeoutMs = 30'000;  // for the whole answer
    int maxConnections = 4096;
    int maxConnectionsPerAddress = 64;
    int ioThreads = 0;  // 0: one for each core the process may run on
    int handlerThreads = 8;  // routes under way at once
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// An answer the layer gives by itself: such a request never reaches the handler.
struct HttpRefusal {
    std::string method;  // empty when the request line was never read
    std::string path;
    std::string_view reason;
    int status = 0;
};
using RefusalCounter = std::function<void(const HttpRefusal&)>;

class HttpServer {
public:
    HttpServer(HttpLimits limits, HttpHandler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool Bind(const std::string& host, int port, std::string& error);
    // Listens on a Unix socket at `path` too (or only), the file given `mode` and, unless
    // -1, `group`. A connection there is a trusted proxy's.
    bool BindUnix(const std::string& path, int mode, int group, std::string& error);
    // Before Serve: only these peers may say whom they forward for, and they are held to
    // the cap of all connections only, not to one address's.
    void TrustProxies(std::vector<AddressRange> proxies);
    void CountRefusals(RefusalCounter counter);
    int Port() const;
    // Serves until Stop: then takes no connection more, closes those that are idle or
    // still sending a request, finishes the requests under way and returns.
    void Serve();
    // From any thread, also before Serve.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scores
