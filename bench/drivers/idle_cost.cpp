// How much of a core the program uses while nobody touches it.
//
// Starts the real program from a staged home, lets it settle past its first
// show and the crawler's start, then reads the CPU time of its main process
// (and of the engine's helper processes under it) over a fixed span.
//
//   marlune_idle_cost [path/to/marlune] [seconds]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <unistd.h>

#include "stage.h"

namespace {

// utime + stime of one process, in seconds; -1 when it is gone.
double CpuSeconds(qint64 pid) {
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = f.readAll();
    const int close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields after the name start at the state (field 3): utime is 14, stime 15.
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The processes below `pid` (the engine's helpers).
QList<qint64> Descendants(qint64 pid) {
    QList<qint64> out;
    const QStringList procs = QDir("/proc").entryList(QDir::Dirs);
    for (const QString& p : procs) {
        bool ok = false;
        const qint64 child = p.toLongLong(&ok);
        if (!ok) continue;
        QFile f("/proc/" + p + "/stat");
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = f.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid) {
            out << child;
            out << Descendants(child);
        }
    }
    return out;
}

double TreeSeconds(qint64 pid, const QList<qint64>& helpers) {
    double s = CpuSeconds(pid);
    for (qint64 h : helpers) s += std::max(0.0, CpuSeconds(h));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString exe = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(MARLUNE_EXE);
    const int span = argc > 2 ? atoi(argv[2]) : 20;
    QTemporaryDir root;
    QProcessEnvironment env;
    if (!bench::StageHome(root.path(), exe, env)) return 1;
    QProcess xvfb;
    bench::StartScreen(xvfb, env);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root.path() + "/home");
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(root.path() + "/home/marlune");
    if (!p.waitForStarted(10000)) return 1;
    // Past the first show (3 s) and the crawler's start (10 s).
    QThread::sleep(15);
    const qint64 pid = p.processId();
    const QList<qint64> helpers = Descendants(pid);
    const double main0 = CpuSeconds(pid), tree0 = TreeSeconds(pid, helpers);
    QThread::sleep(span);
    const double main1 = CpuSeconds(pid), tree1 = TreeSeconds(pid, helpers);
    p.terminate();
    p.waitForFinished(30000);
    bench::StopScreen(xvfb);
    if (main0 < 0 || main1 < 0) {
        std::fprintf(stderr, "the program ended early\n");
        return 1;
    }
    std::printf("idle for %d s (platform %s):\n", span, qPrintable(env.value("QT_QPA_PLATFORM")));
    std::printf("  main process:         %.2f s CPU = %.1f %% of a core\n", main1 - main0,
                100.0 * (main1 - main0) / span);
    std::printf("  with %lld engine helpers: %.2f s CPU = %.1f %% of a core\n", qlonglong(helpers.size()),
                tree1 - tree0, 100.0 * (tree1 - tree0) / span);
    return 0;
}
