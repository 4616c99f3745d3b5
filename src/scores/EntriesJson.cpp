// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/EntriesJson.h"

#include <nlohmann/json.hpp>

#include "scores/TablePage.h"

namespace scores {

void AppendEntryJson(std::string& out, const Entry& e)
{
    out += "{\"at\":\"";
    out += IsoTime(e.verifiedMs);  // digits, '-', ':', 'T' and 'Z': nothing to escape
    out += "\",\"frames\":";
    out += std::to_string(e.frames);
    out += ",\"id\":\"";
    out += std::to_string(e.id);
    out += "\",\"name\":";
    // A name is the one text from outside: the JSON library escapes it, bad UTF-8 replaced.
    out += nlohmann::json(e.name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out += ",\"rank\":";
    out += std::to_string(e.rank);
    out += ",\"score\":";
    out += std::to_string(e.score);
    out += '}';
}

std::string EntriesJson(std::span<const Entry> entries, std::optional<int64_t> total)
{
    std::string out;
    out.reserve(32 + entries.size() * 120);
    out += "{\"entries\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ',';
        AppendEntryJson(out, entries[i]);
    }
    out += ']';
    if (total) {
        out += ",\"total\":";
        out += std::to_string(*total);
    }
    out += '}';
    return out;
}

}  // namespace scores
