// The news-table upkeep on a real database: the purge of deleted sites and
// the trim of the tables that outgrew their bound.

#include <gtest/gtest.h>

#include "data/schema.h"
#include "news/upkeep.h"
#include "news_fixture.h"
#include "shell/U_Sec.h"
#include "support/fixtures.h"
#include "support/printing.h"

namespace {

// Fixture helpers that build news tables, sites and keywords straight through SQL, so each test
// sets up only the rows the upkeep reads.
class UpkeepTest : public testsupport::DatabaseTest {
protected:
    void Table(const QString& name) { Exec("create table " + name + " " + data::NewsTableColumnsSql()); }
    // Inserts ids from..to inclusive in batches of at most 10000 ids; for example, 1..25000 runs
    // as 1..10000, 10001..20000 and 20001..25000.
    void Rows(const QString& table, int from, int to) {
        for (int start = from; start <= to; start += 10000)
            Exec(newstest::InsertRowsSql(table, start, std::min(to, start + 9999)));
    }
    // Registers a site in WEBNAME; the trim only looks at tables named by a WEBNAME row.
    void Site(int id, const QString& name) {
        Exec(QString("insert into WEBNAME (LOCALID, WEBNAME, NEWURL) values (%1, '%2', 'http://x.test/')").arg(id).arg(name));
    }
    void Keyword(int id, const QString& site) {
        Exec(QString("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (%1, 'k%1', '%2', '1')").arg(id).arg(site));
    }
    // The name is upper-cased because the system table stores unquoted identifiers in upper case,
    // so 'marlgone' is found as MARLGONE.
    bool TableExists(const QString& name) {
        return !Column("select rdb$relation_name from rdb$relations where rdb$relation_name = '" + name.toUpper() + "'")
                    .isEmpty();
    }
    // Lowest id, highest id and count of a table.
    QString Span(const QString& table) {
        // Rows 1..3 give "1..3 3"; the bound tests compare this one string.
        return Column("select min(NEWSID) || '..' || max(NEWSID) || ' ' || count(*) from " + table).value(0);
    }
};

TEST_F(UpkeepTest, PurgeDropsDeletedTablesAndTheirKeywordsOnly) {
    Table("marlgone");
    Table("marlkept");
    Rows("marlkept", 1, 3);
    Keyword(1, "marlgone");
    Keyword(2, "marlmissing");
    Keyword(3, "marlkept");
    Keyword(4, "");
    // Keyword matching goes by the exact name: this row stays although its name differs from
    // marlgone only in case.
    Keyword(5, "marlGONE");  // another name
    Exec("insert into DELETE_WEB (DELETE_WEB_NAME) values ('marlgone')");
    Exec("insert into DELETE_WEB (DELETE_WEB_NAME) values ('marlmissing')");  // no such table
    // A name that is not a plain identifier drops nothing: marlkept still reads 1..3 afterwards.
    Exec("insert into DELETE_WEB (DELETE_WEB_NAME) values ('marl x; drop table marlkept')");
    Exec("insert into NEW_URL (NEW_URL) values ('x')");

    // A site listed in DELETE_WEB loses its keywords even without a table (keyword 2); the purge
    // also empties DELETE_WEB and NEW_URL.
    news::PurgeDeletedSites(db);
    EXPECT_FALSE(TableExists("marlgone"));
    EXPECT_TRUE(TableExists("marlkept"));
    EXPECT_EQ(Span("marlkept"), "1..3 3");
    EXPECT_EQ(Column("select TIEM_NUM from ITEM order by TIEM_NUM"), (QStringList{"3", "4", "5"}));
    EXPECT_EQ(Column("select count(*) from DELETE_WEB"), QStringList{"0"});
    EXPECT_EQ(Column("select count(*) from NEW_URL"), QStringList{"0"});
}

// As the code checks it, an empty name drops no table and removes only the keyword whose site name
// is empty, so keyword 2 of marlkept remains.
TEST_F(UpkeepTest, AnEmptyNameDropsNothingButDeletesTheKeywordsOfEverySite) {
    Table("marlkept");
    Keyword(1, "");
    Keyword(2, "marlkept");
    Exec("insert into DELETE_WEB (DELETE_WEB_NAME) values ('')");
    news::PurgeDeletedSites(db);
    EXPECT_TRUE(TableExists("marlkept"));
    EXPECT_EQ(Column("select TIEM_NUM from ITEM"), QStringList{"2"});
    EXPECT_EQ(Column("select count(*) from DELETE_WEB"), QStringList{"0"});
}

// Dropping ITEM makes the keyword deletion throw after the table is already gone, yet DELETE_WEB
// keeps its name, so the names are cleared only after every other step succeeds.
TEST_F(UpkeepTest, AFailingKeywordDeletionLeavesTheNamesForNextTime) {
    Table("marlgone");
    Exec("insert into DELETE_WEB (DELETE_WEB_NAME) values ('marlgone')");
    Exec("drop table ITEM");
    EXPECT_THROW(news::PurgeDeletedSites(db), platform::db::DbError);
    EXPECT_FALSE(TableExists("marlgone"));
    EXPECT_EQ(Column("select DELETE_WEB_NAME from DELETE_WEB"), QStringList{"marlgone"});
}

// The name feeds the printed case and the generated test name; rows is how many ids to insert and
// after is the expected Span.
struct TrimCase {
    const char* name;
    friend void PrintTo(const TrimCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    int rows;
    const char* after;
};

class TrimTest : public UpkeepTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimTest, KeepsTheNewestIdsOfATableThatOutgrewTheBound) {
    Table("marlsite");
    Site(1, "marlsite");
    Rows("marlsite", 1, GetParam().rows);
    news::TrimNewsTables(db);
    EXPECT_EQ(Span("marlsite"), GetParam().after);
}

// The bound is 2001 rows: 2000 and 2001 rows stay untouched, while 3000 rows lose the 999 lowest
// ids and keep 1000..3000.
INSTANTIATE_TEST_SUITE_P(Sizes, TrimTest,
                         ::testing::Values(TrimCase{"Rows2000", 2000, "1..2000 2000"},
                                           TrimCase{"Rows2001", 2001, "1..2001 2001"},
                                           TrimCase{"Rows3000", 3000, "1000..3000 2001"}),
                         testsupport::CaseName());

// After the first trim the table holds 1000..3000; adding 3001..4000 gives 3001 rows, and the
// second trim cuts back to the newest 2001, 2000..4000.
TEST_F(UpkeepTest, LaterTrimsHoldTheTableAtItsBound) {
    Table("marlsite");
    Site(1, "marlsite");
    Rows("marlsite", 1, 3000);
    news::TrimNewsTables(db);
    Rows("marlsite", 3001, 4000);
    news::TrimNewsTables(db);
    EXPECT_EQ(Span("marlsite"), "2000..4000 2001");
}

// The two sites with no table are passed over without stopping the loop, so the last site is still
// trimmed.
TEST_F(UpkeepTest, AMissingTableInTheMiddleIsSkipped) {
    for (const char* t : {"marlfirst", "marllast"}) {
        Table(t);
        Rows(t, 1, 2500);
    }
    Site(1, "marlfirst");
    Site(2, "marlmissing");
    Site(3, "marl-odd");
    Site(4, "marllast");
    // The return is the number of deleted rows: 2500 rows minus 2001 kept is 499 for each of the
    // two tables.
    EXPECT_EQ(news::TrimNewsTables(db), 2 * 499);
    EXPECT_EQ(Span("marlfirst"), "500..2500 2001");
    EXPECT_EQ(Span("marllast"), "500..2500 2001");
}

TEST_F(UpkeepTest, ANewsTableGetsOneNewestFirstIndex) {
    Table("marlsite");
    Rows("marlsite", 1, 10);
    const QString count = "select count(*) from RDB$INDICES where RDB$RELATION_NAME = 'MARLSITE'";
    news::EnsureNewestFirstIndex(db, "marlsite");
    // A second call, with the name in another case, finds the existing index and adds none; a name
    // with a space is refused before any SQL runs.
    news::EnsureNewestFirstIndex(db, "marlSite");
    EXPECT_EQ(Column(count), QStringList{"1"});
    EXPECT_THROW(news::EnsureNewestFirstIndex(db, "marl site"), std::invalid_argument);
    // The table is still dropped whole by the purge.
    Exec("insert into DELETE_WEB (DELETE_WEB_NAME) values ('marlsite')");
    news::PurgeDeletedSites(db);
    EXPECT_FALSE(TableExists("marlsite"));
    // Dropping the table also removes its index, so the count falls back to zero.
    EXPECT_EQ(Column(count), QStringList{"0"});
}

TEST_F(UpkeepTest, ClearNewUrlEmptiesTheTable) {
    Exec("insert into NEW_URL (NEW_URL) values ('a')");
    news::ClearNewUrl(db);
    EXPECT_EQ(Column("select count(*) from NEW_URL"), QStringList{"0"});
    news::ClearNewUrl(db);  // empty already
}

class WindowUpkeepTest : public newstest::ShownNewsTest {};

// Activation runs the purge. The shutdown button trims marlbig from 2500 rows to 500..2500, then
// hides the window and F_Sec.
TEST_F(WindowUpkeepTest, ActivationPurgesAndTheShutdownTrimsThenCloses) {
    AddSite(1, "marlbig", "http://big.test/");
    Rows("marlbig", 1, 2500);
    Exec("create table marlgone " + data::NewsTableColumnsSql());
    Exec("insert into DELETE_WEB (DELETE_WEB_NAME) values ('marlgone')");
    w->FormActivate();
    EXPECT_TRUE(Column("select rdb$relation_name from rdb$relations where rdb$relation_name = 'MARLGONE'").isEmpty());
    EXPECT_EQ(Column("select count(*) from DELETE_WEB"), QStringList{"0"});

    w->SpeedButton4Click();
    EXPECT_EQ(Column("select min(NEWSID) || ' ' || count(*) from marlbig"), QStringList{"500 2001"});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->F_Sec->isVisible());
}

}  // namespace
