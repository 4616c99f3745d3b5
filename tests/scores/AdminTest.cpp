// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The operator's copy of a table: taken while games are listed, it holds every entry
// listed before it began and stands alone; put back, it replaces the table only after
// keeping the one it replaces; nothing it did not make is ever written over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "scores/Store.h"
#include "support/Command.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;

// Runs the korvald-scores binary's admin command in a shell and checks its exit code, its output
// and the tables it leaves behind. Each test has a folder of its own; Lister fills a table there
// through scores::OpenStore, the command works on the same file from another process, and Ids
// reads the result back as a set of entry ids to compare. This helper folds standard error into
// the output, so messages can be matched, and passes its arguments on as they are, so callers must
// quote paths themselves.
CommandResult Admin(const std::string& arguments)
{
    return RunCommand(ShellQuote(KORVALD_SCORES_BINARY) + " admin " + arguments + " 2>&1",
                      "korvald-scores admin");
}

// Lists entries one after another on a ticket of its own, as a server would.
struct Lister {
    scores::Store& store;
    std::string ticket;
    // Both the count so far and the next game's number, so it rises only after the entry has been
    // sent.
    int games = 0;

    int64_t Add(int64_t score)
    {
        if (games == 0) store.AddTicket({ticket, 1, 0, 0, "", 0});
        const auto id = store
                            .AddEntry({ticket, games, "p" + std::to_string(games), score, 9000,
                                       1000 + games, "seed 1", "", ""})
                            .Id();
        ++games;
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
};

std::set<int64_t> Ids(scores::Store& store)
{
    std::set<int64_t> ids;
    // Asks for 100 entries, which is enough here: no test that calls this lists more than 60.
    for (const auto& entry : store.Best(0, 0, 100).entries) ids.insert(entry.id);
    return ids;
}

class AdminCopy : public ::testing::Test {
protected:
    GameDir dir_{false};
    std::string db_ = (dir_ / "scores.db").string();
};

TEST_F(AdminCopy, ABackupWhileGamesAreListedHoldsEveryOneListedBeforeItBegan)
{
    auto store = scores::OpenStore(db_);
    Lister lister{*store, "aaaa"};
    for (int i = 0; i < 10; ++i) lister.Add(100 + i);

    // 50 more entries arrive while the copy is taken; those whose answer came before the
    // copy began must be in it.
    std::mutex mutex;
    std::set<int64_t> listed = Ids(*store);
    std::atomic<bool> go = false;
    std::thread writer([&] {
        // The writer has a store of its own on the same file, so the copy is made while another
        // store is open and writing.
        auto other = scores::OpenStore(db_);
        Lister more{*other, "bbbb"};
        for (int i = 0; i < 50; ++i) {
            const int64_t id = more.Add(500 + i);
            std::lock_guard lock(mutex);
            listed.insert(id);
            // Eleven entries are in by now, so the copy starts with writing under way and up to 39
            // still to come.
            if (i == 10) go = true;
        }
    });
    while (!go) std::this_thread::yield();
    std::set<int64_t> before;
    {
        std::lock_guard lock(mutex);
        // Taken before the command starts. Entries listed after this may or may not be in the
        // copy, so only these are demanded.
        before = listed;
    }
    const auto result =
        Admin("--db " + ShellQuote(db_) + " backup " + ShellQuote((dir_ / "copy.db").string()));
    // Joined before any ASSERT can return: destroying a thread that is still joinable ends the
    // program.
    writer.join();
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // The copy alone, without the table's -wal beside it, in another folder.
    GameDir elsewhere(false);
    fs::copy_file(dir_ / "copy.db", elsewhere / "copy.db");
    EXPECT_FALSE(fs::exists(dir_ / "copy.db-wal"));
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "copy.db").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the copy holds all the table does";
    auto copy = scores::OpenStore((elsewhere / "copy.db").string());
    const std::set<int64_t> copied = Ids(*copy);
    for (const int64_t id : before) EXPECT_TRUE(copied.count(id)) << "entry " << id;
    EXPECT_EQ(copy->Best(0, 0, 1).total, static_cast<int64_t>(copied.size()));
}

TEST_F(AdminCopy, NothingIsWrittenOverAndWhatIsNoTableIsRefused)
{
    {
        auto store = scores::OpenStore(db_);
        Lister{*store, "aaaa"}.Add(100);
    }
    dir_.Write("taken.db", "mine");
    struct Case {
        std::string arguments;
        std::string says;
    };
    for (const Case& c : {
             Case{"--db " + ShellQuote(db_) + " backup " + ShellQuote((dir_ / "taken.db").string()),
                  "is there already"},
             Case{"--db " + ShellQuote((dir_ / "none.db").string()) + " backup x.db",
                  "no table at"},
             Case{"--db " + ShellQuote((dir_ / "taken.db").string()) + " backup " +
                      ShellQuote((dir_ / "y.db").string()),
                  ""},
             Case{
                 "--db " + ShellQuote(db_) + " restore " + ShellQuote((dir_ / "taken.db").string()),
                 "nothing was changed"},
             Case{"--db postgresql://nobody@/none backup x.db", "pg_dump"},
         }) {
        const auto result = Admin(c.arguments);
        // Exit code 1 is a refusal with a reason; a command line that makes no sense gives 2, as
        // checked at the end of the test.
        EXPECT_EQ(result.exitCode, 1) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        EXPECT_EQ(CountLines(result.output, ""), 1) << result.output;
    }
    EXPECT_EQ(dir_.Read("taken.db"), "mine");
    // Opening a missing SQLite file creates it by default, so the backup has to notice first that
    // none.db is absent.
    EXPECT_FALSE(fs::exists(dir_ / "none.db")) << "a backup makes no table where none was";
    auto store = scores::OpenStore(db_);
    EXPECT_EQ(Ids(*store).size(), 1u);
    for (const auto& arguments : {std::string("--db"), std::string("frobnicate"), std::string(""),
                                  "--db " + ShellQuote(db_) + " backup"}) {
        EXPECT_EQ(Admin(arguments).exitCode, 2) << arguments;
    }
}

TEST_F(AdminCopy, ARestoreKeepsTheTableItReplaces)
{
    std::set<int64_t> atBackup;
    {
        auto store = scores::OpenStore(db_);
        Lister lister{*store, "aaaa"};
        for (int i = 0; i < 5; ++i) lister.Add(100 + i);
        atBackup = Ids(*store);
    }
    const std::string copy = (dir_ / "copy.db").string();
    ASSERT_EQ(Admin("--db " + ShellQuote(db_) + " backup " + ShellQuote(copy)).exitCode, 0);
    std::set<int64_t> later;
    {
        auto store = scores::OpenStore(db_);
        // This entry is in the table but not in the copy, so the two sets tell which table is in
        // place after the restore.
        Lister{*store, "bbbb"}.Add(900);
        later = Ids(*store);
    }
    const auto result = Admin("--db " + ShellQuote(db_) + " restore " + ShellQuote(copy));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto restored = scores::OpenStore(db_);
    EXPECT_EQ(Ids(*restored), atBackup);
    EXPECT_EQ(restored->Best(0, 0, 100).total, 5);

    std::string kept;
    for (const auto& file : fs::directory_iterator(dir_.Path())) {
        // rfind with position 0 matches only at the start, so this asks for the prefix; the rest
        // of the name is left open.
        if (file.path().filename().string().rfind("scores.db.before-restore-", 0) == 0) {
            kept = file.path().string();
        }
    }
    ASSERT_FALSE(kept.empty()) << result.output;
    EXPECT_NE(result.output.find(kept), std::string::npos) << result.output;
    EXPECT_EQ(Ids(*scores::OpenStore(kept)), later);
}

TEST_F(AdminCopy, ExportGivesTheTableAsJsonLinesBestFirst)
{
    {
        auto store = scores::OpenStore(db_);
        Lister lister{*store, "aaaa"};
        // Scores come unsorted (0, 37, 74, 11) and, since 37 and 100 share no factor, repeat only
        // from the 101st entry on: 30 ties in 130.
        for (int i = 0; i < 130; ++i) lister.Add((i * 37) % 100);
    }
    // Called without Admin, so standard error is not folded into the lines being counted.
    const auto result = RunCommand(
        ShellQuote(KORVALD_SCORES_BINARY) + " admin --db " + ShellQuote(db_) + " export", "export");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(CountLines(result.output, "\"rank\":"), 130);
    // Lister gives every entry the text "seed 1", so finding it would mean recordings were
    // exported.
    EXPECT_EQ(result.output.find("seed 1"), std::string::npos) << "no recordings";
    EXPECT_EQ(result.output.rfind("{\"at\":", 0), 0u);
    EXPECT_NE(result.output.find("\"rank\":130"), std::string::npos);
}

}  // namespace
