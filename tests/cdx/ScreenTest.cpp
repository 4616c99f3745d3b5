// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "cdx/Blit.h"
#include "cdx/CDXInput.h"
#include "cdx/CDXScreen.h"
#include "cdx/CDXSprite.h"
#include "cdx/OnScreenNote.h"
#include "cdx/Platform.h"
#include "cdx/TestSupport.h"
#include "cdx/sdl/PictureScaler.h"
#include "cdx/sdl/SdlWindow.h"

namespace {

// A PNG read back as 0x00RRGGBB pixels, empty when it cannot be read.
std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height)
{
    // libpng's simplified API needs the struct zeroed and its version set before the first call;
    // the begin call refuses an image whose version does not match.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format is chosen between the begin and finish calls: libpng converts whatever the file
    // holds to three bytes a pixel, and PNG_IMAGE_SIZE on the next line depends on that choice.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<uint32_t> pixels;
    // A row stride of 0 made the rows tightly packed, so triples can be read straight across row
    // ends. The bytes 12 34 56 become 0x123456.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        pixels.push_back((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
    }
    return pixels;
}

// Writes every pixel from its position alone, so two calls give equal pictures and a shifted or
// stale one shows. Pixel (1, 1) is 0x070000 ^ 0x10 ^ 0x808080 = 0x878090. The last mask keeps the
// top byte zero, which lets the result compare equal to what ReadPng returns.
void DrawPattern(CDXSurface& s)
{
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            s.Row(y)[x] = ((static_cast<uint32_t>(x * 7) << 16) ^ (static_cast<uint32_t>(y) << 4) ^
                           0x00808080u) &
                          0x00FFFFFFu;
        }
    }
}

TEST(ScreenHeadlessTest, BackBufferWithoutAWindow)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    CDXScreen screen;
    EXPECT_FALSE(screen.Created());
    EXPECT_EQ(screen.BackBuffer(), nullptr);
    EXPECT_LT(screen.Flip(1, 1, 0), 0);
    screen.FadeToBlack(1500);  // nothing to fade: no crash

    ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    ASSERT_TRUE(screen.Created());
    // Headless creation succeeds and gives a back buffer to draw on, yet opens no window.
    EXPECT_FALSE(cdx::WindowOpen());
    CDXSurface& back = *screen.BackBuffer();
    EXPECT_EQ(back.Width(), 800);
    EXPECT_EQ(back.Height(), 600);

    back.FillSurface(0xFFFFFF);
    back.FillBox(10, 10, 20, 20, 0x123456);
    EXPECT_EQ(screen.Flip(1, 1, 0), 0);
    EXPECT_EQ(back.Row(15)[15], 0x123456u) << "the back buffer keeps its picture after a flip";
    EXPECT_EQ(back.Row(0)[0], 0xFFFFFFu);
}

TEST(ScreenHeadlessTest, FadeIsInstantAndEndsBlack)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    CDXScreen screen;
    ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    screen.BackBuffer()->FillSurface(0xFFFFFF);
    screen.Flip(1, 1, 0);
    // Two clocks are watched: the program's own must not move at all, while real time may pass but
    // stay far below the 1500 ms asked for.
    const int64_t virtualBefore = cdx::NowMicros();
    const auto wallBefore = std::chrono::steady_clock::now();
    screen.FadeToBlack(1500);
    EXPECT_LT(std::chrono::steady_clock::now() - wallBefore, std::chrono::milliseconds(200));
    EXPECT_EQ(cdx::NowMicros(), virtualBefore);
    // ASSERT stops at the first wrong pixel; EXPECT could print 480000 failures.
    for (uint32_t p : screen.BackBuffer()->Pixels()) ASSERT_EQ(p, 0u);
}

TEST(ScreenHeadlessTest, RefusesOtherPixelFormats)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    // Each entry spoils one argument of a call that otherwise succeeds: the depth, a zero width, a
    // negative height, a width far too large.
    for (auto [w, h, bits] : {std::tuple{800, 600, 16}, std::tuple{0, 600, 32},
                              std::tuple{800, -1, 32}, std::tuple{100000, 600, 32}}) {
        CDXScreen screen;
        EXPECT_LT(screen.CreateFullScreen(nullptr, w, h, bits, 0), 0)
            << w << "x" << h << "x" << bits;
        EXPECT_FALSE(screen.Created());
        // A sheet loaded for a screen that was refused must report the lack of a display, not a
        // problem with the file.
        CDXSprite sprite;
        EXPECT_EQ(sprite.LoadSheet(&screen, "whatever.bmp", 8, 8), kSheetNoDisplay);
    }
}

TEST(ScreenNoDisplayTest, FailsInsteadOfPlayingUnseen)
{
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a console display may be reachable";
    cdxtest::ConfigGuard config(cdx::DisplayMode::Window);
    // Holds only the variables that were set, so the restoring loop leaves the others unset, as
    // they were found.
    std::map<std::string, std::string> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        // The value is copied into a string before unsetenv, since the pointer getenv gave may not
        // outlive that call.
        if (const char* value = ::getenv(name)) saved[name] = value;
        ::unsetenv(name);
    }
    CDXScreen screen;
    testing::internal::CaptureStderr();
    const int result = screen.CreateFullScreen(nullptr, 800, 600, 32, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The environment is put back before the checks, so whatever they find, later tests in this
    // process see the display variables again.
    for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
    EXPECT_LT(result, 0);
    EXPECT_FALSE(screen.Created());
    EXPECT_FALSE(cdx::WindowOpen());
    // The screen keeps the reason for its owner's one report; nothing of the window's
    // libraries (Wayland's note of a missing runtime folder) reaches stderr.
    EXPECT_NE(screen.OpenError().find("no display found"), std::string::npos) << screen.OpenError();
    EXPECT_EQ(err, "");
    cdx::ShutdownDisplay();
}

// A real window on SDL's dummy video driver: no display needed, same code paths.
class ScreenWindowTest : public testing::Test {
protected:
    // The guard is a member, so the Window mode holds through SetUp, the test body and TearDown,
    // and the guard is destroyed only after TearDown has run.
    ScreenWindowTest() : config_(cdx::DisplayMode::Window) {}

    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // SDL counts the users of a subsystem. This hold keeps video and its event queue up even
        // when the code under test gives up its own, until TearDown releases it.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
        }
        // The event queue belongs to the whole process; a key or window event still waiting there
        // would otherwise be handled by this test's PumpEvents.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cdx::ShutdownDisplay();
        ::unsetenv("SDL_VIDEODRIVER");
    }

    cdxtest::ConfigGuard config_;
};

TEST_F(ScreenWindowTest, WindowShowsWhatWasFlipped)
{
    // Held by pointer so that the test can destroy the screen midway and see the window close with
    // it.
    auto screen = std::make_unique<CDXScreen>();
    ASSERT_EQ(screen->CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    ASSERT_TRUE(cdx::WindowOpen());
    SDL_Window* window = cdx::ActiveWindow();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Korvald");
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // A 1600 x 1200 window passes with 1600 / 800 = 2 and 1200 / 600 = 2; the factor depends on
    // the desktop, so only the ratio is checked.
    EXPECT_EQ(w % 800, 0);
    EXPECT_EQ(w / 800, h / 600) << "a whole multiple of 800 x 600";

    // An open window has no shown picture until the first flip.
    EXPECT_EQ(cdx::ShownPicture(), nullptr);
    DrawPattern(*screen->BackBuffer());
    ASSERT_EQ(screen->Flip(1, 1, 0), 0);
    ASSERT_NE(cdx::ShownPicture(), nullptr);
    EXPECT_TRUE(std::ranges::equal(cdx::ShownPicture()->Pixels(), screen->BackBuffer()->Pixels()));

    screen.reset();
    EXPECT_FALSE(cdx::WindowOpen()) << "the screen closes the window it opened";
}

TEST_F(ScreenWindowTest, FadeTakesHalfTheTimeAndEndsBlack)
{
    CDXScreen screen;
    ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    screen.BackBuffer()->FillSurface(0xFFFFFF);
    screen.Flip(1, 1, 0);
    screen.BackBuffer()->FillSurface(0x00FF00);  // drawn but never shown: not what fades

    const auto before = std::chrono::steady_clock::now();
    screen.FadeToBlack(300);
    const auto took = std::chrono::steady_clock::now() - before;
    // The lower bound is half of the 300 ms asked for; the wide upper bound only catches a fade
    // that hangs.
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    for (uint32_t p : screen.BackBuffer()->Pixels()) ASSERT_EQ(p, 0u);
    for (uint32_t p : cdx::ShownPicture()->Pixels()) ASSERT_EQ(p, 0u);
}

TEST_F(ScreenWindowTest, F12SavesTheLastFlippedPicture)
{
    cdxtest::TempDir dir;
    // The directory starts empty, so the one file found in it later must be the screenshot.
    cdx::Config().screenshotDir = dir.Path().string();
    CDXScreen screen;
    ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    DrawPattern(*screen.BackBuffer());
    screen.Flip(1, 1, 0);
    // A copy of the pixels, because the back buffer is cleared next and could no longer tell what
    // was flipped.
    const std::vector<uint32_t> flipped(screen.BackBuffer()->Pixels().begin(),
                                        screen.BackBuffer()->Pixels().end());
    screen.BackBuffer()->FillSurface(0);  // the next frame, half drawn

    // The key goes through SDL's own queue, so PumpEvents handles it like a real press. The zeroed
    // event means no modifier is held.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&key);
    testing::internal::CaptureStderr();
    cdx::PumpEvents();
    const std::string err = testing::internal::GetCapturedStderr();

    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u) << err;
    // Searching backwards from position 0 can match only at the start of the name, so this tests
    // the prefix.
    EXPECT_EQ(saved[0].filename().string().rfind("korvald-", 0), 0u);
    EXPECT_EQ(saved[0].extension(), ".png");
    int w = 0;
    int h = 0;
    // ReadPng fills w and h here, so the size checks have to follow. An unreadable file gives an
    // empty vector, which differs from the flipped picture.
    EXPECT_EQ(ReadPng(saved[0].string(), w, h), flipped);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

// What a screenshot or the fade takes is the picture flipped last, however the window shows
// it (unscaled it is read back out of the window's own pixels, scaled a copy is kept) and
// after the window changes size.
TEST_F(ScreenWindowTest, TheShownPictureIsTheFlippedOneAtEverySizeAndAfterAResize)
{
    struct Case {
        const char* what;
        int width;
        int height;
        cdx::Scaling scaling;
    };
    // 900 x 700 has room for one whole step only, leaving 50 pixels of border on each side. 1000 x
    // 700 is limited by its height, at 700 / 600, about 1.17 times.
    const Case cases[] = {
        {"unscaled, the window's size", 800, 600, cdx::Scaling::Auto},
        {"unscaled, centred in a larger window", 900, 700, cdx::Scaling::Sharp},
        {"scaled smoothly", 1000, 700, cdx::Scaling::Smooth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings go in before the screen is created, because the window takes its size from
        // them when it opens.
        cdx::Config().display.windowWidth = c.width;
        cdx::Config().display.windowHeight = c.height;
        cdx::Config().display.scaling = c.scaling;
        CDXScreen screen;
        ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(cdx::ActiveWindow(), &w, &h);
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);

        DrawPattern(*screen.BackBuffer());
        screen.Flip(1, 1, 0);
        const std::vector<uint32_t> flipped(screen.BackBuffer()->Pixels().begin(),
                                            screen.BackBuffer()->Pixels().end());
        screen.BackBuffer()->FillBox(0, 0, 800, 300, 0x00FF00);  // the next frame, half drawn
        ASSERT_NE(cdx::ShownPicture(), nullptr);
        EXPECT_TRUE(std::ranges::equal(cdx::ShownPicture()->Pixels(), flipped));

        // Flips the half overdrawn picture, which differs from the first one, so a stale copy of
        // that would be noticed after the resize.
        screen.Flip(1, 1, 0);
        const std::vector<uint32_t> second(screen.BackBuffer()->Pixels().begin(),
                                           screen.BackBuffer()->Pixels().end());
        // At 700 x 500 the window can no longer hold the picture one to one, so the shown picture
        // has to survive the loss of the old pixels. PumpEvents lets the program handle the size
        // change before the check.
        SDL_SetWindowSize(cdx::ActiveWindow(), 700, 500);
        cdx::PumpEvents();
        screen.BackBuffer()->FillSurface(0);
        EXPECT_TRUE(std::ranges::equal(cdx::ShownPicture()->Pixels(), second))
            << "the window's pixels were made anew at the new size";

        // The pattern is the same on every call, so the copy taken after the first flip serves as
        // the expected picture again.
        DrawPattern(*screen.BackBuffer());
        screen.Flip(1, 1, 0);
        EXPECT_TRUE(std::ranges::equal(cdx::ShownPicture()->Pixels(), flipped))
            << "shown at the new size";
    }
}

// Frames drawn as the game draws them (a clear and a panel that repeat, points and boxes
// that move) show only what changed, unscaled or scaled; whatever came between (a note
// over the picture and gone again, a window event, a picture flipped by someone else),
// each frame shows whole: the window's pixels are a whole draw of it, and the picture kept
// for screenshots is it.
TEST_F(ScreenWindowTest, EachFrameShowsWholeWhenOnlyWhatChangedIsDrawn)
{
    struct Case {
        const char* what;
        int width;
        int height;
        cdx::Scaling scaling;
        bool wholeSteps;  // how the window places it
        cdx::ScaleFilter filter;
    };
    // wholeSteps and filter repeat by hand what the window derives from its size and scaling, and
    // must agree with it. The last case is Sharp without whole steps, since 700 x 500 has no room
    // for even one.
    const Case cases[] = {
        {"unscaled, centred", 900, 700, cdx::Scaling::Sharp, true, cdx::ScaleFilter::Nearest},
        {"scaled smoothly", 1000, 700, cdx::Scaling::Smooth, false, cdx::ScaleFilter::Linear},
        {"shrunk sharply", 700, 500, cdx::Scaling::Sharp, false, cdx::ScaleFilter::Nearest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cdx::Config().display.windowWidth = c.width;
        cdx::Config().display.windowHeight = c.height;
        cdx::Config().display.scaling = c.scaling;
        cdx::Config().drawNote = [](CDXSurface& target, std::string_view) {
            target.FillBox(0, 580, 800, 600, 0xFFFFFF);
        };
        cdx::ShowNote("");  // one an earlier test left
        CDXScreen screen;
        ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
        CDXSurface panel(150, 600);
        DrawPattern(panel);
        CDXSurface* back = screen.BackBuffer();
        // The checks read through a const reference and so cannot draw; the frame's drawing goes
        // through back.
        const CDXSurface& view = *back;
        // The disturbances fall on frames 4, 6, 8 and 10, each followed by a frame without a new
        // one, so recovery is checked as well as the disturbed frame itself.
        for (int frame = 0; frame < 12; ++frame) {
            SCOPED_TRACE(frame);
            back->FillBox(0, 0, 650, 600, 0);
            back->LockPixels();
            for (int star = 0; star < 50; ++star) {
                // The remainders keep the stars left of the panel at column 650. Star 0 is at (0,
                // 0) in frame 0 and at (11, 7) in frame 1, so its old place must turn black again
                // on screen.
                back->PlotPixel((star * 37 + frame * 11) % 650, (star * 53 + frame * 7) % 600,
                                0xFFFFFF);
            }
            back->UnlockPixels();
            // Moves 5 columns a frame: 100 to 140, then 105 to 145. The two overlap, so only the
            // strips at its ends really change.
            back->FillBox(100 + frame * 5, 200, 140 + frame * 5, 230, 0x3366CC);
            // The panel fills columns 650 to 800 and the clear above fills 0 to 650, so together
            // they overwrite the whole previous frame.
            cdx::BlitOpaque(panel, {0, 0, 150, 600}, *back, 650, 0);
            // Slides down one row a frame over the panel. In frame 1 it starts at row 41, and row
            // 40 must show the panel's pattern again.
            back->FillBox(660, 40 + frame, 700, 50 + frame, 0xCC0000);
            if (frame == 4) cdx::ShowNote("Screenshot saved");
            if (frame == 6) cdx::ShowNote("");
            if (frame == 8) cdx::KeepShownPicture();  // as the message step does at a window event
            // The other picture is destroyed at the end of this block, before the flip, so the
            // flip must replace it on screen in full without relying on that surface.
            if (frame == 10) {
                CDXSurface other(800, 600);
                cdx::PresentPicture(other);
            }
            screen.Flip(1, 1, 0);
            ASSERT_NE(cdx::ShownPicture(), nullptr);
            // This check also runs in frames 4 and 5: the note may cover the window but never the
            // picture kept for screenshots.
            ASSERT_TRUE(std::ranges::equal(cdx::ShownPicture()->Pixels(), view.Pixels()));
            if (frame == 4 || frame == 5) continue;  // the note is over the picture
            // Fetched again each frame, because SDL's window surface becomes invalid when the
            // window changes size.
            SDL_Surface* window = SDL_GetWindowSurface(cdx::ActiveWindow());
            ASSERT_NE(window, nullptr);
            std::vector<uint32_t> whole(static_cast<size_t>(window->w) * window->h);
            // A new scaler remembers no output and is given no drawn bands, so it draws
            // everything: the reference for the window's partly redrawn pixels.
            cdx::PictureScaler().Draw(
                {view.Pixels().data(), 800, 600, 800},
                {whole.data(), window->w, window->h, window->w},
                cdx::PictureRect(window->w, window->h, 800, 600, c.wholeSteps), c.filter);
            int wrong = 0;
            for (int y = 0; y < window->h; ++y) {
                // The pitch counts bytes and may be larger than the row's pixels, so rows are
                // stepped in bytes; the reference picture is packed without gaps.
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(window->pixels) +
                                                      static_cast<ptrdiff_t>(y) * window->pitch);
                for (int x = 0; x < window->w; ++x) {
                    wrong += row[x] != whole[static_cast<size_t>(y) * window->w + x];
                }
            }
            ASSERT_EQ(wrong, 0);
        }
    }
}

TEST_F(ScreenWindowTest, FullScreenToggleAndHandingBackTheDesktop)
{
    CDXScreen screen;
    ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    SDL_Window* window = cdx::ActiveWindow();
    // SDL's desktop full-screen flag includes this bit, so the test recognises either kind of full
    // screen.
    const auto fullscreen = [&] {
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    };

    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&f11);
    cdx::PumpEvents();
    EXPECT_TRUE(fullscreen());

    // Handing back the desktop leaves full screen but keeps the window, whose pointer is used
    // again below.
    screen.RestoreDesktop();
    EXPECT_FALSE(fullscreen());

    SDL_Event altEnter{};
    altEnter.type = SDL_KEYDOWN;
    altEnter.key.keysym.sym = SDLK_RETURN;
    // Only the right Alt key is set, so the shortcut must accept that side by itself.
    altEnter.key.keysym.mod = KMOD_RALT;
    SDL_PushEvent(&altEnter);
    cdx::PumpEvents();
    EXPECT_TRUE(fullscreen());
    EXPECT_FALSE(cdx::LiveKeys().IsDown(kKeySpace));
}

TEST_F(ScreenWindowTest, FullScreenModeCoversTheDesktop)
{
    // Set before the screen is created, so the window opens in full screen without a toggle.
    cdx::Config().mode = cdx::DisplayMode::Fullscreen;
    CDXScreen screen;
    ASSERT_EQ(screen.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    EXPECT_NE(SDL_GetWindowFlags(cdx::ActiveWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(screen.BackBuffer()->Width(), 800) << "the game still draws 800 x 600";
    screen.BackBuffer()->FillSurface(0x445566);
    EXPECT_EQ(screen.Flip(1, 1, 0), 0);
}

}  // namespace
