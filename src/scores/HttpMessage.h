// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A request as the score server's routes see it (read whole and within its limits by the
// HTTP layer) and the answer they give, with no library's types in either.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scores/Reasons.h"

namespace scores {

struct HttpRequest {
    std::string method;  // "GET", "POST"...; a HEAD is routed as a GET
    std::string path;    // percent-decoded, without the query
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    // The client: the connection's peer, or whom a trusted proxy says it forwards for.
    std::string remoteAddress;  // "127.0.0.1", "::1"
    std::string body;

    bool HasParam(std::string_view key) const;
    // The first value given for `key`; empty when none.
    std::string Param(std::string_view key) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // beside the usual ones
    bool rangeable = false;   // a file: one byte range of it may be asked for
    std::string_view reason;  // a refusal's reason (from the table); empty for any other

    void SetHeader(std::string name, std::string value);
};

HttpResponse JsonResponse(int status, std::string body);
HttpResponse RefusalResponse(const Refusal& refusal);

// %XX decoded; in a query, '+' is a space too. Invalid escapes are kept as they are.
std::string PercentDecode(std::string_view text, bool plusIsSpace);
// "/a/b?x=1&y" -> path "/a/b" and the query's pairs, both decoded.
void SplitTarget(std::string_view target, std::string& path,
                 std::vector<std::pair<std::string, std::string>>& query);

}  // namespace scores
