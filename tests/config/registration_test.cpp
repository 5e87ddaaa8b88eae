// Site registration on a real embedded database: stored names, news and
// overflow tables, the rows written, and what a failing statement leaves.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "config/registration.h"
#include "support/printing.h"
#include "support/fixtures.h"

namespace {

using config::RegistrationPath;
// Shorthand for the two registration paths. Per the naming cases below, the address box keeps a
// name that already starts with lower-case "marl", while the dialog puts "marl" in front of every
// name.
constexpr RegistrationPath kBox = RegistrationPath::AddressBox;
constexpr RegistrationPath kDialog = RegistrationPath::Dialog;

class RegistrationTest : public testsupport::DatabaseTest {
protected:
    // One registration as a caller makes it; returns the stored name.
    QString Register(RegistrationPath path, const QString& name, QString url = QString()) {
        if (url.isEmpty()) url = QStringLiteral("http://site%1.test/").arg(++urls_);
        QString n = config::PrefixedName(name, path);
        config::Register(db, n, url);
        return n;
    }
    // Firebird keeps unquoted identifiers in upper case in RDB$RELATIONS, so the name is
    // upper-cased before matching. Exactly one row counts as present.
    bool TableExists(const QString& name) {
        return Column("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '" + name.toUpper() + "'") ==
               QStringList{"1"};
    }
    // Counts the generated addresses, so two defaulted registrations never share a URL.
    int urls_ = 0;
};

// One naming case. label names the case in test output. setup runs before any registration. names
// lists each registration's path and typed name, in order. stored holds the expected stored names,
// one per entry in names.
struct NamingCase {
    const char* label;
    friend void PrintTo(const NamingCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    std::vector<const char*> setup;  // statements run first
    std::vector<std::pair<RegistrationPath, QString>> names;
    QStringList stored;  // one per registration
};

class NamingTest : public RegistrationTest, public ::testing::WithParamInterface<NamingCase> {};

// Checks every stored name in registration order. Each one has its own table and one newest-first
// index. Each also has a WEBNAME row and a REQUESTURL row, whose LOCALID and NEWSID run 1, 2, 3
// and so on, in the order the registrations were made.
TEST_P(NamingTest, GivesEachSiteItsStoredNameTableAndRows) {
    const NamingCase& c = GetParam();
    for (const char* sql : c.setup) Exec(sql);
    QStringList stored;
    for (const auto& [path, name] : c.names) stored << Register(path, name);
    EXPECT_EQ(stored, c.stored);
    for (const QString& s : stored) {
        EXPECT_TRUE(TableExists(s)) << qPrintable(s);
        // Made with the table, so the site's first list need not make it.
        EXPECT_EQ(testsupport::NewestFirstIndexes(db, s), 1) << qPrintable(s);
    }
    EXPECT_EQ(Column("select WEBNAME from WEBNAME order by LOCALID"), stored);
    EXPECT_EQ(Column("select WEBNAME from REQUESTURL order by NEWSID"), stored);
    // Builds the expected ids, so three registrations expect "1", "2", "3".
    QStringList ids;
    for (int i = 1; i <= stored.size(); ++i) ids << QString::number(i);
    EXPECT_EQ(Column("select LOCALID from WEBNAME order by LOCALID"), ids);
    EXPECT_EQ(Column("select NEWSID from REQUESTURL order by NEWSID"), ids);
}

// 200 characters, far beyond the 31-character table-name limit shown by CanNameTable, so the name
// must go to an overflow table.
const QString kLong(200, QLatin1Char('a'));

// The same typed name counts on with 0, then 1. A name that collides only after cleaning or
// through letter case gets an overflow name instead. An overflow name is one above the highest
// ERRORSUM, passing over a taken table such as the one set up as MARLERRORWEB2. "x;drop table
// ITEM" loses its separators and becomes plain table-name text.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamingTest,
    ::testing::Values(
        NamingCase{"FirstSite", {}, {{kDialog, "news"}}, {"marlnews"}},
        NamingCase{"SameNameCounts", {}, {{kDialog, "news"}, {kDialog, "news"}, {kDialog, "news"}},
                   {"marlnews", "marlnews0", "marlnews1"}},
        NamingCase{"DeletedNameNotReused", {"insert into DELETE_WEB values ('marlnews')"}, {{kDialog, "news"}},
                   {"marlnews0"}},
        NamingCase{"DeletedNameInOtherCaseNotReused", {"insert into DELETE_WEB values ('MarlNEWS')"},
                   {{kDialog, "news"}}, {"marlnews0"}},
        NamingCase{"AddressBoxKeepsItsPrefix", {}, {{kBox, "marlin"}}, {"marlin"}},
        NamingCase{"AddressBoxPrefixIsCaseSensitive", {}, {{kBox, "Marlin"}}, {"marlMarlin"}},
        NamingCase{"DialogAlwaysPrefixes", {}, {{kDialog, "marlin"}}, {"marlmarlin"}},
        NamingCase{"PunctuationCollisionOverflows", {}, {{kDialog, "newssite"}, {kDialog, "news-site"}},
                   {"marlnewssite", "marlErrorWeb1"}},
        NamingCase{"CaseCollisionOverflows", {}, {{kDialog, "news"}, {kDialog, "News"}},
                   {"marlnews", "marlErrorWeb1"}},
        NamingCase{"OverflowTakesHighestPlusOne",
                   {"create table marlnews (x Integer)", "insert into ERRORTABLESUM values (4)",
                    "insert into ERRORTABLESUM values (2)"},
                   {{kDialog, "news"}}, {"marlErrorWeb5"}},
        NamingCase{"TakenOverflowNumberIsPassedOver",
                   {"create table marlnews (x Integer)", "create table marlErrorWeb1 (x Integer)",
                    "create table MARLERRORWEB2 (x Integer)"},
                   {{kDialog, "news"}}, {"marlErrorWeb3"}},
        NamingCase{"ApostropheOverflows", {}, {{kDialog, "o'neil"}}, {"marlErrorWeb1"}},
        NamingCase{"NonAsciiOverflows", {}, {{kDialog, QString::fromUtf8("café")}}, {"marlErrorWeb1"}},
        NamingCase{"TooLongOverflows", {}, {{kDialog, kLong}}, {"marlErrorWeb1"}},
        NamingCase{"LongestTableNameIsKept", {}, {{kDialog, QString(27, 'b')}}, {"marl" + QString(27, 'b')}},
        NamingCase{"EmptyAddressBoxName", {}, {{kBox, ""}}, {"marl"}},
        NamingCase{"OnlyRemovedCharacters", {}, {{kDialog, "!!!"}}, {"marl"}},
        NamingCase{"SpacesOnlyThenAgain", {}, {{kDialog, "   "}, {kDialog, "   "}}, {"marl", "marlErrorWeb1"}},
        NamingCase{"SqlInTheName", {}, {{kDialog, "x;drop table ITEM"}}, {"marlxdroptableITEM"}}),
    testsupport::CaseName());

// The REQUESTURL row joins KEYWORD through PROXY into the fixed text "fedabc", and NEWSID is 1.
// The news table has seven columns in the listed order. An ordinary name records nothing in
// ERRORTABLESUM.
TEST_F(RegistrationTest, FirstSiteRowsHoldTheFixedValuesAndTheTableItsColumns) {
    EXPECT_EQ(Register(kDialog, "news", "http://news.test/"), "marlnews");
    EXPECT_EQ(Column("select WEBNAME || '|' || REQUESTURL || '|' || KEYWORD || LINKHEAD || CLASS || BIG5 || SECRECY "
                     "|| PROXY || '|' || NEWSID from REQUESTURL"),
              QStringList{"marlnews|http://news.test/|fedabc|1"});
    EXPECT_EQ(Column("select LOCALID || '|' || WEBNAME || '|' || NEWURL from WEBNAME"),
              QStringList{"1|marlnews|http://news.test/"});
    EXPECT_EQ(Column("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'MARLNEWS' "
                     "order by RDB$FIELD_POSITION"),
              (QStringList{"NEWSID", "NEWSURL", "NEWSTITLE", "DOWNTIME", "FORMWEB", "DOWNDATA", "CLICK"}));
    EXPECT_EQ(Column("select count(*) from ERRORTABLESUM"), QStringList{"0"});
}

// Each overflow adds its number to ERRORTABLESUM. After the overflow "News" records 1, "NEWS"
// takes 1 + 1 = 2.
TEST_F(RegistrationTest, OverflowTableIsRecordedInErrorTableSum) {
    Register(kDialog, "news");
    Register(kDialog, "News");
    EXPECT_EQ(Column("select ERRORSUM from ERRORTABLESUM"), QStringList{"1"});
    EXPECT_EQ(Register(kDialog, "NEWS"), "marlErrorWeb2");
    EXPECT_EQ(Column("select ERRORSUM from ERRORTABLESUM order by ERRORSUM"), (QStringList{"1", "2"}));
}

// Only a leading full stop gets a "z" in front, so ".example.com/x" becomes "z.example.com/x". A
// leading space, or a full stop after the scheme, is left alone. Both tables store the same text.
TEST_F(RegistrationTest, OnlyAUrlBeginningWithAFullStopIsChanged) {
    Register(kDialog, "a", ".example.com/x");
    Register(kDialog, "b", "http://.example.com");
    Register(kDialog, "c", " .example.com");
    EXPECT_EQ(Column("select REQUESTURL from REQUESTURL order by NEWSID"),
              (QStringList{"z.example.com/x", "http://.example.com", " .example.com"}));
    EXPECT_EQ(Column("select NEWURL from WEBNAME order by LOCALID"),
              (QStringList{"z.example.com/x", "http://.example.com", " .example.com"}));
}

// Quotes and SQL text in the address are stored exactly as typed, and ITEM still has no rows
// afterwards.
TEST_F(RegistrationTest, QuotesInTheUrlAreStoredAsTyped) {
    const QString url = "http://q.test/it's?x=');drop table ITEM;--\"";
    Register(kDialog, "q", url);
    EXPECT_EQ(Column("select REQUESTURL from REQUESTURL"), QStringList{url});
    EXPECT_EQ(Column("select count(*) from ITEM"), QStringList{"0"});
}

// With marlnews and every overflow name up to kOverflowTries already taken, Register throws
// DbError. It writes no row to REQUESTURL, WEBNAME or ERRORTABLESUM.
TEST_F(RegistrationTest, FailedOverflowCreationLeavesNoRows) {
    Exec("create table marlnews (x Integer)");
    for (int i = 1; i <= config::kOverflowTries; ++i) Exec(QString("create table marlErrorWeb%1 (x Integer)").arg(i));
    QString name = "marlnews", url = "http://news.test/";
    EXPECT_THROW(config::Register(db, name, url), platform::db::DbError);
    EXPECT_EQ(Column("select count(*) from REQUESTURL"), QStringList{"0"});
    EXPECT_EQ(Column("select count(*) from WEBNAME"), QStringList{"0"});
    EXPECT_EQ(Column("select count(*) from ERRORTABLESUM"), QStringList{"0"});
}

// The news table is created before the rows, so a 3000-character address fails at its REQUESTURL
// row and the table stays. The name argument holds the working name Register had reached when it
// threw.
TEST_F(RegistrationTest, OverlongUrlFailsAtItsRowAndLeavesOnlyTheTable) {
    QString name = "marlnews", url = "http://long.test/" + QString(3000, 'x');
    EXPECT_THROW(config::Register(db, name, url), platform::db::DbError);
    EXPECT_EQ(name, "marlnews");  // the working text reached
    EXPECT_EQ(Column("select count(*) from REQUESTURL"), QStringList{"0"});
    EXPECT_EQ(Column("select count(*) from WEBNAME"), QStringList{"0"});
    EXPECT_TRUE(TableExists("marlnews"));
}

TEST_F(RegistrationTest, FailedSiteRowTakesBackTheMonitoredUrl) {
    // A WEBNAME table whose URL column is too short for the URL.
    Exec("drop table WEBNAME");
    Exec("create table WEBNAME (LOCALID Integer, WEBNAME VarChar(500), NEWURL VarChar(20))");
    Register(kDialog, "short", "http://s.test/");
    QString name = "marllong", url = "http://a-much-longer-address.test/";
    EXPECT_THROW(config::Register(db, name, url), platform::db::DbError);
    EXPECT_EQ(Column("select WEBNAME from REQUESTURL"), QStringList{"marlshort"});
    EXPECT_EQ(Column("select WEBNAME from WEBNAME"), QStringList{"marlshort"});
}

// With the connection closed, Register reports the failure as DbError.
TEST_F(RegistrationTest, DatabaseGoneIsAnErrorNotACrash) {
    db.Disconnect();
    QString name = "marlnews", url = "http://news.test/";
    EXPECT_THROW(config::Register(db, name, url), platform::db::DbError);
}

// The optional callback runs after the news table exists and before any REQUESTURL row is written.
TEST_F(RegistrationTest, PauseHookRunsBetweenTheTableAndTheRows) {
    QString name = "marlnews", url = "http://news.test/";
    bool ran = false;
    config::Register(db, name, url, [&] {
        ran = true;
        EXPECT_TRUE(TableExists("marlnews"));
        EXPECT_EQ(Column("select count(*) from REQUESTURL"), QStringList{"0"});
    });
    EXPECT_TRUE(ran);
}

// A space, hyphen, full stop and slash are among the removed characters. An apostrophe, digits, é
// and a tab are kept, which is why those names fall through to CanNameTable's checks.
TEST(CleanedName, RemovesTheThirtyTwoCharactersAndKeepsTheRest) {
    EXPECT_EQ(config::CleanedName("`~!@#$%^&*()-+=_\\|[]{};:\",<>?. /"), "");
    EXPECT_EQ(config::CleanedName(QString::fromUtf8("a'B9é\tc")), QString::fromUtf8("a'B9é\tc"));
    EXPECT_EQ(config::CleanedName("marl news-site.com/x"), "marlnewssitecomx");
}

// marl followed by 27 letters (31 characters) passes, and marl followed by 28 letters fails. An
// apostrophe or a non-ASCII letter fails. "news" is rejected while "marlnews" is accepted.
TEST(CanNameTable, AcceptsOnlyPlainIdentifiersFirebirdTakes) {
    EXPECT_TRUE(config::CanNameTable("marlnews"));
    EXPECT_TRUE(config::CanNameTable("marl" + QString(27, 'x')));
    EXPECT_FALSE(config::CanNameTable("marl" + QString(28, 'x')));
    EXPECT_FALSE(config::CanNameTable("marlo'neil"));
    EXPECT_FALSE(config::CanNameTable(QString::fromUtf8("marlcafé")));
    EXPECT_FALSE(config::CanNameTable("news"));
}

// One address, and the name expected from it. label names the case in test output.
struct UrlName {
    const char* label;
    friend void PrintTo(const UrlName& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* url;
    const char* name;
};

class SiteNameTest : public ::testing::TestWithParam<UrlName> {};

TEST_P(SiteNameTest, TakesTheNameFromTheUrl) {
    EXPECT_EQ(config::SiteNameFromUrl(GetParam().url), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteNameTest,
    ::testing::Values(UrlName{"WwwHost", "http://www.example.com/", "example"},
                      UrlName{"TwoLabelsAndDomain", "http://news.example.com/", "news"},
                      UrlName{"WwwAndOneLabel", "http://www.example/", ""},
                      UrlName{"WwwInCapitals", "http://WWW.Example.com/", "Example"},
                      UrlName{"WwwMixedCase", "http://Www.example.com/", "Www"},
                      UrlName{"WwwOnlyInThePath", "http://news.example.com/www/a", "example"},
                      UrlName{"NumericHost", "http://127.0.0.1:8080/page.html", "127"},
                      UrlName{"FirstDotInThePath", "http://intranet/page.html", "intranet/page"},
                      UrlName{"DotBeforeTheHost", "http.://x/", ""}),
    testsupport::CaseName());

}  // namespace
