#pragma once
// Writes a game's seed and every change of the key states as an input script, so that
// replaying the file gives the same game.
#include <cstdint>
#include <fstream>
#include <string>

#include "cdx/Platform.h"

class Recorder {
public:
    // Opens the file; Error() tells whether that worked.
    Recorder(const std::string& path, uint32_t seed);
    const std::string& Error() const { return error_; }

    // The keys as frame `frame` will poll them.
    void SampleKeys(int64_t frame, cdx::KeySource& keys);
    // A close command handled in frame `frame`'s message step.
    void Close(int64_t frame);

private:
    void Line(const std::string& text);

    std::string path_;
    std::ofstream out_;
    std::string error_;
    bool started_ = false;  // failures from here on are reported as they happen
    bool spaceDown_ = false;
    bool escapeDown_ = false;
};
