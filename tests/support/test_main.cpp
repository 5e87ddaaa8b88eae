// Test entry: a Qt application on the offscreen platform, a private
// Firebird lock folder so that test runs never share engine state, and a
// private temporary folder.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    // Read by the browser engine when it starts, in the tests that make one.
    testsupport::AllowWebEngineAsRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
