#pragma once
// The command line. With no option the game behaves as it always has: full screen, the
// keyboard, the clock's seed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ShotRequest {
    int64_t frame;
    std::string path;
};

struct Options {
    bool window = false;
    bool fullscreen = false;
    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<uint32_t> seed;
    std::string input;
    std::string record;
    std::string trace;
    std::vector<ShotRequest> shots;
    std::string audioOut;
    bool mute = false;
    bool noMusic = false;
    bool noEffects = false;
    bool autoplay = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // one line naming the problem; empty when the line was good
};

ParsedOptions ParseOptions(std::span<const std::string> args);
