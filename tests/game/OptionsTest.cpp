// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The command line in this process: the words each option takes, and the one line that
// names what is wrong with a bad line (the program prints it and exits with 2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

ParsedOptions Parse(const std::vector<std::string>& args) { return ParseOptions(args); }

TEST(Options, BadLinesAreNamedExactly)
{
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"-h=1"}, "unknown option '-h=1' (see --help)"},
        {{"--bo\ngus=x"}, "unknown option '--bo?gus=x' (see --help)"},
        {{"--frames"}, "option --frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a whole number of frames, not 'ten'"},
        {{"--frames=-3"}, "--frames needs a whole number of frames, not '-3'"},
        {{"--frames", "1\n2"}, "--frames needs a whole number of frames, not '1?2'"},
        {{"--seed", "4294967296"}, "--seed needs a number from 0 to 4294967295, not '4294967296'"},
        {{"--shot", "0:a.png"}, "--shot needs FRAME:FILE with a frame from 1 on, not '0:a.png'"},
        {{"--shot", "3:"}, "--shot needs FRAME:FILE with a frame from 1 on, not '3:'"},
        {{"--trace="}, "--trace needs a file name"},
        {{"--record"}, "option --record needs a value"},
        {{"--help=1"}, "option --help takes no value"},
        {{"--headless", "--window"}, "--window and --headless cannot be used together"},
        {{"--fullscreen", "--headless"}, "--fullscreen and --headless cannot be used together"},
        {{"--window", "--fullscreen"}, "--fullscreen and --window cannot be used together"},
        {{"--audio-out", "a.wav"}, "--audio-out needs --headless"},
        {{"--input", "x", "--autoplay"}, "--input and --autoplay cannot be used together"},
        {{"--score-server", "ftp://host"},
         "--score-server needs an http:// or https:// URL, not 'ftp://host'"},
        {{"--score-server", "localhost:8080"},
         "--score-server needs an http:// or https:// URL, not 'localhost:8080'"},
        {{"--score-server=http://"},
         "--score-server needs an http:// or https:// URL with a host, not 'http://'"},
        {{"--score-server=http://:8080/"},
         "--score-server needs an http:// or https:// URL with a host, not 'http://:8080/'"},
        {{"--score-server", "https://host/a b"},
         "--score-server needs an http:// or https:// URL without blanks, query or fragment, "
         "not 'https://host/a b'"},
        {{"--score-server", "http://host/?to=x\n"},
         "--score-server needs an http:// or https:// URL without blanks, query or fragment, "
         "not 'http://host/?to=x?'"},
        // A password is never repeated.
        {{"--score-server", "http://me:secret@host/"},
         "--score-server takes no user name or password in its URL"},
        {{"--score-server", "http://h", "--seed", "3"},
         "--seed and --score-server cannot be used together (the server gives the seed)"},
        // The first problem is the one named; a later word is not read.
        {{"--frames", "x", "--bogus"}, "--frames needs a whole number of frames, not 'x'"},
        {{"--version", "--bogus"}, "unknown option '--bogus' (see --help)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.args).error, c.error) << c.args[0];
    }
}

TEST(Options, GoodLinesFillEveryField)
{
    const ParsedOptions parsed =
        Parse({"--headless", "--frames=0", "--seed", "4294967295", "--input", "--help", "--record",
               "r.txt", "--trace=t.jsonl", "--shot", "5:a:b.png", "--shot=7:c.png", "--audio-out",
               "a.wav", "--mute", "--no-music", "--no-sfx", "-h", "--version"});
    ASSERT_EQ(parsed.error, "");
    const Options& o = parsed.options;
    EXPECT_TRUE(o.headless && o.mute && o.noMusic && o.noEffects && o.help && o.version);
    EXPECT_FALSE(o.window || o.fullscreen || o.autoplay);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.input, "--help") << "a value is taken as it is, even one that looks like an option";
    EXPECT_EQ(o.record, "r.txt");
    EXPECT_EQ(o.trace, "t.jsonl");
    ASSERT_EQ(o.shots.size(), 2u);
    EXPECT_EQ(o.shots[0].frame, 5);
    EXPECT_EQ(o.shots[0].path, "a:b.png");
    EXPECT_EQ(o.shots[1].frame, 7);
    EXPECT_EQ(o.audioOut, "a.wav");
}

TEST(Options, AScoreServerIsAPlainWebAddress)
{
    for (const char* url : {"http://127.0.0.1:8080", "https://scores.example/korvald/",
                            "HTTP://[::1]:9000/", "http://host:1/a/b"}) {
        const ParsedOptions parsed = Parse({"--score-server", url, "--input", "s.txt"});
        EXPECT_EQ(parsed.error, "") << url;
        EXPECT_EQ(parsed.options.scoreServer, url);
    }
    EXPECT_EQ(Parse({}).options.scoreServer, "") << "none unless named";
}

}  // namespace
