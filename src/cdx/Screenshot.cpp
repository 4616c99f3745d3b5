// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/Screenshot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "cdx/Platform.h"
#include "io/ReplaceFile.h"

namespace cdx {
namespace {

// Games saving in the same second as this one, at most.
constexpr int kMaxTries = 1000;

}  // namespace

std::string ScreenshotPath(const std::string& folder, std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    const std::filesystem::path dir =
        folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    const std::string stem = std::string("korvald-") + stamp;
    std::filesystem::path candidate = dir / (stem + ".png");
    std::error_code ignored;
    // A link counts as taken even when it leads nowhere: it is never written through.
    auto taken = [&] {
        return std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored));
    };
    for (int n = 1; taken(); ++n) {
        candidate = dir / (stem + "-" + std::to_string(n) + ".png");
    }
    return candidate.string();
}

std::string SaveScreenshot(const CDXSurface& picture, const std::string& folder, std::time_t when,
                           std::string* savedTo)
{
    // Each try makes its file only where nothing is: another game saving in the same
    // second takes the next number instead of replacing this one's picture.
    std::string path = ScreenshotPath(folder, when);
    for (int tries = 0; tries < kMaxTries; ++tries) {
        bool taken = false;
        std::string error = SavePng(picture, path, &taken);
        if (!taken) {
            if (error.empty() && savedTo != nullptr) *savedTo = path;
            return error;
        }
        path = ScreenshotPath(folder, when);
    }
    return "cannot write " + path + ": every name of this second is taken";
}

bool IsScreenshotName(const std::string& name)
{
    // korvald-YYYYMMDD-HHMMSS.png, or with -N before the .png
    constexpr std::string_view kStart = "korvald-";
    constexpr std::string_view kEnd = ".png";
    constexpr size_t kStamp = 15;  // YYYYMMDD-HHMMSS
    if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return false;
    const std::string_view rest(name.data() + kStart.size(),
                                name.size() - kStart.size() - kEnd.size());
    if (rest.size() < kStamp) return false;
    for (size_t i = 0; i < kStamp; ++i) {
        if ((i == 8) != (rest[i] == '-') ||
            (i != 8 && !std::isdigit(static_cast<unsigned char>(rest[i])))) {
            return false;
        }
    }
    const std::string_view number = rest.substr(kStamp);
    if (number.empty()) return true;
    if (number.size() < 2 || number.front() != '-') return false;
    return std::all_of(number.begin() + 1, number.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

void RemoveStaleScreenshotTemporaries(const std::string& folder)
{
    io::RemoveStaleTemporaries(folder.empty() ? "." : folder, IsScreenshotName);
}

}  // namespace cdx
