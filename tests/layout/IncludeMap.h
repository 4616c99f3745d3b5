// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The rooms of src/ and what each may include, read from HACKING.md's table ("Which room
// may include what"), and the check of every #include of the source tree against it.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// One row of the table: a folder of src/ ("cdx/sdl/") or a single file that has rules of
// its own ("sound/sdl/OpenmptSong.cpp").
struct IncludePlace {
    std::string path;
    std::set<std::string> rooms;      // rooms it may include besides its own ("cdx", "io")
    std::set<std::string> libraries;  // outside libraries it may include ("SDL")
};

struct IncludeMap {
    std::vector<IncludePlace> places;
};

// The table under the heading "## Which room may include what"; nullopt with a one-line
// reason in `error` when there is none or a row cannot be read.
std::optional<IncludeMap> ParseIncludeMap(std::string_view markdown, std::string& error);

// The library an outside header belongs to, for the libraries the map keeps in their
// rooms (SDL, emscripten, libopenmpt, libpng); nullopt for any other header.
std::optional<std::string> LibraryOf(std::string_view header);

// What is wrong with the includes of one file, `path` relative to src/ ("game/Common.cpp"):
// one line each, "src/PATH:LINE: ...".
std::vector<std::string> CheckFile(const IncludeMap& map, std::string_view path,
                                   std::string_view text);

// The same for every .cpp and .h under `srcRoot`, in path order.
std::vector<std::string> CheckTree(const IncludeMap& map, const std::filesystem::path& srcRoot);
