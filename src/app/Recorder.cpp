// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Recorder.h"

#include "app/InputScript.h"
#include "game/SimulationVersion.h"

Recorder::Recorder(const std::string& path, uint32_t seed, bool keepText)
    : out_(path.empty() ? nullptr : io::OutputFile::Create(path, false, error_)),
      keepText_(keepText)
{
    if (!out_ && !path.empty()) return;
    Line("# Korvald input script");
    Line("seed " + std::to_string(seed));
    // What the keys play into: another build refuses them rather than play another game.
    Line(std::string("version ") + kSimulationVersion);
}

void Recorder::SampleKeys(int64_t frame, cdx::KeySource& keys)
{
    auto note = [&](int code, bool& was) {
        const bool down = keys.IsDown(code);
        // A key down in frames 5 to 7 gives one down line at 5 and one up line at 8.
        if (down == was) return;
        was = down;
        Line(std::to_string(frame) + " " + KeyNameFromCode(code) + (down ? " down" : " up"));
    };
    note(32, spaceDown_);
    note(27, escapeDown_);
}

void Recorder::Close(int64_t frame) { Line(std::to_string(frame) + " close"); }

bool Recorder::Finish()
{
    // Close is called even after a failed write, but its error never replaces the first one.
    if (out_ && !out_->Close() && error_.empty()) error_ = out_->Error();
    out_.reset();
    return error_.empty();
}

void Recorder::Line(const std::string& text)
{
    if (keepText_) text_ += text + '\n';
    if (!out_ || !error_.empty()) return;
    // Written line by line, each whole or not at all: a recording stays useful however
    // the game ends.
    if (!out_->Append(text + '\n')) {
        error_ = out_->Error() + " (the recording stops here)";
        readerGone_ = out_->ReaderGone();
        cutShort_ = out_->CutShort();
    }
}
