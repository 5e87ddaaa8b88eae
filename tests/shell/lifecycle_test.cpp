// Creation, showing, activation and shutdown of the main window.

#include <QLocalSocket>
#include <csignal>
#include <QTest>
#include <QWindow>
#include <unistd.h>

#include "data/records.h"
#include "platform/qt/pictures.h"
#include "shell/U_Sec.h"
#include "shell/signals.h"
#include "support/home_fixture.h"
#include "support/printing.h"

using testsupport::MainWindowTest;

namespace {

// A worker that hands a step to the main thread over and over, like the
// crawler does; `steps` counts the steps that ran.
class SteppingWorker : public platform::TThread {
public:
    // Counts only bodies that Synchronize actually ran, not loop rounds, so it stops growing once
    // the hand-offs stop; atomic so the test can read it while the worker is still running.
    std::atomic<int> steps{0};

protected:
    // Runs until Terminated, handing one increment to Synchronize each round; Sleep(5) between
    // rounds keeps the loop from spinning, so a resumed worker adds steps steadily until it is
    // suspended or terminated.
    void Execute() override {
        while (!Terminated()) {
            Synchronize([this] { ++steps; });
            Sleep(5);
        }
    }
};

}  // namespace

// Holds no state of its own: each test calls MakeWindow and then ShowWindow itself, in that order,
// because several tests check the state between the two calls.
class LifecycleTest : public MainWindowTest {};

// The program's end signals are caught from before the database engine
// starts, as in the program.
class EndOnSignalsTest : public MainWindowTest {
protected:
    // InstallEndOnSignals runs before the base SetUp, so the program's handlers are already in
    // place before anything the base setup starts; the test below checks they are still there once
    // the database has connected.
    void SetUp() override {
        InstallEndOnSignals();
        MainWindowTest::SetUp();
    }
    // The target is cleared before the base teardown, so a signal arriving during teardown is no
    // longer routed to F_Sec.
    void TearDown() override {
        SetEndOnSignalsTarget(nullptr);
        MainWindowTest::TearDown();
    }
};

// Raises SIGTERM in-process once the database is connected; the pass condition is that F_Sec is
// hidden within 5000 ms, which proves the program's handler, and not the engine's, dealt with it.
TEST_F(EndOnSignalsTest, AfterTheDatabaseOpensATermSignalStillClosesTheMainForm) {
    MakeWindow();
    ShowWindow();
    ASSERT_TRUE(Db().Connected());
    // The engine's own handler would shut it down on a thread of its own,
    // racing the program's end.
    ASSERT_TRUE(EndOnSignalsInPlace());
    // The target is set only after ShowWindow has already hidden the splash; showing it again here
    // makes the hide that the signal causes observable.
    SetEndOnSignalsTarget(w->F_Sec);
    w->F_Sec->show();
    ::raise(SIGTERM);
    // qWaitFor processes events while it polls, so the close can also arrive through the event
    // loop after raise has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->F_Sec->isVisible(); }, 5000));
}

// The window is rebuilt for every case, since OpenNewPage.ini is read only at creation. The match
// is case-sensitive: "Open" gives the opened hint, while "open" falls through to the closed hint
// with NewPageMode "open"; with no file the hint is "(Open)" and the mode is empty.
TEST_F(LifecycleTest, CreationShowsSplashMakesWorkersSuspendedAndReadsNewPageMode) {
    struct Case {
        const char* file;  // nullptr: no OpenNewPage.ini
        const char* hint;
    };
    const Case cases[] = {
        {"Open\r\n", "Always open the new windows with the state of activity (opened)"},
        {"Close\r\n", "Always open the new windows with the state of activity (closed)"},
        {"open\r\n", "Always open the new windows with the state of activity (closed)"},
        {nullptr, "Display the new page(Open)"},
    };
    // The hook makes MonitorThread a SteppingWorker the test can inspect; it is reset at the end
    // so later tests get the default worker.
    Tfrmmain::MakeMonitorThread = [] { return new SteppingWorker; };
    for (const Case& c : cases) {
        QFile::remove(Home("OpenNewPage.ini"));
        if (c.file) testsupport::WriteFile(Home("OpenNewPage.ini"), c.file);
        MakeWindow();
        EXPECT_EQ(w->OB_Open->toolTip(), c.hint);
        // NewPageMode keeps the word from the file with its CRLF trimmed and its case unchanged,
        // e.g. "Close\r\n" becomes "Close".
        EXPECT_EQ(w->NewPageMode, c.file ? QString(c.file).trimmed() : QString());
        EXPECT_TRUE(w->F_Sec->isVisible());
        EXPECT_TRUE(w->F_Sec->Image20->HasPicture());
        EXPECT_TRUE(w->F_Sec->Timer9->isActive());
        EXPECT_FALSE(w->isVisible());
        ASSERT_NE(w->MonitorThread, nullptr);
        // Created suspended, so no step runs until something calls Resume.
        EXPECT_TRUE(w->MonitorThread->Suspended());
        EXPECT_EQ(w->TabCounter, 0);
        EXPECT_EQ(w->CloseLimit(), 862);
        EXPECT_EQ(w->PageControl1->Pages(0)->Name, "a0");
        EXPECT_EQ(w->TabWebBro[0], w->WebBro);
        // Each round frees the worker and then the window, and nulls the pointer, so the next
        // round's MakeWindow starts from nothing.
        delete w->MonitorThread;
        delete w;
        w = nullptr;
    }
    Tfrmmain::MakeMonitorThread = nullptr;
    // None of the four creations, including the one with no ini file, raised a message box.
    EXPECT_TRUE(messages.empty());
}

// Loading the splash picture is not fatal: one box names the missing file, the splash still shows
// with its timer running, and ShowWindow still brings the window up.
TEST_F(LifecycleTest, MissingSplashPictureIsReportedAndCreationGoesOn) {
    RemovePicture("pic1/loading.jpg");
    MakeWindow();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("loading.jpg"));
    EXPECT_TRUE(w->F_Sec->isVisible());
    EXPECT_TRUE(w->F_Sec->Timer9->isActive());
    ShowWindow();
    EXPECT_TRUE(w->isVisible());
}

// After ShowWindow the splash is gone, its timer has stopped and its picture is freed; a stopped
// timer is why the window is shown only once. The first-show work has also run: database
// connected, history flag "true", Image1 loaded, address label filled.
TEST_F(LifecycleTest, SplashTimerShowsTheWindowOnceAndConnectsTheDatabase) {
    MakeWindow();
    ShowWindow();
    EXPECT_FALSE(w->F_Sec->isVisible());
    EXPECT_FALSE(w->F_Sec->Timer9->isActive());
    EXPECT_FALSE(w->F_Sec->Image20->HasPicture());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(801, 599));
    EXPECT_TRUE(Db().Connected());
    EXPECT_EQ(w->HistoryTreeChanged, "true");
    EXPECT_TRUE(w->Image1->HasPicture());
    // The label is "Address:" followed directly by the combo's text, with no space between them.
    EXPECT_EQ(w->L_Url->text(), "Address:" + w->CB_Url->currentText());
}

// The first show empties temp: plain files go at any depth, read-only ones included, while every
// folder and every name starting with a dot is kept.
TEST_F(LifecycleTest, FirstShowEmptiesTempButKeepsFoldersAndDotFiles) {
    testsupport::WriteFile(Home("temp/a.txt"), "a");
    testsupport::WriteFile(Home("temp/.keep"), "dot");
    testsupport::WriteFile(Home("temp/ro.txt"), "ro");
    // Only the file's own write bit is removed; on POSIX, deleting an entry depends on the
    // folder's permissions, so the cleaning can still remove it.
    QFile::setPermissions(Home("temp/ro.txt"), QFileDevice::ReadOwner);
    testsupport::WriteFile(Home("temp/sub/deeper/b.bin"), "b");
    testsupport::WriteFile(Home("temp/sub/.hidden"), "h");
    QDir().mkpath(Home("outside"));
    testsupport::WriteFile(Home("outside/keep.txt"), "k");
    // A link inside temp leads to a folder outside it, so following the link during the cleaning
    // would reach outside/keep.txt.
    QFile::link(Home("outside"), Home("temp/link"));
    MakeWindow();
    ShowWindow();
    EXPECT_FALSE(QFileInfo::exists(Home("temp/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(Home("temp/ro.txt")));
    EXPECT_FALSE(QFileInfo::exists(Home("temp/sub/deeper/b.bin")));
    EXPECT_TRUE(QFileInfo::exists(Home("temp/.keep")));
    EXPECT_TRUE(QFileInfo::exists(Home("temp/sub/.hidden")));
    EXPECT_TRUE(QFileInfo(Home("temp/sub/deeper")).isDir());
    EXPECT_TRUE(QFileInfo(Home("temp")).isDir());
    // What a link points at is never touched.
    EXPECT_TRUE(QFileInfo::exists(Home("outside/keep.txt")));

    // Shown again from the tray: no second cleaning.
    testsupport::WriteFile(Home("temp/later.txt"), "l");
    // SpeedButton1Click with RestoringFromTray set, then a hide and a show, gives a second show;
    // later.txt surviving proves the cleaning is tied to the first show, and the size check proves
    // the restore does not resize.
    w->SpeedButton1Click();
    w->RestoringFromTray = true;
    w->hide();
    w->show();
    EXPECT_TRUE(QFileInfo::exists(Home("temp/later.txt")));
    EXPECT_EQ(w->size(), QSize(801, 599));
}

// Wraps the current factory so that, on the first browser made during creation, it records whether
// the splash is already visible; the factory is put back right after MakeWindow so that no other
// window uses the wrapper.
TEST_F(LifecycleTest, SplashIsUpBeforeTheBrowserEngineIsBuilt) {
    const platform::BrowserFactory fake = platform::DefaultBrowserFactory();
    int browsersMade = 0;
    bool splashFirst = false;
    platform::DefaultBrowserFactory() = [&](QWidget* parent) {
        // browsersMade is 0 only on the first call, so only the first creation sets splashFirst;
        // frmmain and F_Sec are checked for null because they may not exist yet at that point.
        if (browsersMade++ == 0) splashFirst = frmmain && frmmain->F_Sec && frmmain->F_Sec->isVisible();
        return fake(parent);
    };
    MakeWindow();
    platform::DefaultBrowserFactory() = fake;
    EXPECT_GE(browsersMade, 1);
    EXPECT_TRUE(splashFirst);
    EXPECT_TRUE(w->F_Sec->Timer9->isActive());
}

// With temp missing, the first show fails; the hook records whether the native window was visible
// when the box came, which proves the box is shown only once the window is up.
TEST_F(LifecycleTest, FirstShowErrorComesOnceTheWindowIsUp) {
    QDir(Home("temp")).removeRecursively();
    MakeWindow();
    bool windowUpAtTheBox = false;
    // The hook still fills `messages`, so the wait below sees the box, and it answers Ok, so
    // nothing blocks.
    platform::SetMessageBoxHook([&](const QString& text, const QString& caption, platform::MsgIcon icon) {
        windowUpAtTheBox = w->windowHandle() && w->windowHandle()->isVisible();
        messages.push_back({text, caption, icon});
        return int(QMessageBox::Ok);
    });
    ShowWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
    EXPECT_TRUE(windowUpAtTheBox);
    EXPECT_TRUE(messages[0].text.contains("temp"));
}

// A failing first-show step stops the steps after it: the database connects before the failure,
// while Image1 and the address label, which come later, stay unset.
TEST_F(LifecycleTest, MissingTempIsReportedAndSkipsTheRestOfTheFirstShow) {
    QDir(Home("temp")).removeRecursively();
    MakeWindow();
    ShowWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
    // An extra 50 ms, so that a second, later box would also be counted.
    QTest::qWait(50);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("temp"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(Db().Connected());            // before the failing step
    EXPECT_FALSE(w->Image1->HasPicture());    // after it
    EXPECT_EQ(w->L_Url->text(), "");
}

// FormActivate re-reads RuDivovi.ini on every activation. Only the exact word "Close" turns script
// downloads on and shows "(Closed)"; "Open", lowercase "close" and an empty file all give
// downloads off and "(Opened)".
TEST_F(LifecycleTest, ActivationAppliesTheScriptSwitchToTheFirstTab) {
    struct Case {
        const char* file;
        unsigned options;
        const char* caption;
    };
    const Case cases[] = {
        {"Close\r\n", platform::kDownloadScriptsOn, "Filter Webpages (Closed)"},
        {"Open\r\n", platform::kDownloadScriptsOff, "Filter Webpages (Opened)"},
        {"close\r\n", platform::kDownloadScriptsOff, "Filter Webpages (Opened)"},
        {"", platform::kDownloadScriptsOff, "Filter Webpages (Opened)"},
    };
    MakeWindow();
    ShowWindow();
    for (const Case& c : cases) {
        testsupport::WriteFile(Home("RuDivovi.ini"), c.file);
        w->FormActivate();
        EXPECT_EQ(WebBro()->DownloadOptions(), c.options) << c.file;
        EXPECT_EQ(w->N_15->text(), c.caption);
    }
    // A missing file keeps the last word read.
    testsupport::WriteFile(Home("RuDivovi.ini"), "Close\r\n");
    w->FormActivate();
    QFile::remove(Home("RuDivovi.ini"));
    w->FormActivate();
    EXPECT_EQ(w->FilterMode, "Close");
    EXPECT_EQ(WebBro()->DownloadOptions(), platform::kDownloadScriptsOn);
}

// Rows are aged 3, 4, 4, 0 and 0 days. Activation deletes rows older than three days, so age 3
// stays and both rows of age 4 go; the combo is then filled from what is left.
TEST_F(LifecycleTest, TypedAddressesExpireAfterThreeDaysAndListWithoutDuplicates) {
    MakeWindow();
    ShowWindow();
    const QDate today = QDate::currentDate();
    const std::pair<const char*, int> rows[] = {
        {"http://three.test/", 3}, {"http://four.test/", 4}, {"http://four-too.test/", 4},
        {"http://today.test/", 0}, {"http://www.google.com", 0}};
    for (auto [url, age] : rows) {
        platform::db::Query q(Db());
        q.SetSQL("insert into LSJL (LSJL_VALUE, LSJL_DATA) values (:v, :d)");
        q.ParamByName("v").SetString(url);
        // Dates are stored as data::ShortDateText text, so the expiry check compares them in that
        // form.
        q.ParamByName("d").SetString(data::ShortDateText(today.addDays(-age)));
        q.ExecSQL();
    }
    w->FormActivate();
    w->FormActivate();  // a second activation adds nothing twice
    QStringList remaining = Column("select LSJL_VALUE from LSJL");
    remaining.sort();
    EXPECT_EQ(remaining, (QStringList{"http://three.test/", "http://today.test/", "http://www.google.com"}));
    QStringList listed;
    for (int i = 0; i < w->CB_Url->count(); ++i) listed << w->CB_Url->itemText(i);
    // Exactly one of each after two activations, so repeating an activation adds no duplicates.
    EXPECT_EQ(listed.count("http://www.google.com"), 1);
    EXPECT_EQ(listed.count("http://three.test/"), 1);
    EXPECT_EQ(listed.count("http://today.test/"), 1);
    EXPECT_EQ(listed.count("http://four.test/"), 0);  // gone before the list was filled
}

// Without bar.gif an activation step fails with no box, and the steps behind it do not run: the
// ini that now says "Open" is not read, and the freshly inserted row is not listed.
TEST_F(LifecycleTest, AFailingActivationStepSkipsTheStepsBehindIt) {
    MakeWindow();
    ShowWindow();
    QFile::remove(Home("bar.gif"));
    testsupport::WriteFile(Home("RuDivovi.ini"), "Open\r\n");
    Exec("insert into LSJL (LSJL_VALUE, LSJL_DATA) values ('http://new.test/', '" +
         data::ShortDateText(QDate::currentDate()) + "')");
    w->FormActivate();
    EXPECT_EQ(w->FilterMode, "Close");  // not re-read
    EXPECT_EQ(w->CB_Url->findText("http://new.test/"), -1);
    EXPECT_TRUE(messages.empty());      // silently
}

// The worker is resumed and has taken at least four steps before SpeedButton4Click. The click must
// suspend and terminate it, hide the window and the splash, and leave ClosingFlag at "no".
TEST_F(LifecycleTest, ShutdownSuspendsARunningWorkerBeforeTheTrimAndCloses) {
    Tfrmmain::MakeMonitorThread = [] { return new SteppingWorker; };
    MakeWindow();
    // Reset right after MakeWindow, so only this window gets a SteppingWorker.
    Tfrmmain::MakeMonitorThread = nullptr;
    ShowWindow();
    auto* worker = static_cast<SteppingWorker*>(w->MonitorThread);
    worker->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->steps > 3; }, 10000));

    w->SpeedButton4Click();
    // Taken after the click; since the worker is suspended, this count must not change during the
    // 200 ms wait.
    const int stepsAtStop = worker->steps;
    EXPECT_TRUE(worker->Suspended());
    EXPECT_TRUE(worker->Terminated());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->F_Sec->isVisible());
    EXPECT_EQ(w->ClosingFlag.Get(), "no");
    // No further step runs once the workers were stopped.
    QTest::qWait(200);
    EXPECT_EQ(worker->steps, stepsAtStop);
    EXPECT_TRUE(messages.empty());
    // The worker was terminated but suspended; after StopAllWorkers (limit 5000), Finished proves
    // that its Execute loop has returned.
    platform::StopAllWorkers(5000);
    EXPECT_TRUE(worker->Finished());
}

// Without saving.jpg the shutdown still hides both windows, but ClosingFlag ends as "yes", unlike
// the "no" of the shutdown with the picture present.
TEST_F(LifecycleTest, ShutdownWithoutSavingPictureStillClosesAndKeepsTheFlag) {
    RemovePicture("pic1/saving.jpg");
    MakeWindow();
    ShowWindow();
    w->SpeedButton4Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->F_Sec->isVisible());
    EXPECT_EQ(w->ClosingFlag.Get(), "yes");
}

// Talks to the instance's local server under kInstanceName: a client that writes "1400" restores
// the minimised window, while one that connects and aborts without writing leaves it minimised.
TEST_F(LifecycleTest, ActivationMessageRestoresAMinimisedWindow) {
    MakeWindow();
    ShowWindow();
    w->showMinimized();
    ASSERT_TRUE(w->isMinimized());
    QLocalSocket s;
    s.connectToServer(kInstanceName);
    ASSERT_TRUE(s.waitForConnected(3000));
    s.write("1400");
    // flush pushes the bytes out now; qWaitFor then runs the event loop so the server side can
    // read them.
    s.flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isMinimized(); }, 3000));

    // A copy that only looks for the name changes nothing.
    w->showMinimized();
    QLocalSocket probe;
    probe.connectToServer(kInstanceName);
    ASSERT_TRUE(probe.waitForConnected(3000));
    probe.abort();
    // Gives the server time to handle the aborted connection before the window state is checked.
    QTest::qWait(100);
    EXPECT_TRUE(w->isMinimized());
}

// What is at WebProfile/ of the home when the program starts; the browser
// keeps its cookies, cache and site storage there.
struct DataFolderCase {
    const char* name;
    // Lets gtest name a case by its `name` in failure output.
    friend void PrintTo(const DataFolderCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    enum { Nothing, Folder, File, ReadOnlyFolder } there;
    // Whether exactly one warning box naming the folder is expected.
    bool told;
};

class BrowserDataFolderTest : public MainWindowTest, public ::testing::WithParamInterface<DataFolderCase> {};

// A folder the browser cannot keep its data in leaves it working but
// forgetting everything at the end: the user is told once, at the first
// show, with the folder named; showing the window again tells no more.
TEST_P(BrowserDataFolderTest, AnUnusableFolderIsToldOnceAtTheFirstShow) {
    const QString folder = Home("WebProfile");
    switch (GetParam().there) {
    case DataFolderCase::Nothing: break;
    case DataFolderCase::Folder: ASSERT_TRUE(QDir().mkpath(folder)); break;
    case DataFolderCase::File: testsupport::WriteFile(folder, "not a folder"); break;
    case DataFolderCase::ReadOnlyFolder:
        // Root may write anywhere.
        if (::geteuid() == 0) GTEST_SKIP() << "runs as root";
        ASSERT_TRUE(QDir().mkpath(folder));
        // Read and execute but no write, so nothing can be created inside; the test is skipped
        // under root, where the missing write bit does not stop writing.
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    }
    browsers.reset();  // the real browser control, on the profile kept there
    MakeWindow();
    ShowWindow();
    QTest::qWait(100);  // the boxes of the first show come once the window is up
    QStringList told;
    if (GetParam().told)
        told << "Hint: Marlune cannot keep its browser data in \"" + folder +
                    "\": cookies, cache and site storage will not be kept after this run.";
    // Caption and text of each box shown, warnings only.
    const auto shown = [this] {
        QStringList out;
        for (const testsupport::ShownMessage& m : messages)
            out << (m.icon == platform::MsgIcon::Warning ? m.caption : "not a warning") + ": " + m.text;
        return out;
    };
    EXPECT_EQ(shown(), told);

    w->hide();
    w->show();
    QTest::qWait(100);
    EXPECT_EQ(shown(), told);
    // In the File case the file is left as it is; in every other case a folder is there at the
    // end, so for Nothing the folder has been created.
    EXPECT_EQ(QFileInfo(folder).isDir(), GetParam().there != DataFolderCase::File);
    // Gives write permission back so the fixture can delete the home, including the ReadOnlyFolder
    // case.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Only the File and ReadOnlyFolder cases expect the warning.
INSTANTIATE_TEST_SUITE_P(Homes, BrowserDataFolderTest,
                         ::testing::Values(DataFolderCase{"Nothing", DataFolderCase::Nothing, false},
                                           DataFolderCase{"Folder", DataFolderCase::Folder, false},
                                           DataFolderCase{"File", DataFolderCase::File, true},
                                           DataFolderCase{"ReadOnlyFolder", DataFolderCase::ReadOnlyFolder, true}),
                         testsupport::CaseName());
