// Test entry: a Qt application on the offscreen platform, a private
// Firebird lock folder so that test runs never share engine state, a
// private temporary folder and a private program home.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/browser.h"
#include "platform/qt/pictures.h"
#include "support/loopback_server.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir lockDir;
    if (qgetenv("FIREBIRD_LOCK").isEmpty()) qputenv("FIREBIRD_LOCK", lockDir.path().toUtf8());
    // Local servers (the single-instance name) live in the temporary folder:
    // each test process gets its own, so tests running side by side never
    // find each other's main window.
    QTemporaryDir privateTmp;
    qputenv("TMPDIR", privateTmp.path().toUtf8());
    // The program's home, for the tests that stage none of their own: the
    // browser engine keeps its profile there, and the folder of the test
    // programs, the home otherwise, is shared by all of them side by side.
    QTemporaryDir privateHome;
    platform::SetHomeDir(privateHome.path());
    // Read by the browser engine when it starts, in the tests that make one.
    testsupport::AllowWebEngineAsRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // Pages and profile go while the engine runs; it stops with the
    // application.
    platform::CloseBrowserProfile();
    return rc;
}
