#include "cdx/ReportError.h"

#include <cstdarg>
#include <cstdio>

#include "cdx/CDXScreen.h"
#include "cdx/Platform.h"
#include "cdx/SdlDisplay.h"
#include "vcl/Forms.h"

void ReportError(CDXScreen* screen, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    // One line on stderr, whatever the message holds.
    char line[sizeof text];
    int i = 0;
    for (; text[i] != '\0'; ++i) line[i] = (text[i] == '\n' || text[i] == '\r') ? ' ' : text[i];
    line[i] = '\0';
    std::fprintf(stderr, "korvald: %s\n", line);

    if (!cdx::Headless()) {
        if (screen != nullptr) screen->RestoreDesktop();
        // Never in headless runs: the box would wait for a click.
        cdx::ShowErrorBox(text, screen != nullptr);
    }
    if (Application != nullptr) Application->PostQuit(1);
}
