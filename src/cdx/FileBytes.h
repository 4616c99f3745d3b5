#pragma once
// Reads a whole regular file into memory, refusing anything larger than a limit, so a
// reader of outside files never trusts a size it has not checked.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cdx {

// The file's bytes, or nullopt with `error` set to a short reason (no file name in it):
// missing, not a regular file, larger than `maxBytes`, or a read error.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, uint64_t maxBytes,
                                                  std::string& error);

}  // namespace cdx
