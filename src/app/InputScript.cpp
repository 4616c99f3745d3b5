// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/InputScript.h"

#include <charconv>

#include "game/SimulationVersion.h"
#include "io/FileReader.h"

namespace {

// Turns the text of an input script into a seed, a version and a list of key events.
// LoadInputScript reads the whole file, up to 64 MiB, and hands its bytes to ParseInputScript,
// which goes line by line, drops what follows a '#' and judges the words that are left. The first
// bad line ends the parse and its message goes into the result's error; the script beside it then
// holds just what came before, so error has to be looked at first. The version is merely stored
// here: comparing it with this build's is a separate call, CheckScriptVersion.
constexpr uint64_t kMaxScriptBytes = 64u << 20;
// No line of a script has more words than this; a longer one is refused as it is split.
constexpr size_t kMaxWords = 3;

// The line's words, or kMaxWords + 1 of them when it has more.
std::vector<std::string_view> SplitWords(std::string_view line)
{
    // These are views into the caller's text, so they last no longer than it does.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size() && words.size() <= kMaxWords) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Blanks at the line's end leave nothing after them, and this test keeps that from
        // becoming an empty word. '\r' counts as a blank, so lines ending in "\r\n" parse like the
        // others.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Text from the script or its name as it goes into a message: control characters
// become '?', so the message stays one line.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line) {
        // Without the cast, bytes from 0x80 on would be negative where char is signed, and UTF-8
        // letters would turn into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return line;
}

// The whole word has to be the number: "12x" stops short of the end, and a value too large for T
// sets ec. `value` may be written even on failure ("12x" leaves 12), so it counts only when this
// returns true.
template <class T>
bool ParseNumber(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

std::optional<int> KeyCodeFromName(std::string_view name)
{
    if (name == "space") return 32;
    if (name == "escape") return 27;
    return std::nullopt;
}

// Null for a code without a name. The names mirror KeyCodeFromName, so a new key goes into both.
const char* KeyNameFromCode(int code)
{
    switch (code) {
        case 32:
            return "space";
        case 27:
            return "escape";
        default:
            return nullptr;
    }
}

ParsedScript ParseInputScript(std::string_view text, const std::string& name)
{
    // A UTF-8 byte-order mark, as some editors start a text file with, is no part of the
    // first line (the settings files' reader skips it too).
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    ParsedScript result;
    int64_t lastFrame = 0;
    int lineNumber = 0;
    // Only records the problem: each caller must still skip the rest of its line, and the loop's
    // condition then ends the parse.
    auto fail = [&](const std::string& problem) {
        result.error = OneLine(name) + ":" + std::to_string(lineNumber) + ": " + problem;
    };
    size_t pos = 0;
    // `<=` because the last line may lack its newline: `pos` then becomes size() + 1, which ends
    // the loop. Empty text passes once as a blank line and gives an empty script without an error.
    while (pos <= text.size() && result.error.empty()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const auto words = SplitWords(line);
        if (words.empty()) continue;

        if (words[0] == "seed") {
            uint32_t seed = 0;
            if (words.size() != 2 || !ParseNumber(words[1], seed)) {
                fail("'seed' needs one number from 0 to 4294967295");
            } else if (result.script.seed) {
                fail("a second 'seed' line");
            } else {
                result.script.seed = seed;
            }
            continue;
        }
        if (words[0] == "version") {
            if (words.size() != 2) {
                fail("'version' needs one word, the simulation's version");
            } else if (result.script.version) {
                fail("a second 'version' line");
            } else {
                // Cleaned here because CheckScriptVersion puts it into its message as it is.
                result.script.version = OneLine(words[1]);
            }
            continue;
        }
        ScriptEvent event;
        if (!ParseNumber(words[0], event.frame) || event.frame < 1) {
            fail("expected a frame number from 1 on, 'seed' or 'version', not '" +
                 OneLine(words[0]) + "'");
            continue;
        }
        // Equal frames pass, so one frame can hold several events, kept in the script's order.
        if (event.frame < lastFrame) {
            fail("frame " + std::to_string(event.frame) + " comes after frame " +
                 std::to_string(lastFrame));
            continue;
        }
        // "10 close now" has three words, so it falls to the next branch and is refused as the
        // unknown key 'close'.
        if (words.size() == 2 && words[1] == "close") {
            event.kind = ScriptEvent::Kind::Close;
        } else if (words.size() == 3) {
            const auto key = KeyCodeFromName(words[1]);
            if (!key) {
                fail("unknown key '" + OneLine(words[1]) + "' (space or escape)");
                continue;
            }
            event.key = *key;
            if (words[2] == "down")
                event.kind = ScriptEvent::Kind::KeyDown;
            else if (words[2] == "up")
                event.kind = ScriptEvent::Kind::KeyUp;
            else {
                fail("a key is 'down' or 'up', not '" + OneLine(words[2]) + "'");
                continue;
            }
        } else {
            fail("expected 'FRAME KEY down|up' or 'FRAME close'");
            continue;
        }
        lastFrame = event.frame;
        result.script.events.push_back(event);
    }
    return result;
}

std::string CheckScriptVersion(const InputScript& script, const std::string& name)
{
    if (!script.version || *script.version == kSimulationVersion) return {};
    return OneLine(name) + ": recorded for version " + *script.version +
           " of the game, which this build (version " + kSimulationVersion + ") cannot replay";
}

ParsedScript LoadInputScript(const std::string& path)
{
    ParsedScript result;
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(path, kMaxScriptBytes, failure);
    if (!bytes) {
        // The reader's "too large (N bytes, at most M)" says what; this says for what.
        const std::string_view tooLarge = "too large";
        // "too large (N bytes...)" becomes "too large for an input script (N bytes...)". The
        // prefix is tested because substr cuts it off by length.
        result.error =
            OneLine(path) + ": " +
            (failure.problem == io::ReadProblem::TooLarge && failure.reason.starts_with(tooLarge)
                 ? "too large for an input script" + failure.reason.substr(tooLarge.size())
                 : "cannot be read, " + failure.reason);
        return result;
    }
    return ParseInputScript({reinterpret_cast<const char*>(bytes->data()), bytes->size()}, path);
}
