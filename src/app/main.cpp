// Program start: one copy only, the forms in their order, then the message
// loop until the splash window (the application's main form) closes.

#include <QApplication>
#include <QLoggingCategory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "config/AdAder.h"
#include "config/addedit.h"
#include "config/keywords.h"
#include "data/dataM.h"
#include "history/U_History_Delete.h"
#include "platform/browser.h"
#include "platform/db/connection.h"
#include "platform/qt/controls.h"
#include "platform/worker.h"
#include "shell/U_Sec.h"
#include "shell/instance.h"
#include "shell/main.h"
#include "shell/signals.h"

namespace {

// Everything after the message loop (workers, database, engine) is given
// this long; past it the process ends anyway, so an asked-for end always
// arrives.
constexpr int kEndDeadlineMs = 15000;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Ended by hand at the very end: the browser engine stops with it, and
    // only a stopped engine has written out what the sites stored.
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The browser engine reports its whole set-up (graphics, start
    // parameters) as information at every start; a normal start keeps the
    // terminal quiet. Its warnings still show, and the user's own rules in
    // QT_LOGGING_CONF or QT_LOGGING_RULES are applied after these and win
    // (a rule in the QtProject qtlogging.ini is read before, and loses).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    InstallEndOnSignals();

    // First of all, before the browser engine exists: one copy only.
    // An end signal ends this copy too, its box included (or before it).
    if (!ClaimInstance()) {
        if (!EndRequested())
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
    SetEndOnSignalsTarget(main->F_Sec);

    // An end asked for while the window was being built is served now.
    const int rc = EndRequested() ? 0 : QApplication::exec();
    std::thread([rc] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kEndDeadlineMs));
        std::fflush(nullptr);
        std::_Exit(rc);
    }).detach();
    // The next start must find no copy here.
    ReleaseInstance();

    // Workers are released with a bounded wait; one that will not end is
    // left to the process.
    platform::StopAllWorkers(5000);

    // The database is closed and its engine shut down here, explicitly. The
    // windows are left to the process rather than torn down object by
    // object: under load that teardown was seen to crash the engine.
    try {
        dataModule.ZConnection1.Disconnect();
    } catch (...) {
    }
    platform::db::ShutdownEngine();
    Q_UNUSED(main);

    // The browser engine, though, is stopped in order: first the pages and
    // their profile go, then the engine with the application object, and
    // as it stops it writes the profile's cookies, cache and site storage
    // out for the next start.
    platform::CloseBrowserProfile();
    app.reset();
    std::fflush(nullptr);
    std::_Exit(rc);
}
