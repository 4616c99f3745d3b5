#include "support/Json.h"

#include <cstdlib>
#include <stdexcept>

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    Json ParseDocument()
    {
        Json value = ParseValue();
        SkipSpace();
        if (pos_ != text_.size()) Fail("trailing text");
        return value;
    }

private:
    [[noreturn]] void Fail(const char* what)
    {
        throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(pos_));
    }
    void SkipSpace()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\t')) {
            ++pos_;
        }
    }
    char Peek()
    {
        SkipSpace();
        if (pos_ >= text_.size()) Fail("unexpected end");
        return text_[pos_];
    }
    void Expect(char c)
    {
        if (Peek() != c) Fail("unexpected character");
        ++pos_;
    }
    bool Literal(std::string_view word)
    {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    std::string ParseString()
    {
        Expect('"');
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\\') {
                if (pos_ >= text_.size()) Fail("bad escape");
                c = text_[pos_++];
                if (c == 'u') {
                    out += static_cast<char>(std::strtol(std::string(text_.substr(pos_, 4)).c_str(), nullptr, 16));
                    pos_ += 4;
                    continue;
                }
                if (c == 'n') c = '\n';
                if (c == 't') c = '\t';
            }
            out += c;
        }
        Expect('"');
        return out;
    }
    Json ParseValue()
    {
        Json json;
        const char c = Peek();
        if (c == '{') {
            ++pos_;
            Json::Object object;
            if (Peek() != '}') {
                do {
                    std::string key = ParseString();
                    Expect(':');
                    object.emplace(std::move(key), ParseValue());
                } while (Peek() == ',' && ++pos_);
            }
            Expect('}');
            json.value_ = std::move(object);
        } else if (c == '[') {
            ++pos_;
            Json::Array array;
            if (Peek() != ']') {
                do {
                    array.push_back(ParseValue());
                } while (Peek() == ',' && ++pos_);
            }
            Expect(']');
            json.value_ = std::move(array);
        } else if (c == '"') {
            json.value_ = ParseString();
        } else if (Literal("true")) {
            json.value_ = true;
        } else if (Literal("false")) {
            json.value_ = false;
        } else if (Literal("null")) {
        } else {
            const std::string rest(text_.substr(pos_, 64));
            char* end = nullptr;
            const double number = std::strtod(rest.c_str(), &end);
            if (end == rest.c_str()) Fail("bad value");
            pos_ += static_cast<size_t>(end - rest.c_str());
            json.value_ = number;
        }
        return json;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

Json Json::Parse(std::string_view text) { return JsonParser(text).ParseDocument(); }

double Json::Number() const
{
    if (const auto* d = std::get_if<double>(&value_)) return *d;
    if (const auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
    throw std::runtime_error("JSON: not a number");
}
bool Json::Bool() const
{
    if (const auto* b = std::get_if<bool>(&value_)) return *b;
    throw std::runtime_error("JSON: not a bool");
}
const std::string& Json::String() const
{
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    throw std::runtime_error("JSON: not a string");
}
const Json::Array& Json::Items() const
{
    if (const auto* a = std::get_if<Array>(&value_)) return *a;
    throw std::runtime_error("JSON: not an array");
}
const Json::Object& Json::Fields() const
{
    if (const auto* o = std::get_if<Object>(&value_)) return *o;
    throw std::runtime_error("JSON: not an object");
}
const Json& Json::operator[](const std::string& key) const
{
    const auto& fields = Fields();
    const auto it = fields.find(key);
    if (it == fields.end()) throw std::runtime_error("JSON: no field " + key);
    return it->second;
}
