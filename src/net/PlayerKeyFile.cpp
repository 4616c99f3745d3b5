// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "net/PlayerKeyFile.h"

#include <sys/stat.h>

#include <span>
#include <sstream>

#include "io/FileReader.h"
#include "io/ReplaceFile.h"

namespace net {
namespace {

// A key file is a few lines; anything much larger is something else.
constexpr std::uint64_t kMaxKeyFileBytes = 4096;

// The three outcomes stay apart. Nullopt means the file is missing, the one case where
// LoadOrCreatePlayerKey may make a key. A load without a seed means something is there that cannot
// be used, and its error is passed on. Folding the two together would let a damaged or unreadable
// file be treated as absent.
std::optional<PlayerKeyLoad> Read(const std::string& path)
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(path, kMaxKeyFileBytes, failure);
    if (!bytes) {
        if (failure.problem == io::ReadProblem::Missing) return std::nullopt;
        return PlayerKeyLoad{std::nullopt, false, failure.message};
    }
    const auto seed = ReadPlayerCode(std::string(bytes->begin(), bytes->end()));
    if (!seed) {
        return PlayerKeyLoad{std::nullopt, false,
                             path +
                                 ": not a player key (one line of 43 base64url characters); "
                                 "left as it is"};
    }
    return PlayerKeyLoad{seed, false, ""};
}

}  // namespace

std::optional<PlayerSeed> ReadPlayerCode(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    std::optional<PlayerSeed> seed;
    int codes = 0;
    while (std::getline(lines, line)) {
        // getline leaves the '\r' of a file saved with Windows line ends; with it the code would
        // be 44 characters and fail to decode.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // A second code line refuses the whole text even when the first was good, since nothing
        // tells which one is meant.
        if (++codes > 1) return std::nullopt;
        seed = FromBase64Url<32>(line);
    }
    return seed;
}

std::string PlayerKeyText(const PlayerSeed& seed)
{
    return "# Korvald player key. Whoever holds this file can send games under your names:\n"
           "# keep it to yourself. Copy it to play under the same names on another machine\n"
           "# (or paste the line below as the player code on the game's page). Lose it and\n"
           "# those names are lost: nobody can give them back.\n" +
           Base64Url(seed) + "\n";
}

PlayerKeyLoad LoadOrCreatePlayerKey(const std::string& path)
{
    if (auto existing = Read(path)) return *existing;
    const auto seed = NewPlayerSeed();
    if (!seed) return {std::nullopt, false, "cannot make a player key: no random source"};
    const std::string text = PlayerKeyText(*seed);
    bool taken = false;
    // Create-only rather than replace, because another process may have written its key since the
    // Read above. The mode lets the owner alone read and write the file.
    const std::string error = io::CreateNewFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), taken,
        S_IRUSR | S_IWUSR);
    if (!error.empty()) return {std::nullopt, false, error};
    // Another game of this player made one at the same moment: that one is the key.
    if (taken) {
        // The seed made above is dropped and the other game's is returned, so both sign with the
        // key that is on disk.
        if (auto existing = Read(path)) return *existing;
        return {std::nullopt, false, path + ": cannot be read"};
    }
    return {seed, true, ""};
}

}  // namespace net
