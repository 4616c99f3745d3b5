#include "sound/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace sound {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::nullopt_t TooLarge(std::size_t maxBytes, std::string& error)
{
    error = "file is larger than " + (maxBytes % (1u << 20) == 0
                                          ? std::to_string(maxBytes >> 20) + " MiB"
                                          : std::to_string(maxBytes) + " bytes");
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                       std::size_t maxBytes, std::string& error)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // A file that is plainly too large is refused before any of it is read.
    std::error_code sizeError;
    if (std::filesystem::is_regular_file(path, sizeError) &&
        std::filesystem::file_size(path, sizeError) > maxBytes) {
        return TooLarge(maxBytes, error);
    }
    constexpr std::size_t kChunk = 64 * 1024;
    // Read in chunks up to one byte past the limit, so the size of a file that is still
    // growing or lies about its length never matters.
    while (true) {
        const std::size_t have = bytes.size();
        bytes.resize(have + kChunk);
        const std::size_t got = std::fread(bytes.data() + have, 1, kChunk, file.get());
        bytes.resize(have + got);
        if (bytes.size() > maxBytes) return TooLarge(maxBytes, error);
        if (got < kChunk) break;
    }
    if (std::ferror(file.get())) {
        error = std::string("cannot read: ") + std::strerror(errno);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace sound
