// The crawler's storing on a real database: first and later visits, the
// skip flags, keyword tags, counts, the work queue, and hostile values.

#include "monitor/storage.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/printing.h"

#include "config/sites.h"
#include "data/schema.h"
#include "monitor/ThreeUnit2.h"
#include "monitor/webman.h"
#include "news/news_fixture.h"
#include "news/upkeep.h"
#include "support/fixtures.h"

namespace monitor {
void PrintTo(const PageLink& l, std::ostream* os);
}

namespace {

using monitor::LinkList;
using monitor::PageLink;

constexpr const char* kSite = "marlnews";

class StorageTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        MakeSiteTable(kSite);
        settings.form = &form;
        settings.linkPauseMs = 0;
    }
    void MakeSiteTable(const QString& name) { Exec("create table " + name + " " + data::NewsTableColumnsSql()); }
    void StoreRow(const QString& table, int id, const QString& url) {
        platform::db::Query q(db);
        q.SetSQL("insert into " + table + " (NEWSID, NEWSURL, NEWSTITLE) values (:i, :u, 'old')");
        q.ParamByName("i").SetInteger(id);
        q.ParamByName("u").SetString(url);
        q.ExecSQL();
    }
    // "id url" of every row in id order.
    QStringList Rows(const QString& table = kSite) {
        return Column("select NEWSID || ' ' || NEWSURL from " + table + " order by NEWSID");
    }
    static LinkList Links(const QStringList& urls, const QString& title = "t") {
        LinkList l;
        for (const QString& u : urls) l.append({u, kSite, title});
        return l;
    }
    // A crawler driven from the test's thread; its steps run at once.
    std::unique_ptr<mymath> Crawler() {
        auto m = std::make_unique<mymath>(settings);
        m->SiteName = kSite;
        m->SiteUrl = "http://n.test/";
        return m;
    }
    // A visit of the site showing `page`; how many links it stored.
    static int Visit(mymath& m, const QByteArray& page) {
        m.PageText = page;
        m.NewLinkCount = 0;
        m.Alist1.clear();
        m.VisitFetchedPage();
        return m.NewLinkCount;
    }

    TwebForm form{db};
    mymath::Settings settings;
};

TEST(StoredTableName, AcceptsOnlyThePrefixWithLettersAndDigits) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"marlnews", true},      {"marl", true},           {"marlErrorWeb12", true}, {"marlNews2", true},
        {"Marlnews", false},     {"news", false},          {"", false},              {"marlit's", false},
        {"marl news", false},    {"marlx;drop", false},    {"marl\"x\"", false},     {"marlné", false},
        {"marl_x", false},       {"marlx--", false},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::IsStoredTableName(QString::fromUtf8(c.name)), c.ok) << c.name;
}

TEST_F(StorageTest, FirstVisitStoresEveryLinkInPageOrder) {
    auto m = Crawler();
    m->CheckFirstVisit(kSite);
    EXPECT_EQ(m->FirstVisit, "yes");
    m->Alist1 = Links({"http://n.test/c", "http://n.test/a", "http://n.test/b"}, "Blank");
    m->StoreAllLinks(m->Alist1);
    EXPECT_EQ(m->NewLinkCount, 3);
    EXPECT_TRUE(m->Alist1.isEmpty());
    EXPECT_EQ(Rows(), (QStringList{"1 http://n.test/c", "2 http://n.test/a", "3 http://n.test/b"}));

    platform::db::Query q(db);
    q.SetSQL("select * from marlnews where NEWSID = 1");
    q.Open();
    EXPECT_EQ(q.Fields(2).AsString(), "Blank");
    EXPECT_TRUE(QRegularExpression("^\\d\\d-\\d\\d-\\d{4} \\d\\d-\\d\\d-\\d\\d$").match(q.Fields(3).AsString()).hasMatch())
        << q.Fields(3).AsString().toStdString();
    EXPECT_EQ(q.Fields(4).AsString(), kSite);
    EXPECT_EQ(q.Fields(5).AsDate(), QDate::currentDate());
    EXPECT_EQ(q.Fields(6).AsString(), "");

    m->CheckFirstVisit(kSite);
    EXPECT_EQ(m->FirstVisit, "no");
}

TEST_F(StorageTest, LaterVisitStoresOnlyUrlsNotStoredExactly) {
    StoreRow(kSite, 1, "http://n.test/News");
    StoreRow(kSite, 2, "http://n.test/seen");
    auto m = Crawler();
    m->Alist1 = Links({"http://n.test/seen", "http://n.test/news", "http://n.test/fresh", "http://n.test/fresh"});
    m->CollectNewLinks(m->Alist2, m->Alist1);
    // Letter case makes a URL new; a new URL standing twice is stored twice.
    EXPECT_EQ(m->NewLinkCount, 3);
    EXPECT_EQ(Rows(), (QStringList{"1 http://n.test/News", "2 http://n.test/seen", "3 http://n.test/news",
                                   "4 http://n.test/fresh", "5 http://n.test/fresh"}));
    EXPECT_TRUE(m->Alist3.isEmpty());
}

TEST(NewLinks, ComparesExactlyAndKeepsPageOrder) {
    const LinkList page = {{"http://x/a", kSite, "1"}, {"http://x/B", kSite, "2"}, {"http://x/c", kSite, "3"}};
    EXPECT_EQ(monitor::NewLinks({"http://x/a", "http://x/b"}, page), (LinkList{page[1], page[2]}));
    int calls = 0;
    monitor::NewLinks({}, page, [&] { return ++calls < 2; });  // ends the walk after the second link
    EXPECT_EQ(calls, 2);
}

TEST_F(StorageTest, EachSkipFlagSuppressesItsStepOnce) {
    StoreRow(kSite, 1, "http://n.test/seen");
    auto m = Crawler();
    m->SkipStoreAll = m->SkipLoadStored = m->SkipStoreNew = "yes";
    m->Alist1 = Links({"http://n.test/x"});
    m->StoreAllLinks(m->Alist1);
    m->Alist1 = Links({"http://n.test/seen", "http://n.test/y"});
    m->CollectNewLinks(m->Alist2, m->Alist1);
    EXPECT_EQ(m->NewLinkCount, 0);
    EXPECT_EQ(Rows(), QStringList{"1 http://n.test/seen"});
    EXPECT_EQ(m->SkipStoreAll, "no");
    EXPECT_EQ(m->SkipLoadStored, "no");
    EXPECT_EQ(m->SkipStoreNew, "no");

    m->CollectNewLinks(m->Alist2, m->Alist1);
    EXPECT_EQ(Rows(), (QStringList{"1 http://n.test/seen", "2 http://n.test/y"}));
}

TEST_F(StorageTest, KeywordsTagStoredItemsOfTheirSiteCaseSensitively) {
    MakeSiteTable("marlother");
    const struct {
        int num;
        const char* name;
        const char* site;
    } keywords[] = {
        {1, "ew", kSite},         // inside "News" and "news"
        {2, "News", kSite},       // not inside "news"
        {3, "Sport", ""},         // every site
        {4, "ew", "marlother"},   // another site's
        {5, "", kSite},           // never matches
    };
    for (const auto& k : keywords) {
        platform::db::Query q(db);
        q.SetSQL("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (:n, :k, :s, '1')");
        q.ParamByName("n").SetInteger(k.num);
        q.ParamByName("k").SetString(k.name);
        q.ParamByName("s").SetString(k.site);
        q.ExecSQL();
    }
    ASSERT_TRUE(monitor::StoreLink(form, "http://n.test/1", kSite, "World News"));
    ASSERT_TRUE(monitor::StoreLink(form, "http://n.test/2", kSite, "news and Sport"));
    ASSERT_TRUE(monitor::StoreLink(form, "http://n.test/3", kSite, "World News"));
    ASSERT_TRUE(monitor::StoreLink(form, "http://o.test/1", "marlother", "Sport"));
    QStringList tags = Column("select ITEM_ID || '-' || NEW_ID from COLLATE3");
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"1-1", "1-2", "1-3", "2-1", "2-3", "3-1", "3-2"}));
}

TEST_F(StorageTest, CountAddsToTheSitesRowOrStartsOne) {
    const struct {
        const char* existing;  // UPDATASUM of the site's row, null for none
        qint64 add;
        qint64 total;
        QStringList rows;  // the site's rows afterwards, sorted
    } cases[] = {
        {"5", 3, 8, {"8"}},
        {nullptr, 3, 3, {"3"}},
        {"0", 3, 3, {"3"}},
        {"null", 3, 3, {"3"}},  // an empty count counts 0
    };
    for (const auto& c : cases) {
        Exec("delete from UPDATA_AMOUNT_TABLE");
        Exec("insert into UPDATA_AMOUNT_TABLE (UPDATASUM, FORMWEB) values (4, 'marlother')");
        if (c.existing) Exec(QString("insert into UPDATA_AMOUNT_TABLE (UPDATASUM, FORMWEB) values (%1, 'marlnews')").arg(c.existing));
        EXPECT_EQ(monitor::AddToSiteCount(form, c.add, kSite), c.total);
        QStringList rows = Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = 'marlnews'");
        rows.sort();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = 'marlother'"), QStringList{"4"});
    }
}

TEST_F(StorageTest, EveryStoredLinkRaisesItsSitesCountWithItsRow) {
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (7, 'ews', '', '1')");
    auto m = Crawler();
    m->Alist1 = Links({"http://n.test/1", "http://n.test/2"}, "News");
    m->StoreAllLinks(m->Alist1);
    EXPECT_EQ(Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = 'marlnews'"), QStringList{"2"});
    m->AddToSiteCount(m->NewLinkCount, kSite);  // hands the total over, adds nothing
    EXPECT_EQ(Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = 'marlnews'"), QStringList{"2"});
    EXPECT_EQ(Column("select count(*) from COLLATE3"), QStringList{"2"});

    // A link whose count cannot be written is not stored either.
    Exec("drop table UPDATA_AMOUNT_TABLE");
    EXPECT_FALSE(monitor::StoreLink(form, "http://n.test/3", kSite, "News"));
    EXPECT_EQ(Rows().size(), 2);
    EXPECT_EQ(Column("select count(*) from COLLATE3"), QStringList{"2"});
}

// A keyword that cannot be written as a tag (its number is missing) keeps
// the links it matches from being stored at all: no row, no tag, no count,
// so they are still new at the next visit, when the keyword is mended.
TEST_F(StorageTest, ALinkWhoseTaggingFailsIsNotStoredAndStaysNew) {
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (1, 'Sport', '', '1')");
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (null, 'Bad', '', '1')");
    auto m = Crawler();
    auto visit = [&] {
        return Visit(*m, "<a href=\"/1\">Sport</a> <a href=\"/2\">Bad news</a> <a href=\"/3\">Sport Bad</a>"
                         "<a href=\"/4\">Plain</a>");
    };
    auto agree = [&](int rows) {
        EXPECT_EQ(Rows().size(), rows);
        EXPECT_EQ(Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = 'marlnews'"),
                  QStringList{QString::number(rows)});
        // Every tag belongs to a stored row.
        EXPECT_EQ(Column("select count(*) from COLLATE3 c where not exists "
                         "(select 1 from marlnews n where n.NEWSID = c.NEW_ID)"),
                  QStringList{"0"});
    };
    EXPECT_EQ(visit(), 2);
    EXPECT_EQ(Column("select NEWSURL from marlnews order by NEWSID"),
              (QStringList{"http://n.test/1", "http://n.test/4"}));
    EXPECT_EQ(Column("select ITEM_ID || '-' || NEW_ID from COLLATE3"), QStringList{"1-1"});
    agree(2);

    EXPECT_EQ(visit(), 0);  // still failing: still not stored
    agree(2);

    Exec("update ITEM set TIEM_NUM = 2 where TIEM_NUM is null");
    EXPECT_EQ(visit(), 2);
    EXPECT_EQ(Column("select NEWSURL from marlnews order by NEWSID"),
              (QStringList{"http://n.test/1", "http://n.test/4", "http://n.test/2", "http://n.test/3"}));
    QStringList tags = Column("select ITEM_ID || '-' || NEW_ID from COLLATE3");
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"1-1", "1-4", "2-3", "2-4"}));
    agree(4);
}

TEST_F(StorageTest, EachStoringStepTakesWhatFitsAndAlwaysMovesOn) {
    const LinkList links = Links({"http://n.test/1", "http://n.test/2", "http://n.test/3"});
    qsizetype next = 0;
    qint64 highest = -1;
    // No time at all, or a stop: one link a step.
    EXPECT_EQ(monitor::StoreLinks(form, links, next, highest, 0), 1);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(monitor::StoreLinks(form, links, next, highest, 1000, [] { return true; }), 1);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(highest, 2);
    // A step that fails as a whole keeps nothing but still moves on.
    Exec("drop table ITEM");
    EXPECT_EQ(monitor::StoreLinks(form, links, next, highest, 1000), 0);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(monitor::StoreLinks(form, links, next, highest, 1000), 0);  // nothing left
    EXPECT_EQ(next, 3);
    EXPECT_EQ(Rows(), (QStringList{"1 http://n.test/1", "2 http://n.test/2"}));
    EXPECT_EQ(Column("select UPDATASUM from UPDATA_AMOUNT_TABLE"), QStringList{"2"});
}

// A large table is read over several steps (one statement each here),
// rows sharing an id across a slice's edge, a whole slice of one id and
// rows without an id included; a later read takes only the newer rows.
class StoredUrlsRead : public StorageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoredUrlsRead, EveryRowComesOnceHoweverManySteps) {
    const bool indexed = GetParam();
    Exec(newstest::InsertRowsSql(kSite, 1, 2500));
    for (const char* u : {"http://d.test/a", "http://d.test/b"}) StoreRow(kSite, 1501, u);
    Exec("insert into marlnews (NEWSID, NEWSURL) with recursive r(n) as (select 0 from rdb$database union all "
         "select n + 1 from r where n < 39) select 700, 'http://same.test/' || (a.n * 40 + b.n) "
         "from r a cross join r b where a.n < 30");
    Exec("insert into marlnews (NEWSID, NEWSURL) values (null, 'http://null.test/1')");
    if (indexed) news::EnsureNewestFirstIndex(db, kSite);
    auto read = [&](int& steps) {
        QStringList urls;
        qint64 highest = -1;
        monitor::StoredUrlRead one;
        for (steps = 1; !monitor::ReadStoredUrls(form, kSite, one, urls, highest, 0); ++steps) {
        }
        urls.sort();
        return std::make_pair(urls, highest);
    };
    auto all = [&] {
        QStringList urls = Column("select NEWSURL from marlnews");
        urls.sort();
        return urls;
    };
    int steps = 0;
    auto [urls, highest] = read(steps);
    EXPECT_EQ(urls.size(), 2500 + 2 + 1200 + 1);
    EXPECT_EQ(urls, all());
    EXPECT_EQ(highest, 2500);
    if (indexed) {
        EXPECT_GT(steps, 3);
    } else {
        EXPECT_EQ(steps, 1);
    }

    Exec(newstest::InsertRowsSql(kSite, 2501, 2510));
    std::tie(urls, highest) = read(steps);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(urls, all());
    EXPECT_EQ(highest, 2510);
}

// A read the crawler left part-way (it was stopped) counts for nothing:
// the next one takes every row, those added in between included, and the
// true highest id, both for a table read whole before and for one known
// already.
TEST_F(StorageTest, AReadLeftPartWayIsNotResumed) {
    Exec(newstest::InsertRowsSql(kSite, 1, 2500));
    news::EnsureNewestFirstIndex(db, kSite);
    auto check = [&](int rows) {
        QStringList urls;
        qint64 highest = -1;
        monitor::StoredUrlRead read;
        while (!monitor::ReadStoredUrls(form, kSite, read, urls, highest, 0)) {
        }
        urls.sort();
        QStringList all = Column("select NEWSURL from marlnews");
        all.sort();
        EXPECT_EQ(urls.size(), rows);
        EXPECT_TRUE(urls == all);
        EXPECT_EQ(highest, rows);
    };
    auto leave = [&] {
        QStringList urls;
        qint64 highest = -1;
        monitor::StoredUrlRead read;
        ASSERT_FALSE(monitor::ReadStoredUrls(form, kSite, read, urls, highest, 0));  // one slice only
    };
    leave();
    Exec(newstest::InsertRowsSql(kSite, 2501, 2510));
    check(2510);

    Exec(newstest::InsertRowsSql(kSite, 2511, 4000));
    leave();
    Exec(newstest::InsertRowsSql(kSite, 4001, 4010));
    check(4010);
}

INSTANTIATE_TEST_SUITE_P(Tables, StoredUrlsRead, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NewestFirstIndex" : "NoIndex"; });

// What removes news rows or a news table makes the crawler forget what it
// knew of them: a link whose row is gone counts as new again, and one that
// is still stored is not stored twice.
enum class RowsGo { ExitTrim, SiteDeletedAndPurged, TableReplacedUnseen };
const char* Name(RowsGo how) {
    switch (how) {
    case RowsGo::ExitTrim: return "ExitTrim";
    case RowsGo::SiteDeletedAndPurged: return "SiteDeletedAndPurged";
    case RowsGo::TableReplacedUnseen: return "TableReplacedUnseen";
    }
    return "";
}
void PrintTo(RowsGo how, std::ostream* os) { *os << Name(how); }

class StoredUrlsForgotten : public StorageTest, public ::testing::WithParamInterface<RowsGo> {};

TEST_P(StoredUrlsForgotten, WhenTheirRowsGo) {
    Exec("insert into WEBNAME (LOCALID, WEBNAME, NEWURL) values (1, 'marlnews', 'http://n.test/')");
    Exec("insert into REQUESTURL (WEBNAME, REQUESTURL, NEWSID) values ('marlnews', 'http://n.test/', 1)");
    Exec(newstest::InsertRowsSql(kSite, 1, 2100));
    news::EnsureNewestFirstIndex(db, kSite);
    auto m = Crawler();
    auto visit = [&] {
        return Visit(*m, "<a href=\"http://marlnews.test/5\">A</a><a href=\"http://marlnews.test/2100\">B</a>"
                         "<a href=\"http://n.test/new\">C</a>");
    };
    ASSERT_EQ(visit(), 1);
    ASSERT_TRUE(form.StoredUrls.Knows(kSite));

    QStringList stored;  // what the next visit stores, in id order
    switch (GetParam()) {
    case RowsGo::ExitTrim:
        news::TrimNewsTables(db);  // ids below 2101 - 2000 go
        stored = {"2102 http://marlnews.test/5"};
        break;
    case RowsGo::SiteDeletedAndPurged:
        config::DeleteMonitoredUrl(db, kSite, 1);
        EXPECT_FALSE(form.StoredUrls.Knows(kSite));
        ASSERT_EQ(visit(), 0);  // the pass under way still visits it
        news::PurgeDeletedSites(db);
        // Registered again, and its first visit stored one of the links.
        MakeSiteTable(kSite);
        StoreRow(kSite, 1, "http://marlnews.test/2100");
        stored = {"2 http://marlnews.test/5", "3 http://n.test/new"};
        break;
    case RowsGo::TableReplacedUnseen:
        // Behind the crawler's back, with other links: the newest row it
        // knows is not there.
        Exec("drop table marlnews");
        MakeSiteTable(kSite);
        Exec(newstest::InsertRowsSql(kSite, 1, 3000));
        Exec("update marlnews set NEWSURL = 'http://other.test/' || NEWSID");
        stored = {"3001 http://marlnews.test/5", "3002 http://marlnews.test/2100", "3003 http://n.test/new"};
        break;
    }
    EXPECT_EQ(visit(), stored.size());
    const QStringList rows = Rows();
    EXPECT_EQ(rows.mid(rows.size() - stored.size()), stored);
    EXPECT_EQ(Column("select count(distinct NEWSURL) from marlnews"), QStringList{QString::number(rows.size())});
}

INSTANTIATE_TEST_SUITE_P(Upkeep, StoredUrlsForgotten,
                         ::testing::Values(RowsGo::ExitTrim, RowsGo::SiteDeletedAndPurged, RowsGo::TableReplacedUnseen),
                         [](const auto& info) { return Name(info.param); });

TEST_F(StorageTest, HostileValuesAreStoredWholeOrRefused) {
    const QString quoted = "http://n.test/a'b\"c?q=');drop table ITEM;--";
    EXPECT_TRUE(monitor::StoreLink(form, quoted, kSite, "it's \"quoted\""));
    EXPECT_TRUE(monitor::StoreLink(form, "http://n.test/long", kSite, QString(5000, 'T')));
    EXPECT_EQ(Column("select NEWSURL from marlnews where NEWSID = 1"), QStringList{quoted});
    EXPECT_EQ(Column("select NEWSTITLE from marlnews where NEWSID = 1"), QStringList{"it's \"quoted\""});
    EXPECT_EQ(Column("select char_length(NEWSTITLE) from marlnews where NEWSID = 2"),
              QStringList{QString::number(data::kNewsTextLength)});

    // A name that is no table name never reaches the SQL text.
    EXPECT_FALSE(monitor::StoreLink(form, "http://n.test/x", "marlnews (NEWSID) values (9);--", "t"));
    EXPECT_THROW(monitor::SiteTableEmpty(form, "marlnews;"), monitor::BadTableName);
    EXPECT_THROW(monitor::AddToSiteCount(form, 1, "marl'x"), monitor::BadTableName);
    EXPECT_EQ(Rows().size(), 2);
}

TEST_F(StorageTest, ALinkOfAMissingTableIsNeitherStoredNorCounted) {
    auto m = Crawler();
    m->SiteName = "marlgone";
    m->Alist1 = {{"http://g.test/1", "marlgone", "t"}};
    m->StoreAllLinks(m->Alist1);
    EXPECT_EQ(m->NewLinkCount, 0);
    EXPECT_THROW(m->CheckFirstVisit("marlgone"), platform::db::DbError);
}

TEST_F(StorageTest, QueueIsRebuiltNewestFirstAndTheFlagsEndAtNo) {
    for (int id : {1, 3, 2})
        Exec(QString("insert into REQUESTURL (WEBNAME, REQUESTURL, NEWSID) values ('marls%1', 'http://s%1.test/', %1)").arg(id));
    const QStringList newestFirst{"marls3 http://s3.test/", "marls2 http://s2.test/", "marls1 http://s1.test/"};
    QStringList seen;
    auto flag = [&](const QString& v) { seen << v; };
    // Into a table that never lost a row, rows stand in the order they were
    // written, which is the order the crawler walks them.
    monitor::ClearQueue(form);
    monitor::RebuildQueue(form, flag);
    EXPECT_EQ(Column("select WEBNAME1 || ' ' || REQUESTURL1 from requesturl1"), newestFirst);
    EXPECT_EQ(seen, (QStringList{"yes", "no"}));

    // Old rows go; every site comes once. (The engine may put new rows into
    // the room the deleted ones left, so their order is not compared.)
    Exec("insert into requesturl1 (WEBNAME1, REQUESTURL1) values ('marlold', 'http://old.test/')");
    monitor::ClearQueue(form);
    monitor::RebuildQueue(form, flag);
    QStringList rebuilt = Column("select WEBNAME1 || ' ' || REQUESTURL1 from requesturl1");
    rebuilt.sort();
    QStringList expected = newestFirst;
    expected.sort();
    EXPECT_EQ(rebuilt, expected);

    // A failing rebuild still sets the flags back.
    Exec("drop table REQUESTURL");
    seen.clear();
    EXPECT_THROW(monitor::RebuildQueue(form, flag), platform::db::DbError);
    EXPECT_EQ(seen, (QStringList{"yes", "no"}));
}

}  // namespace
