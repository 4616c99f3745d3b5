// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Playing for a score table, in this process against a stand-in for the server: which
// server a run joins and what it says when it cannot, and what goes out when a game ends
// and what the player is told of the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/InputObservers.h"
#include "app/InputScript.h"
#include "app/RunCourse.h"
#include "app/RunObserver.h"
#include "app/ScoreSubmitter.h"
#include "cdx/OnScreenNote.h"
#include "game/SimulationVersion.h"
#include "game/uMainform.h"
#include "support/GameRun.h"
#include "support/Scripts.h"

namespace {

using net::ScoreAnswer;

// Answers every game at once, as the test sets it up.
class StandIn : public net::ScoreServer {
public:
    // A test empties this to make the server refuse. The seed of 7 is the one the joined rows look
    // for in the link.
    std::optional<net::ScoreTicket> ticket = net::ScoreTicket{"t", 7, "0123456789", false};
    ScoreAnswer answer;
    std::vector<net::ScoreSubmission> sent;

    std::optional<net::ScoreTicket> TakeTicket(const net::TicketRequest&, std::string& error,
                                               std::string&) override
    {
        // The expected line of the refused row carries this word in parentheses, so changing it
        // here breaks that row.
        if (!ticket) error = "refused";
        return ticket;
    }
    std::optional<uint32_t> TodaysSeed(std::string& error) override
    {
        error = "none";
        return std::nullopt;
    }
    void Submit(net::ScoreSubmission submission) override
    {
        // The prepared answer is copied and stamped with the game and score that came in, so the
        // tables can leave the score at 0. The fields are read before the submission is moved into
        // `sent`.
        ScoreAnswer said = answer;
        said.game = submission.game;
        said.score = submission.score;
        pending_.push_back(said);
        sent.push_back(std::move(submission));
    }
    // The exchange leaves the queue empty, so each answer is handed out once and cannot be told
    // twice.
    std::vector<ScoreAnswer> TakeAnswers() override { return std::exchange(pending_, {}); }
    // Submit queues its answer before it returns, so there is nothing to wait for.
    bool WaitForAnswers(std::chrono::milliseconds) override { return true; }

private:
    std::vector<ScoreAnswer> pending_;
};

TEST(ScoreServerLink, TheOptionWinsAndEveryFailureIsOneLine)
{
    const struct {
        const char* option;
        const char* settings;
        bool haveClient;
        bool ticketGiven;
        // A row can name a URL here and still end without a server: with the ticket refused, the
        // client was opened but the link stays empty.
        const char* opened;  // the URL the client was opened with; "" for none
        // Compared with the whole of stderr, so an extra line fails the row and "" demands
        // silence.
        const char* said;
    } cases[] = {
        {"", "", true, true, "", ""},
        {"http://a", "http://b", true, true, "http://a",
         "korvald: playing for the score table of the score server at http://a: each finished "
         "game is sent there\n"},
        {"", "https://b:9/", true, true, "https://b:9/",
         "korvald: playing for the score table of the score server at https://b:9/: each "
         "finished game is sent there\n"},
        {"", "ftp://b", true, true, "",
         "korvald: KorvaldPrefs.ini: ScoreServer= needs an http:// or https:// URL, not "
         "'ftp://b'; playing without a score server\n"},
        {"", "http://me:pw@b", true, true, "",
         "korvald: KorvaldPrefs.ini: ScoreServer= takes no user name or password in its URL; "
         "playing without a score server\n"},
        {"http://a", "", true, false, "http://a",
         "korvald: the score server at http://a cannot be reached (refused): playing with a "
         "seed of our own, and nothing is sent\n"},
        {"http://a", "", false, true, "",
         "korvald: this build cannot reach the score server at http://a; playing without it\n"},
    };
    for (const auto& c : cases) {
        std::string opened;
        net::ScoreServerFactory factory;
        // Without a client the factory stays unset, as in a build that has none.
        if (c.haveClient) {
            factory = [&](const std::string& url, const std::string& keyPath) {
                opened = url;
                EXPECT_EQ(keyPath, "./KorvaldPlayer.key");
                auto server = std::make_unique<StandIn>();
                // Emptied before the server is handed over, so the first request for a ticket
                // already fails.
                if (!c.ticketGiven) server->ticket.reset();
                return server;
            };
        }
        ::testing::internal::CaptureStderr();
        const ScoreServerLink link = JoinScoreServer(c.option, c.settings, factory);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said) << c.option << c.settings;
        EXPECT_EQ(opened, c.opened);
        // Only the two successful rows say "playing for"; the failures say "playing with a seed"
        // or "playing without", so the message alone tells what the link must hold.
        const bool joined = std::string(c.said).find("playing for") != std::string::npos;
        EXPECT_EQ(link.ticket.has_value(), joined) << c.option << c.settings;
        EXPECT_EQ(link.server != nullptr, joined);
        if (joined) {
            EXPECT_EQ(link.ticket->seed, 7u);
        }
    }
}

// Notes whatever the player's note says after each frame.
class NoteReader : public RunObserver {
public:
    std::vector<std::string> notes;
    void AfterFrame(TForm1&, RunStatus&) override
    {
        const std::string note = cdx::CurrentNote();
        // A note stays up for many frames, so only a change of text is kept: A, A, B, A gives
        // three entries.
        if (!note.empty() && (notes.empty() || notes.back() != note)) notes.push_back(note);
    }
};

class Submitting : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
    }
    // Runs before `dir_` is destroyed, and also after a failed ASSERT, so the process does not
    // stay in the test's folder.
    void TearDown() override { std::filesystem::current_path(previous_); }

    // Plays a game that is lost within 2000 frames, sending it to `server`.
    void Play(StandIn& server, std::string& recorded, RunOutcome& outcome,
              std::vector<std::string>& notes, std::string& said)
    {
        std::string script = "seed 7\n" + Tap(2);
        // Shots at frames 40, 52 and so on to 400, 31 in all; after that nobody defends the
        // satellite.
        for (long frame = 40; frame <= 400; frame += 12) script += Tap(frame);
        ParsedScript parsed = ParseInputScript(script, "script");
        // ASSERT needs a void function, hence the results by reference. A failure here leaves Play
        // only, and the caller goes on.
        ASSERT_EQ(parsed.error, "");
        ObservedRun run;
        SessionSetup setup;
        setup.seed = 7;
        setup.platform.keys = run.Add<ScriptFeed>(std::move(parsed.script.events)).Keys();
        std::string error;
        // The seed must match the script's and the setup's, since the test expects "seed 7" at the
        // head of what is sent.
        std::unique_ptr<KeyRecording> recording = KeyRecording::Open("", 7, error, true);
        ASSERT_TRUE(recording) << error;
        // Taken before the pointer is moved into `run`; the object itself stays where it is, so
        // the submitter and the end of this method can go on using it.
        const KeyRecording& keys = *recording;
        run.Add<ScoreSubmitter>(server, keys, "Ann");
        run.Add(std::move(recording));
        // Observers are called in the order they were added, so this one looks after the submitter
        // has had its turn in the same frame.
        NoteReader& reader = run.Add<NoteReader>();
        const RunResult& result = run.Add<RunResult>();
        run.Add<StopAtGameOver>();
        // Ends the run should the game not be lost; the caller then fails on `gameOver`.
        run.Add<FrameLimit>(2000);
        run.Attach(setup);
        cdx::ShowNote("");  // none left over from another game
        ::testing::internal::CaptureStderr();
        // Kept outside the block, which destroys the session before the observers are finished.
        bool started = false;
        {
            GameSession session(std::move(setup));
            session.Run();
            started = session.Started();
        }
        run.Finish(started);
        // Read after Finish, to include what the observers say there, and before the ASSERT, so a
        // failed start does not leave stderr captured.
        said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started);
        // Copied out because `run` owns the recording, the result and the reader, and dies with
        // this call.
        recorded = keys.Text();
        outcome = result.Outcome();
        notes = reader.notes;
    }

    GameDir dir_;
    std::filesystem::path previous_;
};

TEST_F(Submitting, AFinishedGameGoesWithItsScoreAndRecordingAndTheAnswerIsTold)
{
    const struct {
        ScoreAnswer answer;
        // A long reason is cut for the screen: the last row keeps 45 characters and three dots, 48
        // in all, while the stderr line has it whole. The code "ticket_used" appears on stderr
        // only.
        const char* note;  // after "Score S "
        const char* line;  // after "korvald: game 1, score S: "
    } cases[] = {
        {{ScoreAnswer::Kind::Listed, 1, 0, 12, "", ""},
         "verified: rank 12",
         "verified and listed at rank 12"},
        {{ScoreAnswer::Kind::Refused, 1, 0, 0, "ticket_used", "this game was submitted already"},
         "not listed: this game was submitted already",
         "not listed: this game was submitted already (ticket_used)"},
        {{ScoreAnswer::Kind::NoAnswer, 1, 0, 0, "",
          "Failed to connect to scores.example port 80 after 3 ms: Couldn't connect to server",
          true},
         "not sent: Failed to connect to scores.example port 80 a...",
         "not sent: Failed to connect to scores.example port 80 after 3 ms: Couldn't connect to "
         "server; it goes again after the next game, or at the end"},
    };
    for (const auto& c : cases) {
        // A new server for each row, so `sent` holds this row's game alone.
        StandIn server;
        server.answer = c.answer;
        std::string recorded, said;
        RunOutcome outcome;
        std::vector<std::string> notes;
        Play(server, recorded, outcome, notes, said);
        ASSERT_TRUE(outcome.gameOver);
        ASSERT_EQ(server.sent.size(), 1u);
        const net::ScoreSubmission& sent = server.sent[0];
        EXPECT_EQ(sent.game, 1);
        EXPECT_EQ(sent.name, "Ann");
        // RunResult took this score on its own, so the submitter is checked against a second
        // witness.
        EXPECT_EQ(sent.score, outcome.score);
        EXPECT_EQ(sent.version, std::string(kSimulationVersion));
        // The whole recording up to the game over, as a file of it would begin.
        const std::string head = std::string("# Korvald input script\nseed 7\nversion ") +
                                 kSimulationVersion + "\n2 space down\n";
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(sent.recording.rfind(head, 0), 0u) << sent.recording;
        EXPECT_EQ(sent.recording, recorded) << "no key changed after the game over";
        const std::string score = std::to_string(outcome.score);
        // One entry means the note had a single text throughout the run, with no other message
        // before the answer.
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], "Score " + score + " " + c.note);
        EXPECT_EQ(said, "korvald: game 1, score " + score + ": " + c.line + "\n");
    }
}

}  // namespace
