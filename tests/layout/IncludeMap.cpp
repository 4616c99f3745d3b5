// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "layout/IncludeMap.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Holds source files to a table of permitted includes kept in a Markdown document. ParseIncludeMap
// turns each table row into a place with the rooms and libraries it may use; CheckFile finds the
// place of one file and tests its include lines against it; CheckTree does this for a whole source
// tree. The map has to be parsed first and is only read afterwards. An unusable table gives an
// error text and no map, while broken rules come back as a list, empty when there are none.
constexpr std::string_view kHeading = "## Which room may include what";

// Strips carriage returns too, because getline leaves them on lines that end in CR LF. The result
// is a view into the argument and lives no longer than it.
std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Drops one bar at either end, so "| a | b | c |" and "a | b | c" both give three cells. Even an
// empty row gives one empty cell, which lets the caller use front() unchecked.
std::vector<std::string_view> Cells(std::string_view row)
{
    row = Trim(row);
    if (row.starts_with('|')) row.remove_prefix(1);
    if (row.ends_with('|')) row.remove_suffix(1);
    std::vector<std::string_view> cells;
    for (size_t at = 0;;) {
        const size_t bar = row.find('|', at);
        cells.push_back(Trim(row.substr(at, bar == std::string_view::npos ? bar : bar - at)));
        if (bar == std::string_view::npos) break;
        at = bar + 1;
    }
    return cells;
}

// The names in a cell: written in backticks or plain, separated by commas; "—" or
// nothing for none.
std::set<std::string> Names(std::string_view cell)
{
    std::set<std::string> names;
    // With <= an empty cell or a trailing comma still gets a last pass, which yields an empty name
    // and adds nothing.
    for (size_t at = 0; at <= cell.size();) {
        size_t comma = cell.find(',', at);
        if (comma == std::string_view::npos) comma = cell.size();
        std::string name;
        for (char c : Trim(cell.substr(at, comma - at))) {
            if (c != '`') name += c;
        }
        if (!name.empty() && name != "—" && name != "-") names.insert(name);
        at = comma + 1;
    }
    return names;
}

std::string_view FolderOf(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

// The match is exact, not by prefix: a row "a/" does not cover files in "a/b/". The pointer leads
// into map.places and holds only while that vector is unchanged.
const IncludePlace* FolderPlace(const IncludeMap& map, std::string_view folder)
{
    const std::string wanted = std::string(folder) + "/";
    for (const IncludePlace& place : map.places) {
        if (place.path == wanted) return &place;
    }
    return nullptr;
}

// A file's own row, else its folder's.
const IncludePlace* PlaceOf(const IncludeMap& map, std::string_view path)
{
    // All rows are searched for the file itself before its folder is tried, so the order of the
    // table does not matter.
    for (const IncludePlace& place : map.places) {
        if (place.path == path) return &place;
    }
    return FolderPlace(map, FolderOf(path));
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<IncludeMap> ParseIncludeMap(std::string_view markdown, std::string& error)
{
    const size_t heading = markdown.find(kHeading);
    if (heading == std::string_view::npos) {
        error = "no section \"" + std::string(kHeading.substr(3)) + "\"";
        return std::nullopt;
    }
    std::istringstream lines{std::string(markdown.substr(heading + kHeading.size()))};
    IncludeMap map;
    bool inTable = false;
    int row = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("## ")) break;
        // Prose before the table is skipped; after it has begun, the first line without a leading
        // bar ends it.
        if (!Trim(line).starts_with('|')) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        if (++row <= 2) continue;  // the column names and the rule under them
        const auto cells = Cells(line);
        const auto place = Names(cells.front());
        // A blank or dash as the place gives no name, and "a, b" gives two; both are refused.
        if (cells.size() != 3 || place.size() != 1) {
            error = "the table's row \"" + line + "\" has not one place and two lists";
            return std::nullopt;
        }
        map.places.push_back({*place.begin(), Names(cells[1]), Names(cells[2])});
    }
    if (map.places.empty()) {
        error = "the section \"" + std::string(kHeading.substr(3)) + "\" has no table of rooms";
        return std::nullopt;
    }
    return map;
}

// Gives the name the table must use for a library, or nothing for a header that belongs to none of
// them.
std::optional<std::string> LibraryOf(std::string_view header)
{
    if (header.starts_with("SDL")) return "SDL";  // SDL.h, SDL_*.h, SDL2/...
    if (header == "emscripten.h" || header.starts_with("emscripten/")) return "emscripten";
    if (header.starts_with("libopenmpt/")) return "libopenmpt";
    if (header == "png.h" || header == "pngconf.h") return "libpng";
    if (header.starts_with("curl/")) return "libcurl";
    if (header.starts_with("boost/")) return "Boost";
    if (header.starts_with("unicode/")) return "ICU";
    return std::nullopt;
}

std::vector<std::string> CheckFile(const IncludeMap& map, std::string_view path,
                                   std::string_view text)
{
    std::vector<std::string> faults;
    const std::string where = "src/" + std::string(path);
    const IncludePlace* place = PlaceOf(map, path);
    if (place == nullptr) {
        faults.push_back(where + ": in no room of HACKING.md's table of includes");
        return faults;
    }
    const std::string_view ownRoom = FolderOf(path);
    // Works on single lines: the # must come first apart from blanks, so an include behind // is
    // passed over. Group 1 tells quotes from angle brackets, group 2 is the header's name.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::istringstream lines{std::string(text)};
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) continue;
        const bool quoted = match[1] == "\"";
        const std::string header = match[2];
        const std::string shown = quoted ? "\"" + header + "\"" : "<" + header + ">";
        const std::string at = where + ":" + std::to_string(number) + ": includes " + shown;
        // Libraries are settled before rooms, as "curl/curl.h" would otherwise be taken for a
        // header in a room called curl.
        if (const auto library = LibraryOf(header)) {
            if (!place->libraries.contains(*library)) {
                faults.push_back(at + " (" + *library + "), which " + place->path + " may not");
            }
            continue;
        }
        // Ours: named from src/ ("cdx/Platform.h"), or beside the file ("Common.h").
        std::string_view room = FolderOf(header);
        if (room.empty()) {
            if (!quoted) continue;  // the standard library and the system's headers
            room = ownRoom;
        } else if (FolderPlace(map, room) == nullptr) {
            // <sys/stat.h> ends here as a system header, whereas <cdx/Platform.h> goes on to the
            // room check if the table has a row "cdx/".
            if (!quoted) continue;
            faults.push_back(at + ", which is in no room of the table");
            continue;
        }
        // A file may include from its own folder without the table saying so. Rooms are compared
        // without a trailing slash, "cdx", though the row for that folder is written "cdx/".
        if (room != ownRoom && !place->rooms.contains(std::string(room))) {
            faults.push_back(at + " (room " + std::string(room) + "), which " + place->path +
                             " may not");
        }
    }
    return faults;
}

std::vector<std::string> CheckTree(const IncludeMap& map, const std::filesystem::path& srcRoot)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(srcRoot)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting keeps the faults in the same order from
    // run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> faults;
    for (const auto& file : files) {
        // Forward slashes on every platform, relative to the root, to match how the table writes
        // its paths.
        const std::string relative = file.lexically_relative(srcRoot).generic_string();
        for (std::string& fault : CheckFile(map, relative, ReadWhole(file))) {
            faults.push_back(std::move(fault));
        }
    }
    return faults;
}
