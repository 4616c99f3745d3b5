// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Behind a reverse proxy: X-Forwarded-For and Forwarded are believed only from the
// proxies named, so that each client behind one gets a rate bucket of its own and no
// client gets a new one by writing the header itself; the Unix socket is a proxy's.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RawHttp.h"
#include "ScoresSupport.h"
#include "support/Command.h"

namespace {

using namespace std::chrono_literals;

// A ticket for a player key of 32 zero bytes: the buckets count addresses, not keys.
std::string TicketRequest(const std::string& extraHeaders)
{
    const std::string body = "{\"key\":\"" + std::string(43, 'A') + "\"}";
    return "POST /api/tickets HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

int TicketStatus(int port, const std::string& extraHeaders = "")
{
    RawSocket socket(port);
    if (!socket.Open() || !socket.Send(TicketRequest(extraHeaders))) return 0;
    return StatusOf(socket.ReadAll(5s));
}

// The same over the server's Unix socket.
int TicketStatusOnSocket(const std::string& path, const std::string& extraHeaders = "")
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = TicketRequest(extraHeaders);
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            pollfd p{fd, POLLIN, 0};
            while (::poll(&p, 1, 5000) > 0) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                answer.append(buffer, static_cast<size_t>(n));
            }
        }
    }
    ::close(fd);
    return StatusOf(answer);
}

std::string ForwardedFor(const std::string& hops) { return "X-Forwarded-For: " + hops + "\r\n"; }

TEST(TrustedProxy, EachClientBehindATrustedProxyHasItsOwnBucketAndAForgedHopGivesNone)
{
    GameDir dir(false);
    ServerProcess server((dir / "scores.db").string(),
                         {"--trusted-proxy", "127.0.0.0/8", "--rate-limit", "2",
                          "--max-connections-per-address", "2"});
    ASSERT_TRUE(server.Started()) << server.Log();
    const int port = server.Port();
    const std::string ann = ForwardedFor("198.51.100.1");
    const std::string bob = ForwardedFor("198.51.100.2");
    EXPECT_EQ(TicketStatus(port, ann), 201);
    EXPECT_EQ(TicketStatus(port, ann), 201);
    EXPECT_EQ(TicketStatus(port, ann), 429);
    EXPECT_EQ(TicketStatus(port, bob), 201);
    // What ann writes herself comes before what the proxy adds (her own address): the
    // walk from the right stops at her, whatever she put in front.
    EXPECT_EQ(TicketStatus(port, ForwardedFor("203.0.113.9, 198.51.100.1")), 429);
    EXPECT_EQ(TicketStatus(port, ForwardedFor("198.51.100.2") + ForwardedFor("198.51.100.1")), 429);
    // The standard header says the same, and wins over the other when both are there.
    EXPECT_EQ(TicketStatus(port, "Forwarded: for=198.51.100.3\r\n" + ann), 201);
    EXPECT_EQ(TicketStatus(port, "Forwarded: for=\"[2001:db8::1]:4711\"\r\n"), 201);
    // A proxy that forwards for nobody is the client itself.
    EXPECT_EQ(TicketStatus(port), 201);

    // The log names the client and the proxy it came through.
    EXPECT_NE(server.Log().find("198.51.100.2;via=127.0.0.1 POST /api/tickets 201"),
              std::string::npos)
        << server.Log();

    // The proxy carries many clients' connections: it is not held to one address's cap.
    std::vector<RawSocket> held;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(held.emplace_back(port).Open());
    std::this_thread::sleep_for(100ms);
    EXPECT_GE(TimedGetMs(port), 0) << "a trusted proxy's fifth connection was refused";
}

TEST(TrustedProxy, FromAnybodyElseTheHeadersAreIgnored)
{
    GameDir dir(false);
    // 192.0.2.1 is trusted, the test's own loopback address is not.
    ServerProcess server((dir / "scores.db").string(),
                         {"--trusted-proxy", "192.0.2.1", "--rate-limit", "2"});
    ASSERT_TRUE(server.Started()) << server.Log();
    const int port = server.Port();
    EXPECT_EQ(TicketStatus(port, ForwardedFor("198.51.100.1")), 201);
    EXPECT_EQ(TicketStatus(port, ForwardedFor("198.51.100.2")), 201);
    EXPECT_EQ(TicketStatus(port, ForwardedFor("198.51.100.3")), 429);
    EXPECT_EQ(TicketStatus(port, "Forwarded: for=198.51.100.4\r\n"), 429);
    EXPECT_EQ(TicketStatus(port, ForwardedFor("192.0.2.1")), 429);
    EXPECT_EQ(server.Log().find(";via="), std::string::npos) << server.Log();
}

TEST(TrustedProxy, TheUnixSocketIsAProxysBesideTcpAndOnlyItsOwnFile)
{
    GameDir dir(false);
    const std::string socket = (dir / "api.sock").string();
    const std::string db = (dir / "scores.db").string();
    {
        ServerProcess server(db,
                             {"--listen", "unix:" + socket, "--port", "0", "--rate-limit", "1"});
        ASSERT_TRUE(server.Started()) << server.Log();
        EXPECT_NE(server.FirstLine().find("and unix:" + socket), std::string::npos)
            << server.FirstLine();
        struct stat there {};
        ASSERT_EQ(::stat(socket.c_str(), &there), 0);
        EXPECT_TRUE(S_ISSOCK(there.st_mode));
        EXPECT_EQ(there.st_mode & 0777, 0660u);

        EXPECT_EQ(TicketStatusOnSocket(socket, ForwardedFor("198.51.100.1")), 201);
        EXPECT_EQ(TicketStatusOnSocket(socket, ForwardedFor("198.51.100.1")), 429);
        EXPECT_EQ(TicketStatusOnSocket(socket, ForwardedFor("198.51.100.2")), 201);
        // TCP beside it keeps its own clients.
        EXPECT_EQ(TicketStatus(server.Port(), ForwardedFor("198.51.100.3")), 201);
        EXPECT_EQ(TicketStatus(server.Port(), ForwardedFor("198.51.100.4")), 429);
        EXPECT_NE(server.Log().find("198.51.100.2;via=unix POST /api/tickets 201"),
                  std::string::npos)
            << server.Log();
        EXPECT_EQ(server.Stop(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket file stayed after the stop";

    // A socket file left by a server killed outright is taken over; anything else at the
    // path is left alone and named.
    {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
        ServerProcess again(db, {"--listen", "unix:" + socket, "--port", "0"});
        EXPECT_TRUE(again.Started()) << again.Log();
    }
    dir.Write("api.sock", "not a socket");
    ServerProcess refused(db, {"--listen", "unix:" + socket, "--port", "0"});
    EXPECT_FALSE(refused.Started());
    EXPECT_EQ(refused.Stop() >> 8, 1);
    EXPECT_NE(refused.Log().find("cannot listen on unix:" + socket +
                                 ": something that is not a socket is there"),
              std::string::npos)
        << refused.Log();
    EXPECT_EQ(dir.Read("api.sock"), "not a socket");
}

TEST(TrustedProxy, ABadAddressOrSocketIsNamedInOneLine)
{
    GameDir dir(false);
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--trusted-proxy", "10.0.0.0/33"}, "--trusted-proxy needs an address or a range"},
        {{"--trusted-proxy", "proxy.example"}, "--trusted-proxy needs an address or a range"},
        {{"--trusted-proxy"}, "--trusted-proxy needs an address or a range"},
        {{"--listen", "127.0.0.1:80"}, "--listen needs unix:PATH"},
        {{"--listen", "unix:relative.sock"}, "--listen needs unix:PATH, with an absolute path"},
        {{"--listen", "unix:/" + std::string(200, 'a')}, "the socket's path is longer than"},
        {{"--socket-group", "no-such-group-here"}, "no group named 'no-such-group-here'"},
        {{"--admin-bind", "8081"}, "--admin-bind needs ADDRESS:PORT"},
        {{"--admin-bind", "::1:8081"}, "--admin-bind needs ADDRESS:PORT"},
        {{"--admin-bind", "127.0.0.1:99999"}, "--admin-bind needs ADDRESS:PORT"},
    };
    for (const auto& c : cases) {
        std::string command =
            ShellQuote(KORVALD_SCORES_BINARY) + " --db " + ShellQuote((dir / "scores.db").string());
        for (const std::string& arg : c.args) command += " " + ShellQuote(arg);
        const auto result = RunCommand(command + " 2>&1", "korvald-scores with a bad option", 10s);
        EXPECT_EQ(result.exitCode, 2) << command << "\n" << result.output;
        EXPECT_NE(result.output.find(c.said), std::string::npos) << command << "\n"
                                                                 << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
}

}  // namespace
