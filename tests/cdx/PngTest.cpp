// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>

#include "cdx/CDXSurface.h"
#include "cdx/Platform.h"
#include "cdx/Screenshot.h"
#include "cdx/TestSupport.h"

namespace {

// Checks that pictures reach the disk as PNG files intact, under names that never replace another
// file, and that leftovers of broken saves are cleared away. Each test works in its own temporary
// folder and judges the result from outside, by decoding the files with libpng or listing the
// folder. The screenshot tests use one fixed second, so the names they expect can be written out
// and collisions are certain.
TEST(PngTest, SavedPictureReadsBackPixelForPixel)
{
    cdxtest::TempDir dir;
    CDXSurface picture(13, 5);
    for (int y = 0; y < 5; ++y) {
        // The factor x + y reaches 16 only in the last corner, where the product 0x01020300 would
        // spill into the top byte; that pixel is overwritten below. Elsewhere the largest value is
        // 15 times the step, 0xF1E2D0, which fits in 24 bits.
        for (int x = 0; x < 13; ++x) picture.Row(y)[x] = 0x00102030u * static_cast<uint32_t>(x + y);
    }
    picture.Row(4)[12] = 0x00FEDCBA;
    const std::string path = dir.File("shot.png");
    ASSERT_EQ(cdx::SavePng(picture, path), "");

    png_image image{};
    // libpng refuses the image structure unless its version is filled in before the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 13u);
    EXPECT_EQ(image.height, 5u);
    EXPECT_EQ(image.format, PNG_FORMAT_RGB) << "8-bit RGB, no alpha";
    // After the header is read, this field describes the file; set here, it chooses the layout of
    // the decoded bytes. The buffer size depends on it, so it comes first: 13 x 5 pixels of three
    // bytes make 195.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    for (int i = 0; i < 13 * 5; ++i) {
        // One running index serves both buffers, which relies on the rows of each following one
        // another without padding.
        const uint32_t p = picture.Pixels()[i];
        ASSERT_EQ(rgb[3 * i], (p >> 16) & 0xFF) << i;
        ASSERT_EQ(rgb[3 * i + 1], (p >> 8) & 0xFF) << i;
        ASSERT_EQ(rgb[3 * i + 2], p & 0xFF) << i;
    }
}

TEST(PngTest, FailureNamesTheFileAndLeavesNothing)
{
    cdxtest::TempDir dir;
    CDXSurface picture(4, 4);
    // The folder "gone" is never created, so the file cannot be opened, and the message must carry
    // both the path and the system's reason.
    const std::string missingFolder = dir.File("gone/shot.png");
    const std::string error = cdx::SavePng(picture, missingFolder);
    EXPECT_NE(error.find(missingFolder), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;

    // A picture without pixels has to be refused with a message, and no empty file may stay
    // behind.
    EXPECT_NE(cdx::SavePng(CDXSurface(0, 0), dir.File("empty.png")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty.png")));
}

// Gives 09:05:03 on 7 March 2024 in local time, months counting from 0. Because mktime reads the
// fields as local time, the expected names hold in whatever time zone the test runs, provided the
// names are written in local time too; -1 leaves daylight saving to the library.
std::time_t ASecond()
{
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// The colour of a saved 1x1 picture, or -1 when it does not read as one.
long ColourOf(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // The size is checked before decoding, so the three bytes used below are known to be the whole
    // picture.
    if (image.width != 1 || image.height != 1 ||
        !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        return -1;
    }
    // Packs the bytes as the surface does, red in bits 16 to 23, so a pixel saved as 0x00300000
    // comes back as the same number. Real colours are never negative, which keeps -1 free for
    // failure.
    return (long{rgb[0]} << 16) | (long{rgb[1]} << 8) | rgb[2];
}

TEST(ScreenshotTest, NamesCarryTheTimeAndNeverOverwrite)
{
    cdxtest::TempDir dir;
    const std::time_t t = ASecond();
    CDXSurface picture(2, 2);

    std::string saved;
    // The same second is passed every time, so the second and third saves must step past the names
    // already taken.
    for (const char* expected : {"korvald-20240307-090503.png", "korvald-20240307-090503-1.png",
                                 "korvald-20240307-090503-2.png"}) {
        ASSERT_EQ(cdx::SaveScreenshot(picture, dir.Path().string(), t, &saved), "");
        EXPECT_EQ(std::filesystem::path(saved).filename(), expected);
        EXPECT_TRUE(std::filesystem::exists(saved));
    }
    EXPECT_EQ(std::filesystem::path(cdx::ScreenshotPath("", t)).parent_path(), ".")
        << "the working directory when no folder is set";
}

// Games pressing F12 in the same second each keep their own picture, and a link at a
// free-looking name is never written through.
TEST(ScreenshotTest, GamesSavingInTheSameSecondNeverReplaceEachOthersPictures)
{
    cdxtest::TempDir dir;
    const std::time_t t = ASecond();
    // The link's target does not exist, so a check that follows links would take this name for
    // free, and writing through it would create elsewhere.png.
    std::filesystem::create_symlink(dir.File("elsewhere.png"),
                                    dir.Path() / "korvald-20240307-090503-1.png");
    constexpr int kGames = 8;
    // The pipe is a starting gate: nothing is ever written to it, and the children's reads return
    // at end of file once every write end is closed. That is why each child closes its own copy
    // first and the parent closes its copy after the last fork.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> games;
    for (int game = 0; game < kGames; ++game) {
        const pid_t pid = ::fork();
        // The child leaves through _exit, so no destructors run in it; the temporary folder's
        // clean-up and the rest of the test stay with the parent.
        if (pid == 0) {
            ::close(start[1]);
            char go;
            (void)::read(start[0], &go, 1);  // all start together
            CDXSurface picture(1, 1);
            // Gives the games the colours 0x100000 to 0x800000, all different, so a lost or
            // replaced picture can be noticed.
            picture.Row(0)[0] = 0x00100000u * static_cast<uint32_t>(game + 1);
            ::_exit(cdx::SaveScreenshot(picture, dir.Path().string(), t).empty() ? 0 : 1);
        }
        games.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t pid : games) {
        int status = 0;
        // All children must have ended before the folder is listed, or a save still under way
        // could be counted.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // A set drops duplicates, so it reaches eight entries only if no two files hold the same
    // colour; unreadable files would add -1.
    std::set<long> colours;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.is_symlink()) continue;
        ++files;
        colours.insert(ColourOf(entry.path().string()));
    }
    EXPECT_EQ(files, kGames) << "one picture each, and no temporary file left";
    EXPECT_EQ(colours.size(), size_t{kGames}) << "each game's own picture, whole";
    EXPECT_FALSE(colours.contains(-1));
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere.png")));
}

// A save killed before it finished leaves its temporary: the next start removes those
// of screenshot names, and only those no running save holds.
TEST(ScreenshotTest, StaleTemporariesOfScreenshotsGoAndNothingElse)
{
    cdxtest::TempDir dir;
    // Names that must go: a date of eight digits, a time of six, an optional number, then the
    // temporary ending with six characters.
    const std::vector<std::string> ours = {"korvald-20240307-090503.png.tmp-a1B2c3",
                                           "korvald-20240307-090503-12.png.tmp-ZZZZZZ"};
    // Apart from the finished picture and the locked file, each name breaks the pattern in one
    // place, such as five characters at the end, seven digits in the date or a dash with no number
    // after it.
    const std::vector<std::string> kept = {"korvald-20240307-090503.png",
                                           "korvald-20240307-090503.png.tmp-a1B2c",
                                           "korvald-2024030-090503.png.tmp-a1B2c3",
                                           "korvald-20240307-090503-.png.tmp-a1B2c3",
                                           "korvald-20240307x090503.png.tmp-a1B2c3",
                                           "mine.png.tmp-a1B2c3",
                                           "korvald-20240307-090503.png.tmp-a1B2c3.bak",
                                           "korvald-20240307-090503.jpg.tmp-a1B2c3",
                                           "korvald-20240307-090504.png.tmp-locked"};
    for (const auto& name : ours) cdxtest::WriteFile(dir.File(name), std::string("x"));
    for (const auto& name : kept) cdxtest::WriteFile(dir.File(name), std::string("x"));
    // The name fits the pattern, but it belongs to a folder, which must stay.
    std::filesystem::create_directory(dir.Path() / "korvald-20240307-090503.png.tmp-folder");
    // A save in progress holds its temporary's lock.
    const int held = ::open(dir.File("korvald-20240307-090504.png.tmp-locked").c_str(), O_RDONLY);
    // A flock lock belongs to the opened file, not to the process, so another open of the same
    // file meets it even within this test. It has to be held until the removal has returned.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    cdx::RemoveStaleScreenshotTemporaries(dir.Path().string());
    ::close(held);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        left.push_back(entry.path().filename().string());
    }
    std::vector<std::string> expected = kept;
    expected.push_back("korvald-20240307-090503.png.tmp-folder");
    // Directory listings come in no fixed order, so both lists are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

}  // namespace
