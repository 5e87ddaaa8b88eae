// The main process's memory before and after tabs are opened and closed.
//
// Builds the main window in this process with the real browser engine,
// from a staged home, and lets it settle. Then, round after round (five by
// default), opens 20 tabs on a local page of some weight, lets them load,
// closes them all and waits for the window's next working-set trim,
// printing the resident size of this (the main) process each time, what
// the round added, and how much of it is anonymous memory and heap in use.
// The engine's renderers are processes of their own and are not counted.
//
// One round's figure moves by a megabyte or more either way, so the trend
// is also given as a least-squares slope, over every round after the first
// (which pays for first use) and over the last five.
//
//   marlune_tab_memory [rounds] [tabs]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <malloc.h>

#include <cstdio>
#include <vector>

#include "data/dataM.h"
#include "platform/qt/pictures.h"
#include "platform/registry.h"
#include "shell/U_Sec.h"
#include "shell/main.h"

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in MB.
double StatusMb(const char* name) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double ResidentMb() { return StatusMb("VmRSS"); }

// The heap in use as the allocator counts it, in MB: the blocks in use in
// every arena (blocks a thread keeps cached for reuse count as in use) and
// the blocks mapped on their own.
double HeapInUseMb() {
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
}

// Resident memory that is not backed by files (code and data of the
// libraries are): the heap with its free pages that stay resident, the
// stacks, the engine's own mappings.
double AnonMb() { return StatusMb("RssAnon"); }

void Settle(int ms) { QTest::qWait(ms); }

// The least-squares slope of y[from..] over the round numbers, in MB per
// round; 0 for fewer than two rounds.
double SlopePerRound(const std::vector<double>& y, size_t from) {
    const size_t n = y.size() > from ? y.size() - from : 0;
    if (n < 2) return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = from; i < y.size(); ++i) {
        const double x = double(i);
        sx += x;
        sy += y[i];
        sxx += x * x;
        sxy += x * y[i];
    }
    return (double(n) * sxy - sx * sy) / (double(n) * sxx - sx * sx);
}

QString WritePage(const QString& dir, int i) {
    QString html = QString("<html><head><title>Page %1</title></head><body>").arg(i);
    for (int p = 0; p < 400; ++p)
        html += QString("<p>Paragraph %1 of page %2 <a href='#%1'>link %1</a> with some text to lay out.</p>").arg(p).arg(i);
    html += "<script>var a=[];for(var k=0;k<20000;k++)a.push({k:k,s:'x'+k});</script></body></html>";
    const QString path = dir + QString("/page%1.htm").arg(i);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(html.toUtf8());
    return QUrl::fromLocalFile(path).toString();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir root;
    qputenv("TMPDIR", root.path().toUtf8());
    QDir().mkpath(root.path() + "/fblock");
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) qputenv("FIREBIRD_LOCK", (root.path() + "/fblock").toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? atoi(argv[1]) : 5;
    const int tabs = argc > 2 ? atoi(argv[2]) : 20;

    const QString home = root.path() + "/home";
    for (const char* d : {"Fire_Bird_Data", "temp", "WebSnapshot", "Help", "pic1", "pages"}) QDir().mkpath(home + "/" + d);
    for (const char* f : {"Data.ini", "OpenNewPage.ini", "RuDivovi.ini"})
        QFile::copy(QDir(MARLUNE_SOURCE_DIR).filePath(QString("assets/") + f), home + "/" + f);
    if (QProcess::execute(MARLUNE_MAKEPICS_EXE, {home}) != 0) return 1;
    if (QProcess::execute(MARLUNE_INITDB_EXE, {home + "/Fire_Bird_Data/MARLUNE.FDB", home + "/Data.ini"}) != 0) return 1;
    platform::SetHomeDir(home);
    platform::SetRegistryPath(root.path() + "/registry.ini");
    QStringList pages;
    for (int i = 0; i < tabs; ++i) pages << WritePage(home + "/pages", i);

    auto* w = new Tfrmmain();
    TfrmDataM dataModule(home);
    frmDataM = &dataModule;
    w->F_Sec->Timer9Timer();
    Settle(4000);
    const double before = ResidentMb();
    std::printf("main process before any tab: %.1f MB (anonymous %.1f MB, heap in use %.1f MB)\n", before, AnonMb(),
                HeapInUseMb());
    std::vector<double> closedMb;
    for (int r = 1; r <= rounds; ++r) {
        for (int i = 0; i < tabs; ++i) {
            w->NewTab();
            w->TabWebBro[size_t(w->TabCounter)]->Navigate(pages[i]);
        }
        Settle(6000);
        const double open = ResidentMb();
        while (w->PageControl1->PageCount() > 1) {
            w->PageControl1->SetActivePage(w->PageControl1->Pages(w->PageControl1->PageCount() - 1));
            w->SpeedButton8Click();
        }
        // Measured once the window's 30-second working-set trim has run.
        bool trimmed = false;
        auto c = QObject::connect(w->Timer2, &QTimer::timeout, [&] { trimmed = true; });
        const bool inTime = QTest::qWaitFor([&] { return trimmed; }, 40000);
        QObject::disconnect(c);
        if (!inTime) std::printf("round %d: no working-set trim within 40 s; measured without one\n", r);
        Settle(500);
        const double closed = ResidentMb();
        const double previous = closedMb.empty() ? before : closedMb.back();
        closedMb.push_back(closed);
        std::printf("round %d: %d tabs open %.1f MB, all closed %.1f MB (%+.1f %% of before, %+.1f MB since the previous"
                    " figure; anonymous %.1f MB, heap in use %.1f MB)\n",
                    r, tabs, open, closed, 100.0 * (closed - before) / before, closed - previous, AnonMb(),
                    HeapInUseMb());
        std::fflush(stdout);
    }
    if (!closedMb.empty())
        std::printf("growth from round 1 to round %d after closing: %+.1f MB\n", rounds, closedMb.back() - closedMb.front());
    if (rounds >= 3)
        std::printf("trend after closing, rounds 2 to %d: %+.2f MB a round\n", rounds, SlopePerRound(closedMb, 1));
    if (rounds >= 7)
        std::printf("trend after closing, rounds %d to %d: %+.2f MB a round\n", rounds - 4, rounds,
                    SlopePerRound(closedMb, size_t(rounds - 5)));
    std::fflush(stdout);
    std::_Exit(0);
}
