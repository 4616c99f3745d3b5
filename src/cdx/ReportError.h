#pragma once
// Start-up error report: a one-line message on stderr, an error box where a display
// exists, and a quit request with a failing exit code.
class CDXScreen;

void ReportError(CDXScreen* screen, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
