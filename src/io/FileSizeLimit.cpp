// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "io/FileSizeLimit.h"

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace io {
namespace {

// Being caught is all the signal needs: that alone replaces the default action of ending the
// process.
extern "C" void OnFileSizeLimit(int) {}

}  // namespace

void FailWritesPastTheSizeLimit()
{
    struct sigaction action {};
    action.sa_handler = OnFileSizeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

bool NoFileCanGrow()
{
    rlimit limit{};
    // The soft limit is the one the kernel enforces. A failed query counts as no limit, so the
    // output is still tried.
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur == 0;
}

std::string WriteFailureReason(int error)
{
    // Tested ahead of strerror, whose general text would not name the limit.
    if (error == EFBIG) return "the file-size limit (ulimit -f) is reached";
    if (error == EPIPE) return "its reader has gone (a closed pipe)";
    return std::strerror(error);
}

}  // namespace io
