// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Trace.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "app/ShortestFloat.h"
#include "game/uMainform.h"

// Turns one frame of the game into a JSON object: the play state, its shots, enemies and
// explosions, the frame's sound calls and the picture's hash. AppendTraceLine does the work
// through a JsonLine, which writes into the caller's string and keeps track of the commas;
// TraceLine wraps it for a caller with no string to reuse. Sound calls become text in FormatCue,
// which puts names in place of handles, and are then escaped as JSON strings.
std::string FormatFloat(float value)
{
#if defined(__EMSCRIPTEN__)
    // Its standard library cannot write floats with to_chars.
    return ShortestFloatText(value);
#else
    // The shortest form of a float has at most 15 characters, as in -1.17549435e-38, so the
    // conversion cannot run out of room and its error code is dropped.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, end);
#endif
}

namespace {

// Compares addresses, so the text holds a name instead of a pointer value, which could differ from
// run to run. A handle that matches none of the four is written as null.
std::string HandleName(const void* handle, const TForm1& form)
{
    if (handle == form.IntroSong) return "IntroSong";
    if (handle == form.GameSong) return "GameSong";
    if (handle == form.MissileSample) return "MissileSample";
    if (handle == form.BoomSample) return "BoomSample";
    return "null";
}

// A JSON line written straight into the caller's string: the string is grown ahead (a
// string kept from line to line is grown once), each piece is stored at the end, and the
// string is cut to what was written when the line is done. Keys are literals; numbers
// are formatted in place.
class JsonLine {
public:
    // Writing starts after whatever the string already holds. Until the destructor has run, the
    // string can end in unused bytes, so nothing else may read or change it while this object
    // lives.
    explicit JsonLine(std::string& out) : out_(out), used_(out.size()) {}
    ~JsonLine() { out_.resize(used_); }
    JsonLine(const JsonLine&) = delete;
    JsonLine& operator=(const JsonLine&) = delete;

    template <size_t N>
    void Key(const char (&name)[N])
    {
        constexpr size_t length = N - 1;
        // The 4 extra bytes are a possible comma, two quotes and the colon. The name is copied
        // without escaping, so it must not need any.
        char* p = Room(length + 4);
        if (needComma_) *p++ = ',';
        *p++ = '"';
        std::memcpy(p, name, length);
        p += length;
        *p++ = '"';
        *p++ = ':';
        Wrote(p, false);
    }
    template <size_t N>
    void Int(const char (&name)[N], int64_t value)
    {
        Key(name);
        constexpr size_t kMost = 20;  // -9223372036854775808
        char* p = Room(kMost);
        Wrote(std::to_chars(p, p + kMost, value).ptr, true);
    }
    template <size_t N>
    void Float(const char (&name)[N], float value)
    {
        Key(name);
#if defined(__EMSCRIPTEN__)
        // Its standard library cannot write floats with to_chars.
        Text(ShortestFloatText(value));
#else
        constexpr size_t kMost = 32;  // the longest float is 15 characters
        char* p = Room(kMost);
        Wrote(std::to_chars(p, p + kMost, value).ptr, true);
#endif
    }
    template <size_t N>
    void Bool(const char (&name)[N], bool value)
    {
        Key(name);
        Text(value ? std::string_view("true") : std::string_view("false"));
    }
    // A string value, escaped: quote and backslash, and control characters as \u00XX.
    void StringValue(std::string_view value)
    {
        // The worst case is a six-byte escape for each character, plus a comma and two quotes:
        // three control characters take up to 21 bytes.
        char* p = Room(value.size() * 6 + 3);
        if (needComma_) *p++ = ',';
        *p++ = '"';
        for (const char c : value) {
            // Where char is signed, a byte from 0x80 up is negative and would pass for a control
            // character; as unsigned, UTF-8 text goes through unchanged.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                *p++ = '\\';
                *p++ = c;
            } else if (byte < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                std::memcpy(p, "\\u00", 4);
                p[4] = kHex[byte >> 4];
                p[5] = kHex[byte & 15];
                p += 6;
            } else {
                *p++ = c;
            }
        }
        *p++ = '"';
        Wrote(p, true);
    }
    // A 64-bit value as 16 lower-case hex digits, in quotes.
    template <size_t N>
    void Hex64(const char (&name)[N], uint64_t value)
    {
        Key(name);
        static constexpr char kHex[] = "0123456789abcdef";
        char* p = Room(18);
        *p++ = '"';
        // Goes from the top four bits down and keeps leading zeros, so 0xab gives fourteen zeros
        // and then ab.
        for (int shift = 60; shift >= 0; shift -= 4) *p++ = kHex[(value >> shift) & 15];
        *p++ = '"';
        Wrote(p, true);
    }
    void Open(char bracket)
    {
        char* p = Room(2);
        if (needComma_) *p++ = ',';
        *p++ = bracket;
        // The first element inside a bracket takes no comma. Close sets the flag again, because a
        // finished array or object is itself a value.
        Wrote(p, false);
    }
    void Close(char bracket)
    {
        char* p = Room(1);
        *p++ = bracket;
        Wrote(p, true);
    }

private:
    // Where the next `size` bytes go.
    char* Room(size_t size)
    {
        // The size must cover the most the caller can write, since the writes that follow are
        // unchecked. The pointer holds only until the next call, which may move the string.
        if (used_ + size > out_.size()) [[unlikely]]
            Grow(size);
        return out_.data() + used_;
    }
    [[gnu::noinline]] void Grow(size_t size)
    {
        // Doubling keeps regrowth rare, and the 1024 serves a string too short for doubling to
        // help: an empty one asked for 2 bytes becomes 1026 long.
        out_.resize(std::max(2 * out_.size(), used_ + size + 1024));
    }
    // Must follow each write, since used_ moves only here and the next piece would otherwise
    // overwrite the last.
    void Wrote(const char* end, bool needComma)
    {
        used_ = static_cast<size_t>(end - out_.data());
        needComma_ = needComma;
    }
    // Stores the text bare, without comma, quotes or escapes, so it suits only plain values that
    // follow a key.
    void Text(std::string_view text)
    {
        char* p = Room(text.size());
        std::memcpy(p, text.data(), text.size());
        Wrote(p + text.size(), true);
    }

    std::string& out_;
    size_t used_;
    bool needComma_ = false;
};

}  // namespace

// A cue named Play with the number 1 and the form's GameSong gives Play(1,GameSong). Nothing is
// escaped here; StringValue does that for the trace.
std::string FormatCue(const sound::Cue& cue, const TForm1& form)
{
    std::string text = cue.name + "(";
    for (size_t i = 0; i < cue.args.size(); ++i) {
        if (i > 0) text += ',';
        const sound::CueArg& arg = cue.args[i];
        if (const auto* number = std::get_if<long long>(&arg))
            text += std::to_string(*number);
        else if (const auto* file = std::get_if<std::string>(&arg))
            text += *file;
        else if (const auto* song = std::get_if<const FMUSIC_MODULE*>(&arg))
            text += HandleName(*song, form);
        else if (const auto* sample = std::get_if<const FSOUND_SAMPLE*>(&arg))
            text += HandleName(*sample, form);
    }
    return text + ")";
}

// Adds no line end and leaves earlier text in the string alone. Each Open needs its Close and each
// Key its value, as JsonLine checks neither. Entries of the three lists are dereferenced directly,
// so they must not be null.
void AppendTraceLine(std::string& out, int64_t frame, const TForm1& f,
                     std::span<const sound::Cue> cues, uint64_t pictureHash)
{
    const TPlayState& p = f.Play;
    JsonLine j(out);
    j.Open('{');
    j.Int("frame", frame);
    j.Int("GameState", p.GameState);
    j.Int("GunDirection", p.GunDirection);
    j.Int("GunCounterClockwise", p.GunCounterClockwise);
    j.Int("HoldCounter", p.HoldCounter);
    j.Int("Heat", p.Heat);
    j.Int("Score", p.Score);
    j.Int("DisplayedScore", p.DisplayedScore);
    j.Int("HighScore", p.HighScore);
    j.Int("DamageLevel", p.DamageLevel);
    j.Bool("SatelliteDestroyed", p.SatelliteDestroyed);
    j.Int("SpawnTimer", p.SpawnTimer);
    j.Int("SpawnUnit", p.SpawnUnit);
    j.Float("EnemySpeed", p.EnemySpeed);
    j.Int("FrameCounter", p.FrameCounter);
    j.Int("StarSpeed", p.StarSpeed);
    j.Int("NextRepairScore", p.NextRepairScore);
    j.Bool("RepairBannerOn", p.RepairBannerOn);
    j.Int("RepairBannerTimer", p.RepairBannerTimer);
    j.Int("LastEnemyDirection", p.LastEnemyDirection);
    j.Int("GameOverTimer", p.GameOverTimer);
    j.Int("GameOverSpacingIndex", p.GameOverSpacingIndex);
    j.Int("GameOverStepDelay", p.GameOverStepDelay);

    j.Key("Shots");
    j.Open('[');
    // An empty list leaves the brackets with nothing between them.
    for (const auto& s : p.Shots) {
        j.Open('{');
        j.Int("X", s->X);
        j.Int("Y", s->Y);
        j.Int("Direction", s->Direction);
        j.Float("Speed", s->Speed);
        j.Bool("Spent", s->Spent);
        j.Bool("Done", s->Done);
        // Only the trail's length is traced, not its contents.
        j.Int("Trail", static_cast<int64_t>(s->Trail.size()));
        j.Close('}');
    }
    j.Close(']');

    j.Key("Enemies");
    j.Open('[');
    for (const auto& e : p.Enemies) {
        j.Open('{');
        j.Float("X", e->X);
        j.Float("Y", e->Y);
        j.Int("Direction", e->Direction);
        j.Float("Speed", e->Speed);
        j.Int("Kind", e->Kind);
        j.Int("Step", e->Step);
        j.Int("Timer", e->Timer);
        j.Bool("Done", e->Done);
        j.Close('}');
    }
    j.Close(']');

    j.Key("Explosions");
    j.Open('[');
    for (const auto& x : p.Explosions) {
        j.Open('{');
        j.Int("X", x->X);
        j.Int("Y", x->Y);
        j.Int("Frame", x->Frame);
        j.Int("Timer", x->Timer);
        j.Int("Delay", x->Delay);
        j.Bool("Done", x->Done);
        j.Close('}');
    }
    j.Close(']');

    j.Key("Sounds");
    j.Open('[');
    for (const sound::Cue& cue : cues) j.StringValue(FormatCue(cue, f));
    j.Close(']');

    // A string, because many JSON readers hold numbers as doubles, which are exact for whole
    // numbers only up to 2 to the power 53.
    j.Hex64("Hash", pictureHash);
    j.Close('}');
}

std::string TraceLine(int64_t frame, const TForm1& form, std::span<const sound::Cue> cues,
                      uint64_t pictureHash)
{
    std::string line;
    AppendTraceLine(line, frame, form, cues, pictureHash);
    return line;
}
