// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "cdx/TestSupport.h"
#include "vcl/IniFile.h"
#include "vcl/IniText.h"

namespace {

using cdxtest::WriteFile;

// Pins what TIniFile reads from and writes to real files in a temporary folder. Each ReadCase row
// is a file's text and the number expected for Hi in Settings; each WriteCase row is a whole file
// before and after one write. The single tests add what the tables cannot express: missing and odd
// files, the size limit, permissions and a folder that takes no new files. That last one does its
// write in a child process when the tests run as root, as permission bits do not stop root.
struct ReadCase {
    const char* name;
    const char* content;
    int expected;
};

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsTheValueOrFallsBack)
{
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    WriteFile(path, std::string(GetParam().content));
    // No row stores -77, so a fallback cannot pass for a value that was read.
    EXPECT_EQ(TIniFile(path).ReadInteger("Settings", "Hi", -77), GetParam().expected);
}

// The rows fix the reading rules. Letter case, spaces around names and values, CRLF and a byte
// order mark make no difference. The number must fill the whole value, so 12abc and 1.5 fall back
// instead of giving 12 or 1. It must also fit 32 bits: 2147483647 is read, 2147483648 falls back
// and does not wrap. Of two equal keys the first counts, and a second section of the same name is
// not searched, even when the first lacks the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    testing::Values(ReadCase{"Plain", "[Settings]\nHi=1234\n", 1234},
                    ReadCase{"LeadingSpaces", "[Settings]\nHi= 250\n", 250},
                    ReadCase{"Negative", "[Settings]\nHi=-5\n", -5},
                    ReadCase{"PlusSign", "[Settings]\nHi=+12\n", 12},
                    ReadCase{"TrailingSpaces", "[Settings]\nHi=42  \n", 42},
                    ReadCase{"Crlf", "[Settings]\r\nHi=250\r\n", 250},
                    ReadCase{"NoFinalNewline", "[Settings]\nHi=9", 9},
                    ReadCase{"NamesInOtherCase", "[settings]\nHI=31\n", 31},
                    ReadCase{"SpacesAroundNames", "  [ Settings ]  \n  Hi  =7\n", 7},
                    ReadCase{"Int32Max", "[Settings]\nHi=2147483647\n", 2147483647},
                    ReadCase{"Int32Min", "[Settings]\nHi=-2147483648\n", INT32_MIN},
                    ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[Settings]\nHi=3\n", 3},
                    ReadCase{"FirstOfTwoKeys", "[Settings]\nHi=1\nHi=2\n", 1},
                    ReadCase{"OnlyTheFirstOfTwoSameSections",
                             "[Settings]\nLo=1\n[Settings]\nHi=5\n", -77},
                    ReadCase{"KeyAfterOtherSection", "[Other]\nHi=5\n[Settings]\nHi=6\n", 6},
                    ReadCase{"Letters", "[Settings]\nHi=abc\n", -77},
                    ReadCase{"DigitsThenLetters", "[Settings]\nHi=12abc\n", -77},
                    ReadCase{"Decimal", "[Settings]\nHi=1.5\n", -77},
                    ReadCase{"Empty", "[Settings]\nHi=\n", -77},
                    ReadCase{"SignAlone", "[Settings]\nHi=-\n", -77},
                    ReadCase{"AboveInt32", "[Settings]\nHi=2147483648\n", -77},
                    ReadCase{"BelowInt32", "[Settings]\nHi=-2147483649\n", -77},
                    ReadCase{"FarAboveInt32", "[Settings]\nHi=99999999999999999999999\n", -77},
                    ReadCase{"MissingKey", "[Settings]\nLo=3\n", -77},
                    ReadCase{"KeyInOtherSection", "[Other]\nHi=3\n", -77},
                    ReadCase{"KeyBeforeAnySection", "Hi=3\n[Settings]\n", -77},
                    ReadCase{"CommentedOut", "[Settings]\n;Hi=3\n", -77},
                    ReadCase{"NotAnIniFile", "\x01\x02garbage\xff", -77},
                    ReadCase{"EmptyFile", "", -77}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, MissingOrOddFilesGiveTheFallback)
{
    cdxtest::TempDir dir;
    EXPECT_EQ(TIniFile(dir.File("none.ini")).ReadInteger("Settings", "Hi", 0), 0);
    EXPECT_EQ(TIniFile(dir.Path().string()).ReadInteger("Settings", "Hi", 5), 5) << "a folder";

    const std::string big = dir.File("big.ini");
    // 16 bytes over the limit, with Hi=8 at the very start: a reader that merely cut the file off
    // at the limit would return 8.
    WriteFile(big, "[Settings]\nHi=8\n" + std::string(ini::kMaxReadBytes, ';'));
    EXPECT_EQ(TIniFile(big).ReadInteger("Settings", "Hi", 0), 0) << "over the limit is refused";

    const std::string fifo = dir.File("fifo.ini");
    // Opening a fifo for reading normally blocks until a writer comes, and none ever does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(TIniFile(fifo).ReadInteger("Settings", "Hi", 4), 4) << "and does not hang";
}

// One write of `value` to Hi in Settings. A null `before` leaves the file missing while "" makes
// an empty one; both must end up holding just the section and the key.
struct WriteCase {
    const char* name;
    const char* before;  // nullptr: no file
    int value;
    const char* after;
};

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyTheKeysLine)
{
    const WriteCase& c = GetParam();
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    if (c.before != nullptr) WriteFile(path, std::string(c.before));
    // An empty string means the write succeeded; otherwise the text is the error.
    EXPECT_EQ(TIniFile(path).WriteInteger("Settings", "Hi", c.value), "");
    EXPECT_EQ(ReadFile(path), c.after);
    // No row writes 12345, so getting the fallback would fail the comparison.
    EXPECT_EQ(TIniFile(path).ReadInteger("Settings", "Hi", 12345), c.value);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "Korvald.ini") << "no temporary file is left";
    }
}

// An existing line keeps its key's spelling but loses the spaces around the sign: "HI = 7" becomes
// "HI=9". A new key goes right after the last line of its section that is not blank, so the empty
// line before the next section stays where it was. A missing section is added at the end of the
// file. New lines use the file's own kind of line end, and a last line without one gets it first,
// or the new text would run on in that line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    testing::Values(
        WriteCase{"NewFile", nullptr, 0, "[Settings]\nHi=0\n"},
        WriteCase{"NegativeValue", nullptr, -5, "[Settings]\nHi=-5\n"},
        WriteCase{"RewriteInPlace", "[Settings]\nHi=10\nLo=3\n", 250, "[Settings]\nHi=250\nLo=3\n"},
        WriteCase{"KeepsOtherSectionsAndComments",
                  "; scores\n[Video]\nHi=1\n\n[Settings]\n# best\nHI = 7\n\n[Sound]\nVol=3\n", 9,
                  "; scores\n[Video]\nHi=1\n\n[Settings]\n# best\nHI=9\n\n[Sound]\nVol=3\n"},
        WriteCase{"AddsKeyAtTheEndOfItsSection", "[Settings]\nLo=3\n\n[Sound]\nVol=3\n", 4,
                  "[Settings]\nLo=3\nHi=4\n\n[Sound]\nVol=3\n"},
        WriteCase{"WritesIntoTheFirstOfTwoSameSections", "[Settings]\nLo=1\n[Settings]\nHi=5\n", 4,
                  "[Settings]\nLo=1\nHi=4\n[Settings]\nHi=5\n"},
        WriteCase{"AddsSectionAtTheEnd", "[Sound]\nVol=3\n", 4,
                  "[Sound]\nVol=3\n[Settings]\nHi=4\n"},
        WriteCase{"AddsAfterALastLineWithoutNewline", "[Sound]\nVol=3", 4,
                  "[Sound]\nVol=3\n[Settings]\nHi=4\n"},
        WriteCase{"AddsKeyToALastSectionWithoutNewline", "[Settings]", 4, "[Settings]\nHi=4\n"},
        // "2\r" cannot be read; a "\n" after it would make a CRLF line that reads as 2.
        WriteCase{"ALoneCarriageReturnAtTheEndStaysInItsLine", "[Video]\nGamma=2\r", 4,
                  "[Video]\nGamma=2\r\r\n[Settings]\nHi=4\n"},
        WriteCase{"ALoneCarriageReturnAtTheEndOfTheSection", "[Settings]\nLo=x\r", 4,
                  "[Settings]\nLo=x\r\r\nHi=4\n"},
        WriteCase{"KeepsCrlf", "[Other]\r\nA=1\r\n[Settings]\r\nHi=1\r\n", 2,
                  "[Other]\r\nA=1\r\n[Settings]\r\nHi=2\r\n"},
        WriteCase{"NewLinesOfACrlfFileAreCrlf", "[Other]\r\nA=1\r\n", 2,
                  "[Other]\r\nA=1\r\n[Settings]\r\nHi=2\r\n"},
        WriteCase{"KeepsByteOrderMark", "\xEF\xBB\xBF[Settings]\nHi=1\n", 2,
                  "\xEF\xBB\xBF[Settings]\nHi=2\n"},
        WriteCase{"EmptyFile", "", 6, "[Settings]\nHi=6\n"},
        WriteCase{"Int32Min", nullptr, INT32_MIN, "[Settings]\nHi=-2147483648\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, WriteKeepsTheFilesPermissions)
{
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    WriteFile(path, std::string("[Settings]\nHi=1\n"));
    ::chmod(path.c_str(), 0640);
    // 0640 differs from the 0600 of a file made by mkstemp and from the 0644 of a common umask, so
    // a replacement that did not take over the old mode would show.
    ASSERT_EQ(TIniFile(path).WriteInteger("Settings", "Hi", 2), "");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Each refusal has to come back as text that names the path, and the folder or file that stood
// there has to survive it.
TEST(IniFileTest, WriteRefusesWhatItCannotKeepWhole)
{
    cdxtest::TempDir dir;
    const std::string folder = dir.File("Korvald.ini");
    std::filesystem::create_directory(folder);
    std::string error = TIniFile(folder).WriteInteger("Settings", "Hi", 1);
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    const std::string big = dir.File("big.ini");
    const std::string bigContent = "[Settings]\nHi=8\n" + std::string(ini::kMaxReadBytes, ';');
    WriteFile(big, bigContent);
    // Such a file cannot be read whole, so writing back an edited part would lose the rest.
    error = TIniFile(big).WriteInteger("Settings", "Hi", 1);
    EXPECT_NE(error.find(big), std::string::npos) << error;
    EXPECT_EQ(ReadFile(big), bigContent) << "left untouched";

    const std::string nowhere = dir.File("no/such/folder/Korvald.ini");
    error = TIniFile(nowhere).WriteInteger("Settings", "Hi", 1);
    EXPECT_NE(error.find(nowhere), std::string::npos) << error;
    // The error has to stay on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Runs `body` as an ordinary user: as root, permissions would not stop any write. The
// body's result comes back as the child's exit status.
bool AsUnprivilegedUser(const std::function<bool()>& body)
{
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. _exit() ends the child without running the destructors and exit handlers it
        // inherited, which belong to the parent.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed by a signal counts as false, just like the exit statuses 1 (the body
    // said no) and 3 (root could not be dropped).
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(IniFileTest, ReadOnlyFolderGivesAnErrorAndKeepsTheOldFile)
{
    cdxtest::TempDir dir;
    const std::filesystem::path folder = dir.Path() / "game";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "Korvald.ini").string();
    const std::string old = "[Settings]\nHi=300\n";
    WriteFile(path, old);
    ::chmod(path.c_str(), 0644);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);

    // The modes set above let any user enter both folders and read the file, but not create,
    // rename or remove a name beside it. The body returns one bool and the EXPECT stays out here,
    // because a failure recorded inside the child would be lost with it.
    const bool refused = AsUnprivilegedUser([&] {
        const std::string error = TIniFile(path).WriteInteger("Settings", "Hi", 999);
        return error.find(path) != std::string::npos &&
               error.find("Permission denied") != std::string::npos &&
               TIniFile(path).ReadInteger("Settings", "Hi", 0) == 300;
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
}

}  // namespace
