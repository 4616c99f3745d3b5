// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Trace lines read as JSON (parsed by nlohmann::json). The accessors throw on a missing
// field or a value of the wrong kind, so a test that reads a field the trace lacks fails
// with a message instead of reading past the end.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

class Json {
public:
    static Json Parse(std::string_view text);  // throws std::runtime_error

    bool IsNull() const { return node_->is_null(); }
    double Number() const { return node_->get<double>(); }
    long long Int() const { return node_->get<long long>(); }
    bool Bool() const { return node_->get<bool>(); }
    const std::string& String() const { return node_->get_ref<const std::string&>(); }
    std::vector<Json> Items() const;
    Json operator[](const std::string& key) const;
    Json operator[](size_t index) const { return {root_, &node_->at(index)}; }
    size_t Size() const { return node_->size(); }
    bool Has(const std::string& key) const { return node_->contains(key); }

private:
    Json(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node)
        : root_(std::move(root)), node_(node)
    {
    }

    std::shared_ptr<const nlohmann::json> root_;  // keeps the parsed line alive
    const nlohmann::json* node_;                  // the value this one stands for
};
