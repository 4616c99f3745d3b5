// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// F12 screenshots: korvald-YYYYMMDD-HHMMSS.png in a folder, with -1, -2, ... added when
// a picture of that second is already there. A picture is never written over another:
// each file is made new, whole, and under a name nothing else had.
#include <ctime>
#include <string>

class CDXSurface;

namespace cdx {

// A file name in `folder` (the working directory when empty) that does not exist yet.
std::string ScreenshotPath(const std::string& folder, std::time_t when);

// Saves `picture` under ScreenshotPath, or the next free name when another game took that
// one meanwhile; "" or a one-line reason. `savedTo` gets the path.
std::string SaveScreenshot(const CDXSurface& picture, const std::string& folder, std::time_t when,
                           std::string* savedTo = nullptr);

// True for a name SaveScreenshot gives.
bool IsScreenshotName(const std::string& name);

// Removes what screenshots a killed game was saving left in `folder` (the working
// directory when empty): our temporaries of screenshot names alone.
void RemoveStaleScreenshotTemporaries(const std::string& folder);

}  // namespace cdx
