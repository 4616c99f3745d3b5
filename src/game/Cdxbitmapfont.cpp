#include "Cdxbitmapfont.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "cdx/CDXSprite.h"

namespace {

// A metrics file holds one small record per glyph cell; anything this big is not one.
constexpr off_t kMaxMetricsBytes = 1024 * 1024;
constexpr int kRecordBytes = 5;

// Closes a POSIX file descriptor on every way out.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A missing file is "not there"; a path whose status cannot be read (no permission on a
// folder above it, say) counts as there, so opening it reports the real problem.
bool FileExists(const std::string& path)
{
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    return exists || error;
}

[[noreturn]] void ThrowCannotOpen(const std::string& path, int error)
{
    throw std::runtime_error("cannot open font metrics file \"" + path +
                             "\": " + std::strerror(error));
}

// Reads up to `size` bytes; a file that turns out shorter just gives fewer. False on a
// read error.
bool ReadAll(int fd, std::vector<uint8_t>& bytes, size_t size)
{
    bytes.resize(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return true;
}

// Sums of advances come from a file and may be absurd: they wrap around like the
// 32-bit arithmetic they stand for instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

CDXBitmapFont::CDXBitmapFont() = default;

CDXBitmapFont::~CDXBitmapFont()
{
    Glyphs.clear();
    if (SheetLoaded) ownedSheet_.reset();
    Sheet = nullptr;
}

int CDXBitmapFont::Load(CDXScreen* screen, const std::string& metricsPath,
                        const std::string& picturePath, int glyphWidth, int glyphHeight)
{
    glyphWidth_ = glyphWidth;
    ownedSheet_ = std::make_unique<CDXSprite>();
    Sheet = ownedSheet_.get();

    if (Sheet->LoadSheet(screen, picturePath, glyphWidth, glyphHeight, 0) != kSheetLoaded) {
        // Without a picture the metrics are never read.
        ownedSheet_.reset();
        Sheet = nullptr;
        return kFontNoPicture;
    }
    SheetLoaded = true;
    Sheet->SetTransparentFromCorner();
    return ReadMetrics(metricsPath, Sheet);
}

int CDXBitmapFont::ReadMetrics(const std::string& metricsPath, CDXSprite* sheet)
{
    if (!FileExists(metricsPath)) return kFontNoMetrics;

    // Non-blocking, so a pipe at the path cannot stall start-up.
    FileHandle file(::open(metricsPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd() < 0) ThrowCannotOpen(metricsPath, errno);

    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return kFontMetricsReadError;
    if (S_ISDIR(info.st_mode)) ThrowCannotOpen(metricsPath, EISDIR);
    if (info.st_size < 0 || info.st_size > kMaxMetricsBytes) return kFontMetricsReadError;

    try {
        std::vector<uint8_t> bytes;
        if (!ReadAll(file.fd(), bytes, static_cast<size_t>(info.st_size))) {
            return kFontMetricsReadError;
        }
        // The record count comes from the size taken at the start; bytes the file does
        // not supply (a short last record, or a file that shrank) read as zero.
        auto byteAt = [&bytes](size_t i) -> uint32_t { return i < bytes.size() ? bytes[i] : 0; };
        for (size_t at = 0; at < static_cast<size_t>(info.st_size); at += kRecordBytes) {
            auto glyph = std::make_unique<GlyphInfo>();
            glyph->Code = static_cast<uint8_t>(byteAt(at));
            const uint32_t width =
                byteAt(at + 1) | byteAt(at + 2) << 8 | byteAt(at + 3) << 16 | byteAt(at + 4) << 24;
            glyph->Width = static_cast<int32_t>(width);
            Glyphs.push_back(std::move(glyph));
        }
    } catch (const std::bad_alloc&) {
        // Records read so far stay.
        return kFontMetricsReadError;
    }

    Sheet = sheet;
    return kFontLoaded;
}

GlyphLookup CDXBitmapFont::FindGlyph(uint8_t c) const
{
    for (size_t i = 0; i < Glyphs.size(); ++i) {
        if (Glyphs[i]->Code == c) return {static_cast<int>(i), Glyphs[i]->Width};
    }
    // A character the font lacks is drawn as its first cell, a whole cell wide.
    return {0, glyphWidth_};
}

int CDXBitmapFont::TextWidth(std::string_view text) const
{
    int32_t total = 0;
    for (const char c : text) {
        // Spacing follows every glyph, the last one too.
        total = WrappingAdd(total,
                            WrappingAdd(FindGlyph(static_cast<uint8_t>(c)).Advance, LetterSpacing));
    }
    return total;
}

void CDXBitmapFont::DrawText(CDXSurface* target, int x, int y, int span, std::string_view text)
{
    if (Sheet == nullptr || target == nullptr) return;

    // Each character is looked up once, for the width (as TextWidth sums it) and the draw.
    std::vector<GlyphLookup> glyphs;
    glyphs.reserve(text.size());
    int32_t width = 0;
    for (const char c : text) {
        glyphs.push_back(FindGlyph(static_cast<uint8_t>(c)));
        width = WrappingAdd(width, WrappingAdd(glyphs.back().Advance, LetterSpacing));
    }

    // Each half is truncated on its own.
    const int32_t shift = span / 2 - width / 2;
    int32_t pen = x;
    for (const GlyphLookup& glyph : glyphs) {
        Sheet->FrameIndex = glyph.Frame;
        Sheet->PosX = WrappingAdd(pen, shift);
        Sheet->PosY = y;
        Sheet->DrawFrame(target, 0, 0, BltTransparent);
        pen = WrappingAdd(pen, WrappingAdd(glyph.Advance, LetterSpacing));
    }
}
