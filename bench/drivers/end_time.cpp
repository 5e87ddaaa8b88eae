// How long the program takes to end when asked to by a signal.
//
// Starts the real program from a staged home, sends it SIGTERM at each of
// the given moments after its start (before the database opens, just after,
// idle, past the crawler's start), and prints how long it took to end and
// whether the database engine was shut down (its lock folder left as found)
// or the end deadline cut it off.
//
//   marlune_end_time [path/to/marlune] [seconds after start ...]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "stage.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString exe = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(MARLUNE_EXE);
    QList<double> moments;
    for (int i = 2; i < argc; ++i) moments << std::atof(argv[i]);
    if (moments.isEmpty()) moments = {1, 4, 6, 15};
    QTemporaryDir root;
    QProcessEnvironment env;
    if (!bench::StageHome(root.path(), exe, env)) return 1;
    QProcess xvfb;
    bench::StartScreen(xvfb, env);
    const QString lockDir = env.value("FIREBIRD_LOCK");
    std::printf("SIGTERM to end (platform %s):\n", qPrintable(env.value("QT_QPA_PLATFORM")));
    int failed = 0;
    for (double at : moments) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root.path() + "/home");
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(root.path() + "/home/marlune");
        if (!p.waitForStarted(10000)) return 1;
        QThread::msleep(static_cast<unsigned long>(at * 1000));
        if (p.state() != QProcess::Running) {
            std::fprintf(stderr, "the program ended by itself before %.1f s\n", at);
            return 1;
        }
        QElapsedTimer took;
        took.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(60000);
        const double seconds = double(took.elapsed()) / 1000.0;
        QStringList left = QDir(lockDir).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("fb_init");
        if (!left.isEmpty()) ++failed;
        std::printf("  at %5.1f s: ended in %6.2f s, exit code %d, %s\n", at, seconds, p.exitCode(),
                    left.isEmpty() ? "engine shut down" : qPrintable("engine NOT shut down: " + left.join(' ')));
        // What a cut-off engine left goes before the next start.
        for (const QString& f : left) QFile::remove(lockDir + "/" + f);
    }
    bench::StopScreen(xvfb);
    return failed ? 2 : 0;
}
