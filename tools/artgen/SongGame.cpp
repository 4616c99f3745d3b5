// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The in-game tune: A minor at 140 beats a minute, a four-bar pattern at a time. Drums,
// a pumping bass, a swept lead, and chords as tracker arpeggios on four channels.
#include <array>

#include "ModuleMod.h"
#include "SongBook.h"
#include "SongWriting.h"
#include "SynthInstruments.h"

namespace audio {

namespace {

// Composes a looping song as a Score, from short strings of drum and bass steps, lead phrases and
// chord tables. ComposeGameSong sets up tempo, channels and instruments, then adds one pattern at
// a time and fills it through Drums, Bass, Lead, Arpeggios and Echo, each of which writes to a
// fixed channel. Instrument numbers count from 1 in the order of the list built by Instruments, so
// the two must change together. At the end the order list strings the patterns together and a jump
// closes the loop.
enum Instrument { kKick = 1, kSnare, kHat, kOpenHat, kBass, kLead, kPluck };
// Arpeggios and Echo both write to kHarmony, so a pattern uses one or the other.
enum Channel { kDrums = 0, kBassLine = 1, kMelody = 2, kHarmony = 3 };

// Four bars of 16 rows make a pattern of 64 rows.
constexpr int kBar = 16;  // rows: sixteenth notes

struct Chord {
    const char* bass;  // root of the bass line
    const char* arp;   // root of the arpeggio
    int shape;         // arpeggio offsets: 0x37 minor, 0x47 major
};
using Progression = std::array<Chord, 4>;
using Bars = std::array<const char*, 4>;

// Each hex digit is a number of semitones above the root: 0x37 adds 3 and 7, so A4 sounds with C5
// and E5.
constexpr int kMinor = 0x37;
constexpr int kMajor = 0x47;
constexpr Progression kVerse = {
    {{"A1", "A4", kMinor}, {"F1", "F4", kMajor}, {"C2", "C5", kMajor}, {"G1", "G4", kMajor}}};
constexpr Progression kChorus = {
    {{"F1", "F4", kMajor}, {"G1", "G4", kMajor}, {"E1", "E4", kMinor}, {"A1", "A4", kMinor}}};
// The last chord is E major here, not minor as in the chorus. Its G sharp is the note the lead
// holds in the last bar of kTurnLine, and it pulls back to A minor.
constexpr Progression kTurn = {
    {{"D2", "D5", kMinor}, {"F1", "F4", kMajor}, {"G1", "G4", kMajor}, {"E1", "E4", kMajor}}};
constexpr Progression kBreak = {
    {{"A1", "A4", kMinor}, {"A1", "A4", kMinor}, {"F1", "F4", kMajor}, {"G1", "G4", kMajor}}};

// Drums: K kick, S snare, s ghost snare, H hat, h soft hat, O open hat.
constexpr Hit kKit[] = {{'K', kKick, 60, -1}, {'S', kSnare, 60, 50}, {'s', kSnare, 60, 18},
                        {'H', kHat, 60, 34},  {'h', kHat, 60, 18},   {'O', kOpenHat, 60, 30}};
// Each string holds 16 steps, one for each row of a bar, and its letters must be found in the kit
// above.
constexpr const char* kFour = "K . H . K . H . K . H . K . H .";
constexpr const char* kGroove = "K . H . S . H h K . K h S . H h";
constexpr const char* kGrooveOpen = "K . H . S . H . K . H K S . O .";
constexpr const char* kFill = "K . H . S . H . K . S . S S S S";
constexpr const char* kRoll = "K . S s S . S s S S S S S S S S";
constexpr const char* kHalf = "H . h . S . h . H . h . S . h .";
constexpr const char* kBuild = "K . h . S . h . K . h . S S S S";

// Bass: R root, r soft root, O octave, F fifth.
constexpr const char* kStraight = "R . R . R . R . R . R . R . R .";
constexpr const char* kOctaves = "R . O . R . O . R . O . R . O .";
constexpr const char* kPush = "R . O . R . O . R . R . O . O .";
constexpr const char* kGallop = "R . R R O . R R R . R R O . F R";
constexpr const char* kLong = "R . . . . . . . r . . . . . . .";

// The lead's phrases, a pattern each: "note:rows".
constexpr const char* kVerseA =
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2 | F5:4 E5:2 C5:6 A4:2 C5:2 |"
    "G5:4 E5:2 C5:6 E5:2 G5:2 | D5:6 C5:2 B4:4 G4:4";
// The lengths in each bar add up to 16, as in 4 + 2 + 2 + 6 + 2 for the second bar here. A bar
// that is short or long would shift everything after it against the chords.
constexpr const char* kVerseAnswer =
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2 | F5:4 E5:2 F5:2 A5:6 G5:2 |"
    "E5:4 C5:2 G4:6 C5:2 D5:2 | D5:4 E5:12";
constexpr const char* kVerseReturn =
    "A4:2 C5:2 E5:4 A5:4 G5:2 E5:2 | F5:4 E5:2 C5:6 A4:2 C5:2 |"
    "G5:4 E5:2 C5:6 D5:2 E5:2 | D5:6 E5:2 D5:4 B4:4";
constexpr const char* kChorusLine =
    "A5:6 G5:2 F5:4 E5:4 | D5:6 B4:2 D5:4 G5:4 | G5:6 E5:2 B4:4 E5:4 | A5:10 r:2 E5:2 G5:2";
constexpr const char* kTurnLine =
    "A5:6 F5:2 D5:4 F5:4 | G5:4 A5:4 G5:4 F5:4 | D5:4 G5:4 B5:6 A5:2 | G#5:8 E5:4 B4:4";
constexpr const char* kBreakLine = "E5:8 r:4 D5:2 C5:2 | E5:8 r:8 | C5:8 r:4 A4:2 C5:2 | D5:8 B4:8";

void Drums(Pattern& pattern, const Bars& bars)
{
    for (int bar = 0; bar < 4; ++bar) PlaceSteps(pattern, kDrums, bar * kBar, bars[bar], kKit);
}

void Bass(Pattern& pattern, const Progression& chords, const Bars& bars)
{
    for (int bar = 0; bar < 4; ++bar) {
        // The kit is rebuilt for each bar because its notes follow the chord. For A1, the octave
        // 12 semitones up is A2 and the fifth 7 up is E2.
        const int root = NoteFromName(chords[bar].bass);
        const Hit kit[] = {{'R', kBass, root, -1},
                           {'r', kBass, root, 40},
                           {'O', kBass, root + 12, 46},
                           {'F', kBass, root + 7, 44}};
        PlaceSteps(pattern, kBassLine, bar * kBar, bars[bar], kit);
    }
}

// Chords as arpeggios on the pluck, one every `step` rows.
void Arpeggios(Pattern& pattern, const Progression& chords, int step, int fromBar = 0)
{
    // Bars before fromBar are left untouched. A step of 2 gives 8 chords to a bar and a step of 1
    // gives 16; it must be above zero or the row loop never ends.
    for (int bar = fromBar; bar < 4; ++bar) {
        for (int row = 0; row < kBar; row += step) {
            Cell& cell = pattern.At(bar * kBar + row, kHarmony);
            cell.note = NoteFromName(chords[bar].arp);
            cell.instrument = kPluck;
            cell.effect = Effect::Arpeggio;
            cell.param = chords[bar].shape;
        }
    }
}

void Lead(Pattern& pattern, const char* phrase, int volume = -1)
{
    PhraseStyle style;
    style.volume = volume;
    // Only notes held longer get vibrato; the many two-row notes are over before it could start.
    style.vibratoAfterRows = 6;
    style.vibratoParam = 0x62;  // about five wobbles a second
    PlacePhrase(pattern, kMelody, 0, kLead, phrase, style);
}

// The lead again, a dotted eighth later and softer, on the other side.
void Echo(Pattern& pattern, const char* phrase)
{
    PhraseStyle style;
    style.volume = 16;
    // Starting at row 3, a phrase of 64 rows would run to row 67, past the end of the pattern, so
    // the tail has to be clipped.
    style.clipAtEnd = true;
    PlacePhrase(pattern, kHarmony, 3, kLead, phrase, style);
}

std::vector<SynthSample> Instruments()
{
    const double tonal = ModNoteRate(24);   // C-3 plays these as made
    const double bright = ModNoteRate(35);  // B-3: the highest rate, for hats and snare
    // The order must match the Instrument enum: the entry at index 0 is kKick, which is 1. That is
    // why the volumes below are set at the enum value minus one.
    std::vector<SynthSample> kit = {
        MakeKick("kick", tonal, {160.0, 48.0, 0.035, 0.22, 0.35, 2.0, 0.4}),
        MakeSnare("snare", bright, {185.0, 0.045, 0.11, 0.8, 0.55, 5000.0, 0.28}),
        MakeCymbal("hat", bright, {0.022, 7000.0, 0.5, 0.09}),
        MakeCymbal("open hat", bright, {0.14, 6500.0, 0.5, 0.4}),
        MakePunchBass(tonal),
        MakeSweepLead(tonal),
        MakePluck(tonal),
    };
    kit[kBass - 1].volume = 54;
    kit[kLead - 1].volume = 40;
    kit[kPluck - 1].volume = 30;
    return kit;
}

}  // namespace

Score ComposeGameSong()
{
    Score score;
    score.title = "Korvald - in orbit";
    score.channels = 4;
    score.speed = 6;
    score.tempo = 140;
    score.pans = {128, 128, 168, 88};  // drums and bass in the middle, lead and chords apart
    score.instruments = Instruments();

    // The pattern is remembered by its index and the reference p ends with its block, so no
    // reference is held across a later AddPattern.
    const int intro = score.AddPattern();
    {
        Pattern& p = score.patterns[intro];
        Drums(p, {kFour, kFour, kFour, kFill});
        Bass(p, kVerse, {kStraight, kStraight, kStraight, kPush});
        // The chords wait until the third bar, so the song opens with drums and bass alone.
        Arpeggios(p, kVerse, 2, 2);
    }
    const int verse = score.AddPattern();
    {
        Pattern& p = score.patterns[verse];
        Drums(p, {kGroove, kGroove, kGroove, kGrooveOpen});
        Bass(p, kVerse, {kOctaves, kOctaves, kOctaves, kOctaves});
        Lead(p, kVerseA);
        Arpeggios(p, kVerse, 2);
    }
    const int answer = score.AddPattern();
    {
        Pattern& p = score.patterns[answer];
        Drums(p, {kGroove, kGrooveOpen, kGroove, kFill});
        Bass(p, kVerse, {kOctaves, kOctaves, kOctaves, kPush});
        Lead(p, kVerseAnswer);
        Arpeggios(p, kVerse, 2);
    }
    const int chorus = score.AddPattern();
    {
        Pattern& p = score.patterns[chorus];
        Drums(p, {kGroove, kGroove, kGroove, kGrooveOpen});
        Bass(p, kChorus, {kGallop, kGallop, kGallop, kGallop});
        Lead(p, kChorusLine);
        // One chord on every row, twice as dense as in the verses, lifts the chorus.
        Arpeggios(p, kChorus, 1);
    }
    const int turn = score.AddPattern();
    {
        Pattern& p = score.patterns[turn];
        Drums(p, {kGroove, kGroove, kGroove, kRoll});
        Bass(p, kTurn, {kGallop, kGallop, kGallop, kPush});
        Lead(p, kTurnLine);
        Arpeggios(p, kTurn, 1);
    }
    const int breakdown = score.AddPattern();
    {
        Pattern& p = score.patterns[breakdown];
        Drums(p, {kHalf, kHalf, kHalf, kBuild});
        Bass(p, kBreak, {kLong, kLong, kLong, kLong});
        // A volume of 36 sits a little under the lead sample's own 40, in keeping with the sparser
        // drums and bass.
        Lead(p, kBreakLine, 36);
        Arpeggios(p, kBreak, 2);
    }
    const int reprise = score.AddPattern();
    {
        Pattern& p = score.patterns[reprise];
        Drums(p, {kGroove, kGrooveOpen, kGroove, kFill});
        Bass(p, kVerse, {kOctaves, kOctaves, kOctaves, kPush});
        Lead(p, kVerseReturn);
        // The echo takes the place of the arpeggios here, as both need the harmony channel.
        Echo(p, kVerseReturn);
    }
    // Has the same notes as turn but must be a pattern of its own: the jump added below would
    // otherwise also fire when turn plays in the middle of the song and skip the rest.
    const int finale = score.AddPattern();
    {
        Pattern& p = score.patterns[finale];
        Drums(p, {kGroove, kGroove, kGroove, kRoll});
        Bass(p, kTurn, {kGallop, kGallop, kGallop, kPush});
        Lead(p, kTurnLine);
        Arpeggios(p, kTurn, 1);
    }
    score.order = {intro, verse, answer, chorus, turn, breakdown, reprise, chorus, finale};
    // The jump sits on the last row so that the finale is heard in full. Position 1 in the order
    // is the verse, so the intro plays only once.
    PlaceJump(score.patterns[finale], kRowsPerPattern - 1, 1);  // on to the first verse
    return score;
}

}  // namespace audio
