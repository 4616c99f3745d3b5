#include "vcl/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "io/FileReader.h"

namespace {

// Settings files are tiny; anything bigger is not ours to read or rewrite.
constexpr uint64_t kMaxIniBytes = 1u << 20;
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

struct Line {
    std::string text;    // without its line end
    std::string ending;  // "\n", "\r\n", or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view content)
{
    std::vector<Line> lines;
    while (!content.empty()) {
        const size_t newline = content.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(content), ""});
            break;
        }
        const bool crlf = newline > 0 && content[newline - 1] == '\r';
        lines.push_back(
            {std::string(content.substr(0, crlf ? newline - 1 : newline)), crlf ? "\r\n" : "\n"});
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

std::string Errno(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}

// Writes `content` beside `path` and renames it over; the old file stays whole on failure.
std::string ReplaceFile(const std::string& path, const std::string& content, mode_t mode)
{
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Errno(path, errno);

    auto failWith = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Errno(path, error);
    };
    if (::fchmod(fd, mode) != 0) return failWith(errno);
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return failWith(errno);
        }
        done += static_cast<size_t>(wrote);
    }
    if (::fsync(fd) != 0) return failWith(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Errno(path, error);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Errno(path, error);
    }
    return "";
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(path_, kMaxIniBytes, failure);
    if (!bytes) return fallback;
    const std::string_view content =
        WithoutBom({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    const std::vector<Line> lines = SplitLines(content);
    const Place place = FindKey(lines, section, key);
    if (!place.keyLine) return fallback;
    return ParseInteger(ParseKeyLine(lines[*place.keyLine].text)->value).value_or(fallback);
}

std::string TIniFile::WriteInteger(const std::string& section, const std::string& key,
                                   int value) const
{
    std::string content;
    mode_t mode = NewFileMode();
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "cannot write " + path_ + ": it is a directory";
        if (!S_ISREG(info.st_mode)) return "cannot write " + path_ + ": not a regular file";
        io::ReadFailure failure;
        const auto bytes = io::ReadWholeFile(path_, kMaxIniBytes, failure);
        if (!bytes) return "cannot write " + path_ + ": " + failure.reason;
        content.assign(bytes->begin(), bytes->end());
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Errno(path_, errno);
    }

    const bool hasBom = content.starts_with(kUtf8Bom);
    std::vector<Line> lines = SplitLines(WithoutBom(content));
    std::string eol = "\n";
    if (!lines.empty() && lines.front().ending == "\r\n") eol = "\r\n";

    const std::string entry = std::to_string(value);
    const Place place = FindKey(lines, section, key);
    if (place.keyLine) {
        Line& line = lines[*place.keyLine];
        line.text = std::string(ParseKeyLine(line.text)->key) + "=" + entry;
    } else {
        size_t insertAt = lines.size();
        if (place.lastLineOfSection) {
            insertAt = *place.lastLineOfSection + 1;
        } else {
            if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
            lines.push_back({"[" + section + "]", eol});
            insertAt = lines.size();
        }
        if (insertAt > 0 && lines[insertAt - 1].ending.empty()) lines[insertAt - 1].ending = eol;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     {key + "=" + entry, eol});
    }

    std::string out = hasBom ? std::string(kUtf8Bom) : std::string();
    for (const Line& line : lines) out += line.text + line.ending;
    return ReplaceFile(path_, out, mode);
}
