#include "app/Recorder.h"

#include <cstdio>

#include "app/InputScript.h"

Recorder::Recorder(const std::string& path, uint32_t seed) : path_(path), out_(path)
{
    if (!out_) {
        error_ = path + ": cannot be written";
        return;
    }
    out_ << "# Korvald input script\n";
    Line("seed " + std::to_string(seed));
    started_ = true;
}

void Recorder::SampleKeys(int64_t frame, cdx::KeySource& keys)
{
    auto note = [&](int code, bool& was) {
        const bool down = keys.IsDown(code);
        if (down == was) return;
        was = down;
        Line(std::to_string(frame) + " " + KeyNameFromCode(code) + (down ? " down" : " up"));
    };
    note(32, spaceDown_);
    note(27, escapeDown_);
}

void Recorder::Close(int64_t frame) { Line(std::to_string(frame) + " close"); }

void Recorder::Line(const std::string& text)
{
    if (!error_.empty()) return;
    // Flushed line by line: a recording stays useful however the game ends.
    out_ << text << '\n' << std::flush;
    if (!out_) {
        error_ = path_ + ": write failed";
        // Said once, the moment it happens; the game itself goes on.
        if (started_)
            std::fprintf(stderr, "korvald: %s (the recording stops here)\n", error_.c_str());
    }
}
