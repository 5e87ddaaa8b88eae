// Page parsing: the links and titles small pages give, the matchers against
// the regex engine running the same patterns, hostile pages, and decoding.

#include "monitor/parse.h"

#include "monitor/charrefs.h"

#include "data/schema.h"
#include "platform/regexpr.h"

#include <gtest/gtest.h>

#include "support/printing.h"

#include <random>
#include <vector>

namespace monitor {
// Readable failures.
void PrintTo(const PageLink& l, std::ostream* os) {
    *os << "{" << l.Url.toStdString() << ", " << l.Site.toStdString() << ", " << l.Title.toStdString() << "}";
}
// gtest looks up PrintTo in the namespace of the printed type, so these overloads sit in monitor;
// a failed comparison of spans then shows each span as {pos, len} instead of raw bytes.
void PrintTo(const TextSpan& s, std::ostream* os) { *os << "{" << s.pos << ", " << s.len << "}"; }
}  // namespace monitor

using monitor::LinkList;
using monitor::PageLink;

namespace {

// Every link a test expects carries this site name in its Site field, because each parse is given
// a ParseSite built from it.
constexpr const char* kSite = "marlnews";
constexpr const char* kBase = "http://news.example.com/a/b/index.htm";

// Runs ExtractAnchors with an empty anchor list, so only this page's anchors are parsed, and
// returns just the links. Messages reach the caller's list only when one is passed; otherwise the
// callback drops them.
LinkList Parse(const QString& page, const QString& base = kBase, QStringList* messages = nullptr) {
    monitor::AnchorList anchors;
    LinkList links;
    // The ParseSite is rebuilt on every call from the given base, so a case with its own base
    // resolves against that base and not against kBase.
    monitor::ExtractAnchors(page, monitor::ParseSite(base, kSite), anchors, links, [&](const QString& m) {
        if (messages) messages->append(m);
    });
    return links;
}

// Expected link without its site; the test adds kSite when it turns each L into a PageLink.
struct L {
    QString url;
    QString title;
};

// Braced initialization fills the data members in declaration order (name, page, links, base); the
// friend function is not a member, so a case's fourth value, when given, is its base.
struct PageCase {
    const char* name;
    // Defined as a friend, this PrintTo is found only through argument lookup on PageCase, which
    // is how gtest finds it when it prints a failing parameter.
    friend void PrintTo(const PageCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    QString page;
    std::vector<L> links;
    // Cases that give no fourth value resolve against kBase.
    QString base = kBase;
};


class ParsePage : public ::testing::TestWithParam<PageCase> {};

// Compares the whole list, so order, duplicates and missing links all count, and also requires
// that parsing reported no message.
TEST_P(ParsePage, GivesTheLinksAndTitles) {
    const PageCase& c = GetParam();
    LinkList expected;
    for (const L& l : c.links) expected.append(PageLink{l.url, kSite, l.title});
    QStringList messages;
    EXPECT_EQ(Parse(c.page, c.base, &messages), expected);
    EXPECT_TRUE(messages.isEmpty());
}

// Directory part of kBase, used as the prefix of most expected URLs below.
const QString kDir = "http://news.example.com/a/b/";

INSTANTIATE_TEST_SUITE_P(
    Pages, ParsePage,
    ::testing::Values(
        PageCase{"QuotedLink", "<p><a href=\"item1.htm\">Story one</a></p>", {{kDir + "item1.htm", "Story one"}}},
        PageCase{"UnquotedLink", "<a href=x.htm>T</a>", {{kDir + "x.htm", "T"}}},
        PageCase{"AttributesAround", "<a class=\"c\" href=\"x.htm\" target=\"_blank\">T</a>", {{kDir + "x.htm", "T"}}},
        PageCase{"UpperCaseMarkupGivesNothing", "<A HREF=\"x.htm\">X</A><A href=\"y.htm\">Y</A>", {}},
        PageCase{"SpacedEqualsSignSkipped", "<a href = \"x.htm\">X</a>", {}},
        PageCase{"NotAnAnchor", "<abbr href=\"x.htm\">T</abbr><a>plain</a><a\thref>no</a>", {}},
        PageCase{"BoldTagsRemoved", "<a href=\"x.htm\">Breaking <b>news</b></a>", {{kDir + "x.htm", "Breaking news"}}},
        PageCase{"LeadingSpanGivesBlank", "<a href=\"x.htm\"><span>News</span></a>", {{kDir + "x.htm", "Blank"}}},
        PageCase{"EmptyTextGivesBlank", "<a href=\"x.htm\"></a>", {{kDir + "x.htm", "Blank"}}},
        PageCase{"TitleStopsAtNestedTagUntrimmed", "<a href=\"x.htm\"> Top <i>story</i></a>",
                 {{kDir + "x.htm", " Top "}}},
        PageCase{"TitleAcrossLines", "<a\nhref=\"x.htm\"\n>line\nbreak</a>", {{kDir + "x.htm", "line\nbreak"}}},
        PageCase{"FiltersDropScriptsImagesMedia",
                 "<a href=\"javascript:go()\">J</a><a href=\"y.htm\"><img src=i.gif></a>"
                 "<a href=\"z.htm\" onclick=\"f()\">Z</a><a href=\"mms://m/v\">V</a>"
                 "<a href=\"c.htm\">Comms</a><a href=\"k.htm\">Kept</a>",
                 {{kDir + "k.htm", "Kept"}}},
        PageCase{"FiltersAreCaseExact", "<a href=\"JavaScript.htm\">JS</a><a href=\"x.htm\"><IMG src=i></a>",
                 {{kDir + "JavaScript.htm", "JS"}, {kDir + "x.htm", "Blank"}}},
        PageCase{"FragmentAndRootSkipped", "<a href=\"#top\">Top</a><a href=\"/\">Home</a><a href=\"?p=2\">2</a>", {}},
        PageCase{"DuplicatesKept", "<a href=\"x.htm\">T</a> <a href=\"x.htm\">T</a>",
                 {{kDir + "x.htm", "T"}, {kDir + "x.htm", "T"}}},
        PageCase{"RelativeForms",
                 "<a href=\"../c.htm\">1</a><a href=\"../../../c.htm\">2</a><a href=\"/c.htm\">3</a>"
                 "<a href=\"./c.htm\">4</a><a href=\"c.htm\">5</a><a href=\"//other.example.org/x.htm\">6</a>"
                 "<a href=\"http://abs.example.org/p\">7</a><a href=\"https://secure.example.org/p\">8</a>"
                 "<a href=\"mailto:ed@example.com\">9</a><a href=\"d/./e/../f.htm\">10</a>",
                 {{"http://news.example.com/a/c.htm", "1"},
                  {"http://news.example.com/c.htm", "2"},
                  {"http://news.example.com/c.htm", "3"},
                  {kDir + "c.htm", "4"},
                  {kDir + "c.htm", "5"},
                  {"http://other.example.org/x.htm", "6"},
                  {"http://abs.example.org/p", "7"},
                  {"https://secure.example.org/p", "8"},
                  {"mailto:ed@example.com", "9"},
                  {kDir + "d/f.htm", "10"}}},
        // None of these prefixes can be a scheme, so each link is a relative
        // path; the link pattern lets a first "_" or digit through.
        PageCase{"ColonInFirstSegmentIsRelative",
                 "<a href=\"2:foo.html\">1</a><a href=\"my_page:x.html\">2</a><a href='a_b:c'>3</a>"
                 "<a href=1a:b.html>4</a><a href=\"_x:y?q=a:b#c:d\">5</a><a href=\"./2:c.htm\">6</a>"
                 "<a href=\"../2:c.htm\">7</a><a href=\"2:\u00e9t\u00e9.htm\">8</a><a href=\"news:comp.lang\">9</a>",
                 {{kDir + "2:foo.html", "1"},
                  {kDir + "my_page:x.html", "2"},
                  {kDir + "a_b:c", "3"},
                  {kDir + "1a:b.html", "4"},
                  {kDir + "_x:y?q=a:b#c:d", "5"},
                  {kDir + "2:c.htm", "6"},
                  {"http://news.example.com/a/2:c.htm", "7"},
                  {kDir + "2:%C3%A9t%C3%A9.htm", "8"},
                  {"news:comp.lang", "9"}}},
        PageCase{"ColonInFirstSegmentOnBaseWithQuery", "<a href=\"2:foo.html?x\">1</a><a href=\"my_page:\">2</a>",
                 {{"https://h.example:8080/a/2:foo.html?x", "1"}, {"https://h.example:8080/a/my_page:", "2"}},
                 "https://h.example:8080/a/list.php?page=1"},
        PageCase{"SharedDirectoryPrefix", "<a href=\"../x\">X</a>", {{"http://h.example/news/x", "X"}},
                 "http://h.example/news/newsroom/"},
        PageCase{"SchemePortAndQueryOfBase",
                 "<a href=\"/c.htm\">1</a><a href=\"../c.htm\">2</a><a href=\"c.htm\">3</a>",
                 {{"https://h.example:8080/c.htm", "1"},
                  {"https://h.example:8080/c.htm", "2"},
                  {"https://h.example:8080/a/c.htm", "3"}},
                 "https://h.example:8080/a/list.php?page=1"},
        PageCase{"BaseWithoutPath", "<a href=\"c.htm\">C</a>", {{"http://h.example/c.htm", "C"}}, "http://h.example"},
        PageCase{"SpaceEndsUnquotedPartOfLink", "<a href='x y.htm'>T</a>", {{kDir + "x", "T"}}},
        PageCase{"DoubleQuotesInsideLinkRemoved", "<a href=\"a\"b\".htm\">T</a>", {{kDir + "ab.htm", "T"}}},
        PageCase{"MixedQuotesKeepSingle", "<a href='it\"s.htm'>T</a>", {{kDir + "'its.htm'", "T"}}},
        PageCase{"NoUrlAtAllKeptAsWritten", "<a href=\"http://[bad\">T</a>", {{"http://[bad", "T"}}},
        PageCase{"NonAsciiTitleAndPath", QString::fromUtf8("<a href=\"nouvelles/été.htm\">Новости дня</a>"),
                 {{kDir + "nouvelles/%C3%A9t%C3%A9.htm", QString::fromUtf8("Новости дня")}}},
        PageCase{"NonAsciiFirstCharacterSkipped", QString::fromUtf8("<a href=\"été.htm\">E</a>"), {}},
        PageCase{"UnclosedAnchorRunsToNextClose", "<a href=\"x.htm\">T <a href=\"y.htm\">U</a><a href=z>",
                 {{kDir + "x.htm", "T "}}},
        PageCase{"LineBreakBeforeAbsoluteLink", "<a href=\n\"http://ex.test/abs\">T</a>", {{"http://ex.test/abs", "T"}}},
        PageCase{"TabBeforeRootLink", "<a href=\t\"/root.htm\">T</a>", {{"http://news.example.com/root.htm", "T"}}},
        PageCase{"BlanksAroundUnquotedLink", "<a href=\r\n\f x.htm\n>T</a>", {{kDir + "x.htm", "T"}}},
        // Links and titles are HTML: their character references stand for
        // what the page shows and links to.
        PageCase{"CharacterReferencesInLinkAndTitle",
                 "<a href=\"/story?id=1&amp;page=2\">Tom&#8217;s &amp; Jerry&#39;s day</a>"
                 "<a href='caf&eacute;.htm?a=&quot;b&quot;'>Caf&eacute; &quot;opens&quot; &lt;today&gt;</a>"
                 "<a href=\"x.htm?q=&#x41;&#X42;&#67;\">&lt;b&gt;Bold&lt;/b&gt; &amp;amp;</a>",
                 {{"http://news.example.com/story?id=1&page=2", QString::fromUtf8("Tom’s & Jerry's day")},
                  {kDir + "caf%C3%A9.htm?a=%22b%22", "Café \"opens\" <today>"},
                  {kDir + "x.htm?q=ABC", "<b>Bold</b> &amp;"}}},
        PageCase{"UnknownReferencesStay",
                 "<a href=\"x.htm?a=1&b=2&bogus;&#;\">Q&A &bogus; &#; &#x; AT&T; &1;</a>",
                 {{kDir + "x.htm?a=1&b=2&bogus;&#;", "Q&A &bogus; &#; &#x; AT&T; &1;"}}},
        // As HTML reads them: numbers and the legacy names need no ";",
        // but in an address a legacy name that a letter, a digit or "="
        // follows is a parameter of the link.
        PageCase{"ReferencesWithoutSemicolon",
                 "<a href=\"x.htm?a=1&copy=2&amp;b=3&ampc&#65x&amp\">&copy2024 &amp no-semi &#65x &notit;</a>",
                 {{kDir + "x.htm?a=1&copy=2&b=3&ampcAx&", QString::fromUtf8("©2024 & no-semi Ax ¬it;")}}},
        // A browser takes tabs and line breaks out of an address, and the
        // controls and spaces around it.
        PageCase{"TabsAndLineBreaksSpelledInALinkAreTakenOut",
                 "<a href=\"a&#10;b.html\">1</a><a href=\"c&#9;d.html\">2</a><a href=\"e&#13;&#10;f.html\">3</a>"
                 "<a href=\"g&Tab;h&NewLine;i.html\">4</a><a href=\"j.html&#32;&#1;\">5</a>"
                 "<a href=\"k&#32;l.html\">6</a>",
                 {{kDir + "ab.html", "1"},
                  {kDir + "cd.html", "2"},
                  {kDir + "ef.html", "3"},
                  {kDir + "ghi.html", "4"},
                  {kDir + "j.html", "5"},
                  {kDir + "k%20l.html", "6"}}},
        // Script and media links spelled with references are dropped as
        // their plain spelling is; script and data addresses in any case
        // are never kept. The rest of the anchor keeps its exact-case test.
        PageCase{"ScriptLinksHoweverSpelledAreDropped",
                 "<a href=\"j&#97;vascript:location='/hit1'\">Story one</a>"
                 "<a href=\"jav&#x61;script:x()\">2</a><a href=\"vbscript&#58;msgbox(1)\">3</a>"
                 "<a href=\"m&#109;s://media.test/s\">4</a><a href=\"java&#9;script:x()\">5</a>"
                 "<a href=\"JavaScript:alert(1)\">6</a><a href=\"JaVa&#83;cript:x()\">7</a>"
                 "<a href=\"VBScript:x\">8</a><a href=\"data:text/html,hi\">9</a><a href=\"DATA:,x\">10</a>"
                 "<a href=\"d&#65;ta:,x\">11</a><a href=\"Java\"Script:x()\">12</a>"
                 "<a href=\"x.htm?s=java&#115;cript\">13</a>"
                 "<a href=\"tips.htm\">JavaScript tips</a><a href=\"data/sheet.htm\">D</a>"
                 "<a href=\"datasheet:x\">E</a><a href=\"p.htm?a=1&amp;b=JavaScript\">F</a>",
                 {{kDir + "tips.htm", "JavaScript tips"},
                  {kDir + "data/sheet.htm", "D"},
                  {"datasheet:x", "E"},
                  {kDir + "p.htm?a=1&b=JavaScript", "F"}}},
        PageCase{"ReferenceThatIsATagCharacterStaysText", "<a href=\"x.htm\">a &lt;i&gt; b<i>c</i></a>",
                 {{kDir + "x.htm", "a <i> b"}}},
        PageCase{"NoCloseAtAll", "<a href=\"x.htm\">T", {}},
        PageCase{"EmptyPage", "", {}}),
    testsupport::CaseName());

// A 5000-character title and a 3000-character path both exceed data::kNewsTextLength, so both are
// cut to exactly that length; the URL keeps its start, the resolved directory followed by the
// path.
TEST(ParseLimits, LongTitleAndUrlAreCutToTheColumns) {
    const QString longTitle(5000, u'x');
    const QString longPath(3000, u'p');
    const LinkList links = Parse("<a href=\"" + longPath + "\">" + longTitle + "</a>");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].Title, QString(data::kNewsTextLength, u'x'));
    EXPECT_EQ(links[0].Url.size(), data::kNewsTextLength);
    EXPECT_TRUE(links[0].Url.startsWith(kDir + "ppp"));
}

// The text is kNewsTextLength - 1 code units plus a two-unit character, one unit over the column.
// Cutting at the column would keep only the high half of the pair, so CutToColumn drops the whole
// character and returns kNewsTextLength - 1 units. Text within the column is returned unchanged.
TEST(ParseLimits, CutNeverSplitsASurrogatePair) {
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two code units
    const QString text = QString(data::kNewsTextLength - 1, u'x') + clef;
    EXPECT_EQ(monitor::CutToColumn(text), QString(data::kNewsTextLength - 1, u'x'));
    EXPECT_EQ(monitor::CutToColumn("short"), "short");
}

// --- The matchers give what the engine gives with the same patterns. ---

std::vector<monitor::TextSpan> EngineAnchors(const QString& page) {
    // Every match of the anchor pattern, found by the regex engine through Exec and then ExecNext
    // until one fails, as (position, length) spans.
    std::vector<monitor::TextSpan> spans;
    platform::RegExpr re(QString::fromLatin1(monitor::kAnchorPattern));
    for (bool ok = re.Exec(page); ok; ok = re.ExecNext()) spans.push_back({re.MatchPos(), re.MatchLen()});
    return spans;
}

// The hand-written scanner's matches, each search starting where the previous match ended; found()
// turning false ends the loop, giving a list directly comparable with EngineAnchors.
std::vector<monitor::TextSpan> ScannedAnchors(const QString& page) {
    std::vector<monitor::TextSpan> spans;
    for (auto m = monitor::FindAnchor(page, 0); m.found(); m = monitor::FindAnchor(page, m.pos + m.len))
        spans.push_back(m);
    return spans;
}

// First match of a pattern as a span, or a default-constructed span when the engine finds none;
// FindLink and FindTitle must give that same value when nothing matches.
monitor::TextSpan EngineFirst(const char* pattern, const QString& text) {
    platform::RegExpr re(QString::fromLatin1(pattern));
    if (!re.Exec(text)) return {};
    return {re.MatchPos(), re.MatchLen()};
}
monitor::TextSpan EngineLink(const QString& anchor) { return EngineFirst(monitor::kLinkPattern, anchor); }
monitor::TextSpan EngineTitle(const QString& anchor) { return EngineFirst(monitor::kTitlePattern, anchor); }


// Edge shapes for the three matchers: repeated or nested anchor openings, blanks and form feed or
// vertical tab around names and "=", an empty or attribute-less href, anchors never closed, stray
// quotes, and links made of slashes and dot segments.
const QStringList kTrickyPages = {
    "<a href=x>t</a>",
    "<a  \n\thref\t =x>t</a></a>",
    "<a <a href=x>t</a>",
    "<a x><a href=y>t</a>",
    "<a href>t</a><a href=y>u</a>",
    "<a hrefhref=x>t</a>",
    "<a  href=>></a>",
    "<a\fhref=x></a><a\vhref=y></a>",
    "<a href=x>t<a href=y>u",
    "<a x=href= y>t</a><a y>z</a>",
    "x<a href=\"a\"b</a>c</a>",
    "<a href='//x'>a</a>",
    "<a href=\"-/-//a\">a</a>",
    "<a href=\"/////\">a</a>",
    "<a href=\" ///x\">a</a>",
    "<a href=x/ /y>a</a>",
    "<a href= / x>a</a>",
    "<a href=\"\"x>a</a>",
    "<a href='\"x>a</a>",
    "<a href=../../x>a</a>",
    "<a href=./.x>a</a>",
    "<a href=..x/y>a</a>",
    "<a href=#x href=y>a</a>",
    "<a href=  \n  >a</a>",
};

// Each page is checked three ways: all anchor spans, and the first link and first title span,
// against the engine running the same patterns.
TEST(ParseMatchers, TrickyPagesMatchTheEngine) {
    for (const QString& page : kTrickyPages) {
        EXPECT_EQ(ScannedAnchors(page), EngineAnchors(page)) << page.toStdString();
        EXPECT_EQ(monitor::FindLink(page), EngineLink(page)) << page.toStdString();
        EXPECT_EQ(monitor::FindTitle(page), EngineTitle(page)) << page.toStdString();
    }
}

// Random pages from the pieces the patterns care about: one set for the
// link and title patterns, one that makes whole anchors likely.
const QStringList kLinkPieces = {"<a", " ", "\n", "\t", "href", "=", ">", "</a>", "/", "./", "../", ".",
                                 "\"", "'", "x", "-", "<", "a", "h", "\v", "9", "_", "\u00e9", "<b>"};
// Pieces with whole openings such as "<a " and "href=", so random pages often hold complete
// anchors.
const QStringList kAnchorPieces = {"<a ", "<a\n", "<a", " ", "href=", "href", "=", ">", "</a>",
                                   "x", "/", "\"", "<", "a", "\f", "\v", "</a"};

// Draws between 0 and 24 pieces, with repeats, so an empty page is possible. The fixed seed of
// each caller makes every run give the same pages, so a failing page can be reproduced.
QString RandomPage(std::mt19937& rng, const QStringList& pieces) {
    std::uniform_int_distribution<int> count(0, 24), piece(0, int(pieces.size()) - 1);
    QString page;
    for (int i = count(rng); i > 0; --i) page += pieces[piece(rng)];
    return page;
}

// 20000 rounds, each with a fresh page. The second link check puts "href=" in front so the link
// pattern always has a start to match from. ASSERT stops at the first mismatch, which the streamed
// page then shows.
TEST(ParseMatchers, RandomPagesMatchTheEngine) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        const QString page = RandomPage(rng, kLinkPieces);
        ASSERT_EQ(monitor::FindLink(page), EngineLink(page)) << page.toStdString();
        ASSERT_EQ(monitor::FindLink("href=" + page), EngineLink("href=" + page)) << page.toStdString();
        ASSERT_EQ(monitor::FindTitle(page), EngineTitle(page)) << page.toStdString();
        const QString anchors = RandomPage(rng, kAnchorPieces);
        ASSERT_EQ(ScannedAnchors(anchors), EngineAnchors(anchors)) << anchors.toStdString();
    }
}

// The charset label of a header or tag, against the engine running the
// charset pattern.
QString EngineCharset(const QString& text) {
    // Capture group 1 of the charset pattern, the label itself, or an empty string when the
    // pattern does not match.
    platform::RegExpr re(QString::fromLatin1(monitor::kCharsetPattern));
    return re.Exec(text) ? re.Match(1) : QString();
}

// Fixed headers and meta tags cover quoting, case, blanks around "=", an empty or missing value
// and labels not preceded by a separator; then 20000 random strings of the relevant pieces must
// give the same label as the engine.
TEST(CharsetMatcher, OrdinaryAndRandomHeadersMatchTheEngine) {
    const QStringList headers = {
        "text/html; charset=utf-8", "text/html;charset=UTF-8", "text/html; Charset=\"windows-1251\"",
        "text/html; CHARSET = 'gbk' ", "text/html; charset=\" shift_jis\"", "text/html; charset=iso-8859-1, x",
        "text/html; charset=;charset=koi8-r", "text/html; charset", "text/html; charset=\"\"", "text/html",
        "<meta charset=gb2312>", "<meta http-equiv=Content-Type content=\"text/html; charset=euc-kr\">",
        "<meta charset=\"utf-8\"/>", "charset=a/b", "xcharsetcharset=big5", "charset=\t\n\r\futf-8", "",
    };
    for (const QString& h : headers) EXPECT_EQ(monitor::CharsetLabel(h), EngineCharset(h)) << h.toStdString();
    const QStringList pieces = {"charset", "CharSet", "=", " ", "\t", "\"", "'", ";", ",", ">", "/", "utf-8", "x", "\v"};
    std::mt19937 rng(20260415);
    for (int i = 0; i < 20000; ++i) {
        const QString h = RandomPage(rng, pieces);
        ASSERT_EQ(monitor::CharsetLabel(h), EngineCharset(h)) << h.toStdString();
    }
}

// A header with a megabyte of blanks after "charset=" decides at once.
TEST(ParseHostile, MegabyteOfBlanksInTheCharsetHeader) {
    // 1 << 20 is 1,048,576 blanks. A ";" after them gives an empty label; a label after them is
    // still found. The third call puts a quote and a second run of blanks between "charset=" and
    // the label, and decoding must still use that label. The last call has an empty label, so
    // decoding falls back and still reads the body's UTF-8.
    const QString blanks(1 << 20, QChar(' '));
    EXPECT_EQ(monitor::CharsetLabel("text/html; charset=" + blanks + ";"), "");
    EXPECT_EQ(monitor::CharsetLabel("text/html; charset=" + blanks + "windows-1251"), "windows-1251");
    EXPECT_EQ(monitor::DecodePage("\xcf\xf0\xe8", "text/html; charset=" + blanks + "\"" + blanks + "windows-1251"),
              QString::fromUtf8("При"));
    EXPECT_EQ(monitor::DecodePage("caf\xc3\xa9", "text/html; charset=" + blanks + ";"), QString::fromUtf8("café"));
}

// The resolver's own way gives what QUrl gives, for links made of the
// pieces that matter to resolution, against several kinds of base: among
// them hosts QUrl rewrites (numeric, hex, octal, short), base paths with
// dot segments, links of a query or a fragment alone, and links whose first
// segment holds a colon.
TEST(LinkResolver, GivesWhatQUrlGives) {
    // Compares LinkResolver::Resolve with monitor::ResolveUrl, which takes a QUrl base, over many
    // bases and links. The random helper joins between 0 and most pieces drawn with repeats.
    std::mt19937 rng(20260416);
    auto random = [&](const QStringList& pieces, int most) {
        QString text;
        for (int k = std::uniform_int_distribution<int>(0, most)(rng); k > 0; --k)
            text += pieces[std::uniform_int_distribution<int>(0, int(pieces.size()) - 1)(rng)];
        return text;
    };
    const QStringList hostPieces = {"h", "example", ".", "127", "1", "0x7f", "0X7F", "0", "017", "255", "256",
                                    "0x", "a", "9", "-", "00", "4294967295", "4294967296", QString(60, u'q')};
    const QStringList pathPieces = {"/", "./", "../", ".", "..", "a", "b", "//", "%2E", "%2e%2E", "x.htm", ";", ":"};
    QStringList bases = {kBase, "http://h.example", "http://h.example/", "https://h.example:8080/a/list.php?page=1",
                         "http://H.Example/A/b", "http://h.example/a/b/c/", "http://u:p@h.example/a/",
                         "http://h.example/%7Ea/b%20c/d", "ftp://h.example/a/", "http://h.example/a?x#f",
                         "http://127.1/a/./b/../c", "http://0x7f/", "http://017700000001/x/../?q",
                         "http://h.example/a/../../b/./", "http://h.example/.", "http://h.example/a/..?q=1",
                         "http://h.example/%2E/b/%2E%2E/c", "http://1.2.3.4:81/a/b"};
    // The hand-picked bases come first; chosen marks where the 300 random ones begin, so the loop
    // below can give the hand-picked ones more links.
    const qsizetype chosen = bases.size();
    for (int i = 0; i < 300; ++i) {
        const QString host = random(hostPieces, 5);
        // An empty random host becomes "h", since a URL needs a host; every fourth random base
        // also gets a query.
        bases.append("http://" + (host.isEmpty() ? QStringLiteral("h") : host) + "/" + random(pathPieces, 6) +
                     (i % 4 == 0 ? "?q=1" : ""));
    }
    const QStringList pieces = {"/",  "./", "../", ".", "..", "a", "B", "x.htm", "?", "#", "=", "&", ":", "@",
                                "http://", "https://", "o.example", "O.example", ":80", ":080", "//", "%41",
                                "%", " ", "'", "(", "~", "-", "_", "+", "\u00e9", "[", "xn--p", "mailto:", ";", "!",
                                "127.1", "0x7f", "017", "1.2.3.4", "0", "%2E", "2:", "my_page:", "1a:"};
    const QStringList schemeLike = {"2", "my_page", "a_b", "1a", "_", "x", "a.b", "A+1", "-a", ""};
    // Two links in three of any pieces, the third of one of the shapes.
    auto link = [&](int i) -> QString {
        // For i divisible by 3 one of four shapes is drawn: a query alone, a fragment alone, a
        // scheme-like prefix with a colon, or an absolute http or https link with a random host,
        // with or without ":80".
        switch (i % 3 ? -1 : std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0: return "?" + random(pieces, 4);
        case 1: return "#" + random(pieces, 4);
        case 2: return schemeLike[std::uniform_int_distribution<int>(0, int(schemeLike.size()) - 1)(rng)] + ":" +
                       random(pieces, 4);
        case 3: return (rng() % 2 ? "http://" : "https://") + random(hostPieces, 4) + (rng() % 3 ? "/" : ":80/") +
                       random(pieces, 3);
        default: return random(pieces, 8);
        }
    };
    int itself = 0, compared = 0;
    for (qsizetype n = 0; n < bases.size(); ++n) {
        const QString& b = bases[n];
        const monitor::LinkResolver resolver(b);
        const QUrl base(b, QUrl::TolerantMode);
        // Each hand-picked base gets 30000 links and each random base 300, so compared ends at
        // chosen * 30000 + 300 * 300.
        for (int i = n < chosen ? 30000 : 300; i > 0; --i) {
            const QString l = link(i);
            ++compared;
            // itself counts the links ResolvesItself accepts; Resolve must match ResolveUrl
            // whichever way it takes.
            if (resolver.ResolvesItself(l)) ++itself;
            ASSERT_EQ(resolver.Resolve(l), monitor::ResolveUrl(base, l)) << b.toStdString() << " + " << l.toStdString();
        }
    }
    // More than a fifth of all compared links must take the quick way; then, for three plain
    // bases, each listed link must be one the resolver handles itself.
    EXPECT_GT(itself, compared / 5);  // the quick way is taken for many of them
    for (const char* b : {kBase, "http://news.example.com/index/list.htm", "http://h.example/a/./b/../c"}) {
        const monitor::LinkResolver plain(QString::fromLatin1(b));
        for (const char* link : {"x.htm", "../i/1", "/c.htm", "http://o.example/1", "?p=2", "a/./b/../c#top",
                                 "2:foo.html", "my_page:x.html", "http://10.0.0.1/x"})
            EXPECT_TRUE(plain.ResolvesItself(QString::fromLatin1(link))) << b << " + " << link;
    }
}

// What the comparison above takes from QUrl, spelled out for the shapes
// where the two once parted.
TEST(LinkResolver, HostsAndDotSegmentsAsQUrlWritesThem) {
    // Each case is checked twice, through the resolver and through ResolveUrl, against the same
    // written result: numeric, hex and octal hosts become dotted quads, and a base's dot segments
    // are removed before a query, fragment or relative file is joined.
    struct Case {
        const char* base;
        const char* link;
        const char* url;
    };
    for (const Case& c : std::initializer_list<Case>{
             {kBase, "http://127.1/a", "http://127.0.0.1/a"},
             {kBase, "https://0x7f/", "https://0.0.0.127/"},
             {kBase, "http://017700000001:8080/x", "http://127.0.0.1:8080/x"},
             {kBase, "http://2130706433/", "http://127.0.0.1/"},
             {kBase, "http://192.168.0.1/x", "http://192.168.0.1/x"},
             {kBase, "http://1.example/x", "http://1.example/x"},
             {"http://h.example/a/./b/../c/d.htm", "?p=2", "http://h.example/a/c/d.htm?p=2"},
             {"http://h.example/a/../../b/", "?p=2#top", "http://h.example/b/?p=2#top"},
             {"http://h.example/a/./b/../c/d.htm", "e.htm", "http://h.example/a/c/e.htm"},
         }) {
        const monitor::LinkResolver resolver(QString::fromLatin1(c.base));
        EXPECT_EQ(resolver.Resolve(QString::fromLatin1(c.link)), QString::fromLatin1(c.url)) << c.base << " + " << c.link;
        EXPECT_EQ(monitor::ResolveUrl(QUrl(QString::fromLatin1(c.base)), QString::fromLatin1(c.link)),
                  QString::fromLatin1(c.url)) << c.base << " + " << c.link;
    }
}

// --- Hostile pages: each ends with the results the patterns define. ---

TEST(ParseHostile, SixteenMegabytesOfUnclosedAnchors) {
    // The unit is 18 characters, so the page repeats it 16,777,216 / 18 = 932,067 times. No "</a>"
    // ever appears, so no anchor closes and the parse must end with no links.
    const QString unit = "<a href=\"x.htm\">T ";
    const QString page = unit.repeated((16 << 20) / unit.size());
    EXPECT_TRUE(Parse(page).isEmpty());
}

// 1 << 20 openings precede the single href; exactly one link must come out, with the plain
// relative URL and title, not one per opening.
TEST(ParseHostile, ManyAnchorStartsInOneTag) {
    const QString page = QString("<a ").repeated(1 << 20) + "href=x>T</a>";
    const LinkList links = Parse(page);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].Url, kDir + "x");
    EXPECT_EQ(links[0].Title, "T");
}

TEST(ParseHostile, LongRunOfSlashesBeforeTheRealLink) {
    // The engine gives up on the slashes and would miss the second href.
    const QString anchor = "<a data=\"href=" + QString(u'/').repeated(100000) + "-\" href=\"ok.htm\">T</a>";
    // The "href=" inside the data attribute runs into 100,000 slashes and then "-"; FindLink must
    // still report the position of the real href that follows.
    EXPECT_EQ(monitor::FindLink(anchor).pos, anchor.indexOf("href=\"ok"));
    const LinkList links = Parse(anchor);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].Url, kDir + "ok.htm");
}

TEST(ParseHostile, LongSpaceRunAfterHref) {
    // Four million blanks after "href=" are skipped before the unquoted link, and the link and
    // title must still be found.
    const LinkList links = Parse("<a href=" + QString(4'000'000, u' ') + "x.htm>T</a>");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].Url, kDir + "x.htm");
    EXPECT_EQ(links[0].Title, "T");
}

TEST(ParseHostile, AMillionAmpersandsThatBeginNoReference) {
    // Each "&" is looked at once, whatever stands before it.
    const QString text = "&amp;" + QString("Q&A ").repeated(1'000'000) + "&lt;";
    // Title: "&amp;" becomes "&", the million "Q&A " stay as text, "&lt;" becomes "<", and the
    // decoded title is cut to the column. The URL keeps each "&" that begins no reference, so it
    // starts "x?a&ba&b".
    const LinkList links = Parse("<a href=\"x?" + QString("a&b").repeated(1'000'000) + "&amp;\">" + text + "</a>");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].Title, ("&" + QString("Q&A ").repeated(1'000'000) + "<").left(data::kNewsTextLength));
    EXPECT_TRUE(links[0].Url.startsWith(kDir + "x?a&ba&b"));
}

TEST(ParseHostile, AnchorOfTenMillionCharacters) {
    // The engine's lazy ".*?" gives up on a span this long.
    const LinkList links = Parse("<a href=\"x.htm\">" + QString(10'000'000, u'z') + "</a>");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].Title, QString(data::kNewsTextLength, u'z'));
}

TEST(ParseHostile, BinaryBytesAroundAnAnchor) {
    // sizeof raw - 1 drops only the terminating zero, so the embedded zero bytes stay in the body.
    // A mebibyte of seeded random bytes follows; it may hold more anchors, hence at least one
    // link, with the first taken from the written anchor.
    static const char raw[] = "\x00\xff\xfe<a href=\"x.htm\">T\x01\x93</a>\x00\x81";
    QByteArray body(raw, sizeof raw - 1);
    std::mt19937 rng(7);
    QByteArray noise(1 << 20, '\0');
    for (char& b : noise) b = char(rng());
    body += noise;
    // An empty content type leaves the decoder to choose from the bytes alone.
    const LinkList links = Parse(monitor::DecodePage(body, QString()));
    ASSERT_GE(links.size(), 1);
    EXPECT_EQ(links[0].Url, kDir + "x.htm");
    EXPECT_EQ(links[0].Title, QString::fromUtf8("T\x01\xE2\x80\x9C"));  // 0x93 read as Windows-1252
}

TEST(ParseSteps, ResolveLinkIgnoresAnEmptyText) {
    LinkList links;
    // The last argument is an empty message callback; an empty link text adds nothing to the list.
    monitor::ResolveLink(QString(), "T", monitor::ParseSite(kBase, kSite), links, {});
    EXPECT_TRUE(links.isEmpty());
    // A text that cleans down to nothing is the base itself.
    monitor::ResolveLink(u"\"\">", "T", monitor::ParseSite(kBase, kSite), links, {});
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].Url, kBase);
}

// Links come out in anchor-list order, so the anchor already held gives the first link and the new
// page's anchor the second.
TEST(ParseSteps, ExtractLinksRunsOverTheWholeAnchorList) {
    // The anchor list is the crawler's: what it already holds is parsed too.
    monitor::AnchorList anchors = {u"<a href=\"old.htm\">Old</a>"};
    LinkList links;
    monitor::ExtractAnchors("<a href=\"new.htm\">New</a>", monitor::ParseSite(kBase, kSite), anchors, links, {});
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].Title, "Old");
    EXPECT_EQ(links[1].Title, "New");
}

// Every third link is an absolute address titled "News"; the rest are relative "../i/./N" links
// titled "Item N". The reserve of 32 characters a line is a rough size for one line.
TEST(ParseSteps, LargePageGivesEveryLinkAndTheKeptListsGiveItAgain) {
    // Large enough that the lists take their room in huge pages.
    constexpr int kMany = 300'000;
    QString page;
    page.reserve(kMany * 32);
    for (int i = 0; i < kMany; ++i)
        page += (i % 3 == 0 ? QStringLiteral("<a href=\"http://o.example/%1\">News</a>\n")
                            : QStringLiteral("<a href=\"../i/./%1\">Item %1</a>\n")).arg(i);
    const monitor::ParseSite site(kBase, kSite);
    const QUrl base(kBase);
    // The crawler empties its lists after each visit and keeps their room.
    monitor::AnchorList anchors;
    LinkList links;
    // The same page parsed twice into lists that are cleared in between; the second visit must
    // give the same count and links, so nothing from the first visit is left over.
    for (int visit = 0; visit < 2; ++visit) {
        monitor::ExtractAnchors(page, site, anchors, links, {});
        ASSERT_EQ(links.size(), kMany);
        for (int i : {0, 1, 2, kMany / 2, kMany - 1}) {
            const QString link = i % 3 == 0 ? QStringLiteral("http://o.example/%1").arg(i) : QStringLiteral("../i/./%1").arg(i);
            // Spot checks at the first three indexes, the middle and the last: the resolved URL
            // must equal ResolveUrl on the written link, and the title and site must match.
            EXPECT_EQ(links[i].Url, monitor::ResolveUrl(base, link)) << i;
            EXPECT_EQ(links[i].Title, i % 3 == 0 ? QStringLiteral("News") : QStringLiteral("Item %1").arg(i)) << i;
            EXPECT_EQ(links[i].Site, kSite);
        }
        anchors.clear();
        links.clear();
    }
}

// --- Decoding ---

struct DecodeCase {
    // As with PageCase, braced values fill name, body, content type and expected text in order;
    // the friend PrintTo is not a member.
    const char* name;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    QByteArray body;
    QString contentType;
    QString text;
};

class DecodePage : public ::testing::TestWithParam<DecodeCase> {};

// DecodePage takes the raw body and the Content-Type header and must give exactly the expected
// text.
TEST_P(DecodePage, ReadsTheDeclaredCharacterSet) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(monitor::DecodePage(c.body, c.contentType), c.text);
}

// Cases, as their names and results show: a header label wins over a meta tag, a meta tag is used
// when the header has none, gb2312 is read as GBK, an unknown label falls through to the UTF-8
// check, utf-16 in a meta tag is read as UTF-8, invalid or truncated UTF-8 and an ISO-8859-1 label
// are read as Windows-1252, and an empty body gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Charsets, DecodePage,
    ::testing::Values(
        DecodeCase{"HeaderCharset", "\xcf\xf0\xe8", "text/html; charset=windows-1251", QString::fromUtf8("При")},
        DecodeCase{"HeaderQuotedAndCased", "\xc3\xa9", "text/html; Charset=\"UTF-8\"", QString::fromUtf8("é")},
        DecodeCase{"HeaderBeatsMeta", "<meta charset=\"gbk\">\xcf\xf0", "text/html;charset=windows-1251",
                   QString::fromUtf8("<meta charset=\"gbk\">Пр")},
        DecodeCase{"MetaCharset", "<html><meta charset=\"gbk\"><a>\xd6\xd0\xce\xc4</a>", "text/html",
                   QString::fromUtf8("<html><meta charset=\"gbk\"><a>中文</a>")},
        DecodeCase{"MetaHttpEquiv",
                   "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">\x93\xfa\x96\x7b", "",
                   QString::fromUtf8("<META HTTP-EQUIV=\"Content-Type\" "
                                     "CONTENT=\"text/html; charset=Shift_JIS\">日本")},
        DecodeCase{"Gb2312ReadAsGbk", "<meta charset=gb2312>\x81\x40", "",
                   QString::fromUtf8("<meta charset=gb2312>丂")},
        DecodeCase{"UnknownCharsetFallsThrough", "\xc3\xa9", "text/html; charset=bogus", QString::fromUtf8("é")},
        DecodeCase{"MetaUtf16MeansUtf8", "<meta charset=utf-16>\xc3\xa9", "",
                   QString::fromUtf8("<meta charset=utf-16>é")},
        DecodeCase{"ValidUtf8", "caf\xc3\xa9", "", QString::fromUtf8("café")},
        DecodeCase{"InvalidUtf8IsWindows1252", "\x93x\x94 caf\xe9", "", QString::fromUtf8("“x” café")},
        DecodeCase{"TruncatedUtf8IsWindows1252", "ab\xc3", "", QString::fromUtf8("abÃ")},
        DecodeCase{"Latin1LabelReadAsWindows1252", "\x80", "text/html; charset=ISO-8859-1", QString::fromUtf8("€")},
        DecodeCase{"Empty", "", "", ""}),
    testsupport::CaseName());

}  // namespace
