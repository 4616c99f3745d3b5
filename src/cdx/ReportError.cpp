// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/ReportError.h"

#include <cstdarg>
#include <cstdio>

#include "cdx/CDXScreen.h"
#include "cdx/Display.h"
#include "cdx/Platform.h"
#include "vcl/Forms.h"

namespace {

// Control characters would break the line (or the terminal): they become spaces.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return text;
}

}  // namespace

void ReportErrors(CDXScreen* screen, const std::vector<std::string>& messages)
{
    if (messages.empty()) return;
    std::string box;
    for (const std::string& message : messages) {
        const std::string line = OneLine(message);
        std::fprintf(stderr, "korvald: %s\n", line.c_str());
        box += line + "\n";
    }
    if (!cdx::Headless()) {
        if (screen != nullptr) screen->RestoreDesktop();
        // Never in headless runs: the box would wait for a click.
        cdx::ShowErrorBox(box.c_str(), screen != nullptr);
    }
    if (Application != nullptr) Application->PostQuit(1);
}

void ReportError(CDXScreen* screen, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ReportErrors(screen, {text});
}
