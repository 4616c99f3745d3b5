// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Usage.h"

#include <algorithm>
#include <sstream>

#include "app/Options.h"

namespace {

// The options as the table of the command line declares them.
std::vector<UsageEntry> OptionEntries()
{
    std::vector<UsageEntry> entries;
    for (const OptionSpec& option : OptionTable()) {
        // An option that takes a value shows it after a space, as in "--score-server URL"; one
        // without is just its name.
        std::string term(option.name);
        if (!option.value.empty()) term += " " + std::string(option.value);
        entries.push_back({term, std::string(option.help)});
    }
    return entries;
}

// Builds the one document that both UsageText and ManualPage print, so a change of wording here
// shows in both. The options come from OptionTable, which BashCompletion reads as well, so a new
// option needs no entry here.
UsageDocument MakeUsage()
{
    UsageDocument doc;
    doc.name = "korvald";
    doc.summary = "a one-key arcade game";
    doc.synopsis = "korvald [OPTION]...";
    doc.description =
        "Korvald: a one-key arcade game. Defend the satellite with its circling gun: enemies "
        "fly in from the edges; shoot them before they crash into the satellite.";
    // Each section is a title, an intro and its entries, printed in this order. An empty intro
    // prints no line, and a section may have no entries at all.
    doc.sections = {
        {"Keys",
         "",
         {
             {"SPACE",
              "tap: fire and step the gun on; hold: reverse the stepping sense (Enter, the left "
              "mouse button and any gamepad face button too)"},
             {"ESCAPE",
              "leave the game; on the title screen, quit (the right mouse button and gamepad "
              "Back/Start too)"},
             {"F11, Alt+Enter", "switch between full screen and a window"},
             {"F9", "sharp (whole-number) or smooth (filling) scaling, or the automatic choice"},
             {"M", "music on or off"},
             {"N", "sound effects on or off"},
             {"F12", "save a screenshot beside the settings file"},
         }},
        {"Options", "", OptionEntries()},
        {"Files",
         "In the folder the game runs from (the launcher runs it from the data folder, "
         "$XDG_DATA_HOME/korvald, that is ~/.local/share/korvald by default):",
         {
             {"./Korvald.ini", "the high score"},
             {"./KorvaldPrefs.ini",
              "the player's settings, kept between runs: full screen or window, the window's "
              "size, the scaling, music and effects on or off and their volumes (MusicVolume "
              "and EffectsVolume, 0 to 100); the score server (ScoreServer=URL) and the name "
              "your scores are listed under (PlayerName=), which you write in yourself"},
             {"./korvald-YYYYMMDD-HHMMSS.png", "screenshots saved with F12"},
             {"./art/", "the pictures, fonts, music and sounds"},
         }},
        {"Score server",
         "Nothing is sent anywhere unless a score server is named: --score-server URL, or "
         "ScoreServer=URL in the [Player] section of ./KorvaldPrefs.ini (the option wins; the "
         "file's server counts only for games played by hand in a window, not with --seed, "
         "--input, --autoplay or --headless). With "
         "one named, the game takes a ticket from it at start-up (POST URL/api/tickets) and "
         "plays with the seed the server chose; when the server cannot be reached within about "
         "a second the game says so on stderr, plays with a seed of its own and sends "
         "nothing. Each finished game is then sent in the background to URL/api/scores: your "
         "name (PlayerName= in ./KorvaldPrefs.ini, else Player), the game's score, the "
         "simulation version (the second line of --version) and the run's recording so far (the "
         "seed and every change of the "
         "keys, as --record writes it). The server plays the recording again and answers "
         "with the game's rank, or why it did not list it; the answer is shown over the "
         "picture (never in a screenshot or the trace) and printed on stderr. At the end of "
         "the run the game waits up to 3 seconds for a game still being sent.",
         {}},
        {"Environment",
         "",
         {
             {"XDG_DATA_HOME", "where the launcher keeps the data folder (when absolute)"},
             {"HOME", "the data folder is under it when XDG_DATA_HOME is not set"},
             {"SDL_VIDEODRIVER", "SDL's choice of display (x11, wayland, ...)"},
             {"SDL_AUDIODRIVER", "SDL's choice of sound output (pulseaudio, alsa, ...)"},
         }},
        {"Exit status",
         "",
         {
             {"0", "the game ended normally (closed, or at the --frames limit)"},
             {"1",
              "it could not start (a missing picture, no display) or failed while running "
              "(an output could not be written or its reader went away, the display was "
              "lost, or a stopped run could not save the high score)"},
             {"2", "a bad option or input script"},
             {"128+N",
              "signal N stopped it (SIGHUP 129, SIGINT 130, SIGTERM 143) once the high score "
              "was saved"},
         }},
    };
    return doc;
}

// `text` wrapped to `width` columns, every line after the first indented by `indent`.
std::string Wrap(const std::string& text, size_t firstColumn, size_t indent, size_t width)
{
    // Reading word by word turns each run of spaces or line breaks into a single space.
    std::istringstream words(text);
    std::string out;
    std::string word;
    // The first line may already hold a term, so counting starts where the caller's text ends.
    size_t column = firstColumn;
    bool lineEmpty = true;
    while (words >> word) {
        // The 1 is the space before the word. With width 88 and column 80, a word of 7 just fits
        // and one of 8 moves to the next line. A word too long for any line is still placed on an
        // empty one, because the test is skipped there.
        if (!lineEmpty && column + 1 + word.size() > width) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    // There is no newline at the end; callers add their own. Empty text gives an empty string.
    return out;
}

// Text for roff: backslashes doubled as \e, a dash that means a dash kept as one, and no
// line starting with a control character.
std::string Roff(std::string_view text)
{
    std::string out;
    // One pass over the input, so the backslashes added here are not escaped again: a-b\c becomes
    // a\-b\ec.
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // \& prints nothing but takes the first place on the line, so a term such as ./Korvald.ini is
    // not read as a request. Only the start of the text is looked at, so it has to be a single
    // line.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

std::string Upper(std::string text)
{
    // Changes ASCII letters only, whatever the locale; 32 is the distance between the two cases.
    // Other bytes, such as those of UTF-8 characters, stay as they are.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    });
    return text;
}

}  // namespace

const UsageDocument& Usage()
{
    // Built on the first call and kept, so the reference stays good for later callers and the
    // option table is read into it just once.
    static const UsageDocument doc = MakeUsage();
    return doc;
}

std::string UsageText()
{
    constexpr size_t kWidth = 88;
    constexpr size_t kTermColumn = 2;
    const UsageDocument& doc = Usage();
    std::string out = "Usage: " + doc.synopsis + "\n" + Wrap(doc.description, 0, 0, kWidth) + "\n";
    for (const UsageSection& section : doc.sections) {
        size_t textColumn = 0;
        for (const UsageEntry& entry : section.entries) {
            // Each section gets its own column: the indent, its longest term and a gap of two. In
            // Keys the longest is "F11, Alt+Enter" with 14 characters, which puts the text at
            // column 18.
            textColumn = std::max(textColumn, kTermColumn + entry.term.size() + 2);
        }
        // Capped so that one long term does not squeeze the text of the whole section against the
        // right edge.
        textColumn = std::min<size_t>(textColumn, 36);
        out += "\n" + section.title + ":\n";
        if (!section.intro.empty()) out += Wrap(section.intro, 0, 0, kWidth) + "\n";
        for (const UsageEntry& entry : section.entries) {
            std::string line = std::string(kTermColumn, ' ') + entry.term;
            // Happens only where the cap applied: a term of 32 still fits in front of column 36,
            // while one of 33 has its text start on the next line.
            if (line.size() + 2 > textColumn) {
                line += '\n' + std::string(textColumn, ' ');
            } else {
                line.resize(textColumn, ' ');
            }
            // In both cases the line now ends exactly at textColumn, which is what Wrap is told as
            // its first column.
            out += line + Wrap(entry.text, textColumn, textColumn, kWidth) + "\n";
        }
    }
    return out;
}

std::string ManualPage(std::string_view version, std::string_view date)
{
    const UsageDocument& doc = Usage();
    std::string out;
    // 6 is the manual's section for games. The name goes in without Roff, so it must hold no
    // characters special to roff.
    out += ".TH " + Upper(doc.name) + " 6 \"" + Roff(date) + "\" \"" + doc.name + " " +
           Roff(version) + "\" \"Games\"\n";
    // The escaped dash between name and summary is the form that tools such as whatis and apropos
    // look for.
    out += ".SH NAME\n" + doc.name + " \\- " + Roff(doc.summary) + "\n";
    // Written out here for the sake of its bold and italic type and not taken from doc.synopsis,
    // so a change to one has to be made in the other too.
    out += ".SH SYNOPSIS\n.B " + doc.name + "\n[\\fIOPTION\\fR]...\n";
    out += ".SH DESCRIPTION\n" + Roff(doc.description) + "\n";
    for (const UsageSection& section : doc.sections) {
        out += ".SH " + Upper(section.title) + "\n";
        if (!section.intro.empty()) out += Roff(section.intro) + "\n";
        for (const UsageEntry& entry : section.entries) {
            // .TP takes the next line as the tag and what follows as its indented text, so term
            // and text must stay on separate lines in this order.
            out += ".TP\n.B " + Roff(entry.term) + "\n" + Roff(entry.text) + "\n";
        }
    }
    return out;
}

// Sorts the options into three lists and writes a bash function around them. Each name is offered
// as a completion; those that take a value also go into one of two case patterns, which decide
// what is offered after them.
std::string BashCompletion()
{
    std::string names;
    std::string files;
    std::string values;
    for (const OptionSpec& option : OptionTable()) {
        names += (names.empty() ? "" : " ") + std::string(option.name);
        if (option.value.empty()) continue;
        std::string& list = option.completion == OptionCompletion::Files ? files : values;
        // The bar is the "or" of a bash case pattern, so two names become a|b and share a branch.
        list += (list.empty() ? "" : "|") + std::string(option.name);
    }
    // The script splits at newlines only while it handles file names, so a name with spaces in it
    // stays one completion.
    std::string out =
        "# bash completion for korvald, written from the game's table of options\n"
        "_korvald()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    local IFS=$'\\n'\n"
        "    case $prev in\n";
    // With no names the branch would start with a bare bracket, which bash rejects as a syntax
    // error, so it is left out; the same holds for the values below.
    if (!files.empty()) {
        out += "        " + files +
               ")\n"
               "            compopt -o filenames 2>/dev/null\n"
               "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
               "            return ;;\n";
    }
    // After these options nothing is offered, as the value is for the user to type. The return
    // keeps the option names from being offered in its place.
    if (!values.empty()) {
        out += "        " + values +
               ")\n"
               "            COMPREPLY=()\n"
               "            return ;;\n";
    }
    out +=
        "    esac\n"
        "    IFS=' '\n"
        "    COMPREPLY=($(compgen -W '" +
        names +
        "' -- \"$cur\"))\n"
        "}\n"
        "complete -F _korvald korvald\n";
    return out;
}
