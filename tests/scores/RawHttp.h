// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// HTTP written byte for byte on loopback sockets, as an attacker would: requests no
// library would send, bodies and headers that never end, clients that drip or go quiet.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>

class RawSocket {
public:
    explicit RawSocket(int port);  // connected, or !Open()
    ~RawSocket();
    RawSocket(RawSocket&& other) noexcept;
    RawSocket& operator=(RawSocket&&) = delete;
    RawSocket(const RawSocket&) = delete;

    bool Open() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Sends what it can; false once the server has closed or refused.
    bool Send(const std::string& bytes);
    // Reads until the server closes or `limit` passes; everything read.
    std::string ReadAll(std::chrono::milliseconds limit);
    // True when the server has sent something (or closed) within `limit`.
    bool Readable(std::chrono::milliseconds limit) const;

private:
    int fd_ = -1;
};

// The status of an answer's first line; 0 when there is none.
int StatusOf(const std::string& answer);
// The body after the blank line.
std::string BodyOf(const std::string& answer);

// The process's resident memory in KiB, from /proc/PID/status; -1 when unknown.
long ResidentKiB(pid_t pid);

// The milliseconds a plain GET of `path` takes on a new connection, or -1 when it gets
// no 200 within five seconds.
long TimedGetMs(int port, const std::string& path = "/api/version");

// Lets this process hold `files` descriptors, as far as the system allows.
void RaiseFileLimit(size_t files);
