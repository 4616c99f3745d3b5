// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The title tune: D minor at 96 beats a minute, half-time. Swelling pads that cross-fade
// from chord to chord, a bell arpeggio with its echo, a soft bass and lead, light drums
// and a far-off wind.
#include <array>

#include "SongBook.h"
#include "SongWriting.h"
#include "SynthInstruments.h"

namespace audio {

namespace {

// Builds the whole tune as a Score of eight patterns, four bars of 16 rows each. The chord tables,
// phrases and step strings are plain data; the helpers write them as layers into a pattern, and
// ComposeIntroSong stacks those layers pattern by pattern. The layers share no channel, so their
// order within a pattern is free, but the closing jump has to come after them. These values start
// at 1 because a cell's instrument is a 1-based index, and they must keep the order of the list in
// Instruments().
enum Instrument { kPad = 1, kBell, kBass, kLead, kKick, kSnare, kHat, kWind };

// Two banks of pad voices take turns, bar by bar, so one chord fades while the next swells.
constexpr int kPadBanks[2] = {0, 4};
constexpr int kPadVoices = 4;
// Channels 0 to 7 belong to the pad banks. The numbers also index the pans in ComposeIntroSong, so
// a channel moved here must move there too.
enum Channel {
    kArp = 8,
    kArpEcho = 9,
    kBassLine = 10,
    kMelody = 11,
    kKickDrum = 12,
    kSnareDrum = 13,
    kHats = 14,
    kAir = 15,
    kChannelCount = 16
};

// Four bars fill the 64 rows of a pattern. A step string holds 16 tokens to match; a longer one
// would spill into the next bar.
constexpr int kBar = 16;

// One bar of harmony: pad gives a note to each voice of a bank, bass is the root for Bass(), and
// the figures index arp, so their values must stay within 0 to 4.
struct Chord {
    const char* bass;
    std::array<const char*, kPadVoices> pad;
    std::array<const char*, 5> arp;  // low to high
};
using Progression = std::array<Chord, 4>;

constexpr Chord kDm9 = {"D2", {"F3", "A3", "C4", "E4"}, {"D4", "F4", "A4", "C5", "E5"}};
constexpr Chord kBbMaj7 = {"Bb1", {"F3", "A3", "D4", "E4"}, {"Bb3", "D4", "F4", "A4", "D5"}};
constexpr Chord kFMaj9 = {"F2", {"A3", "C4", "E4", "G4"}, {"F4", "A4", "C5", "E5", "G5"}};
constexpr Chord kC69 = {"C2", {"G3", "A3", "D4", "E4"}, {"C4", "E4", "G4", "A4", "D5"}};
constexpr Chord kGm9 = {"G1", {"F3", "A3", "Bb3", "D4"}, {"G3", "Bb3", "D4", "F4", "A4"}};
constexpr Chord kAm7 = {"A1", {"G3", "A3", "C4", "E4"}, {"A3", "C4", "E4", "G4", "C5"}};
constexpr Chord kCAdd9 = {"C2", {"G3", "C4", "D4", "E4"}, {"C4", "E4", "G4", "D5", "E5"}};
constexpr Chord kAMajor = {"A1", {"E3", "A3", "C#4", "E4"}, {"A3", "C#4", "E4", "A4", "C#5"}};

constexpr Progression kHome = {kDm9, kBbMaj7, kFMaj9, kC69};
constexpr Progression kAway = {kGm9, kAm7, kBbMaj7, kCAdd9};
constexpr Progression kAwayBack = {kGm9, kAm7, kBbMaj7, kAMajor};

// Eight steps of two rows fill a bar. The figure ends on index 1 and starts on 0, so it runs into
// the next bar without repeating an index.
constexpr std::array<int, 8> kUpDown = {0, 1, 2, 3, 4, 3, 2, 1};
constexpr std::array<int, 8> kWeave = {0, 2, 1, 3, 2, 4, 3, 1};

// The lengths in a phrase add up to 64 rows; more would make PlacePhrase throw. The closing rest
// cuts the D5 at row 60.
constexpr const char* kThemeA = "A4:6 C5:2 D5:8 | F5:4 E5:4 D5:4 C5:4 | A4:8 C5:4 E5:4 | D5:12 r:4";
constexpr const char* kThemeAnswer =
    "A4:6 C5:2 D5:8 | F5:6 G5:2 A5:8 | G5:4 F5:4 E5:4 C5:4 | E5:12 r:4";
constexpr const char* kThemeB =
    "Bb4:6 A4:2 G4:8 | C5:6 D5:2 E5:8 | F5:4 E5:4 D5:4 A4:4 | C5:8 D5:4 E5:4";
constexpr const char* kThemeBack = "D5:6 C5:2 Bb4:8 | C5:4 E5:4 G5:8 | F5:6 E5:2 D5:8 | C#5:8 E5:8";
constexpr const char* kFloat = "A5:16 | F5:16 | E5:16 | D5:12 r:4";
constexpr const char* kThemeHome = "D5:6 E5:2 F5:8 | A5:6 G5:2 F5:4 E5:4 | C5:8 E5:4 G5:4 | D5:16";

// Drums, one channel each. K kick, k soft kick, S snare, s ghost snare, H hat, h soft hat.
constexpr Hit kKit[] = {{'K', kKick, 60, 44},  {'k', kKick, 60, 26}, {'S', kSnare, 60, 38},
                        {'s', kSnare, 60, 16}, {'H', kHat, 60, 26},  {'h', kHat, 60, 15}};
constexpr const char* kKickBar = "K . . . . . . . . . K . . . . .";
constexpr const char* kKickPush = "K . . . . . . . . . K . . . k .";
constexpr const char* kSnareBar = ". . . . . . . . S . . . . . . .";
constexpr const char* kSnareFill = ". . . . . . . . S . . . s . S s";
constexpr const char* kHatBar = "h . H . h . H . h . H . h . H .";
constexpr const char* kHatOff = ". . h . . . h . . . h . . . h .";

// Bass: R root, F fifth, O octave.
constexpr const char* kWalk = "R . . . . . . . F . . . O . . .";
constexpr const char* kWalkOn = "R . . . . . R . F . . . O . F .";
constexpr const char* kHold = "R . . . . . . . . . . . . . . .";

void Pads(Pattern& pattern, const Progression& chords, int volume)
{
    for (int bar = 0; bar < 4; ++bar) {
        // Bar 3 uses the second bank and bar 0 the first, so the turns carry on across a pattern
        // change: bar 0 fades the chord that bar 3 of the pattern before left sounding.
        const int bank = kPadBanks[bar % 2];
        const int other = kPadBanks[(bar + 1) % 2];
        for (int voice = 0; voice < kPadVoices; ++voice) {
            Cell& cell = pattern.At(bar * kBar, bank + voice);
            cell.note = NoteFromName(chords[bar].pad[voice]);
            cell.instrument = kPad;
            cell.volume = volume;
            // The chord before fades out over six rows while this one swells.
            for (int row = 0; row < 6; ++row) {
                Cell& fading = pattern.At(bar * kBar + row, other + voice);
                fading.effect = Effect::VolumeSlide;
                // Down by 1 on each tick after the first: at 6 ticks a row that is 5 a row and 30
                // over the six rows, just enough to silence pads that start at 30. Louder pads or
                // fewer ticks a row would leave a remainder sounding.
                fading.param = 0x01;
            }
        }
    }
}

void Arpeggio(Pattern& pattern, const Progression& chords, const std::array<int, 8>& figure,
              int volume, int fromBar = 0)
{
    for (int bar = fromBar; bar < 4; ++bar) {
        for (int step = 0; step < 8; ++step) {
            const int row = bar * kBar + step * 2;
            const int note = NoteFromName(chords[bar].arp[figure[step]]);
            const int accent = step % 4 == 0 ? 4 : 0;
            pattern.At(row, kArp) = {note, kBell, volume + accent};
            // Notes sit on even rows and their echo three rows later at two fifths of the volume:
            // 28 + 4 gives 32, echoed at 12. The last note, on row 62, would echo on row 65, past
            // the pattern, so it gets none.
            if (row + 3 < kRowsPerPattern) {
                pattern.At(row + 3, kArpEcho) = {note, kBell, (volume + accent) * 2 / 5};
            }
        }
    }
}

void Bass(Pattern& pattern, const Progression& chords, const std::array<const char*, 4>& bars)
{
    for (int bar = 0; bar < 4; ++bar) {
        const int root = NoteFromName(chords[bar].bass);
        // Rebuilt for each bar because the pitches follow the chord: over D2 (38) the fifth is 45
        // and the octave 50.
        const Hit kit[] = {
            {'R', kBass, root, 46}, {'F', kBass, root + 7, 38}, {'O', kBass, root + 12, 36}};
        PlaceSteps(pattern, kBassLine, bar * kBar, bars[bar], kit);
    }
}

// A null string leaves that drum out for the bar; passing {} for an argument makes all four of its
// bars null.
void Drums(Pattern& pattern, const std::array<const char*, 4>& kicks,
           const std::array<const char*, 4>& snares, const std::array<const char*, 4>& hats)
{
    for (int bar = 0; bar < 4; ++bar) {
        if (kicks[bar]) PlaceSteps(pattern, kKickDrum, bar * kBar, kicks[bar], kKit);
        if (snares[bar]) PlaceSteps(pattern, kSnareDrum, bar * kBar, snares[bar], kKit);
        if (hats[bar]) PlaceSteps(pattern, kHats, bar * kBar, hats[bar], kKit);
    }
}

// The fill changes bar 3 alone: a soft kick on its row 14 and snare hits on rows 12, 14 and 15
// lead into the next pattern.
void FullDrums(Pattern& pattern, bool fill)
{
    Drums(pattern, {kKickBar, kKickBar, kKickBar, fill ? kKickPush : kKickBar},
          {kSnareBar, kSnareBar, kSnareBar, fill ? kSnareFill : kSnareBar},
          {kHatBar, kHatBar, kHatBar, kHatBar});
}

void Melody(Pattern& pattern, const char* phrase, int volume)
{
    PhraseStyle style;
    style.volume = volume;
    // Notes of four rows or less stay plain; the A4:6 that opens kThemeA wavers on rows 4 and 5.
    style.vibratoAfterRows = 4;
    style.vibratoParam = 0x81;  // about five wobbles a second, a shade of a semitone
    PlacePhrase(pattern, kMelody, 0, kLead, phrase, style);
}

void Wind(Pattern& pattern, int volume)
{
    pattern.At(0, kAir) = {NoteFromName("C4"), kWind, volume};
}

// Position decides the number: the first entry is kPad = 1, the last kWind = 8. After a swap or an
// insertion the enum must follow, or parts play with the wrong sound.
std::vector<SynthSample> Instruments()
{
    std::vector<SynthSample> kit = {
        MakeSpacePad(22050.0),
        MakeGlassBell(22050.0),
        MakeSoftBass(22050.0),
        MakeSoftLead(44100.0),
        MakeKick("soft kick", 44100.0, {120.0, 45.0, 0.04, 0.25, 0.12, 1.3, 0.45}),
        MakeSnare("soft snare", 44100.0, {210.0, 0.04, 0.16, 0.6, 0.4, 3000.0, 0.5}),
        MakeCymbal("soft hat", 44100.0, {0.03, 8000.0, 0.35, 0.14}),
        MakeSpaceWind(22050.0),
    };
    return kit;
}

}  // namespace

Score ComposeIntroSong()
{
    Score score;
    score.title = "Korvald - far orbit";
    // Has to be set before the first AddPattern call, which sizes the pattern from it.
    score.channels = kChannelCount;
    // By the usual tracker timing a tick lasts 2.5 / tempo seconds, so a row of 6 ticks takes
    // about 0.156 s, a beat of four rows 0.625 s and a pattern 10 s.
    score.speed = 6;
    score.tempo = 96;
    score.pans = {60,  100, 150, 196, 72, 112, 140, 184,  // pad banks
                  176, 80,                                // arpeggio, echo
                  128, 120,                               // bass, lead
                  128, 136, 164, 96};                     // kick, snare, hats, wind
    score.instruments = Instruments();

    const int dawn = score.AddPattern();  // pads and wind, the bells come in
    {
        // The reference stays inside its block because the next AddPattern may move the patterns
        // in memory and leave it dangling.
        Pattern& p = score.patterns[dawn];
        Pads(p, kHome, 30);
        Wind(p, 40);
        Arpeggio(p, kHome, kUpDown, 22, 2);
    }
    const int drift = score.AddPattern();  // the bass joins
    {
        Pattern& p = score.patterns[drift];
        Pads(p, kHome, 30);
        Arpeggio(p, kHome, kUpDown, 28);
        Bass(p, kHome, {kWalk, kWalk, kWalk, kWalk});
        Drums(p, {}, {}, {kHatOff, kHatOff, kHatOff, kHatBar});
    }
    const int theme = score.AddPattern();
    {
        Pattern& p = score.patterns[theme];
        Pads(p, kHome, 28);
        Arpeggio(p, kHome, kUpDown, 28);
        Bass(p, kHome, {kWalk, kWalk, kWalk, kWalk});
        FullDrums(p, false);
        Melody(p, kThemeA, 40);
    }
    const int answer = score.AddPattern();
    {
        Pattern& p = score.patterns[answer];
        Pads(p, kHome, 28);
        Arpeggio(p, kHome, kUpDown, 28);
        Bass(p, kHome, {kWalk, kWalk, kWalk, kWalkOn});
        FullDrums(p, true);
        Melody(p, kThemeAnswer, 40);
    }
    const int away = score.AddPattern();
    {
        Pattern& p = score.patterns[away];
        Pads(p, kAway, 28);
        Arpeggio(p, kAway, kWeave, 28);
        Bass(p, kAway, {kWalkOn, kWalkOn, kWalkOn, kWalkOn});
        FullDrums(p, false);
        Melody(p, kThemeB, 40);
    }
    const int back = score.AddPattern();
    {
        Pattern& p = score.patterns[back];
        Pads(p, kAwayBack, 28);
        Arpeggio(p, kAwayBack, kWeave, 28);
        Bass(p, kAwayBack, {kWalkOn, kWalkOn, kWalkOn, kWalk});
        FullDrums(p, true);
        Melody(p, kThemeBack, 40);
    }
    const int space = score.AddPattern();  // the drums drop out
    {
        Pattern& p = score.patterns[space];
        Pads(p, kHome, 30);
        Wind(p, 34);
        Arpeggio(p, kHome, kWeave, 26);
        Bass(p, kHome, {kHold, kHold, kHold, kHold});
        Drums(p, {}, {}, {nullptr, nullptr, kHatOff, kHatBar});
        Melody(p, kFloat, 24);
    }
    const int home = score.AddPattern();
    {
        Pattern& p = score.patterns[home];
        Pads(p, kHome, 28);
        Arpeggio(p, kHome, kUpDown, 28);
        Bass(p, kHome, {kWalkOn, kWalkOn, kWalkOn, kWalk});
        FullDrums(p, true);
        Melody(p, kThemeHome, 40);
    }
    score.order = {dawn, drift, theme, answer, away, back, space, home};
    // The 1 is a position in the order list, not a pattern number, so it must be adapted if the
    // order changes. Row 63 is free on channel 0, where the jump lands; a layer written later
    // could overwrite it.
    PlaceJump(score.patterns[home], kRowsPerPattern - 1, 1);  // back to the drift, not the dawn
    return score;
}

}  // namespace audio
