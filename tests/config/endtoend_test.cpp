// A site's whole road through the running window: added from the address
// box, crawled from a page served on 127.0.0.1 by the real crawler thread,
// counted, and deleted again.

#include <QTest>
#include <gtest/gtest.h>

#include "config_fixture.h"
#include "monitor/ThreeUnit2.h"
#include "support/loopback_server.h"

namespace {

constexpr int kEnough = 30000;

class SiteRoadTest : public ConfigWindowTest {
protected:
    void SetUp() override {
        saved_ = mymath::DefaultSettings();
        mymath::Settings& s = mymath::DefaultSettings();
        s.linkPauseMs = 0;
        s.failPauseMs = 0;
        s.closingPauseMs = 0;
        s.idlePauseMs = 50;
        s.http.readTimeoutMs = 2000;
        server_.Routes().Get("/news", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><a href=\"/a1\">First story</a> <a href=\"/a2\">Second story</a>"
                            "</body></html>",
                            "text/html");
        });
        server_.Start();
        ConfigWindowTest::SetUp();
    }
    void TearDown() override {
        StopWorkers();
        mymath::DefaultSettings() = saved_;
        ConfigWindowTest::TearDown();
    }
    void StopWorkers() {
        for (platform::TThread** t : {&w->MonitorThread, &w->AddUrlThread}) {
            if (*t && (*t)->Release()) delete *t;
            *t = nullptr;
        }
    }
    int Rows(const QString& sql) { return Column(sql).value(0).toInt(); }
    // The Websites button of a stored name (null when there is none).
    platform::TmxOutlookButton* Button(const QString& storedName) {
        platform::TmxOutlookHeader* h = w->mxOutlookBar1->Header(Tfrmmain::kWebsitesHeader);
        for (int i = 0; i < h->ButtonCount(); ++i)
            if (h->Button(i)->Name() == storedName) return h->Button(i);
        return nullptr;
    }

    mymath::Settings saved_;
    testsupport::LoopbackServer server_;
};

TEST_F(SiteRoadTest, AddedFromTheAddressBoxCrawledCountedAndDeleted) {
    // The address box's page, added with "+Mon": its name comes from the host.
    const QString page = server_.Url("/news");
    w->CB_Url->setEditText(page);
    QTest::mouseClick(w->SB_AddDog, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Column("select WEBNAME from WEBNAME") == QStringList{"marl127"}; },
                                kEnough));
    EXPECT_EQ(Column("select REQUESTURL from REQUESTURL"), QStringList{page});
    EXPECT_EQ(w->AddUrlBusy, "no");
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button("marl127") != nullptr; }, kEnough));
    EXPECT_TRUE(Button("marl127")->Caption().endsWith("new0"));

    // The crawler stores the page's links and hands the count over.
    w->Timer1Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows("select count(*) from marl127") == 2; }, kEnough));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = 'marl127'") == QStringList{"2"}; },
        kEnough));
    EXPECT_EQ(Column("select NEWSTITLE from marl127 order by NEWSID"), (QStringList{"First story", "Second story"}));
    // The count shows on the site's button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button("marl127")->Caption().endsWith("new2"); }, kEnough))
        << qPrintable(Button("marl127")->Caption());
    StopWorkers();

    // A second site from the dialog, so that the first may be deleted.
    frmAdAder->Edit1->setText("other");
    frmAdAder->Edit2->setText("http://other.test/");
    frmAdAder->Button1->click();
    ASSERT_EQ(Rows("select count(*) from WEBNAME"), 2);

    frmaddedit1->show();
    for (int i = 0; i < frmaddedit1->listview1->topLevelItemCount(); ++i)
        if (frmaddedit1->listview1->topLevelItem(i)->text(0) == "127")
            frmaddedit1->listview1->setCurrentItem(frmaddedit1->listview1->topLevelItem(i));
    frmaddedit1->Button3->click();
    frmaddedit1->Button2->click();
    EXPECT_FALSE(frmaddedit1->isVisible());
    EXPECT_EQ(Column("select WEBNAME from WEBNAME"), QStringList{"marlother"});
    EXPECT_EQ(Column("select WEBNAME from REQUESTURL"), QStringList{"marlother"});
    EXPECT_EQ(Rows("select count(*) from UPDATA_AMOUNT_TABLE"), 0);
    EXPECT_EQ(Column("select DELETE_WEB_NAME from DELETE_WEB"), QStringList{"marl127"});
    EXPECT_EQ(Rows("select count(*) from marl127"), 2);  // until the next activation
    EXPECT_EQ(Button("marl127"), nullptr);
    EXPECT_NE(Button("marlother"), nullptr);

    // The next activation drops the deleted site's table.
    w->FormActivate();
    EXPECT_EQ(Rows("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'MARL127'"), 0);
    EXPECT_EQ(Rows("select count(*) from DELETE_WEB"), 0);
    EXPECT_EQ(Rows("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'MARLOTHER'"), 1);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
