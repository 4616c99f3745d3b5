// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The desktop's client of a score server, over HTTP through libcurl: the ticket is asked
// for on the caller's thread within about a second; finished games go out one after
// another on a worker thread of its own, so the game never waits for the network.
#include <memory>
#include <string>

#include "net/ScoreServer.h"

namespace net {

// `url` is the server's address (http:// or https://, checked by the caller), without
// the /api/... part; `keyPath` the player's key file, read or made at the ticket.
std::unique_ptr<ScoreServer> OpenCurlScoreServer(const std::string& url,
                                                 const std::string& keyPath);

}  // namespace net
