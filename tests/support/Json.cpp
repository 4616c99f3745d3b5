// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "support/Json.h"

#include <stdexcept>

// Parses a text into one tree that all Json values taken from it share; each pairs a node pointer
// with a share in the tree, so a field or item outlives the Json it came from.
Json Json::Parse(std::string_view text)
{
    try {
        auto root = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text));
        // Taken before the move below empties root; the tree itself stays put.
        const nlohmann::json* node = root.get();
        return {std::move(root), node};
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("JSON: ") + e.what());
    }
}

std::vector<Json> Json::Items() const
{
    if (!node_->is_array()) throw std::runtime_error("JSON: not an array");
    std::vector<Json> items;
    for (const nlohmann::json& item : *node_) items.push_back({root_, &item});
    return items;
}

Json Json::operator[](const std::string& key) const
{
    const auto it = node_->find(key);
    if (!node_->is_object() || it == node_->end())
        throw std::runtime_error("JSON: no field " + key);
    return {root_, &*it};
}
