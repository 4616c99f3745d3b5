// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Korvald: a one-key arcade game.
#include "app/Runner.h"
#include "net/CurlScoreServer.h"

int main(int argc, char** argv)
{
    RunHooks hooks;
    hooks.scoreServer = net::OpenCurlScoreServer;
    return KorvaldMain(argc, argv, hooks);
}
