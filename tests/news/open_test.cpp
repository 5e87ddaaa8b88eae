// Opening a row of the news lists: the news item in a new tab, marked as
// read in the list and in its table; message rows; errors; history rows.

#include <QTest>
#include <gtest/gtest.h>

#include "news_fixture.h"

namespace {

using newstest::ShownNewsTest;

// After setup, ListView1 row 0 is id 150 and row 1 is id 149, now titled "Short"; ListView2 row 0
// is id 50.
class OpenItemTest : public ShownNewsTest {
protected:
    void SetUp() override {
        ShownNewsTest::SetUp();
        AddSite(1, "marlnews", "http://news.test/");
        Rows("marlnews", 1, 150);
        Exec("update marlnews set NEWSTITLE = 'Short' where NEWSID = 149");
        ShowSite();
    }
    void ShowSite() {
        Refill(3);
        Click(Tfrmmain::kWebsitesHeader, Site("marlnews"));
    }
    // This returns the NEWSIDs whose CLICK is exactly 'yes', in ascending order.
    QStringList Clicked() { return Column("select NEWSID from marlnews where CLICK = 'yes' order by NEWSID"); }
    // The cast relies on the window in these tests making FakeBrowser tabs.
    testsupport::FakeBrowser* Tab(int n) { return static_cast<testsupport::FakeBrowser*>(w->TabWebBro[size_t(n)]); }
};

TEST_F(OpenItemTest, ARowClickMarksItAndOpensItsPageInANewTab) {
    ClickRow(w->ListView1, 1);  // NEWSID 149
    EXPECT_EQ(w->ListView1->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(Clicked(), QStringList{"149"});
    ASSERT_EQ(w->PageControl1->PageCount(), 2);
    testsupport::FakeBrowser* tab = Tab(1);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->calls.contains("Navigate http://marlnews.test/149"));
    // Page scripts run, whatever the script switch says.
    EXPECT_EQ(tab->DownloadOptions(), platform::kDownloadScriptsOn);
    EXPECT_TRUE(tab->Silent());
    EXPECT_EQ(w->PageControl1->ActivePage(), w->PageControl1->Pages(1));
    // Even a title shorter than eight characters gets "...".
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(1)), "Short...");
    EXPECT_EQ(w->CB_Url->currentText(), "http://marlnews.test/149");
    // For a news row, SelectedSnapshotFile takes the row's column 2, its DOWNTIME.
    EXPECT_EQ(w->SelectedSnapshotFile, "01-02-2024 03-04-05");

    // Opened again: a further tab, marked again.
    ClickRow(w->ListView1, 1);
    EXPECT_EQ(w->PageControl1->PageCount(), 3);
    EXPECT_EQ(Clicked(), QStringList{"149"});
    // A row of the second page.
    w->Button2->click();
    // The second page starts at 150 - 100 = 50. Its seven-character title still gets "...".
    ClickRow(w->ListView2, 0);  // NEWSID 50
    EXPECT_EQ(Clicked(), (QStringList{"50", "149"}));
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(3)), "Item 50...");
    EXPECT_TRUE(messages.empty());
}

// Rows stored before script links were kept out: a click marks the item
// read, as any click does, but opens no tab, so the script never runs.
TEST_F(OpenItemTest, AStoredScriptAddressIsMarkedReadButNeverOpened) {
    // The first tab's caption and the address box are recorded to show that they stay unchanged.
    const QString firstCaption = w->PageControl1->Caption(w->PageControl1->Pages(0));
    const QString typed = w->CB_Url->currentText();
    // The addresses vary the scheme's case and add leading blanks, control characters inside the
    // scheme, and a non-breaking space.
    const QString addresses[] = {"javascript:location='/hit1'", "JavaScript:alert(1)", "vbscript:msgbox(1)",
                                 "data:text/html,<script>alert(1)</script>", "DATA:,x", " \tjava\nscript:alert(1)",
                                 "\u00a0javascript:alert(1)"};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // The quote is doubled for the SQL literal. CLICK is cleared each round, so each mark is
        // freshly made.
        Exec("update marlnews set NEWSURL = '" + QString(address).replace("'", "''") + "' where NEWSID = 150");
        Exec("update marlnews set CLICK = '' where NEWSID = 150");
        ClickRow(w->ListView1, 0);  // NEWSID 150
        EXPECT_EQ(w->ListView1->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(Clicked(), QStringList{"150"});
        EXPECT_EQ(w->PageControl1->PageCount(), 1);
        EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(0)), firstCaption);
        EXPECT_EQ(w->CB_Url->currentText(), typed);
    }
    auto* first = static_cast<testsupport::FakeBrowser*>(w->WebBro);
    // The first tab is never sent to an address containing "script".
    EXPECT_FALSE(first->calls.filter("Navigate").join(' ').contains("script", Qt::CaseInsensitive));
    EXPECT_TRUE(messages.empty());

    // The news beside them still opens.
    ClickRow(w->ListView1, 1);
    ASSERT_EQ(w->PageControl1->PageCount(), 2);
    EXPECT_TRUE(Tab(1)->calls.contains("Navigate http://marlnews.test/149"));
}

TEST_F(OpenItemTest, WithNewPagesClosedTheItemOpensBehindTheCurrentTab) {
    // With the "Close" mode a tab is still added, but the first tab stays active and keeps the
    // typed address.
    w->NewPageMode = "Close";
    w->Label2_Url->setText("http://typed.test/");  // the first tab's remembered address
    w->CB_Url->setEditText("http://typed.test/");
    const QString firstCaption = w->PageControl1->Caption(w->PageControl1->Pages(0));
    ClickRow(w->ListView1, 0);
    ASSERT_EQ(w->PageControl1->PageCount(), 2);
    EXPECT_EQ(w->PageControl1->ActivePage(), w->PageControl1->Pages(0));
    EXPECT_EQ(w->CB_Url->currentText(), "http://typed.test/");
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(1)), "Item 150...");
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(0)), firstCaption);
}

// marlempty has a table but no rows. Clicking its message row opens nothing and leaves the row
// unticked.
TEST_F(OpenItemTest, MessageRowsOpenNothing) {
    AddSite(2, "marlempty", "http://empty.test/");
    Refill(3);
    Click(Tfrmmain::kWebsitesHeader, Site("marlempty"));
    ClickRow(w->ListView1, 0);
    EXPECT_EQ(w->PageControl1->PageCount(), 1);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(messages.empty());
}

// The list was filled before the drop, so the click reaches the missing table and reports it once.
TEST_F(OpenItemTest, ADroppedTableIsReportedAndNoTabOpens) {
    Exec("drop table marlnews");
    ClickRow(w->ListView1, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("MARLNEWS", Qt::CaseInsensitive)) << qPrintable(messages[0].text);
    EXPECT_EQ(w->PageControl1->PageCount(), 1);
}

// Column 1 is changed to text that is no table name. The click reports one message and marks
// nothing read.
TEST_F(OpenItemTest, ARowWhoseSiteIsNoTableNameTouchesNoTable) {
    w->ListView1->topLevelItem(0)->setText(1, "news set CLICK = 'yes' --");
    ClickRow(w->ListView1, 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Clicked(), QStringList{});
    EXPECT_EQ(w->PageControl1->PageCount(), 1);
}

TEST_F(OpenItemTest, AHistoryRowOpensTheSnapshotAndCaptionsTheActiveTab) {
    Exec("insert into HISTORY_TABLE (NEWS_NAME, WEB_NAME, DOWN_TIME, FILE_NAME, TODAY_DATE) "
         "values ('Saved page', 'saved', '03-04-2024-10-11-12', '03-04-2024-10-11-12', '03-04-2024')");
    // Two extra tabs are opened, and the middle one is made active. This shows that the snapshot
    // renames the active tab, not the last one, and adds no tab.
    OpenTab();
    OpenTab();
    w->PageControl1->SetActivePage(w->PageControl1->Pages(1));
    platform::TmxOutlookButton* day = w->AddSideBarButton(Tfrmmain::kDateHeader);
    day->SetCaption("03-04-2024");
    Click(Tfrmmain::kDateHeader, day);
    ClickRow(w->ListView1, 0);
    // SelectedSnapshotFile takes FILE_NAME, and no news table row is marked read.
    EXPECT_EQ(w->SelectedSnapshotFile, "03-04-2024-10-11-12");
    EXPECT_EQ(w->PageControl1->PageCount(), 3);
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(1)), "Saved pa...");
    EXPECT_EQ(Clicked(), QStringList{});
    EXPECT_TRUE(messages.empty());
}

}  // namespace
