// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

// Talks to a server on the loopback address in raw bytes, and measures a process's memory and the
// time of an answer. A RawSocket owns one descriptor, with -1 for none, so a caller checks Open()
// before sending. TimedGetMs shows the usual path: connect, Send, ReadAll until the server closes,
// then StatusOf on the text.
RawSocket::RawSocket(int port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawSocket::~RawSocket()
{
    if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing and the descriptor is not closed
// twice.
RawSocket::RawSocket(RawSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

bool RawSocket::Send(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // The five seconds are for each round, so a slow reader can hold a long Send for longer.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 5000) <= 0 || (p.revents & (POLLERR | POLLHUP))) return false;
        // A server that has answered and stopped reading: say so rather than wait.
        if (Readable(std::chrono::milliseconds(0))) return false;
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // test process; MSG_DONTWAIT keeps a full buffer from blocking, and the loop polls again.
        const ssize_t n =
            ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool RawSocket::Readable(std::chrono::milliseconds limit) const
{
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
}

std::string RawSocket::ReadAll(std::chrono::milliseconds limit)
{
    // One deadline for all the reads, so a server that drips bytes cannot stretch the limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string got;
    char buffer[65536];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Readable(left)) break;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

int StatusOf(const std::string& answer)
{
    // "HTTP/1.1 200" is 12 characters, and the status starts at offset 9; atoi stops at the blank
    // after it.
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.c_str() + 9);
}

std::string BodyOf(const std::string& answer)
{
    const size_t blank = answer.find("\r\n\r\n");
    return blank == std::string::npos ? std::string() : answer.substr(blank + 4);
}

long ResidentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

long TimedGetMs(int port, const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    RawSocket socket(port);
    if (!socket.Open()) return -1;
    // "Connection: close" makes the server end the answer by closing; on a connection kept open,
    // ReadAll would sit out its five seconds and the time would mean nothing.
    if (!socket.Send("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) {
        return -1;
    }
    const std::string answer = socket.ReadAll(std::chrono::seconds(5));
    if (StatusOf(answer) != 200) return -1;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
}

void RaiseFileLimit(size_t files)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur >= files) return;
    // The soft limit may go no higher than the hard one without privilege.
    limit.rlim_cur = std::min<rlim_t>(files, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}
