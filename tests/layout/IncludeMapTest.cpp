// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "layout/IncludeMap.h"
#include "support/GameRun.h"

namespace {

// Tests the include map's parser and checker, partly against the project's own HACKING.md and
// partly on small made-up input. HackingMap parses that table once and the tests share it, so an
// edit to the table can change what the single-include cases and the planted tree give. The source
// tree itself must show no fault, while the other tests prove that forbidden includes, unknown
// folders and broken tables are refused. KORVALD_SOURCE_DIR has to name the folder that holds both
// HACKING.md and src.
const std::filesystem::path kSourceDir = KORVALD_SOURCE_DIR;

// Puts each fault on its own line, so one failed check shows them all at once.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The rules as HACKING.md states them.
const IncludeMap& HackingMap()
{
    // Built on the first call and kept for the rest of the run. If the lambda throws, the static
    // stays unset and the next call tries again.
    static const IncludeMap map = [] {
        std::ifstream in(kSourceDir / "HACKING.md");
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        auto parsed = ParseIncludeMap(text.str(), error);
        // A HACKING.md that cannot be opened also ends here: its text is empty, so the parser
        // reports that the section is missing.
        if (!parsed) throw std::runtime_error("HACKING.md: " + error);
        return *parsed;
    }();
    return map;
}

}  // namespace

TEST(IncludeMap, EveryIncludeOfTheSourceTreeIsOneTheMapAllows)
{
    const auto faults = CheckTree(HackingMap(), kSourceDir / "src");
    EXPECT_TRUE(faults.empty()) << "Move the include behind a face, or change the table in "
                                   "HACKING.md (\"Which room may include what\") if the map "
                                   "itself has changed:\n"
                                << Joined(faults);
}

TEST(IncludeMap, RefusesWhatTheMapForbids)
{
    struct Case {
        const char* path;
        const char* include;
        bool allowed;
    };
    const Case cases[] = {
        // Each backend keeps its library, and only it.
        {"cdx/sdl/SdlDisplay.cpp", "#include <SDL.h>", true},
        {"cdx/sdl/PngWriter.cpp", "#include <png.h>", true},
        {"cdx/Platform.cpp", "#include <SDL.h>", false},
        {"cdx/CDXScreen.cpp", "#include <SDL2/SDL_video.h>", false},
        {"cdx/Platform.cpp", "#include <emscripten.h>", false},
        {"cdx/sdl/SdlPlatform.cpp", "#include <emscripten/emscripten.h>", false},
        {"cdx/web/WebPlatform.cpp", "#include <emscripten.h>", true},
        {"cdx/web/WebPlatform.cpp", "#include <SDL.h>", false},
        // libopenmpt in the song file alone, not even beside it.
        {"sound/sdl/OpenmptSong.cpp", "#include <libopenmpt/libopenmpt.h>", true},
        {"sound/sdl/SdlAudioDevice.cpp", "#include <libopenmpt/libopenmpt.h>", false},
        {"sound/Mixer.cpp", "#include <libopenmpt/libopenmpt.h>", false},
        // Nothing outside a backend reaches into one, nor one backend into another.
        {"app/Runner.cpp", "#include \"cdx/sdl/SdlWindow.h\"", false},
        {"app/Runner.cpp", "#include \"cdx/Display.h\"", true},
        {"cdx/CDXScreen.cpp", "#include \"cdx/web/WebBridge.h\"", false},
        {"sound/web/WebAudioDevice.cpp", "#include \"cdx/web/WebBridge.h\"", false},
        {"sound/web/WebAudioDevice.cpp", "#include \"sound/web/WebAudioBridge.h\"", true},
        // The game stays below the runner and the machine.
        {"game/uMainform.cpp", "#include \"app/Runner.h\"", false},
        {"game/uMainform.cpp", "#include <SDL.h>", false},
        {"game/uMainform.cpp", "#include \"game/step/PlayStep.h\"", true},
        {"game/uMainform.cpp", "#include \"cdx/CDXScreen.h\"", true},
        // io includes nothing of ours; sound only sound and io.
        {"io/FileReader.cpp", "#include \"cdx/Platform.h\"", false},
        {"io/FileReader.cpp", "#include <sys/stat.h>", true},
        {"sound/Fmod.cpp", "#include \"game/Common.h\"", false},
        {"sound/Fmod.cpp", "#include \"io/FileReader.h\"", true},
        // The step keeps to its rules: no drawing, no sound, no window, nor the form.
        {"game/step/PlayFrame.cpp", "#include \"Random.h\"", true},
        {"game/step/PlayFrame.cpp", "#include \"cdx/CDXSprite.h\"", false},
        {"game/step/Common.cpp", "#include \"sound/Fmod.h\"", false},
        {"game/step/PlayStep.cpp", "#include \"game/uMainform.h\"", false},
        {"game/step/PlayStep.cpp", "#include \"vcl/Forms.h\"", false},
        // Written differently, still an include; a comment naming one is not.
        {"game/step/Common.cpp", "  #  include   <SDL.h>", false},
        {"game/step/Common.cpp", "// #include <SDL.h>", true},
        // The network's library in its client alone; the runner sees only the face.
        {"net/CurlScoreServer.cpp", "#include <curl/curl.h>", true},
        {"net/ScoreMessages.cpp", "#include <curl/curl.h>", false},
        {"app/Runner.cpp", "#include <curl/curl.h>", false},
        {"app/Runner.cpp", "#include \"net/ScoreServer.h\"", true},
        // The score server's HTTP library in its HTTP layer alone.
        {"scores/HttpServer.cpp", "#include <boost/beast/http.hpp>", true},
        {"scores/Server.cpp", "#include <boost/asio.hpp>", false},
        {"game/uMainform.cpp", "#include \"net/ScoreServer.h\"", false},
        // Unicode's character data for the score server's names alone.
        {"scores/Names.cpp", "#include <unicode/uchar.h>", true},
        {"app/Options.cpp", "#include <unicode/uchar.h>", false},
        // A header from a folder the map does not know.
        {"app/Runner.cpp", "#include \"ipc/Socket.h\"", false},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("// a file\n") + c.include + "\n";
        const auto faults = CheckFile(HackingMap(), c.path, text);
        if (c.allowed) {
            EXPECT_TRUE(faults.empty()) << c.path << ": " << c.include << "\n" << Joined(faults);
        } else {
            ASSERT_EQ(faults.size(), 1u) << c.path << ": " << c.include;
            EXPECT_EQ(faults[0].rfind("src/" + std::string(c.path) + ":2: includes ", 0), 0u)
                << faults[0];
        }
    }
}

TEST(IncludeMap, AFileOutsideEveryRoomIsReported)
{
    // <vector> would be allowed anywhere, so the one fault can only be about the file's place. It
    // carries no line number because CheckFile returns before it reads the text.
    const auto faults = CheckFile(HackingMap(), "ipc/Socket.cpp", "#include <vector>\n");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "src/ipc/Socket.cpp: in no room of HACKING.md's table of includes");
}

TEST(IncludeMap, TheWalkFindsAPlantedIncludeDeepInTheTree)
{
    GameDir dir(false);
    std::filesystem::create_directories(dir / "src/game");
    std::filesystem::create_directories(dir / "src/cdx/web");
    // A header from the file's own room, named from src/, which passes without being listed in the
    // row.
    dir.Write("src/game/Common.cpp", "#include \"game/Common.h\"\n");
    dir.Write("src/cdx/web/WebDisplay.cpp", "#include \"cdx/Display.h\"\n#include <SDL.h>\n");
    dir.Write("src/cdx/web/page.js", "#include <SDL.h>\n");  // not C++: not read
    const auto faults = CheckTree(HackingMap(), dir / "src");
    // Exactly one fault shows three things together: the walk goes down into cdx/web, the two
    // allowed includes pass, and the script's include line is left unread.
    ASSERT_EQ(faults.size(), 1u) << Joined(faults);
    // The path starts at "src/" and not at the temporary folder, since CheckTree makes it relative
    // to the root and CheckFile puts "src/" in front.
    EXPECT_EQ(faults[0],
              "src/cdx/web/WebDisplay.cpp:2: includes <SDL.h> (SDL), which cdx/web/ may not");
}

TEST(IncludeMap, AMapWithoutItsTableIsAnError)
{
    // One case for each way to fail. The first has no heading. The second has a table only after
    // "## Next", where reading has already stopped, so no place is found. The third has a good
    // heading and column names, but its row splits into two cells where three are needed.
    const struct {
        const char* markdown;
        const char* error;
    } cases[] = {
        {"# Hacking\n\nNo rules here.\n", "no section \"Which room may include what\""},
        {"## Which room may include what\n\nProse only.\n\n## Next\n| a | b | c |\n",
         "the section \"Which room may include what\" has no table of rooms"},
        {"## Which room may include what\n\n| files | rooms | libraries |\n|---|---|---|\n"
         "| `io/` | |\n",
         "the table's row \"| `io/` | |\" has not one place and two lists"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so a reason left by the case before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseIncludeMap(c.markdown, error)) << c.markdown;
        EXPECT_EQ(error, c.error);
    }
}
