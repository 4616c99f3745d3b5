// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The table page and the browser build's files, served by a real korvald-scores over a
// table filled straight into its database: names shown as text, the periods, pages
// further down, one entry among its neighbours, and no file outside the site's folder.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "Backends.h"
#include "ScoresSupport.h"
#include "scores/SiteFiles.h"
#include "scores/Store.h"
#include "scores/TablePage.h"

namespace {

// Puts entries into a store and then reads back, over HTTP, the pages a separate server process
// makes from the same database. The fixture opens the store and fills one folder to be served and
// one beside it that must stay out of reach; a test adds its entries, starts the server and asks
// for addresses through its client. Returned tables are cut into rows by a regular expression, so
// ranks, names, scores and the highlight can be compared as values. These tests run once for each
// database backend. The last test calls the path check directly and needs no server.
constexpr int64_t kDayMs = 24 * 3600 * 1000;

// Milliseconds of the wall clock. The server is another process and sorts entries into periods by
// their times, so a steady clock, whose zero point is arbitrary, would not do here.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One table row as read from the page. The name keeps its HTML escapes, and mine is set when the
// row carries the highlight class.
struct Row {
    int64_t rank = 0;
    std::string name;
    int64_t score = 0;
    bool mine = false;
};

// The table's rows as the page shows them (names still escaped, each a link to its
// player's page).
std::vector<Row> Rows(const std::string& html)
{
    // Groups: 1 the highlight class, 2 the rank, 3 the name, 4 the score. The name group stops at
    // any "<", so a row whose name held raw markup would not match at all and would show up as a
    // missing row. A change to the row's markup must be followed here, or every list comes back
    // empty.
    static const std::regex row(
        R"re(<tr id="entry-\d+"( class="mine")?><td class="n">(\d+)</td><td class="name"><a href="/players/[A-Za-z0-9%._~-]+">([^<]*)</a></td><td class="n">(\d+)</td>)re");
    std::vector<Row> rows;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row);
         it != std::sregex_iterator(); ++it) {
        // Group 1 is optional, and its matched flag alone tells a highlighted row from a plain
        // one.
        rows.push_back({std::stoll((*it)[2]), (*it)[3], std::stoll((*it)[4]), (*it)[1].matched});
    }
    return rows;
}

class TablePage : public OnEachDatabase {
protected:
    void SetUp() override
    {
        // The base goes first because it prepares the database used below. A skip inside it only
        // leaves that function, hence the check before anything touches database_.
        OnEachDatabase::SetUp();
        if (IsSkipped()) return;
        store_ = scores::OpenStore(database_->Where());
        site_.Write("index.html", "<!doctype html><title>game</title>");
        // The length is given because the content starts with a zero byte; built from a plain C
        // string it would be empty.
        site_.Write("korvald.wasm", std::string("\0asm", 4));
        site_.Write("manifest.webmanifest", "{}");
        site_.Write("song.ogg", "OggS");
        site_.Write("korvald.data", "data");
        outside_.Write("secret.txt", "not for the web");
    }

    // An entry verified at `atMs`, put straight into the store; its id.
    int64_t Add(const std::string& name, int64_t score, int64_t atMs, int64_t frames = 3150)
    {
        // Each entry gets a ticket of its own, t0, t1 and so on, stored before the entry that
        // names it.
        const std::string ticket = "t" + std::to_string(next_++);
        store_->AddTicket({ticket, 7, atMs, 0, "", 0});
        const auto id = store_
                            ->AddEntry({ticket, 0, name, score, frames, atMs,
                                        "seed 7\n5 space down\n6 space up\n", "", ""})
                            .Id();
        // A refused entry fails the test without stopping it, and the caller then gets the id 0.
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }

    // The server is given the same database the store has open. The caller must hold the returned
    // pointer for as long as it uses the client. With no site the argument list stays empty.
    std::unique_ptr<ServerProcess> Start(bool withSite = true)
    {
        std::vector<std::string> args;
        if (withSite) args = {"--site", site_.Path().string()};
        auto server = std::make_unique<ServerProcess>(database_->Where(), args);
        EXPECT_TRUE(server->Started()) << server->Log();
        return server;
    }

    std::unique_ptr<scores::Store> store_;
    GameDir outside_{false};
    GameDir site_{false};
    int next_ = 0;
};

TEST_P(TablePage, NamesAreShownAsTextAndThePageRunsNoScript)
{
    // The name holds all five characters that HTML escaping has to replace: both angle brackets,
    // the double quote, the ampersand and the apostrophe.
    const std::string name = R"(<b>"Ann" & 'Bo'</b>)";
    const int64_t id = Add(name, 500, NowMs());
    Add("<script>alert(1)</script>", 400, NowMs());
    auto server = Start();
    auto client = server->Client();
    const auto page = client.Get("/scores");
    // Stops the test when no answer came, since the lines below read through the result.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
    const std::string& html = page->body;
    EXPECT_NE(html.find("&lt;b&gt;&quot;Ann&quot; &amp; &#39;Bo&#39;&lt;/b&gt;"),
              std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // Covers two things at once: the second entry's name must not come through as a tag, and the
    // page must bring no script of its own.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(html.find("<title>Korvald: the best games of all time</title>"), std::string::npos);
    EXPECT_NE(html.find("rel=\"icon\""), std::string::npos);
    EXPECT_EQ(html.find("http://"), std::string::npos) << "nothing from elsewhere";
    EXPECT_EQ(html.find("https://"), std::string::npos) << "nothing from elsewhere";

    // Watch opens the game page with the entry's own recording, which the server serves.
    const std::string watch = "/?replay=%2Fapi%2Fscores%2F" + std::to_string(id) + "%2Frecording";
    // The recording's address travels as one query value, so its slashes are written %2F; for id 1
    // the link is /?replay=%2Fapi%2Fscores%2F1%2Frecording.
    EXPECT_NE(html.find("href=\"" + watch + "\">Watch</a>"), std::string::npos);
    const auto recording = client.Get(("/api/scores/" + std::to_string(id) + "/recording").c_str());
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->body, "seed 7\n5 space down\n6 space up\n");

    const auto rows = Rows(html);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, scores::EscapeHtml(name));
    EXPECT_EQ(rows[0].rank, 1);
}

TEST_P(TablePage, EachPeriodListsItsOwnGames)
{
    const int64_t now = NowMs();
    Add("today", 100, now);
    // The older game has the higher score, so it leads the list of all time and would also lead a
    // week or day list that failed to leave it out.
    Add("last month", 900, now - 30 * kDayMs);
    auto server = Start();
    auto client = server->Client();
    const struct {
        const char* query;
        std::vector<std::string> names;
        const char* title;
    } cases[] = {
        {"", {"last month", "today"}, "of all time"},
        {"?period=all", {"last month", "today"}, "of all time"},
        {"?period=week", {"today"}, "of this week"},
        {"?period=day", {"today"}, "of today"},
    };
    for (const auto& c : cases) {
        const auto page = client.Get((std::string("/scores") + c.query).c_str());
        ASSERT_TRUE(page) << c.query;
        EXPECT_EQ(page->status, 200) << c.query;
        std::vector<std::string> names;
        for (const Row& r : Rows(page->body)) names.push_back(r.name);
        EXPECT_EQ(names, c.names) << c.query;
        EXPECT_NE(page->body.find(c.title), std::string::npos) << c.query;
        EXPECT_NE(page->body.find("aria-current=\"page\""), std::string::npos) << c.query;
    }
}

TEST_P(TablePage, PagesGoFurtherDownAndBackWithTheSameRanks)
{
    const int64_t now = NowMs();
    // Scores fall by one from 10000, so the order is fixed without ties: entry i has rank i + 1
    // and score 10000 - i.
    for (int i = 0; i < 230; ++i) Add("p" + std::to_string(i), 10000 - i, now);
    auto server = Start();
    auto client = server->Client();
    // A page holds up to 100 rows and may start at any offset. From 150 the ranks run from 151 to
    // 230, which is 80 rows with nothing further. An offset past the end, 5000, still gives a page
    // with no rows and a way back; its firstRank is never compared.
    const struct {
        int64_t offset;
        int64_t firstRank;
        size_t rows;
        bool back, further;
    } cases[] = {
        {0, 1, 100, false, true},    {100, 101, 100, true, true}, {200, 201, 30, true, false},
        {150, 151, 80, true, false}, {5000, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        const std::string address = "/scores?period=all&offset=" + std::to_string(c.offset);
        const auto page = client.Get(address.c_str());
        ASSERT_TRUE(page) << address;
        const auto rows = Rows(page->body);
        ASSERT_EQ(rows.size(), c.rows) << address;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].rank, c.firstRank + static_cast<int64_t>(i)) << address;
            // The score follows from the rank shown: rank 101 is entry 100, with 10000 - 101 + 1 =
            // 9900.
            EXPECT_EQ(rows[i].score, 10000 - rows[i].rank + 1) << address;
        }
        const bool back = page->body.find("rel=\"prev\"") != std::string::npos;
        const bool further = page->body.find("rel=\"next\"") != std::string::npos;
        EXPECT_EQ(back, c.back) << address;
        EXPECT_EQ(further, c.further) << address;
        if (c.further) {
            // The next page starts 100 below the current offset, so from 100 the link must say
            // 200.
            const std::string next = "offset=" + std::to_string(c.offset + 100) + "\" rel=\"next\"";
            EXPECT_NE(page->body.find(next), std::string::npos) << address;
        }
        EXPECT_NE(page->body.find("230 games in all"), std::string::npos) << address;
    }
}

TEST_P(TablePage, AroundShowsTheEntryHighlightedAmongItsNeighbours)
{
    const int64_t now = NowMs();
    std::vector<int64_t> ids;
    for (int i = 0; i < 80; ++i) ids.push_back(Add("n" + std::to_string(i), 5000 - i, now));
    auto server = Start();
    auto client = server->Client();
    // Up to 25 neighbours are shown on either side. Index 40 has rank 41, giving ranks 16 to 66,
    // or 51 rows. At either end the window is cut, not shifted: the best entry gets ranks 1 to 26,
    // the last 55 to 80.
    const struct {
        size_t index;  // of the entry, 0 the best
        int64_t firstRank;
        size_t rows;
    } cases[] = {{40, 16, 51}, {0, 1, 26}, {79, 55, 26}};
    for (const auto& c : cases) {
        const std::string address = "/scores?around=" + std::to_string(ids[c.index]);
        const auto page = client.Get(address.c_str());
        ASSERT_TRUE(page) << address;
        EXPECT_EQ(page->status, 200) << address;
        const auto rows = Rows(page->body);
        ASSERT_EQ(rows.size(), c.rows) << address;
        EXPECT_EQ(rows.front().rank, c.firstRank) << address;
        int mine = 0;
        for (const Row& r : rows) {
            if (!r.mine) continue;
            ++mine;
            EXPECT_EQ(r.name, "n" + std::to_string(c.index)) << address;
            EXPECT_EQ(r.rank, static_cast<int64_t>(c.index) + 1) << address;
        }
        // Without this count a page that highlighted nothing would pass the loop above.
        EXPECT_EQ(mine, 1) << address;
    }
}

TEST_P(TablePage, AddressesOfNoTableAreSaidInWords)
{
    Add("one", 10, NowMs());
    auto server = Start();
    auto client = server->Client();
    // A malformed period or offset is a bad request, 400, while an around value that names no
    // entry is 404, even when it is not a number. The encoded values decode to tags, which the
    // error page must not repeat as markup.
    const struct {
        const char* address;
        int status;
    } cases[] = {
        {"/scores?period=year", 400},    {"/scores?offset=-1", 400},
        {"/scores?offset=ten", 400},     {"/scores?around=999999", 404},
        {"/scores?around=%3Cb%3E", 404}, {"/scores?period=%3Cscript%3E", 400},
    };
    for (const auto& c : cases) {
        const auto page = client.Get(c.address);
        ASSERT_TRUE(page) << c.address;
        EXPECT_EQ(page->status, c.status) << c.address;
        EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8") << c.address;
        EXPECT_EQ(page->body.find("<script"), std::string::npos) << c.address;
        EXPECT_NE(page->body.find("href=\"/scores\""), std::string::npos) << c.address;
    }
}

TEST_P(TablePage, TheSiteServesItsOwnFilesOnly)
{
    auto server = Start();
    auto client = server->Client();
    const struct {
        const char* path;
        int status;
        const char* type;
    } files[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/index.html", 200, "text/html; charset=utf-8"},
        {"/korvald.wasm", 200, "application/wasm"},
        {"/manifest.webmanifest", 200, "application/manifest+json"},
        {"/song.ogg", 200, "audio/ogg"},
        {"/korvald.data", 200, "application/octet-stream"},
        {"/missing.js", 404, nullptr},
    };
    for (const auto& f : files) {
        const auto answer = client.Get(f.path);
        ASSERT_TRUE(answer) << f.path;
        EXPECT_EQ(answer->status, f.status) << f.path;
        // The missing file has no expected type, so only its status is compared.
        if (f.type) {
            EXPECT_EQ(answer->get_header_value("Content-Type"), f.type) << f.path;
        }
    }
    // Compares all four bytes, so a body cut at the leading zero byte would fail.
    EXPECT_EQ(client.Get("/korvald.wasm")->body, std::string("\0asm", 4));

    // Ways out of the folder, spelt as a client may send them.
    const std::string up = "../" + outside_.Path().filename().string() + "/secret.txt";
    // The relative spellings lead to the secret file only because both folders lie in the same
    // parent. The encoded ones, %2e for a dot, %2f for a slash and %5C for a backslash, become a
    // way out only once decoded, so a check on the raw address alone would miss them.
    const std::string escapes[] = {
        "/" + up,
        "/%2e%2e/" + outside_.Path().filename().string() + "/secret.txt",
        "/..%2f" + outside_.Path().filename().string() + "%2fsecret.txt",
        "/sub/../../" + outside_.Path().filename().string() + "/secret.txt",
        "/%2E%2E%5C" + outside_.Path().filename().string() + "%5Csecret.txt",
        "//etc/passwd",
        "/" + outside_.Path().string() + "/secret.txt",
        "/.hidden",
        "/index.html%00.png",
    };
    for (const std::string& path : escapes) {
        const auto answer = client.Get(path.c_str());
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
        EXPECT_EQ(answer->body.find("not for the web"), std::string::npos) << path;
        // This text would show that the system's password file had been sent.
        EXPECT_EQ(answer->body.find("root:"), std::string::npos) << path;
    }
    // The interface is still the interface.
    EXPECT_EQ(client.Get("/api/version")->status, 200);
}

TEST_P(TablePage, WithoutASiteOnlyTheTableAndTheInterfaceAreServed)
{
    auto server = Start(false);
    auto client = server->Client();
    EXPECT_EQ(client.Get("/")->status, 404);
    EXPECT_EQ(client.Get("/index.html")->status, 404);
    EXPECT_EQ(client.Get("/scores")->status, 200);
}

// Each TEST_P above runs once per backend, and the backend's name becomes the last part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Databases, TablePage,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

TEST(SiteFiles, OnlyPlainNamesInsideTheFolderAreFiles)
{
    // The request is expected already decoded, with a leading slash. A lone slash means
    // index.html, and a backslash, a space, a non-ASCII byte or a part starting with a dot is
    // refused.
    const struct {
        const char* request;
        const char* file;  // nullptr: refused
    } cases[] = {
        {"/", "site/index.html"},
        {"/korvald.js", "site/korvald.js"},
        {"/icons/korvald_icon_64.png", "site/icons/korvald_icon_64.png"},
        {"", nullptr},
        {"korvald.js", nullptr},
        {"/..", nullptr},
        {"/../x", nullptr},
        {"/a/../../x", nullptr},
        {"/./index.html", nullptr},
        {"/.git/config", nullptr},
        {"//etc/passwd", nullptr},
        {"/a\\..\\x", nullptr},
        {"/icons/", nullptr},
        {"/name with space.js", nullptr},
        {"/caf\xc3\xa9.js", nullptr},
    };
    for (const auto& c : cases) {
        const auto file = scores::SiteFilePath("site", c.request);
        if (c.file) {
            EXPECT_EQ(file.value_or("(refused)"), c.file) << c.request;
        } else {
            // The message is evaluated only on failure, which is when file holds a value, so
            // reading it there is valid.
            EXPECT_FALSE(file) << c.request << " gave " << *file;
        }
    }
    // Stands apart from the table because a C string would end at the zero byte and test only
    // "/a"; the explicit length passes all four bytes.
    EXPECT_FALSE(scores::SiteFilePath("site", std::string_view("/a\0b", 4)));
}

}  // namespace
