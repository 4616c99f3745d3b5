// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The browser build's files, served by the score server from one folder: only files
// inside it, by names of plain characters, with their content types.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scores {

// The file under `site` that `requestPath` (decoded, starting with '/') names: "/" is
// index.html. nullopt for anything that could leave the folder or name a hidden file:
// "..", ".", a leading dot, a backslash, a NUL or any character outside [A-Za-z0-9._-]
// in a part of the path.
std::optional<std::string> SiteFilePath(const std::string& site, std::string_view requestPath);

// The bytes of the file that `requestPath` names under `site` (as SiteFilePath says),
// opened one folder at a time from `site` on, never through a symbolic link: a link in
// the folder, to anywhere, is no file of the site. nullopt when there is no such file.
std::optional<std::vector<std::uint8_t>> ReadSiteFile(const std::string& site,
                                                      std::string_view requestPath);

// The Content-Type for a file's name; application/octet-stream when the ending is unknown.
const char* SiteContentType(std::string_view name);

// The largest file served (the game's data file is a few megabytes).
inline constexpr unsigned long long kMaxSiteFileBytes = 128ull << 20;

}  // namespace scores
