// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The whole-file reader: what it reads, and everything it refuses without blocking.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "io/FileReader.h"

namespace fs = std::filesystem;

namespace {

class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "korvald-io-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return *this / name;
    }

private:
    fs::path path_;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(FileReader, ReadsARegularFileUpToTheLimit)
{
    Scratch dir;
    io::ReadFailure failure;
    const std::string limit(1000, 'x');
    EXPECT_EQ(io::ReadWholeFile(dir.Write("empty", ""), 1000, failure), Bytes(""));
    EXPECT_EQ(io::ReadWholeFile(dir.Write("full", limit), 1000, failure), Bytes(limit));
    EXPECT_EQ(failure.problem, io::ReadProblem::None);
    // A link to a regular file is read through.
    fs::create_symlink(dir / "full", dir / "link");
    EXPECT_EQ(io::ReadWholeFile(dir / "link", 1000, failure), Bytes(limit));
    // A file that says it holds nothing is read for what it yields.
    const auto status = io::ReadWholeFile("/proc/self/status", 1 << 20, failure);
    ASSERT_TRUE(status) << failure.message;
    const std::string text(status->begin(), status->end());
    EXPECT_TRUE(text.starts_with("Name:") && text.ends_with("\n")) << text;
}

TEST(FileReader, RefusesWhatIsNotAWholeRegularFileNamingItAndWhy)
{
    Scratch dir;
    dir.Write("big", std::string(1001, 'x'));
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A sparse file that claims far more than it holds is refused by its size alone.
    {
        const int fd = ::open((dir / "sparse").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
        ::close(fd);
    }
    const struct {
        std::string path;
        io::ReadProblem problem;
        const char* reason;
    } cases[] = {
        {dir / "missing", io::ReadProblem::Missing, "No such file"},
        {dir / "missing/below", io::ReadProblem::Missing, "No such file"},
        {dir / "big", io::ReadProblem::TooLarge, "too large (1001 bytes, at most 1000)"},
        {dir / "sparse", io::ReadProblem::TooLarge, "too large"},
        {dir / "folder", io::ReadProblem::NotRegular, "(a directory)"},
        {dir / "fifo", io::ReadProblem::NotRegular, "(a FIFO)"},
        {"/dev/zero", io::ReadProblem::NotRegular, "(a character device)"},
        {"/dev/null", io::ReadProblem::NotRegular, "(a character device)"},
        // Says it holds nothing and yields more than the limit: refused, not cut short.
        {"/proc/self/maps", io::ReadProblem::TooLarge, "too large (1001 bytes, at most 1000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        io::ReadFailure failure;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(io::ReadWholeFile(c.path, 1000, failure));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
            << "refused without waiting for a writer";
        EXPECT_EQ(failure.problem, c.problem);
        EXPECT_NE(failure.reason.find(c.reason), std::string::npos) << failure.reason;
        EXPECT_EQ(failure.message, c.path + ": " + failure.reason);
    }
}

TEST(FileReader, AnUnreadableFileSaysSo)
{
    Scratch dir;
    const std::string path = dir.Write("secret", "x");
    ::chmod(path.c_str(), 0);
    if (::access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "running with rights to read anything";
    io::ReadFailure failure;
    EXPECT_FALSE(io::ReadWholeFile(path, 10, failure));
    EXPECT_EQ(failure.problem, io::ReadProblem::Unreadable);
    EXPECT_NE(failure.reason.find("Permission denied"), std::string::npos);
}

TEST(FileReader, ReadsADescriptorFromItsOffsetAndCapsWhatItReads)
{
    Scratch dir;
    const std::string path = dir.Write("file", "headerbody");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 6, SEEK_SET), 6);
    io::ReadFailure failure;
    EXPECT_EQ(io::ReadWholeDescriptor(fd, "named", 100, failure), Bytes("body"));
    ::lseek(fd, 0, SEEK_SET);
    EXPECT_FALSE(io::ReadWholeDescriptor(fd, "named", 9, failure));
    EXPECT_EQ(failure.message, "named: too large (10 bytes, at most 9)");
    ::close(fd);
}

TEST(FileReader, AFileThatGrowsPastTheLimitWhileItIsReadIsRefusedNotCut)
{
    // Half the limit at the size check; then another thread makes the file longer than the
    // limit while the reader reads. The race is run until the reader is seen to meet the
    // growth (its refusal counts what it read, one byte past the limit) or a cut is seen.
    constexpr std::uint64_t kLimit = 1'000'000;
    Scratch dir;
    const std::string path = dir / "growing";
    bool grewWhileRead = false;
    for (int round = 0; round < 200 && !grewWhileRead; ++round) {
        SCOPED_TRACE(round);
        dir.Write("growing", std::string(kLimit / 2, 'x'));
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        std::atomic<bool> ready = false;
        std::atomic<bool> go = false;
        std::thread writer([&] {
            ready = true;
            while (!go) {
            }
            // Steps of 64 KiB never land on the limit itself.
            for (off_t size = kLimit / 2; size < off_t{4 * kLimit}; size += 65536) {
                if (::ftruncate(fd, size) != 0) break;
            }
        });
        // The reader starts only once the writer runs: a thread still starting up would
        // grow the file only after the read.
        while (!ready) std::this_thread::yield();
        go = true;
        io::ReadFailure failure;
        const auto bytes = io::ReadWholeFile(path, kLimit, failure);
        writer.join();
        ::close(fd);
        if (bytes) {
            // Read before the growth reached it: never a file cut at the limit.
            ASSERT_LT(bytes->size(), kLimit) << "cut at the limit instead of refused";
            continue;
        }
        ASSERT_EQ(failure.problem, io::ReadProblem::TooLarge) << failure.message;
        grewWhileRead = failure.reason == "too large (1000001 bytes, at most 1000000)";
    }
    EXPECT_TRUE(grewWhileRead) << "the file never grew while it was read";
}
