// Captions made of texts from pages, the user and files, in the main
// window: page titles and news rows on tabs, sites, keywords, days and
// favourites on side-bar buttons. Each is drawn with its "&" as written,
// and Alt with the letter after the "&" does nothing; the text the program
// reads back from a button stays the text as given.

#include <QDir>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "news_fixture.h"
#include "support/shown_text.h"

namespace {

using newstest::ShownNewsTest;
using testsupport::DrawnTabCaption;
using testsupport::DrawnText;
using testsupport::FakeBrowser;

class CaptionsTest : public ShownNewsTest {
protected:
    void SetUp() override {
        ShownNewsTest::SetUp();
        AddSite(1, "marlnews", "http://news.test/");
    }
    QTabBar* Strip() const { return w->PageControl1->tabBar(); }
    QString DrawnTab(int index) const { return DrawnTabCaption(Strip(), index); }
    // Alt and `key`, pressed where the user types.
    void PressAlt(Qt::Key key) {
        w->CB_Url->setFocus();
        testsupport::PressAlt(w->CB_Url, key);
    }
    // Opens header `header` so that its buttons show.
    void ShowHeader(int header) {
        w->mxOutlookBar1->SetActiveHeader(header);
        QApplication::processEvents();
    }
};

TEST_F(CaptionsTest, PageTitlesOnTabsAreDrawnAsWrittenAndMakeNoShortcut) {
    FakeBrowser* a1 = OpenTab();
    FakeBrowser* a2 = OpenTab();
    a1->FireTitleChange("Q&A AT&T");
    a2->FireTitleChange("Tom & Jerry");
    WebBro()->FireTitleChange("News && Politics");
    QApplication::processEvents();
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(1)), "Q&A AT&T...");
    EXPECT_EQ(DrawnTab(0), "News && ...");
    EXPECT_EQ(DrawnTab(1), "Q&A AT&T...");
    EXPECT_EQ(DrawnTab(2), "Tom & Je...");

    platform::TTabSheet* front = w->PageControl1->Pages(0);
    w->PageControl1->SetActivePage(front);
    for (Qt::Key key : {Qt::Key_A, Qt::Key_T, Qt::Key_Space}) PressAlt(key);
    EXPECT_EQ(w->PageControl1->ActivePage(), front);
}

TEST_F(CaptionsTest, ANewsRowsTitleOnItsTabIsDrawnAsWrittenAndMakesNoShortcut) {
    Rows("marlnews", 1, 1);
    Exec("update marlnews set NEWSTITLE = 'Q&A AT&T'");
    Refill(3);
    Click(Tfrmmain::kWebsitesHeader, Site("marlnews"));
    ClickRow(w->ListView1, 0);
    ASSERT_EQ(w->PageControl1->PageCount(), 2);
    EXPECT_EQ(DrawnTab(1), "Q&A AT&T...");
    platform::TTabSheet* front = w->PageControl1->Pages(0);
    w->PageControl1->SetActivePage(front);
    PressAlt(Qt::Key_A);
    EXPECT_EQ(w->PageControl1->ActivePage(), front);
}

TEST_F(CaptionsTest, ASitesButtonIsDrawnAsWrittenAndMakesNoShortcut) {
    // A site name that is no plain identifier keeps its news in an overflow
    // table; its button still shows the name.
    AddSite(2, "marlR&D", "http://rd.test/", false);
    SetCount("marlR&D", 5);
    Refill(3);
    ShowHeader(Tfrmmain::kWebsitesHeader);
    platform::TmxOutlookButton* b = Site("marlR&D");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(DrawnText(b), "R&D...            new5");
    PressAlt(Qt::Key_D);
    EXPECT_EQ(b->Caption(), "R&D...            new5");  // a click would have read the count as seen
    EXPECT_EQ(Column("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = 'marlR&D'"), QStringList{"5"});
}

TEST_F(CaptionsTest, AKeywordsButtonIsDrawnAsWrittenMakesNoShortcutAndListsThatKeyword) {
    Rows("marlnews", 1, 3);
    Exec("update marlnews set NEWSTITLE = 'Tom & Jerry return' where NEWSID = 1");
    Exec("update marlnews set NEWSTITLE = 'Tom and Jerry' where NEWSID = 2");
    Exec("update marlnews set NEWSTITLE = 'Tom  Jerry' where NEWSID = 3");
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (1, 'Tom & Jerry', 'marlnews', '1')");
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (2, 'R&&D', 'marlnews', '1')");
    Refill(1);
    ShowHeader(Tfrmmain::kKeywordsHeader);
    platform::TmxOutlookButton* tom = Button(Tfrmmain::kKeywordsHeader, "Tom & Jerry");
    platform::TmxOutlookButton* rd = Button(Tfrmmain::kKeywordsHeader, "R&&D");
    ASSERT_NE(tom, nullptr);
    ASSERT_NE(rd, nullptr);
    EXPECT_EQ(DrawnText(tom), "Tom & Jerry");
    EXPECT_EQ(DrawnText(rd), "R&&D");

    PressAlt(Qt::Key_Space);
    PressAlt(Qt::Key_D);
    EXPECT_EQ(w->SelectedKeywordSite, "");
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);

    Click(Tfrmmain::kKeywordsHeader, tom);
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(0), "Tom & Jerry return");
}

TEST_F(CaptionsTest, ADaysButtonIsDrawnAsWrittenMakesNoShortcutAndNamesItsFolder) {
    ASSERT_TRUE(QDir().mkpath(Home("WebSnapshot/R&D")));
    Exec("insert into HISTORY_TABLE (NEWS_NAME, WEB_NAME, DOWN_TIME, FILE_NAME, TODAY_DATE) "
         "values ('Saved page', 'saved', '03-04-2024-10-11-12', '03-04-2024-10-11-12', 'R&D')");
    w->FillSnapshotDates(Home("WebSnapshot"));
    ShowHeader(Tfrmmain::kDateHeader);
    platform::TmxOutlookButton* day = Button(Tfrmmain::kDateHeader, "R&D");
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(DrawnText(day), "R&D");
    PressAlt(Qt::Key_D);
    EXPECT_EQ(w->SelectedSnapshotDate, "");

    Click(Tfrmmain::kDateHeader, day);
    EXPECT_EQ(w->SelectedSnapshotDate, "R&D");
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(0), "Saved page");
}

TEST_F(CaptionsTest, AFavouritesButtonIsDrawnAsWrittenMakesNoShortcutAndCaptionsTheTab) {
    const QString folder = Home("Fav");
    testsupport::WriteFile(folder + "/R&D notes.url", "[InternetShortcut]\r\nURL=http://rd.test/\r\n");
    w->FillFavorites(folder);
    ShowHeader(Tfrmmain::kFavoritesHeader);
    platform::TmxOutlookButton* fav = Button(Tfrmmain::kFavoritesHeader, "R&D notes");
    ASSERT_NE(fav, nullptr);
    EXPECT_EQ(DrawnText(fav), "R&D notes");
    WebBro()->calls.clear();
    PressAlt(Qt::Key_D);
    EXPECT_EQ(testsupport::PageCalls(WebBro()), "");  // the page the user is on stays

    Click(Tfrmmain::kFavoritesHeader, fav);
    EXPECT_EQ(testsupport::PageCalls(WebBro()), "Navigate http://rd.test/");
    EXPECT_EQ(DrawnTab(0), "R&D note...");
}

}  // namespace
