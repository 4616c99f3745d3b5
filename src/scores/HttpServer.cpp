// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/HttpServer.h"

#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "scores/ClientAddress.h"
#include "scores/HttpRange.h"
#include "scores/RequestLog.h"

namespace scores {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;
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

// A refused connection between its answer and its close. The timer runs on the socket's
// own strand, so that its close never races the read.
template <class Socket>
struct Refused {
    explicit Refused(Socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
    Socket socket;
    asio::steady_timer timer;
    std::array<char, 1024> sink{};
};

// Reads and drops what the client still sends until it closes or the timer closes the
// socket; then counts the connection as gone.
template <class Socket>
void DrainRefused(std::shared_ptr<Refused<Socket>> held, std::atomic<int>& closing)
{
    held->socket.async_read_some(asio::buffer(held->sink),
                                 [held, &closing](beast::error_code ec, size_t) {
                                     if (!ec) return DrainRefused(held, closing);
                                     held->timer.cancel();
                                     --closing;
                                 });
}

// The cores this process may run on (taskset, a unit's CPUAffinity=, a container's
// cpuset), not every core of the machine: a thread more than there are cores only waits.
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::clamp(CPU_COUNT(&set), 1, 64);
}

// What a closing connection reads and drops at most before it closes anyway.
constexpr size_t kLingerBytes = 16u << 20;

}  // namespace

struct HttpServer::Impl {
    // What the stop needs of a connection, whichever socket it came on.
    class Open {
    public:
        virtual ~Open() = default;
        virtual void Stop() = 0;
    };
    template <class Protocol>
    class Connection;

    Impl(HttpLimits l, HttpHandler h)
        : limits(l),
          handler(std::move(h)),
          acceptor(io),
          unixAcceptor(io),
          blocking(std::max(1, l.handlerThreads))
    {
    }

    template <class Acceptor>
    void Accept(Acceptor& from);
    template <class Socket>
    void RefuseConnection(Socket socket, const std::string& address);
    void StopNow();
    void Counted(const HttpRefusal& refusal)
    {
        if (refused) refused(refusal);
    }

    HttpLimits limits;
    HttpHandler handler;
    // Every open connection, and how many each address holds (before the loop: a
    // connection left in it at the end leaves through these).
    std::mutex mutex;
    std::list<std::weak_ptr<Open>> connections;
    std::map<std::string, int> perAddress;
    asio::io_context io;
    tcp::acceptor acceptor;
    local::acceptor unixAcceptor;
    std::string unixPath;  // removed at the end, when the server made it
    std::vector<AddressRange> trustedProxies;
    RefusalCounter refused;
    asio::thread_pool blocking;  // the routes: they wait on the store and the checkers
    std::optional<asio::steady_timer> acceptRetry;
    std::atomic<bool> stopping = false;
    std::atomic<int> closing = 0;  // refused connections waiting to be closed
    int port = 0;
};

template <class Protocol>
class HttpServer::Impl::Connection : public Open,
                                     public std::enable_shared_from_this<Connection<Protocol>> {
public:
    // `address`: the peer's; empty on the Unix socket.
    Connection(Impl& server, typename Protocol::socket socket, std::string address)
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

    void Register(std::list<std::weak_ptr<Open>>::iterator place) { place_ = place; }

    void Start()
    {
        asio::dispatch(stream_.get_executor(),
                       [self = this->shared_from_this()] { self->ReadHeader(); });
    }

    // On SIGTERM: a connection waiting for or reading a request is closed now; one whose
    // request is being answered closes after its answer.
    void Stop() override
    {
        asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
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
                                [self = this->shared_from_this()](beast::error_code ec, size_t n) {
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
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                    self->OnHeader(ec);
                                });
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
            return asio::async_write(
                stream_, asio::buffer(kContinue.data(), kContinue.size()),
                [self = this->shared_from_this()](beast::error_code e, size_t) {
                    if (e) return self->Close();
                    self->ReadBody();
                });
        }
        ReadBody();
    }

    void ReadBody()
    {
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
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
        HttpResponse response = RefusalResponse(refusal);
        HttpRefusal counted{"", "", response.reason, response.status};
        std::vector<std::pair<std::string, std::string>> query;
        if (parser_) {
            counted.method = parser_->Method();
            SplitTarget(parser_->Target(), counted.path, query);
        }
        server_.Counted(counted);
        Write(std::move(response));
    }

    void Dispatch()
    {
        answering_ = true;
        auto request = std::make_shared<HttpRequest>();
        request->method = parser_->Method();
        SplitTarget(parser_->Target(), request->path, request->query);
        request->remoteAddress = client_ =
            ClientAddress(address_, Forwarded(), server_.trustedProxies);
        request->body = std::move(parser_->Body());
        const auto range = parser_->Fields().find(http::field::range);
        if (range != parser_->Fields().end())
            range_.assign(range->value().data(), range->value().size());
        ending_ = parser_->keep_alive() ? Ending::KeepAlive : Ending::Close;
        if (request->method == "HEAD") request->method = "GET";
        // The route waits on the store or a checker: never on this thread.
        asio::post(server_.blocking, [self = this->shared_from_this(), request,
                                      guard = asio::make_work_guard(server_.io)] {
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
        WriteLogLine(RequestLogLine(LoggedAddress(), parser_ ? parser_->Method() : "", path,
                                    response.status, bytes));
        const auto limit = std::chrono::milliseconds(limits_.writeTimeoutMs);
        stream_.expires_after(server_.stopping ? std::min<Clock::duration>(limit, kStopSendLimit)
                                               : limit);
        writing_ = true;
        http::async_write(stream_, out,
                          [self = this->shared_from_this()](beast::error_code ec, size_t) {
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

    ForwardedHeaders Forwarded() const
    {
        ForwardedHeaders headers;
        const auto join = [this](std::string_view name, std::string& out) {
            for (auto [field, end] = parser_->Fields().equal_range({name.data(), name.size()});
                 field != end; ++field) {
                if (!out.empty()) out += ", ";
                out.append(field->value().data(), field->value().size());
            }
        };
        join("X-Forwarded-For", headers.xForwardedFor);
        join("Forwarded", headers.forwarded);
        return headers;
    }

    // The client, and the proxy it came through when that is another.
    std::string LoggedAddress() const
    {
        const std::string peer = address_.empty() ? "unix" : address_;
        if (client_.empty()) {
            return peer;
        }
        return client_ == peer ? client_ : client_ + ";via=" + peer;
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
    // moment, so that it sees the answer rather than a reset, then close. A client still
    // sending the rest of a body refused for its size is read to its end if that comes
    // within the second: dropped bytes cost no memory, and closing on them would reset
    // the connection and take the 413 with it.
    void Linger()
    {
        beast::error_code ignored;
        stream_.socket().shutdown(asio::socket_base::shutdown_send, ignored);
        stream_.expires_after(std::chrono::seconds(1));
        Drain();
    }

    void Drain()
    {
        if (drained_ > kLingerBytes) return Close();
        stream_.async_read_some(asio::buffer(scratch_),
                                [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec) return self->Close();
                                    self->drained_ += n;
                                    self->Drain();
                                });
    }

    void Close()
    {
        beast::error_code ignored;
        stopTimer_.cancel();
        stream_.socket().shutdown(asio::socket_base::shutdown_both, ignored);
        stream_.close();
    }

    Impl& server_;
    const HttpLimits& limits_;
    beast::basic_stream<Protocol> stream_;
    std::string address_;
    std::string client_;  // of the request being answered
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
    std::list<std::weak_ptr<Open>>::iterator place_;
};

// A trusted proxy's connections (and the Unix socket's) carry many clients: they are held
// to the cap of all connections, not to one address's.
template <class Acceptor>
void HttpServer::Impl::Accept(Acceptor& from)
{
    using Protocol = typename Acceptor::protocol_type;
    from.async_accept(asio::make_strand(io), [this, &from](beast::error_code ec,
                                                           typename Protocol::socket socket) {
        if (stopping || !from.is_open()) return;
        if (ec) {
            // Out of descriptors, say: wait a moment rather than spin.
            acceptRetry.emplace(io, std::chrono::milliseconds(50));
            acceptRetry->async_wait([this, &from](beast::error_code) { Accept(from); });
            return;
        }
        std::string address;
        if constexpr (std::is_same_v<Protocol, tcp>) {
            beast::error_code ignored;
            address = socket.remote_endpoint(ignored).address().to_string();
        }
        const bool proxy = IsTrustedPeer(address, trustedProxies);
        std::shared_ptr<Connection<Protocol>> connection;
        {
            std::lock_guard lock(mutex);
            int& fromAddress = perAddress[address];
            if (static_cast<int>(connections.size()) < limits.maxConnections &&
                (proxy || fromAddress < limits.maxConnectionsPerAddress)) {
                ++fromAddress;
                connection =
                    std::make_shared<Connection<Protocol>>(*this, std::move(socket), address);
                connection->Register(connections.insert(connections.end(), connection));
            } else if (fromAddress == 0) {
                perAddress.erase(address);
            }
        }
        if (connection) {
            connection->Start();
        } else {
            RefuseConnection(std::move(socket), address.empty() ? "unix" : address);
        }
        Accept(from);
    });
}

// Over a cap: answered at once, on this thread, without waiting. What the client sent so
// far is read first; then the answer, and the connection is closed once the client has
// closed its side or a moment has passed: a close with the client's request still coming
// in would be a reset, which takes the answer with it. A flood of refused connections
// is not waited for past a few hundred.
template <class Socket>
void HttpServer::Impl::RefuseConnection(Socket socket, const std::string& address)
{
    static const std::string kAnswer = [] {
        const std::string body = RefusalJson(scores::Refuse(ReasonNamed("too_many_connections")));
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
               "X-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n"
               "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }();
    constexpr int kMostClosing = 256;
    const int fd = socket.native_handle();
    char sink[4096];
    for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    (void)::send(fd, kAnswer.data(), kAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (refused) refused({"", "", "too_many_connections", 503});
    WriteLogLine(RequestLogLine(address, "-", "-", 503, 0));
    beast::error_code ignored;
    if (closing.fetch_add(1) >= kMostClosing) {
        --closing;
        socket.shutdown(asio::socket_base::shutdown_both, ignored);
        socket.close(ignored);
        return;
    }
    socket.shutdown(asio::socket_base::shutdown_send, ignored);
    auto held = std::make_shared<Refused<Socket>>(std::move(socket));
    held->timer.expires_after(std::chrono::milliseconds(500));
    held->timer.async_wait([held](beast::error_code) {
        beast::error_code ignored;
        held->socket.close(ignored);
    });
    DrainRefused(held, closing);
}

void HttpServer::Impl::StopNow()
{
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    unixAcceptor.close(ignored);
    if (acceptRetry) acceptRetry->cancel();
    std::vector<std::shared_ptr<Open>> open;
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

HttpServer::~HttpServer()
{
    impl_->blocking.join();
    if (!impl_->unixPath.empty()) ::unlink(impl_->unixPath.c_str());
}

void HttpServer::TrustProxies(std::vector<AddressRange> proxies)
{
    impl_->trustedProxies = std::move(proxies);
}

void HttpServer::CountRefusals(RefusalCounter counter) { impl_->refused = std::move(counter); }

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

// A socket file left by a server that is gone is replaced; anything else at the path is
// left alone and named.
bool HttpServer::BindUnix(const std::string& path, int mode, int group, std::string& error)
{
    error = "cannot listen on unix:" + path;
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0) {
        if (!S_ISSOCK(there.st_mode)) {
            error += ": something that is not a socket is there";
            return false;
        }
        local::socket probe(impl_->io);
        beast::error_code ec;
        probe.connect(local::endpoint(path), ec);
        if (!ec) {
            error += ": another server listens there";
            return false;
        }
        ::unlink(path.c_str());
    }
    beast::error_code ec;
    local::acceptor& acceptor = impl_->unixAcceptor;
    acceptor.open(local(), ec);
    if (!ec) acceptor.bind(local::endpoint(path), ec);
    if (ec) {
        error += ": " + ec.message();
        beast::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    impl_->unixPath = path;
    // Who may connect is said by the file's mode and group, set before the first accept.
    if ((group >= 0 &&
         ::chown(path.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(group)) != 0) ||
        ::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) {
        error += ": cannot set its group or mode: " + std::string(std::strerror(errno));
        return false;
    }
    acceptor.listen(SOMAXCONN, ec);
    if (ec) {
        error += ": " + ec.message();
        return false;
    }
    error.clear();
    return true;
}

int HttpServer::Port() const { return impl_->port; }

void HttpServer::Serve()
{
    if (impl_->stopping || (!impl_->acceptor.is_open() && !impl_->unixAcceptor.is_open())) return;
    if (impl_->acceptor.is_open()) impl_->Accept(impl_->acceptor);
    if (impl_->unixAcceptor.is_open()) impl_->Accept(impl_->unixAcceptor);
    std::vector<std::thread> threads;
    const int ioThreads = impl_->limits.ioThreads > 0 ? impl_->limits.ioThreads : UsableCores();
    for (int i = 1; i < ioThreads; ++i) {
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
