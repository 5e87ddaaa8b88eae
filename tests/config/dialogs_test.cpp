// The Add URL, Delete URL and keyword dialogs driven as a user drives them,
// offscreen, on a real embedded database.

#include <QTest>
#include <gtest/gtest.h>

#include "config_fixture.h"
#include "monitor/ThreeUnit2.h"
#include "platform/worker.h"
#include "support/printing.h"

namespace {

using platform::MsgIcon;

// ---- Add URL dialog ------------------------------------------------------------

struct DialogCase {
    // The case's name in the test output; PrintTo hands the whole case to
    // testsupport::PrintCaseName, and INSTANTIATE_TEST_SUITE_P names each case with
    // testsupport::CaseName.
    const char* label;
    friend void PrintTo(const DialogCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* name;
    const char* url;
    const char* message;  // null: registered
    // None for every refusal but NoHttp, whose box is the only one expected to carry a warning
    // icon.
    MsgIcon icon = MsgIcon::None;
};

class AddUrlDialogTest : public ConfigWindowTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(AddUrlDialogTest, ChecksInOrderThenRegisters) {
    const DialogCase& c = GetParam();
    // Registered straight through config::Register, not through the dialog, so an address without
    // http can be stored at all.
    AddSite("old", "ftp://old.test/");
    frmAdAder->show();
    frmAdAder->Edit1->setText(c.name);
    frmAdAder->Edit2->setText(c.url);
    QTest::mouseClick(frmAdAder->Button1, Qt::LeftButton);
    // A refusal shows exactly one "Hint" box, leaves the dialog up for another try, and leaves
    // REQUESTURL with only the "old" row.
    if (c.message) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].caption, "Hint");
        EXPECT_EQ(messages[0].icon, c.icon);
        EXPECT_TRUE(frmAdAder->isVisible());
        EXPECT_EQ(Column("select count(*) from REQUESTURL"), QStringList{"1"});
    } else {
        // A registration shows no box and hides the dialog. It appends the new address after "old"
        // in NEWSID order, and leaves Edit1 holding the cleaned, prefixed name, e.g. "a" shown as
        // CleanedName("marla").
        EXPECT_TRUE(messages.empty()) << qPrintable(Texts().join(", "));
        EXPECT_FALSE(frmAdAder->isVisible());
        EXPECT_EQ(Column("select REQUESTURL from REQUESTURL order by NEWSID"), (QStringList{"ftp://old.test/", c.url}));
        EXPECT_EQ(frmAdAder->Edit1->text(), config::CleanedName(QString("marl") + c.name));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddUrlDialogTest,
    ::testing::Values(
        DialogCase{"BlankName", "", "", "The name of website is blank"},
        DialogCase{"BlankUrl", "a", "", "URL can`t be blank"},
        DialogCase{"MonitoredUrlBeforeTheHttpCheck", "a", "ftp://old.test/", "The URL to search is exited"},
        DialogCase{"NoHttp", "a", "ftp://a.test/", "Please add the URL with Http://", MsgIcon::Warning},
        DialogCase{"HttpInCapitals", "a", "HTTP://A.TEST/", nullptr},
        DialogCase{"HttpAlone", "a", "http", nullptr},
        DialogCase{"MonitoredUrlInOtherCase", "a", "FTP://old.test/http", nullptr},
        DialogCase{"SpacesPass", " ", " http ", nullptr}),
    testsupport::CaseName());

TEST_F(ConfigWindowTest, AddUrlFieldsStartAsShippedAndKeepTheStoredTexts) {
    EXPECT_EQ(frmAdAder->windowTitle(), "Add URL");
    EXPECT_EQ(frmAdAder->Label5->text(), "Add URL");
    EXPECT_EQ(frmAdAder->Edit1->text(), "");
    EXPECT_EQ(frmAdAder->Edit2->text(), "http://");
    EXPECT_EQ(frmAdAder->Edit2->toolTip(), "Http://");
    // Frameless, so the picture strip is the only way to move it (see StripDragsTheDialog).
    EXPECT_TRUE(frmAdAder->windowFlags() & Qt::FramelessWindowHint);
    frmAdAder->Edit1->setText("news");
    frmAdAder->Edit2->setText(".news.test/http");
    // Called without showing the dialog: a registration rewrites both fields in place
    // (".news.test/http" comes back as "z.news.test/http"), and a later show() does not reset
    // them.
    frmAdAder->Button1Click();
    EXPECT_EQ(frmAdAder->Edit1->text(), "marlnews");
    EXPECT_EQ(frmAdAder->Edit2->text(), "z.news.test/http");
    frmAdAder->show();
    EXPECT_EQ(frmAdAder->Edit1->text(), "marlnews");
}

// Escape in the address field hides the dialog without a write. The second show keeps the typed
// texts, so Return then registers "a" as "marla".
TEST_F(ConfigWindowTest, EnterRegistersAndEscapeClosesWritingNothing) {
    frmAdAder->show();
    frmAdAder->Edit1->setText("a");
    frmAdAder->Edit2->setText("http://a.test/");
    QTest::keyClick(frmAdAder->Edit2, Qt::Key_Escape);
    EXPECT_FALSE(frmAdAder->isVisible());
    EXPECT_EQ(Column("select count(*) from REQUESTURL"), QStringList{"0"});
    frmAdAder->show();
    QTest::keyClick(frmAdAder->Edit2, Qt::Key_Return);
    EXPECT_FALSE(frmAdAder->isVisible());
    EXPECT_EQ(Column("select WEBNAME from WEBNAME"), QStringList{"marla"});
}

TEST_F(ConfigWindowTest, DatabaseErrorShowsTheErrorBoxAndKeepsTheDialogOpen) {
    frmAdAder->show();
    frmAdAder->Edit1->setText("a");
    // An address of over 3000 characters makes the database write fail, which is what brings up
    // the error box.
    frmAdAder->Edit2->setText("http://a.test/" + QString(3000, 'x'));
    QTest::mouseClick(frmAdAder->Button1, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(frmAdAder->isVisible());
    // The name was already prefixed before the failing write, and the failure does not roll the
    // field back.
    EXPECT_EQ(frmAdAder->Edit1->text(), "marla");  // the working text reached
    EXPECT_EQ(Column("select count(*) from REQUESTURL"), QStringList{"0"});
}

TEST_F(ConfigWindowTest, StripDragsTheDialog) {
    frmAdAder->show();
    const QPoint before = frmAdAder->pos();
    QTest::mousePress(frmAdAder->Image1, Qt::LeftButton, {}, QPoint(60, 10));
    // The move event is built by hand so that it carries the held left button in its buttons(), as
    // a drag does.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 40), frmAdAder->Image1->mapToGlobal(QPointF(100, 40)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(frmAdAder->Image1, &move);
    QTest::mouseRelease(frmAdAder->Image1, Qt::LeftButton, {}, QPoint(100, 40));
    // Pressed at (60, 10) and released at (100, 40), so the dialog moves by the cursor's travel:
    // (100-60, 40-10) = (40, 30).
    EXPECT_EQ(frmAdAder->pos(), before + QPoint(40, 30));
}

// ---- the address box ------------------------------------------------------------

struct BoxCase {
    const char* label;
    friend void PrintTo(const BoxCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* address;
    const char* message;  // null: registered
    // The expected stored name, given only for cases that register.
    const char* stored = nullptr;
};

class AddressBoxTest : public ConfigWindowTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(AddressBoxTest, ChecksTheAddressThenRegistersItsSite) {
    const BoxCase& c = GetParam();
    AddSite("old", "http://old.example.com/");
    // The address comes from the main window's address box, which AddURL reads, not from the
    // dialog's fields.
    w->CB_Url->setEditText(c.address);
    frmAdAder->AddURL();
    // AddUrlBusy goes back to "no" on refusals and on registrations alike.
    EXPECT_EQ(w->AddUrlBusy, "no");
    if (c.message) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].caption, "Hint");
        EXPECT_EQ(Column("select count(*) from WEBNAME"), QStringList{"1"});
    } else {
        EXPECT_TRUE(messages.empty()) << qPrintable(Texts().join(", "));
        // The newest row by NEWSID (Firebird's "rows 1"), as stored name and address.
        EXPECT_EQ(Column("select WEBNAME || ' ' || REQUESTURL from REQUESTURL order by NEWSID desc rows 1"),
                  QStringList{QString(c.stored) + " " + c.address});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressBoxTest,
    ::testing::Values(BoxCase{"AboutBlank", "about:blank", "Please add the URL with Http://"},
                      BoxCase{"NoSchemeSeparator", "http:/a.test/", "Please add the URL with Http://"},
                      BoxCase{"NoDot", "http://intranet/", "Please add the correct URL"},
                      BoxCase{"Monitored", "http://old.example.com/", "The URL is existed!"},
                      BoxCase{"WwwHost", "http://www.example.com/", nullptr, "marlexample"},
                      BoxCase{"TwoLabels", "http://news.example.com/", nullptr, "marlnews"},
                      BoxCase{"WwwAndOneLabel", "http://www.example/", nullptr, "marl"},
                      BoxCase{"WwwMixedCase", "http://Www.example.com/", nullptr, "marlWww"},
                      BoxCase{"WwwInThePath", "http://host/www/a.b.html", nullptr, "marlb"},
                      BoxCase{"PrefixKept", "http://marlin.example.com/", nullptr, "marlin"},
                      BoxCase{"NameTakenCounts", "http://old.example.com/other", nullptr, "marlold0"}),
    testsupport::CaseName());

// Malformed addresses (no "://", no dot) warn. An address already monitored shows a plain box.
TEST_F(ConfigWindowTest, AddressBoxMessagesCarryAWarningOnlyForMalformedAddresses) {
    AddSite("old", "http://old.test/");
    for (const char* a : {"about:blank", "http://intranet/", "http://old.test/"}) {
        w->CB_Url->setEditText(a);
        frmAdAder->AddURL();
    }
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(messages[2].icon, MsgIcon::None);
}

TEST_F(ConfigWindowTest, AddressBoxFailureIsPassedOnAndTheBusyFlagCleared) {
    w->CB_Url->setEditText("http://long.example.com/" + QString(3000, 'x'));
    // Unlike the dialog's button, AddURL shows no error box: the DbError reaches the caller, and
    // the busy flag is still reset.
    EXPECT_THROW(frmAdAder->AddURL(), platform::db::DbError);
    EXPECT_EQ(w->AddUrlBusy, "no");
    EXPECT_EQ(Column("select count(*) from REQUESTURL"), QStringList{"0"});
}

TEST_F(ConfigWindowTest, QueueFlagWaitsAreBounded) {
    // Both queue flags are set to "yes" so AddURL has to wait. The bounds make the wait finite: 2
    // checks of 50 ms plus the pause of 50 ms give at least 150 ms.
    frmAdAder->QueueWaitChecks = 2;
    frmAdAder->QueueWaitMs = 50;
    QueueRebuildFlag.Set("yes");
    QueueRebuildFlag2.Set("yes");
    w->CB_Url->setEditText("http://news.example.com/");
    QElapsedTimer t;
    t.start();
    frmAdAder->AddURL();
    const qint64 ms = t.elapsed();
    // Reset at once so later code does not wait on flags left at "yes".
    QueueRebuildFlag.Set("no");
    QueueRebuildFlag2.Set("no");
    // Two checks, then the one pause before the rows.
    EXPECT_GE(ms, 150);
    EXPECT_EQ(Column("select WEBNAME from WEBNAME"), QStringList{"marlnews"});
    // The static setters write the same flags that Get() reads back.
    TfrmAdAder::SetQueueRebuildFlag("yes");
    EXPECT_EQ(QueueRebuildFlag.Get(), "yes");
    TfrmAdAder::SetQueueRebuildFlag2("no");
    EXPECT_EQ(QueueRebuildFlag2.Get(), "no");
    TfrmAdAder::SetQueueRebuildFlag("no");
}

TEST_F(ConfigWindowTest, AddPageButtonRegistersTheAddressBoxPage) {
    w->CB_Url->setEditText("http://www.example.com/");
    // The button runs AddURL on AddUrlThread, so the test steps the main thread until that thread
    // is both suspended and terminated.
    w->SB_AddDog->click();
    ASSERT_TRUE(platform::RunMainThreadStepsUntil(
        [&] { return w->AddUrlThread->Suspended() && w->AddUrlThread->Terminated(); }, 30000));
    EXPECT_EQ(Column("select WEBNAME from WEBNAME"), QStringList{"marlexample"});
    // A second click finds the address monitored.
    w->SB_AddDog->click();
    ASSERT_TRUE(platform::RunMainThreadStepsUntil(
        [&] { return w->AddUrlThread->Suspended() && w->AddUrlThread->Terminated(); }, 30000));
    EXPECT_EQ(Texts(), QStringList{"The URL is existed!"});
    // The thread is deleted only when Release() returns true, and the window's pointer is cleared
    // either way.
    if (w->AddUrlThread->Release()) delete w->AddUrlThread;
    w->AddUrlThread = nullptr;
}

// ---- Delete URL dialog ----------------------------------------------------------

class DeleteUrlTest : public ConfigWindowTest {
protected:
    // Each list row as "shown name URL", in list order.
    QStringList Rows() {
        QStringList out;
        for (int i = 0; i < frmaddedit1->listview1->topLevelItemCount(); ++i) {
            auto* it = frmaddedit1->listview1->topLevelItem(i);
            out << it->text(0) + " " + it->text(1);
        }
        return out;
    }
    // Makes current the row whose first column is `shown`. With no match the selection stays as it
    // was.
    void Select(const QString& shown) {
        for (int i = 0; i < frmaddedit1->listview1->topLevelItemCount(); ++i) {
            auto* it = frmaddedit1->listview1->topLevelItem(i);
            if (it->text(0) == shown) frmaddedit1->listview1->setCurrentItem(it);
        }
    }
    // A mouse click on the row of the site shown as `shown`.
    void ClickRow(const QString& shown) {
        QTreeWidget* list = frmaddedit1->listview1;
        // Exactly one row must match, so the click cannot land on the wrong site.
        const QList<QTreeWidgetItem*> found = list->findItems(shown, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << qPrintable(shown);
        // A real click on the row's centre, so the selection changes through the view as a user's
        // click does.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
};

TEST_F(DeleteUrlTest, ListsEveryMonitoredUrlByStoredName) {
    AddSite("zeta");
    AddSite("alpha");
    AddSite("mid");
    frmaddedit1->show();
    // Rows are sorted by shown name whatever the order of adding, and names are shown without the
    // "marl" stored in the database.
    EXPECT_EQ(Rows(), (QStringList{"alpha http://alpha.test/", "mid http://mid.test/", "zeta http://zeta.test/"}));
    EXPECT_TRUE(frmaddedit1->listview1->selectedItems().isEmpty());
    EXPECT_TRUE(frmaddedit1->listview1->isColumnHidden(2));
    EXPECT_EQ(frmaddedit1->listview1->headerItem()->text(0), "Website");
    EXPECT_EQ(frmaddedit1->listview1->headerItem()->text(1), "URL");
}

TEST_F(DeleteUrlTest, LastSiteIsRefusedAndNoSelectionDoesNothing) {
    AddSite("only");
    frmaddedit1->show();
    // With nothing selected, the delete button neither asks nor writes.
    frmaddedit1->Button3Click();  // nothing selected
    EXPECT_TRUE(messages.empty());
    Select("only");
    frmaddedit1->Button3Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Can`t delete all data!");
    // The last site gets a box with a caption of its own instead of "Hint", and nothing is queued
    // in DELETE_WEB.
    EXPECT_EQ(messages[0].caption, QString::fromUtf8("警告"));
    EXPECT_EQ(messages[0].icon, MsgIcon::None);
    EXPECT_EQ(Column("select WEBNAME from REQUESTURL"), QStringList{"marlonly"});
    EXPECT_EQ(Column("select count(*) from DELETE_WEB"), QStringList{"0"});
}

TEST_F(DeleteUrlTest, EnterDeletesTheSelectedSiteAndItsTableWaitsForTheNextActivation) {
    AddSite("keep");
    AddSite("gone");
    // Counts for both sites, so the test can check that only the deleted site's row goes.
    Exec("insert into UPDATA_AMOUNT_TABLE (UPDATASUM, FORMWEB) values (3, 'marlgone')");
    Exec("insert into UPDATA_AMOUNT_TABLE (UPDATASUM, FORMWEB) values (4, 'marlkeep')");
    frmaddedit1->show();
    Select("gone");
    QTest::keyClick(frmaddedit1->listview1, Qt::Key_Return);
    EXPECT_TRUE(messages.empty()) << qPrintable(Texts().join(", "));
    EXPECT_EQ(Rows(), QStringList{"keep http://keep.test/"});
    EXPECT_EQ(Column("select WEBNAME from REQUESTURL"), QStringList{"marlkeep"});
    EXPECT_EQ(Column("select WEBNAME from WEBNAME"), QStringList{"marlkeep"});
    EXPECT_EQ(Column("select FORMWEB from UPDATA_AMOUNT_TABLE"), QStringList{"marlkeep"});
    // The deleted name waits in DELETE_WEB while its table marlgone is kept; the count query
    // succeeds only because that table still exists.
    EXPECT_EQ(Column("select DELETE_WEB_NAME from DELETE_WEB"), QStringList{"marlgone"});
    EXPECT_EQ(Column("select count(*) from marlgone"), QStringList{"0"});  // the table is still there
    EXPECT_TRUE(frmaddedit1->isVisible());
    // Until the purge, the name is not given to a new site.
    EXPECT_EQ(AddSite("gone", "http://gone.test/again"), "marlgone0");
}

TEST_F(DeleteUrlTest, AfterADeletionNoRowIsSelectedSoAnotherEnterOrClickDeletesNothing) {
    // The list sorts them alpha, beta, delta, gamma, so gamma is the last row and, once it is
    // gone, beta is a middle one.
    for (const char* name : {"alpha", "beta", "gamma", "delta"}) AddSite(name);
    frmaddedit1->show();
    // The last row, then a middle one: the list moves its current row to a
    // neighbour either way.
    for (const char* chosen : {"gamma", "beta"}) {
        ClickRow(chosen);
        ASSERT_EQ(frmaddedit1->listview1->selectedItems().size(), 1);
        // After this Enter the list has no selection. The Enter, click and Enter on Button3 that
        // follow must all delete nothing.
        QTest::keyClick(frmaddedit1->listview1, Qt::Key_Return);
        EXPECT_TRUE(frmaddedit1->listview1->selectedItems().isEmpty()) << chosen;
        QTest::keyClick(frmaddedit1->listview1, Qt::Key_Return);
        QTest::mouseClick(frmaddedit1->Button3, Qt::LeftButton);
        QTest::keyClick(frmaddedit1->Button3, Qt::Key_Return);
    }
    EXPECT_TRUE(messages.empty()) << qPrintable(Texts().join(", "));
    EXPECT_EQ(Rows(), (QStringList{"alpha http://alpha.test/", "delta http://delta.test/"}));
    EXPECT_EQ(Column("select WEBNAME from REQUESTURL order by WEBNAME"), (QStringList{"marlalpha", "marldelta"}));
    EXPECT_EQ(Column("select DELETE_WEB_NAME from DELETE_WEB order by 1"), (QStringList{"marlbeta", "marlgamma"}));
    // A row the user picks again is deleted.
    ClickRow("delta");
    QTest::mouseClick(frmaddedit1->Button3, Qt::LeftButton);
    EXPECT_EQ(Rows(), QStringList{"alpha http://alpha.test/"});
}

TEST_F(DeleteUrlTest, OneOfTwoRowsOfAStoredNameKeepsTheSiteAndItsTable) {
    // Two REQUESTURL rows share marltwin, and the list sorts them other, twin (one.test), twin
    // (two.test), so row 2 is the second twin row.
    AddSite("twin", "http://one.test/");
    AddSite("other");
    Exec("insert into REQUESTURL (WEBNAME, REQUESTURL, NEWSID) values ('marltwin', 'http://two.test/', 9)");
    Exec("insert into UPDATA_AMOUNT_TABLE (UPDATASUM, FORMWEB) values (3, 'marltwin')");
    frmaddedit1->show();
    frmaddedit1->listview1->setCurrentItem(frmaddedit1->listview1->topLevelItem(2));
    ASSERT_EQ(frmaddedit1->listview1->currentItem()->text(1), "http://two.test/");
    frmaddedit1->Button3Click();
    EXPECT_EQ(Column("select REQUESTURL from REQUESTURL where WEBNAME = 'marltwin'"), QStringList{"http://one.test/"});
    EXPECT_EQ(Column("select count(*) from WEBNAME where WEBNAME = 'marltwin'"), QStringList{"1"});
    EXPECT_EQ(Column("select count(*) from DELETE_WEB"), QStringList{"0"});
    // Deleting one of the two rows keeps the site's WEBNAME row and queues nothing, but the name's
    // UPDATA_AMOUNT_TABLE row is removed all the same.
    EXPECT_EQ(Column("select count(*) from UPDATA_AMOUNT_TABLE"), QStringList{"0"});
    // The last row of the name goes with its site.
    Select("twin");
    frmaddedit1->Button3Click();
    EXPECT_EQ(Column("select count(*) from WEBNAME where WEBNAME = 'marltwin'"), QStringList{"0"});
    EXPECT_EQ(Column("select DELETE_WEB_NAME from DELETE_WEB"), QStringList{"marltwin"});
}

TEST_F(DeleteUrlTest, DatabaseErrorShowsTheErrorBoxAndTheDialogStaysOpen) {
    AddSite("a");
    AddSite("b");
    frmaddedit1->show();
    Select("a");
    // With the connection dropped, the delete fails: one error box, and the dialog keeps both
    // rows.
    Db().Disconnect();
    frmaddedit1->Button3->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(frmaddedit1->isVisible());
    EXPECT_EQ(frmaddedit1->listview1->topLevelItemCount(), 2);
}

TEST_F(DeleteUrlTest, ExitEscapeAndTheCloseButtonCloseTheDialog) {
    AddSite("a");
    // The Exit button, the close button on the strip and Escape in the list, each tried after
    // showing the dialog again.
    for (auto close : std::vector<std::function<void()>>{
             [] { frmaddedit1->Button2->click(); }, [] { frmaddedit1->SpeedButton2->click(); },
             [] { QTest::keyClick(frmaddedit1->listview1, Qt::Key_Escape); }}) {
        frmaddedit1->show();
        ASSERT_TRUE(frmaddedit1->isVisible());
        close();
        EXPECT_FALSE(frmaddedit1->isVisible());
    }
    EXPECT_TRUE(messages.empty());
}

// ---- keyword dialogs --------------------------------------------------------------

class KeywordTest : public ConfigWindowTest {
protected:
    // The keyword dialog opened from the side bar's "Add Keyword...".
    void AddKeyword(const QString& text, const QString& site) {
        // N15Click shows the keyword dialog modally. The fill and the click run from WhileModal's
        // zero-delay timer once that modal loop has started.
        WhileModal(addnewcate, [&] {
            addnewcate->Edit1->setText(text);
            addnewcate->fromweb->setEditText(site);
            QTest::mouseClick(addnewcate->Button1, Qt::LeftButton);
        }, [&] { w->N15Click(); });
    }
    // One line per keyword: number|name|keyword|class|stored site|state, with "-" for null. An
    // expected "||" therefore means empty strings were stored, not nulls.
    QStringList Items() {
        return Column("select TIEM_NUM || '|' || ITEM_NAME || '|' || coalesce(KEYWORD, '-') || '|' || "
                      "coalesce(class, '-') || '|' || webname || '|' || states from ITEM order by TIEM_NUM");
    }
    // Each row as "keyword#number".
    QStringList ListRows() {
        QStringList out;
        for (int i = 0; i < detecate->ListView1->topLevelItemCount(); ++i)
            out << detecate->ListView1->topLevelItem(i)->text(0) + "#" + detecate->ListView1->topLevelItem(i)->text(1);
        return out;
    }
};

TEST_F(KeywordTest, AddedKeywordsAreNumberedHighestPlusOne) {
    AddSite("news");
    AddSite("sport");
    AddKeyword("rain", "news");
    AddKeyword("goal", "sport");
    AddKeyword("rain", "news");  // nothing checks for doubles
    EXPECT_TRUE(messages.empty()) << qPrintable(Texts().join(", "));
    // New keywords get empty KEYWORD and class, state 1, and the stored name of the chosen site.
    EXPECT_EQ(Items(), (QStringList{"1|rain|||marlnews|1", "2|goal|||marlsport|1", "3|rain|||marlnews|1"}));
    // A gap in the numbers: the next number is the highest plus one (40 + 1 = 41), not the row
    // count plus one.
    Exec("update ITEM set TIEM_NUM = 40 where TIEM_NUM = 3");
    AddKeyword("wind", "news");
    EXPECT_EQ(Items().last(), "41|wind|||marlnews|1");
}

struct RefusalCase {
    const char* label;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* site;
    const char* keyword;
    const char* message;
    const char* caption;
    MsgIcon icon;
    // When true no site is registered, so the website box has nothing to match.
    bool noSites = false;
};

class KeywordRefusalTest : public KeywordTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(KeywordRefusalTest, StoresNothingAndStaysOpen) {
    const RefusalCase& c = GetParam();
    if (!c.noSites) AddSite("news");
    bool open = false;
    WhileModal(addnewcate, [&] {
        addnewcate->Edit1->setText(c.keyword);
        addnewcate->fromweb->setEditText(c.site);
        addnewcate->Button1->click();
        // Read inside the modal callback, because WhileModal rejects the dialog right after it.
        open = addnewcate->isVisible();
    }, [&] { w->N15Click(); });
    EXPECT_TRUE(open);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.message);
    EXPECT_EQ(messages[0].caption, c.caption);
    EXPECT_EQ(messages[0].icon, c.icon);
    EXPECT_EQ(Column("select count(*) from ITEM"), QStringList{"0"});
}

// A website must equal a listed shown name exactly: a different case, an added space or the stored
// "marlnews" are all refused. An empty keyword gets its own box, with caption "Confirm" and a
// question icon.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordRefusalTest,
    ::testing::Values(
        RefusalCase{"NoWebsite", "", "rain", "Please select the website!", "Hint", MsgIcon::Warning},
        RefusalCase{"OtherCase", "News", "rain", "Please select the website!", "Hint", MsgIcon::Warning},
        RefusalCase{"SpaceAdded", "news ", "rain", "Please select the website!", "Hint", MsgIcon::Warning},
        RefusalCase{"StoredName", "marlnews", "rain", "Please select the website!", "Hint", MsgIcon::Warning},
        RefusalCase{"NoSiteAtAll", "news", "rain", "Please select the website!", "Hint", MsgIcon::Warning, true},
        RefusalCase{"EmptyKeyword", "news", "", "The field is required", "Confirm", MsgIcon::Question}),
    testsupport::CaseName());

// The keyword dialog filled by typing, and ended by Enter in the website
// box or by a click on "&Ok".
struct TypedCase {
    const char* label;
    friend void PrintTo(const TypedCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* typed;
    bool click;            // "&Ok" clicked; otherwise Enter in the website box
    const char* message;   // null: stored
    const char* webname = nullptr;
};

class KeywordTypedTest : public KeywordTest, public ::testing::WithParamInterface<TypedCase> {};

// Typing goes through the boxes' own key handling instead of setEditText, and the website must
// still match whole and in its own case, for Enter and for the click alike.
TEST_P(KeywordTypedTest, WebsiteMatchesWholeAndInItsOwnCase) {
    const TypedCase& c = GetParam();
    AddSite("news");
    AddSite("sport");
    bool open = false;
    WhileModal(addnewcate, [&] {
        QTest::keyClicks(addnewcate->Edit1, "rain");
        // Tab moves focus to the website box as a user would before typing there.
        QTest::keyClick(addnewcate->Edit1, Qt::Key_Tab);
        QTest::keyClicks(addnewcate->fromweb, c.typed);
        if (c.click)
            QTest::mouseClick(addnewcate->Button1, Qt::LeftButton);
        else
            QTest::keyClick(addnewcate->fromweb, Qt::Key_Return);
        open = addnewcate->isVisible();
    }, [&] { w->N15Click(); });
    if (c.message) {
        EXPECT_TRUE(open);
        EXPECT_EQ(Texts(), QStringList{c.message});
        EXPECT_EQ(Column("select count(*) from ITEM"), QStringList{"0"});
    } else {
        EXPECT_FALSE(open);
        EXPECT_TRUE(messages.empty()) << qPrintable(Texts().join(", "));
        EXPECT_EQ(Column("select ITEM_NAME || '|' || webname from ITEM"), QStringList{QString("rain|") + c.webname});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordTypedTest,
    ::testing::Values(TypedCase{"OtherCaseEnter", "News", false, "Please select the website!"},
                      TypedCase{"CapitalsEnter", "SPORT", false, "Please select the website!"},
                      TypedCase{"OtherCaseClick", "News", true, "Please select the website!"},
                      TypedCase{"ShownNameEnter", "news", false, nullptr, "marlnews"},
                      TypedCase{"ShownNameClick", "sport", true, nullptr, "marlsport"}),
    testsupport::CaseName());

TEST_F(KeywordTest, WebsiteBoxListsTheSitesAndKeepsItsText) {
    AddSite("news");
    AddSite("sport");
    AddKeyword("rain", "sport");
    QStringList listed;
    QString shownText, keyword;
    WhileModal(addnewcate, [&] {
        for (int i = 0; i < addnewcate->fromweb->count(); ++i) listed << addnewcate->fromweb->itemText(i);
        shownText = addnewcate->fromweb->currentText();
        keyword = addnewcate->Edit1->text();
    }, [&] { w->N15Click(); });
    // The box lists the shown names in order and keeps "sport" from the last add, while the
    // keyword field starts empty.
    EXPECT_EQ(listed, (QStringList{"news", "sport"}));
    EXPECT_EQ(shownText, "sport");
    EXPECT_EQ(keyword, "");
}

TEST_F(KeywordTest, ModifyKeepsTheNumberMovesTheSiteAndThenAddAddsAgain) {
    AddSite("news");
    AddSite("sport");
    AddKeyword("rain", "news");
    AddKeyword("goal", "sport");
    // Gives keyword 1 a keyword, a class and state '0', so the test can see which of them a modify
    // keeps.
    Exec("update ITEM set KEYWORD = 'k', class = 'c', states = '0' where TIEM_NUM = 1");
    detecate->show();
    EXPECT_EQ(ListRows(), (QStringList{"rain#1", "goal#2"}));
    detecate->ListView1->setCurrentItem(detecate->ListView1->topLevelItem(0));
    QString loaded, loadedSite;
    WhileModal(addnewcate, [&] {
        loaded = addnewcate->Edit1->text();
        loadedSite = addnewcate->fromweb->currentText();
        addnewcate->Edit1->setText("storm");
        addnewcate->fromweb->setEditText("sport");
        QTest::keyClick(addnewcate->Edit1, Qt::Key_Return);
    }, [&] { QTest::keyClick(detecate->ListView1, Qt::Key_Return); });
    EXPECT_EQ(loaded, "rain");
    EXPECT_EQ(loadedSite, "news");
    // The modify keeps number 1, KEYWORD and class, takes the new name and site, and sets the
    // state back to 1.
    EXPECT_EQ(Items(), (QStringList{"1|storm|k|c|marlsport|1", "2|goal|||marlsport|1"}));
    EXPECT_EQ(ListRows(), (QStringList{"storm#1", "goal#2"}));
    // Edit mode ends once the modify is saved, so the next open adds.
    EXPECT_TRUE(addnewcate->EditItemNum.isEmpty());
    // "Add Keyword..." next starts empty and adds a row, keeping the class
    // text last loaded.
    AddKeyword("snow", "news");
    // The class loaded by the modify ("c") is still in the dialog, so the new row takes it.
    EXPECT_EQ(Items().last(), "3|snow||c|marlnews|1");
}

TEST_F(KeywordTest, CancelInEditModeWritesNothingAndEndsTheEditMode) {
    AddSite("news");
    AddKeyword("rain", "news");
    detecate->show();
    detecate->ListView1->setCurrentItem(detecate->ListView1->topLevelItem(0));
    WhileModal(addnewcate, [&] {
        addnewcate->Edit1->setText("storm");
        QTest::keyClick(addnewcate->Edit1, Qt::Key_Escape);
    }, [&] { detecate->Button1Click(); });
    EXPECT_EQ(Items(), QStringList{"1|rain|||marlnews|1"});
    // Cancelling also clears EditItemNum, so the next open adds and does not edit.
    EXPECT_TRUE(addnewcate->EditItemNum.isEmpty());
    // Without a selection "&Modify" and "&Delete" do nothing.
    detecate->ListView1->clearSelection();
    // Called directly, not through WhileModal: with no selection no modal dialog opens, so there
    // is no loop to end.
    detecate->Button1Click();
    detecate->Button3Click();
    EXPECT_EQ(Items().size(), 1);
}

TEST_F(KeywordTest, DeleteRemovesTheKeywordAtOnceAndEscapeCloses) {
    AddSite("news");
    AddKeyword("rain", "news");
    AddKeyword("goal", "news");
    Exec("insert into COLLATE3 (ITEM_ID, NEW_ID) values (1, 1)");
    detecate->show();
    detecate->ListView1->setCurrentItem(detecate->ListView1->topLevelItem(0));
    // The keyword goes at once, with no box asking first.
    detecate->Button3->click();
    EXPECT_EQ(Items(), QStringList{"2|goal|||marlnews|1"});
    EXPECT_EQ(ListRows(), QStringList{"goal#2"});
    // The COLLATE3 row that points at keyword 1 is left in place.
    EXPECT_EQ(Column("select count(*) from COLLATE3"), QStringList{"1"});
    QTest::keyClick(detecate->ListView1, Qt::Key_Escape);
    EXPECT_FALSE(detecate->isVisible());
    EXPECT_TRUE(messages.empty());
}

// ---- every dialog ------------------------------------------------------------------

// Each label of the four dialogs shows its whole text, inside its dialog,
// clear of the fields and buttons beside it.
TEST_F(ConfigWindowTest, LabelsShowTheirWholeText) {
    // All four dialogs are checked with the same rules, each shown in turn so its layout is real.
    for (TConfigDialog* d : std::initializer_list<TConfigDialog*>{frmAdAder, frmaddedit1, addnewcate, detecate}) {
        d->show();
        const QString dialog = d->windowTitle();
        int labels = 0;
        for (QLabel* l : d->findChildren<QLabel*>()) {
            if (l->text().isEmpty()) continue;  // the picture strip
            ++labels;
            const QString what = dialog + ": " + l->text();
            // The text itself fits inside the label's contents.
            EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text())) << qPrintable(what);
            EXPECT_GE(l->width(), l->sizeHint().width()) << qPrintable(what);
            EXPECT_GE(l->height(), l->sizeHint().height()) << qPrintable(what);
            // The label's rectangle in dialog coordinates must lie wholly inside the dialog.
            const QRect inDialog(l->mapTo(d, QPoint(0, 0)), l->size());
            EXPECT_TRUE(d->rect().contains(inDialog)) << qPrintable(what);
            // Only the label's siblings are compared, because geometry() is in the common parent's
            // coordinates. Hidden siblings are skipped.
            for (QWidget* other : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (other != l && other->isVisible())
                    EXPECT_FALSE(l->geometry().intersects(other->geometry()))
                        << qPrintable(what + " / " + other->metaObject()->className());
        }
        // At least one label with text per dialog, so the loop cannot pass by finding nothing.
        EXPECT_GT(labels, 0) << qPrintable(dialog);
        d->hide();
    }
}

}  // namespace
