// Save to History, the Date header, reopening a snapshot and the history
// manager, on the staged home with the browser test double.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

#include "history/U_History_Delete.h"
#include "history/dialogs.h"
#include "history/snapshots.h"
#include "platform/registry.h"
#include "support/home_fixture.h"

using testsupport::FakeBrowser;
using testsupport::WriteFile;

namespace {

QStringList Captions(platform::TmxOutlookHeader* h) {
    QStringList out;
    for (int i = 0; i < h->ButtonCount(); ++i) out << h->Button(i)->Caption();
    return out;
}

QStringList Children(const QTreeWidgetItem* node) {
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
    return out;
}

// Column 2 of the manager's grid holds each row's time text.
QStringList GridTimes(const QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, 2)->text();
    return out;
}

}  // namespace

class HistoryTest : public testsupport::ShownWindowTest {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        // The first tab's page gets a body and title that the saving tests read back.
        WebBro()->bodyHtml = "<body><p>first</p></body>";
        WebBro()->documentTitle = "The first tab's whole title";
    }
    void TearDown() override {
        history::SetModalHook(nullptr);
        ShownWindowTest::TearDown();
    }
    // Saves as the button does: an escaping error goes to the error box.
    void Save() { w->RunGuarded([this] { w->B_HClick(); }); }
    QStringList Rows(const QString& column) {
        // Ordered by DOWN_TIME as text. The stamp starts with month, day and year, so rows sort by
        // month before year.
        return Column(QString("select %1 from HISTORY_TABLE order by DOWN_TIME").arg(column));
    }
    QStringList DayFiles(const QString& day) {
        return QDir(Home("WebSnapshot/" + day)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // DOWN_TIME and FILE_NAME both get the stamp, and TODAY_DATE gets its first ten characters,
    // the day part. SAVE_DATE is left null. A stamp made of a day plus "-10-00-00" therefore lists
    // under that day.
    void AddRow(const QString& stamp, const QString& title = "t") {
        Exec(QString("insert into HISTORY_TABLE (NEWS_NAME,WEB_NAME,DOWN_TIME,FILE_NAME,TODAY_DATE) "
                     "values ('%1','w','%2','%2','%3')")
                 .arg(title, stamp, stamp.left(10)));
    }
    // A day folder with one snapshot file and its row per stamp.
    void Day(const QString& day, const QStringList& times) {
        // The day folder is made even when times is empty, so a day can exist with no files or
        // rows.
        QDir(Home("WebSnapshot")).mkpath(day);
        for (const QString& t : times) {
            WriteFile(Home("WebSnapshot/" + day + "/" + day + "-" + t + ".htm"), "<body></body>");
            AddRow(day + "-" + t);
        }
    }
    TF_History_Delphi* Manager() { return F_History_Delphi; }
    QTreeWidgetItem* ShowManager() {
        // The string flag "true" makes the next FormShow rebuild the tree; a later test shows the
        // show resets it to "false".
        w->HistoryTreeChanged = "true";
        Manager()->FormShow();
        return Manager()->TreeView1->topLevelItem(0);
    }
    QTreeWidgetItem* Node(const QString& path) {
        QTreeWidgetItem* n = Manager()->TreeView1->topLevelItem(0);
        // Walks the path one segment at a time from the top node. Once a segment is missing, n
        // stays null and the walk returns null.
        for (const QString& part : path.split('/')) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; n && i < n->childCount(); ++i)
                if (n->child(i)->text(0) == part) next = n->child(i);
            n = next;
        }
        return n;
    }
    void Select(QTreeWidgetItem* n) { Manager()->TreeView1->setCurrentItem(n); }
    // Runs a dialog handler as its button does.
    void Press(QPushButton* b) { b->click(); }
    // The manager shown and active, as its menu entry leaves it, so that
    // Enter reaches the default button.
    void OpenManager() {
        w->HistoryTreeChanged = "true";
        Manager()->show();
        Manager()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Manager()));
    }
    // The user's mouse and keys on the shown manager.
    void Click(QTreeWidgetItem* n, Qt::KeyboardModifiers keys = {}) {
        QTreeWidget* tree = Manager()->TreeView1;
        // Clicks at the item's visual centre, so the selection comes from real mouse input with
        // its modifiers.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, keys, tree->visualItemRect(n).center());
    }
    void ClickRow(int row, Qt::KeyboardModifiers keys = {}) {
        QTableWidget* grid = Manager()->DBGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, grid->visualItemRect(grid->item(row, 0)).center());
    }
    void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void Enter() { QTest::keyClick(Manager(), Qt::Key_Return); }
};

TEST_F(HistoryTest, SavingFromTheFirstTabStoresTheDocumentTitleAndTheBody) {
    w->CB_Url->setEditText("http://www.example.com/news/today.htm");
    Save();
    // The day text for now names the folder the save is expected to write into.
    const QString day = history::SnapshotDay(QDateTime::currentDateTime());
    const QStringList files = DayFiles(day);
    ASSERT_EQ(files.size(), 1) << files.join(",").toStdString();
    // chopped(4) removes ".htm" and leaves the time stamp, whose first ten characters must be the
    // day.
    const QString stamp = files.first().chopped(4);
    EXPECT_TRUE(history::IsSnapshotTime(stamp));
    EXPECT_EQ(stamp.left(10), day);
    QFile f(Home("WebSnapshot/" + day + "/" + files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Expected bytes: the UTF-8 byte order mark, the page body, then CRLF.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF<body><p>first</p></body>\r\n"));
    EXPECT_EQ(Rows("NEWS_NAME"), QStringList{"The first tab's whole title"});
    EXPECT_EQ(Rows("WEB_NAME"), QStringList{"example"});
    EXPECT_EQ(Rows("DOWN_TIME"), QStringList{stamp});
    EXPECT_EQ(Rows("FILE_NAME"), QStringList{stamp});
    EXPECT_EQ(Rows("TODAY_DATE"), QStringList{day});
    // The save leaves SAVE_DATE null.
    EXPECT_EQ(Column("select count(*) from HISTORY_TABLE where SAVE_DATE is null"), QStringList{"1"});
    EXPECT_EQ(w->HistoryTreeChanged, "true");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Already have saved ");
    EXPECT_EQ(messages[0].caption, "Hint");
    EXPECT_EQ(messages[0].icon, platform::MsgIcon::Warning);
}

TEST_F(HistoryTest, SavingFromARunTimeTabStoresItsCaption) {
    FakeBrowser* b = OpenTab();
    b->bodyHtml = QString::fromUtf8("<body>Ünïcødé «quoted» 'x'</body>");
    b->documentTitle = "not used";
    w->PageControl1->SetCaption(w->PageControl1->ActivePage(), QString::fromUtf8("Ünïcødé'\"..."));
    Save();
    EXPECT_EQ(Rows("NEWS_NAME"), QStringList{QString::fromUtf8("Ünïcødé'\"...")});
    // Saving from a run-time tab must not ask the first tab's browser for its body.
    EXPECT_TRUE(WebBro()->calls.filter("DocumentBodyOuterHtml").isEmpty());
    const QString day = history::SnapshotDay(QDateTime::currentDateTime());
    QFile f(Home("WebSnapshot/" + day + "/" + DayFiles(day).value(0)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // mid(3) skips the three-byte byte order mark before the text is decoded.
    EXPECT_EQ(QString::fromUtf8(f.readAll().mid(3)), QString::fromUtf8("<body>Ünïcødé «quoted» 'x'</body>\r\n"));
}

TEST_F(HistoryTest, TheButtonBothMenusAndTheKeySave) {
    const std::function<void()> entries[] = {
        [this] { w->SB_History->click(); },
        [this] { w->MenuEntry(w->PM_FIND, "Save to History")->trigger(); },
        [this] { w->MenuEntry(w->PopupMenu9, "&Save to History")->trigger(); },
        [this] { QTest::keyClick(w->CB_Url, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier); },
    };
    int expected = 0;
    for (const auto& entry : entries) {
        entry();
        EXPECT_EQ(Rows("DOWN_TIME").size(), ++expected);
    }
}

TEST_F(HistoryTest, ASaveRebuildsTheDateAndFavoritesHeaders) {
    // The registry names the Favorites folder so that the Favorites header has one known shortcut
    // to rebuild.
    ASSERT_TRUE(platform::WriteRegistryString(
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Favorites", Home("Fav")));
    WriteFile(Home("Fav/one.url"), "[InternetShortcut]\r\nURL=http://one/\r\n");
    // Headers are filled before the saves. Two saves must still leave one date button, so the
    // rebuild replaces and does not append.
    w->FillSideBar(2);
    Save();
    Save();
    const QString day = history::SnapshotDay(QDateTime::currentDateTime());
    EXPECT_EQ(Captions(w->mxOutlookBar1->Header(Tfrmmain::kDateHeader)), QStringList{day});
    EXPECT_EQ(Captions(w->mxOutlookBar1->Header(Tfrmmain::kFavoritesHeader)), QStringList{"one"});
}

TEST_F(HistoryTest, ClosingTheManagerRebuildsTheSideBar) {
    Day("03-07-2006", {"10-00-00"});
    Day("03-08-2006", {"10-00-00"});
    w->FillSideBar(2);
    ShowManager();
    Select(Node("03-07-2006"));
    // suiButton1 deletes the chosen day's list and suiButton3 closes the manager. Closing must
    // rebuild the date header without the deleted day.
    Press(Manager()->suiButton1);
    Press(Manager()->suiButton3);
    EXPECT_EQ(Captions(w->mxOutlookBar1->Header(Tfrmmain::kDateHeader)), QStringList{"03-08-2006"});
}

TEST_F(HistoryTest, TwoSavesKeepTwoFilesAndTwoRows) {
    Save();
    Save();
    const QString day = history::SnapshotDay(QDateTime::currentDateTime());
    EXPECT_EQ(DayFiles(day).size(), 2);
    const QStringList stamps = Rows("DOWN_TIME");
    ASSERT_EQ(stamps.size(), 2);
    // The two stamps must differ even when the saves follow each other at once.
    EXPECT_NE(stamps[0], stamps[1]);
    for (const QString& s : stamps) EXPECT_TRUE(QFileInfo::exists(Home("WebSnapshot/" + day + "/" + s + ".htm")));
}

TEST_F(HistoryTest, AMissingRootIsReportedAndNothingIsSaved) {
    // With no snapshot root, the save fails before the page body is read and shows one error box.
    ASSERT_TRUE(QDir(Home("WebSnapshot")).removeRecursively());
    Save();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, platform::MsgIcon::Error);
    EXPECT_TRUE(Rows("DOWN_TIME").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Home("WebSnapshot")));
    EXPECT_TRUE(WebBro()->calls.filter("DocumentBodyOuterHtml").isEmpty());
}

TEST_F(HistoryTest, APageWithoutABodyOrADatabaseSavesSilently) {
    // An empty body saves nothing and shows nothing.
    WebBro()->bodyHtml.clear();
    Save();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Rows("DOWN_TIME").isEmpty());
    const QString day = history::SnapshotDay(QDateTime::currentDateTime());
    EXPECT_TRUE(DayFiles(day).isEmpty());
    // A failing insert leaves the file without a row and shows nothing.
    WebBro()->bodyHtml = "<body>b</body>";
    // With the database disconnected, the file is still written but the insert fails without a
    // message.
    Db().Disconnect();
    Save();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(DayFiles(day).size(), 1);
}

TEST_F(HistoryTest, DateHeaderStandsInReverseListingOrderAndSkipsDotNames) {
    for (const char* d : {"01-02-2006", "b-folder", ".hidden", "03-04-2007"}) QDir(Home("WebSnapshot")).mkpath(d);
    WriteFile(Home("WebSnapshot/a-file.txt"), "x");
    WriteFile(Home("WebSnapshot/.dotfile"), "x");
    // The raw listing, with dot names filtered out and then reversed, is the order the header must
    // show. Both files and folders count, which gives four entries here.
    QStringList listed = QDir(Home("WebSnapshot")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                             QDir::Unsorted);
    listed = listed.filter(QRegularExpression("^[^.]"));
    std::reverse(listed.begin(), listed.end());
    platform::TmxOutlookHeader* date = w->mxOutlookBar1->Header(Tfrmmain::kDateHeader);
    // A stale button checks that filling clears the header first.
    date->AddButton()->SetCaption("stale");
    w->FillSnapshotDates(Home("WebSnapshot"));
    EXPECT_EQ(Captions(date), listed);
    EXPECT_EQ(listed.size(), 4);
    for (int i = 0; i < date->ButtonCount(); ++i) EXPECT_EQ(date->Button(i)->ImageIndex(), 0);
    // Filled again: rebuilt, not doubled.
    w->FillSnapshotDates(Home("WebSnapshot/"));
    EXPECT_EQ(Captions(date), listed);
    // No root: an empty header.
    w->FillSnapshotDates(Home("nothing-here"));
    EXPECT_EQ(date->ButtonCount(), 0);
}

TEST_F(HistoryTest, ReopeningASnapshotTurnsScriptsOffInTheCurrentTab) {
    FakeBrowser* b = OpenTab();
    // Date and file together pick the snapshot under that day's folder. The current tab, not the
    // first, must navigate to it.
    w->SelectedSnapshotDate = "03-07-2006";
    w->SelectedSnapshotFile = "03-07-2006-14-05-09";
    w->OpenSnapshot();
    // The snapshot download options are expected to turn scripts off for the reopened page.
    EXPECT_EQ(b->DownloadOptions(), platform::kDownloadSnapshot);
    EXPECT_EQ(testsupport::PageCalls(b), "Navigate " + Home("WebSnapshot/03-07-2006/03-07-2006-14-05-09.htm"));
    EXPECT_TRUE(testsupport::PageCalls(WebBro()).isEmpty());
}

TEST_F(HistoryTest, TheManagerBuildsItsTreeWhenTheHistoryChanged) {
    Day("03-07-2006", {});
    // Builds a nested folder, a dot folder, a folder without write permission, a symlink to
    // outside and a loose file. Only the day folder is expected as a top child, with its nested
    // folder beneath it.
    QDir(Home("WebSnapshot")).mkpath("03-07-2006/nested");
    QDir(Home("WebSnapshot")).mkpath(".dot");
    QDir(Home("WebSnapshot")).mkpath("readonly");
    QFile::setPermissions(Home("WebSnapshot/readonly"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDir(Home("outside")).mkpath(".");
    QFile::link(Home("outside"), Home("WebSnapshot/link"));
    WriteFile(Home("WebSnapshot/file.htm"), "x");
    QTreeWidgetItem* top = ShowManager();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(0), "History");
    EXPECT_EQ(Children(top), QStringList{"03-07-2006"});
    EXPECT_EQ(Children(top->child(0)), QStringList{"nested"});
    // Building the tree resets the flag, so the next show does not rebuild.
    EXPECT_EQ(w->HistoryTreeChanged, "false");
    // Shown again with no change in between: the tree stays as it was.
    QDir(Home("WebSnapshot")).mkpath("04-01-2006");
    Manager()->FormShow();
    EXPECT_EQ(Children(Manager()->TreeView1->topLevelItem(0)), QStringList{"03-07-2006"});
    // A save empties the tree and the next show rebuilds it.
    Save();
    EXPECT_EQ(Manager()->TreeView1->topLevelItemCount(), 0);
    Manager()->FormShow();
    // Three children after the rebuild: the first day, the folder made since, and the folder the
    // save created for today.
    EXPECT_EQ(Children(Manager()->TreeView1->topLevelItem(0)).size(), 3);
    // Write permission is restored so the temporary home can be removed afterwards.
    QFile::setPermissions(Home("WebSnapshot/readonly"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(HistoryTest, TreeClicksListAllRowsByTimeTextOrOneDay) {
    Day("03-07-2006", {"10-00-00"});
    Day("01-02-2007", {"09-00-00"});
    Day("03-08-2006", {"11-00-00"});
    QTreeWidgetItem* top = ShowManager();
    Select(top);
    // With the top node selected, the click handler lists every row.
    Manager()->TreeView1Click();
    // Month first: January of the later year stands first.
    EXPECT_EQ(GridTimes(Manager()->DBGrid1),
              (QStringList{"01-02-2007-09-00-00", "03-07-2006-10-00-00", "03-08-2006-11-00-00"}));
    Select(Node("03-08-2006"));
    Manager()->TreeView1Click();
    EXPECT_EQ(GridTimes(Manager()->DBGrid1), QStringList{"03-08-2006-11-00-00"});
    EXPECT_EQ(Manager()->DBGrid1->horizontalHeaderItem(0)->text(), "Title");
    EXPECT_EQ(Manager()->DBGrid1->horizontalHeaderItem(1)->text(), "Website");
    EXPECT_EQ(Manager()->DBGrid1->horizontalHeaderItem(2)->text(), "Time");
}

TEST_F(HistoryTest, DeleteListRemovesADaysFilesRowsFolderAndNode) {
    Day("03-07-2006", {"10-00-00", "10-00-01"});
    Day("03-08-2006", {"11-00-00"});
    ShowManager();
    Select(Node("03-07-2006"));
    // Deleting the day removes its two files, its rows, its folder and its node in one press,
    // without a message.
    Press(Manager()->suiButton1);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(QFileInfo::exists(Home("WebSnapshot/03-07-2006")));
    EXPECT_EQ(Rows("DOWN_TIME"), QStringList{"03-08-2006-11-00-00"});
    EXPECT_EQ(Node("03-07-2006"), nullptr);
    // The grid then shows the remaining rows.
    EXPECT_EQ(GridTimes(Manager()->DBGrid1), QStringList{"03-08-2006-11-00-00"});
    EXPECT_EQ(DayFiles("03-08-2006").size(), 1);
}

TEST_F(HistoryTest, DeleteListOnHistoryOrNothingDoesNothing) {
    Day("03-07-2006", {"10-00-00"});
    QTreeWidgetItem* top = ShowManager();
    Press(Manager()->suiButton1);
    Select(top);
    Press(Manager()->suiButton1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Rows("DOWN_TIME").size(), 1);
    EXPECT_EQ(DayFiles("03-07-2006").size(), 1);
}

TEST_F(HistoryTest, DeleteListOnANestedNodeWorksOnItsOwnFolderAndNoRows) {
    Day("03-07-2006", {"10-00-00"});
    // A nested folder named like a day at the top: neither that day's rows
    // nor its files may go.
    Day("01-01-2006", {"08-00-00"});
    WriteFile(Home("WebSnapshot/03-07-2006/01-01-2006/x.htm"), "x");
    ShowManager();
    Select(Node("03-07-2006/01-01-2006"));
    // The nested folder is removed as a folder only. Rows belong to top-level days, so no row is
    // touched, not even one whose day matches the nested folder's name.
    Press(Manager()->suiButton1);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(QFileInfo::exists(Home("WebSnapshot/03-07-2006/01-01-2006")));
    EXPECT_EQ(Rows("DOWN_TIME"), (QStringList{"01-01-2006-08-00-00", "03-07-2006-10-00-00"}));
    EXPECT_EQ(DayFiles("01-01-2006").size(), 1);
    EXPECT_EQ(DayFiles("03-07-2006").size(), 1);
    EXPECT_NE(Node("03-07-2006"), nullptr);
    EXPECT_EQ(Node("03-07-2006/01-01-2006"), nullptr);
}

TEST_F(HistoryTest, DeleteListKeepsAFolderHoldingASubFolderOrADotFile) {
    for (const char* extra : {"sub/inner.htm", ".dotfile"}) {
        // The first pass puts a sub-folder into one day and the second a dot file into another.
        // Either one keeps the day folder from being removed.
        const QString day = QString::fromLatin1(extra).startsWith('s') ? "03-07-2006" : "03-09-2006";
        Day(day, {"10-00-00"});
        WriteFile(Home("WebSnapshot/" + day + "/" + extra), "x");
        ShowManager();
        // Cleared per pass, so each pass expects exactly its own single message.
        messages.clear();
        Select(Node(day));
        Press(Manager()->suiButton1);
        // Every snapshot file went, so did their rows; the folder stays with
        // its node and the failure is shown.
        EXPECT_EQ(messages.size(), 1u) << extra;
        EXPECT_TRUE(DayFiles(day).filter(".htm").isEmpty()) << extra;
        EXPECT_TRUE(Column("select DOWN_TIME from HISTORY_TABLE where TODAY_DATE = '" + day + "'").isEmpty());
        EXPECT_TRUE(QFileInfo(Home("WebSnapshot/" + day)).isDir()) << extra;
        EXPECT_NE(Node(day), nullptr) << extra;
    }
    EXPECT_TRUE(QFileInfo::exists(Home("WebSnapshot/03-09-2006/.dotfile")));
    EXPECT_TRUE(QFileInfo(Home("WebSnapshot/03-07-2006/sub")).isDir());
}

TEST_F(HistoryTest, DeleteListKeepsJustTheRowsOfTheFilesThatStay) {
    const QString day = "03-07-2006";
    const QString folder = Home("WebSnapshot/" + day);
    const QString stuck = day + "-10-00-01";
    // What will not go: a folder holding a folder in a snapshot's place,
    // which no one deletes as a file (the superuser neither); and, where
    // permissions hold, a file in a read-only sub-folder, which is no
    // snapshot of a row.
    struct Case {
        const char* name;
        std::function<void()> block, unblock;
        QStringList keptRows;
        QString keptPath;
    };
    std::vector<Case> cases{{"a folder in a snapshot's place",
                             [&] {
                                 ASSERT_TRUE(QFile::remove(folder + "/" + stuck + ".htm"));
                                 ASSERT_TRUE(QDir(folder).mkpath(stuck + ".htm/inner"));
                             },
                             [] {}, QStringList{stuck}, folder + "/" + stuck + ".htm"}};
    // An effective user id of zero is the superuser, who writes through read-only permissions. The
    // permission case therefore runs only for other users.
    if (geteuid() != 0)
        cases.push_back({"a file in a read-only sub-folder",
                         [&] {
                             WriteFile(folder + "/locked/f.htm", "x");
                             QFile::setPermissions(folder + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                         },
                         [&] {
                             QFile::setPermissions(folder + "/locked", QFileDevice::ReadOwner |
                                                                           QFileDevice::WriteOwner |
                                                                           QFileDevice::ExeOwner);
                         },
                         QStringList{}, folder + "/locked/f.htm"});
    for (const Case& c : cases) {
        Exec("delete from HISTORY_TABLE");
        QDir(Home("WebSnapshot")).removeRecursively();
        // Rows for two files of the day, a third row whose file never existed, and another day
        // that must stay untouched.
        Day(day, {"10-00-00", "10-00-01"});
        AddRow(day + "-10-00-02");  // its file is gone already
        Day("03-08-2006", {"11-00-00"});
        // Blocks the delete only after the files and rows are in place, so the manager sees a
        // normal day.
        c.block();
        OpenManager();
        messages.clear();
        Click(Node(day));
        Click(Manager()->suiButton1);
        // The box names what stayed; a row stays exactly while its file does.
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].icon, platform::MsgIcon::Error) << c.name;
        EXPECT_TRUE(messages[0].text.contains(c.keptPath)) << messages[0].text.toStdString();
        // In the folder case the stuck row stays. In the permission case no row stays, because the
        // locked file has no row.
        EXPECT_EQ(Rows("DOWN_TIME"), c.keptRows + QStringList{"03-08-2006-11-00-00"}) << c.name;
        // For each stamp, its file exists exactly when its row is kept.
        for (const QString& t : {day + "-10-00-00", stuck, day + "-10-00-02"})
            EXPECT_EQ(QFileInfo::exists(folder + "/" + t + ".htm"), c.keptRows.contains(t))
                << c.name << " " << t.toStdString();
        EXPECT_TRUE(QFileInfo::exists(c.keptPath)) << c.name;
        EXPECT_EQ(DayFiles("03-08-2006").size(), 1) << c.name;
        // The folder stays with its node; the grid shows what is left, with
        // no row chosen.
        EXPECT_TRUE(QFileInfo(folder).isDir()) << c.name;
        EXPECT_NE(Node(day), nullptr) << c.name;
        QStringList shown = GridTimes(Manager()->DBGrid1);
        shown.sort();
        EXPECT_EQ(shown, Rows("DOWN_TIME")) << c.name;
        EXPECT_EQ(Manager()->DBGrid1->currentRow(), -1) << c.name;
        // Nor does the day stay chosen: another click deletes nothing more.
        EXPECT_TRUE(Manager()->TreeView1->selectedItems().isEmpty()) << c.name;
        messages.clear();
        Click(Manager()->suiButton1);
        EXPECT_TRUE(messages.empty()) << c.name;
        EXPECT_EQ(Rows("DOWN_TIME"), c.keptRows + QStringList{"03-08-2006-11-00-00"}) << c.name;
        // Permissions are restored before closing, so the next pass can remove the whole snapshot
        // root.
        c.unblock();
        Click(Manager()->suiButton3);
    }
}

TEST_F(HistoryTest, DeleteListOfAVanishedDayDropsItsRowsAndSaysSo) {
    Day("03-07-2006", {"10-00-00"});
    ShowManager();
    ASSERT_TRUE(QDir(Home("WebSnapshot/03-07-2006")).removeRecursively());
    Select(Node("03-07-2006"));
    // The day's folder is gone, yet its rows are dropped, one message reports it, and the node
    // stays.
    Press(Manager()->suiButton1);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Rows("DOWN_TIME").isEmpty());
    EXPECT_NE(Node("03-07-2006"), nullptr);
}

TEST_F(HistoryTest, DeleteWebpageRemovesOneRowAndItsFile) {
    Day("03-07-2006", {"10-00-00", "10-00-01"});
    ShowManager();
    Press(Manager()->suiButton2);  // nothing queried yet: nothing happens
    EXPECT_EQ(Rows("DOWN_TIME").size(), 2);
    Select(Node("03-07-2006"));
    Manager()->TreeView1Click();
    ASSERT_EQ(Manager()->DBGrid1->rowCount(), 2);
    // Remembers the time in row 1 so that the test can check this exact row went.
    const QString t = Manager()->DBGrid1->item(1, 2)->text();
    ClickRow(1);
    Press(Manager()->suiButton2);
    EXPECT_EQ(Rows("DOWN_TIME").size(), 1);
    EXPECT_FALSE(Rows("DOWN_TIME").contains(t));
    // The only file left is the one named by the remaining row.
    EXPECT_EQ(DayFiles("03-07-2006"), QStringList{Rows("DOWN_TIME").value(0) + ".htm"});
    EXPECT_EQ(Manager()->DBGrid1->rowCount(), 1);
    // The last snapshot of the day: the empty folder and its node stay.
    ClickRow(0);
    Press(Manager()->suiButton2);
    EXPECT_TRUE(DayFiles("03-07-2006").isEmpty());
    EXPECT_TRUE(QFileInfo(Home("WebSnapshot/03-07-2006")).isDir());
    EXPECT_NE(Node("03-07-2006"), nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(HistoryTest, DeleteListActsOnlyOnTheDayTheUserChose) {
    for (const char* d : {"12-12-2012", "12-13-2012", "12-14-2012"}) Day(d, {"10-00-00", "10-00-01"});
    const QStringList others{"12-12-2012-10-00-00", "12-12-2012-10-00-01", "12-14-2012-10-00-00",
                             "12-14-2012-10-00-01"};
    OpenManager();
    // A day clicked and clicked off again with Ctrl is no longer chosen.
    Click(Node("12-12-2012"));
    // A Ctrl-click on the chosen day toggles it off, so the next press finds no day chosen.
    Click(Node("12-12-2012"), Qt::ControlModifier);
    Click(Manager()->suiButton1);
    EXPECT_EQ(DayFiles("12-12-2012").size(), 2);
    Click(Node("12-13-2012"));
    Click(Manager()->suiButton1);
    EXPECT_EQ(Node("12-13-2012"), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Home("WebSnapshot/12-13-2012")));
    // Only the clicked day's rows went; both neighbouring days keep both of theirs.
    EXPECT_EQ(Rows("DOWN_TIME"), others);
    // Nothing is left chosen, in the tree or in the grid of all rows.
    EXPECT_EQ(Manager()->TreeView1->currentItem(), nullptr);
    EXPECT_TRUE(Manager()->TreeView1->selectedItems().isEmpty());
    EXPECT_EQ(Manager()->DBGrid1->rowCount(), 4);
    EXPECT_EQ(Manager()->DBGrid1->currentRow(), -1);
    EXPECT_TRUE(Manager()->DBGrid1->selectedItems().isEmpty());
    // So clicking again, Enter, and Delete Webpage with Enter delete nothing.
    Click(Manager()->suiButton1);
    // Enter goes to the default button, suiButton2, which deletes a webpage; with no row chosen it
    // must do nothing.
    Enter();
    Click(Manager()->suiButton2);
    Enter();
    for (const char* d : {"12-12-2012", "12-14-2012"}) {
        EXPECT_NE(Node(d), nullptr) << d;
        EXPECT_EQ(DayFiles(d).size(), 2) << d;
    }
    EXPECT_EQ(Rows("DOWN_TIME"), others);
    EXPECT_EQ(Manager()->DBGrid1->rowCount(), 4);
    EXPECT_TRUE(messages.empty());
}

TEST_F(HistoryTest, DeleteWebpageActsOnlyOnTheRowTheUserChose) {
    const QString day = "12-13-2012";
    Day(day, {"10-00-00", "10-00-01", "10-00-02"});
    QTableWidget* grid = Manager()->DBGrid1;
    // The grid pointer is taken before the manager opens, because the same widget stays in use
    // throughout.
    OpenManager();
    // A day's list the user asked for starts at its first row, which Enter
    // (the default button) deletes.
    Click(Node(day));
    // Clicking the day lists its three rows in time order and makes the first one current.
    ASSERT_EQ(GridTimes(grid), (QStringList{day + "-10-00-00", day + "-10-00-01", day + "-10-00-02"}));
    EXPECT_EQ(grid->currentRow(), 0);
    Enter();
    const QStringList left{day + "-10-00-01", day + "-10-00-02"};
    EXPECT_EQ(Rows("DOWN_TIME"), left);
    EXPECT_EQ(DayFiles(day), (QStringList{left[0] + ".htm", left[1] + ".htm"}));
    // The list shown after it has no row chosen: Enter again and the button
    // delete nothing.
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_TRUE(grid->selectedItems().isEmpty());
    Enter();
    Click(Manager()->suiButton2);
    EXPECT_EQ(Rows("DOWN_TIME"), left);
    // Nor is the day any longer: the grid lists every row now, and Delete
    // List leaves the day alone.
    EXPECT_TRUE(Manager()->TreeView1->selectedItems().isEmpty());
    Click(Manager()->suiButton1);
    EXPECT_EQ(Rows("DOWN_TIME"), left);
    EXPECT_EQ(DayFiles(day), (QStringList{left[0] + ".htm", left[1] + ".htm"}));
    // A row clicked and clicked off again with Ctrl is no longer chosen.
    const int last = GridTimes(grid).indexOf(left[1]);
    ASSERT_GE(last, 0);
    ClickRow(last);
    ClickRow(last, Qt::ControlModifier);
    Click(Manager()->suiButton2);
    EXPECT_EQ(Rows("DOWN_TIME"), left);
    // The row clicked goes, once.
    ClickRow(last);
    Click(Manager()->suiButton2);
    // Enter right after the delete finds no row chosen, so the row goes only once.
    Enter();
    EXPECT_EQ(Rows("DOWN_TIME"), QStringList{left[0]});
    EXPECT_EQ(DayFiles(day), QStringList{left[0] + ".htm"});
    EXPECT_EQ(GridTimes(grid), QStringList{left[0]});
    EXPECT_TRUE(messages.empty());
}

TEST_F(HistoryTest, DeleteWebpageKeepsTheRowWhenItsFileWillNotGo) {
    const QString day = "03-07-2006";
    const QString stuck = day + "-10-00-00";
    const QString path = Home("WebSnapshot/" + day + "/" + stuck + ".htm");
    // What stands in the snapshot's place will not go: a folder with a file
    // in it, which no one removes as a file (the superuser neither); and,
    // where permissions hold, a file in a read-only day folder.
    struct Case {
        const char* name;
        std::function<void()> block, unblock;
    };
    std::vector<Case> cases{{"a folder in the file's place",
                             [&] {
                                 // A folder holding a file now stands where the snapshot file was.
                                 ASSERT_TRUE(QFile::remove(path));
                                 WriteFile(path + "/inner.htm", "x");
                             },
                             [] {}}};
    if (geteuid() != 0)
        cases.push_back({"a read-only day folder",
                         [&] {
                             QFile::setPermissions(Home("WebSnapshot/" + day),
                                                   QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                         },
                         [&] {
                             QFile::setPermissions(Home("WebSnapshot/" + day), QFileDevice::ReadOwner |
                                                                                   QFileDevice::WriteOwner |
                                                                                   QFileDevice::ExeOwner);
                         }});
    for (const Case& c : cases) {
        Exec("delete from HISTORY_TABLE");
        QDir(Home("WebSnapshot/" + day)).removeRecursively();
        Day(day, {"10-00-00"});
        c.block();
        ShowManager();
        Select(Node(day));
        Manager()->TreeView1Click();
        // The single row of the day must be listed before the delete is tried.
        ASSERT_EQ(GridTimes(Manager()->DBGrid1), QStringList{stuck}) << c.name;
        messages.clear();
        Press(Manager()->suiButton2);
        // The failure is shown and the row stays, in the table and the grid.
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].icon, platform::MsgIcon::Error) << c.name;
        EXPECT_TRUE(messages[0].text.contains(stuck)) << messages[0].text.toStdString();
        EXPECT_EQ(Rows("DOWN_TIME"), QStringList{stuck}) << c.name;
        EXPECT_EQ(GridTimes(Manager()->DBGrid1), QStringList{stuck}) << c.name;
        EXPECT_TRUE(QFileInfo::exists(path)) << c.name;
        c.unblock();
    }
}

TEST_F(HistoryTest, DeleteWebpageWithoutItsFileDropsTheRowSilently) {
    Day("03-07-2006", {"10-00-00"});
    ASSERT_TRUE(QFile::remove(Home("WebSnapshot/03-07-2006/03-07-2006-10-00-00.htm")));
    ShowManager();
    Select(Node("03-07-2006"));
    Manager()->TreeView1Click();
    Press(Manager()->suiButton2);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Rows("DOWN_TIME").isEmpty());
    EXPECT_EQ(Manager()->DBGrid1->rowCount(), 0);
}

TEST_F(HistoryTest, DeleteWebpageWithAShortTimeTextDeletesNoFile) {
    Day("03-07-2006", {});
    // A DOWN_TIME shorter than a full stamp. Files named with it exist both in the day folder and
    // at the root; the row must go but neither file.
    WriteFile(Home("WebSnapshot/03-07-2006/03-07.htm"), "x");
    WriteFile(Home("WebSnapshot/03-07.htm"), "x");
    AddRow("03-07");
    ShowManager();
    // The top node lists every row, including the short one.
    Select(Manager()->TreeView1->topLevelItem(0));
    Manager()->TreeView1Click();
    Press(Manager()->suiButton2);
    EXPECT_TRUE(Rows("DOWN_TIME").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Home("WebSnapshot/03-07-2006/03-07.htm")));
    EXPECT_TRUE(QFileInfo::exists(Home("WebSnapshot/03-07.htm")));
}

TEST_F(HistoryTest, TheManagerOpensFromItsMenuAndClosesWithItsButtons) {
    int shown = 0;
    // The menu entry shows the manager modally through the hook, which rejects at once.
    history::SetModalHook([&](QDialog* d) {
        ++shown;
        EXPECT_EQ(d, Manager());
        return int(QDialog::Rejected);
    });
    w->N30Click();
    EXPECT_EQ(shown, 1);
    // Both the close button and SpeedButton2 must hide the shown manager.
    for (QPushButton* b : {Manager()->suiButton3, Manager()->SpeedButton2}) {
        Manager()->show();
        Press(b);
        EXPECT_FALSE(Manager()->isVisible());
    }
    EXPECT_EQ(Manager()->windowTitle(), "Manage the History");
    // suiButton2 is the default button, so Enter in the manager triggers it.
    EXPECT_TRUE(Manager()->suiButton2->isDefault());
    EXPECT_TRUE(messages.empty());
}
