// The real program, started as a user starts it: from a staged home folder
// on the embedded database, offscreen.

#include <QDir>
#include <QFile>
#include <QMovie>
#include <QProcess>
#include <QTest>
#include <atomic>

#include "platform/registry.h"
#include "shell/instance.h"
#include "shell/main.h"
#include "support/fake_browser.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"

namespace {

class ProgramTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        site_.Routes().Get("/home", [this](const httplib::Request&, httplib::Response& res) {
            ++homeRequests;
            res.set_content("<html><head><title>Marlune home</title></head><body>home</body></html>", "text/html");
        });
        site_.Start();

        home = Path("home");
        QDir().mkpath(home + "/Fire_Bird_Data");
        QDir().mkpath(home + "/temp");
        ASSERT_TRUE(QFile::copy(MARLUNE_EXE, home + "/marlune"));
        QFile::setPermissions(home + "/marlune", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(QProcess::execute(MARLUNE_MAKEPICS_EXE, {home}), 0);
        const QString dataIni = QDir(MARLUNE_SOURCE_DIR).filePath("assets/Data.ini");
        ASSERT_TRUE(QFile::copy(dataIni, home + "/Data.ini"));
        for (const char* f : {"OpenNewPage.ini", "RuDivovi.ini"})
            ASSERT_TRUE(QFile::copy(QDir(MARLUNE_SOURCE_DIR).filePath(QString("assets/") + f), home + "/" + f));
        ASSERT_EQ(QProcess::execute(MARLUNE_INITDB_EXE, {home + "/Fire_Bird_Data/MARLUNE.FDB", home + "/Data.ini"}), 0);
        testsupport::WriteFile(home + "/temp/old.txt", "left by the last run");

        platform::SetRegistryPath(Path("registry.ini"));
        ASSERT_TRUE(platform::WriteRegistryString("Software\\Microsoft\\Internet Explorer\\Main", "Start Page",
                                                  site_.Url("/home")));
        platform::SetRegistryPath(QString());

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
    QString home;
    QProcessEnvironment env;
    std::atomic<int> homeRequests{0};
    // Last, so it stops before what its handler counts into goes.
    testsupport::LoopbackServer site_;
};

TEST_F(ProgramTest, StartsBrowsesTheHomePageAndEndsCleanly) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(home + "/marlune");
    ASSERT_TRUE(p.waitForStarted(10000));
    // The first tab browses the home page read from the registry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return homeRequests > 0; }, 60000)) << p.readAll().constData();
    // The first show (3 s after start) empties temp/.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(home + "/temp/old.txt"); }, 30000));
    EXPECT_EQ(p.state(), QProcess::Running);

    p.terminate();  // the desktop asks the application to close
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().constData();
}

TEST_F(ProgramTest, BusyAnimationIsAValidAnimatedPicture) {
    QMovie movie(home + "/bar.gif");
    ASSERT_TRUE(movie.isValid());
    EXPECT_GT(movie.frameCount(), 1);
    ASSERT_TRUE(movie.jumpToFrame(0));
    EXPECT_EQ(movie.currentImage().size(), QSize(60, 10));
}

}  // namespace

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
