// The address box: sending an address, the navigation buttons, and the
// history of typed addresses in LSJL.

#include <QLineEdit>
#include <QTest>

#include "data/records.h"
#include "support/home_fixture.h"

using testsupport::DropDown;
using testsupport::FakeBrowser;
using testsupport::PageCalls;

// Uses the shown-window fixture unchanged, so each test starts from a visible main window and
// reads its state through w, WebBro(), messages and the database helpers.
class AddressTest : public testsupport::ShownWindowTest {};

// Pressing Enter with nothing typed still sends a navigation with an empty address. It also marks
// a typed address as pending, sets the list panel state to "no" and hides Panel9. No message is
// shown.
TEST_F(AddressTest, EnterOnAnEmptyBoxSendsTheEmptyAddressAndHidesTheLists) {
    w->CB_Url->setEditText("");
    QTest::keyClick(w->CB_Url, Qt::Key_Return);
    // PageCalls writes each call as its name, a space and the argument, so "Navigate " with
    // nothing after it is the call with an empty address.
    EXPECT_EQ(PageCalls(WebBro()), QString("Navigate "));
    EXPECT_EQ(w->TypedUrlPending, "yes");
    EXPECT_EQ(w->ListPanelState, "no");
    EXPECT_FALSE(w->Panel9->isVisibleTo(w));
    EXPECT_EQ(w->CB_Url->count(), 2);  // the box adds no entry itself
    EXPECT_TRUE(messages.empty());
}

// The text is neither trimmed nor changed by the keypad Enter or Ctrl. The two leading spaces and
// the trailing space reach Navigate exactly as they stood in the box.
TEST_F(AddressTest, EnterSendsTheTextAsTypedWithAnyModifiers) {
    w->CB_Url->setEditText("  www.Typed.test ");
    QTest::keyClick(w->CB_Url, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(PageCalls(WebBro()), QString("Navigate   www.Typed.test "));
}

// A 70000-character query reaches Navigate whole. The trailing "!" shows the address is read from
// the line edit at the moment Enter is pressed, after the last edit.
TEST_F(AddressTest, AVeryLongAddressIsSentWhole) {
    const QString url = "http://long.test/?q=" + QString(70000, 'x');
    w->CB_Url->lineEdit()->setText(url);
    w->CB_Url->lineEdit()->insert("!");  // typed at the end
    QTest::keyClick(w->CB_Url, Qt::Key_Return);
    EXPECT_EQ(PageCalls(WebBro()), "Navigate " + url + "!");
}

// Opens a run-time tab and navigates it twice, first with Go To (SpeedButton5) and then with
// Enter. Both fit the tab to the page control, but only Enter writes "false" into that tab's
// TabLoaded entry. Go To leaves that entry empty.
TEST_F(AddressTest, EnterMarksARunTimeTabLoadingAndFitsItWhileGoToDoesNot) {
    FakeBrowser* tab = OpenTab();
    // The counter's value right after OpenTab is the TabLoaded index this tab is checked under.
    const size_t n = size_t(w->TabCounter);
    w->CB_Url->setEditText("http://a.test/");
    tab->Widget()->resize(10, 10);
    w->SpeedButton5Click();
    EXPECT_EQ(PageCalls(tab), QString("Navigate http://a.test/"));
    EXPECT_EQ(w->TabLoaded[n], "");
    EXPECT_EQ(w->TypedUrlPending, "yes");
    // The fitted size is the page control's size less 5 wide and 25 high; a 700 by 500 control
    // gives 695 by 475.
    EXPECT_EQ(tab->Widget()->size(), QSize(w->PageControl1->width() - 5, w->PageControl1->height() - 25));

    tab->Widget()->resize(10, 10);
    QTest::keyClick(w->CB_Url, Qt::Key_Return);
    EXPECT_EQ(w->TabLoaded[n], "false");
    EXPECT_EQ(tab->Widget()->size(), QSize(w->PageControl1->width() - 5, w->PageControl1->height() - 25));
    // The first browser gets no call because the opened tab is now the current one.
    EXPECT_TRUE(PageCalls(WebBro()).isEmpty());
}

// With the browser's history calls throwing, each button shows a warning captioned "Hint" in place
// of the error. SB_Forward's handler says "Have no back!", in line with the "Back" tooltip that
// ButtonsActOnTheCurrentTab finds on it.
TEST_F(AddressTest, BackAndForwardWithoutHistorySayWhy) {
    WebBro()->historyThrows = true;
    w->SB_ForwardClick();
    w->SB_BackClick();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Have no back!");
    EXPECT_EQ(messages[1].text, "Have no forward!");
    for (const auto& m : messages) {
        EXPECT_EQ(m.caption, "Hint");
        EXPECT_EQ(m.icon, platform::MsgIcon::Warning);
    }
}

// Every navigation button goes to the current tab and none to the first browser. SB_Forward
// performs GoBack, carries the "Back" tooltip and sits left of SB_Back.
TEST_F(AddressTest, ButtonsActOnTheCurrentTab) {
    FakeBrowser* tab = OpenTab();
    for (QPushButton* b : {w->SB_Forward, w->SB_Back, w->SB_Refresh, w->SB_Stop, w->SB_Home}) b->click();
    EXPECT_EQ(PageCalls(tab), QString("GoBack | GoForward | Refresh | Stop | GoHome"));
    EXPECT_TRUE(PageCalls(WebBro()).isEmpty());
    EXPECT_EQ(w->SB_Forward->toolTip(), "Back");
    EXPECT_EQ(w->SB_Back->toolTip(), "Forward");
    EXPECT_LT(w->SB_Forward->x(), w->SB_Back->x());
}

// The quote marks and SQL words come back from LSJL unchanged. Remembering the same address twice
// stores one row, while an address differing only in case gets its own row. LSJL_DATA holds
// today's short date text.
TEST_F(AddressTest, RememberedAddressesGoInOnceAndAsTheyAre) {
    const QString odd = "http://x.test/?q=it's';drop table LSJL";
    w->RememberAddress(odd);
    w->RememberAddress(odd);
    w->RememberAddress("HTTP://x.test/?q=it's';drop table LSJL");
    EXPECT_EQ(Column("select LSJL_VALUE from LSJL"), (QStringList{odd, "HTTP://x.test/?q=it's';drop table LSJL"}));
    EXPECT_EQ(Column("select LSJL_DATA from LSJL").value(0), data::ShortDateText(QDate::currentDate()));
    EXPECT_EQ(DropDown(w->CB_Url).count(odd), 1);
    // One of the box's starting entries is not listed twice.
    w->RememberAddress("http://www.google.com");
    EXPECT_EQ(DropDown(w->CB_Url).count("http://www.google.com"), 1);
}

// Rows dated 3 and 4 days back are written straight into LSJL. Two activations then delete only
// the 4-day row, and each kept address appears once in the drop-down even though activation ran
// twice.
TEST_F(AddressTest, ActivationsExpireOldRowsAndListNoAddressTwice) {
    w->RememberAddress("http://remembered.test/");
    for (auto [url, age] : {std::pair{"http://three.test/", 3}, {"http://four.test/", 4}}) {
        // Inserting directly, and not through RememberAddress, is what allows back-dated LSJL_DATA
        // values.
        platform::db::Query q(Db());
        q.SetSQL("insert into LSJL (LSJL_VALUE, LSJL_DATA) values (:v, :d)");
        q.ParamByName("v").SetString(url);
        q.ParamByName("d").SetString(data::ShortDateText(QDate::currentDate().addDays(-age)));
        q.ExecSQL();
    }
    w->FormActivate();
    w->FormActivate();
    QStringList rows = Column("select LSJL_VALUE from LSJL");
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"http://remembered.test/", "http://three.test/"}));
    const QStringList listed = DropDown(w->CB_Url);
    EXPECT_EQ(listed.count("http://remembered.test/"), 1);
    EXPECT_EQ(listed.count("http://three.test/"), 1);
    EXPECT_EQ(listed.count("http://four.test/"), 0);
}

// With the database disconnected, RememberAddress lets the error reach the caller, and the
// drop-down gains no entry for the address that failed to store.
TEST_F(AddressTest, RememberingWithTheDatabaseDownFailsToTheCallerAndListsNothing) {
    Db().Disconnect();
    const int before = w->CB_Url->count();
    EXPECT_ANY_THROW(w->RememberAddress("http://down.test/"));
    EXPECT_EQ(w->CB_Url->count(), before);
}
