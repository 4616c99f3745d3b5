// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/TablePage.h"

#include <ctime>

#include "scores/Daily.h"

namespace scores {
namespace {

// The page's look: dark like the game, one column of text, the table narrowing to a
// phone's width by wrapping names and dates rather than by scrolling sideways.
constexpr const char* kStyle = R"(
  html { background: #000; color: #ddd; font: 16px/1.4 sans-serif; }
  body { margin: 0 auto; padding: 12px; max-width: 52em; }
  h1 { font-size: 1.6em; letter-spacing: 0.15em; margin: 0.2em 0 0.4em; color: #fff; }
  a { color: #8ad; }
  nav { display: flex; flex-wrap: wrap; gap: 0.4em 1em; margin: 0.4em 0; }
  nav [aria-current] { color: #fc6; font-weight: bold; text-decoration: none; }
  table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
  th, td { padding: 0.3em 0.4em; border-bottom: 1px solid #333; text-align: left;
    vertical-align: top; }
  th { color: #aaa; font-weight: normal; font-size: 0.85em; }
  td.n, th.n { text-align: right; }
  td.name { overflow-wrap: anywhere; }
  tr.mine td { background: #332a00; color: #fff; }
  tr.mine td.name { font-weight: bold; }
  .empty { color: #aaa; margin: 1.5em 0; }
  footer { color: #888; font-size: 0.85em; margin-top: 1.2em; }
  @media (max-width: 480px) {
    body { padding: 8px; font-size: 14px; }
    th, td { padding: 0.3em 0.2em; }
    .long { display: none; }
  }
)";

// The title is a phrase that must fit after "Korvald: " in the page's title and between "Showing "
// and a full stop in its text, hence the lower case and no punctuation. The key is what stands
// after period= in an address.
struct PeriodName {
    const char* key;
    const char* link;
    const char* title;
};
// The order is that of the links on the page, and the first row is also what PeriodOf falls back
// to.
constexpr PeriodName kPeriods[] = {
    {"all", "All time", "the best games of all time"},
    {"day", "Today", "the best games of today"},
    {"week", "This week", "the best games of this week"},
    {"daily", "Daily", "the daily challenge"},
};

// Returns the array's own element, not a copy: TablePageHtml finds the current link by comparing
// addresses. An unknown key gives the all-time row.
const PeriodName& PeriodOf(const std::string& key)
{
    for (const PeriodName& p : kPeriods) {
        if (key == p.key) return p;
    }
    return kPeriods[0];
}

// "1:05": minutes and seconds of a game of `frames` frames (50 a second).
std::string Length(int64_t frames)
{
    // Part seconds are dropped: 3274 frames are 65 seconds, a rest of 5, so "1:05". Minutes do not
    // turn into hours: 180000 frames read "60:00".
    const int64_t seconds = frames / 50;
    const int64_t rest = seconds % 60;
    return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

// `day`: the daily table's day, or -1 for today's (and every other table).
std::string TableAddress(const std::string& period, int64_t offset, int64_t day = -1)
{
    // The period goes in unencoded, as callers pass only keys of kPeriods. An offset of 0 and a
    // day of -1 are left out, so a first page has the plain address. The result holds bare
    // ampersands and still needs EscapeHtml before it goes into an attribute.
    std::string address = "/scores?period=" + period;
    if (day >= 0) address += "&day=" + DayText(day);
    if (offset > 0) address += "&offset=" + std::to_string(offset);
    return address;
}

// A name as a part of an address: every byte but letters, digits and "-._~" as %XX.
std::string PathPart(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Plain char may be signed, and a byte such as 0xC3 would then be negative and index
        // before kHex. As unsigned it splits into 12 and 3 and gives %C3.
        const auto b = static_cast<unsigned char>(c);
        // A slash, question mark or percent sign is encoded as well, so a name stays one segment
        // of the path: "a/b" becomes "a%2Fb".
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

// The rows of a table of entries, `mine` highlighted; each name links to its player.
void AppendRows(std::string& html, const std::vector<Entry>& entries,
                std::optional<int64_t> mine = std::nullopt)
{
    // These six headings and the six cells of each row below must stay in step. The class "long"
    // marks what the style hides on narrow screens.
    html +=
        "<table>\n<thead><tr><th class=\"n\" scope=\"col\">Rank</th><th scope=\"col\">Name</th>"
        "<th class=\"n\" scope=\"col\">Score</th><th scope=\"col\">Date</th>"
        "<th class=\"n\" scope=\"col\">Length</th><th scope=\"col\"><span "
        "class=\"long\">Replay</span></th></tr></thead>\n<tbody>\n";
    for (const Entry& e : entries) {
        // Matched by the entry's id, not its rank. Without `mine`, as on a player's page, no row
        // is highlighted.
        const bool highlighted = mine && *mine == e.id;
        const std::string id = std::to_string(e.id);
        const std::string at = IsoTime(e.verifiedMs);
        // The recording's address is itself the value of a query parameter, so its slashes are
        // written as %2F. Entry 7 gives /api/scores/7/recording once decoded.
        const std::string watch = "/?replay=%2Fapi%2Fscores%2F" + id + "%2Frecording";
        // A name passes two encodings: PathPart for the address here, then EscapeHtml for the
        // attribute it is written into.
        const std::string player = "/players/" + PathPart(e.name);
        // The cuts below rely on IsoTime's fixed layout: the first 10 characters are the date, and
        // the 5 from position 11 the hour and minute.
        html += "<tr id=\"entry-" + EscapeHtml(id) + "\"" + (highlighted ? " class=\"mine\"" : "") +
                "><td class=\"n\">" + EscapeHtml(std::to_string(e.rank)) +
                "</td><td class=\"name\"><a href=\"" + EscapeHtml(player) + "\">" +
                EscapeHtml(e.name) + "</a></td><td class=\"n\">" +
                EscapeHtml(std::to_string(e.score)) + "</td><td><time datetime=\"" +
                EscapeHtml(at) + "\">" + EscapeHtml(at.substr(0, 10)) + "<span class=\"long\"> " +
                EscapeHtml(at.substr(11, 5)) + "</span></time></td><td class=\"n\">" +
                EscapeHtml(Length(e.frames)) + "</td><td><a href=\"" + EscapeHtml(watch) +
                "\">Watch</a></td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
}

// Leaves the body open for the caller to fill and for kFooter to close. The title is escaped here,
// so callers pass plain text; escaping it beforehand would show the entities.
std::string Head(const std::string& title)
{
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"dark\">\n<title>" +
           EscapeHtml(title) +
           "</title>\n<link rel=\"icon\" type=\"image/png\" sizes=\"64x64\" "
           "href=\"/korvald_icon_64.png\">\n<style>" +
           kStyle + "</style>\n</head>\n<body>\n<h1>KORVALD</h1>\n";
}

// Closes the body and html elements that Head opened, so a page ends with it, once.
constexpr const char* kFooter =
    "<footer>Every game here was played again by the server, frame for frame, from its "
    "recording: these keys, from this seed, make this score. <a href=\"/\">Play</a></footer>\n"
    "</body>\n</html>\n";

}  // namespace

// Each character of the source is looked at once and the output never again, so the ampersand of
// an entity just written is not escaped a second time. Both quote marks are covered, which lets
// the result stand in attributes as well as in text. Bytes of multi-byte UTF-8 characters match no
// case and pass unchanged.
std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Milliseconds are dropped: 1999 counts as second 1. gmtime_r fills the caller's own tm, where
// gmtime would share one buffer between threads.
std::string IsoTime(int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Serves two views. With view.around set it shows one entry's neighbourhood: that row is
// highlighted, no period is marked as current and there are no page links. Otherwise it shows a
// page of view.period's table.
std::string TablePageHtml(const TableView& view)
{
    // The string made for the argument is gone after this line, but the reference stays good
    // because it points into kPeriods.
    const PeriodName& period = PeriodOf(view.around ? "all" : view.period);
    const std::string title = view.around ? "Korvald: a game among its neighbours"
                                          : std::string("Korvald: ") + period.title;
    std::string html = Head(title);

    html += "<nav aria-label=\"Periods\">";
    for (const PeriodName& p : kPeriods) {
        // Both sides refer to elements of kPeriods, so equal addresses mean the same period.
        const bool current = !view.around && &p == &period;
        html += "<a href=\"" + EscapeHtml(TableAddress(p.key, 0)) + "\"" +
                (current ? " aria-current=\"page\"" : "") + ">" + EscapeHtml(p.link) + "</a>";
    }
    html += "<a href=\"/\">Play</a></nav>\n";
    // The key is a plain char pointer; the std::string on the right makes this compare the text
    // rather than two addresses.
    const bool daily = !view.around && period.key == std::string("daily");
    html += "<p>" +
            EscapeHtml(view.around ? std::string("A game among its neighbours, of all time.")
                       : daily     ? "Showing the daily challenge of " + DayText(view.day) +
                                     ": one seed for everybody, three attempts a player."
                               : std::string("Showing ") + period.title + ".") +
            "</p>\n";
    if (daily) {
        html += "<nav aria-label=\"Days\"><a href=\"" +
                EscapeHtml(TableAddress("daily", 0, view.day - 1)) + "\">The day before</a>";
        // Today's table is the last one, so only an earlier day links forward.
        if (view.day < view.today) {
            html += "<a href=\"" + EscapeHtml(TableAddress("daily", 0, view.day + 1)) +
                    "\">The day after</a>";
        }
        html += "</nav>\n";
    }

    // An empty page has two meanings: past the end of a table when there is an offset, or a table
    // without games.
    if (view.entries.empty()) {
        html += "<p class=\"empty\">" +
                EscapeHtml(view.offset > 0 ? "No games this far down." : "No games here yet.") +
                "</p>\n";
    } else {
        AppendRows(html, view.entries, view.around);
    }

    if (!view.around) {
        // Page links of the daily table name the day shown, so paging stays on it even when the
        // UTC day turns in between. For the other tables -1 keeps the day out of the address.
        const int64_t dayShown = daily ? view.day : -1;
        html += "<nav aria-label=\"Pages\">";
        if (view.offset > 0) {
            // An offset typed by hand may be less than a page; going back then stops at 0 instead
            // of turning negative.
            const int64_t back = view.offset > kTableRows ? view.offset - kTableRows : 0;
            html += "<a href=\"" + EscapeHtml(TableAddress(period.key, back, dayShown)) +
                    "\" rel=\"prev\">Better games</a>";
        }
        // Strictly less: when the last row shown is the table's last, there is no link to an empty
        // page.
        if (view.offset + kTableRows < view.total) {
            html += "<a href=\"" +
                    EscapeHtml(TableAddress(period.key, view.offset + kTableRows, dayShown)) +
                    "\" rel=\"next\">Further down</a>";
        }
        html += "<span>" + EscapeHtml(std::to_string(view.total)) +
                (view.total == 1 ? " game" : " games") + " in all</span></nav>\n";
    }
    html += kFooter;
    return html;
}

// Built from the same Head, AppendRows and kFooter as the tables, but paged by time, so its links
// say newer and older where the tables say better and further down.
std::string PlayerPageHtml(const PlayerPage& page)
{
    std::string html = Head("Korvald: " + page.name);
    html +=
        "<nav aria-label=\"Periods\"><a href=\"/scores\">The best games</a><a "
        "href=\"/scores?period=daily\">Daily</a><a href=\"/\">Play</a></nav>\n";
    // An empty fingerprint stands for a name that has no key, and chooses the wording for a
    // reserved name.
    html += "<h2>" + EscapeHtml(page.name) + "</h2>\n<p>" +
            EscapeHtml(page.fingerprint.empty()
                           ? std::string("Listed before names had keys: the name is kept for its "
                                         "player.")
                           : "The player of the key " + page.fingerprint +
                                 " (the first 10 hex digits of its SHA-256): every name that key "
                                 "has listed under is one player.") +
            "</p>\n<p>" +
            EscapeHtml(std::to_string(page.games.total) +
                       (page.games.total == 1 ? " game listed." : " games listed."));
    // The best game comes apart from the page's entries, so it is shown whichever page is open.
    // Its link leads to the view that TablePageHtml draws when `around` is set.
    if (page.games.best) {
        const Entry& best = *page.games.best;
        html += EscapeHtml(" The best: " + std::to_string(best.score) + ", rank " +
                           std::to_string(best.rank) + " of all time. ") +
                "<a href=\"" + EscapeHtml("/scores?around=" + std::to_string(best.id)) +
                "\">Among its neighbours</a>";
    }
    html += "</p>\n";
    if (page.games.entries.empty()) {
        html += "<p class=\"empty\">No games this far.</p>\n";
    } else {
        AppendRows(html, page.games.entries);
    }
    // The name is encoded for the path once here; the page links below add their offset and escape
    // the whole for the attribute.
    const std::string address = "/players/" + PathPart(page.name);
    html += "<nav aria-label=\"Pages\">";
    if (page.offset > 0) {
        const int64_t back = page.offset > kTableRows ? page.offset - kTableRows : 0;
        html += "<a href=\"" + EscapeHtml(address + "?offset=" + std::to_string(back)) +
                "\" rel=\"prev\">Newer games</a>";
    }
    // The total counts all of the player's games, not those on this page, so the link ends with
    // the last full or partial page.
    if (page.offset + kTableRows < page.games.total) {
        html += "<a href=\"" +
                EscapeHtml(address + "?offset=" + std::to_string(page.offset + kTableRows)) +
                "\" rel=\"next\">Older games</a>";
    }
    html += "</nav>\n" + std::string(kFooter);
    return html;
}

// The message is escaped here and must come in as plain text. The title is the same whatever went
// wrong.
std::string TableErrorHtml(const std::string& message)
{
    return Head("Korvald: no such table") + "<p>" + EscapeHtml(message) +
           "</p>\n<nav><a href=\"/scores\">The best games</a><a href=\"/\">Play</a></nav>\n" +
           kFooter;
}

}  // namespace scores
