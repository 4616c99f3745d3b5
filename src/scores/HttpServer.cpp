// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/HttpServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "scores/HttpRange.h"
#include "scores/RequestLog.h"

namespace scores {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
// Once the server is stopping, the longest an answer may take to be sent.
constexpr std::chrono::seconds kStopSendLimit{3};

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool SameWord(std::string_view a, std::string_view b)
{
    return beast::iequals(beast::string_view(a.data(), a.size()),
                          beast::string_view(b.data(), b.size()));
}

bool IsFormBody(std::string_view contentType)
{
    return SameWord(Trim(contentType.substr(0, contentType.find(';'))),
                    "application/x-www-form-urlencoded");
}

// A request read into memory within the limits: the header's fields counted as they
// come, exactly one framing of the body, and the body refused the moment it passes its
// cap (a fixed length past it is refused before a byte of the body is read).
class RequestParser : public http::basic_parser<true> {
public:
    explicit RequestParser(const HttpLimits& limits) : limits_(limits)
    {
        header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
        // Beast's own check covers a fixed length past the larger cap; ours, below, the
        // cap of the body's type and every chunk.
        body_limit(limits.maxBodyBytes);
    }

    const std::string& Method() const { return method_; }
    const std::string& Target() const { return target_; }
    const http::fields& Fields() const { return fields_; }
    std::string& Body() { return body_; }
    size_t BodyCap() const { return bodyCap_; }
    // A form's body has a cap of its own, far below a submission's.
    size_t CapOfThisBody() const
    {
        const auto type = fields_.find(http::field::content_type);
        const bool form =
            type != fields_.end() && IsFormBody({type->value().data(), type->value().size()});
        return form ? limits_.maxFormBodyBytes : limits_.maxBodyBytes;
    }
    // Before a byte of the body is read: false when its length is past its cap.
    bool LengthWithinCap()
    {
        bodyCap_ = CapOfThisBody();
        return !content_length() || *content_length() <= bodyCap_;
    }

private:
    void on_request_impl(http::verb, beast::string_view method, beast::string_view target, int,
                         beast::error_code&) override
    {
        method_.assign(method.data(), method.size());
        target_.assign(target.data(), target.size());
    }

    void on_response_impl(int, beast::string_view, int, beast::error_code& ec) override
    {
        ec = http::error::bad_method;
    }

    void on_field_impl(http::field name, beast::string_view nameText, beast::string_view value,
                       beast::error_code& ec) override
    {
        if (++fieldCount_ > limits_.maxHeaderFields) {
            ec = http::error::header_limit;
            return;
        }
        // One framing only: a second Content-Length, or a Transfer-Encoding other than
        // plain chunked, is how one request hides another behind a proxy.
        if (name == http::field::content_length &&
            (fields_.count(name) > 0 || value.find(',') != beast::string_view::npos)) {
            ec = http::error::bad_content_length;
            return;
        }
        if (name == http::field::transfer_encoding &&
            (fields_.count(name) > 0 || !SameWord(Trim({value.data(), value.size()}), "chunked"))) {
            ec = http::error::bad_transfer_encoding;
            return;
        }
        fields_.insert(name, nameText, value);
    }

    void on_header_impl(beast::error_code&) override {}

    void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                           beast::error_code& ec) override
    {
        bodyCap_ = CapOfThisBody();
        if (length && *length > bodyCap_) {
            ec = http::error::body_limit;
            return;
        }
        // Room as the bytes come, not as the client promises: a thousand clients that
        // each announce two megabytes and send one byte hold a thousand small buffers.
        body_.reserve(static_cast<size_t>(std::min<std::uint64_t>(length.value_or(0), 64 * 1024)));
    }

    std::size_t on_body_impl(beast::string_view piece, beast::error_code& ec) override
    {
        return Take(piece, ec);
    }

    void on_chunk_header_impl(std::uint64_t size, beast::string_view,
                              beast::error_code& ec) override
    {
        if (size > bodyCap_ - std::min(bodyCap_, body_.size())) ec = http::error::body_limit;
    }

    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view piece,
                                   beast::error_code& ec) override
    {
        return Take(piece, ec);
    }

    void on_finish_impl(beast::error_code&) override {}

    std::size_t Take(beast::string_view piece, beast::error_code& ec)
    {
        if (body_.size() + piece.size() > bodyCap_) {
            ec = http::error::body_limit;
            return 0;
        }
        body_.append(piece.data(), piece.size());
        return piece.size();
    }

    const HttpLimits& limits_;
    std::string method_, target_;
    http::fields fields_;
    std::string body_;
    size_t fieldCount_ = 0;
    size_t bodyCap_ = limits_.maxBodyBytes;
};

// A refused connection's last moment: the answer is out and nothing more will be said,
// but what the client still sends is read (and dropped) for a moment, so that closing
// does not reset the connection before the client has read the answer (a close with
// unread bytes, or with bytes still coming, resets it). Bounded in time and bytes.
class RefusedLinger : public std::enable_shared_from_this<RefusedLinger> {
public:
    RefusedLinger(tcp::socket socket, std::atomic<int>& count)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), count_(count)
    {
        ++count_;
    }
    ~RefusedLinger() { --count_; }

    void Start()
    {
        timer_.expires_after(std::chrono::seconds(1));
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->Close();
        });
        Drain();
    }

private:
    void Drain()
    {
        socket_.async_read_some(asio::buffer(sink_),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    self->read_ += n;
                                    if (ec || self->read_ > 64 * 1024) return self->Close();
                                    self->Drain();
                                });
    }

    void Close()
    {
        beast::error_code ignored;
        timer_.cancel();
        socket_.close(ignored);
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    std::array<char, 4096> sink_{};
    size_t read_ = 0;
    std::atomic<int>& count_;
};

// Refused connections that may linger at once; past it they are closed at once.
constexpr int kMaxLingering = 512;

}  // namespace

struct HttpServer::Impl {
    class Connection;

    Impl(HttpLimits l, HttpHandler h)
        : limits(l), handler(std::move(h)), acceptor(io), blocking(std::max(1, l.handlerThreads))
    {
    }

    void Accept();
    void RefuseConnection(tcp::socket socket, const std::string& address);
    void StopNow();

    HttpLimits limits;
    HttpHandler handler;
    // Every open connection, and how many each address holds (before the loop: a
    // connection left in it at the end leaves through these).
    std::mutex mutex;
    std::list<std::weak_ptr<Connection>> connections;
    std::map<std::string, int> perAddress;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::thread_pool blocking;  // the routes: they wait on the store and the checkers
    std::optional<asio::steady_timer> acceptRetry;
    std::atomic<bool> stopping = false;
    std::atomic<int> lingering = 0;  // refused connections reading their last bytes
    int port = 0;
};

class HttpServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Impl& server, tcp::socket socket, std::string address)
        : server_(server),
          limits_(server.limits),
          stream_(std::move(socket)),
          address_(std::move(address)),
          buffer_(limits_.maxHeaderBytes + 4096),
          stopTimer_(stream_.get_executor())
    {
    }

    ~Connection()
    {
        std::lock_guard lock(server_.mutex);
        server_.connections.erase(place_);
        if (--server_.perAddress[address_] <= 0) server_.perAddress.erase(address_);
    }

    void Register(std::list<std::weak_ptr<Connection>>::iterator place) { place_ = place; }

    void Start()
    {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
    }

    // On SIGTERM: a connection waiting for or reading a request is closed now; one whose
    // request is being answered closes after its answer.
    void Stop()
    {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            if (!self->answering_) return self->Close();
            // A client that takes its answer slowly does not hold the stop for long.
            self->stopTimer_.expires_after(kStopSendLimit);
            self->stopTimer_.async_wait([self](beast::error_code ec) {
                if (!ec && self->writing_) self->Close();
            });
        });
    }

private:
    enum class Ending { KeepAlive, Close };

    void WaitForNextRequest()
    {
        if (server_.stopping) return Close();
        if (buffer_.size() > 0) return ReadHeader();  // the next request is here already
        stream_.expires_after(std::chrono::milliseconds(limits_.idleTimeoutMs));
        stream_.async_read_some(buffer_.prepare(1024),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader()
    {
        if (server_.stopping) return Close();
        parser_.emplace(limits_);
        stream_.expires_after(std::chrono::milliseconds(limits_.headerTimeoutMs));
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec)
    {
        if (ec) return OnReadError(ec);
        RequestParser& p = *parser_;
        if (p.Method() == "POST" && !p.content_length() && !p.chunked()) {
            return Refuse(scores::Refuse(ReasonNamed("length_required")));
        }
        if (!p.LengthWithinCap()) return OnReadError(http::error::body_limit);
        if (p.is_done()) return Dispatch();
        stream_.expires_after(std::chrono::milliseconds(limits_.bodyTimeoutMs));
        const auto expect = p.Fields().find(http::field::expect);
        if (expect != p.Fields().end() && beast::iequals(expect->value(), "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            return asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                                     [self = shared_from_this()](beast::error_code e, size_t) {
                                         if (e) return self->Close();
                                         self->ReadBody();
                                     });
        }
        ReadBody();
    }

    void ReadBody()
    {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (ec) return self->OnReadError(ec);
                             self->Dispatch();
                         });
    }

    void OnReadError(beast::error_code ec)
    {
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            return Refuse(scores::Refuse(
                ReasonNamed("headers_too_large"),
                "the request's headers are more than " + std::to_string(limits_.maxHeaderFields) +
                    " fields or " + std::to_string(limits_.maxHeaderBytes) + " bytes"));
        }
        if (ec == http::error::body_limit) {
            return Refuse(scores::Refuse(
                ReasonNamed("too_large"),
                "the body is larger than " + std::to_string(parser_->BodyCap()) + " bytes" +
                    (parser_->BodyCap() == limits_.maxFormBodyBytes ? " (a form's cap)" : "")));
        }
        // A client that went away or ran out of time gets no answer: nobody would read it.
        if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec == beast::error::timeout || ec == asio::error::eof ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec.category() == asio::error::get_system_category()) {
            return Close();
        }
        Refuse(scores::Refuse(ReasonNamed("bad_request")));
    }

    // A refusal of this layer: the answer, then the connection is closed.
    void Refuse(const Refusal& refusal)
    {
        ending_ = Ending::Close;
        Write(RefusalResponse(refusal));
    }

    void Dispatch()
    {
        answering_ = true;
        auto request = std::make_shared<HttpRequest>();
        request->method = parser_->Method();
        SplitTarget(parser_->Target(), request->path, request->query);
        request->remoteAddress = address_;
        request->body = std::move(parser_->Body());
        const auto range = parser_->Fields().find(http::field::range);
        if (range != parser_->Fields().end())
            range_.assign(range->value().data(), range->value().size());
        ending_ = parser_->keep_alive() ? Ending::KeepAlive : Ending::Close;
        if (request->method == "HEAD") request->method = "GET";
        // The route waits on the store or a checker: never on this thread.
        asio::post(server_.blocking,
                   [self = shared_from_this(), request, guard = asio::make_work_guard(server_.io)] {
                       HttpResponse response;
                       try {
                           response = self->server_.handler(*request);
                       } catch (const std::exception& e) {
                           std::fprintf(stderr, "korvald-scores: internal error: %s\n", e.what());
                           response = RefusalResponse(scores::Refuse(ReasonNamed("internal")));
                       } catch (...) {
                           response = RefusalResponse(scores::Refuse(ReasonNamed("internal")));
                       }
                       asio::post(self->stream_.get_executor(),
                                  [self, response = std::move(response)]() mutable {
                                      self->Write(std::move(response));
                                  });
                   });
    }

    void Write(HttpResponse response)
    {
        answering_ = true;
        const bool head = parser_ && parser_->Method() == "HEAD";
        const bool get = parser_ && (parser_->Method() == "GET" || head);
        if (response.rangeable && get && response.status == 200) {
            response.SetHeader("Accept-Ranges", "bytes");
            ApplyRange(response);
        }
        auto& out = answer_.emplace(static_cast<http::status>(response.status), 11);
        out.set(http::field::content_type, response.contentType);
        out.set("X-Content-Type-Options", "nosniff");
        out.set(http::field::cache_control, "no-store");
        for (const auto& [name, value] : response.headers) out.set(name, value);
        if (server_.stopping) ending_ = Ending::Close;
        out.keep_alive(ending_ == Ending::KeepAlive);
        const size_t bytes = response.body.size();
        out.body() = std::move(response.body);
        out.prepare_payload();
        if (head) out.body().clear();  // the length of the GET, none of its bytes
        std::string path;
        std::vector<std::pair<std::string, std::string>> query;
        if (parser_) SplitTarget(parser_->Target(), path, query);
        WriteLogLine(RequestLogLine(address_, parser_ ? parser_->Method() : "", path,
                                    response.status, bytes));
        const auto limit = std::chrono::milliseconds(limits_.writeTimeoutMs);
        stream_.expires_after(server_.stopping ? std::min<Clock::duration>(limit, kStopSendLimit)
                                               : limit);
        writing_ = true;
        http::async_write(stream_, out, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->writing_ = false;
            self->answering_ = false;
            self->answer_.reset();
            if (ec) return self->Close();
            if (self->ending_ == Ending::Close) return self->Linger();
            self->parser_.reset();
            self->range_.clear();
            self->WaitForNextRequest();
        });
    }

    void ApplyRange(HttpResponse& response)
    {
        if (range_.empty()) return;
        const ByteRange range = ReadRange(range_, response.body.size());
        const std::string size = std::to_string(response.body.size());
        if (range.kind == ByteRange::Kind::Part) {
            response.status = 206;
            response.SetHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                    std::to_string(range.last) + "/" + size);
            response.body = response.body.substr(static_cast<size_t>(range.first),
                                                 static_cast<size_t>(range.last - range.first + 1));
        } else if (range.kind == ByteRange::Kind::Unsatisfiable) {
            HttpResponse refusal =
                RefusalResponse(scores::Refuse(ReasonNamed("range_not_satisfiable")));
            refusal.SetHeader("Content-Range", "bytes */" + size);
            response = std::move(refusal);
        }
    }

    // The answer is out: say no more, read (and drop) what the client still sends for a
    // moment, so that it sees the answer rather than a reset, then close.
    void Linger()
    {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(std::chrono::seconds(1));
        Drain();
    }

    void Drain()
    {
        if (drained_ > 256 * 1024) return Close();
        stream_.async_read_some(asio::buffer(scratch_),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec) return self->Close();
                                    self->drained_ += n;
                                    self->Drain();
                                });
    }

    void Close()
    {
        beast::error_code ignored;
        stopTimer_.cancel();
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    Impl& server_;
    const HttpLimits& limits_;
    beast::tcp_stream stream_;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    std::optional<http::response<http::string_body>> answer_;
    std::string range_;
    Ending ending_ = Ending::KeepAlive;
    bool answering_ = false;
    bool writing_ = false;
    size_t drained_ = 0;
    std::array<char, 4096> scratch_{};
    asio::steady_timer stopTimer_;
    std::list<std::weak_ptr<Connection>>::iterator place_;
};

void HttpServer::Impl::Accept()
{
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (stopping || !acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors, say: wait a moment rather than spin.
            acceptRetry.emplace(io, std::chrono::milliseconds(50));
            acceptRetry->async_wait([this](beast::error_code) { Accept(); });
            return;
        }
        beast::error_code ignored;
        const std::string address = socket.remote_endpoint(ignored).address().to_string();
        std::shared_ptr<Connection> connection;
        {
            std::lock_guard lock(mutex);
            int& fromAddress = perAddress[address];
            if (static_cast<int>(connections.size()) < limits.maxConnections &&
                fromAddress < limits.maxConnectionsPerAddress) {
                ++fromAddress;
                connection = std::make_shared<Connection>(*this, std::move(socket), address);
                connection->Register(connections.insert(connections.end(), connection));
            } else if (fromAddress == 0) {
                perAddress.erase(address);
            }
        }
        if (connection) {
            socket = tcp::socket(io);
            connection->Start();
        } else {
            RefuseConnection(std::move(socket), address);
        }
        Accept();
    });
}

// Over a cap: answered at once, on this thread, without waiting. What the client sent so
// far is read first, and what it still sends for a moment after (RefusedLinger), so that
// the close is a clean one and the answer arrives.
void HttpServer::Impl::RefuseConnection(tcp::socket socket, const std::string& address)
{
    static const std::string kAnswer = [] {
        const std::string body = RefusalJson(scores::Refuse(ReasonNamed("too_many_connections")));
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
               "X-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n"
               "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }();
    const int fd = socket.native_handle();
    char sink[4096];
    for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    (void)::send(fd, kAnswer.data(), kAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    WriteLogLine(RequestLogLine(address, "-", "-", 503, 0));
    beast::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    if (lingering < kMaxLingering && !stopping) {
        std::make_shared<RefusedLinger>(std::move(socket), lingering)->Start();
        return;
    }
    socket.close(ignored);
}

void HttpServer::Impl::StopNow()
{
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    if (acceptRetry) acceptRetry->cancel();
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(mutex);
        for (const auto& weak : connections) {
            if (auto connection = weak.lock()) open.push_back(std::move(connection));
        }
    }
    for (const auto& connection : open) connection->Stop();
}

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler)))
{
}

HttpServer::~HttpServer() { impl_->blocking.join(); }

bool HttpServer::Bind(const std::string& host, int port, std::string& error)
{
    error = "cannot listen on " + host + ":" + std::to_string(port);
    beast::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) {
        // A name, not a number: the first address it stands for.
        tcp::resolver resolver(impl_->io);
        const auto found = resolver.resolve(host, std::to_string(port), ec);
        if (ec || found.empty()) return false;
        return Bind(found.begin()->endpoint().address().to_string(), port, error);
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    // A wide queue: a burst of clients must not overflow it into seconds of back-off.
    if (!ec) acceptor.listen(SOMAXCONN, ec);
    if (ec) {
        beast::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    impl_->port = acceptor.local_endpoint().port();
    error.clear();
    return true;
}

int HttpServer::Port() const { return impl_->port; }

void HttpServer::Serve()
{
    if (impl_->stopping || !impl_->acceptor.is_open()) return;
    impl_->Accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < impl_->limits.ioThreads; ++i) {
        threads.emplace_back([this] { impl_->io.run(); });
    }
    impl_->io.run();
    for (auto& thread : threads) thread.join();
}

void HttpServer::Stop()
{
    impl_->stopping = true;
    asio::post(impl_->io, [this] { impl_->StopNow(); });
}

}  // namespace scores
