// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The operator's commands on the entries, run as the operator runs them: hide and unhide
// (no route finds a hidden entry, its game stays spent), list (names as they were given,
// but nothing a terminal would obey), every action kept, and recheck, which finds an
// entry whose recording was changed behind the server's back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Backends.h"
#include "ScoresSupport.h"
#include "game/SimulationVersion.h"
#include "scores/Recording.h"
#include "scores/Store.h"
#include "scores/Verifier.h"
#include "support/Command.h"
#include "support/Files.h"

namespace {

// Runs the admin commands of the korvald-scores binary as separate processes on a database that
// the test also reads through its own store or through a running server, and compares what each
// side sees. Admin runs one command and gives its exit code and output; List puts a ticket and one
// entry straight into the store, so nothing plays the recording or judges the name on the way in.
// The tests expect exit code 0 for success, 1 when an entry is not found or a recheck finds a
// wrong score, and 2 for a wrong command line.
CommandResult Admin(const std::string& where, const std::string& arguments)
{
    // The arguments reach the shell as they stand, so a caller must quote any text with blanks or
    // special characters itself; one case below relies on this to have the shell run printf.
    // Errors are joined to the output, so one string holds all that the command said.
    return RunCommand(ShellQuote(KORVALD_SCORES_BINARY) + " admin --db " + ShellQuote(where) + " " +
                          arguments + " 2>&1",
                      "korvald-scores admin");
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class Operator : public OnEachDatabase {
protected:
    const std::string& Where() const { return database_->Where(); }
    // Lists a game of its own ticket: the `game`th of a run from `seed`.
    int64_t List(scores::Store& store, const std::string& ticket, const std::string& name,
                 int64_t score, const std::string& recording = "seed 1", int64_t frames = 9000)
    {
        // The entry is game 0 of the ticket added just before it, so a test passes another ticket
        // id for each entry it lists.
        store.AddTicket({ticket, 1, 0, 0});
        const auto id = store.AddEntry({ticket, 0, name, score, frames, 1000, recording}).Id();
        EXPECT_TRUE(id);
        // EXPECT_TRUE marks the test as failed but does not stop it, and an int64_t function
        // cannot use ASSERT; a failed add therefore goes on with id 0.
        return id.value_or(0);
    }
};

TEST_P(Operator, HideAndUnhideAreKeptWithTheirReasonsAndListShowsThemEscaped)
{
    auto store = scores::OpenStore(Where());
    const int64_t first = List(*store, "t1", "Zoë", 300);
    // The name holds an escape sequence that clears a terminal and U+202E, which turns the
    // direction of the text. CheckName refuses such names, so the entry is put in through the
    // store to see what list does with one that is there all the same.
    const int64_t second = List(*store, "t2", "evil\x1b[2J\xe2\x80\xae", 200);
    const int64_t third = List(*store, "t3", "Zoë", 100);

    const auto hidden = Admin(
        Where(), "hide " + std::to_string(second) + " --reason " + ShellQuote("cheat\nfake line"));
    ASSERT_EQ(hidden.exitCode, 0) << hidden.output;
    EXPECT_FALSE(store->FindEntry(second));
    // The scores are 300, 200 and 100. With the 200 hidden, the 100 moves up from rank 3 to rank 2
    // and the total falls from 3 to 2.
    EXPECT_EQ(store->FindEntry(third)->rank, 2);
    EXPECT_EQ(store->Best(0, 0, 10).total, 2);
    // Its game is still the ticket's: sent again, it is found as a listed game is.
    const auto game = store->FindListedGame("t2", 0);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->frames, 9000);

    const auto list = Admin(Where(), "list");
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_FALSE(Has(list.output, "\x1b")) << "a name sends the terminal nothing";
    EXPECT_FALSE(Has(list.output, "\xe2\x80\xae"));
    EXPECT_TRUE(Has(list.output, "evil\\x1b[2J\\u{202e}")) << list.output;
    EXPECT_TRUE(Has(list.output, "Zoë")) << "a name in any script stays readable";
    EXPECT_TRUE(Has(list.output, "hidden  evil")) << list.output;
    EXPECT_EQ(CountLines(list.output, "listed  Zoë"), 2) << list.output;
    EXPECT_TRUE(Has(list.output, "hide " + std::to_string(second) + ": cheat\\x0afake line"))
        << list.output;
    EXPECT_FALSE(Has(list.output, "\nfake line")) << "a reason makes no line of its own";

    ASSERT_EQ(Admin(Where(), "unhide " + std::to_string(second)).exitCode, 0);
    const auto back = store->FindEntry(second);
    ASSERT_TRUE(back);
    // Hiding and printing leave the stored name as it was given; the escapes belong to the output
    // of list alone.
    EXPECT_EQ(back->name, "evil\x1b[2J\xe2\x80\xae");
    EXPECT_EQ(back->rank, 2);

    const auto named = Admin(Where(), "list --recent 1 --name " + ShellQuote("Zoë"));
    ASSERT_EQ(named.exitCode, 0) << named.output;
    EXPECT_TRUE(Has(named.output, std::to_string(third) + "  ")) << named.output;
    // The heading repeats the name that was asked for, so a single listed entry gives two lines
    // with it. Both first and third are named Zoë, and --recent 1 keeps only third, the newer one.
    EXPECT_EQ(CountLines(named.output, "Zoë"), 2) << "the heading and the newest: " << named.output;
    EXPECT_FALSE(Has(named.output, " " + std::to_string(first) + "  ")) << named.output;
    // The newest action alone, the unhide.
    EXPECT_TRUE(Has(named.output, "unhide " + std::to_string(second))) << named.output;
    EXPECT_FALSE(Has(named.output, "cheat")) << named.output;

    const auto actions = store->RecentActions(10);
    ASSERT_EQ(actions.size(), 2u);
    // Actions come newest first, so the unhide is at 0 and the hide at 1. The reason is kept with
    // its real line break.
    EXPECT_EQ(actions[1].action, "hide");
    EXPECT_EQ(actions[1].target, std::to_string(second));
    EXPECT_EQ(actions[1].reason, "cheat\nfake line");
    // The time is in milliseconds since 1970; a value in seconds would be about a thousand times
    // too small and fail here.
    EXPECT_GT(actions[1].atMs, 1'700'000'000'000);
}

TEST_P(Operator, AWrongCommandLineOrIdChangesNothingAndSaysWhyInOneLine)
{
    auto store = scores::OpenStore(Where());
    const int64_t id = List(*store, "t1", "ann", 300);
    const std::string n = std::to_string(id);
    struct Case {
        std::string arguments;
        int exitCode;
        std::string says;
    };
    // Exit code 2 goes with a command line that cannot be understood, 1 with a good one that finds
    // no entry. An id must be a whole number to its last character, so 12abc is not taken as 12,
    // and 99999999999999999999 is over the largest int64_t and must be refused, not wrapped. The
    // shell turns the printf case into a real escape byte, which the message has to show as text.
    for (const Case& c : {
             Case{"hide", 2, "needs an entry's id"},
             Case{"hide " + n, 2, "needs --reason"},
             Case{"hide " + n + " --reason", 2, "--reason needs a text"},
             Case{"hide " + n + " --reason ''", 2, "--reason needs a text"},
             Case{"hide 12abc --reason x", 2, "'12abc' is not an entry's id"},
             Case{"hide -3 --reason x", 2, "is not an entry's id"},
             Case{"hide 99999999999999999999 --reason x", 2, "is not an entry's id"},
             Case{"hide " + n + " 7 --reason x", 2, "unexpected '7'"},
             Case{"hide 424242 --reason x", 1, "no listed entry has the id 424242"},
             Case{"unhide " + n, 1, "no hidden entry has the id " + n},
             Case{"list --recent 0", 2, "--recent is a whole number"},
             Case{"list --recent", 2, "--recent needs a value"},
             Case{"list --name", 2, "--name needs a value"},
             Case{"list \"$(printf '\\033')\"", 2, "unexpected '\\x1b'"},
             Case{"recheck now", 2, "recheck takes nothing more"},
         }) {
        const auto result = Admin(Where(), c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.output;
        EXPECT_TRUE(Has(result.output, c.says)) << c.arguments << "\n" << result.output;
        // The empty text is found in every line, so this counts all lines of the output.
        EXPECT_EQ(CountLines(result.output, ""), 1) << result.output;
        EXPECT_FALSE(Has(result.output, "\x1b")) << c.arguments;
    }
    // The store was opened before the commands ran, and it still finds the entry at rank 1 with no
    // action kept.
    EXPECT_EQ(store->FindEntry(id)->rank, 1);
    EXPECT_TRUE(store->RecentActions(10).empty()) << "what failed is no action";
}

TEST_P(Operator, NoRouteFindsAHiddenEntryAndUnhiddenEveryOneDoes)
{
    int64_t ids[3];
    {
        // The block closes this store before the server opens the same database.
        auto store = scores::OpenStore(Where());
        for (int i = 0; i < 3; ++i) {
            // The scores are 300, 299 and 298, so the entry to be hidden is in the middle: hiding
            // it must move p2 from rank 3 to rank 2, and p0 then has one neighbour left.
            ids[i] = List(*store, "t" + std::to_string(i), "p" + std::to_string(i), 300 - i);
        }
    }
    ServerProcess server(Where(), {});
    ASSERT_TRUE(server.Started()) << server.Log();
    httplib::Client client = server.Client();
    const std::string id = std::to_string(ids[1]);
    const std::vector<std::string> routes = {"/api/scores/" + id, "/api/scores/" + id + "/around",
                                             "/api/scores/" + id + "/recording",
                                             "/scores?around=" + id};
    // The server is already running when another process changes the database, so the 404s, and
    // later the 200s, show that it answers from the table as it is now.
    ASSERT_EQ(Admin(Where(), "hide " + id + " --reason spam").exitCode, 0);
    for (const std::string& route : routes) EXPECT_EQ(Get(client, route).status, 404) << route;
    const Reply page = Get(client, "/api/scores");
    EXPECT_EQ(page.body["total"], 2);
    EXPECT_EQ(page.body["entries"][1]["id"], std::to_string(ids[2]));
    EXPECT_EQ(page.body["entries"][1]["rank"], 2);
    const Reply around = Get(client, "/api/scores/" + std::to_string(ids[0]) + "/around");
    EXPECT_EQ(around.body["entries"].size(), 2u) << around.text;
    EXPECT_FALSE(Has(Get(client, "/scores").text, ">p1<"));

    ASSERT_EQ(Admin(Where(), "unhide " + id).exitCode, 0);
    for (const std::string& route : routes) EXPECT_EQ(Get(client, route).status, 200) << route;
    EXPECT_EQ(Get(client, "/api/scores/" + id).body["rank"], 2);
    EXPECT_EQ(Get(client, "/api/scores/" + id + "/recording").text, "seed 1");
    EXPECT_EQ(Get(client, "/api/scores").body["total"], 3);
}

TEST_P(Operator, RecheckFindsAnEntryWhoseRecordingWasAlteredByHand)
{
    std::ifstream in(std::string(KORVALD_SOURCE_DIR) +
                     "/tests/scores/recordings/autopilot-seed3.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string recording = text.str();
    // The recording is played here to learn its score and length, so the entries agree with the
    // present simulation and no number has to be changed by hand when the game changes.
    const auto parsed =
        scores::Verify(scores::ParseRecording(recording).script, 0, scores::kMaxRecordingFrames);
    ASSERT_EQ(parsed.outcome, scores::Verification::Outcome::GameOver);

    int64_t good = 0, altered = 0, older = 0;
    {
        auto store = scores::OpenStore(Where());
        good = List(*store, "g", "good", parsed.score, recording, parsed.frames);
        altered = List(*store, "a", "altered", parsed.score, recording, parsed.frames);
        older = List(*store, "o", "older", 1, "seed 1", 9000);
        // Of the four entries, recheck counts good and altered as checked and older as not played.
        // The hidden one is in neither number, which is why the report says 2 and 1.
        ASSERT_TRUE(store->Hide(List(*store, "h", "hidden", 5, "seed 1", 9000),
                                {1, "hide", "", "not listed"}));
    }
    // The version is changed in the table after listing. An entry of another simulation version is
    // reported but not played, and it does not turn the exit code into a failure.
    RunSqlByHand(GetParam(), Where(),
                 "UPDATE entries SET sim_version = 's0-older' WHERE id = " + std::to_string(older));
    const auto clean = Admin(Where(), "recheck");
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_TRUE(Has(clean.output, std::string("checked 2 of version ") + kSimulationVersion +
                                      ": every one gives its score"))
        << clean.output;
    EXPECT_TRUE(Has(clean.output, "1 of version s0-older not played")) << clean.output;

    // Another seed in the table itself: the keys now play another game.
    RunSqlByHand(GetParam(), Where(),
                 "UPDATE entries SET recording = REPLACE(recording, '\nseed 3\n', "
                 "'\nseed 4\n') WHERE id = " +
                     std::to_string(altered));
    // The recording now starts from seed 4 while the listed score is still that of seed 3, so
    // playing it again gives something else, and recheck ends with 1.
    const auto found = Admin(Where(), "recheck");
    EXPECT_EQ(found.exitCode, 1) << found.output;
    EXPECT_TRUE(Has(found.output, "entry " + std::to_string(altered) +
                                      " (altered): listed with "
                                      "score " +
                                      std::to_string(parsed.score)))
        << found.output;
    // The blank after the id keeps entry 1 from being found in entry 10.
    EXPECT_FALSE(Has(found.output, "entry " + std::to_string(good) + " ")) << found.output;
    EXPECT_TRUE(Has(found.output, "1 no longer give their score")) << found.output;

    const auto list = Admin(Where(), "list");
    // Both runs are kept as actions, the one that found a wrong score as well as the one that
    // found none.
    EXPECT_EQ(CountLines(list.output, "recheck: checked 2"), 2) << list.output;
}

INSTANTIATE_TEST_SUITE_P(Databases, Operator, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
