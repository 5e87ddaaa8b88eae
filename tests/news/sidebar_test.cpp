// The side bar: the count caption, the Keywords and Websites groups, the
// crawler's count hand-over, and the clicks on its buttons.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

#include "data/schema.h"
#include "news/rules.h"
#include "platform/registry.h"
#include "news_fixture.h"
#include "support/printing.h"
#include "support/shown_text.h"

namespace {

using platform::TmxOutlookButton;

struct CaptionCase {
    const char* name;
    friend void PrintTo(const CaptionCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* stored;
    int count;
    const char* caption;
};

class CountCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CountCaptionTest, FormsTheButtonCaption) {
    EXPECT_EQ(news::CountCaption(GetParam().stored, GetParam().count), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, CountCaptionTest,
    ::testing::Values(CaptionCase{"LongName", "marlExampleNewsSite", 7, "Examp...            new7"},
                      CaptionCase{"PrefixOnly", "marl", 0, "...            new0"},
                      CaptionCase{"ShortName", "marlab", 12, "ab...            new12"},
                      CaptionCase{"Negative", "marlsite", -3, "site...            new0"},
                      CaptionCase{"Zero", "marlsite", 0, "site...            new0"},
                      CaptionCase{"FiveDigits", "marlGammaRay", 99999, "Gamma...            new99999"}),
    testsupport::CaseName());

using SideBarBase = newstest::NewsWindowTest;
using SideBarTest = newstest::ShownNewsTest;

TEST_F(SideBarTest, WebsitesListNewestFirstWithTheirStoredCounts) {
    EXPECT_EQ(w->mxOutlookBar1->ActiveHeaderIndex(), Tfrmmain::kWebsitesHeader);
    AddSite(1, "marlalpha", "http://alpha.test/");
    AddSite(2, "marlbetasite", "http://beta.test/news");
    AddSite(3, "marlgamma", "http://gamma.test/");
    SetCount("marlalpha", 4);
    SetCount("marlgamma", -2);  // not above 0: counts 0
    SetCount("marlALPHA", 9);   // another name: not this site's count
    Refill(3);

    ASSERT_EQ(Header(2)->ButtonCount(), 3);
    EXPECT_EQ(Captions(2), (QStringList{"gamma...            new0", "betas...            new0",
                                        "alpha...            new4"}));
    TmxOutlookButton* beta = Header(2)->Button(1);
    EXPECT_EQ(beta->Name(), "marlbetasite");
    EXPECT_EQ(beta->Hint(), "http://beta.test/news");
    EXPECT_EQ(beta->UserString, "http://beta.test/news");
    EXPECT_EQ(beta->ImageIndex(), 0);
    EXPECT_EQ(beta->Position(), 1);

    // Filling only adds: a second fill without clearing stops at the first
    // name the header holds already, keeping the button it added.
    EXPECT_THROW(w->FillSideBar(3), platform::OutlookBarError);
    EXPECT_EQ(Header(2)->ButtonCount(), 4);
    Refill(3);
    EXPECT_EQ(Header(2)->ButtonCount(), 3);
}

TEST_F(SideBarTest, KeywordsCarryTheirSiteInTheUserString) {
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (1, 'election', 'marlalpha', '1')");
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (2, 'it''s \"100%\"', 'marlbeta', '1')");
    Refill(1);
    ASSERT_EQ(Captions(0), (QStringList{"election", "it's \"100%\""}));
    EXPECT_EQ(Header(0)->Button(0)->Hint(), "election");
    EXPECT_EQ(Header(0)->Button(0)->UserString, "marlalpha");
    EXPECT_EQ(Header(0)->Button(1)->UserString, "marlbeta");
    EXPECT_EQ(Header(0)->Button(1)->Name(), "");
    w->ClearSideBarHeader(1);
    EXPECT_EQ(Header(0)->ButtonCount(), 0);
    EXPECT_EQ(Header(2)->ButtonCount(), 0);
}

// Keywords are the user's words and site addresses what the user typed: a
// button's hint shows them as written, also where they read like markup.
TEST_F(SideBarTest, HintsShowKeywordsAndAddressesAsWritten) {
    const QStringList texts{"<b>kw</b> x", "http://a.test/?q=<i>x</i>&amp;y", "a  <u>b</u>   c", "1 < 2 > 0",
                            "plain words"};
    for (int id = 1; id <= texts.size(); ++id) {
        const QString& text = texts[id - 1];
        Exec(QString("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (%1, '%2', 'marls1', '1')")
                 .arg(id)
                 .arg(text));
        AddSite(id, QString("marls%1").arg(id), text, false);
    }
    Refill(1);
    Refill(3);
    for (int header : {Tfrmmain::kKeywordsHeader, Tfrmmain::kWebsitesHeader}) {
        w->mxOutlookBar1->SetActiveHeader(header);
        Settle();
        QStringList shown, hints;
        for (int i = 0; i < Header(header)->ButtonCount(); ++i) {
            TmxOutlookButton* b = Header(header)->Button(i);
            shown << testsupport::ShownHint(b, b->rect().center());
            hints << b->Hint();
        }
        shown.sort();
        hints.sort();
        QStringList expected = texts;
        expected.sort();
        EXPECT_EQ(shown, expected) << header;
        EXPECT_EQ(hints, expected) << header;  // the hint as given, for the code that reads it
    }
}

TEST_F(SideBarTest, TheFavoritesFolderComesFromTheShellFoldersKey) {
    w->FavoritesFolder = "/kept";
    w->FillSideBar(2);  // no key: the folder stays
    EXPECT_EQ(w->FavoritesFolder, "/kept");
    ASSERT_TRUE(platform::WriteRegistryString("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                              "Favorites", Home("Favorites")));
    w->FillSideBar(2);
    EXPECT_EQ(w->FavoritesFolder, Home("Favorites"));
}

TEST_F(SideBarTest, TwoHandOversWithinOneTickBothReachTheirButtons) {
    AddSite(1, "marlalpha", "http://alpha.test/");
    AddSite(2, "marlbeta", "http://beta.test/");
    Refill(3);
    w->SetPendingNewCount(3, "marlalpha");
    w->SetPendingNewCount(5, "marlbeta");
    w->SetPendingNewCount(4, "marlalpha");  // a newer total of the first site
    w->SetPendingNewCount(8, "marlgone");   // no button: discarded
    w->Timer3->start();
    w->Timer3Timer();
    EXPECT_EQ(Captions(2), (QStringList{"beta...            new5", "alpha...            new4"}));
    EXPECT_FALSE(w->Timer3->isActive());
    EXPECT_EQ(w->PendingNewCount, 0);
    EXPECT_EQ(w->PendingNewSite, "");
    EXPECT_TRUE(w->PendingNewCounts.empty());
    // The name is matched with its case.
    w->SetPendingNewCount(1, "marlALPHA");
    w->Timer3Timer();
    EXPECT_EQ(Captions(2)[1], "alpha...            new4");
}

// Sites alpha and beta (newer, shown first) on the Websites group, with
// these stored counts.
class CountedSitesTest : public SideBarTest {
protected:
    void TwoSites(int alpha, int beta) {
        AddSite(1, "marlalpha", "http://alpha.test/");
        AddSite(2, "marlbeta", "http://beta.test/");
        SetCount("marlalpha", alpha);
        SetCount("marlbeta", beta);
        Refill(3);
    }
};

TEST_F(CountedSitesTest, AHandedOverCountNotAboveZeroReadsNew0) {
    TwoSites(5, 5);
    w->SetPendingNewCount(-3, "marlalpha");
    w->SetPendingNewCount(0, "marlbeta");
    w->Timer3Timer();
    EXPECT_EQ(Captions(2), (QStringList{"beta...            new0", "alpha...            new0"}));
    w->SetWebsiteNewCount(-1, "marlbeta");
    EXPECT_EQ(Captions(2)[0], "beta...            new0");
}

TEST_F(CountedSitesTest, AWebsiteClickResetsTheCountAndShowsTheLists) {
    TwoSites(6, 2);
    w->ListPanelState = "no";
    w->Panel9->hide();
    Header(2)->Button(1)->Click();
    EXPECT_EQ(Captions(2), (QStringList{"beta...            new2", "alpha...            new0"}));
    EXPECT_EQ(Column("select FORMWEB from UPDATA_AMOUNT_TABLE"), QStringList{"marlbeta"});
    EXPECT_EQ(w->CountResetBusy, "no");
    EXPECT_EQ(w->ListShowsHistory, "false");
    EXPECT_EQ(w->ListPanelState, "ok");
    EXPECT_TRUE(w->Panel9->isVisible());
    EXPECT_TRUE(w->ListView1->isVisible());
    // The empty table lists its message row.
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(0), "Have no news");
    // A refill reads the reset count.
    Refill(3);
    EXPECT_EQ(Captions(2)[1], "alpha...            new0");
    EXPECT_TRUE(messages.empty());
}

TEST_F(SideBarTest, AFailedCountResetShowsItsErrorAndNoList) {
    AddSite(1, "marlalpha", "http://alpha.test/");
    Refill(3);
    Exec("drop table UPDATA_AMOUNT_TABLE");
    Header(2)->Button(0)->Click();
    EXPECT_EQ(w->CountResetBusy, "no");
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
    ASSERT_EQ(messages.size(), 1u);
}

TEST_F(SideBarTest, AFavoritesClickNavigatesTheCurrentTabAndRenamesIt) {
    w->mxOutlookBar1->SetActiveHeader(Tfrmmain::kFavoritesHeader);
    TmxOutlookButton* b = w->AddSideBarButton(Tfrmmain::kFavoritesHeader);
    b->SetCaption("Debian News");
    b->UserString = "http://www.debian.org/News/";
    b->Click();
    EXPECT_EQ(testsupport::PageCalls(WebBro()), "Navigate http://www.debian.org/News/");
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(0)), "Debian N...");
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
}

TEST_F(SideBarTest, AClickOnlyActsForASideBarButton) {
    QObject other;
    w->ButtonClick(&other);
    w->ButtonClick(nullptr);
    EXPECT_EQ(w->ListShowsHistory, "");
}

// The count is what the Websites group is for: a caption with the widest
// shown names and a five-digit count shows whole, in either layout, even
// when the group holds so many sites that it scrolls.
class CaptionRoomTest : public SideBarTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CaptionRoomTest, AFiveDigitCountShowsWhole) {
    if (GetParam()) w->SpeedButton3Click();
    ASSERT_EQ(w->LargeLayout, GetParam());
    const QStringList wide{"marlGamma", "marlWWWWW", "marlMMMMM", "marlmmmmmx", "marlwwwwwx"};
    int id = 0;
    for (const QString& site : wide) AddSite(++id, site, "http://" + site + ".test/", false);
    for (int i = 0; i < 40; ++i) AddSite(++id, QString("marlsite%1").arg(i), "http://x.test/", false);
    Refill(3);
    for (const QString& site : wide) w->SetPendingNewCount(99999, site);
    w->Timer3Timer();
    Settle();

    ASSERT_EQ(Site("marlGamma")->Caption(), "Gamma...            new99999");
    auto* area = qobject_cast<QAbstractScrollArea*>(Site("marlGamma")->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());  // the narrowest room a button gets
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    const int viewportWidth = area->viewport()->width();
    for (const QString& site : wide) {
        TmxOutlookButton* b = Site(site);
        // The part of the button's width inside the view (scrolled rows too).
        const int left = b->mapTo(area->viewport(), QPoint(0, 0)).x();
        const QRect shown = QRect(left, 0, b->width(), 1).intersected(QRect(0, 0, viewportWidth, 1));
        // The style draws the text inside the button's frame.
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const int textWidth = QFontMetrics(b->font()).horizontalAdvance(b->Caption());
        EXPECT_LE(textWidth + 2 * frame, shown.width()) << site.toStdString();
        EXPECT_EQ(shown.width(), b->width()) << site.toStdString();
    }
    // The captions stay readable.
    EXPECT_GE(QFontInfo(Site("marlGamma")->font()).pixelSize(), 9);
}

// Only the website buttons give up text size for their counts; the other
// groups keep the side bar's own font.
TEST_F(SideBarTest, OtherGroupsKeepTheSideBarsFont) {
    AddSite(1, "marlGamma", "http://gamma.test/", false);
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (1, 'word', 'marlGamma', '1')");
    Refill(1);
    Refill(3);
    Settle();
    ASSERT_LT(QFontInfo(Site("marlGamma")->font()).pixelSize(), QFontInfo(w->mxOutlookBar1->font()).pixelSize());
    TmxOutlookButton* keyword = w->mxOutlookBar1->Header(Tfrmmain::kKeywordsHeader)->Button(0);
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(QFontInfo(keyword->font()).pixelSize(), QFontInfo(w->mxOutlookBar1->font()).pixelSize());
}

INSTANTIATE_TEST_SUITE_P(Layouts, CaptionRoomTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Large" : "Normal"; });

TEST_F(SideBarBase, TheFirstShowFillsEveryGroup) {
    MakeWindow();
    dataModule->OpenDatabase();
    AddSite(1, "marlalpha", "http://alpha.test/");
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (1, 'word', 'marlalpha', '1')");
    ShowWindow();
    EXPECT_EQ(Captions(0), QStringList{"word"});
    EXPECT_EQ(Captions(2), QStringList{"alpha...            new0"});
}

}  // namespace
