// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A file the run writes as it goes (trace, recording, rendered sound). It is opened
// without blocking and checked on the descriptor: a new or regular file is written from
// the start; a FIFO or character device (a pipe reader, /dev/null) is written to as it
// is; anything else is refused. A failed write is kept as one message naming the file,
// and a regular file is cut back to the last whole piece written, so it never ends in
// half a line. A pipe or device waits for a slow reader, but not for one that has gone
// (the write fails) nor, once the run is being stopped, for one that has stalled.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace io {

class OutputFile {
public:
    // nullptr with a one-line message naming the file in `error`. `seekable` asks for a
    // regular file (one whose start can be rewritten).
    static std::unique_ptr<OutputFile> Create(const std::string& path, bool seekable,
                                              std::string& error);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends the bytes whole, or on failure none of them (as far as the file allows).
    // False once any write has failed; later appends do nothing.
    bool Append(std::span<const std::uint8_t> bytes);
    bool Append(std::string_view text)
    {
        return Append({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // Rewrites bytes at `offset` of a regular file (a header) without moving the end;
    // also after a failed Append.
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Makes what was written reach the disk and closes; false if that failed.
    bool Close();

    bool Failed() const { return !error_.empty(); }
    // The failure was a pipe whose reader has gone (closed its end).
    bool ReaderGone() const { return readerGone_; }
    // The failure was a wait for a stalled reader, given up because the run is stopping.
    bool CutShort() const { return cutShort_; }
    // "cannot write PATH: REASON" after a failure, else empty.
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }

private:
    OutputFile(int fd, std::string path, bool regular);
    bool Fail(int error);
    // Waits until a pipe or device takes more; false when the run stops meanwhile.
    bool WaitForReader();

    int fd_;
    std::string path_;
    bool regular_;
    std::uint64_t size_ = 0;
    std::string error_;
    bool readerGone_ = false;
    bool cutShort_ = false;
};

// Once `stopping` returns true (the run is being stopped), a write that waits for a slow
// reader waits a moment more and then gives up, failing as cut short. Never, when unset.
void GiveUpWaitsWhen(bool (*stopping)());

}  // namespace io
