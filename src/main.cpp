// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Korvald: a one-key arcade game.
#include "app/Runner.h"

int main(int argc, char** argv) { return KorvaldMain(argc, argv); }
