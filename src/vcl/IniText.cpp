// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "vcl/IniText.h"

#include <cctype>
#include <cstdint>
#include <deque>
#include <vector>

namespace ini {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Views into the text (or into lines an edit made): a megabyte of settings is split
// without being copied.
struct Line {
    std::string_view text;    // without its line end
    std::string_view ending;  // "\n", "\r\n", or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view content)
{
    // Counted first, so that the list is made once instead of grown line by line (with
    // room for the two lines an edit may add).
    size_t count = 3;
    for (size_t at = content.find('\n'); at != std::string_view::npos;
         at = content.find('\n', at + 1)) {
        ++count;
    }
    std::vector<Line> lines;
    lines.reserve(count);
    while (!content.empty()) {
        const size_t newline = content.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({content, ""});
            break;
        }
        const bool crlf = newline > 0 && content[newline - 1] == '\r';
        lines.push_back({content.substr(0, crlf ? newline - 1 : newline), crlf ? "\r\n" : "\n"});
        content.remove_prefix(newline + 1);
    }
    return lines;
}

// The section's name when the line is a "[name]" header.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyValue> ParseKeyLine(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return std::nullopt;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyValue{Trim(line.substr(0, equals)), line.substr(equals + 1)};
}

// Leading blanks, an optional sign, digits, trailing blanks; within the 32-bit range.
std::optional<int> ParseInteger(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t{1} << 31) return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int>(value);
}

std::string_view WithoutBom(std::string_view content)
{
    if (content.starts_with(kUtf8Bom)) content.remove_prefix(kUtf8Bom.size());
    return content;
}

// Where the key's line is, or where a new key goes in the section, or neither.
struct Place {
    std::optional<size_t> keyLine;
    std::optional<size_t> lastLineOfSection;
};

Place FindKey(const std::vector<Line>& lines, const std::string& section, const std::string& key)
{
    Place place;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            // The first section of that name is the one read and written.
            if (place.lastLineOfSection) break;
            inSection = EqualNoCase(*name, section);
            if (inSection) place.lastLineOfSection = i;
            continue;
        }
        if (!inSection) continue;
        if (const auto entry = ParseKeyLine(lines[i].text); entry && EqualNoCase(entry->key, key)) {
            place.keyLine = i;
            return place;
        }
        if (!Trim(lines[i].text).empty()) place.lastLineOfSection = i;
    }
    return place;
}

std::string TooLarge()
{
    return "larger than " + std::to_string(kMaxReadBytes) +
           " bytes, more than a settings file may hold";
}

// UTF-16 (or any text with NUL bytes) is not ours to edit: lines we add in 8-bit text
// would be read by nothing, and the file would be neither encoding.
bool IsEightBitText(std::string_view content)
{
    return !content.starts_with("\xFF\xFE") && !content.starts_with("\xFE\xFF") &&
           content.find('\0') == std::string_view::npos;
}

// Gives the last line, which has no line end, one. A lone carriage return at its end
// stays part of its text: with a plain "\n" after it the two would read as one CRLF
// line end, and a value that could not be read before ("2\r") would suddenly be read.
void EndLastLine(Line& line, std::string_view eol)
{
    if (!line.ending.empty()) return;
    line.ending = line.text.ends_with('\r') ? "\r\n" : eol;
}

// Sets one key in `lines`; the text of every line it makes is kept in `made`.
void SetKey(std::vector<Line>& lines, std::deque<std::string>& made, std::string_view eol,
            const std::string& section, const Entry& setting)
{
    const std::string& key = setting.key;
    const std::string entry = std::to_string(setting.value);
    const Place place = FindKey(lines, section, key);
    if (place.keyLine && setting.onlyIfMissing) return;
    if (place.keyLine) {
        const size_t at = *place.keyLine;
        const KeyValue old = *ParseKeyLine(lines[at].text);
        const std::string_view keyLine = made.emplace_back(std::string(old.key) + "=" + entry);
        if (ParseInteger(old.value) || Trim(old.value).empty()) {
            lines[at].text = keyLine;
            return;
        }
        // A value we cannot read may be a number the player meant as theirs: its line
        // stays as a comment, and ours goes below it.
        const std::string_view ending = lines[at].ending;
        lines[at].text = made.emplace_back("; " + std::string(lines[at].text));
        EndLastLine(lines[at], eol);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at + 1), {keyLine, ending});
        return;
    }
    const std::string_view keyLine = made.emplace_back(key + "=" + entry);
    size_t insertAt = lines.size();
    if (place.lastLineOfSection) {
        insertAt = *place.lastLineOfSection + 1;
    } else {
        if (!lines.empty()) EndLastLine(lines.back(), eol);
        lines.push_back({made.emplace_back("[" + section + "]"), eol});
        insertAt = lines.size();
    }
    if (insertAt > 0) EndLastLine(lines[insertAt - 1], eol);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), {keyLine, eol});
}

}  // namespace

std::optional<int> ReadInteger(std::string_view content, const std::string& section,
                               const std::string& key)
{
    if (content.size() > kMaxReadBytes) return std::nullopt;
    const std::vector<Line> lines = SplitLines(WithoutBom(content));
    const Place place = FindKey(lines, section, key);
    if (!place.keyLine) return std::nullopt;
    return ParseInteger(ParseKeyLine(lines[*place.keyLine].text)->value);
}

std::optional<std::string> ReadString(std::string_view content, const std::string& section,
                                      const std::string& key)
{
    if (content.size() > kMaxReadBytes) return std::nullopt;
    const std::vector<Line> lines = SplitLines(WithoutBom(content));
    const Place place = FindKey(lines, section, key);
    if (!place.keyLine) return std::nullopt;
    return std::string(Trim(ParseKeyLine(lines[*place.keyLine].text)->value));
}

Edit WithIntegers(std::string_view content, const std::string& section,
                  std::span<const Entry> entries)
{
    if (content.size() > kMaxReadBytes) return {"", false, TooLarge()};
    if (!IsEightBitText(content)) {
        return {"", false,
                "it is not 8-bit text (it holds NUL bytes, as a UTF-16 file does); it is left "
                "as it was"};
    }

    const bool hasBom = content.starts_with(kUtf8Bom);
    std::vector<Line> lines = SplitLines(WithoutBom(content));
    std::string_view eol = "\n";
    if (!lines.empty() && lines.front().ending == "\r\n") eol = "\r\n";

    // The lines this edit makes; the views in `lines` point into them.
    std::deque<std::string> made;
    for (const Entry& entry : entries) SetKey(lines, made, eol, section, entry);

    Edit edit;
    size_t length = hasBom ? kUtf8Bom.size() : 0;
    for (const Line& line : lines) length += line.text.size() + line.ending.size();
    // What we write must read back: a file pushed past the limit would read as nothing.
    if (length > kMaxReadBytes) {
        edit.error = "it would grow past " + std::to_string(kMaxReadBytes) +
                     " bytes, more than a settings file may hold";
        return edit;
    }
    edit.text.reserve(length);
    if (hasBom) edit.text += kUtf8Bom;
    for (const Line& line : lines) {
        edit.text += line.text;
        edit.text += line.ending;
    }
    edit.changed = edit.text != content;
    return edit;
}

Edit WithInteger(std::string_view content, const std::string& section, const std::string& key,
                 int value)
{
    const Entry entry{key, value};
    return WithIntegers(content, section, {&entry, 1});
}

Edit WithLargerInteger(std::string_view content, const std::string& section, const std::string& key,
                       int value)
{
    // Another game may have saved a better score since we read ours.
    if (const auto current = ReadInteger(content, section, key); current && *current >= value) {
        return {std::string(content), false, ""};
    }
    return WithInteger(content, section, key, value);
}

}  // namespace ini
