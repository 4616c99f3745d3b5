#pragma once
// Whole-file reads with a size limit, for the songs and samples.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sound {

// Songs and samples larger than this are refused rather than read.
inline constexpr std::size_t kMaxAudioFileBytes = 64u << 20;

// The bytes of the file at `path`, or nullopt with a one-line reason in `error` when it
// cannot be opened or read or holds more than `maxBytes`.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                       std::size_t maxBytes, std::string& error);

}  // namespace sound
