#include "shell/signals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
QPointer<QWidget> target;
bool requested = false;

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

void Catch() {
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

void InstallEndOnSignals() {
    if (signalPipe[0] >= 0) {
        Catch();
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &c, 1);
        if (target) target->close();
        else {
            // Nothing to close yet (or only a message box up): note it,
            // and end every loop that runs. Unlike quit, which only ends
            // the application's own loop once it runs, exit also ends a
            // modal box's loop.
            requested = true;
            QCoreApplication::exit(0);
        }
    });
    Catch();
}

void SetEndOnSignalsTarget(QWidget* mainForm) { target = mainForm; }

bool EndRequested() { return requested; }

void ReassertEndOnSignals() {
    if (signalPipe[0] >= 0) Catch();
}

bool EndOnSignalsInPlace() {
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction sa = {};
        if (sigaction(sig, nullptr, &sa) != 0 || sa.sa_handler != OnSignal) return false;
    }
    return true;
}
