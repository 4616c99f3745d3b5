// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The HTTP layer's small readers and writers: one byte range or none, the log's escaping,
// a target's path and query decoded.
#include <gtest/gtest.h>

#include "scores/HttpMessage.h"
#include "scores/HttpRange.h"
#include "scores/RequestLog.h"

namespace {

using scores::ByteRange;
using Kind = ByteRange::Kind;

// Offsets count from 0 and the last one is included, so 100 bytes end at 99. A suffix counts from
// the end: "-10" gives 100 - 10 = 90 to 99, and "-1000" is cut to the whole file but is still a
// Part.
TEST(HttpRange, OnlyOnePlainRangeIsHonoured)
{
    const struct {
        const char* header;
        uint64_t size;
        Kind kind;
        uint64_t first, last;
    } cases[] = {
        {"bytes=0-9", 100, Kind::Part, 0, 9},
        {"bytes=90-", 100, Kind::Part, 90, 99},
        {"bytes=90-1000", 100, Kind::Part, 90, 99},
        {"bytes=-10", 100, Kind::Part, 90, 99},
        {"bytes=-1000", 100, Kind::Part, 0, 99},
        {"bytes=100-", 100, Kind::Unsatisfiable, 0, 0},
        {"bytes=-0", 100, Kind::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
        // Anything else asks for the whole file.
        {"bytes=0-,0-", 100, Kind::Whole, 0, 0},
        {"bytes=0-1,5-6", 100, Kind::Whole, 0, 0},
        {"bytes=9-1", 100, Kind::Whole, 0, 0},
        {"bytes=a-b", 100, Kind::Whole, 0, 0},
        {"bytes=-", 100, Kind::Whole, 0, 0},
        {"items=0-1", 100, Kind::Whole, 0, 0},
        {"bytes=99999999999999999999-", 100, Kind::Whole, 0, 0},
        {"", 100, Kind::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        const ByteRange range = scores::ReadRange(c.header, c.size);
        EXPECT_EQ(range.kind, c.kind) << c.header;
        // The offsets mean something only for a Part; the zeros in the other rows are not
        // compared.
        if (c.kind != Kind::Part) continue;
        EXPECT_EQ(range.first, c.first) << c.header;
        EXPECT_EQ(range.last, c.last) << c.header;
    }
}

TEST(RequestLog, AClientsBytesNeverMakeALineOrAControlSequence)
{
    EXPECT_EQ(scores::EscapeForLog("/api/scores"), "/api/scores");
    // The space is escaped as well, because spaces separate the fields of a log line.
    EXPECT_EQ(scores::EscapeForLog("/x\nGET /forged 200"), "/x\\x0aGET\\x20/forged\\x20200");
    // The backslash itself becomes \x5c, so a client that sends the text \x0a cannot be mistaken
    // for one that sent a line break.
    EXPECT_EQ(scores::EscapeForLog("\x1b[2J\\\x7f\xff"), "\\x1b[2J\\x5c\\x7f\\xff");
    const std::string line =
        scores::RequestLogLine("127.0.0.1", "GET", "/a\r\nb" + std::string(5000, 'c'), 404, 10);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    // The path has over 5000 characters, so the line has to be cut short.
    EXPECT_LT(line.size(), 700u);
    // Empty fields are written as "-", which keeps the number of fields the same.
    EXPECT_EQ(scores::RequestLogLine("", "", "", 503, 0), "- - - 503 0\n");
}

TEST(HttpMessage, TargetsAreSplitAndDecoded)
{
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
    scores::SplitTarget("/api/scores/1%00?period=all&limit=5&x=a+b%2Bc&flag&=v&limit=9", path,
                        query);
    // The length is given because the decoded %00 would end a plain literal: 13 characters and the
    // zero byte make 14.
    EXPECT_EQ(path, std::string("/api/scores/1\0", 14));
    scores::HttpRequest request;
    request.query = query;
    EXPECT_EQ(request.Param("period"), "all");
    EXPECT_EQ(request.Param("limit"), "5");  // the first one given
    // A plus sign stands for a space, and %2B for a real plus.
    EXPECT_EQ(request.Param("x"), "a b+c");
    EXPECT_TRUE(request.HasParam("flag"));
    EXPECT_FALSE(request.HasParam("none"));
    // The same query vector is passed again, so finding it empty shows that the earlier pairs were
    // cleared.
    scores::SplitTarget("/a%2/b%zz%", path, query);
    EXPECT_EQ(path, "/a%2/b%zz%");  // broken escapes stay as they were
    EXPECT_TRUE(query.empty());
}

}  // namespace
