#pragma once
// Stages a home folder for the real program the way scripts/run does: the
// executable, Data.ini with a fresh database, the one-word files, pictures,
// temp/, and a private registry, runtime and temporary folder.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cstdio>

#include "support/xvfb.h"

namespace bench {

inline bool StageHome(const QString& root, const QString& exe, QProcessEnvironment& env) {
    const QString home = root + "/home";
    for (const char* d : {"Fire_Bird_Data", "temp", "WebSnapshot", "Help", "pic1"}) QDir().mkpath(home + "/" + d);
    for (const char* d : {"tmp", "runtime", "fblock", "user"}) QDir().mkpath(root + "/" + d);
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFile::copy(exe, home + "/marlune")) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(exe));
        return false;
    }
    QFile::setPermissions(home + "/marlune", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* f : {"Data.ini", "OpenNewPage.ini", "RuDivovi.ini"})
        QFile::copy(QDir(MARLUNE_SOURCE_DIR).filePath(QString("assets/") + f), home + "/" + f);
    if (QProcess::execute(MARLUNE_MAKEPICS_EXE, {home}) != 0) return false;
    if (QProcess::execute(MARLUNE_INITDB_EXE, {home + "/Fire_Bird_Data/MARLUNE.FDB", home + "/Data.ini"}) != 0)
        return false;
    env = QProcessEnvironment::systemEnvironment();
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("MARLUNE_REGISTRY", root + "/registry.ini");
    env.insert("TMPDIR", root + "/tmp");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("FIREBIRD_LOCK", root + "/fblock");
    env.insert("HOME", root + "/user");
    return true;
}

// On an X screen, as a user runs the program: a private Xvfb in `xvfb`
// unless a screen or a platform was given. Without one it says why and
// the program runs on its default platform.
inline void StartScreen(QProcess& xvfb, QProcessEnvironment& env) {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")) return;
    QString error;
    const QString display = testsupport::StartXvfb(xvfb, error, "1280x1024x24");
    if (display.isEmpty()) {
        std::fprintf(stderr, "no X screen: %s\n", qPrintable(error));
        return;
    }
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
}

inline void StopScreen(QProcess& xvfb) {
    if (xvfb.state() != QProcess::Running) return;
    xvfb.terminate();
    xvfb.waitForFinished(10000);
}

}  // namespace bench
