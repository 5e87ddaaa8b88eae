// Program start: one copy only, the forms in their order, then the message
// loop until the splash window (the application's main form) closes.

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

#include "config/AdAder.h"
#include "config/addedit.h"
#include "config/keywords.h"
#include "data/dataM.h"
#include "history/U_History_Delete.h"
#include "platform/db/connection.h"
#include "platform/qt/controls.h"
#include "platform/worker.h"
#include "shell/U_Sec.h"
#include "shell/instance.h"
#include "shell/main.h"

namespace {

// SIGTERM and SIGINT ask the application as a whole to close: like closing
// it from the taskbar, that closes the main form (the splash window) and
// ends the program without the orderly shutdown's steps.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

void CloseOnSignals(QWidget* mainForm) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [mainForm] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &c, 1);
        if (mainForm) mainForm->close();
        else QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // First of all, before the browser engine exists: one copy only.
    if (!ClaimInstance()) {
        platform::MessageBox(nullptr, QStringLiteral("Marlune is running!"),
                             DefaultApplicationTitle(QString::fromLocal8Bit(argv[0])));
        return 0;
    }
    SetApplicationTitle();

    auto* main = new Tfrmmain();
    frmaddedit1 = new Tfrmaddedit1();
    TfrmDataM dataModule;
    frmDataM = &dataModule;
    addnewcate = new Taddnewcate();
    detecate = new Tdetecate();
    auto* historyManager = new TF_History_Delphi();
    F_History_Delphi = historyManager;
    frmAdAder = new TfrmAdAder();
    CloseOnSignals(main->F_Sec);

    const int rc = app.exec();
    // The next start must find no copy here.
    ReleaseInstance();

    // Workers are released with a bounded wait; one that will not end is
    // left to the process.
    platform::StopAllWorkers(5000);

    // The database is closed and its engine shut down here, explicitly. The
    // windows and the browser engine behind them are left to the process
    // rather than torn down object by object: under load that teardown was
    // seen to crash the engine, and it saves nothing.
    try {
        dataModule.ZConnection1.Disconnect();
    } catch (...) {
    }
    platform::db::ShutdownEngine();
    Q_UNUSED(main);
    std::fflush(nullptr);
    std::_Exit(rc);
}
