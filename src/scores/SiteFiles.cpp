// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/SiteFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include "io/FileReader.h"

namespace scores {
namespace {

// An allow-list checked byte by byte. Refusing a leading dot turns away "." and ".." along with
// hidden names, so no accepted part can climb out of the folder; refusing an empty part turns away
// "a//b".
bool PlainPart(std::string_view part)
{
    if (part.empty() || part.front() == '.') return false;
    for (const char c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    // The size test must come first: for a shorter text the unsigned subtraction would wrap and
    // substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::optional<std::string> SiteFilePath(const std::string& site, std::string_view requestPath)
{
    if (site.empty() || requestPath.empty() || requestPath.front() != '/') return std::nullopt;
    std::string_view rest = requestPath.substr(1);
    if (rest.empty()) return site + "/index.html";
    // The limit is on the whole path after its first slash, not on each part.
    if (rest.size() > 255) return std::nullopt;
    std::string path = site;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (!PlainPart(part)) return std::nullopt;
        path += '/';
        path += part;
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
        // Without this, "/js/" would leave the loop after "js" and be accepted as the path of "js"
        // itself.
        if (rest.empty()) return std::nullopt;  // a folder: none is listed
    }
    return path;
}

std::optional<std::vector<std::uint8_t>> ReadSiteFile(const std::string& site,
                                                      std::string_view requestPath)
{
    const auto path = SiteFilePath(site, requestPath);
    if (!path) return std::nullopt;
    // The folder itself may be reached through links (the operator named it); nothing
    // below it is.
    int folder = ::open(site.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return std::nullopt;
    // The path is site, a slash, then the checked parts, so this cuts off the prefix; for "/" it
    // leaves "index.html".
    std::string_view rest = std::string_view(*path).substr(site.size() + 1);
    while (true) {
        const size_t slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        const bool last = slash == std::string_view::npos;
        // O_NOFOLLOW guards only the last name of a path, hence one openat per part. O_NONBLOCK
        // keeps the open of a FIFO from waiting for a writer.
        const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (last ? O_NONBLOCK : O_DIRECTORY);
        const int next = ::openat(folder, part.c_str(), flags);
        ::close(folder);
        if (next < 0) return std::nullopt;
        folder = next;
        if (last) break;
        rest = rest.substr(slash + 1);
    }
    io::ReadFailure failure;
    // After the loop, folder holds the descriptor of the file itself, no longer a directory's.
    auto bytes = io::ReadWholeDescriptor(folder, *path, kMaxSiteFileBytes, failure);
    ::close(folder);
    return bytes;
}

const char* SiteContentType(std::string_view name)
{
    static constexpr struct {
        const char* ending;
        const char* type;
    } kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".ogg", "audio/ogg"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
    };
    for (const auto& t : kTypes) {
        // The match is case-sensitive and includes the dot: "data.json" passes over ".js" and
        // stops at ".json", while "A.PNG" falls through to the default.
        if (EndsWith(name, t.ending)) return t.type;
    }
    return "application/octet-stream";
}

}  // namespace scores
