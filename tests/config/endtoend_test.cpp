// A site's whole road through the running window: added from the address
// box, crawled from a page served on 127.0.0.1 by the real crawler thread,
// counted, and deleted again; and https sites, served with a certificate
// made for the test, added both ways and crawled.

#include <QTest>
#include <atomic>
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
        for (testsupport::LoopbackServer* site : {&server_, &secure_}) {
            site->Routes().Get("/(news|more)", [this](const httplib::Request&, httplib::Response& res) {
                ++requests_;
                res.set_content("<html><body><a href=\"/a1\">First story</a> <a href=\"/a2\">Second story</a>"
                                "</body></html>",
                                "text/html");
            });
            site->Start();
        }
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

    mymath& Crawler() { return *static_cast<mymath*>(w->MonitorThread); }
    // Adds the address with "+Mon" and waits for its button.
    void AddFromAddressBox(const QString& url, const QString& storedName) {
        w->CB_Url->clearEditText();
        QTest::keyClicks(w->CB_Url, url);
        QTest::mouseClick(w->SB_AddDog, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button(storedName) != nullptr; }, kEnough)) << qPrintable(storedName);
        EXPECT_EQ(Column("select REQUESTURL from REQUESTURL where WEBNAME = '" + storedName + "'"), QStringList{url});
        EXPECT_EQ(w->AddUrlBusy, "no");
    }
    // Waits until the crawler has stored the page's two links for the site
    // and its button shows them.
    void ExpectNewsArrives(const QString& storedName) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Rows("select count(*) from " + storedName) == 2; }, kEnough))
            << qPrintable(storedName);
        EXPECT_EQ(Column("select NEWSTITLE from " + storedName + " order by NEWSID"),
                  (QStringList{"First story", "Second story"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button(storedName)->Caption().endsWith("new2"); }, kEnough))
            << qPrintable(Button(storedName)->Caption());
        EXPECT_EQ(Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = '" + storedName + "'"),
                  QStringList{"2"});
    }

    mymath::Settings saved_;
    std::atomic<int> requests_{0};  // pages served, by either site
    testsupport::LoopbackServer server_;
    // An https site for 127.0.0.1 whose certificate is signed by an
    // authority made for the test.
    testsupport::TestAuthority authority_;
    testsupport::LoopbackServer secure_{authority_.Issue("IP:127.0.0.1")};
};

TEST_F(SiteRoadTest, AddedFromTheAddressBoxCrawledCountedAndDeleted) {
    // The address box's page, added with "+Mon": its name comes from the host.
    ASSERT_NO_FATAL_FAILURE(AddFromAddressBox(server_.Url("/news"), "marl127"));
    EXPECT_EQ(Column("select WEBNAME from WEBNAME"), QStringList{"marl127"});
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Button("marl127")->Caption().endsWith("new0"));

    // The crawler stores the page's links and hands the count over, which
    // shows on the site's button.
    w->Timer1Timer();
    ExpectNewsArrives("marl127");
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

TEST_F(SiteRoadTest, HttpsSitesAddedBothWaysBringTheirNews) {
    mymath::DefaultSettings().http.caInfo = authority_.BundlePath();
    ASSERT_NO_FATAL_FAILURE(AddFromAddressBox(secure_.Url("/news"), "marl127"));

    // The Add URL dialog, opened and filled from the keyboard.
    const QString more = secure_.Url("/more");
    WhileModal(frmAdAder, [&] {
        QTest::keyClicks(frmAdAder->Edit1, "secure");
        QTest::keyClick(frmAdAder->Edit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(frmAdAder->Edit2, more);
        QTest::keyClick(frmAdAder->Edit2, Qt::Key_Return);
        EXPECT_FALSE(frmAdAder->isVisible());
    }, [&] { QTest::keyClick(w->CB_Url, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier); });
    EXPECT_EQ(Column("select REQUESTURL from REQUESTURL where WEBNAME = 'marlsecure'"), QStringList{more});
    ASSERT_NE(Button("marlsecure"), nullptr);
    EXPECT_TRUE(Button("marlsecure")->Caption().endsWith("new0"));

    w->Timer1Timer();
    ExpectNewsArrives("marl127");
    ExpectNewsArrives("marlsecure");
    EXPECT_TRUE(messages.empty());
}

TEST_F(SiteRoadTest, AnUnverifiableCertificateFailsAndStoresNothing) {
    // No trust setting: the system's store does not know the test's authority.
    ASSERT_NO_FATAL_FAILURE(AddFromAddressBox(secure_.Url("/news"), "marl127"));
    w->Timer1Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Crawler().PassCount.load() >= 3; }, kEnough));
    EXPECT_EQ(requests_.load(), 0);  // no request ever got past the handshake
    EXPECT_EQ(Rows("select count(*) from marl127"), 0);
    EXPECT_EQ(Rows("select count(*) from UPDATA_AMOUNT_TABLE"), 0);
    EXPECT_TRUE(Button("marl127")->Caption().endsWith("new0"));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
