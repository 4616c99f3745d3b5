// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "support/OrdinaryUser.h"

#include <unistd.h>

#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace {

// Settles once how the tests run the game without root's rights. When not root, Make() hands back
// the built game and its art with an empty prefix; as root it adds a setpriv prefix, has
// PublicCopy copy both into a temporary folder, and checks as the other user that the copies can
// be reached. An obstacle found on the way ends up as text in `unavailable`, so look there before
// calling Run(). LinkArt() and Run() then work with the chosen paths.
constexpr const char* kUser = "65534";

// The folder of the copies, removed when the test program ends (by the process that
// made it, not by a forked child).
class PublicCopy {
public:
    PublicCopy()
    {
        std::random_device device;
        folder_ = fs::temp_directory_path() / ("korvald-test-user-" + std::to_string(device()));
        std::error_code error;
        fs::create_directory(folder_, error);
        if (error) {
            failure_ = "cannot make " + folder_.string() + ": " + error.message();
            return;
        }
        fs::copy_file(KORVALD_BINARY, Binary(), error);
        if (!error)
            fs::copy(fs::path(KORVALD_BUILD_DIR) / "art", Art(), fs::copy_options::recursive,
                     error);
        if (error) {
            failure_ = "cannot copy the game into " + folder_.string() + ": " + error.message();
            return;
        }
        // Readable by all, whatever the umask; the game also executable.
        const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read;
        // A folder can be entered only with its execute bits set, so folders get them as well as
        // the game.
        const fs::perms enterable =
            readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        fs::permissions(folder_, enterable, error);
        fs::permissions(Binary(), enterable, error);
        fs::permissions(Art(), enterable, error);
        for (const auto& entry : fs::recursive_directory_iterator(Art(), error)) {
            fs::permissions(entry.path(), entry.is_directory() ? enterable : readable, error);
        }
    }
    ~PublicCopy()
    {
        std::error_code error;
        if (::getpid() == owner_) fs::remove_all(folder_, error);
    }
    PublicCopy(const PublicCopy&) = delete;
    PublicCopy& operator=(const PublicCopy&) = delete;

    fs::path Binary() const { return folder_ / "korvald"; }
    fs::path Art() const { return folder_ / "art"; }
    const std::string& Failure() const { return failure_; }

private:
    fs::path folder_;
    std::string failure_;
    // The process that built the object. A forked child inherits the object with this number but
    // has another pid, so its exit leaves the parent's folder alone.
    pid_t owner_ = ::getpid();
};

OrdinaryUser Make()
{
    OrdinaryUser user;
    user.binary = KORVALD_BINARY;
    user.art = fs::path(KORVALD_BUILD_DIR) / "art";
    if (::geteuid() != 0) return user;

    user.prefix = {"setpriv", std::string("--reuid=") + kUser, std::string("--regid=") + kUser,
                   "--clear-groups"};
    if (RunCommand("command -v setpriv >/dev/null 2>&1", "the shell").exitCode != 0) {
        user.unavailable = "no setpriv to drop root";
        return user;
    }
    // Static, so the folder outlives this call; reached only as root with setpriv at hand, so
    // other runs copy nothing.
    static const std::unique_ptr<PublicCopy> copy = std::make_unique<PublicCopy>();
    if (!copy->Failure().empty()) {
        user.unavailable = copy->Failure();
        return user;
    }
    user.binary = copy->Binary().string();
    user.art = copy->Art();
    // The temporary folder itself may be out of that user's reach (TMPDIR inside a
    // private folder): then neither the copies nor a test's working folder can be used.
    std::string check;
    // Builds one shell line: setpriv --reuid=65534 --regid=65534 --clear-groups, then test -x on
    // the game and -r on korvald.bmp, with each word and path quoted.
    for (const std::string& word : user.prefix) check += ShellQuote(word) + " ";
    check += "test -x " + ShellQuote(user.binary) + " -a -r " +
             ShellQuote((user.art / "korvald.bmp").string());
    if (RunCommand(check, "the check of the copies").exitCode != 0) {
        user.unavailable = "user " + std::string(kUser) + " cannot reach " +
                           fs::temp_directory_path().string() + ", the temporary folder";
    }
    return user;
}

}  // namespace

void OrdinaryUser::LinkArt(const GameDir& dir) const
{
    // The link cannot be made while the name is taken. If art is already a link, remove_all
    // removes the link and not what it points to.
    fs::remove_all(dir / "art");
    fs::create_directory_symlink(art, dir / "art");
}

GameResult OrdinaryUser::Run(const GameDir& dir, const std::vector<std::string>& args) const
{
    return RunBinary(binary, dir, args, prefix);
}

const OrdinaryUser& AsOrdinaryUser()
{
    static const OrdinaryUser user = Make();
    return user;
}
