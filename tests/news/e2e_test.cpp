// End to end: a site served on 127.0.0.1 is crawled by the real crawler,
// its button shows "new" and the count, a click lists its items, and a
// click on a row opens that page in a new tab of the real browser engine
// and marks the row as read, in the list and in the table.

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

#include "monitor/ThreeUnit2.h"
#include "news_fixture.h"
#include "support/loopback_server.h"

namespace {

// Each wait below polls its condition until it holds or this many milliseconds pass; both the
// crawl and the engine load must finish within it.
constexpr int kWait = testsupport::kEngineLoadWaitMs;

// A loopback HTTP site whose front page links two stories. It is started in the constructor, so
// Url() can be used as soon as the object exists.
class NewsSite : public testsupport::LoopbackServer {
public:
    NewsSite() {
        Routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><h1>News</h1>"
                            "<p><a href=\"/story/1\">First story</a></p>"
                            "<p><a href=\"/story/2\">Second story</a></p></body></html>",
                            "text/html; charset=utf-8");
        });
        // A story path matches one digit. Only requests for story 1 bump storyOneHits, which the
        // test polls to see that the engine fetched the opened page.
        Routes().Get(R"(/story/(\d))", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.matches[1] == "1") ++storyOneHits;
            res.set_content("<html><head><title>Story " + std::string(req.matches[1]) +
                                " in full</title></head><body>text</body></html>",
                            "text/html");
        });
        Start();
    }
    // Atomic because the request handler writes it while the test's polling loop reads it,
    // possibly on different threads.
    std::atomic<int> storyOneHits{0};
};

class NewsEndToEndTest : public newstest::NewsWindowTest {
protected:
    // The settings are saved before they are changed, so TearDown can restore them. The window is
    // made only after the reset, so it is built with the real browser control.
    void SetUp() override {
        NewsWindowTest::SetUp();
        saved_ = mymath::DefaultSettings();
        // With no pause between links and a short idle pause, the crawl can end within kWait.
        mymath::DefaultSettings().linkPauseMs = 0;
        mymath::DefaultSettings().idlePauseMs = 200;
        browsers.reset();  // the real browser control from here on
        MakeWindow();
        dataModule->OpenDatabase();
        ASSERT_TRUE(Db().Connected());
    }
    // The monitor thread is deleted only when Release() returns true, but the pointer is cleared
    // either way. The settings are restored before the base teardown runs.
    void TearDown() override {
        if (w && w->MonitorThread && w->MonitorThread->Release()) delete w->MonitorThread;
        if (w) w->MonitorThread = nullptr;
        mymath::DefaultSettings() = saved_;
        NewsWindowTest::TearDown();
    }
    mymath::Settings saved_;
};

TEST_F(NewsEndToEndTest, ACrawledItemIsListedOpenedAndMarkedAsRead) {
    NewsSite site;
    AddSite(1, "marllocalnews", site.Url("/"));
    // This row gives the crawler the site's front page under the stored name, with NEWSID 1.
    Exec("insert into REQUESTURL (WEBNAME, REQUESTURL, NEWSID) values ('marllocalnews', '" + site.Url("/") + "', 1)");
    ShowWindow();
    platform::TmxOutlookButton* button = Site("marllocalnews");
    ASSERT_NE(button, nullptr);
    // The caption drops the "marl" prefix and keeps five characters: "marllocalnews" becomes
    // "local...", then the spaced count, "new0".
    EXPECT_EQ(button->Caption(), "local...            new0");

    // The timer handler is called directly, so the crawl starts now rather than on the next tick.
    w->Timer1Timer();  // the crawler's start
    // The front page holds two links, so the count reaches new2. On failure the caption that was
    // actually seen is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->Caption() == "local...            new2"; }, kWait))
        << qPrintable(button->Caption());

    // The click resets the count to new0 and lists the items newest first, so story 2 sits above
    // story 1.
    Click(Tfrmmain::kWebsitesHeader, button);
    EXPECT_EQ(button->Caption(), "local...            new0");
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(Row(w->ListView1, 0).mid(0, 2), (QStringList{"Second story", "localnews"}));
    EXPECT_EQ(Row(w->ListView1, 1).mid(0, 2), (QStringList{"First story", "localnews"}));

    QTreeWidgetItem* first = w->ListView1->topLevelItem(1);
    w->ListView1->setCurrentItem(first);
    const QRect r = w->ListView1->visualItemRect(first);
    // The click lands 60 px right of the row's centre, the same point that ClickRow in the fixture
    // uses.
    QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, QPoint(r.center().x() + 60, r.center().y()));

    EXPECT_EQ(first->checkState(0), Qt::Checked);
    EXPECT_EQ(Column("select NEWSTITLE from marllocalnews where CLICK = 'yes'"), QStringList{"First story"});
    ASSERT_EQ(w->PageControl1->PageCount(), 2);
    platform::TTabSheet* tab = w->PageControl1->Pages(1);
    EXPECT_EQ(w->PageControl1->ActivePage(), tab);
    // The tab caption is the title's first eight characters plus "...".
    EXPECT_EQ(w->PageControl1->Caption(tab), "First st...");
    EXPECT_TRUE(QTest::qWaitFor([&] { return site.storyOneHits > 0; }, kWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->TabWebBro[1]->Hint == site.Url("/story/1"); }, kWait));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
