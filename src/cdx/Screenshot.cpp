// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/Screenshot.h"

#include <filesystem>

#include "cdx/Platform.h"

namespace cdx {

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
    for (int n = 1; std::filesystem::exists(candidate, ignored); ++n) {
        candidate = dir / (stem + "-" + std::to_string(n) + ".png");
    }
    return candidate.string();
}

std::string SaveScreenshot(const CDXSurface& picture, const std::string& folder, std::time_t when,
                           std::string* savedTo)
{
    const std::string path = ScreenshotPath(folder, when);
    std::string error = SavePng(picture, path);
    if (error.empty() && savedTo != nullptr) *savedTo = path;
    return error;
}

}  // namespace cdx
