// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/ReportError.h"

#include <algorithm>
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
    // The cast keeps bytes from 0x80 up, such as UTF-8 letters: where char is signed they are
    // negative and would pass as below 0x20.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return text;
}

}  // namespace

std::string WrapForBox(std::string_view line, size_t width)
{
    // A width of 0 would cut empty parts off a word below and never finish it.
    width = std::max<size_t>(width, 1);
    std::string wrapped;
    size_t lineLength = 0;
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        std::string_view word = line.substr(at, end - at);
        at = end;
        while (!word.empty()) {
            // The 1 is the joining space: at width 10, a line of 4 takes a word of 5 but not one
            // of 6.
            if (lineLength > 0 && lineLength + 1 + word.size() <= width) {
                wrapped += ' ';
                ++lineLength;
            } else if (lineLength > 0) {
                wrapped += '\n';
                lineLength = 0;
            }
            // Only a word starting a line can be cut here; at width 4, "abcdefghij k" gives
            // "abcd", "efgh" and "ij k".
            const std::string_view part = word.substr(0, width - lineLength);
            wrapped += part;
            lineLength += part.size();
            word.remove_prefix(part.size());
        }
    }
    return wrapped;
}

void ReportErrors(CDXScreen* screen, const std::vector<std::string>& messages)
{
    // An empty list requests no quit, so callers may pass whatever they gathered.
    if (messages.empty()) return;
    std::string box;
    for (const std::string& message : messages) {
        const std::string line = OneLine(message);
        std::fprintf(stderr, "korvald: %s\n", line.c_str());
        box += WrapForBox(line) + "\n";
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
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ReportErrors(screen, {text});
}
