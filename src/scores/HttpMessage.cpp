// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/HttpMessage.h"

namespace scores {
namespace {

// Turns a request target into a decoded path and query pairs, looks parameters up in those pairs,
// and builds JSON and refusal responses. SplitTarget cuts the raw text first and passes each piece
// to PercentDecode, which reads escapes through HexValue; Param and HasParam then compare names
// already decoded.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool HttpRequest::HasParam(std::string_view key) const
{
    for (const auto& [name, value] : query) {
        if (name == key) return true;
    }
    return false;
}

// An absent key and one given without a value both return an empty string; HasParam tells them
// apart.
std::string HttpRequest::Param(std::string_view key) const
{
    for (const auto& [name, value] : query) {
        if (name == key) return value;
    }
    return {};
}

void HttpResponse::SetHeader(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
}

HttpResponse JsonResponse(int status, std::string body)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

HttpResponse RefusalResponse(const Refusal& refusal)
{
    HttpResponse response = JsonResponse(refusal.Status(), RefusalJson(refusal));
    response.reason = refusal.Name();
    return response;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so a trailing "%4" is kept as it stands. "%2F"
        // gives 2 * 16 + 15 = 47, a slash.
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

void SplitTarget(std::string_view target, std::string& path,
                 std::vector<std::pair<std::string, std::string>>& query)
{
    const size_t mark = target.find('?');
    // Here '+' stays a plus; only the query's names and values turn it into a space.
    path = PercentDecode(target.substr(0, mark), false);
    query.clear();
    if (mark == std::string_view::npos) return;
    std::string_view rest = target.substr(mark + 1);
    const size_t hash = rest.find('#');
    rest = rest.substr(0, hash);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        // Empty pieces are skipped: "x=1&&y" gives x with "1" and y with an empty value.
        if (!pair.empty()) {
            // Cutting at '&' and the first '=' comes before decoding, so an escaped "%26" or "%3D"
            // stays part of its name or value.
            const size_t eq = pair.find('=');
            query.emplace_back(PercentDecode(pair.substr(0, eq), true),
                               eq == std::string_view::npos
                                   ? std::string()
                                   : PercentDecode(pair.substr(eq + 1), true));
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
}

}  // namespace scores
