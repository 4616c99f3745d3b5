// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "FaultFixture.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace fault_test {

// Prepares faulty surroundings for a game run and judges its outcome. The art folder holds
// symbolic links, so removing an entry leaves the generated file intact. SmallDisk offers a place
// where writes run out of room, and ExpectNoCrash inspects the finished run.
FaultDir::FaultDir() : GameDir(false)
{
    fs::create_directory(*this / "art");
    for (const auto& entry : fs::directory_iterator(kArt)) {
        fs::create_symlink(entry.path(), *this / "art" / entry.path().filename());
    }
    Write("Korvald.ini", kOldSettings);
}

void FaultDir::Remove(const std::string& asset) const { fs::remove(*this / "art" / asset); }

void FaultDir::Replace(const std::string& asset, const std::string& bytes) const
{
    // The link must go first, or the write would follow it and overwrite the generated file.
    Remove(asset);
    Write("art/" + asset, bytes);
}

SmallDisk::SmallDisk(fs::path at) : at_(std::move(at))
{
    fs::create_directory(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") == 0;
}

SmallDisk::~SmallDisk()
{
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() const
{
    std::ofstream filler(at_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Flushing each block exposes a full disk at once; the cap of 1024 blocks ends the loop at 4
    // MiB if the mount failed.
    for (int i = 0; i < 1024 && filler.write(block.data(), block.size()); ++i) filler.flush();
}

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

void ExpectNoCrash(const GameResult& run)
{
    // Shells report death by signal n as 128 + n, so a segmentation fault gives 139.
    EXPECT_LT(run.exitCode, 128) << run.output;
    for (const char* sign :
         {"Sanitizer", "runtime error", "terminate called", "unexpected error"}) {
        EXPECT_EQ(run.output.find(sign), std::string::npos) << sign << "\n" << run.output;
    }
}

}  // namespace fault_test
