// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "CueReplay.h"

#include <charconv>
#include <map>

#include "sound/Fmod.h"
#include "sound/SoundSystem.h"

namespace mixmeter {
namespace {

// Searched for as exact text, so the trace has to write the key without spaces around the colon.
constexpr std::string_view kSoundsKey = "\"Sounds\":[";
// Sets the 20 ms frame: at 44100 Hz each one holds 882 stereo frames.
constexpr int kFramesPerSecond = 50;

// One JSON string starting at text[at] == '"'; `at` ends past its closing quote. Only the
// escapes a trace writes: \" \\ and \u00XX.
std::optional<std::string> ReadJsonString(const std::string& text, std::size_t& at)
{
    std::string value;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return value;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the string is unreadable.
        if (++at >= text.size()) return std::nullopt;
        if (text[at] == 'u') {
            unsigned code = 0;
            const char* first = text.data() + at + 1;
            // `at` stands on the 'u', so the digits are at + 1 to at + 4. The length is checked
            // first, because from_chars would otherwise read past the text. Codes above 0xFF do
            // not fit the single byte appended below.
            if (at + 4 >= text.size() ||
                std::from_chars(first, first + 4, code, 16).ptr != first + 4 || code > 0xFF) {
                return std::nullopt;
            }
            value += static_cast<char>(code);
            // Stops on the last digit; the loop's own step moves past it.
            at += 4;
        } else {
            value += text[at];
        }
    }
    // The text ended before a closing quote.
    return std::nullopt;
}

// A cue split into its parts, with the arguments still as raw text.
struct Call {
    std::string name;
    std::vector<std::string> args;
};

// Splits "F(a,b)" into the name F and the arguments a and b. Each comma separates, with no regard
// for quotes, and spaces are kept.
std::optional<Call> ParseCall(const std::string& cue)
{
    const std::size_t open = cue.find('(');
    // With '(' found and ')' last, the cue has at least open + 2 characters, so the length
    // computed below cannot underflow.
    if (open == std::string::npos || cue.empty() || cue.back() != ')') return std::nullopt;
    Call call{cue.substr(0, open), {}};
    const std::string inside = cue.substr(open + 1, cue.size() - open - 2);
    // "F()" has no arguments, not one empty argument; the split below would yield the latter.
    if (inside.empty()) return call;
    std::size_t start = 0;
    for (std::size_t comma; (comma = inside.find(',', start)) != std::string::npos;
         start = comma + 1) {
        call.args.push_back(inside.substr(start, comma - start));
    }
    call.args.push_back(inside.substr(start));
    return call;
}

// Reads a decimal integer that fills the whole text; an empty text, trailing characters, a leading
// plus or an overflow give nullopt.
std::optional<long long> Number(const std::string& text)
{
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The game keeps its songs and samples in these fields; the trace names handles by them.
struct KnownSound {
    const char* file;
    const char* field;
};
constexpr KnownSound kKnownSounds[] = {
    {"korvald_intro.s3m", "IntroSong"},
    {"korvald_game.mod", "GameSong"},
    {"korvald_missile.wav", "MissileSample"},
    {"korvald_boom.wav", "BoomSample"},
};
// Has to match a field in the table above: MixFrame compares it with the song now playing to mark
// the stretches of play.
constexpr std::string_view kPlaySong = "GameSong";

// Carries the replay from cue to cue: Apply performs the calls and tracks the current song,
// MixFrame appends the sound they produce, and Take hands over the result. The sound system is
// shared by the whole process, so only one Player should exist at a time.
class Player {
public:
    Player(const std::filesystem::path& artDir, Stem stem) : artDir_(artDir), stem_(stem)
    {
        sound::Configure(sound::Output::Silent);
    }
    ~Player() { sound::Shutdown(); }
    // A copy would shut the sound system down a second time.
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Performs one cue. Name, argument count and, where a handle is used, an earlier load all have
    // to match; a cue that misses any of these falls through to the last branch and ends the
    // replay. That is also why the handle lookups with [] never add an empty entry.
    bool Apply(const std::string& cue, std::string& error)
    {
        const std::optional<Call> call = ParseCall(cue);
        if (!call) return Fail(error, "not a sound call: " + cue);
        const std::string& name = call->name;
        const std::vector<std::string>& args = call->args;
        // An argument that is no number counts as -1. Each branch checks the arity first, so at()
        // stays in range.
        const auto number = [&](std::size_t i) { return Number(args.at(i)).value_or(-1); };
        const auto arity = [&](std::size_t n) { return args.size() == n; };

        if (name == "FSOUND_SetBufferSize" && arity(1)) {
            FSOUND_SetBufferSize(static_cast<int>(number(0)));
        } else if (name == "FSOUND_Init" && arity(3)) {
            // Kept because MixFrame derives the length of a frame from it.
            render_.sampleRate = static_cast<int>(number(0));
            if (!FSOUND_Init(render_.sampleRate, static_cast<int>(number(1)),
                             static_cast<unsigned>(number(2)))) {
                return Fail(error, "the sound system does not start: " + cue);
            }
        } else if (name == "FMUSIC_LoadSong" && arity(1)) {
            const std::string field = FieldOf(args[0]);
            if (field.empty()) return Fail(error, "not one of the game's songs: " + cue);
            songs_[field] = FMUSIC_LoadSong(ArtPath(args[0]).c_str());
            if (!sound::Loaded(songs_[field])) return Fail(error, "does not load: " + cue);
        } else if (name == "FSOUND_Sample_Load" && arity(5)) {
            const std::string field = FieldOf(args[1]);
            if (field.empty()) return Fail(error, "not one of the game's samples: " + cue);
            samples_[field] =
                FSOUND_Sample_Load(static_cast<int>(number(0)), ArtPath(args[1]).c_str(),
                                   static_cast<unsigned>(number(2)), static_cast<int>(number(3)),
                                   static_cast<int>(number(4)));
            if (!sound::Loaded(samples_[field])) return Fail(error, "does not load: " + cue);
        } else if (name == "FSOUND_Sample_SetMode" && arity(2) && samples_.count(args[0])) {
            FSOUND_Sample_SetMode(samples_[args[0]], static_cast<unsigned>(number(1)));
        } else if (name == "FSOUND_SetSFXMasterVolume" && arity(1)) {
            FSOUND_SetSFXMasterVolume(static_cast<int>(number(0)));
        } else if (name == "FSOUND_PlaySound" && arity(1) && samples_.count(args[0])) {
            // Only the start is skipped: loads, modes and volumes are applied for each stem.
            if (stem_ != Stem::Music) FSOUND_PlaySound(FSOUND_FREE, samples_[args[0]]);
        } else if (name == "FMUSIC_StopSong" && arity(1) && songs_.count(args[0])) {
            FMUSIC_StopSong(songs_[args[0]]);
            // Stopping another song must not end the current one: after starting IntroSong and
            // then GameSong, a stop of IntroSong leaves GameSong noted as playing.
            if (playing_ == args[0]) playing_.clear();
        } else if (name == "FMUSIC_SetMasterVolume" && arity(2) && songs_.count(args[0])) {
            FMUSIC_SetMasterVolume(songs_[args[0]], static_cast<int>(number(1)));
        } else if (name == "FMUSIC_SetLooping" && arity(2) && songs_.count(args[0])) {
            FMUSIC_SetLooping(songs_[args[0]], number(1) != 0);
        } else if (name == "FMUSIC_PlaySong" && arity(1) && songs_.count(args[0])) {
            if (stem_ != Stem::Effects) FMUSIC_PlaySong(songs_[args[0]]);
            // Noted even when the Effects stem leaves the song silent, so the play stretches cover
            // the same frames in each stem.
            playing_ = args[0];
        } else {
            return Fail(error, "a sound call this replay does not know: " + cue);
        }
        return true;
    }

    // Mixes the next 20 ms onto the end of the render and, while the game's song plays, records
    // the frames as play.
    bool MixFrame(std::string& error)
    {
        if (render_.sampleRate <= 0) return Fail(error, "sound calls before FSOUND_Init");
        const std::size_t frames = static_cast<std::size_t>(render_.sampleRate) / kFramesPerSecond;
        // Positions count stereo frames, two values each, so begin is half the vector's size. The
        // pointer for Mix is taken after the resize, which may move the buffer.
        const std::size_t begin = render_.stereo.size() / 2;
        render_.stereo.resize(render_.stereo.size() + 2 * frames);
        sound::Mix(render_.stereo.data() + 2 * begin, static_cast<int>(frames));
        if (playing_ == kPlaySong) {
            // A frame that starts where the last stretch ended extends it: [0, 882) grows to [0,
            // 1764). After a gap a new stretch begins.
            if (!render_.play.empty() && render_.play.back().second == begin) {
                render_.play.back().second = begin + frames;
            } else {
                render_.play.emplace_back(begin, begin + frames);
            }
        }
        return true;
    }

    // Moves the render out, so this has to be the last call on a Player.
    Render Take() { return std::move(render_); }

private:
    static bool Fail(std::string& error, std::string message)
    {
        error = std::move(message);
        return false;
    }

    // Looks a sound up by file name alone, so "art/korvald_boom.wav" gives "BoomSample"; an
    // unknown file gives an empty string.
    static std::string FieldOf(const std::string& path)
    {
        const std::string file = std::filesystem::path(path).filename().string();
        for (const KnownSound& known : kKnownSounds) {
            if (file == known.file) return known.field;
        }
        return {};
    }

    // The game names its files "art/..."; here they come from `artDir`.
    std::string ArtPath(const std::string& path) const
    {
        return (artDir_ / std::filesystem::path(path).filename()).string();
    }

    std::filesystem::path artDir_;
    Stem stem_;
    Render render_;
    // Handles are stored under the field name, since later cues refer to a song or sample by it
    // and not by its file.
    std::map<std::string, FMUSIC_MODULE*, std::less<>> songs_;
    std::map<std::string, FSOUND_SAMPLE*, std::less<>> samples_;
    // The field of the song last started and not stopped since, or empty. Only cues change it.
    std::string playing_;
};

}  // namespace

std::vector<std::int16_t> Render::PlayOnly() const
{
    std::vector<std::int16_t> out;
    for (const auto& [begin, end] : play) {
        // Stretches count stereo frames, while the vector holds two values per frame.
        out.insert(out.end(), stereo.begin() + static_cast<std::ptrdiff_t>(2 * begin),
                   stereo.begin() + static_cast<std::ptrdiff_t>(2 * end));
    }
    return out;
}

// Each line that is not empty becomes one frame. Empty lines add no frame but still count in the
// line number of an error.
std::optional<FrameCues> ReadTraceCues(const std::string& traceText, std::string& error)
{
    FrameCues cues;
    std::size_t lineStart = 0;
    for (std::size_t lineNumber = 1; lineStart < traceText.size(); ++lineNumber) {
        std::size_t lineEnd = traceText.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = traceText.size();
        const std::string line = traceText.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.empty()) continue;
        const auto fail = [&] {
            error = "trace line " + std::to_string(lineNumber) + ": no readable Sounds list";
            return std::nullopt;
        };
        std::size_t at = line.find(kSoundsKey);
        if (at == std::string::npos) return fail();
        at += kSoundsKey.size();
        // Added before the list is read, so an empty list still yields a frame and its 20 ms are
        // mixed.
        std::vector<std::string>& frame = cues.emplace_back();
        // A ']' inside a cue does not end the list, because ReadJsonString consumes the whole
        // string.
        while (at < line.size() && line[at] != ']') {
            if (line[at] == ',') {
                ++at;
                continue;
            }
            if (line[at] != '"') return fail();
            std::optional<std::string> cue = ReadJsonString(line, at);
            if (!cue) return fail();
            frame.push_back(std::move(*cue));
        }
        // The line ended before the closing bracket, as in a trace cut short.
        if (at >= line.size()) return fail();
    }
    return cues;
}

// Each frame's calls run before its sound is mixed, and the first failure discards the whole
// render. The Player's destructor shuts the sound system down on each way out.
std::optional<Render> Replay(const FrameCues& cues, const std::filesystem::path& artDir, Stem stem,
                             std::string& error)
{
    Player player(artDir, stem);
    for (std::size_t frame = 0; frame < cues.size(); ++frame) {
        for (const std::string& cue : cues[frame]) {
            if (!player.Apply(cue, error)) {
                error = "frame " + std::to_string(frame) + ": " + error;
                return std::nullopt;
            }
        }
        // The start-up calls come before the first frame is mixed.
        if (frame > 0 && !player.MixFrame(error)) return std::nullopt;
    }
    return player.Take();
}

}  // namespace mixmeter
