// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace {

// A word of the command line as it goes into a message: control characters (a newline
// in an argument, say) become '?', so the message stays one line.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        // The cast keeps bytes of UTF-8 letters, negative where char is signed, from counting as
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text;
}

// True only when all of `text` is one number that fits T; blanks around it or a leading '+' are
// refused.
template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Like the other Store functions it has the signature of OptionSpec::store: it returns "" and sets
// its option, or returns the problem and leaves the options alone. 0 frames is accepted.
std::string StoreFrames(const std::string&, const std::string& text, Options& o)
{
    int64_t frames = 0;
    if (!ParseNumber(text, frames) || frames < 0) {
        return "--frames needs a whole number of frames, not '" + OneLine(text) + "'";
    }
    o.frames = frames;
    return {};
}

std::string StoreSeed(const std::string&, const std::string& text, Options& o)
{
    uint32_t seed = 0;
    if (!ParseNumber(text, seed)) {
        return "--seed needs a number from 0 to 4294967295, not '" + OneLine(text) + "'";
    }
    o.seed = seed;
    return {};
}

// The target is a template argument so that each StoreFile<...> is a plain function without state,
// which is what the table's `store` pointer can hold. An empty name is refused because an empty
// string in Options means the option was not given.
template <std::string Options::*target>
std::string StoreFile(const std::string& name, const std::string& text, Options& o)
{
    if (text.empty()) return name + " needs a file name";
    o.*target = text;
    return {};
}

std::string StoreShot(const std::string&, const std::string& text, Options& o)
{
    // The first colon splits, so the file name may hold more of them: "12:a:b.png" is frame 12 and
    // "a:b.png".
    const size_t colon = text.find(':');
    int64_t frame = 0;
    // The npos test has to come first, as the others count from `colon`. ":a.png" fails as an
    // empty number, "12:" for want of a file name.
    if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), frame) || frame < 1 ||
        colon + 1 == text.size()) {
        return "--shot needs FRAME:FILE with a frame from 1 on, not '" + OneLine(text) + "'";
    }
    o.shots.push_back({frame, text.substr(colon + 1)});
    return {};
}

std::string StoreScoreServer(const std::string& name, const std::string& text, Options& o)
{
    if (std::string problem = CheckScoreServerUrl(text, name); !problem.empty()) return problem;
    o.scoreServer = text;
    return {};
}

// The server judges the name itself; here only what could never be one.
std::string StorePlayerName(const std::string& name, const std::string& text, Options& o)
{
    if (text.empty()) return name + " needs a name";
    // Counted in bytes, not letters: a name of two-byte UTF-8 letters reaches the limit after 100
    // of them.
    if (text.size() > 200) return name + ": the name is too long";
    // std::any_of, not std::ranges: the browser build's library has no ranges algorithms.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return name + ": a name holds no control character, not '" + OneLine(text) + "'";
    }
    o.playerName = text;
    return {};
}

constexpr auto kFiles = OptionCompletion::Files;

// Each row has either a flag or a `store` function. ParseOptions calls `store` without a test when
// the flag is null, so a new row must fill one of the two.
const std::array kOptions = {
    OptionSpec{"--window", "", "", "a resizable window instead of full screen", &Options::window},
    OptionSpec{"--fullscreen", "", "", "full screen, whatever was used last time",
               &Options::fullscreen},
    OptionSpec{"--headless", "", "", "no window, no sound device, virtual time",
               &Options::headless},
    OptionSpec{"--frames", "", "N", "stop after frame N", nullptr, StoreFrames},
    OptionSpec{"--seed", "", "N", "seed the random generator with N (0..4294967295)", nullptr,
               StoreSeed},
    OptionSpec{"--input", "", "FILE", "keys from an input script (in a window: replay it)", nullptr,
               StoreFile<&Options::input>, kFiles},
    OptionSpec{"--record", "", "FILE", "write the seed and every key change as an input script",
               nullptr, StoreFile<&Options::record>, kFiles},
    OptionSpec{"--trace", "", "FILE", "write one JSON line per frame", nullptr,
               StoreFile<&Options::trace>, kFiles},
    OptionSpec{"--shot", "", "N:FILE", "save the frame shown in frame N as PNG (repeatable)",
               nullptr, StoreShot},
    OptionSpec{"--audio-out", "", "FILE", "with --headless: render the sound to a WAV file",
               nullptr, StoreFile<&Options::audioOut>, kFiles},
    OptionSpec{"--score-server", "", "URL",
               "play for the score table at URL (http:// or https://): the seed comes from the "
               "server, and each finished game is sent there with your name, its score and the "
               "run's recording (see Score server below); nothing is sent without it or "
               "ScoreServer=",
               nullptr, StoreScoreServer},
    OptionSpec{"--player-name", "", "NAME",
               "send this run's games under NAME instead of PlayerName= (headless too)", nullptr,
               StorePlayerName},
    OptionSpec{"--daily", "", "",
               "play the score server's daily challenge: the day's seed, for everyone the same, "
               "three attempts a day (needs --score-server or ScoreServer=)",
               &Options::daily},
    OptionSpec{"--autoplay", "", "", "let the built-in pilot play", &Options::autoplay},
    OptionSpec{"--mute", "", "", "no sound", &Options::mute},
    OptionSpec{"--no-music", "", "", "no music this time (M turns it on)", &Options::noMusic},
    OptionSpec{"--no-sfx", "", "", "no sound effects this time (N turns them on)",
               &Options::noEffects},
    OptionSpec{"--verbose", "", "",
               "also show what the sound and window libraries say of themselves",
               &Options::verbose},
    OptionSpec{"--help", "-h", "", "show this help and exit", &Options::help},
    OptionSpec{"--version", "", "", "show the version and exit", &Options::version},
};

const OptionSpec* FindOption(const std::string& name)
{
    for (const OptionSpec& spec : kOptions) {
        // An empty alias has to be skipped, or an empty argument would match the first row that
        // has none. The pointer returned stays good, since the table is static.
        if (name == spec.name || (!spec.alias.empty() && name == spec.alias)) return &spec;
    }
    return nullptr;
}

// Runs once all words are read, so the order of the options on the line does not matter. The first
// clash found is the one reported.
std::string CheckCombination(const Options& o)
{
    if (o.window && o.headless) return "--window and --headless cannot be used together";
    if (o.fullscreen && o.headless) return "--fullscreen and --headless cannot be used together";
    if (o.fullscreen && o.window) return "--fullscreen and --window cannot be used together";
    if (!o.audioOut.empty() && !o.headless) return "--audio-out needs --headless";
    if (!o.input.empty() && o.autoplay) return "--input and --autoplay cannot be used together";
    // `seed` is an optional, so even "--seed 0" counts as given.
    if (o.seed && !o.scoreServer.empty()) {
        return "--seed and --score-server cannot be used together (the server gives the seed)";
    }
    if (o.daily && o.seed)
        return "--daily and --seed cannot be used together (the day gives the seed)";
    return {};
}

}  // namespace

std::span<const OptionSpec> OptionTable() { return kOptions; }

// The checks build on each other: scheme, then host, then the characters of the whole URL. `what`
// only begins the message, so a setting can be checked under its own name as well.
std::string CheckScoreServerUrl(const std::string& url, const std::string& what)
{
    const std::string wanted = what + " needs an http:// or https:// URL";
    if (url.size() > 2000) return what + ": the URL is too long";
    // Without "://" the min makes the whole text the scheme. A bare "http" would then pass the
    // comparison below, which is why that test looks for "://" again.
    std::string scheme = url.substr(0, std::min(url.find("://"), url.size()));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((scheme != "http" && scheme != "https") || url.find("://") == std::string::npos) {
        return wanted + ", not '" + OneLine(url) + "'";
    }
    const size_t hostAt = scheme.size() + 3;
    const std::string host = url.substr(hostAt, url.find('/', hostAt) - hostAt);
    // Said before anything that would repeat the URL: a password is not echoed.
    if (host.find('@') != std::string::npos) {
        return what + " takes no user name or password in its URL";
    }
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '?' || c == '#';
    });
    if (!plain) return wanted + " without blanks, query or fragment, not '" + OneLine(url) + "'";
    if (host.empty() || host.front() == ':') {
        return wanted + " with a host, not '" + OneLine(url) + "'";
    }
    return {};
}

// Reads the words from left to right until the first problem. An option given twice keeps its last
// value, except --shot, which adds to its list. When `error` is set, the options may be half
// filled.
ParsedOptions ParseOptions(std::span<const std::string> args)
{
    ParsedOptions result;
    Options& o = result.options;
    std::string& error = result.error;
    for (size_t i = 0; i < args.size() && error.empty(); ++i) {
        // --name=value gives the value in the same word.
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--input=a=b.txt" gives the value "a=b.txt". The value is
        // copied out before resize cuts it off the name.
        if (const size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionSpec* spec = FindOption(name);
        if (spec == nullptr) {
            error = "unknown option '" + OneLine(args[i]) + "' (see --help)";
        } else if (spec->flag) {
            if (inlineValue) error = "option " + OneLine(name) + " takes no value";
            o.*(spec->flag) = true;
        } else if (inlineValue) {
            // The value may be empty here, as in "--input="; the store function decides whether
            // that will do.
            error = spec->store(name, *inlineValue, o);
        } else if (i + 1 < args.size()) {
            // Takes the next word whatever it looks like and steps over it. "--frames -5" thus
            // reaches StoreFrames, which names the bad number, and "-5" is not read as an option.
            error = spec->store(name, args[++i], o);
        } else {
            error = "option " + OneLine(name) + " needs a value";
        }
    }
    // Only for a line without a problem so far, or the first message would be overwritten.
    if (error.empty()) error = CheckCombination(o);
    return result;
}
