// The real program, started as a user starts it: from a staged home folder
// on the embedded database, offscreen.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMovie>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <vector>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/qt/controls.h"
#include "support/xvfb.h"
#include "platform/registry.h"
#include "shell/instance.h"
#include "shell/main.h"
#include "support/fake_browser.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"
#include "support/printing.h"

namespace {

class ProgramTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        site_.Routes().Get("/home", [this](const httplib::Request&, httplib::Response& res) {
            ++homeRequests;
            res.set_content("<html><head><title>Marlune home</title></head><body>home</body></html>", "text/html");
        });
        // A site that keeps its visitor signed in: a cookie for a year and
        // one for the session, given with every answer; the page's style
        // sheet comes back with whatever cookies the browser holds.
        for (const char* path : {"/account", "/account.css"}) {
            site_.Routes().Get(path, [this](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard<std::mutex> lock(visitsMutex_);
                    visits_.push_back({req.path, req.get_header_value("Cookie")});
                }
                res.set_header("Set-Cookie", "login=kept; Max-Age=31536000; Path=/");
                res.set_header("Set-Cookie", "visit=session; Path=/");
                if (req.path == "/account.css") res.set_content("body { color: black }", "text/css");
                else
                    res.set_content("<html><head><title>Account</title><link rel=\"stylesheet\" href=\"/account.css\">"
                                    "</head><body>signed in</body></html>",
                                    "text/html");
            });
        }
        site_.Start();

        home = Path("home");
        StageHome(home);
        testsupport::WriteFile(home + "/temp/old.txt", "left by the last run");
        SetStartPage(site_.Url("/home"));

        QDir().mkpath(Path("tmp"));
        QDir().mkpath(Path("runtime"));
        QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("MARLUNE_REGISTRY", Path("registry.ini"));
        env.insert("TMPDIR", Path("tmp"));
        env.insert("XDG_RUNTIME_DIR", Path("runtime"));
        env.insert("HOME", Path("home"));
    }
    // A home folder as scripts/run stages it: the program, its pictures,
    // its settings and an empty database.
    void StageHome(const QString& dir) {
        QDir().mkpath(dir + "/Fire_Bird_Data");
        QDir().mkpath(dir + "/temp");
        ASSERT_TRUE(QFile::copy(MARLUNE_EXE, dir + "/marlune"));
        QFile::setPermissions(dir + "/marlune", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(QProcess::execute(MARLUNE_MAKEPICS_EXE, {dir}), 0);
        const QString dataIni = QDir(MARLUNE_SOURCE_DIR).filePath("assets/Data.ini");
        ASSERT_TRUE(QFile::copy(dataIni, dir + "/Data.ini"));
        for (const char* f : {"OpenNewPage.ini", "RuDivovi.ini"})
            ASSERT_TRUE(QFile::copy(QDir(MARLUNE_SOURCE_DIR).filePath(QString("assets/") + f), dir + "/" + f));
        ASSERT_EQ(QProcess::execute(MARLUNE_INITDB_EXE, {dir + "/Fire_Bird_Data/MARLUNE.FDB", dir + "/Data.ini"}), 0);
    }
    // The page the first tab browses at start.
    void SetStartPage(const QString& url) {
        platform::SetRegistryPath(Path("registry.ini"));
        ASSERT_TRUE(platform::WriteRegistryString("Software\\Microsoft\\Internet Explorer\\Main", "Start Page", url));
        platform::SetRegistryPath(QString());
    }
    // The staged program, started in its home (`dir`, the test's home
    // unless given) with the test's environment.
    void StartProgram(QProcess& p, QProcess::ProcessChannelMode channels = QProcess::MergedChannels,
                      const QString& dir = QString()) {
        const QString in = dir.isEmpty() ? home : dir;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(in);
        p.setProcessChannelMode(channels);
        p.start(in + "/marlune");
    }
    // The Cookie headers the account site got for `path`, in order.
    QStringList CookiesSentTo(const std::string& path) {
        std::lock_guard<std::mutex> lock(visitsMutex_);
        QStringList out;
        for (const auto& [p, cookies] : visits_)
            if (p == path) out << QString::fromStdString(cookies);
        return out;
    }
    QString home;
    QProcessEnvironment env;
    std::atomic<int> homeRequests{0};
    std::mutex visitsMutex_;
    std::vector<std::pair<std::string, std::string>> visits_;
    // Last, so it stops before what its handlers count into goes.
    testsupport::LoopbackServer site_;
};

TEST_F(ProgramTest, StartsBrowsesTheHomePageAndEndsCleanly) {
    QProcess p;
    StartProgram(p);
    ASSERT_TRUE(p.waitForStarted(10000));
    // The first tab browses the home page read from the registry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return homeRequests > 0; }, 60000)) << p.readAll().constData();
    // The first show (3 s after start) empties temp/.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(home + "/temp/old.txt"); }, 30000));
    EXPECT_EQ(p.state(), QProcess::Running);

    EXPECT_TRUE(QFileInfo::exists(Path("tmp/myname")));

    p.terminate();  // the desktop asks the application to close
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().constData();
    // The instance name went with the program.
    EXPECT_FALSE(QFileInfo::exists(Path("tmp/myname")));
}

// What a site stores in the browser lasts from one run to the next: a
// cookie given a lifetime in one run is sent again at the next start from
// the same home, a session cookie is not, and a program started from
// another home has cookies of its own. They are kept in the home's
// WebProfile/ folder, not in the user's own folders (the user's home here
// is the first program home, so a profile kept there would be seen by the
// second home as well).
TEST_F(ProgramTest, CookiesGivenALifetimeLastToTheNextStartFromTheSameHome) {
    SetStartPage(site_.Url("/account"));
    const QString other = Path("other");
    StageHome(other);
    // One run from `dir`: started, left until `done`, then closed as the
    // desktop closes it.
    const auto run = [&](const QString& dir, const std::function<bool()>& done) {
        QProcess p;
        StartProgram(p, QProcess::MergedChannels, dir);
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor(done, 60000)) << p.readAll().constData();
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().constData();
    };

    // First run: the page's style sheet brings both cookies back, so the
    // browser holds them when the program ends.
    run(home, [&] { return CookiesSentTo("/account.css").size() >= 1; });
    ASSERT_EQ(CookiesSentTo("/account"), QStringList{""});
    const QString held = CookiesSentTo("/account.css").first();
    EXPECT_TRUE(held.contains("login=kept")) << qPrintable(held);
    EXPECT_TRUE(held.contains("visit=session")) << qPrintable(held);
    EXPECT_TRUE(QFileInfo(home + "/WebProfile").isDir());

    // Next start from the same home: the first request already has the
    // lasting cookie, and only that one.
    run(home, [&] { return CookiesSentTo("/account").size() >= 2; });
    const QString again = CookiesSentTo("/account").at(1);
    EXPECT_TRUE(again.contains("login=kept")) << qPrintable(again);
    EXPECT_FALSE(again.contains("visit=session")) << qPrintable(again);

    // Another home, with the same user's home folder: nothing of the first.
    run(other, [&] { return CookiesSentTo("/account").size() >= 3; });
    EXPECT_EQ(CookiesSentTo("/account").at(2), "");
}

// An end signal once the database is open, whenever it comes: the program
// ends by its own path, detaching and shutting the engine down, rather than
// being cut off by its end deadline part-way through. Only an engine that
// was shut down leaves its lock folder as it found it (the folder is the
// program's own here, so nothing else adds to it), and the database opens
// again afterwards.
struct EndSignal {
    const char* name;
    int signal;
};

void PrintTo(const EndSignal& s, std::ostream* os) { *os << s.name; }

class ProgramEndsOnSignal : public ProgramTest, public ::testing::WithParamInterface<EndSignal> {};

TEST_P(ProgramEndsOnSignal, OnceTheDatabaseIsOpenTheEngineIsShutDown) {
    const QString lockDir = Path("fblock");
    QDir().mkpath(lockDir);
    env.insert("FIREBIRD_LOCK", lockDir);
    QProcess p;
    StartProgram(p);
    ASSERT_TRUE(p.waitForStarted(10000));
    // The first show opens the database, then empties temp/.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(home + "/temp/old.txt"); }, 60000))
        << p.readAll().constData();
    const auto engineFiles = [&] {
        QStringList files = QDir(lockDir).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("fb_init");  // the engine keeps it between runs
        return files;
    };
    ASSERT_TRUE(engineFiles().join(' ').contains("fb_lock_")) << "the database is not open";
    // Then left alone a moment, as a user leaves it: the signal finds the
    // program asleep in its event loop and interrupts that wait.
    QTest::qWait(2000);
    ASSERT_EQ(p.state(), QProcess::Running);

    ASSERT_EQ(::kill(pid_t(p.processId()), GetParam().signal), 0);
    // Well past the end deadline: the program ends either way.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().constData();
    EXPECT_EQ(engineFiles(), QStringList());

    platform::db::Connection db;
    db.Database = home + "/Fire_Bird_Data/MARLUNE.FDB";
    db.User = "SYSDBA";
    ASSERT_NO_THROW(db.Connect());
    EXPECT_EQ(testsupport::Column(db, "select count(*) from LSJL"), QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndsOnSignal,
                         ::testing::Values(EndSignal{"SIGTERM", SIGTERM}, EndSignal{"SIGINT", SIGINT}),
                         testsupport::CaseName());

// Whether the process catches both end signals (its handler is in place).
bool CatchesEndSignals(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        const qulonglong caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
        const qulonglong both = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1));
        return (caught & both) == both;
    }
    return false;
}

// A second start that finds the first one shows "Marlune is running!" in a
// modal box before any window of its own; an end signal ends that copy as it
// ends the running one, box and all, and the first copy runs on.
TEST_F(ProgramTest, SecondCopyShowingItsMessageEndsOnSignal) {
    QProcess first;
    StartProgram(first);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(Path("tmp/myname")); }, 60000))
        << first.readAll().constData();

    for (const EndSignal s : {EndSignal{"SIGTERM", SIGTERM}, EndSignal{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(s.name);
        QProcess second;
        StartProgram(second);
        ASSERT_TRUE(second.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return CatchesEndSignals(second.processId()); }, 60000));
        // Time to find the first copy and put the box up; the signal is
        // served the same way if it comes while the copy is still looking.
        QTest::qWait(1500);
        ASSERT_EQ(second.state(), QProcess::Running) << second.readAll().constData();

        ASSERT_EQ(::kill(pid_t(second.processId()), s.signal), 0);
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAll().constData();
        EXPECT_EQ(first.state(), QProcess::Running);
    }

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().constData();
}

// A normal start keeps the terminal quiet: the browser engine's set-up
// report (its informational log) is not printed, unless the user's own
// logging rules ask for it.
struct EngineReport {
    const char* name;
    const char* rules;      // QT_LOGGING_RULES, or null for none
    const char* confRules;  // rules of the file named by QT_LOGGING_CONF, or null for none
    bool shown;
};

void PrintTo(const EngineReport& r, std::ostream* os) { *os << r.name; }

class ProgramStartLog : public ProgramTest, public ::testing::WithParamInterface<EngineReport> {};

TEST_P(ProgramStartLog, EngineSetUpReportOnlyWhenTheUsersRulesAskForIt) {
    env.remove("QT_LOGGING_RULES");
    env.remove("QT_LOGGING_CONF");
    if (GetParam().rules) env.insert("QT_LOGGING_RULES", GetParam().rules);
    if (GetParam().confRules) {
        testsupport::WriteFile(Path("logging.ini"), QByteArray("[Rules]\n") + GetParam().confRules + "\n");
        env.insert("QT_LOGGING_CONF", Path("logging.ini"));
    }
    QProcess p;
    StartProgram(p, QProcess::SeparateChannels);
    ASSERT_TRUE(p.waitForStarted(10000));
    // The engine has started once the first tab asks for the home page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return homeRequests > 0; }, 60000)) << p.readAllStandardError().constData();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(err.contains("qt.webenginecontext:"), GetParam().shown) << qPrintable(err);
}

INSTANTIATE_TEST_SUITE_P(
    StartLog, ProgramStartLog,
    ::testing::Values(EngineReport{"Default", nullptr, nullptr, false},
                      EngineReport{"UserRulesAskForIt", "qt.webenginecontext.info=true", nullptr, true},
                      EngineReport{"UserRulesFileAsksForIt", nullptr, "qt.webenginecontext.info=true", true}),
    testsupport::CaseName());

TEST_F(ProgramTest, BusyAnimationIsAValidAnimatedPicture) {
    QMovie movie(home + "/bar.gif");
    ASSERT_TRUE(movie.isValid());
    EXPECT_GT(movie.frameCount(), 1);
    ASSERT_TRUE(movie.jumpToFrame(0));
    EXPECT_EQ(movie.currentImage().size(), QSize(60, 10));
}

}  // namespace

// ---- copies of this test program as stand-ins for copies of the program ----

// Runs this test program again as a child, with `role` in its environment,
// on `tmpDir` (where the instance name lives).
void StartChild(QProcess& p, const char* test, const QString& role, const QString& tmpDir,
                const QProcessEnvironment& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MARLUNE_CHILD_ROLE", role);
    env.insert("MARLUNE_CHILD_TMPDIR", tmpDir);
    for (const QString& k : extra.keys()) env.insert(k, extra.value(k));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=") + test});
}

// The child's role; a child also takes the parent's temporary folder, where
// the instance name lives, in place of the private one it starts with.
QString ChildRole() {
    const QByteArray tmp = qgetenv("MARLUNE_CHILD_TMPDIR");
    if (!tmp.isEmpty()) qputenv("TMPDIR", tmp);
    return qEnvironmentVariable("MARLUNE_CHILD_ROLE");
}

// The guard's check and claim are one step: of copies started together
// exactly one runs; a name left by a killed copy is taken over; a copy that
// ends removes its name.
TEST(SingleInstance, OfCopiesStartedTogetherExactlyOneRuns) {
    if (ChildRole() == "claim") {
        std::printf("claim: %s\n", ClaimInstance() ? "claimed" : "refused");
        std::fflush(stdout);
        // The claimer holds the name until the parent has heard every other
        // copy (its input closes), however slowly the copies start.
        if (ClaimedInstanceServer())
            while (std::fgetc(stdin) != EOF) {
            }
        ReleaseInstance();
        return;
    }
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const char* self = "SingleInstance.OfCopiesStartedTogetherExactlyOneRuns";
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < 4; ++i) {
            copies.push_back(std::make_unique<QProcess>());
            StartChild(*copies.back(), self, "claim", tmp.path());
        }
        // Three copies end by themselves; then the claimer is let go.
        QElapsedTimer waited;
        waited.start();
        auto ended = [&] {
            return std::count_if(copies.begin(), copies.end(),
                                 [](auto& c) { return c->state() == QProcess::NotRunning; });
        };
        while (ended() < 3 && waited.elapsed() < 60000)
            for (auto& c : copies) c->waitForFinished(20);
        for (auto& c : copies) c->closeWriteChannel();
        int claimed = 0, refused = 0;
        for (auto& c : copies) {
            ASSERT_TRUE(c->state() == QProcess::NotRunning || c->waitForFinished(60000));
            const QByteArray out = c->readAll();
            claimed += out.count("claim: claimed");
            refused += out.count("claim: refused");
        }
        EXPECT_EQ(claimed, 1) << "round " << round;
        EXPECT_EQ(refused, 3) << "round " << round;
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath("myname")));
    }

    // A copy killed while it holds the name leaves it behind; the next one
    // finds nobody answering there and runs.
    QProcess killed;
    StartChild(killed, self, "claim", tmp.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(tmp.filePath("myname")); }, 30000));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(tmp.filePath("myname")));
    QProcess next;
    StartChild(next, self, "claim", tmp.path());
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        next.waitForReadyRead(20);
        said += next.readAll();
        return said.contains("claim: ") || next.state() == QProcess::NotRunning;
    }, 60000));
    next.closeWriteChannel();
    ASSERT_TRUE(next.state() == QProcess::NotRunning || next.waitForFinished(60000));
    said += next.readAll();
    EXPECT_TRUE(said.contains("claim: claimed"));
}

// What the desktop shows as a message box's title is its caption alone:
// read back from a real X server, where the platform would add the
// application's display name.
TEST(ApplicationTitle, MessageBoxTitlesAreTheirCaptionsAlone) {
    if (ChildRole() == "title") {
        SetApplicationTitle();
        QString windows;
        QTimer::singleShot(1500, [&] {
            QProcess tree;
            tree.start("xwininfo", {"-root", "-tree"});
            tree.waitForFinished(10000);
            windows = QString::fromLocal8Bit(tree.readAllStandardOutput());
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        platform::MessageBox(nullptr, "Have no back!", "Hint", platform::MsgIcon::Warning);
        std::printf("windows:\n%s\n", qPrintable(windows));
        return;
    }
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "Xvfb or xwininfo is not installed (scripts/bootstrap installs them)";
    QTemporaryDir tmp;
    QProcess xvfb;
    QString error;
    const QString display = testsupport::StartXvfb(xvfb, error);
    ASSERT_FALSE(display.isEmpty()) << qPrintable(error);
    QProcessEnvironment x;
    x.insert("QT_QPA_PLATFORM", "xcb");
    x.insert("DISPLAY", display);
    QProcess child;
    StartChild(child, "ApplicationTitle.MessageBoxTitlesAreTheirCaptionsAlone", "title", tmp.path(), x);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    xvfb.terminate();
    xvfb.waitForFinished(10000);
    EXPECT_TRUE(out.contains("\"Hint\": (")) << qPrintable(out);
    EXPECT_FALSE(out.contains("Hint \u2014")) << qPrintable(out);
}

// The guard goes by the instance name alone: a window that is hidden still
// counts, and nothing is sent to it.
TEST(SingleInstance, FindsARunningWindowEvenWhenHidden) {
    EXPECT_FALSE(AnotherCopyRuns());
    testsupport::FakeBrowserFactory browsers;
    platform::SetMessageBoxHook([](const QString&, const QString&, platform::MsgIcon) { return 0; });
    auto* w = new Tfrmmain();
    w->hide();
    EXPECT_TRUE(AnotherCopyRuns());
    delete w;
    platform::SetMessageBoxHook(nullptr);
    EXPECT_FALSE(AnotherCopyRuns());
}

TEST(SingleInstance, DefaultTitleComesFromTheExecutableName) {
    EXPECT_EQ(DefaultApplicationTitle("/opt/x/MARLUNE.EXE"), "Marlune");
    EXPECT_EQ(DefaultApplicationTitle("/usr/bin/Marlune"), "Marlune");
    EXPECT_EQ(DefaultApplicationTitle("mArLuNe.bin.old"), "marlune");  // the first letter stays as it is
}
