// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Korvald: a one-key arcade game.
#include "app/Runner.h"
#include "io/FileSizeLimit.h"
#include "io/StandardStreams.h"
#include "net/CurlScoreServer.h"

int main(int argc, char** argv)
{
    // Before anything opens a file: a closed standard stream must not be taken by one.
    io::OpenClosedStandardStreams();
    io::FailWritesPastTheSizeLimit();
    RunHooks hooks;
    hooks.scoreServer = net::OpenCurlScoreServer;
    return KorvaldMain(argc, argv, hooks);
}
