// The crawl cycle against real pages served on 127.0.0.1: passes over
// several sites, hostile pages and servers, the crawler's start, the
// add-page worker, and the shutdown during a pass.

#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

#include "support/printing.h"
#include <map>
#include <mutex>
#include <thread>

#include "data/schema.h"
#include "monitor/ThreeUnit2.h"
#include "monitor/parse.h"
#include "support/home_fixture.h"
#include "support/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough to prove something ended rather than hung.
constexpr int kEnough = 30000;

// Pages by path; a path may be changed while the server runs. Requests are
// counted per path.
class PageServer {
public:
    PageServer() {
        server_.Routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        server_.Start();
    }
    QString Url(const std::string& path) const { return server_.Url(QString::fromStdString(path)); }
    void Page(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> g(m_);
        pages_[path] = body;
    }
    int Hits(const std::string& path) {
        std::lock_guard<std::mutex> g(m_);
        return hits_[path];
    }

private:
    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::string body;
        bool known = false;
        {
            std::lock_guard<std::mutex> g(m_);
            ++hits_[req.path];
            auto it = pages_.find(req.path);
            if (it != pages_.end()) {
                known = true;
                body = it->second;
            }
        }
        if (req.path == "/moved") {
            res.set_redirect("/good");
        } else if (req.path == "/silent") {
            // Never answers (until the server stops).
            for (int i = 0; i < 300 && !server_.Stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (req.path == "/trickle") {
            res.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
                if (server_.Stopping()) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write("<", 1);
            });
        } else if (req.path == "/huge") {
            res.set_content(std::string(16u * 1024u * 1024u + 1u, 'x'), "text/html");
        } else if (known) {
            res.set_content(body, "text/html; charset=utf-8");
        } else {
            res.status = 404;
        }
    }

    std::mutex m_;
    std::map<std::string, std::string> pages_;
    std::map<std::string, int> hits_;
    // Last, so it stops before the pages its handlers read go.
    testsupport::LoopbackServer server_;
};

std::string Anchors(std::initializer_list<std::pair<const char*, const char*>> links) {
    std::string page = "<html><body>";
    for (const auto& [url, title] : links) page += std::string("<p><a href=\"") + url + "\">" + title + "</a></p>\n";
    return page + "</body></html>";
}

class CycleTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        saved_ = mymath::DefaultSettings();
        mymath::Settings& s = mymath::DefaultSettings();
        s.linkPauseMs = 0;
        s.failPauseMs = 0;
        s.closingPauseMs = 0;
        s.idlePauseMs = 50;
        s.http.readTimeoutMs = 500;
        s.http.deadlineMs = 1500;
        MakeWindow();
        dataModule->OpenDatabase();
        ASSERT_TRUE(Db().Connected());
    }
    void TearDown() override {
        // Workers end before the window and the database go.
        for (platform::TThread** t : {&w->MonitorThread, &w->AddUrlThread}) {
            if (*t && (*t)->Release()) delete *t;
            *t = nullptr;
        }
        mymath::DefaultSettings() = saved_;
        MainWindowTest::TearDown();
    }
    // A monitored site: its REQUESTURL row and, unless told otherwise, its
    // news table.
    void AddSite(const QString& name, const QString& url, bool table = true) {
        platform::db::Query q(Db());
        q.SetSQL("insert into REQUESTURL (WEBNAME, REQUESTURL, NEWSID) values (:n, :u, :i)");
        q.ParamByName("n").SetString(name);
        q.ParamByName("u").SetString(url);
        q.ParamByName("i").SetInteger(++sites_);
        q.ExecSQL();
        if (table) Exec("create table " + name + " " + data::NewsTableColumnsSql());
    }
    QStringList Urls(const QString& table) { return Column("select NEWSID || ' ' || NEWSURL from " + table + " order by NEWSID"); }
    QStringList Count(const QString& site) {
        return Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = '" + site + "'");
    }
    mymath& Crawler() { return *static_cast<mymath*>(w->MonitorThread); }

    PageServer server;
    mymath::Settings saved_;
    int sites_ = 0;
};

TEST_F(CycleTest, TwoPassesStoreNewLinksAndAFailingSiteSkipsOnlyItself) {
    server.Page("/a", Anchors({{"http://a.test/1", "One"}, {"http://a.test/2", "Two"}, {"http://a.test/3", "Three"}}));
    server.Page("/c", Anchors({{"http://c.test/old", "Old"}, {"http://c.test/new", "New"}}));
    // Newest first: c, then the failing b, then a.
    AddSite("marla", server.Url("/a"));
    AddSite("marlb", server.Url("/missing"));
    AddSite("marlc", server.Url("/c"));
    Exec("insert into marlc (NEWSID, NEWSURL, NEWSTITLE) values (1, 'http://c.test/old', 'Old')");
    Exec("insert into UPDATA_AMOUNT_TABLE (UPDATASUM, FORMWEB) values (5, 'marlc')");

    EXPECT_EQ(Crawler().CrawlPass(), 3);
    // The failed fetch of b does not keep a's first visit from storing.
    EXPECT_EQ(Urls("marla"), (QStringList{"1 http://a.test/1", "2 http://a.test/2", "3 http://a.test/3"}));
    EXPECT_EQ(Urls("marlb"), QStringList{});
    EXPECT_EQ(Urls("marlc"), (QStringList{"1 http://c.test/old", "2 http://c.test/new"}));
    EXPECT_EQ(Count("marla"), QStringList{"3"});
    EXPECT_EQ(Count("marlb"), QStringList{});
    EXPECT_EQ(Count("marlc"), QStringList{"6"});
    // The last hand-over wins.
    EXPECT_EQ(w->PendingNewCount, 3);
    EXPECT_EQ(w->PendingNewSite, "marla");
    EXPECT_TRUE(w->Timer3->isActive());
    EXPECT_EQ(Column("select WEBNAME1 from requesturl1"), (QStringList{"marlc", "marlb", "marla"}));

    server.Page("/a", Anchors({{"http://a.test/1", "One"}, {"http://a.test/4", "Four"}, {"http://a.test/3", "Three"}}));
    w->Timer3->stop();
    EXPECT_EQ(Crawler().CrawlPass(), 3);
    EXPECT_EQ(Urls("marla"), (QStringList{"1 http://a.test/1", "2 http://a.test/2", "3 http://a.test/3", "4 http://a.test/4"}));
    EXPECT_EQ(Urls("marlc").size(), 2);
    EXPECT_EQ(Count("marla"), QStringList{"4"});
    EXPECT_EQ(Count("marlc"), QStringList{"6"});
    EXPECT_EQ(w->PendingNewCount, 4);
    EXPECT_EQ(Crawler().UpdateState.Get(), "no");
    EXPECT_EQ(QueueRebuildFlag.Get(), "no");
    EXPECT_EQ(QueueRebuildFlag2.Get(), "no");
    EXPECT_TRUE(messages.empty());
}

// Links and titles as the page means them: the server is asked for the
// address the link points to, the list shows the text the page shows, and
// a keyword with an apostrophe finds a title that wrote it as a reference.
TEST_F(CycleTest, CharacterReferencesAreStoredAsTheCharactersTheyStandFor) {
    server.Page("/refs", "<html><body><a href=\"/story?id=1&amp;page=2\">Tom&#8217;s &amp; Jerry&#39;s day</a>\n"
                         "<a href=\"/caf&eacute;\">Caf&eacute; &quot;opens&quot; &lt;today&gt;</a></body></html>");
    AddSite("marlrefs", server.Url("/refs"));
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (1, 'Jerry''s', 'marlrefs', '1')");

    EXPECT_EQ(Crawler().CrawlPass(), 1);
    const QString origin = server.Url("/").chopped(1);
    EXPECT_EQ(Column("select NEWSURL from marlrefs order by NEWSID"),
              (QStringList{origin + "/story?id=1&page=2", origin + "/caf%C3%A9"}));
    EXPECT_EQ(Column("select NEWSTITLE from marlrefs order by NEWSID"),
              (QStringList{QString::fromUtf8("Tom\u2019s & Jerry's day"), "Caf\u00e9 \"opens\" <today>"}));
    EXPECT_EQ(Column("select ITEM_ID || '-' || NEW_ID from COLLATE3"), QStringList{"1-1"});
    EXPECT_TRUE(messages.empty());
}

// Script and media links spelled with references, or in another case, are
// no news; the news beside them is stored as the page means it.
TEST_F(CycleTest, ScriptLinksHoweverSpelledAreNeverStored) {
    server.Page("/scripts",
                "<html><body><a href=\"j&#97;vascript:location='/hit1'\">Story one</a>\n"
                "<a href=\"jav&#x61;script:location='/hit2'\">Story two</a>\n"
                "<a href=\"vbscript&#58;msgbox(1)\">Story three</a>\n"
                "<a href=\"m&#109;s://media.test/s\">Story four</a>\n"
                "<a href=\"JavaScript:location='/hit5'\">Story five</a>\n"
                "<a href=\"data:text/html,<script>location='/hit6'</script>\">Story six</a>\n"
                "<a href=\"/news/a&#10;b.html\">JavaScript &amp news &copy2024</a></body></html>");
    AddSite("marlscripts", server.Url("/scripts"));

    EXPECT_EQ(Crawler().CrawlPass(), 1);
    const QString origin = server.Url("/").chopped(1);
    EXPECT_EQ(Column("select NEWSURL || ' ' || NEWSTITLE from marlscripts"),
              QStringList{origin + "/news/ab.html JavaScript & news \u00a92024"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(CycleTest, HostilePagesAndServersNeverStopThePass) {
    const std::string longTitle(5000, 'T');
    const std::string quoted = "<a href=\"http://q.test/it's?x=');drop table ITEM;--\">Q'uote</a>";
    std::string binary = "<a href=\"http://b.test/";
    for (int i = 0; i < 4096; ++i) binary += char((i * 131 + 7) & 0xff);
    server.Page("/binary", binary);
    server.Page("/unclosed", "<a href=\"http://u.test/1\">no end " + std::string(100000, 'x'));
    server.Page("/long", "<a href=\"http://l.test/1\">" + longTitle + "</a>");
    server.Page("/quoted", quoted);
    server.Page("/good", Anchors({{"http://g.test/1", "G1"}, {"http://g.test/2", "G2"}}));
    // Newest first: the good site is visited last.
    AddSite("marlgood", server.Url("/good"));
    AddSite("marlquoted", server.Url("/quoted"));
    AddSite("marllong", server.Url("/long"));
    AddSite("marlbinary", server.Url("/binary"));
    AddSite("marlunclosed", server.Url("/unclosed"));
    AddSite("marlhuge", server.Url("/huge"));
    AddSite("marltrickle", server.Url("/trickle"));
    AddSite("marlsilent", server.Url("/silent"));
    AddSite("marlmoved", server.Url("/moved"));
    AddSite("marltls", server.Url("/good").replace("http:", "https:"));
    AddSite("marldropped", server.Url("/good"), false);
    AddSite("marlx'y", server.Url("/badname"), false);

    EXPECT_EQ(Crawler().CrawlPass(), 12);
    EXPECT_EQ(Urls("marlgood"), (QStringList{"1 http://g.test/1", "2 http://g.test/2"}));
    EXPECT_EQ(Column("select char_length(NEWSTITLE) from marllong"), QStringList{QString::number(data::kNewsTextLength)});
    // The quoted link is stored exactly as the parse gives it.
    monitor::AnchorList anchors;
    monitor::LinkList expected;
    monitor::ExtractAnchors(QString::fromStdString(quoted), monitor::ParseSite(server.Url("/quoted"), "marlquoted"),
                            anchors, expected, {});
    ASSERT_EQ(expected.size(), 1);
    EXPECT_EQ(Column("select NEWSURL from marlquoted"), QStringList{expected[0].Url});
    EXPECT_EQ(Column("select NEWSTITLE from marlquoted"), QStringList{expected[0].Title});
    for (const char* t : {"marlunclosed", "marlhuge", "marltrickle", "marlsilent", "marlmoved", "marltls"})
        EXPECT_EQ(Urls(t), QStringList{}) << t;
    EXPECT_EQ(server.Hits("/badname"), 0);  // a bad name is not even fetched
    EXPECT_EQ(Column("select count(*) from ITEM"), QStringList{"0"});
    EXPECT_EQ(Count("marlgood"), QStringList{"2"});
}

// Tables made before registration gave them their index (the AddSite
// tables here) get it when the crawler first comes to the site, whatever
// the visit then finds, so no click has to make it.
TEST_F(CycleTest, TheFirstVisitGivesATableFromBeforeItsNewestFirstIndex) {
    server.Page("/a", Anchors({{"http://a.test/1", "One"}}));
    AddSite("marla", server.Url("/a"));
    AddSite("marlfails", server.Url("/missing"));
    AddSite("marlgone", server.Url("/a"), false);
    Exec("insert into marla (NEWSID, NEWSURL, NEWSTITLE) values (1, 'http://a.test/0', 'Zero')");
    ASSERT_EQ(testsupport::NewestFirstIndexes(Db(), "marla"), 0);

    EXPECT_EQ(Crawler().CrawlPass(), 3);
    EXPECT_EQ(testsupport::NewestFirstIndexes(Db(), "marla"), 1);
    EXPECT_EQ(testsupport::NewestFirstIndexes(Db(), "marlfails"), 1);
    // The missing table kept nothing else from happening.
    EXPECT_EQ(Urls("marla"), (QStringList{"1 http://a.test/0", "2 http://a.test/1"}));
    EXPECT_EQ(Crawler().CrawlPass(), 3);
    EXPECT_EQ(testsupport::NewestFirstIndexes(Db(), "marla"), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CycleTest, TimerStartsTheCrawlerOnceAtLowerPriority) {
    server.Page("/a", Anchors({{"http://a.test/1", "One"}, {"http://a.test/2", "Two"}}));
    AddSite("marla", server.Url("/a"));
    platform::TThread* startUp = w->MonitorThread;
    ASSERT_TRUE(startUp && startUp->Suspended());
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 10000);

    w->Timer1Timer();
    mymath* crawler = &Crawler();
    EXPECT_FALSE(crawler->Suspended());  // a new, running crawler
    EXPECT_EQ(crawler->Priority(), platform::tpLower);
    EXPECT_EQ(w->ListPageState, "true");
    EXPECT_FALSE(w->Timer1->isActive());
    ASSERT_TRUE(platform::RunMainThreadStepsUntil([&] { return Urls("marla").size() == 2; }, kEnough));
    // It goes on passing over the sites; a second tick changes nothing.
    const int passes = crawler->PassCount.load();
    ASSERT_TRUE(platform::RunMainThreadStepsUntil([&] { return crawler->PassCount.load() > passes + 1; }, kEnough));
    w->Timer1Timer();
    EXPECT_EQ(w->MonitorThread, crawler);
    EXPECT_EQ(Urls("marla").size(), 2);
    EXPECT_EQ(Count("marla"), QStringList{"2"});
}

TEST_F(CycleTest, APassThatVisitsNothingWaitsBeforeTheNext) {
    mymath::DefaultSettings().idlePauseMs = 60000;
    w->Timer1Timer();  // no site at all
    mymath* crawler = &Crawler();
    ASSERT_TRUE(platform::RunMainThreadStepsUntil([&] { return crawler->PassCount.load() == 1; }, kEnough));
    platform::RunMainThreadStepsUntil([] { return false; }, 300);
    EXPECT_EQ(crawler->PassCount.load(), 1);
    EXPECT_EQ(crawler->UpdateState.Get(), "aa");
}

// Queues in which no site gets as far as comparing its links: each pass
// waits the idle pause rather than running the next at once.
struct IdleCase {
    const char* name;
    friend void PrintTo(const IdleCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* storedName;
    bool table;         // the site's news table exists
    bool storedRow;     // ... and holds a row
    const char* page;   // what the server answers
};

class CycleIdle : public CycleTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(CycleIdle, APassWithNothingComparedWaitsBeforeTheNext) {
    const IdleCase& c = GetParam();
    mymath::DefaultSettings().idlePauseMs = 60000;
    server.Page("/p", c.page);
    AddSite(c.storedName, server.Url("/p"), c.table);
    if (c.storedRow) Exec(QString("insert into %1 (NEWSID, NEWSURL) values (1, 'http://p.test/old')").arg(c.storedName));
    w->Timer1Timer();
    mymath* crawler = &Crawler();
    ASSERT_TRUE(platform::RunMainThreadStepsUntil([&] { return crawler->PassCount.load() == 1; }, kEnough));
    platform::RunMainThreadStepsUntil([] { return false; }, 400);
    EXPECT_EQ(crawler->PassCount.load(), 1);
    EXPECT_LE(server.Hits("/p"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, CycleIdle,
    ::testing::Values(IdleCase{"RefusedStoredName", "marlx'y", false, false, "<a href=\"/1\">1</a>"},
                      IdleCase{"MissingTable", "marlgone", false, false, "<a href=\"/1\">1</a>"},
                      IdleCase{"FirstVisitWithoutLinks", "marlempty", true, false, "<p>no links</p>"},
                      IdleCase{"StoredSiteWithoutLinks", "marlstale", true, true, "<p>no links</p>"}),
    testsupport::CaseName());

// A site whose links were compared lets the next pass follow at once.
TEST_F(CycleTest, APassThatComparedLinksIsFollowedAtOnce) {
    mymath::DefaultSettings().idlePauseMs = 60000;
    server.Page("/a", Anchors({{"http://a.test/1", "One"}}));
    AddSite("marla", server.Url("/a"));
    w->Timer1Timer();
    mymath* crawler = &Crawler();
    ASSERT_TRUE(platform::RunMainThreadStepsUntil([&] { return crawler->PassCount.load() >= 3; }, kEnough));
}

TEST_F(CycleTest, AddPageButtonRunsOneJobPerClickAndStopsTheWorker) {
    auto jobDone = [&] { return w->AddUrlThread->Suspended() && w->AddUrlThread->Terminated(); };
    EXPECT_FALSE(w->AddUrlThread->Terminated());  // the start-up worker never ran
    // The job's step runs only when this thread works off the steps.
    w->SB_AddDog->click();
    EXPECT_FALSE(w->AddUrlThread->Suspended());
    EXPECT_FALSE(w->AddUrlThread->Terminated());
    EXPECT_EQ(w->AddUrlThread->Priority(), platform::tpHighest);
    ASSERT_TRUE(platform::RunMainThreadStepsUntil(jobDone, kEnough));
    EXPECT_FALSE(w->AddUrlThread->Finished());  // halted where its step ended

    // Releases the first (it leaves its step and ends) and starts another.
    w->SB_AddDogClick();
    EXPECT_FALSE(w->AddUrlThread->Terminated());
    ASSERT_TRUE(platform::RunMainThreadStepsUntil(jobDone, kEnough));
    EXPECT_FALSE(w->CrawlerWritingCount());
}

}  // namespace

// The program-end stop is final for a process, so this runs in a child:
// the shutdown comes while the crawler compares a page's links, and the
// bounded program-end wait then ends the crawler with nothing more stored.
class CycleShutdownTest : public CycleTest {
protected:
    [[noreturn]] void ShutdownDuringAPass() {
        mymath::DefaultSettings().linkPauseMs = 100;  // 40 links: 4 s of comparing
        std::string page = "<html>";
        for (int i = 0; i < 40; ++i) page += "<a href=\"http://s.test/" + std::to_string(i) + "\">S</a>";
        server.Page("/s", page);
        AddSite("marls", server.Url("/s"));
        Exec("insert into marls (NEWSID, NEWSURL) values (1, 'http://s.test/stored')");
        w->Timer1Timer();
        if (!platform::RunMainThreadStepsUntil([&] { return server.Hits("/s") > 0; }, kEnough)) std::_Exit(2);
        QTest::qWait(300);  // into the comparison
        auto* crawler = static_cast<mymath*>(w->MonitorThread);
        w->SpeedButton4Click();
        if (!crawler->Suspended() || !crawler->Terminated()) std::_Exit(3);
        const bool ended = platform::StopAllWorkers(5000);
        const bool nothingStored = Urls("marls").size() == 1;
        std::_Exit(ended && crawler->Finished() && nothingStored ? 0 : 4);
    }
};

TEST_F(CycleShutdownTest, ShutdownDuringAPassEndsItWithinTheBoundedWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShutdownDuringAPass(), ::testing::ExitedWithCode(0), "");
}
