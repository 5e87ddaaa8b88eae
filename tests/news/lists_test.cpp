// The news lists: the rows a website, keyword or date click shows, the
// paging button, and what a list keeps when its fill fails.

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "news/rules.h"
#include "news_fixture.h"
#include "support/printing.h"

namespace {

using newstest::ShownNewsTest;

// kSites is a short name for the Websites header index used by every click below.
constexpr int kSites = Tfrmmain::kWebsitesHeader;

// Two sites with news tables: marlnews (id 1) and marlother (id 2).
class NewsListTest : public ShownNewsTest {
protected:
    void SetUp() override {
        ShownNewsTest::SetUp();
        AddSite(1, "marlnews", "http://news.test/");
        AddSite(2, "marlother", "http://other.test/");
    }
    // Refill(3) rebuilds the Websites buttons first, so a button exists for every site added since
    // the last fill.
    void ClickSite(const QString& stored) {
        Refill(3);
        Click(kSites, Site(stored));
    }
    int Count(QTreeWidget* l) { return l->topLevelItemCount(); }
};

// The fields are: rows inserted into marlnews, the expected row counts of ListView1 and ListView2,
// and whether the paging button shows.
struct WindowCase {
    const char* name;
    friend void PrintTo(const WindowCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    int rows;
    int first, second;
    bool paging;
};

class RowWindowTest : public NewsListTest, public ::testing::WithParamInterface<WindowCase> {};

// The first list holds the 100 newest rows and the second up to 700 more, 800 in all. With 1000
// rows, ListView1 shows ids 1000 to 901 and ListView2 shows 900 to 201. The 5 marlother rows must
// not appear.
TEST_P(RowWindowTest, FirstHundredThenSevenHundredNewestFirst) {
    const WindowCase& c = GetParam();
    if (c.rows > 0) Rows("marlnews", 1, c.rows);
    Rows("marlother", 1, 5);
    ClickSite("marlnews");
    EXPECT_EQ(Count(w->ListView1), c.first);
    EXPECT_EQ(Count(w->ListView2), c.second);
    EXPECT_EQ(w->Button2->isVisibleTo(w), c.paging);
    EXPECT_EQ(w->ListPageState, "true");
    EXPECT_TRUE(w->ListView1->isVisibleTo(w));
    EXPECT_FALSE(w->ListView2->isVisibleTo(w));
    // An empty table lists only its message row.
    if (c.rows == 0) {
        EXPECT_EQ(Row(w->ListView1, 0).value(0), "Have no news");
        return;
    }
    const QString top = QString::number(c.rows);
    // The columns are the title, the site name without "marl", DOWNTIME, and NEWSID as the key.
    EXPECT_EQ(Row(w->ListView1, 0), (QStringList{"Item " + top, "news", "01-02-2024 03-04-05", top}));
    EXPECT_EQ(w->ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // ListView2 starts 100 below the newest row. For example, 101 rows give 1 and 1000 rows give
    // 900.
    if (c.second > 0) EXPECT_EQ(Row(w->ListView2, 0).value(3), QString::number(c.rows - 100));
    // The last row is the 800th newest: 1000 - 799 = 201.
    if (c.rows > 800) EXPECT_EQ(Row(w->ListView2, c.second - 1).value(3), QString::number(c.rows - 799));
}

// The sizes sit just around the 100-row first page and the 800-row cap.
INSTANTIATE_TEST_SUITE_P(Sizes, RowWindowTest,
                         ::testing::Values(WindowCase{"None", 0, 1, 0, false}, WindowCase{"Exactly100", 100, 100, 0, false},
                                           WindowCase{"Just101", 101, 100, 1, true},
                                           WindowCase{"Rows1000", 1000, 100, 700, true}),
                         testsupport::CaseName());

struct LayoutCase {
    const char* name;
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    bool large;
    int buttonLeft;
};

class ListLayoutTest : public NewsListTest, public ::testing::WithParamInterface<LayoutCase> {};

// The columns keep their widths whatever room the panel has, and the paging
// button sits at the panel's top right, over the lists.
TEST_P(ListLayoutTest, ColumnsKeepTheirWidthsAndThePagingButtonSitsTopRight) {
    // SpeedButton3Click switches to the large layout, as the next assert confirms.
    if (GetParam().large) w->SpeedButton3Click();
    ASSERT_EQ(w->LargeLayout, GetParam().large);
    // 150 rows fill the first page and put 50 on the second, so the paging button shows.
    Rows("marlnews", 1, 150);
    ClickSite("marlnews");
    // Geometry is read only after pending layout events have run.
    Settle();
    for (QTreeWidget* list : {w->ListView1, w->ListView2}) {
        EXPECT_EQ(list->geometry(), w->Panel9->rect());
        EXPECT_EQ(list->columnWidth(0), 310);
        EXPECT_EQ(list->columnWidth(1), 150);
        EXPECT_EQ(list->columnWidth(2), 138);
    }
    // A full first page scrolls down, never sideways.
    EXPECT_TRUE(w->ListView1->verticalScrollBar()->isVisible());
    EXPECT_FALSE(w->ListView1->horizontalScrollBar()->isVisible());
    const QRect button = w->Button2->geometry();
    EXPECT_TRUE(w->Button2->isVisible());
    EXPECT_EQ(button.top(), 0);
    EXPECT_LE(button.height(), w->ListView1->header()->height());  // over the header, not the first row
    // The left edge differs per layout; the next two checks keep the button inside the right half
    // of the panel.
    EXPECT_EQ(button.left(), GetParam().buttonLeft);
    EXPECT_LE(button.right(), w->Panel9->width() - 1);
    EXPECT_GT(button.left(), w->Panel9->width() / 2);
    // The button stays in front of either page.
    EXPECT_EQ(w->Panel9->childAt(button.center()), w->Button2);
    // The click shows ListView2, and childAt is checked again on that page.
    w->Button2->click();
    EXPECT_EQ(w->Panel9->childAt(button.center()), w->Button2);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ListLayoutTest,
                         ::testing::Values(LayoutCase{"Normal", false, 572}, LayoutCase{"Large", true, 792}),
                         testsupport::CaseName());

// A table from before the index came with the table (as made here) is
// still listed newest first; its first list makes the index.
TEST_F(NewsListTest, ATableWithoutTheNewestFirstIndexIsListedAndGetsIt) {
    // Rows() makes no newest-first index, as the assert confirms before the first click.
    Rows("marlnews", 1, 300);
    ASSERT_EQ(testsupport::NewestFirstIndexes(Db(), "marlnews"), 0);
    ClickSite("marlnews");
    // The newest row, 300, is on top; ListView2 gets ids 200 to 1.
    EXPECT_EQ(Row(w->ListView1, 0).value(3), "300");
    EXPECT_EQ(Count(w->ListView2), 200);
    EXPECT_EQ(testsupport::NewestFirstIndexes(Db(), "marlnews"), 1);
    // A second list does not add another index; the count stays 1.
    ClickSite("marlnews");
    EXPECT_EQ(testsupport::NewestFirstIndexes(Db(), "marlnews"), 1);
}

// marlother's table is empty. Its fill shows the message row and empties ListView2, but leaves the
// button as the 150-row list set it.
TEST_F(NewsListTest, AnEmptyListKeepsThePagingButtonOfTheListBefore) {
    Rows("marlnews", 1, 150);
    ClickSite("marlnews");
    ASSERT_TRUE(w->Button2->isVisibleTo(w));
    ClickSite("marlother");
    EXPECT_EQ(Row(w->ListView1, 0).value(0), "Have no news");
    EXPECT_EQ(Count(w->ListView2), 0);
    EXPECT_TRUE(w->Button2->isVisibleTo(w));
}

// 'yes ' ticks its row and 'YES' does not: trailing blanks are ignored, while case still counts.
// Row 0 is id 3 because the list runs newest first.
TEST_F(NewsListTest, OpenedRowsAreTickedEvenWithTrailingBlanks) {
    Rows("marlnews", 1, 3);
    Exec("update marlnews set CLICK = 'yes ' where NEWSID = 2");
    Exec("update marlnews set CLICK = 'YES' where NEWSID = 3");
    ClickSite("marlnews");
    ASSERT_EQ(Count(w->ListView1), 3);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);  // id 3
    EXPECT_EQ(w->ListView1->topLevelItem(1)->checkState(0), Qt::Checked);    // id 2
    EXPECT_EQ(w->ListView1->topLevelItem(2)->checkState(0), Qt::Unchecked);
}

// A marlnews row whose FORMWEB names marlother is left out, because the list query filters on
// FORMWEB = :site.
TEST_F(NewsListTest, TheListsShowOnlyTheSitesOwnRows) {
    Rows("marlnews", 1, 2);
    Exec("insert into marlnews (NEWSID, NEWSTITLE, FORMWEB) values (3, 'Copied', 'marlother')");
    ClickSite("marlnews");
    EXPECT_EQ(Count(w->ListView1), 2);
}

// Each click toggles ListPageState between "true" and "false", along with the visible list and the
// tooltip.
TEST_F(NewsListTest, PagingSwitchesListsPicturesAndHints) {
    Rows("marlnews", 1, 120);
    ClickSite("marlnews");
    EXPECT_EQ(w->Button2->toolTip(), "Next Page");
    w->Button2->click();
    EXPECT_EQ(w->ListPageState, "false");
    EXPECT_EQ(w->Button2->toolTip(), "Forward Page");
    EXPECT_FALSE(w->ListView1->isVisibleTo(w));
    EXPECT_TRUE(w->ListView2->isVisibleTo(w));
    w->Button2->click();
    EXPECT_EQ(w->ListPageState, "true");
    EXPECT_EQ(w->Button2->toolTip(), "Next Page");
    EXPECT_TRUE(w->ListView1->isVisibleTo(w));
    EXPECT_FALSE(w->ListView2->isVisibleTo(w));
    // A new list always starts on the first page.
    w->Button2->click();
    ClickSite("marlnews");
    EXPECT_TRUE(w->ListView1->isVisibleTo(w));
    EXPECT_FALSE(w->ListView2->isVisibleTo(w));
    // Any other state value makes the click do nothing.
    w->ListPageState = "other";
    w->Button2->click();
    EXPECT_EQ(w->ListPageState, "other");
    EXPECT_TRUE(messages.empty());
}

TEST_F(NewsListTest, AFailingFillKeepsThePreviousList) {
    Rows("marlnews", 1, 5);
    ClickSite("marlnews");
    ASSERT_EQ(Count(w->ListView1), 5);
    // A missing picture of the paging button stops the fill before it empties the lists.
    RemovePicture("pic1/LV1.bmp");
    ClickSite("marlother");
    EXPECT_EQ(Count(w->ListView1), 5);
    // So does a table that is gone; the count is reset all the same.
    StageHome();
    Exec("drop table marlother");
    // The count of 3 gives the reset something to remove. After the reset, no UPDATA_AMOUNT_TABLE
    // row for marlother remains, so count(*) is 0.
    SetCount("marlother", 3);
    ClickSite("marlother");
    EXPECT_EQ(Count(w->ListView1), 5);
    EXPECT_EQ(Column("select count(*) from UPDATA_AMOUNT_TABLE where FORMWEB = 'marlother'"), QStringList{"0"});
    EXPECT_TRUE(messages.empty());
}

class KeywordListTest : public NewsListTest {
protected:
    // Values are bound as parameters, so quotes, % and _ reach the table exactly as written.
    void Keyword(int id, const QString& text, const QString& site) {
        platform::db::Query q(Db());
        q.SetSQL("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (:i, :t, :s, '1')");
        q.ParamByName("i").SetInteger(id);
        q.ParamByName("t").SetString(text);
        q.ParamByName("s").SetString(site);
        q.ExecSQL();
    }
    // FORMWEB is set to the table's own name, so the site filter keeps the row.
    void Title(const QString& table, int id, const QString& title) {
        platform::db::Query q(Db());
        q.SetSQL("insert into " + table + " (NEWSID, NEWSTITLE, FORMWEB, DOWNTIME) values (:i, :t, :f, 't')");
        q.ParamByName("i").SetInteger(id);
        q.ParamByName("t").SetString(title);
        q.ParamByName("f").SetString(table);
        q.ExecSQL();
    }
    QStringList Titles() {
        QStringList out;
        for (int i = 0; i < Count(w->ListView1); ++i) out << w->ListView1->topLevelItem(i)->text(0);
        return out;
    }
    // Refill(1) rebuilds the Keywords buttons, so the new ITEM row has a button to click.
    void ClickKeyword(const QString& text) {
        Refill(1);
        Click(Tfrmmain::kKeywordsHeader, Button(Tfrmmain::kKeywordsHeader, text));
    }
};

// Only "After the election" matches. "Election day" and "ELECTION results" differ in case, and
// "Other election" belongs to marlother.
TEST_F(KeywordListTest, ListsTheMatchingTitlesOfItsSiteOnly) {
    Title("marlnews", 1, "Election day");
    Title("marlnews", 2, "Weather");
    Title("marlnews", 3, "After the election");
    Title("marlnews", 4, "ELECTION results");  // case counts
    Title("marlother", 1, "Other election");
    Keyword(1, "election", "marlnews");
    ClickKeyword("election");
    EXPECT_EQ(w->SelectedKeywordSite, "marlnews");
    EXPECT_EQ(w->ListShowsHistory, "false");
    EXPECT_EQ(Titles(), (QStringList{"After the election"}));
    EXPECT_EQ(Row(w->ListView1, 0).value(1), "news");
}

// The keyword's % and _ are escaped, so "50%" does not match "50 percent off" and "a_b" does not
// match "aXb".
TEST_F(KeywordListTest, QuotesAndWildcardsInAKeywordMatchThemselves) {
    Title("marlnews", 1, "50% off today");
    Title("marlnews", 2, "50 percent off");
    Title("marlnews", 3, "it's a_b test");
    Title("marlnews", 4, "its aXb test");
    Keyword(1, "50%", "marlnews");
    Keyword(2, "it's a_b", "marlnews");
    ClickKeyword("50%");
    EXPECT_EQ(Titles(), QStringList{"50% off today"});
    ClickKeyword("it's a_b");
    EXPECT_EQ(Titles(), QStringList{"it's a_b test"});
}

// The button is built while the keyword still names marlnews. The site is then renamed to one with
// no table, and the marlnews list (Item 2, Item 1) stays.
TEST_F(KeywordListTest, AKeywordOfAnUnknownSiteLeavesTheLists) {
    Rows("marlnews", 1, 2);
    ClickSite("marlnews");
    Keyword(1, "Item", "marlnews");
    Refill(1);
    Exec("update ITEM set WEBNAME = 'marlgone'");
    Click(Tfrmmain::kKeywordsHeader, Button(Tfrmmain::kKeywordsHeader, "Item"));
    EXPECT_EQ(Titles(), (QStringList{"Item 2", "Item 1"}));
}

// A name that is not a stored name throws. ContainsPattern escapes a backslash, % and _ with a
// backslash and wraps the result in %: "a\b%c_d" becomes "%a\\b\%c\_d%".
TEST(ListQueryTest, RefusesATableNameThatIsNoStoredName) {
    EXPECT_ANY_THROW(news::WebsiteListQuery("marlx where 1=1 --").Sql());
    EXPECT_EQ(news::WebsiteListQuery("marlnews").Sql(),
              "select first 800 * from marlnews where FORMWEB = :site order by NEWSID desc");
    EXPECT_EQ(news::ContainsPattern("a\\b%c_d"), "%a\\\\b\\%c\\_d%");
}

class DateListTest : public NewsListTest {
protected:
    // The file value is bound into both DOWN_TIME and FILE_NAME.
    void Snapshot(const QString& name, const QString& web, const QString& file, const QString& day) {
        platform::db::Query q(Db());
        q.SetSQL("insert into HISTORY_TABLE (NEWS_NAME, WEB_NAME, DOWN_TIME, FILE_NAME, TODAY_DATE) "
                 "values (:n, :w, :f, :f, :d)");
        q.ParamByName("n").SetString(name);
        q.ParamByName("w").SetString(web);
        q.ParamByName("f").SetString(file);
        q.ParamByName("d").SetString(day);
        q.ExecSQL();
    }
    // Each call adds a new date button with the given caption and clicks it with the Date header
    // open.
    void ClickDay(const QString& day) {
        platform::TmxOutlookButton* b = w->AddSideBarButton(Tfrmmain::kDateHeader);
        b->SetCaption(day);
        Click(Tfrmmain::kDateHeader, b);
    }
};

// 150 rows put 50 rows on ListView2 first, so the test can see the date list empty it.
TEST_F(DateListTest, ListsTheDaysSnapshotsAndEmptiesTheSecondPage) {
    Rows("marlnews", 1, 150);
    ClickSite("marlnews");
    ASSERT_EQ(Count(w->ListView2), 50);
    Snapshot("Debian", "debian", "03-04-2024-10-11-12", "03-04-2024");
    Snapshot("Qt docs", "qt", "03-04-2024-10-20-00", "03-04-2024");
    Snapshot("Other day", "x", "03-05-2024-01-00-00", "03-05-2024");
    ClickDay("03-04-2024");
    EXPECT_EQ(w->ListShowsHistory, "true");
    EXPECT_EQ(w->SelectedSnapshotDate, "03-04-2024");
    ASSERT_EQ(Count(w->ListView1), 2);
    // The columns are NEWS_NAME, WEB_NAME and FILE_NAME, with NEWS_NAME again as the key.
    EXPECT_EQ(Row(w->ListView1, 0), (QStringList{"Debian", "debian", "03-04-2024-10-11-12", "Debian"}));
    EXPECT_EQ(w->ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Count(w->ListView2), 0);
    EXPECT_FALSE(w->Button2->isVisibleTo(w));
    // A day with no snapshots lists one message row.
    ClickDay("01-01-2020");
    ASSERT_EQ(Count(w->ListView1), 1);
    EXPECT_EQ(Row(w->ListView1, 0).value(0), "Hove no information");
}

}  // namespace
