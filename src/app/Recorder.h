// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Writes a game's seed and every change of the key states as an input script, so that
// replaying the file gives the same game.
#include <cstdint>
#include <memory>
#include <string>

#include "cdx/Platform.h"
#include "io/OutputFile.h"

class Recorder {
public:
    // Opens the file (none when `path` is empty); Error() tells whether that worked.
    // With `keepText` the recording is kept as text too.
    Recorder(const std::string& path, uint32_t seed, bool keepText = false);
    // The first failure, one line naming the file; the recording stops there.
    const std::string& Error() const { return error_; }
    // How the file failed: its reader gone (a closed pipe), or cut short by a stop.
    bool ReaderGone() const { return readerGone_; }
    bool CutShort() const { return cutShort_; }

    // The keys as frame `frame` will poll them.
    void SampleKeys(int64_t frame, cdx::KeySource& keys);
    // A close command handled in frame `frame`'s message step.
    void Close(int64_t frame);
    // Closes the file; false when anything of the recording failed.
    bool Finish();
    // The recording so far, line for line what the file has (with `keepText`): kept
    // whole even where the file failed.
    const std::string& Text() const { return text_; }

private:
    void Line(const std::string& text);

    std::string error_;  // before out_: its creation fills it in
    std::unique_ptr<io::OutputFile> out_;
    bool keepText_;
    std::string text_;
    bool readerGone_ = false;
    bool cutShort_ = false;
    bool spaceDown_ = false;
    bool escapeDown_ = false;
};
