// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The browser build's files, served by the score server from one folder: only files
// inside it, by names of plain characters, with their content types.
#include <optional>
#include <string>
#include <string_view>

namespace scores {

// The file under `site` that `requestPath` (decoded, starting with '/') names: "/" is
// index.html. nullopt for anything that could leave the folder or name a hidden file:
// "..", ".", a leading dot, a backslash, a NUL or any character outside [A-Za-z0-9._-]
// in a part of the path.
std::optional<std::string> SiteFilePath(const std::string& site, std::string_view requestPath);

// The Content-Type for a file's name; application/octet-stream when the ending is unknown.
const char* SiteContentType(std::string_view name);

// The largest file served (the game's data file is a few megabytes).
inline constexpr unsigned long long kMaxSiteFileBytes = 128ull << 20;

}  // namespace scores
