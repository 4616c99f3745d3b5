#pragma once
// A small JSON reader for trace lines.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;

    static Json Parse(std::string_view text);  // throws std::runtime_error

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    double Number() const;
    long long Int() const { return static_cast<long long>(Number()); }
    bool Bool() const;
    const std::string& String() const;
    const Array& Items() const;
    const Object& Fields() const;
    const Json& operator[](const std::string& key) const;
    const Json& operator[](size_t index) const { return Items().at(index); }
    size_t Size() const { return Items().size(); }
    bool Has(const std::string& key) const { return Fields().count(key) != 0; }

private:
    friend class JsonParser;
    std::variant<std::monostate, double, bool, std::string, Array, Object> value_;
};
