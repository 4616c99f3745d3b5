// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Trace.h"

#include <charconv>
#include <cstdio>

#include "app/ShortestFloat.h"
#include "game/uMainform.h"

std::string FormatFloat(float value)
{
#if defined(__EMSCRIPTEN__)
    // Its standard library cannot write floats with to_chars.
    return ShortestFloatText(value);
#else
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, end);
#endif
}

namespace {

std::string HandleName(const void* handle, const TForm1& form)
{
    if (handle == form.IntroSong) return "IntroSong";
    if (handle == form.GameSong) return "GameSong";
    if (handle == form.MissileSample) return "MissileSample";
    if (handle == form.BoomSample) return "BoomSample";
    return "null";
}

void AppendEscaped(std::string& out, const std::string& text)
{
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
}

class JsonLine {
public:
    void Key(const char* name)
    {
        if (needComma_) out_ += ',';
        out_ += '"';
        out_ += name;
        out_ += "\":";
        needComma_ = false;
    }
    void Int(const char* name, int64_t value)
    {
        Key(name);
        out_ += std::to_string(value);
        needComma_ = true;
    }
    void Float(const char* name, float value)
    {
        Key(name);
        out_ += FormatFloat(value);
        needComma_ = true;
    }
    void Bool(const char* name, bool value)
    {
        Key(name);
        out_ += value ? "true" : "false";
        needComma_ = true;
    }
    void String(const char* name, const std::string& value)
    {
        Key(name);
        StringValue(value);
    }
    void StringValue(const std::string& value)
    {
        if (needComma_) out_ += ',';
        out_ += '"';
        AppendEscaped(out_, value);
        out_ += '"';
        needComma_ = true;
    }
    void Open(char bracket)
    {
        if (needComma_) out_ += ',';
        out_ += bracket;
        needComma_ = false;
    }
    void Close(char bracket)
    {
        out_ += bracket;
        needComma_ = true;
    }
    std::string& Text() { return out_; }

private:
    std::string out_;
    bool needComma_ = false;
};

}  // namespace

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

std::string TraceLine(int64_t frame, const TForm1& f, std::span<const sound::Cue> cues,
                      uint64_t pictureHash)
{
    JsonLine j;
    j.Open('{');
    j.Int("frame", frame);
    j.Int("GameState", f.GameState);
    j.Int("GunDirection", f.GunDirection);
    j.Int("GunCounterClockwise", f.GunCounterClockwise);
    j.Int("HoldCounter", f.HoldCounter);
    j.Int("Heat", f.Heat);
    j.Int("Score", f.Score);
    j.Int("DisplayedScore", f.DisplayedScore);
    j.Int("HighScore", f.HighScore);
    j.Int("DamageLevel", f.DamageLevel);
    j.Bool("SatelliteDestroyed", f.SatelliteDestroyed);
    j.Int("SpawnTimer", f.SpawnTimer);
    j.Int("SpawnUnit", f.SpawnUnit);
    j.Float("EnemySpeed", f.EnemySpeed);
    j.Int("FrameCounter", f.FrameCounter);
    j.Int("StarSpeed", f.StarSpeed);
    j.Int("NextRepairScore", f.NextRepairScore);
    j.Bool("RepairBannerOn", f.RepairBannerOn);
    j.Int("RepairBannerTimer", f.RepairBannerTimer);
    j.Int("LastEnemyDirection", f.LastEnemyDirection);
    j.Int("GameOverTimer", f.GameOverTimer);
    j.Int("GameOverSpacingIndex", f.GameOverSpacingIndex);
    j.Int("GameOverStepDelay", f.GameOverStepDelay);

    j.Key("Shots");
    j.Open('[');
    for (const auto& s : f.Shots) {
        j.Open('{');
        j.Int("X", s->X);
        j.Int("Y", s->Y);
        j.Int("Direction", s->Direction);
        j.Float("Speed", s->Speed);
        j.Bool("Spent", s->Spent);
        j.Bool("Done", s->Done);
        j.Int("Trail", static_cast<int64_t>(s->Trail.size()));
        j.Close('}');
    }
    j.Close(']');

    j.Key("Enemies");
    j.Open('[');
    for (const auto& e : f.Enemies) {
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
    for (const auto& x : f.Explosions) {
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

    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pictureHash));
    j.String("Hash", hash);
    j.Close('}');
    return std::move(j.Text());
}
