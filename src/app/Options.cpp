#include "app/Options.h"

#include <charconv>

namespace {

// A word of the command line as it goes into a message: control characters (a newline
// in an argument, say) become '?', so the message stays one line.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text;
}

template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

class Parser {
public:
    explicit Parser(std::span<const std::string> args) : args_(args) {}

    ParsedOptions Run()
    {
        ParsedOptions result;
        Options& o = result.options;
        for (size_t i = 0; i < args_.size() && error_.empty(); ++i) {
            std::string name = args_[i];
            std::optional<std::string> inlineValue;
            if (const size_t eq = name.find('=');
                name.starts_with("--") && eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
            auto value = [&]() -> std::optional<std::string> {
                if (inlineValue) return inlineValue;
                if (i + 1 < args_.size()) return args_[++i];
                error_ = "option " + OneLine(name) + " needs a value";
                return std::nullopt;
            };
            auto flag = [&](bool& target) {
                if (inlineValue) error_ = "option " + OneLine(name) + " takes no value";
                target = true;
            };
            if (name == "--window")
                flag(o.window);
            else if (name == "--fullscreen")
                flag(o.fullscreen);
            else if (name == "--no-music")
                flag(o.noMusic);
            else if (name == "--no-sfx")
                flag(o.noEffects);
            else if (name == "--headless")
                flag(o.headless);
            else if (name == "--mute")
                flag(o.mute);
            else if (name == "--autoplay")
                flag(o.autoplay);
            else if (name == "--help" || name == "-h")
                flag(o.help);
            else if (name == "--version")
                flag(o.version);
            else if (name == "--frames") {
                if (auto v = value()) {
                    int64_t frames = 0;
                    if (!ParseNumber(*v, frames) || frames < 0) {
                        error_ =
                            "--frames needs a whole number of frames, not '" + OneLine(*v) + "'";
                    } else {
                        o.frames = frames;
                    }
                }
            } else if (name == "--seed") {
                if (auto v = value()) {
                    uint32_t seed = 0;
                    if (!ParseNumber(*v, seed)) {
                        error_ =
                            "--seed needs a number from 0 to 4294967295, not '" + OneLine(*v) + "'";
                    } else {
                        o.seed = seed;
                    }
                }
            } else if (name == "--input")
                StoreFile(name, value(), o.input);
            else if (name == "--record")
                StoreFile(name, value(), o.record);
            else if (name == "--trace")
                StoreFile(name, value(), o.trace);
            else if (name == "--audio-out")
                StoreFile(name, value(), o.audioOut);
            else if (name == "--shot") {
                if (auto v = value()) ParseShot(*v, o.shots);
            } else {
                error_ = "unknown option '" + OneLine(args_[i]) + "' (see --help)";
            }
        }
        if (error_.empty()) CheckCombination(o);
        result.error = error_;
        return result;
    }

private:
    void StoreFile(const std::string& name, std::optional<std::string> v, std::string& target)
    {
        if (!v) return;
        if (v->empty()) {
            error_ = name + " needs a file name";
            return;
        }
        target = *v;
    }

    void ParseShot(const std::string& text, std::vector<ShotRequest>& shots)
    {
        const size_t colon = text.find(':');
        int64_t frame = 0;
        if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), frame) || frame < 1 ||
            colon + 1 == text.size()) {
            error_ = "--shot needs FRAME:FILE with a frame from 1 on, not '" + OneLine(text) + "'";
            return;
        }
        shots.push_back({frame, text.substr(colon + 1)});
    }

    void CheckCombination(const Options& o)
    {
        if (o.window && o.headless)
            error_ = "--window and --headless cannot be used together";
        else if (o.fullscreen && o.headless)
            error_ = "--fullscreen and --headless cannot be used together";
        else if (o.fullscreen && o.window)
            error_ = "--fullscreen and --window cannot be used together";
        else if (!o.audioOut.empty() && !o.headless)
            error_ = "--audio-out needs --headless";
        else if (!o.input.empty() && o.autoplay)
            error_ = "--input and --autoplay cannot be used together";
    }

    std::span<const std::string> args_;
    std::string error_;
};

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args) { return Parser(args).Run(); }
